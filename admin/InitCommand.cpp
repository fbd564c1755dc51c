#include "admin/InitCommand.h"

#include "admin/ExitKeys.h"
#include "admin/NewPassword.h"
#include "admin/SystemInit.h"
#include "core/Error.h"
#include "core/Settings.h"
#include "core/SystemLayout.h"
#include "platform/AdministrationTools.h"
#include "store/TicketStoreFactory.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

QString runInit(const QString& settingsPath, bool ifMissing, const std::optional<QString>& shopName)
{
    if (shopName) {
        if (const QString problem = Settings::shopNameProblem(*shopName); !problem.isEmpty()) {
            throw Error(problem);
        }
    }
    Settings settings(settingsPath);
    std::optional<SystemInit> system;
    if (SystemInit::isSystemSettings(settings)) {
        system.emplace();
    }
    // On an installed desk the report also names the folders made and what the group was given.
    const auto report = [&](QString line, const DatabaseConfig& config, bool createdDatabase) {
        // Before the installed desk's file is given to the group: rewriting the file replaces it,
        // and the new one would be root's alone. A file init neither made nor found gets no key.
        if (ExitKeys keys(settings); settings.exists() && keys.ids().isEmpty()) {
            // Left for the next init: on an installed desk, this very run makes the file private.
            const QString privacy = settings.privacyProblem();
            line += privacy.isEmpty() ? QStringLiteral("; the first exit key, %1, is stored in %2")
                                            .arg(keys.generate(), settings.filePath())
                                      : QStringLiteral("; no exit key is stored yet: %1").arg(privacy);
        }
        if (shopName) {
            settings.setValue(SettingsKey::ShopName, *shopName);
            line +=
                QStringLiteral("\nThe shop name \"%1\" is stored in %2").arg(*shopName, settings.filePath());
        }
        if (!system) {
            return line;
        }
        return system->finish(line, settings, config, createdDatabase);
    };

    DatabaseConfig config = settings.databaseConfig();
    if (ifMissing && config.isSqlCipher() && QFileInfo::exists(config.path)) {
        return report(
            QStringLiteral("The SQLCipher database %1 exists and was left as it is").arg(config.path), config,
            false);
    }
    // A server role's password is set on the server, so it is never made up here; the shared
    // database may already hold the table, which is then kept as it is.
    if (config.isPostgreSql()) {
        return report(createTicketDatabase(config), config, false);
    }
    const bool generatesPassword = config.password.isEmpty() && config.problem.isEmpty();
    if (generatesPassword) {
        if (const QString problem = settings.privacyProblem(); !problem.isEmpty()) {
            throw Error(problem);
        }
        config.password = generatePassword();
    }
    // The password is stored before the database is finished, so a database never outlives its key.
    const QString created = createTicketDatabase(config, [&] {
        if (generatesPassword) {
            settings.setValue(SettingsKey::DatabasePassword, config.password);
        }
    });
    if (generatesPassword) {
        return report(QStringLiteral("Created the %1, with a new password stored in %2")
                          .arg(created, settings.filePath()),
                      config, true);
    }
    return report(QStringLiteral("Created the %1").arg(created), config, true);
}

AdminCommand initCommand()
{
    return {
        QStringLiteral("init"),
        QStringLiteral("[--if-missing] [--shop NAME]"),
        QStringLiteral("create the database the settings describe"),
        QStringLiteral("Creates the ticket database the settings describe: for SQLCipher the keyed file with "
                       "its table and index, and a new random password stored in the settings when they hold "
                       "none (never shown); for PostgreSQL the table on the server. An existing database is "
                       "never overwritten. Settings without an exit key get their first one, K1 (never "
                       "shown; see exit-key).\n") +
            (administrationTools() == AdministrationTools::Windows
                 ? QStringLiteral("Run as administrator for an installed desk (the installer does so), it "
                                  "also makes what is missing of %1 and gives the settings and the "
                                  "database to the local group ctprint, and says what it did.")
                       .arg(QDir::toNativeSeparators(QFileInfo(SystemLayout::settingsFile()).path()))
                 : QStringLiteral("Run by root for an installed desk (sudo ctprint-admin init), it also "
                                  "makes what is missing of /etc/ctprint and /var/lib/ctprint and gives the "
                                  "settings and the database to the group ctprint, and says what it did.")),
        {QCommandLineOption(QStringLiteral("if-missing"),
                            QStringLiteral("leave an existing database as it is and say so, instead of "
                                           "failing")),
         QCommandLineOption(QStringLiteral("shop"),
                            QStringLiteral("store the shop name every receipt is headed with"),
                            QStringLiteral("NAME"))},
        [](const CommandLine& line) {
            line.expectArguments(0, QStringLiteral("init takes no arguments"));
            const QString shop = QStringLiteral("shop");
            report(runInit(line.settingsPath, line.isSet(QStringLiteral("if-missing")),
                           line.isSet(shop) ? std::optional(line.value(shop)) : std::nullopt));
            return 0;
        }};
}
