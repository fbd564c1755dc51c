#include "admin/ExitKeys.h"

#include "core/Error.h"
#include "core/FolderSync.h"
#include "core/Settings.h"
#include "exitcheck/ExitCode.h"

#include <QSettings>

#include <algorithm>

namespace {
// The number of an id "K<number>"; 0 for another id, which an older or hand-made file may hold.
int idNumber(const QString& id)
{
    if (!id.startsWith(ExitKeys::IdPrefix)) {
        return 0;
    }
    bool isNumber = false;
    const int number = id.mid(ExitKeys::IdPrefix.size()).toInt(&isNumber);
    return isNumber && number > 0 ? number : 0;
}

QString keyPath(const QString& id)
{
    return SettingsKey::ExitKeysGroup.toString() + QLatin1Char('/') + id;
}
} // namespace

ExitKeys::ExitKeys(Settings& settings)
    : m_settings(settings)
{}

QStringList ExitKeys::ids() const
{
    QSettings file(m_settings.filePath(), QSettings::IniFormat);
    file.beginGroup(SettingsKey::ExitKeysGroup.toString());
    QStringList ids = file.childKeys();
    std::stable_sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
        return std::pair(idNumber(a), a) < std::pair(idNumber(b), b);
    });
    return ids;
}

QString ExitKeys::currentId() const
{
    return QSettings(m_settings.filePath(), QSettings::IniFormat)
        .value(SettingsKey::ExitKey.toString())
        .toString();
}

QString ExitKeys::hex(const QString& id) const
{
    refuseUnknown(id);
    return QSettings(m_settings.filePath(), QSettings::IniFormat).value(keyPath(id)).toString();
}

QString ExitKeys::generate()
{
    if (const QString problem = m_settings.privacyProblem(); !problem.isEmpty()) {
        throw Error(problem);
    }
    const QStringList known = ids();
    int highest = idNumber(currentId());
    for (const QString& id : known) {
        highest = std::max(highest, idNumber(id));
    }
    const QString id = IdPrefix.toString() + QString::number(highest + 1);
    if (!Settings::isCodeId(id)) {
        throw Error(QStringLiteral("No exit key id is left after %1 in %2")
                        .arg(known.value(known.size() - 1), m_settings.filePath()));
    }
    // The key is on the disk before it is made current, so that a desk never signs with a key the
    // file does not hold.
    m_settings.setValue(keyPath(id), QString::fromLatin1(ExitCode::generateKey().toHex()));
    syncFolderOf(m_settings.filePath());
    m_settings.setValue(SettingsKey::ExitKey, id);
    syncFolderOf(m_settings.filePath());
    return id;
}

void ExitKeys::retire(const QString& id)
{
    refuseUnknown(id);
    if (id == currentId()) {
        throw Error(
            QStringLiteral("%1 is the current exit key, which new tickets are signed with: make a new "
                           "one first (ctprint-admin exit-key --generate), then retire %1 once the "
                           "tickets signed with it have expired")
                .arg(id));
    }
    m_settings.removeValue(keyPath(id));
    syncFolderOf(m_settings.filePath());
}

void ExitKeys::refuseUnknown(const QString& id) const
{
    const QStringList known = ids();
    if (!known.contains(id)) {
        throw Error(QStringLiteral("%1 holds no exit key %2 (%3)")
                        .arg(m_settings.filePath(), id,
                             known.isEmpty()
                                 ? QStringLiteral("it holds none")
                                 : QStringLiteral("it holds ") + known.join(QStringLiteral(", "))));
    }
}
