#include "admin/InitCommand.h"

#include "app/Error.h"
#include "app/Settings.h"
#include "store/TicketStoreFactory.h"

#include <QFile>
#include <QRandomGenerator>

namespace {
// 32 characters of 62 kinds: about 190 bits, and nothing that needs quoting anywhere.
constexpr int PasswordLength = 32;
constexpr char PasswordAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QString generatePassword()
{
    constexpr int alphabetSize = int(sizeof(PasswordAlphabet)) - 1;
    QString password;
    for (int i = 0; i < PasswordLength; ++i) {
        password.append(QLatin1Char(PasswordAlphabet[QRandomGenerator::system()->bounded(alphabetSize)]));
    }
    return password;
}

void requirePrivateFile(const Settings& settings)
{
    constexpr QFileDevice::Permissions groupOrOthers =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (settings.exists() && (QFile::permissions(settings.filePath()) & groupOrOthers)) {
        throw Error(QStringLiteral("The settings file %1 may be read by others and cannot take a password; "
                                   "make it private with: chmod 600 %1")
                        .arg(settings.filePath()));
    }
}
} // namespace

QString runInit(const QString& settingsPath)
{
    Settings settings(settingsPath);
    DatabaseConfig config = settings.databaseConfig();
    // A server role's password is set on the server, so it is never made up here; the shared
    // database may already hold the table, which is then kept as it is.
    if (config.backend == QStringLiteral("postgresql")) {
        return createTicketDatabase(config);
    }
    const bool generatesPassword = config.password.isEmpty() && config.passwordProblem.isEmpty();
    if (generatesPassword) {
        requirePrivateFile(settings);
        config.password = generatePassword();
    }
    // The password is stored before the database is finished, so a database never outlives its key.
    const QString created = createTicketDatabase(config, [&] {
        if (generatesPassword) {
            settings.setValue(QStringLiteral("Database/Password"), config.password);
        }
    });
    if (generatesPassword) {
        return QStringLiteral("Created the %1, with a new password stored in %2")
            .arg(created, settings.filePath());
    }
    return QStringLiteral("Created the %1").arg(created);
}
