#pragma once

#include "store/DatabaseConfig.h"

#include <QString>

// The program's settings file (INI, UTF-8). Relative paths in it are taken from the folder that
// holds the file. The file carries the database password, so it is created readable by its owner
// only, and a password in a file that others can read is not used.
class Settings
{
public:
    explicit Settings(QString filePath);

    // ctprint.ini beside the running executable.
    static QString defaultFilePath();

    const QString& filePath() const { return m_filePath; }
    bool exists() const;

    DatabaseConfig databaseConfig() const;
    QString captionContact() const;
    QString creditText() const;
    QString creditLink() const;
    // Folder for PDF receipts; empty when receipts go to the system's default printer.
    QString pdfDirectory() const;

    // Writes one value, creating the file (owner-only) when it is missing.
    void setValue(const QString& key, const QString& value);

private:
    QString value(const QString& key, const QString& fallback = {}) const;
    QString resolvedPath(const QString& path) const;
    QString passwordProblem() const;
    void createPrivateFile() const;

    QString m_filePath;
};
