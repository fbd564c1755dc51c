#include "core/Settings.h"

#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "core/SystemLayout.h"
#include "platform/AdministrationTools.h"
#include "platform/ByteChannel.h"
#include "platform/DeviceNames.h"
#include "platform/FilePermissions.h"
#include "platform/SecretFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>

#include <algorithm>

namespace {
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The value of a line "Password = value" (the line trimmed), as the INI file holds it; null for
// any other line. Read by hand: a regular expression would be compiled at every start.
QStringView passwordValue(QStringView line)
{
    const QStringView key = u"Password";
    if (!line.startsWith(key)) {
        return {};
    }
    const QStringView rest = line.sliced(key.size()).trimmed();
    return rest.startsWith(u'=') ? rest.sliced(1).trimmed() : QStringView();
}
} // namespace

SettingsLocations SettingsLocations::ofThisProgram()
{
    return {::programFolder(), SystemLayout::installedProgramFolder(), SystemLayout::settingsFile()};
}

Settings::Settings(QString filePath)
    : m_filePath(QFileInfo(filePath).absoluteFilePath())
{}

QString Settings::lookupFilePath(const SettingsLocations& locations)
{
    const QString beside = QDir(locations.programFolder).filePath(QStringLiteral("ctprint.ini"));
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    if (QFileInfo::exists(locations.systemFile)) {
        return locations.systemFile;
    }
    const bool installed =
        QDir::cleanPath(locations.programFolder) == QDir::cleanPath(locations.installedFolder);
    return installed ? locations.systemFile : beside;
}

QString Settings::defaultFilePath()
{
    return lookupFilePath(SettingsLocations::ofThisProgram());
}

bool Settings::exists() const
{
    return QFileInfo::exists(m_filePath);
}

QString Settings::privacyProblem() const
{
    // The command sits in parentheses so that the error box adds nothing to it.
    const QString group = SystemLayout::Group.toString();
    if (!exists() || SecretFile::keepsSecret(m_filePath, group)) {
        return {};
    }
    const bool systemFile = m_filePath == SystemLayout::settingsFile();
    if (administrationTools() == AdministrationTools::Windows) {
        const QString file = QDir::toNativeSeparators(m_filePath);
        if (systemFile) {
            return tr("The settings file %1 is open to other users, so it cannot hold the database "
                      "password; let only the administrators and the group %2 read it (icacls \"%1\" "
                      "/setowner *S-1-5-32-544; icacls \"%1\" /inheritance:r /grant:r *S-1-5-32-544:F "
                      "*S-1-5-18:F %2:R)")
                .arg(file, group);
        }
        return tr("The settings file %1 is open to other users, so it cannot hold the database "
                  "password; make it private (icacls \"%1\" /inheritance:r /grant:r \"%USERNAME%\":F)")
            .arg(file);
    }
    if (systemFile) {
        return tr("The settings file %1 is open to other users, so it cannot hold the database "
                  "password; let only root and the group %2 read it (chown root:%2 %1; chmod 640 %1)")
            .arg(m_filePath, group);
    }
    return tr("The settings file %1 is open to other users, so it cannot hold the database "
              "password; make it private (chmod 600 %1)")
        .arg(m_filePath);
}

DatabaseConfig Settings::databaseConfig() const
{
    DatabaseConfig config;
    config.settingsFile = m_filePath;
    config.backend = value(SettingsKey::DatabaseBackend, config.backend);
    config.path = resolvedPath(value(SettingsKey::DatabasePath, QStringLiteral("data.db")));
    config.password = value(SettingsKey::DatabasePassword);
    config.noPasswordProblem =
        exists()
            ? tr("The settings file \"%1\" holds no database password (Database/Password)").arg(m_filePath)
            : tr("The settings file \"%1\" does not exist (ctprint-admin init creates it together "
                 "with the database)")
                  .arg(m_filePath);
    config.pgHost = value(SettingsKey::PostgresHost, config.pgHost);
    const QString port = value(SettingsKey::PostgresPort, QString::number(config.pgPort));
    bool portIsNumber = false;
    config.pgPort = port.toInt(&portIsNumber);
    config.pgName = value(SettingsKey::PostgresName, config.pgName);
    config.pgUser = value(SettingsKey::PostgresUser, config.pgUser);

    const QString portProblem =
        config.isPostgreSql() && !(portIsNumber && config.pgPort > 0 && config.pgPort < 65536)
            ? tr("PostgreSQL/Port in the settings file \"%1\" is not a port number: \"%2\"")
                  .arg(m_filePath, port)
            : QString();
    for (const QString& problem :
         {fileProblem(), config.password.isEmpty() ? QString() : privacyProblem(), portProblem}) {
        if (!problem.isEmpty()) {
            config.problem = problem;
            config.password.clear();
            break;
        }
    }
    return config;
}

