#include "core/Settings.h"
#include "core/SystemLayout.h"
#include "gui/ErrorBox.h"
#include "platform/SecretFile.h"
#include "support/FileModes.h"
#include "support/PrivateSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// An octal mode such as 0640 as Qt's permissions.
QFileDevice::Permissions permissionsOf(int mode)
{
    QFileDevice::Permissions permissions;
    const QFileDevice::Permission bits[] = {
        QFileDevice::ExeOther, QFileDevice::WriteOther, QFileDevice::ReadOther,
        QFileDevice::ExeGroup, QFileDevice::WriteGroup, QFileDevice::ReadGroup,
        QFileDevice::ExeOwner, QFileDevice::WriteOwner, QFileDevice::ReadOwner};
    for (int bit = 0; bit < 9; ++bit) {
        if (mode & (1 << bit)) {
            permissions |= bits[bit];
        }
    }
    return permissions;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

Q_DECLARE_METATYPE(SecretFile::Trustee)
Q_DECLARE_METATYPE(std::optional<std::vector<SecretFile::Allowance>>)

class TestCoreSettings : public QObject
{
    Q_OBJECT

private slots:
    void newFileIsPrivate()
    {
        SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE();
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"ctprint.ini"_qs));
        QVERIFY(!settings.exists());
        settings.setValue(SettingsKey::DatabasePassword, u"s3cret 'x'"_qs);
        settings.setValue(SettingsKey::CaptionContact, u"电话 123"_qs);
        COMPARE_PRIVATE_MODE(settings.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(settings.databaseConfig().password, u"s3cret 'x'"_qs);
        QCOMPARE(settings.captionContact(), u"电话 123"_qs);
        QVERIFY(settings.databaseConfig().problem.isEmpty());
    }

    void passwordReadableByOthersIsNotUsed_data()
    {
        QTest::addColumn<int>("extra");
        QTest::newRow("group") << int(QFileDevice::ReadGroup);
        QTest::newRow("others") << int(QFileDevice::ReadOther);
        QTest::newRow("group may only execute (0610)") << int(QFileDevice::ExeGroup);
    }
    void passwordReadableByOthersIsNotUsed()
    {
        QFETCH(int, extra);
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"ctprint.ini"_qs));
        settings.setValue(SettingsKey::DatabasePassword, u"123456"_qs);
        SET_FILE_MODE(settings.filePath(),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::Permissions(extra));
        const DatabaseConfig config = settings.databaseConfig();
        QVERIFY(config.password.isEmpty());
        QVERIFY(!config.problem.contains(u"123456"_qs));
        // The error box adds nothing to the command, so that it can be pasted as shown.
        QVERIFY(standardErrorText(config.problem)
                    .endsWith(u'(' + FileModes::makePrivateCommand(settings.filePath()) + u')'));
    }

    void lookupOrder_data()
    {
        QTest::addColumn<bool>("besideExists");
        QTest::addColumn<bool>("systemExists");
        QTest::addColumn<bool>("installed"); // the program runs from where the package puts it
        QTest::addColumn<bool>("usesBeside");

        QTest::newRow("beside the executable") << true << false << false << true;
        QTest::newRow("only in etc") << false << true << false << false;
        QTest::newRow("both: beside wins") << true << true << false << true;
        QTest::newRow("both, installed: beside still wins") << true << true << true << true;
        QTest::newRow("only in etc, installed") << false << true << true << false;
        QTest::newRow("neither, a build or portable copy") << false << false << false << true;
        QTest::newRow("neither, installed") << false << false << true << false;
    }
    void lookupOrder()
    {
        QFETCH(bool, besideExists);
        QFETCH(bool, systemExists);
        QFETCH(bool, installed);
        QFETCH(bool, usesBeside);
        QTemporaryDir root;
        const QString programFolder = root.filePath(u"usr/bin"_qs);
        const QString beside = root.filePath(u"usr/bin/ctprint.ini"_qs);
        const QString system = root.filePath(u"etc/ctprint/ctprint.ini"_qs);
        QVERIFY(QDir().mkpath(programFolder));
        if (besideExists) {
            writeFile(beside, "[Vendor]\nCaptionContact=beside\n");
        }
        if (systemExists) {
            writeFile(system, "[Vendor]\nCaptionContact=system\n");
        }
        const SettingsLocations locations{
            programFolder, installed ? programFolder + u"/"_qs : root.filePath(u"opt/bin"_qs), system};

        QCOMPARE(Settings::lookupFilePath(locations), usesBeside ? beside : system);
    }

    void trustedModes_data()
    {
        QTest::addColumn<uint>("ownerId");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("trusted");

        const QString desk = SystemLayout::Group.toString();
        QTest::newRow("owner only") << 1000u << u"staff"_qs << 0600 << true;
        QTest::newRow("owner may only read") << 1000u << u"staff"_qs << 0400 << true;
        QTest::newRow("root's own") << 0u << u"root"_qs << 0600 << true;
        QTest::newRow("installed: root, desk group may read") << 0u << desk << 0640 << true;
        QTest::newRow("installed, read-only for all but others") << 0u << desk << 0440 << true;
        QTest::newRow("desk group may write") << 0u << desk << 0660 << false;
        QTest::newRow("desk group may execute") << 0u << desk << 0650 << false;
        QTest::newRow("owner may execute, group reads") << 0u << desk << 0740 << false;
        QTest::newRow("world-readable") << 0u << desk << 0644 << false;
        QTest::newRow("others only") << 0u << desk << 0604 << false;
        QTest::newRow("group read, owner not root") << 1000u << desk << 0640 << false;
        QTest::newRow("root, another group") << 0u << u"root"_qs << 0640 << false;
        QTest::newRow("root, world-readable, no group") << 0u << u"root"_qs << 0604 << false;
    }
    void trustedModes()
    {
        QFETCH(uint, ownerId);
        QFETCH(QString, group);
        QFETCH(int, mode);
        QFETCH(bool, trusted);
        QCOMPARE(
            SecretFile::modeKeepsSecret(ownerId, group, permissionsOf(mode), SystemLayout::Group.toString()),
            trusted);
    }

    // Windows' form of the same rule, over the entries of a file's access control list.
    void trustedAccessLists_data()
    {
        using enum SecretFile::Trustee;
        using Allowances = std::vector<SecretFile::Allowance>;
        QTest::addColumn<SecretFile::Trustee>("owner");
        QTest::addColumn<std::optional<Allowances>>("allowances");
        QTest::addColumn<bool>("trusted");

        // FILE_ALL_ACCESS, FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        // WRITE_DAC, GENERIC_READ, GENERIC_ALL.
        const quint32 full = 0x1f01ff;
        const quint32 read = 0x120089;
        const quint32 write = 0x120116;
        const quint32 attributes = 0x100080;
        const quint32 writeDac = 0x40000;
        const quint32 genericRead = 0x80000000;
        const quint32 genericAll = 0x10000000;
        const Allowances admins{{Administrators, full}, {System, full}};
        const auto with = [&](std::initializer_list<SecretFile::Allowance> more) {
            Allowances list = admins;
            list.insert(list.end(), more);
            return std::optional(list);
        };
        QTest::newRow("the user's own") << Owner << with({{Owner, full}}) << true;
        QTest::newRow("installed: desk group may read")
            << Administrators << with({{ReaderGroup, read}}) << true;
        QTest::newRow("the system owns it, desk group reads")
            << System << with({{ReaderGroup, read}}) << true;
        QTest::newRow("desk group may write")
            << Administrators << with({{ReaderGroup, read | write}}) << false;
        QTest::newRow("desk group may change the rights")
            << Administrators << with({{ReaderGroup, writeDac}}) << false;
        QTest::newRow("desk group reads a user's file")
            << Owner << with({{Owner, full}, {ReaderGroup, read}}) << false;
        QTest::newRow("everyone may read") << Administrators << with({{Other, read}}) << false;
        QTest::newRow("users, by a generic right") << Owner << with({{Other, genericRead}}) << false;
        QTest::newRow("users, by all rights") << Owner << with({{Other, genericAll}}) << false;
        QTest::newRow("others may write") << Owner << with({{Other, write}}) << false;
        QTest::newRow("others may change the rights") << Owner << with({{Other, writeDac}}) << false;
        QTest::newRow("others see the attributes only") << Owner << with({{Other, attributes}}) << true;
        QTest::newRow("no list: open to all") << Owner << std::optional<Allowances>() << false;
        QTest::newRow("an empty list: no one") << Owner << std::optional(Allowances{}) << true;
    }
    void trustedAccessLists()
    {
        QFETCH(SecretFile::Trustee, owner);
        QFETCH(std::optional<std::vector<SecretFile::Allowance>>, allowances);
        QFETCH(bool, trusted);
        QCOMPARE(SecretFile::accessListKeepsSecret(owner, allowances), trusted);
    }

    // QSaveFile writes a new file in place of the old, owned by root: the installed desk's file keeps
    // the group it was given.
    void rewriteKeepsTheFilesGroup()
    {
#ifdef Q_OS_WIN
        QSKIP("owners, groups and modes are POSIX's");
#else
        const group* desk = getgrgid(1);
        if (geteuid() != 0 || desk == nullptr) {
            QSKIP("needs root and a group other than root's");
        }
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"ctprint.ini"_qs));
        settings.setValue(SettingsKey::DatabasePassword, u"123456"_qs);
        const QByteArray path = QFile::encodeName(settings.filePath());
        QCOMPARE(chown(path.constData(), 0, desk->gr_gid), 0);
        QCOMPARE(chmod(path.constData(), 0640), 0);

        settings.setValue(SettingsKey::ShopName, u"澄岚酒店"_qs);
        settings.removeValue(SettingsKey::ShopName);
        struct stat status;
        QCOMPARE(stat(path.constData(), &status), 0);
        QCOMPARE(status.st_gid, desk->gr_gid);
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
#endif
    }

    // The real thing, where it can be made: only root can give a file to root and the desk group.
    void fileSharedWithTheDeskGroup_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("0640") << 0640 << true;
        QTest::newRow("0644") << 0644 << false;
        QTest::newRow("0660") << 0660 << false;
    }
    void fileSharedWithTheDeskGroup()
    {
        QFETCH(int, mode);
        QFETCH(bool, trusted);
#ifdef Q_OS_WIN
        Q_UNUSED(mode)
        Q_UNUSED(trusted)
        QSKIP("POSIX owners, groups and modes; Windows grants by access control lists");
#else
        const group* desk = getgrnam(SystemLayout::Group.toLatin1().constData());
        if (geteuid() != 0 || desk == nullptr) {
            QSKIP("needs root and the group ctprint");
        }
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"ctprint.ini"_qs));
        settings.setValue(SettingsKey::DatabasePassword, u"123456"_qs);
        const QByteArray path = QFile::encodeName(settings.filePath());
        QCOMPARE(chown(path.constData(), 0, desk->gr_gid), 0);
        QCOMPARE(chmod(path.constData(), mode_t(mode)), 0);

        const DatabaseConfig config = settings.databaseConfig();
        QCOMPARE(config.password, trusted ? u"123456"_qs : QString());
        QCOMPARE(config.problem.isEmpty(), trusted);
