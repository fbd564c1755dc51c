#pragma once

#include <QString>

// What a ticket store needs to reach its database, taken from the settings.
struct DatabaseConfig
{
    QString backend = QStringLiteral("sqlcipher");
    QString path; // SQLCipher file
    QString password;
    // Set when the password must not be used (an untrusted settings file); opening then fails with it.
    QString passwordProblem;
    QString pgHost = QStringLiteral("127.0.0.1");
    int pgPort = 5432;
    QString pgName = QStringLiteral("ctprint");
    QString pgUser = QStringLiteral("ctprint");
};
