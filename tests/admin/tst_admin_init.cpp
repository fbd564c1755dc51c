// `ctprint-admin init`, run as the real program.

#include "core/Error.h"
#include "core/Settings.h"
#include "core/SystemLayout.h"
#include "store/TicketStoreFactory.h"
#include "support/AdminRun.h"
#include "support/ExitKeySettings.h"
#include "support/FileModes.h"
#include "support/KeyedSqlite.h"
#include "support/PrivateSettings.h"
#include "support/StoreShortcuts.h"
#include "support/SystemReasons.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs the built program's init command against a temporary folder and then judges the result from
// outside: exit code, output, file modes, the settings read back, and a store opened with them.
// init() gives each test and each data row a new folder with two paths in it, one for the settings
// and one for the database expected beside them. Tests of refusals and of --if-missing take the
// files' bytes before the run and compare them afterwards. The order matters where
// checkStoreWorks() is used, because it writes a ticket and so changes the database.
AdminRun runAdmin(const QStringList& arguments)
{
    return runAdmin(arguments, QStringLiteral(CTPRINT_ADMIN_PATH));
}

// Exactly one line with text in it: "done\n" passes, while an empty output, a lone "\n", "done"
// without its newline and "a\nb\n" do not.
bool isOneLine(const QByteArray& text)
{
    return text.endsWith('\n') && text.count('\n') == 1 && text.size() > 1;
}

// Mode 0600 in Unix terms: what init must leave on the files it writes, and the starting mode of
// the settings in rows that are about something else.
constexpr QFileDevice::Permissions OwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString journalMode(const QString& path, const QString& password)
{
    // SQLite records WAL mode in the database file itself, so a new connection, opened with the
    // password, sees what init chose.
    return KeyedSqlite(path, password).query(u"PRAGMA journal_mode"_qs).value(0);
}

// Shows that the settings and the database fit together by storing a ticket and reading it back
// through the store. The day must hold exactly this one ticket, so call it at most once for a
// database. It changes the file: take a snapshot of the bytes after it, and compare with an
// earlier snapshot before it. A failed check in here is recorded but returns only from this
// helper, not from the calling test.
void checkStoreWorks(const DatabaseConfig& config)
{
    const auto store = createTicketStore(config);
    store->openTicketTable();
    const TicketRecord issued{u"8201"_qs, u"京A12345"_qs, u"张三"_qs, u"2026-12-01"_qs, u"12:00:00"_qs};
    appendTicket(*store, issued);
    QCOMPARE(dayQuery(*store, u"2026-12-01"_qs, u"%"_qs), QList<TicketRecord>{issued});
}
} // namespace

class TestAdminInit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot of this name before each test function and each data row. It is not
    // itself a test of the init command.
    void init();
    void createsDatabaseAndSettings();
    void passwordsDifferBetweenRuns();
    void usesPasswordFromSettings();
    void storesTheShopName_data();
    void storesTheShopName();
    void refusesExistingDatabase_data();
    void refusesExistingDatabase();
    void ifMissingGivesAnOlderDesksSettingsTheirFirstExitKey();
    void failsWithOneLine_data();
    void failsWithOneLine();
    void refusesAPasswordCutShortBySemicolon();
    void defaultSettingsLieBesideTheProgram_data();
    void defaultSettingsLieBesideTheProgram();
    void printsTheVersion();

private:
    // Held by pointer so that init() can replace it. Assigning a new folder destroys the old
    // object, which removes its folder with the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settingsPath;
    // Where the database is expected when the settings name no path: in the settings file's
    // folder, as data.db.
    QString m_databasePath;
};

// Only works out the two paths; neither file exists yet, so a test that needs one creates it.
void TestAdminInit::init()
{
    SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE();
    m_dir = std::make_unique<QTemporaryDir>();
    m_settingsPath = m_dir->filePath(u"ctprint.ini"_qs);
    m_databasePath = m_dir->filePath(u"data.db"_qs);
}

