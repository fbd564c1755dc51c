#pragma once

#include <QString>

// What a ticket store needs to reach its database, taken from the settings.
struct DatabaseConfig
{
    static constexpr QStringView SqlCipher = u"sqlcipher";
    static constexpr QStringView PostgreSql = u"postgresql";

    // As written in the settings; the backend's name is matched without regard to case.
    QString backend = SqlCipher.toString();
    QString path; // SQLCipher file
    QString password;
    // Set when the settings must not be used as they are (an untrusted or unreadable file, a value
    // cut short, a port that is no number); opening then fails with it.
    QString problem;
    // What opening says when there is no password.
    QString noPasswordProblem = QStringLiteral("No database password is set (Database/Password)");
    // The settings file these were read from, for messages; empty when they come from nowhere.
    QString settingsFile;
    QString pgHost = QStringLiteral("127.0.0.1");
    int pgPort = 5432;
    QString pgName = QStringLiteral("ctprint");
    QString pgUser = QStringLiteral("ctprint");

    bool isSqlCipher() const { return backend.compare(SqlCipher, Qt::CaseInsensitive) == 0; }
    bool isPostgreSql() const { return backend.compare(PostgreSql, Qt::CaseInsensitive) == 0; }
};
