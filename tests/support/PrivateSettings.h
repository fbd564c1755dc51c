#pragma once

#include "core/Settings.h"

#include <QTemporaryDir>
#include <QTest>

// Whether a settings file as the program makes it holds a password the program then uses: not on
// Windows until the settings' privacy check reads the file's access control list there. The cases
// that need such a password skip there until then, saying why.
inline QString privateSettingsProblem()
{
    const QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("ctprint.ini")));
    settings.setValue(SettingsKey::DatabasePassword, QStringLiteral("probe"));
    return settings.databaseConfig().problem;
}

#ifdef Q_OS_WIN
#define SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE()                                                                \
    do {                                                                                                     \
        if (const QString problem = privateSettingsProblem(); !problem.isEmpty()) {                          \
            QSKIP(qPrintable(QStringLiteral("the settings' privacy check has no Windows form yet: ") +       \
                             problem));                                                                      \
        }                                                                                                    \
    } while (false)
#else
#define SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE()                                                                \
    do {                                                                                                     \
    } while (false)
#endif
