// What is particular to the SQLCipher store: its key, its file, its schema and its index.

#include "core/Error.h"
#include "core/Settings.h"
#include "store/TicketStoreFactory.h"
#include "store/sqlcipher/DayQueryPlan.h"
#include "store/sqlcipher/SqlCipherFile.h"
#include "store/sqlcipher/SqlCipherStore.h"
#include "support/ErrorOf.h"
#include "support/FileBytes.h"
#include "support/FileModes.h"
#include "support/HostTools.h"
#include "support/KeyedSqlite.h"
#include "support/PrivateSettings.h"
#include "support/StoreShortcuts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <algorithm>

namespace {
const QString Key = QStringLiteral("cipher test key");
const QString NotADatabase = QStringLiteral("file is encrypted or is not a database");
const QString WrongKey = u"The database password is wrong, or this is not the program's database (file is "
                         u"encrypted or is not a database)"_qs;

DatabaseConfig configFor(const QString& path, const QString& password = Key)
{
    DatabaseConfig config;
    config.path = path;
    config.password = password;
    return config;
}

TicketRecord ticket(const QString& plate, const QString& date = QStringLiteral("2026-12-01"))
{
    return TicketRecord{QStringLiteral("8201"), plate, QStringLiteral("张三"), date,
                        QStringLiteral("12:00:00")};
}

// A second, plain connection beside the store's, keyed the same way.
class RawDatabase : public KeyedSqlite
{
public:
    explicit RawDatabase(const QString& path, const QString& password = Key)
        : KeyedSqlite(path, password)
    {}
};

void checkFailsDisconnected(TicketStore& store, const QString& expected)
{
    QCOMPARE(errorOf([&] { store.openConnection(); }), expected);
    QVERIFY(!store.isConnected());
    // Every later use tries the connection again and fails the same way.
    QCOMPARE(errorOf([&] { store.openTicketTable(); }), expected);
    QCOMPARE(errorOf([&] { dayQuery(store, u"%"_qs, u"%"_qs); }), expected);
    QCOMPARE(errorOf([&] { store.stageTicket(ticket(u"AB123"_qs)); }), expected);
    QVERIFY(!store.isConnected());
    QVERIFY(!store.isTicketTableOpen());
}
} // namespace

class TestStoreSqlcipher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void openConnectionFails_data();
    void openConnectionFails();
    void untrustedSettingsPasswordIsNotUsed();
    void laterOpenRetriesConnection_data();
    void laterOpenRetriesConnection();
    void connectingStartedEarly_data();
    void connectingStartedEarly();
    void keyedWhateverTheLibrarysDefaults_data();
    void keyedWhateverTheLibrarysDefaults();
    void anotherConnectionKeepsThisProcesssLocks_data();
    void anotherConnectionKeepsThisProcesssLocks();
    void ticketTableProblems_data();
    void ticketTableProblems();
    void extraColumnsKeepTheirDefaults();
    void dayQueryPlan_data();
    void dayQueryPlan();
    void dayQueryMatchesLikeScan_data();
    void dayQueryMatchesLikeScan();
    void fileIsUnreadableWithoutKey();
    void lockedDatabase();
    void secondStagedTicketWaitsForNone();
    void createDatabaseRefusesEmptyPassword();
    void createDatabaseIsUndoneWhenFinishingFails();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestStoreSqlcipher::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(u"data.db"_qs);
}

void TestStoreSqlcipher::openConnectionFails_data()
{
    QTest::addColumn<QString>("fileContent");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("startedEarly");
    // Connecting started early on its own thread fails where the connection is opened, the same way.
    for (const bool early : {false, true}) {
        const QString how = early ? u", connecting started early"_qs : QString();
        QTest::newRow(qPrintable(u"wrong password"_qs + how))
            << u"database"_qs << u"wrong key"_qs << WrongKey << early;
        QTest::newRow(qPrintable(u"empty password"_qs + how))
            << u"database"_qs << QString() << u"No database password is set (Database/Password)"_qs << early;
        QTest::newRow(qPrintable(u"missing file"_qs + how))
            << u"none"_qs << Key
            << u"The database file \"NATIVE_PATH\" does not exist; ctprint-admin init creates it (unable to "
               u"open "
               u"database file)"_qs
            << early;
        QTest::newRow(qPrintable(u"not a database"_qs + how)) << u"text"_qs << Key << WrongKey << early;
    }
}