void TestAdminInit::createsDatabaseAndSettings()
{
    const AdminRun run = runAdmin({u"init"_qs, u"--settings"_qs, m_settingsPath});

    QCOMPARE(run.exitCode, 0);
    // One line in all, so the report about the database and the one about the exit key, checked
    // further down, share it.
    QVERIFY2(isOneLine(run.out), run.out.constData());
    QVERIFY(run.out.contains(m_databasePath.toUtf8()));
    QCOMPARE(run.err, QByteArray());
    COMPARE_PRIVATE_MODE(m_settingsPath, OwnerReadWrite);
    COMPARE_PRIVATE_MODE(m_databasePath, OwnerReadWrite);

    // Read through the same Settings class as the tests' other checks, with no problem reported:
    // the file init wrote must be usable as it stands.
    const DatabaseConfig config = Settings(m_settingsPath).databaseConfig();
    QCOMPARE(config.problem, QString());
    QCOMPARE(config.path, m_databasePath);
    // One character out of 62 carries about 5.95 bits, so 22 of them give about 131 bits, while 21
    // would give only about 125.
    QVERIFY2(config.password.size() >= 22, "at least 128 bits of [A-Za-z0-9]");
    for (const QChar c : config.password) {
        // isLetterOrNumber() also accepts letters and digits of other scripts, so the limit of 128
        // is what narrows it to ASCII.
        QVERIFY(c.isLetterOrNumber() && c.unicode() < 128);
    }
    QVERIFY(!run.out.contains(config.password.toUtf8()));
    QVERIFY(!run.err.contains(config.password.toUtf8()));
    QCOMPARE(journalMode(m_databasePath, config.password), u"wal"_qs);
    checkStoreWorks(config);
    // The first exit key, K1, current and never shown.
    QVERIFY2(run.out.contains("; the first exit key, K1, is stored in " + m_settingsPath.toUtf8()),
             run.out.constData());
    const ExitCodeConfig exitCodes = Settings(m_settingsPath).exitCodeConfig();
    QCOMPARE(exitCodes.problem, QString());
    QCOMPARE(exitCodes.currentKeyId, u"K1"_qs);
    QCOMPARE(exitCodes.keys.keys(), QStringList{u"K1"_qs});
    // 32 bytes, which is the 64 hex digits that currentExitKeyHex() is expected to return in other
    // tests.
    QCOMPARE(exitCodes.keys.value(u"K1"_qs).size(), 32);
    // toHex() writes lower-case digits, so the output is lowered first; a key printed in capitals
    // would be caught too.
    QVERIFY(!run.out.toLower().contains(exitCodes.keys.value(u"K1"_qs).toHex()));
}

void TestAdminInit::passwordsDifferBetweenRuns()
{
    // A folder of its own, since the database goes beside the settings: in the same folder the
    // second init would meet the first one's data.db and refuse. The folder is made beforehand
    // because init fails when it is missing.
    const QString otherSettings = m_dir->filePath(u"other/ctprint.ini"_qs);
    QVERIFY(QDir(m_dir->path()).mkdir(u"other"_qs));

    QCOMPARE(runAdmin({u"init"_qs, u"--settings"_qs, m_settingsPath}).exitCode, 0);
    QCOMPARE(runAdmin({u"init"_qs, u"--settings"_qs, otherSettings}).exitCode, 0);

    QVERIFY(Settings(m_settingsPath).databaseConfig().password !=
            Settings(otherSettings).databaseConfig().password);
}

void TestAdminInit::usesPasswordFromSettings()
{
    const QString password = u"my own secret"_qs;
    Settings settings(m_settingsPath);
    settings.setValue(SettingsKey::DatabasePassword, password);
    // A relative path counts from the settings file's folder, not from the folder the program is
    // started in; the output is checked below for the full path.
    settings.setValue(SettingsKey::DatabasePath, u"tickets/desk.db"_qs);
    QVERIFY(QDir(m_dir->path()).mkdir(u"tickets"_qs));
    const QMap<QString, QString> settingsBefore = valuesBesideExitKeys(m_settingsPath);

    // Here --settings stands before the command, while other tests put it after; both orders must
    // work.
    const AdminRun run = runAdmin({u"--settings"_qs, m_settingsPath, u"init"_qs});

    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(m_dir->filePath(u"tickets/desk.db"_qs).toUtf8()));
    QVERIFY(!run.out.contains(password.toUtf8()));
    // Only the first exit key is added.
    QCOMPARE(valuesBesideExitKeys(m_settingsPath), settingsBefore);
    QCOMPARE(currentExitKeyHex(m_settingsPath).size(), 64);
    const DatabaseConfig config = settings.databaseConfig();
    QCOMPARE(config.password, password);
    checkStoreWorks(config);

    // The right password working is not enough, because an unencrypted file might open as well. A
    // wrong one must throw, which shows that the database is really keyed with the password from
    // the settings.
    DatabaseConfig wrongKey = config;
    wrongKey.password = u"not my secret"_qs;
    QVERIFY_THROWS_EXCEPTION(Error, createTicketStore(wrongKey)->openConnection());
}