QString Settings::fileProblem() const
{
    if (!exists()) {
        return {};
    }
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return tr("The settings file \"%1\" cannot be read: %2").arg(m_filePath, file.errorString());
    }
    const QSettings settings(m_filePath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        return tr("The settings file \"%1\" is not a valid settings file").arg(m_filePath);
    }
    // Qt's INI reader takes an unquoted ";" as the start of a comment, so Password=ab;cd would
    // silently key the database with "ab". The value itself is never shown.
    QString current;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringView text = QStringView(line).trimmed();
        if (text.startsWith(u'[') && text.endsWith(u']')) {
            current = text.sliced(1, text.size() - 2).trimmed().toString();
        } else if (const QStringView value = passwordValue(text); current == u"Database" && !value.isNull() &&
                                                                  !value.startsWith(u'"') &&
                                                                  value.contains(u';')) {
            return tr("The database password in the settings file \"%1\" holds a \";\", which starts a "
                      "comment there; put the whole value in double quotes (Password=\"...\")")
                .arg(m_filePath);
        }
    }
    return {};
}

QString Settings::captionContact() const
{
    return value(SettingsKey::CaptionContact);
}

QString Settings::creditText() const
{
    return value(SettingsKey::CreditText);
}

QString Settings::creditLink() const
{
    return value(SettingsKey::CreditLink);
}

QString Settings::shopName() const
{
    // Unquoted, Qt's INI reader takes "a, b" for a list of two, which is put back together.
    const QSettings settings(m_filePath, QSettings::IniFormat);
    const QVariant name = settings.value(SettingsKey::ShopName.toString(), DefaultShopName.toString());
    return name.typeId() == QMetaType::QStringList ? name.toStringList().join(QStringLiteral(", "))
                                                   : name.toString();
}

QString Settings::shopNameProblem(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        return QStringLiteral("The shop name is empty; give the name every receipt is headed with");
    }
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            return QStringLiteral("The shop name holds a line break or another control character; it is "
                                  "printed on one line");
        }
    }
    if (const qsizetype length = name.toUcs4().size(); length > MaxShopNameLength) {
        return QStringLiteral("The shop name \"%1\" is %2 characters long; it may have at most %3")
            .arg(name)
            .arg(length)
            .arg(MaxShopNameLength);
    }
    return {};
}

QString Settings::pdfDirectory() const
{
    const QString directory = value(SettingsKey::PdfDirectory);
    return directory.isEmpty() ? QString() : resolvedPath(directory);
}

PrinterConfig Settings::printerConfig() const
{
    PrinterConfig config;
    config.pdfDirectory = pdfDirectory();
    const QString device = value(SettingsKey::PrinterDevice);
    // Only a file's path is taken from the settings' folder: not a network printer, a port, or a
    // printer installed in Windows.
    const bool named =
        device.startsWith(u"socket://", Qt::CaseInsensitive) ||
        device.startsWith(QLatin1String(ByteChannel::SpoolerPrinterPrefix), Qt::CaseInsensitive) ||
        isDeviceName(device);
    config.device = device.isEmpty() || named ? device : resolvedPath(device);

    const QString dots = value(SettingsKey::PrinterDots, QString::number(config.dots));
    bool dotsIsNumber = false;
    config.dots = dots.toInt(&dotsIsNumber);
    const QString cut = value(SettingsKey::PrinterCut, QStringLiteral("none")).toLower();
    if (cut == u"partial") {
        config.cut = PrinterConfig::Cut::Partial;
    } else if (cut == u"full") {
        config.cut = PrinterConfig::Cut::Full;
    }

    // A raster row is a whole number of bytes, one bit a dot.
    if (!dotsIsNumber || config.dots < 8 || config.dots > PrinterConfig::MaxDots || config.dots % 8 != 0) {
        config.problem =
            tr("Printer/Dots in the settings file \"%1\" is not a printable width in dots (a multiple of "
               "8 up to %2, such as 384 or 576): \"%3\"")
                .arg(m_filePath)
                .arg(PrinterConfig::MaxDots)
                .arg(dots);
        config.dots = PrinterConfig::DefaultDots;
    } else if (cut != u"none" && cut != u"partial" && cut != u"full") {
        config.problem = tr("Printer/Cut in the settings file \"%1\" is none, partial or full, not \"%2\"")
                             .arg(m_filePath, value(SettingsKey::PrinterCut));
    }
    return config;
}

