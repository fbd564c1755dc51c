#pragma once

#include "core/Settings.h"

#include <QMap>
#include <QSettings>
#include <QString>

// The values of a settings file other than its exit keys', which `ctprint-admin init` adds to a file
// that has none.
inline QMap<QString, QString> valuesBesideExitKeys(const QString& path)
{
    QMap<QString, QString> values;
    const QSettings settings(path, QSettings::IniFormat);
    for (const QString& key : settings.allKeys()) {
        if (key != SettingsKey::ExitKey && !key.startsWith(SettingsKey::ExitKeysGroup.toString() + u'/')) {
            values.insert(key, settings.value(key).toString());
        }
    }
    return values;
}

// The hex of the exit key that is current in the file; empty when there is none.
inline QString currentExitKeyHex(const QString& path)
{
    const QSettings settings(path, QSettings::IniFormat);
    const QString id = settings.value(SettingsKey::ExitKey.toString()).toString();
    return id.isEmpty() ? QString()
                        : settings.value(SettingsKey::ExitKeysGroup.toString() + u'/' + id).toString();
}