void TestAdminInit::storesTheShopName_data()
{
    QTest::addColumn<QString>("before"); // nothing, settings (with a password), database
    QTest::addColumn<QStringList>("options");
    // The three starting points differ in what must survive: nothing, the password and another
    // setting, or the password and the database itself.
    QTest::newRow("no settings yet") << u"nothing"_qs << QStringList();
    QTest::newRow("settings with their own password") << u"settings"_qs << QStringList();
    QTest::newRow("database of an earlier init, --if-missing")
        << u"database"_qs << QStringList{u"--if-missing"_qs};
}

void TestAdminInit::storesTheShopName()
{
    QFETCH(QString, before);
    QFETCH(QStringList, options);
    // Quoted in the file, or the INI reader would cut it at ";" and split it at ",".
    const QString name = u"西湖宾馆; 北门, 停车场"_qs;
    if (before == u"settings"_qs) {
        Settings settings(m_settingsPath);
        settings.setValue(SettingsKey::DatabasePassword, u"my own secret"_qs);
        settings.setValue(SettingsKey::CaptionContact, u"电话 123"_qs);
    } else if (before == u"database"_qs) {
        // The earlier init stores another name, so the test shows that --shop replaces a stored
        // name even when --if-missing leaves the database alone.
        QCOMPARE(runAdmin({u"init"_qs, u"--settings"_qs, m_settingsPath, u"--shop"_qs, u"旧名"_qs}).exitCode,
                 0);
    }
    // Empty in the "nothing" case, where init has yet to make a password; that is why the
    // comparison below leaves this case out.
    const QString passwordBefore = Settings(m_settingsPath).databaseConfig().password;
    const QByteArray databaseBefore = fileBytes(m_databasePath);

    const AdminRun run =
        runAdmin(QStringList{u"init"_qs, u"--settings"_qs, m_settingsPath, u"--shop"_qs, name} + options);

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY2(run.out.contains(u"The shop name \"%1\" is stored in %2"_qs.arg(name, m_settingsPath).toUtf8()),
             run.out.constData());
    const Settings settings(m_settingsPath);
    QCOMPARE(settings.shopName(), name);
    COMPARE_PRIVATE_MODE(m_settingsPath, OwnerReadWrite);
    const DatabaseConfig config = settings.databaseConfig();
    if (before != u"nothing"_qs) {
        QCOMPARE(config.password, passwordBefore);
    }
    if (before == u"settings"_qs) {
        QCOMPARE(settings.captionContact(), u"电话 123"_qs);
    }
    // Has to come before checkStoreWorks(), whose ticket changes the file.
    if (before == u"database"_qs) {
        QCOMPARE(fileBytes(m_databasePath), databaseBefore);
    }
    checkStoreWorks(config);
}

void TestAdminInit::refusesExistingDatabase_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("ifMissing");
    // Three kinds of existing thing, each without and with --if-missing, make six rows. A file
    // that is no database and a folder must be left alone just as a real database is.
    for (const bool ifMissing : {false, true}) {
        const char* option = ifMissing ? ", --if-missing" : "";
        QTest::addRow("database of an earlier init%s", option) << u"database"_qs << ifMissing;
        QTest::addRow("some other file%s", option) << u"file"_qs << ifMissing;
        QTest::addRow("a folder%s", option) << u"folder"_qs << ifMissing;
    }
}