void TestStoreSqlcipher::openConnectionFails()
{
    QFETCH(QString, fileContent);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    QFETCH(bool, startedEarly);
    // The path as the machine writes it where the file is missing, as given elsewhere.
    expected.replace(u"NATIVE_PATH"_qs, QDir::toNativeSeparators(m_path)).replace(u"PATH"_qs, m_path);
    if (fileContent == u"database"_qs) {
        SqlCipherFile::createDatabase(configFor(m_path));
        appendTicket(SqlCipherStore(configFor(m_path)), ticket(u"AB123"_qs));
    } else if (fileContent == u"text"_qs) {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const QByteArray before = fileBytes(m_path);
    SqlCipherStore store(configFor(m_path, password));
    if (startedEarly) {
        store.connectAhead();
    }

    checkFailsDisconnected(store, expected);

    // A failed open neither creates nor touches the file.
    QCOMPARE(QFile::exists(m_path), fileContent != u"none"_qs);
    QCOMPARE(fileBytes(m_path), before);
}

void TestStoreSqlcipher::untrustedSettingsPasswordIsNotUsed()
{
    SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE();
    const QString settingsPath = m_dir->filePath(u"ctprint.ini"_qs);
    Settings settings(settingsPath);
    settings.setValue(SettingsKey::DatabasePassword, Key);
    SqlCipherFile::createDatabase(settings.databaseConfig());
    // Made private to its owner (0600), now open to others.
    SET_FILE_MODE(settingsPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    const DatabaseConfig untrusted = settings.databaseConfig();
    QVERIFY(untrusted.password.isEmpty());
    QVERIFY(untrusted.problem.contains(FileModes::makePrivateCommand(settingsPath)));
    const auto store = createTicketStore(untrusted);
    checkFailsDisconnected(*store, untrusted.problem);

    SET_FILE_MODE(settingsPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto trusted = createTicketStore(settings.databaseConfig());
    trusted->openTicketTable();
    QVERIFY(trusted->isTicketTableOpen());
}

void TestStoreSqlcipher::laterOpenRetriesConnection_data()
{
    QTest::addColumn<QString>("repair");
    QTest::addColumn<QString>("operation");
    for (const QString& repair : {u"file appears"_qs, u"file with the right key replaces it"_qs}) {
        for (const QString& operation : {u"openTicketTable"_qs, u"dayQuery"_qs, u"stageTicket"_qs}) {
            QTest::newRow(qPrintable(repair + u", then "_qs + operation)) << repair << operation;
        }
    }
}

void TestStoreSqlcipher::laterOpenRetriesConnection()
{
    QFETCH(QString, repair);
    QFETCH(QString, operation);
    const QString spare = m_dir->filePath(u"spare.db"_qs);
    SqlCipherFile::createDatabase(configFor(spare));
    appendTicket(SqlCipherStore(configFor(spare)), ticket(u"AB123"_qs));
    if (repair != u"file appears"_qs) {
        SqlCipherFile::createDatabase(configFor(m_path, u"another key"_qs));
    }
    SqlCipherStore store(configFor(m_path));
    QVERIFY(!errorOf([&] { store.openConnection(); }).isEmpty());
    QVERIFY(!store.isConnected());

    QFile::remove(m_path);
    QVERIFY(QFile::rename(spare, m_path));
    if (operation == u"openTicketTable"_qs) {
        store.openTicketTable();
        QVERIFY(store.isTicketTableOpen());
    } else if (operation == u"dayQuery"_qs) {
        QCOMPARE(dayQuery(store, u"%"_qs, u"%"_qs).size(), 1);
    } else {
        store.stageTicket(ticket(u"CD456"_qs))->commit();
        QCOMPARE(dayQuery(store, u"%"_qs, u"CD456"_qs).size(), 1);
    }
    QVERIFY(store.isConnected());
}

void TestStoreSqlcipher::connectingStartedEarly_data()
{
    QTest::addColumn<QString>("takenBy");
    QTest::newRow("opening the connection") << u"openConnection"_qs;
    QTest::newRow("the first query") << u"dayQuery"_qs;
    QTest::newRow("the first ticket") << u"stageTicket"_qs;
    QTest::newRow("nothing, the store goes first") << QString();
}

void TestStoreSqlcipher::connectingStartedEarly()
{
    QFETCH(QString, takenBy);
    SqlCipherFile::createDatabase(configFor(m_path));
    appendTicket(SqlCipherStore(configFor(m_path)), ticket(u"AB123"_qs));
    SqlCipherStore store(configFor(m_path));
    store.connectAhead();
    // Started twice, it connects once.
    store.connectAhead();
    QVERIFY(!store.isConnected());

    if (takenBy == u"openConnection"_qs) {
        store.openConnection();
        QCOMPARE(dayQuery(store, u"%"_qs, u"%"_qs).size(), 1);
    } else if (takenBy == u"dayQuery"_qs) {
        QCOMPARE(dayQuery(store, u"%"_qs, u"%"_qs).size(), 1);
    } else if (takenBy == u"stageTicket"_qs) {
        store.stageTicket(ticket(u"CD456"_qs))->commit();
        QCOMPARE(dayQuery(store, u"%"_qs, u"%"_qs).size(), 2);
    }
    QCOMPARE(store.isConnected(), !takenBy.isEmpty());
    // Once connected, a later start changes nothing.
    store.connectAhead();
    QCOMPARE(store.isConnected(), !takenBy.isEmpty());
}

void TestStoreSqlcipher::keyedWhateverTheLibrarysDefaults_data()
{
    QTest::addColumn<int>("defaultIterations");
    QTest::newRow("SQLCipher 3's defaults: the key derived by the store") << 64000;
    QTest::newRow("other defaults: the key derived by SQLCipher") << 4000;
}

// The store derives the page key as SQLCipher 3 does by default; under a library whose defaults
// differ (made here with the process-wide default iteration count), the passphrase still opens
// what that library made, and a wrong one still fails the same way.
void TestStoreSqlcipher::keyedWhateverTheLibrarysDefaults()
{
    QFETCH(int, defaultIterations);
    const auto setDefaultIterations = [](int iterations) {
        KeyedSqlite(u":memory:"_qs, u"any"_qs)
            .execute(u"PRAGMA cipher_default_kdf_iter = %1"_qs.arg(iterations));
    };
    setDefaultIterations(defaultIterations);
    const auto restore = qScopeGuard([&] { setDefaultIterations(64000); });
    SqlCipherFile::createDatabase(configFor(m_path));
    appendTicket(SqlCipherStore(configFor(m_path)), ticket(u"AB123"_qs));

    SqlCipherStore store(configFor(m_path));
    QCOMPARE(dayQuery(store, u"%"_qs, u"%"_qs).size(), 1);
    QCOMPARE(KeyedSqlite(m_path, Key).query(u"SELECT 车牌号 FROM xiaoshou"_qs), QStringList{u"AB123"_qs});
    SqlCipherStore wrong(configFor(m_path, u"wrong key"_qs));
    QCOMPARE(errorOf([&] { wrong.openConnection(); }), WrongKey);
}

void TestStoreSqlcipher::anotherConnectionKeepsThisProcesssLocks_data()
{
    QTest::addColumn<QString>("second");
    QTest::newRow("the damage check") << u"check"_qs;
    QTest::newRow("a second store") << u"store"_qs;
}

// POSIX locks belong to the process: had keying a second connection opened and closed the file
// beside SQLite, the first connection would lose its lock, and another program closing the file
// would checkpoint and delete the WAL that connection still uses.
void TestStoreSqlcipher::anotherConnectionKeepsThisProcesssLocks()
{
    QFETCH(QString, second);
    SqlCipherFile::createDatabase(configFor(m_path));
    SqlCipherStore store(configFor(m_path));
    appendTicket(store, ticket(u"AB123"_qs));
    QVERIFY(QFile::exists(m_path + u"-wal"_qs));

    if (second == u"check"_qs) {
        const std::atomic<bool> cancelled = false;
        QCOMPARE(SqlCipherFile::quickCheck(configFor(m_path), cancelled), QStringList());
    } else {
        SqlCipherStore(configFor(m_path)).openConnection();
    }
    QProcess other;
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    other.start(u"sqlcipher"_qs, {m_path});
    other.write("PRAGMA key = '" + Key.toUtf8() + "';\nSELECT count(*) FROM xiaoshou;\n");
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished());
    QVERIFY2(other.readAllStandardOutput().contains("1"), other.readAllStandardError().constData());

    QVERIFY(QFile::exists(m_path + u"-wal"_qs));
    appendTicket(store, ticket(u"CD456"_qs));
    QCOMPARE(dayQuery(store, u"%"_qs, u"%"_qs).size(), 2);
}

void TestStoreSqlcipher::ticketTableProblems_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("sqliteText");
    QTest::newRow("no table") << u"CREATE TABLE other (房间号 TEXT)"_qs << u"no such table: xiaoshou"_qs;
    QTest::newRow("no 日期") << u"CREATE TABLE xiaoshou (房间号 TEXT, 车牌号 TEXT, 服务员 TEXT, 时间 TEXT)"_qs
                             << u"no such column: 日期"_qs;
    QTest::newRow("no 车牌号") << u"CREATE TABLE xiaoshou (房间号 TEXT, 服务员 TEXT, 日期 TEXT, 时间 TEXT)"_qs
                               << u"no such column: 车牌号"_qs;
    QTest::newRow("a view") << u"CREATE TABLE t (房间号, 车牌号, 服务员, 日期, 时间);"
                               "CREATE VIEW xiaoshou AS SELECT * FROM t"_qs
                            << u"cannot modify xiaoshou because it is a view"_qs;
}

void TestStoreSqlcipher::ticketTableProblems()
{
    QFETCH(QString, schema);
    QFETCH(QString, sqliteText);
    const QString expected = u"The database \"%1\" has no ticket table the desk can use; ctprint-admin check "
                             u"says what is wrong (%2)"_qs.arg(QDir::toNativeSeparators(m_path), sqliteText);
    RawDatabase(m_path).execute(schema);
    SqlCipherStore store(configFor(m_path));
    store.openConnection();

    QCOMPARE(errorOf([&] { store.openTicketTable(); }), expected);
    QVERIFY(!store.isTicketTableOpen());
    QVERIFY(store.isConnected());
    QCOMPARE(errorOf([&] { store.stageTicket(ticket(u"AB123"_qs)); }), expected);
    QVERIFY(!store.isTicketTableOpen());
}

void TestStoreSqlcipher::extraColumnsKeepTheirDefaults()
{
    RawDatabase raw(m_path);
    raw.execute(u"CREATE TABLE xiaoshou (编号 INTEGER PRIMARY KEY, 房间号 TEXT, 车牌号 TEXT, 服务员 TEXT,"
                " 日期 TEXT, 时间 TEXT, 备注 TEXT DEFAULT '无')"_qs);
    SqlCipherStore store(configFor(m_path));
    const TicketRecord stored = ticket(u"京A12345"_qs);

    appendTicket(store, stored);

    QCOMPARE(dayQuery(store, stored.date, u"%"_qs), QList<TicketRecord>{stored});
    QCOMPARE(raw.query(u"SELECT 编号, 车牌号, 备注 FROM xiaoshou"_qs), QStringList{u"1|京A12345|无"_qs});
}

void TestStoreSqlcipher::dayQueryPlan_data()
{
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QString>("platePattern");
    QTest::addColumn<bool>("byIndex");
    QTest::newRow("day") << u"2026-12-01"_qs << u"%"_qs << true;
    QTest::newRow("day and plate") << u"2026-12-01"_qs << u"京A%"_qs << true;
    QTest::newRow("month") << u"2026-12%"_qs << u"%"_qs << true;
    QTest::newRow("one character left open") << u"2026-12-0_"_qs << u"%"_qs << true;
    QTest::newRow("prefix ending in z") << u"abz%"_qs << u"%"_qs << true;
    QTest::newRow("Chinese prefix") << u"日本%"_qs << u"%"_qs << true;
    QTest::newRow("underscore right after the prefix") << u"2026-12_%"_qs << u"%"_qs << true;
    // No prefix to seek to: the whole table is read.
    QTest::newRow("any date") << u"%"_qs << u"%"_qs << false;
    QTest::newRow("only percents") << u"%%"_qs << u"ab%"_qs << false;
    QTest::newRow("empty pattern") << QString() << u"%"_qs << false;
    QTest::newRow("leading underscore") << u"_026-12-01"_qs << u"%"_qs << false;
    // LIKE reads U+FFFD, U+FFFE and U+FFFF alike: no byte range holds all three.
    QTest::newRow("replacement character first") << u"\uFFFD%"_qs << u"%"_qs << false;
}

void TestStoreSqlcipher::dayQueryPlan()
{
    QFETCH(QString, datePattern);
    QFETCH(QString, platePattern);
    QFETCH(bool, byIndex);
    SqlCipherFile::createDatabase(configFor(m_path));
    RawDatabase raw(m_path);
    const QString statement = QString::fromUtf8(dayQueryStatement(datePattern, platePattern));

    const QString plan =
        raw.query(u"EXPLAIN QUERY PLAN "_qs + statement, {datePattern, platePattern}).join(QLatin1Char('\n'));

    // The plan's wording differs between SQLite versions; the index's name does not.
    QCOMPARE(plan.contains(u"xiaoshou_date"_qs), byIndex);
}

void TestStoreSqlcipher::dayQueryMatchesLikeScan_data()
{
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QString>("platePattern");
    QTest::addColumn<int>("expectedCount");
    QTest::newRow("month") << u"2026-12%"_qs << u"%"_qs << 7;
    QTest::newRow("day") << u"2026-12-01"_qs << u"%"_qs << 4;
    QTest::newRow("day, plate in the other case") << u"2026-12-01"_qs << u"p"_qs << 3;
    QTest::newRow("day, empty plate pattern") << u"2026-12-01"_qs << QString() << 1;
    QTest::newRow("year") << u"2026%"_qs << u"%"_qs << 8;
    QTest::newRow("text up to a NUL") << u"2026"_qs << u"%"_qs << 1;
    QTest::newRow("pattern up to a NUL") << u"2026-12\0zz%"_qs << u"%"_qs << 1;
    QTest::newRow("prefix ending in @") << u"ab@%"_qs << u"%"_qs << 3;
    QTest::newRow("underscore after @") << u"AB@_"_qs << u"%"_qs << 3;
    QTest::newRow("replacement character") << u"\uFFFD%"_qs << u"%"_qs << 3;
    QTest::newRow("noncharacter") << u"\uFFFE1"_qs << u"%"_qs << 3;
    QTest::newRow("everything") << u"%"_qs << u"%"_qs << 16;
    QTest::newRow("empty date pattern") << QString() << u"%"_qs << 1;
}

// Rows the store itself never writes, put in with SQL: BLOBs, NULs inside texts, NULLs, and the
// three characters LIKE reads alike. The store finds exactly the rows a plain LIKE over the whole
// table finds.
void TestStoreSqlcipher::dayQueryMatchesLikeScan()
{
    QFETCH(QString, datePattern);
    QFETCH(QString, platePattern);
    QFETCH(int, expectedCount);
    SqlCipherFile::createDatabase(configFor(m_path));
    RawDatabase raw(m_path);
    raw.execute(u"INSERT INTO xiaoshou (房间号, 车牌号, 日期) VALUES"
                " ('day', 'P', '2026-12-01'), ('day lower plate', 'p', '2026-12-01'),"
                " ('month', 'Q', '2026-12-15'), ('NUL after month', 'P', '2026-12' || char(0) || '-99'),"
                " ('NUL after year', 'P', '2026' || char(0) || '-12-01'),"
                " ('BLOB day', 'P', CAST('2026-12-02' AS BLOB)), ('BLOB upper', 'P', CAST('AB@2' AS BLOB)),"
                " ('BLOB lower', 'P', CAST('ab@3' AS BLOB)), ('at', 'P', 'AB@1'), ('after Z', 'P', 'ab[1'),"
                " ('U+FFFD', 'P', char(65533) || '1'), ('U+FFFE', 'P', char(65534) || '1'),"
                " ('U+FFFF', 'P', char(65535) || '1'), ('NULL date', 'P', NULL),"
                " ('NULL plate', NULL, '2026-12-01'), ('empty plate', '', '2026-12-01'),"
                " ('empty date', 'P', ''), ('BLOB plate', CAST('P' AS BLOB), '2026-12-01')"_qs);
    SqlCipherStore store(configFor(m_path));

    QStringList found;
    for (const TicketRecord& t : dayQuery(store, datePattern, platePattern)) {
        found << t.room;
    }
    QStringList scanned = raw.query(u"SELECT 房间号 FROM xiaoshou WHERE +日期 LIKE ?1 AND +车牌号 LIKE ?2"_qs,
                                    {datePattern, platePattern});

    std::sort(found.begin(), found.end());
    std::sort(scanned.begin(), scanned.end());
    QCOMPARE(found, scanned);
    QCOMPARE(found.size(), expectedCount);
}

void TestStoreSqlcipher::fileIsUnreadableWithoutKey()
{
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    SqlCipherFile::createDatabase(configFor(m_path));
    {
        SqlCipherStore store(configFor(m_path));
        appendTicket(store, TicketRecord{u"ROOM4711"_qs, u"PLATE0815"_qs, u"张三"_qs, u"2026-12-01"_qs,
                                         u"12:00:00"_qs});
    }
    const auto sqlcipher = [&](const QStringList& arguments, const QByteArray& input) {
        QProcess process;
        process.start(u"sqlcipher"_qs, arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished();
        return std::make_pair(process.exitCode(),
                              process.readAllStandardOutput() + process.readAllStandardError());
    };

    const auto [keylessExit, keylessOutput] = sqlcipher({m_path, u"select count(*) from xiaoshou;"_qs}, {});
    QVERIFY(keylessExit != 0);
    QVERIFY2(keylessOutput.contains(NotADatabase.toUtf8()), keylessOutput.constData());

    const auto [keyedExit, keyedOutput] =
        sqlcipher({m_path}, "PRAGMA key = '" + Key.toUtf8() + "';\nselect count(*) from xiaoshou;\n");
    QCOMPARE(keyedExit, 0);
    QCOMPARE(keyedOutput.trimmed(), QByteArray("1"));

    for (const QString& file : {m_path, m_path + u"-wal"_qs}) {
        const QByteArray bytes = fileBytes(file);
        QVERIFY(!bytes.contains("SQLite format 3"));
        QVERIFY(!bytes.contains("xiaoshou"));
        QVERIFY(!bytes.contains("ROOM4711"));
        QVERIFY(!bytes.contains("PLATE0815"));
    }
}

void TestStoreSqlcipher::lockedDatabase()
{
    SqlCipherFile::createDatabase(configFor(m_path));
    SqlCipherStore store(configFor(m_path));
    store.openTicketTable();
    RawDatabase otherDesk(m_path);
    otherDesk.execute(
        u"BEGIN IMMEDIATE; INSERT INTO xiaoshou (车牌号, 日期) VALUES ('OTHER', '2026-12-01')"_qs);

    // The busy timeout runs out while the other desk holds the write lock.
    QCOMPARE(errorOf([&] { store.stageTicket(ticket(u"AB123"_qs)); }), u"database is locked"_qs);
    QVERIFY(store.isTicketTableOpen());
    QVERIFY(dayQuery(store, u"%"_qs, u"%"_qs).isEmpty());

    otherDesk.execute(u"COMMIT"_qs);
    store.stageTicket(ticket(u"AB123"_qs))->commit();
    QCOMPARE(dayQuery(store, u"2026-12-01"_qs, u"%"_qs).size(), 2);
}

void TestStoreSqlcipher::secondStagedTicketWaitsForNone()
{
    SqlCipherFile::createDatabase(configFor(m_path));
    SqlCipherStore store(configFor(m_path));
    const auto first = store.stageTicket(ticket(u"AB123"_qs));

    // One open transaction per connection: a ticket staged meanwhile fails, the first still commits.
    QCOMPARE(errorOf([&] { store.stageTicket(ticket(u"CD456"_qs)); }),
             u"cannot start a transaction within a transaction"_qs);
    first->commit();
    QCOMPARE(errorOf([&] { first->commit(); }), u"The ticket has already been committed"_qs);

    QCOMPARE(dayQuery(store, u"%"_qs, u"%"_qs), QList<TicketRecord>{ticket(u"AB123"_qs)});
}

void TestStoreSqlcipher::createDatabaseRefusesEmptyPassword()
{
    // Without a key SQLCipher would write a plain, unencrypted file.
    QCOMPARE(errorOf([&] { SqlCipherFile::createDatabase(configFor(m_path, QString())); }),
             u"The database password is empty"_qs);
    QVERIFY(!QFile::exists(m_path));
}

void TestStoreSqlcipher::createDatabaseIsUndoneWhenFinishingFails()
{
    const auto failingFinish = [] {
        throw Error(u"Cannot write the settings file"_qs);
    };

    QCOMPARE(errorOf([&] { SqlCipherFile::createDatabase(configFor(m_path), failingFinish); }),
             u"Cannot write the settings file"_qs);

    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    SqlCipherFile::createDatabase(configFor(m_path));
    SqlCipherStore(configFor(m_path)).openTicketTable();
}

QTEST_GUILESS_MAIN(TestStoreSqlcipher)
#include "tst_store_sqlcipher.moc"
