#pragma once

#include <QString>

// Where `ctprint-admin backup --dated` (and the daily timer that runs it) keeps its dated copies of
// the SQLCipher database, and how many of them, taken from the settings.
struct BackupConfig
{
    static constexpr int DefaultKeep = 14;

    QString folder;
    int keep = DefaultKeep;
    // Set when Backup/Keep is not a number of copies: the dated backup refuses to run with it.
    QString problem;
};