void TestAdminInit::refusesExistingDatabase()
{
    QFETCH(QString, existing);
    QFETCH(bool, ifMissing);
    if (existing == u"database"_qs) {
        QCOMPARE(runAdmin({u"init"_qs, u"--settings"_qs, m_settingsPath}).exitCode, 0);
        // Puts a ticket into the database, so the bytes compared later are those of one in use. It
        // must run before the snapshot below.
        checkStoreWorks(Settings(m_settingsPath).databaseConfig());
    } else if (existing == u"file"_qs) {
        QFile file(m_databasePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    } else {
        QVERIFY(QDir(m_dir->path()).mkdir(u"data.db"_qs));
    }
    const QByteArray databaseBefore = fileBytes(m_databasePath);
    const QByteArray settingsBefore = fileBytes(m_settingsPath);
    // Existence is compared as well as content, so that creating even an empty settings file
    // counts as a change. In the "file" and "folder" rows there are no settings, and init must not
    // leave any behind.
    const bool settingsExisted = QFile::exists(m_settingsPath);

    QStringList arguments{u"init"_qs, u"--settings"_qs, m_settingsPath};
    if (ifMissing) {
        arguments << u"--if-missing"_qs;
    } else {
        // A refused init stores nothing, the shop name neither.
        arguments << u"--shop"_qs << u"西湖宾馆"_qs;
    }
    const AdminRun run = runAdmin(arguments);

    if (ifMissing) {
        // Asked to create it only when missing: the existing one is reported and kept.
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(isOneLine(run.out), run.out.constData());
        QVERIFY(run.out.contains("left as it is"));
        QCOMPARE(run.err, QByteArray());
    } else {
        QVERIFY(run.exitCode != 0);
        QVERIFY2(isOneLine(run.err), run.err.constData());
        QVERIFY(run.err.contains("already exists"));
        QCOMPARE(run.out, QByteArray());
    }
    QCOMPARE(fileBytes(m_databasePath), databaseBefore);
    QCOMPARE(QFile::exists(m_settingsPath), settingsExisted);
    QCOMPARE(fileBytes(m_settingsPath), settingsBefore);
}

void TestAdminInit::ifMissingGivesAnOlderDesksSettingsTheirFirstExitKey()
{
    QCOMPARE(runAdmin({u"init"_qs, u"--settings"_qs, m_settingsPath}).exitCode, 0);
    Settings settings(m_settingsPath);
    // Removes both the stored keys and the name of the current one, which leaves settings as they
    // were before there were exit keys. The check below makes sure of it, or the run would have
    // nothing to add.
    settings.removeValue(SettingsKey::ExitKeysGroup);
    settings.removeValue(SettingsKey::ExitKey);
    QCOMPARE(currentExitKeyHex(m_settingsPath), QString());
    // Taken without the exit keys, because these are the only values the run may add; the rest
    // must come out the same.
    const QMap<QString, QString> settingsBefore = valuesBesideExitKeys(m_settingsPath);
    const QByteArray databaseBefore = fileBytes(m_databasePath);

    const AdminRun run = runAdmin({u"init"_qs, u"--if-missing"_qs, u"--settings"_qs, m_settingsPath});

    QCOMPARE(run.exitCode, 0);
    QVERIFY2(isOneLine(run.out), run.out.constData());
    QVERIFY2(run.out.contains("left as it is; the first exit key, K1, is stored in"), run.out.constData());
    const QString key = currentExitKeyHex(m_settingsPath);
    QCOMPARE(key.size(), 64);
    QVERIFY(!run.out.toLower().contains(key.toLatin1()));
    QCOMPARE(valuesBesideExitKeys(m_settingsPath), settingsBefore);
    QCOMPARE(fileBytes(m_databasePath), databaseBefore);
    COMPARE_PRIVATE_MODE(m_settingsPath, OwnerReadWrite);

    // Once there is a key, init leaves the keys alone.
    const QByteArray settingsWithKey = fileBytes(m_settingsPath);
    const AdminRun again = runAdmin({u"init"_qs, u"--if-missing"_qs, u"--settings"_qs, m_settingsPath});
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(!again.out.contains("exit key"), again.out.constData());
    // The bytes must be equal, not just the key: a second run that rewrote the file with the same
    // values in another form would fail here.
    QCOMPARE(fileBytes(m_settingsPath), settingsWithKey);

    // Never into a file others may read; the database is kept all the same.
    settings.removeValue(SettingsKey::ExitKeysGroup);
    settings.removeValue(SettingsKey::ExitKey);
    SET_FILE_MODE(m_settingsPath, OwnerReadWrite | QFileDevice::ReadOther);
    const QByteArray settingsOpen = fileBytes(m_settingsPath);
    const AdminRun open = runAdmin({u"init"_qs, u"--if-missing"_qs, u"--settings"_qs, m_settingsPath});
    // The exit code stays 0 although no key was stored: the message says so and gives the command
    // that makes the settings private, after which init can be run again.
    QCOMPARE(open.exitCode, 0);
    QVERIFY2(open.out.contains("left as it is; no exit key is stored yet: "), open.out.constData());
    QVERIFY2(open.out.contains(FileModes::makePrivateCommand(m_settingsPath).toUtf8()), open.out.constData());
    QCOMPARE(fileBytes(m_settingsPath), settingsOpen);
}

void TestAdminInit::failsWithOneLine_data()
{
    QTest::addColumn<QStringList>("settingsValues"); // key=value pairs written before the run
    QTest::addColumn<QFileDevice::Permissions>("settingsMode");
    QTest::addColumn<QStringList>("arguments"); // SETTINGS stands for the settings file
    QTest::addColumn<QString>("expected");      // MAKE_PRIVATE stands for the command making it private

    const QStringList init{u"init"_qs, u"--settings"_qs, u"SETTINGS"_qs};
    const QFileDevice::Permissions readable =
        OwnerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The reason's wording depends on the system, so it comes from a helper instead of being
    // written out.
    QTest::newRow("database folder missing") << QStringList{u"Database/Path=missing/data.db"_qs}
                                             << OwnerReadWrite << init << missingFolderReason();
    QTest::newRow("database folder is a file")
        << QStringList{u"Database/Path=ctprint.ini/data.db"_qs} << OwnerReadWrite << init << u"data.db"_qs;
    // A relative settings path, which works in this row because failsWithOneLine() makes the
    // temporary folder the current one before the run.
    QTest::newRow("settings folder missing")
        << QStringList() << OwnerReadWrite
        << QStringList{u"init"_qs, u"--settings"_qs, u"nowhere/ctprint.ini"_qs} << u"nowhere/data.db"_qs;
    QTest::newRow("password in settings others can read")
        << QStringList{u"Database/Password=secret"_qs} << readable << init << u"MAKE_PRIVATE"_qs;
    // There is no password in the file yet, but init would write one into it, so the refusal must
    // not depend on finding one.
    QTest::newRow("settings others can read, no password")
        << QStringList{u"Vendor/CreditText=x"_qs} << readable << init << u"MAKE_PRIVATE"_qs;
    // The same rule as the desk's: any right of the group, even only to execute, is refused.
    QTest::newRow("settings the group may execute")
        << QStringList{u"Vendor/CreditText=x"_qs} << (OwnerReadWrite | QFileDevice::ExeGroup) << init
        << u"(MAKE_PRIVATE)"_qs;
    QTest::newRow("unknown backend") << QStringList{u"Database/Backend=oracle"_qs} << OwnerReadWrite << init
                                     << u"Unknown database backend: oracle"_qs;
    QTest::newRow("empty shop name") << QStringList() << OwnerReadWrite
                                     << QStringList{u"init"_qs, u"--settings"_qs, u"SETTINGS"_qs,
                                                    u"--shop"_qs, QString()}
                                     << u"The shop name is empty"_qs;
    // 41 characters, one more than the limit. In UTF-8 they take 123 bytes, but the limit named in
    // the message is 40 and the row sits just past it in characters.
    QTest::newRow("shop name too long")
        << QStringList{u"Database/Password=x"_qs} << OwnerReadWrite
        << QStringList{u"init"_qs, u"--settings"_qs, u"SETTINGS"_qs, u"--shop"_qs, u"宾"_qs.repeated(41)}
        << u"it may have at most 40"_qs;
    QTest::newRow("port that is not a number")
        << QStringList{u"Database/Backend=postgresql"_qs, u"Database/Password=x"_qs,
                       u"PostgreSQL/Port=abc"_qs}
        << OwnerReadWrite << init << u"is not a port number: \"abc\""_qs;
}

void TestAdminInit::refusesAPasswordCutShortBySemicolon()
{
    // Qt's reader would take "ab" and key the new database with it.
    QFile file(m_settingsPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written as raw bytes, since Settings would put quotes around such a value. In an INI file a
    // ";" outside quotes starts a comment, so the reader sees only "ab".
    file.write("[Database]\nPassword=ab;Qz9xW\n");
    file.close();
    // Makes the file private, so that the run is refused for the password and not for the file's
    // mode.
    QVERIFY(QFile::setPermissions(m_settingsPath, OwnerReadWrite));
    const QByteArray settingsBefore = fileBytes(m_settingsPath);

    const AdminRun run = runAdmin({u"init"_qs, u"--settings"_qs, m_settingsPath});

    QVERIFY(run.exitCode != 0);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QVERIFY(run.err.contains("put the whole value in double quotes"));
    // The message must explain the cure without printing the part of the password that was cut
    // off.
    QVERIFY(!run.err.contains("Qz9xW"));
    QVERIFY(!QFile::exists(m_databasePath));
    QCOMPARE(fileBytes(m_settingsPath), settingsBefore);
}

void TestAdminInit::failsWithOneLine()
{
    QFETCH(QStringList, settingsValues);
    QFETCH(QFileDevice::Permissions, settingsMode);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
#ifndef CTPRINT_HAS_POSTGRES_MODULE
    // Only the row with the bad port needs the PostgreSQL store; the other rows run in a build
    // without it.
    if (settingsValues.contains(u"Database/Backend=postgresql"_qs)) {
        QSKIP("this build has no PostgreSQL store, whose loading fails first");
    }
#endif
    Settings settings(m_settingsPath);
    for (const QString& pair : settingsValues) {
        // Splits at the first "=" only: "Database/Path=missing/data.db" gives the key
        // "Database/Path" and the value "missing/data.db", and a value may itself contain "=".
        settings.setValue(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    }
    // A row without values has written no file, so there is no mode to set.
    if (settings.exists()) {
        SET_FILE_MODE(m_settingsPath, settingsMode);
    }
    const QByteArray settingsBefore = fileBytes(m_settingsPath);
    for (QString& argument : arguments) {
        argument.replace(u"SETTINGS"_qs, m_settingsPath);
    }
    expected.replace(u"MAKE_PRIVATE"_qs, FileModes::makePrivateCommand(m_settingsPath));

    // Windows removes no folder that is a process's current one.
    const QString current = QDir::currentPath();
    // The guard also runs when a failed check returns early. Without it the next init() would try
    // to remove a folder that is still the current one.
    const auto back = qScopeGuard([&] { QDir::setCurrent(current); });
    QDir::setCurrent(m_dir->path());
    const AdminRun run = runAdmin(arguments);

    QVERIFY(run.exitCode != 0);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QVERIFY2(run.err.startsWith("ctprint-admin: "), run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(expected), run.err.constData());
    // Nothing is left behind: no database, and no password written into the settings.
    QCOMPARE(fileBytes(m_settingsPath), settingsBefore);
    QVERIFY(!QFile::exists(m_databasePath));
    // Only files are listed, so a database, journal or temporary file under any name would show
    // up. The settings file may be there only if the row wrote it before the run.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             settingsBefore.isEmpty() ? QStringList() : QStringList{u"ctprint.ini"_qs});
}

void TestAdminInit::defaultSettingsLieBesideTheProgram_data()
{
    QTest::addColumn<bool>("settingsWritten");
    QTest::newRow("settings beside the program") << true;
    QTest::newRow("no settings yet") << false;
}

void TestAdminInit::defaultSettingsLieBesideTheProgram()
{
    QFETCH(bool, settingsWritten);
    // With nothing beside it, a copy that is not installed reads an installed desk's settings
    // when there are any; this machine then cannot show that it makes its own.
    if (!settingsWritten && QFile::exists(SystemLayout::settingsFile())) {
        QSKIP("this machine has an installed desk's settings, which a copy without its own reads");
    }
    const QString program = m_dir->filePath(QFileInfo(QStringLiteral(CTPRINT_ADMIN_PATH)).fileName());
    // The program is copied together with the SQLCipher module and the core library, so that the
    // copy finds them in its own folder, with no settings there unless the test writes them.
    for (const QString& file :
         {QStringLiteral(CTPRINT_ADMIN_PATH), QStringLiteral(CTPRINT_SQLCIPHER_MODULE_PATH),
          QStringLiteral(CTPRINT_CORE_LIBRARY_PATH)}) {
        QVERIFY2(QFile::copy(file, m_dir->filePath(QFileInfo(file).fileName())), qPrintable(file));
    }
    if (settingsWritten) {
        Settings(m_settingsPath).setValue(SettingsKey::CaptionContact, u"beside"_qs);
    }

    // Started without --settings and from its new place, so the path it picks by default must be
    // m_settingsPath, the ctprint.ini in the program's folder.
    const AdminRun run = runAdmin({u"init"_qs}, program);

    QCOMPARE(run.exitCode, 0);
    COMPARE_PRIVATE_MODE(m_settingsPath, OwnerReadWrite);
    // With settings written beforehand, the caption shows that init added to that file instead of
    // replacing it; without them it is empty.
    QCOMPARE(Settings(m_settingsPath).captionContact(), settingsWritten ? u"beside"_qs : QString());
    checkStoreWorks(Settings(m_settingsPath).databaseConfig());
}

void TestAdminInit::printsTheVersion()
{
    const AdminRun run = runAdmin({u"--version"_qs});

    QCOMPARE(run.exitCode, 0);
    // Compared whole, newline included. The version is joined to the text at compile time, so the
    // test and the program must be built with the same one.
    QCOMPARE(run.out, QByteArray("ctprint-admin " CTPRINT_VERSION "\n"));
}

QTEST_GUILESS_MAIN(TestAdminInit)
#include "tst_admin_init.moc"
