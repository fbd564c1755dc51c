#pragma once

#include "core/BackupConfig.h"
#include "core/DatabaseConfig.h"
#include "core/ExitCodeConfig.h"
#include "core/PrinterConfig.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QSettings;

// The keys of the settings file, "Section/Key".
namespace SettingsKey {
inline constexpr QStringView DatabaseBackend = u"Database/Backend";
inline constexpr QStringView DatabasePath = u"Database/Path";
inline constexpr QStringView DatabasePassword = u"Database/Password";
inline constexpr QStringView PostgresHost = u"PostgreSQL/Host";
inline constexpr QStringView PostgresPort = u"PostgreSQL/Port";
inline constexpr QStringView PostgresName = u"PostgreSQL/Name";
inline constexpr QStringView PostgresUser = u"PostgreSQL/User";
inline constexpr QStringView CaptionContact = u"Vendor/CaptionContact";
inline constexpr QStringView CreditText = u"Vendor/CreditText";
inline constexpr QStringView CreditLink = u"Vendor/CreditLink";
inline constexpr QStringView PdfDirectory = u"Printer/PdfDirectory";
inline constexpr QStringView PrinterDevice = u"Printer/Device";
inline constexpr QStringView PrinterDots = u"Printer/Dots";
inline constexpr QStringView PrinterCut = u"Printer/Cut";
inline constexpr QStringView BackupFolder = u"Backup/Folder";
inline constexpr QStringView BackupKeep = u"Backup/Keep";
inline constexpr QStringView ShopName = u"Desk/ShopName";
inline constexpr QStringView DeskId = u"Desk/Id";
inline constexpr QStringView ExitCode = u"Ticket/ExitCode";
inline constexpr QStringView ValidMinutes = u"Ticket/ValidMinutes";
inline constexpr QStringView ExitKey = u"Ticket/ExitKey";
inline constexpr QStringView GateName = u"Gate/Name";
// Each exit key as ExitKeys/ID = its hex.
inline constexpr QStringView ExitKeysGroup = u"ExitKeys";
} // namespace SettingsKey

// Where a program looks for its settings file; a value of its own, so that tests never touch the
// system's file.
struct SettingsLocations
{
    QString programFolder;   // the folder of the running executable
    QString installedFolder; // the folder the package or installer puts the programs in
    QString systemFile;      // the installed system's settings file

    static SettingsLocations ofThisProgram();
};

// The program's settings file (INI, UTF-8). Relative paths in it are taken from the folder that
// holds the file, or for the installed system's file from its data folder. The file carries the database
// password, so it is created readable by its owner only, and a password in a file that others can read is not
// used.
class Settings
{
    Q_DECLARE_TR_FUNCTIONS(Settings)

public:
    explicit Settings(QString filePath);

    // ctprint.ini beside the executable when it is there (portable copies, tests), otherwise the
    // system's file. When neither exists, the one to create: the system's for a program run from
    // where the package installs it, the one beside it for any other copy.
    static QString lookupFilePath(const SettingsLocations& locations);
    static QString defaultFilePath();

    const QString& filePath() const { return m_filePath; }
    bool exists() const;
    // Why the file may not hold a password (others than its owner, or than root and the desk users'
    // group for the installed desk's file, have rights to it); empty when it is private or does not
    // exist yet. The remedy named is the system's own (chmod, icacls).
    QString privacyProblem() const;

    DatabaseConfig databaseConfig() const;
    QString captionContact() const;
    QString creditText() const;
    QString creditLink() const;
    // The name every receipt is headed with; the shipped one when the file sets none.
    QString shopName() const;
    static constexpr QStringView DefaultShopName = u"澄岚酒店";
    static constexpr int MaxShopNameLength = 40;
    // Why a name cannot be the shop name (empty, blank, a line break, longer than
    // MaxShopNameLength characters); empty when it can.
    static QString shopNameProblem(const QString& name);
    // Folder for PDF receipts; empty when receipts go to the system's default printer.
    QString pdfDirectory() const;
    // The receipts' destination: PDF folder, receipt printer, or the CUPS default.
    PrinterConfig printerConfig() const;
    // The dated backups' folder (by default backups/ beside the file, or /var/backups/ctprint for
    // the installed system's file) and how many copies to keep.
    BackupConfig backupConfig() const;
    // Whether tickets carry an exit code, its keys (only from a file as private as the database
    // password's), this desk's id and the gate's name.
    ExitCodeConfig exitCodeConfig() const;
    // Whether a text can be a desk's or a key's id in an exit code: 1 to 8 upper-case letters and
    // digits.
    static bool isCodeId(const QString& id);

    // Writes one value, creating the file (owner-only) when it is missing; the file keeps its rights.
    // Only ctprint-admin writes settings, so its messages are plain English.
    void setValue(QStringView key, const QString& value);
    void removeValue(QStringView key);

private:
    QString value(QStringView key, const QString& fallback = {}) const;
    QString resolvedPath(const QString& path) const;
    // Why the file cannot be used as it stands: unreadable, not INI, a password cut short.
    QString fileProblem() const;
    void createPrivateFile() const;
    // QSettings writes a new file in place of the old, which gets the old one's rights back.
    void rewrite(const std::function<void(QSettings&)>& setter);

    QString m_filePath;
};
