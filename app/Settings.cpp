/*
 * Reads and writes the settings through a QSettings object opened for each access, so that the
 * file's path is the only state kept. databaseConfig collects the database fields with their
 * fallbacks and holds the password back when group or others have any access to the file. setValue
 * makes sure a private file exists before QSettings writes to it.
 */
#include "app/Settings.h"

#include "app/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// One of these bits is enough for passwordProblem to object: mode 640 fails through ReadGroup, 600
// passes.
constexpr QFileDevice::Permissions GroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                   QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteOther | QFileDevice::ExeOther;
} // namespace

// Made absolute at once, so that a later change of the working directory does not lead to another
// file.
Settings::Settings(QString filePath)
    : m_filePath(QFileInfo(filePath).absoluteFilePath())
{}

QString Settings::defaultFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ctprint.ini"));
}

bool Settings::exists() const
{
    return QFileInfo::exists(m_filePath);
}

DatabaseConfig Settings::databaseConfig() const
{
    // The defaults of DatabaseConfig serve as the fallbacks for keys the file lacks.
    DatabaseConfig config;
    config.backend = value(QStringLiteral("Database/Backend"), config.backend);
    // For a settings file /a/ctprint.ini the fallback becomes /a/data.db.
    config.path = resolvedPath(value(QStringLiteral("Database/Path"), QStringLiteral("data.db")));
    config.passwordProblem = passwordProblem();
    // When there is a problem the password is left at its default and passwordProblem carries the
    // reason, so users of the config must look at that field to tell this from a file without a
    // password.
    if (config.passwordProblem.isEmpty()) {
        config.password = value(QStringLiteral("Database/Password"));
    }
    config.pgHost = value(QStringLiteral("PostgreSQL/Host"), config.pgHost);
    config.pgPort = value(QStringLiteral("PostgreSQL/Port"), QString::number(config.pgPort)).toInt();
    config.pgName = value(QStringLiteral("PostgreSQL/Name"), config.pgName);
    config.pgUser = value(QStringLiteral("PostgreSQL/User"), config.pgUser);
    return config;
}

QString Settings::captionContact() const
{
    return value(QStringLiteral("Vendor/CaptionContact"));
}

QString Settings::creditText() const
{
    return value(QStringLiteral("Vendor/CreditText"));
}

QString Settings::creditLink() const
{
    return value(QStringLiteral("Vendor/CreditLink"));
}

QString Settings::pdfDirectory() const
{
    const QString directory = value(QStringLiteral("Printer/PdfDirectory"));
    // An empty value has to stay empty, since resolving it would yield the settings folder and
    // select PDF output there.
    return directory.isEmpty() ? QString() : resolvedPath(directory);
}

void Settings::setValue(const QString& key, const QString& value)
{
    // Must come before QSettings writes, because QSettings would create a missing file without the
    // owner-only mode.
    if (!exists()) {
        createPrivateFile();
    }
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, value);
    // Writes now, so that status() reports the outcome; left to the destructor, a failure would go
    // unnoticed.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw Error(QStringLiteral("Cannot write the settings file %1").arg(m_filePath));
    }
}

QString Settings::value(const QString& key, const QString& fallback) const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    return settings.value(key, fallback).toString();
}

QString Settings::resolvedPath(const QString& path) const
{
    // An absolute path comes back unchanged.
    return QFileInfo(m_filePath).dir().absoluteFilePath(path);
}

QString Settings::passwordProblem() const
{
    // As libpq does with .pgpass: a secret that others can read is not trusted.
    if (value(QStringLiteral("Database/Password")).isEmpty()) {
        return {};
    }
    // Reached only when a password is present; a file without one may have any mode.
    if (QFile::permissions(m_filePath) & GroupOrOthers) {
        return QStringLiteral("The settings file %1 holds a password but others may read it; "
                              "make it private with: chmod 600 %1")
            .arg(m_filePath);
    }
    return {};
}

void Settings::createPrivateFile() const
{
    // Created owner-only before anything is written, so the password is never readable by others.
    QFile file(m_filePath);
    // NewOnly makes the open fail if the file has appeared since the check, so existing settings
    // are not truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly)) {
        throw Error(
            QStringLiteral("Cannot create the settings file %1: %2").arg(m_filePath, file.errorString()));
    }
}