#endif
    }

    void defaultsAndRelativePaths()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(u"ctprint.ini"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Database]\nPath=db/tickets.db\n[Printer]\nPdfDirectory=receipts\n");
        file.close();
        const Settings settings(file.fileName());
        const DatabaseConfig config = settings.databaseConfig();
        QCOMPARE(config.backend, u"sqlcipher"_qs);
        QCOMPARE(config.path, dir.filePath(u"db/tickets.db"_qs));
        QCOMPARE(config.pgHost, u"127.0.0.1"_qs);
        QCOMPARE(config.pgPort, 5432);
        QCOMPARE(settings.pdfDirectory(), dir.filePath(u"receipts"_qs));
        QVERIFY(settings.creditLink().isEmpty());
    }

    void systemFilePathsStartFromTheDataFolder()
    {
        if (QFile::exists(SystemLayout::settingsFile())) {
            QSKIP("this machine's own installed settings would set the paths");
        }
        const Settings settings(SystemLayout::settingsFile());
        QCOMPARE(settings.databaseConfig().path, SystemLayout::databaseFile());
    }

    // Qt's INI reader ends an unquoted value at ";": only such a database password is refused.
    void unquotedSemicolonInThePassword_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("refused");
        QTest::newRow("unquoted") << QByteArray("[Database]\nPassword=ab;cd\n") << true;
        QTest::newRow("unquoted, blanks and CRLF")
            << QByteArray("[Database]\r\n  Password \t=  ab;cd \r\n") << true;
        QTest::newRow("section name with blanks") << QByteArray("[ Database ]\nPassword=;\n") << true;
        QTest::newRow("quoted") << QByteArray("[Database]\nPassword=\"ab;cd\"\n") << false;
        QTest::newRow("quoted after blanks") << QByteArray("[Database]\nPassword =  \"ab;cd\"\n") << false;
        QTest::newRow("another section") << QByteArray("[Vendor]\nPassword=ab;cd\n") << false;
        QTest::newRow("before any section") << QByteArray("Password=ab;cd\n[Database]\n") << false;
        QTest::newRow("another key") << QByteArray("[Database]\nPasswords=ab;cd\nPath=a;b\n") << false;
        QTest::newRow("a comment line") << QByteArray("[Database]\n;Password=ab;cd\n") << false;
        QTest::newRow("no semicolon") << QByteArray("[Database]\nPassword=abcd\n") << false;
    }
    void unquotedSemicolonInThePassword()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ctprint.ini"_qs);
        writeFile(path, content);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        const QString problem = Settings(path).databaseConfig().problem;

        QCOMPARE(problem.contains(u"holds a \";\""_qs), refused);
    }

    // As the file holds it, whether ctprint-admin wrote it or a hand did.
    void shopName_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::newRow("not set") << QByteArray("[Desk]\n") << u"澄岚酒店"_qs;
        QTest::newRow("set") << QByteArray("[Desk]\nShopName=西湖宾馆\n") << u"西湖宾馆"_qs;
        QTest::newRow("in another section") << QByteArray("[Vendor]\nShopName=西湖宾馆\n") << u"澄岚酒店"_qs;
        QTest::newRow("quoted, with ; and ,")
            << QByteArray("[Desk]\nShopName=\"西湖宾馆; 北门, 停车场\"\n") << u"西湖宾馆; 北门, 停车场"_qs;
        QTest::newRow("unquoted comma")
            << QByteArray("[Desk]\nShopName=Lakeside, North Gate\n") << u"Lakeside, North Gate"_qs;
        QTest::newRow("set empty") << QByteArray("[Desk]\nShopName=\n") << QString();
    }
    void shopName()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ctprint.ini"_qs);
        writeFile(path, content);
        QCOMPARE(Settings(path).shopName(), name);
    }

    void shopNameWrittenComesBackWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Chinese") << u"西湖宾馆"_qs;
        QTest::newRow("semicolon, comma, quotes, backslash") << u"A;B, \"C\" \\ D"_qs;
        QTest::newRow("blanks around") << u"  西湖宾馆 "_qs;
    }
    void shopNameWrittenComesBackWhole()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"ctprint.ini"_qs));
        settings.setValue(SettingsKey::ShopName, name);
        QCOMPARE(Settings(settings.filePath()).shopName(), name);
    }

    void shopNameProblem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem"); // a part of the message; empty: the name is taken
        const QString longest = QString(u'岚').repeated(Settings::MaxShopNameLength);
        QTest::newRow("a name") << u"西湖宾馆"_qs << QString();
        QTest::newRow("empty") << QString() << u"The shop name is empty"_qs;
        QTest::newRow("blanks only") << u" \u3000 "_qs << u"The shop name is empty"_qs;
        QTest::newRow("line break") << u"西湖\n宾馆"_qs << u"line break"_qs;
        QTest::newRow("tab") << u"西湖\t宾馆"_qs << u"line break"_qs;
        QTest::newRow("longest") << longest << QString();
        QTest::newRow("one too long")
            << longest + u'x' << u"is 41 characters long; it may have at most 40"_qs;
        // Characters, not UTF-16 units: a character beyond the BMP counts once.
        QTest::newRow("longest, beyond the BMP")
            << u"𠀋"_qs.repeated(Settings::MaxShopNameLength) << QString();
    }
    void shopNameProblem()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        const QString found = Settings::shopNameProblem(name);
        QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.contains(problem), qPrintable(found));
    }

    void missingFileGivesDefaults()
    {
        QTemporaryDir dir;
        const Settings settings(dir.filePath(u"none.ini"_qs));
        QCOMPARE(settings.databaseConfig().path, dir.filePath(u"data.db"_qs));
        QVERIFY(settings.pdfDirectory().isEmpty());
        QCOMPARE(settings.shopName(), u"澄岚酒店"_qs);
    }
};

QTEST_GUILESS_MAIN(TestCoreSettings)
#include "tst_core_settings.moc"
