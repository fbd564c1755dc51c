#include "admin/CheckCommand.h"

#include "admin/PasswordCommand.h"
#include "app/Error.h"
#include "app/Settings.h"
#include "store/PostgresModule.h"
#include "store/SqlCipherModule.h"

#include <cstdio>

namespace {
CheckFindings settingsFindings(const Settings& settings, const DatabaseConfig& config)
{
    const QString file = settings.filePath();
    if (!settings.exists()) {
        return {{false, QStringLiteral("the settings file %1 does not exist").arg(file)}};
    }
    CheckFindings findings;
    const QString privacy = settings.privacyProblem();
    // Any other reason why the file cannot be used as it stands.
    const QString problem = config.settingsProblem == privacy ? QString() : config.settingsProblem;
    findings.append({problem.isEmpty(), problem.isEmpty()
                                            ? QStringLiteral("the settings file %1 is readable").arg(file)
                                            : problem});
    findings.append(
        {privacy.isEmpty(), privacy.isEmpty()
                                ? QStringLiteral("the settings file %1 is private to its owner").arg(file)
                                : privacy});
    if (const QString interrupted = interruptedPasswordChange(file); !interrupted.isEmpty()) {
        findings.append({false, interrupted});
    }
    return findings;
}

CheckFindings databaseFindings(const DatabaseConfig& config)
{
    if (config.isSqlCipher()) {
        return sqlCipherModule().check(config);
    }
    if (config.isPostgreSql()) {
        try {
            return postgresModule().check(config);
        } catch (const Error& error) {
            return {{false, error.message()}};
        }
    }
    return {{false,
             QStringLiteral("unknown database backend: %1 (Database/Backend may be sqlcipher or postgresql)")
                 .arg(config.backend)}};
}
} // namespace

bool runCheck(const QString& settingsPath)
{
    const Settings settings(settingsPath);
    const DatabaseConfig config = settings.databaseConfig();
    const CheckFindings findings = settingsFindings(settings, config) + databaseFindings(config);
    bool allHold = true;
    for (const CheckFinding& finding : findings) {
        allHold = allHold && finding.holds;
        std::printf("%-5s %s\n", finding.holds ? "ok" : "FAIL", finding.text.toLocal8Bit().constData());
    }
    std::printf("%s\n", allHold ? "The database is healthy." : "The check found problems.");
    return allHold;
}