BackupConfig Settings::backupConfig() const
{
    BackupConfig config;
    const QString folder = value(SettingsKey::BackupFolder);
    if (!folder.isEmpty()) {
        config.folder = resolvedPath(folder);
    } else if (m_filePath == SystemLayout::settingsFile()) {
        config.folder = SystemLayout::backupFolder();
    } else {
        config.folder = resolvedPath(QStringLiteral("backups"));
    }
    const QString keep = value(SettingsKey::BackupKeep, QString::number(config.keep));
    bool keepIsNumber = false;
    config.keep = keep.toInt(&keepIsNumber);
    if (!keepIsNumber || config.keep < 1) {
        config.problem = QStringLiteral("Backup/Keep in the settings file \"%1\" is not a number of backups "
                                        "to keep (1 or more): \"%2\"")
                             .arg(m_filePath, keep);
        config.keep = BackupConfig::DefaultKeep;
    }
    return config;
}

bool Settings::isCodeId(const QString& id)
{
    if (id.isEmpty() || id.size() > 8) {
        return false;
    }
    return std::all_of(id.begin(), id.end(),
                       [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); });
}

ExitCodeConfig Settings::exitCodeConfig() const
{
    ExitCodeConfig config;
    config.settingsFile = m_filePath;
    QSettings settings(m_filePath, QSettings::IniFormat);
    config.enabled = settings.value(SettingsKey::ExitCode.toString(), false).toBool();
    const QString minutes =
        settings.value(SettingsKey::ValidMinutes.toString(), config.validMinutes).toString();
    bool minutesIsNumber = false;
    config.validMinutes = minutes.toInt(&minutesIsNumber);
    config.deskId = settings.value(SettingsKey::DeskId.toString(), config.deskId).toString();
    config.gateName =
        settings.value(SettingsKey::GateName.toString(), QSysInfo::machineHostName()).toString();
    config.currentKeyId = settings.value(SettingsKey::ExitKey.toString()).toString();
    settings.beginGroup(SettingsKey::ExitKeysGroup.toString());
    for (const QString& id : settings.childKeys()) {
        config.keys.insert(id, QByteArray::fromHex(settings.value(id).toString().toLatin1()));
    }
    settings.endGroup();

    if (!minutesIsNumber || config.validMinutes < 1) {
        config.problem = tr("Ticket/ValidMinutes in the settings file \"%1\" is not a number of minutes "
                            "(1 or more): \"%2\"")
                             .arg(m_filePath, minutes);
        config.validMinutes = ExitCodeConfig::DefaultValidMinutes;
    } else if (!isCodeId(config.deskId)) {
        config.problem = tr("Desk/Id in the settings file \"%1\" is not 1 to 8 upper-case letters and "
                            "digits: \"%2\"")
                             .arg(m_filePath, config.deskId);
    } else if (const QString problem = fileProblem(); !problem.isEmpty()) {
        config.problem = problem;
    } else if (!config.keys.isEmpty()) {
        config.problem = privacyProblem();
    }
    if (!config.problem.isEmpty()) {
        config.keys.clear();
    }
    return config;
}

void Settings::setValue(QStringView key, const QString& value)
{
    rewrite([&](QSettings& settings) { settings.setValue(key.toString(), value); });
}

void Settings::removeValue(QStringView key)
{
    rewrite([&](QSettings& settings) { settings.remove(key.toString()); });
}

void Settings::rewrite(const std::function<void(QSettings&)>& setter)
{
    if (!exists()) {
        createPrivateFile();
    }
    const KeptRights rights(m_filePath);
    QSettings settings(m_filePath, QSettings::IniFormat);
    setter(settings);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw Error(QStringLiteral("Cannot write the settings file \"%1\"").arg(m_filePath));
    }
    if (const QString reason = rights.restore(); !reason.isEmpty()) {
        throw Error(QStringLiteral("Cannot give the rewritten settings file %1 its rights back: %2")
                        .arg(m_filePath, reason));
    }
}

QString Settings::value(QStringView key, const QString& fallback) const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    return settings.value(key.toString(), fallback).toString();
}

QString Settings::resolvedPath(const QString& path) const
{
    // The system's file lies in /etc, its data does not: its relative paths start from the data folder.
    const QDir base = m_filePath == SystemLayout::settingsFile() ? QDir(SystemLayout::dataFolder())
                                                                 : QFileInfo(m_filePath).dir();
    return base.absoluteFilePath(path);
}

void Settings::createPrivateFile() const
{
    // Created owner-only before anything is written, so the password is never readable by others.
    QFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly)) {
        throw Error(
            QStringLiteral("Cannot create the settings file %1: %2").arg(m_filePath, file.errorString()));
    }
    // Where the folder's rights pass on to new files (Windows), they are replaced.
    if (const QString reason = keepToOwner(file); !reason.isEmpty()) {
        file.remove();
        throw Error(QStringLiteral("Cannot make the settings file %1 private: %2").arg(m_filePath, reason));
    }
}
