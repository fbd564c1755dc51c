#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The exit code's settings: whether tickets carry one, how long a ticket lets its car out, who
// signs it and under which keys a gate accepts it.
struct ExitCodeConfig
{
    static constexpr int DefaultValidMinutes = 60;

    bool enabled = false;
    int validMinutes = DefaultValidMinutes;
    // This desk's id in the code (upper-case letters and digits).
    QString deskId = QStringLiteral("1");
    // The gate's name in the exits it records; the computer's name when the settings set none.
    QString gateName;
    // The key new codes are signed with, and every key a code may carry, by id.
    QString currentKeyId;
    QMap<QString, QByteArray> keys;
    // Set when the settings cannot be used as they are (keys in a file others may read, a desk id
    // or validity that is not one); signing and checking then fail with it.
    QString problem;
    QString settingsFile;
};
