// `ctprint-admin init` for the postgresql backend, run as the real program against the test server.

#include "support/PgTestDatabase.h"
#include "support/StoreShortcuts.h"

#include "core/Settings.h"
#include "store/TicketStoreFactory.h"
#include "support/AdminRun.h"
#include "support/CsvReadBack.h"
#include "support/ErrorOf.h"
#include "support/ExitKeySettings.h"

#include "exitcheck/ExitCode.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs the ctprint-admin program against a real PostgreSQL database and judges it by exit code,
// printed text, the settings file and what the tables hold afterwards. One PgTestDatabase serves
// the whole run, while the ticket table is dropped and the temporary directory replaced before
// each test. A test therefore first writes a settings file, usually lets the init command create
// the tables, and only then runs other commands or opens a store on the same settings. Results are
// cross-checked past the program, by SQL through m_db or through the store.
AdminRun runInit(const QString& settingsPath)
{
    return runAdmin({QStringLiteral("init"), QStringLiteral("--settings"), settingsPath},
                    QStringLiteral(CTPRINT_ADMIN_PATH));
}
} // namespace

class TestPgAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void createsTableThenKeepsIt();
    void needsPasswordInSettings();
    void wrongPasswordCreatesNothing();
    void initAddsTheReprintTableToAnOlderDatabase();
    void exportStreamsEveryTicketInIssueOrder();
    void backupAndPasswordBelongToTheServer_data();
    void backupAndPasswordBelongToTheServer();
    void checkLooksAtTableIndexCountAndExits();
    void roleWithoutCreateRightsIsToldHowToGetTheReprintTable();
    void verifyRecordsEachExitOnce();

private:
    // A settings file for the test database; the password is left out when empty.
    QString writeSettings(const QString& password);
    AdminRun runOnSettings(QStringList arguments, const QString& settingsPath);
    bool tableExists();

    // Stays null when no server is available, since initTestCase() then skips before creating it.
    std::unique_ptr<PgTestDatabase> m_db;
    // Replaced before each test, which deletes the previous directory with its settings file; a
    // path from writeSettings() is good only within one test.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPgAdmin::initTestCase()
{
    const QString missing = PgTestDatabase::missingServer();
    if (!missing.isEmpty()) {
        // A skip here, in initTestCase(), skips all the tests of the class, so none of them meets
        // a null m_db.
        QSKIP(qPrintable(missing));
    }
    m_db = std::make_unique<PgTestDatabase>();
}

// Qt Test calls this before every test function and again before every data row. The tests count
// on finding no xiaoshou: they expect "created table" from the first init, or tableExists() to
// stay false after a failed one.
void TestPgAdmin::init()
{
    m_db->dropTicketTable();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestPgAdmin::cleanupTestCase()
{
    // Also reached after a skip, where resetting the null pointer does nothing.
    m_db.reset();
}

QString TestPgAdmin::writeSettings(const QString& password)
{
    const QString path = m_dir->filePath(QStringLiteral("ctprint.ini"));
    Settings settings(path);
    const DatabaseConfig& config = m_db->config();
    settings.setValue(SettingsKey::DatabaseBackend, QStringLiteral("postgresql"));
    settings.setValue(SettingsKey::PostgresHost, config.pgHost);
    settings.setValue(SettingsKey::PostgresPort, QString::number(config.pgPort));
    settings.setValue(SettingsKey::PostgresName, config.pgName);
    settings.setValue(SettingsKey::PostgresUser, config.pgUser);
    // An empty password leaves the key out of the file altogether instead of storing an empty
    // value.
    if (!password.isEmpty()) {
        settings.setValue(SettingsKey::DatabasePassword, password);
    }
    return path;
}

// The arguments are taken by value, so appending the settings path changes only this copy. The
// path goes last, after the command and its own options.
AdminRun TestPgAdmin::runOnSettings(QStringList arguments, const QString& settingsPath)
{
    arguments << QStringLiteral("--settings") << settingsPath;
    return runAdmin(arguments, QStringLiteral(CTPRINT_ADMIN_PATH));
}

bool TestPgAdmin::tableExists()
{
    // to_regclass gives NULL for a name that does not exist instead of raising an error, so there
    // is one row to read in either case.
    return !m_db->exec("SELECT to_regclass('xiaoshou')")[0][0].is_null();
}

void TestPgAdmin::createsTableThenKeepsIt()
{
    const QString settingsPath = writeSettings(m_db->config().password);
    // Taken without the exit keys, because init is expected to add one; any other changed, added
    // or lost value makes the later comparison fail.
    const QMap<QString, QString> settingsBefore = valuesBesideExitKeys(settingsPath);

    const AdminRun first = runInit(settingsPath);
    QCOMPARE(first.exitCode, 0);
    QVERIFY2(first.out.contains("created table xiaoshou") &&
                 first.out.contains("created index xiaoshou_date"),
             first.out.constData());
    QCOMPARE(first.err, QByteArray());
    QVERIFY(!first.out.contains(m_db->config().password.toUtf8()));
    // The settings gain the first exit key, and nothing else; the key is never shown.
    QCOMPARE(valuesBesideExitKeys(settingsPath), settingsBefore);
    const QString key = currentExitKeyHex(settingsPath);
    // 64 hex digits are 32 bytes, the key length verifyRecordsEachExitOnce() reads back through
    // the settings.
    QCOMPARE(key.size(), 64);
    QVERIFY2(first.out.contains("the first exit key, K1, is stored in"), first.out.constData());
    QVERIFY(!first.out.toLower().contains(key.toLatin1()));

    // The desks' store works on what init made, through the settings as a desk reads them.
    const auto store = createTicketStore(Settings(settingsPath).databaseConfig());
    const TicketRecord issued{u"8201"_qs, u"京A12345"_qs, u"张三"_qs, u"2026-12-01"_qs, u"12:00:00"_qs};
    appendTicket(*store, issued);

    // The second run has to leave everything alone: the same exit key, and the ticket issued in
    // between still the only row.
    const AdminRun second = runInit(settingsPath);
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.out.contains("table xiaoshou already exists and was left unchanged"),
             second.out.constData());
    QCOMPARE(currentExitKeyHex(settingsPath), key);
    QCOMPARE(m_db->storedTickets(), QList<TicketRecord>{issued});
}

void TestPgAdmin::needsPasswordInSettings()
{
    const QString settingsPath = writeSettings(QString());
    // The raw bytes are compared here, not the values, so even an exit key added by the failed run
    // would show.
    const QByteArray settingsBefore = fileBytes(settingsPath);

    const AdminRun run = runInit(settingsPath);
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains("The database password is empty"), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    // No password is made up for a server role.
    QCOMPARE(fileBytes(settingsPath), settingsBefore);
    QVERIFY(!tableExists());
}

void TestPgAdmin::wrongPasswordCreatesNothing()
{
    // The quote, spaces, equals sign and semicolon all have a meaning in connection strings or
    // SQL. If they were passed on unescaped, the error would be about syntax and not the failed
    // authentication expected below.
    const QString wrong = QStringLiteral("not' the = password;");
    const AdminRun run = runInit(writeSettings(wrong));
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains("password authentication failed"), run.err.constData());
    QVERIFY(!run.err.contains(wrong.toUtf8()));
    QVERIFY(!tableExists());
}

void TestPgAdmin::initAddsTheReprintTableToAnOlderDatabase()
{
    const QString settingsPath = writeSettings(m_db->config().password);
    const AdminRun first = runInit(settingsPath);
    QVERIFY2(first.out.contains("created table xiaoshou_buda"), first.out.constData());
    // A database made before there were reprints.
    m_db->exec("DROP TABLE xiaoshou_buda");

    const AdminRun again = runInit(settingsPath);

    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.out.contains("table xiaoshou already exists") &&
                 again.out.contains("created table xiaoshou_buda"),
             again.out.constData());
    QVERIFY(!m_db->exec("SELECT to_regclass('xiaoshou_buda')")[0][0].is_null());
}

void TestPgAdmin::exportStreamsEveryTicketInIssueOrder()
{
    const QString settingsPath = writeSettings(m_db->config().password);
    QCOMPARE(runInit(settingsPath).exitCode, 0);
    // More rows than one fetch from the cursor takes, then some that need quoting and guarding.
    constexpr int Plain = 12000;
    // The server generates the rows itself in one statement. All 12000 share one date and time, so
    // the order checked below cannot come from the issue time: row i must come out as plate 京A
    // followed by i.
    m_db->exec(
        "INSERT INTO xiaoshou (房间号, 车牌号, 服务员, 日期, 时间) SELECT i::text, '京A' || i, '张三', "
        "'2026-12-01', '12:00:00' FROM generate_series(1, " +
        std::to_string(Plain) + ") AS i");
    const auto store = createTicketStore(Settings(settingsPath).databaseConfig());
    // A room that a spreadsheet would take for a formula, a plate with quotes and a comma, and a
    // name with a line break inside.
    const TicketRecord awkward{u"=1+2"_qs, u"京B\"1,2\""_qs, u"李\r\n四"_qs, u"2026-12-01"_qs,
                               u"13:00:00"_qs};
    appendTicket(*store, awkward);
    // Issued a day later, so the export of 2026-12-01 must leave it out.
    appendTicket(*store, {u"9"_qs, u"京C9"_qs, u"王五"_qs, u"2026-12-02"_qs, u"08:00:00"_qs});
    // The plate pattern matches the awkward ticket alone among that day's rows.
    const qint64 awkwardId = store->dayRows(u"2026-12-01"_qs, u"京B%"_qs).rowIds.value(0);
    // The reprint is dated two days after the ticket, yet it must count in the export of the
    // ticket's own day.
    store->stageReprint(awkwardId, u"2026-12-03"_qs, u"09:00:00"_qs).record->commit();
    store->recordExit(awkwardId, awkward.date, awkward.time,
                      TicketExit{u"2026-12-01"_qs, u"13:20:00"_qs, u"北门"_qs});
    const QString csv = m_dir->filePath(u"out.csv"_qs);

    const AdminRun run =
        runOnSettings({u"export"_qs, u"--date"_qs, u"2026-12-01"_qs, u"--output"_qs, csv}, settingsPath);

    QCOMPARE(run.exitCode, 0);
    const QList<QStringList> records = readCsvWithPython(csv);
    // One header, 12000 plain tickets and the awkward one make 12002 records; the ticket of the
    // next day would make it 12003.
    QCOMPARE(records.size(), 1 + Plain + 1);
    // Samples 13 rows, 1, 998, 1995 and so on up to 11965. The header is record 0, so record i is
    // plain ticket i. The last column is the exit time, empty for a ticket that has not left.
    for (int i = 1; i <= Plain; i += 997) {
        QCOMPARE(records.at(i).at(1), u"京A"_qs + QString::number(i));
        QCOMPARE(records.at(i).last(), QString());
    }
    // Only the room gains a leading apostrophe, which keeps it from being read as a formula.
    // Quotes, comma and line break come back unchanged, followed by one reprint and the exit time.
    QCOMPARE(records.last(), (QStringList{u"'=1+2"_qs, awkward.plate, awkward.attendant, awkward.date,
                                          awkward.time, u"1"_qs, u"2026-12-01 13:20:00"_qs}));
}

void TestPgAdmin::backupAndPasswordBelongToTheServer_data()
{
    // Each row pairs a command this backend refuses with the PostgreSQL tool its error message
    // must name instead.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("backup") << QStringList{u"backup"_qs, u"copy.db"_qs} << u"pg_dump"_qs;
    QTest::newRow("password") << QStringList{u"password"_qs} << u"\\password"_qs;
}

void TestPgAdmin::backupAndPasswordBelongToTheServer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const QString settingsPath = writeSettings(m_db->config().password);
    const QByteArray settingsBefore = fileBytes(settingsPath);

    const AdminRun run = runOnSettings(arguments, settingsPath);

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(expected), run.err.constData());
    QCOMPARE(fileBytes(settingsPath), settingsBefore);
    QVERIFY(!QFile::exists(m_dir->filePath(u"copy.db"_qs)));
}

void TestPgAdmin::checkLooksAtTableIndexCountAndExits()
{
    const QString settingsPath = writeSettings(m_db->config().password);
    QCOMPARE(runInit(settingsPath).exitCode, 0);
    appendTicket(*createTicketStore(Settings(settingsPath).databaseConfig()),
                 {u"1"_qs, u"京A1"_qs, u"张三"_qs, u"2026-12-01"_qs, u"12:00:00"_qs});

    const AdminRun healthy = runOnSettings({u"check"_qs}, settingsPath);
    QCOMPARE(healthy.exitCode, 0);
    QVERIFY2(healthy.out.contains("1 tickets, the last issued 2026-12-01 12:00:00"), healthy.out.constData());
    QVERIFY2(healthy.out.contains("ok    table xiaoshou_chuchang is present, 0 exits recorded\n"
                                  "ok    0 exits have no ticket\n"),
             healthy.out.constData());

    // An exit whose ticket was removed afterwards is worth a look, and no failure.
    const auto store = createTicketStore(Settings(settingsPath).databaseConfig());
    // Both patterns match everything, and the single ticket's row id is the first.
    const qint64 id = store->dayRows(u"%"_qs, u"%"_qs).rowIds.value(0);
    QCOMPARE(store
                 ->recordExit(id, u"2026-12-01"_qs, u"12:00:00"_qs,
                              TicketExit{u"2026-12-01"_qs, u"12:30:00"_qs, u"北门"_qs})
                 .outcome,
             ExitLookup::Outcome::Open);
    // Removing the ticket leaves its exit row behind, which the next check counts as 1 exit
    // without a ticket.
    store->removeTicket(id);
    const AdminRun orphan = runOnSettings({u"check"_qs}, settingsPath);
    QCOMPARE(orphan.exitCode, 0);
    QVERIFY2(orphan.out.contains("ok    table xiaoshou_chuchang is present, 1 exits recorded\n"
                                 "WARN  1 exits have no ticket"),
             orphan.out.constData());
    // A missing exits table is no damage, since the first exit creates it; check still ends with
    // 0.
    m_db->exec("DROP TABLE xiaoshou_chuchang");
    const AdminRun noExits = runOnSettings({u"check"_qs}, settingsPath);
    QCOMPARE(noExits.exitCode, 0);
    QVERIFY2(noExits.out.contains(
                 "ok    no exits recorded yet (table xiaoshou_chuchang is made at the first exit)"),
             noExits.out.constData());

    // Unlike the missing exits table, a missing date index is a failure and turns the exit code to
    // 1.
    m_db->exec("DROP INDEX xiaoshou_date");
    const AdminRun damaged = runOnSettings({u"check"_qs}, settingsPath);
    QCOMPARE(damaged.exitCode, 1);
    QVERIFY2(QString::fromUtf8(damaged.out).contains(u"FAIL  index xiaoshou_date on 日期 is missing"_qs),
             damaged.out.constData());
}

void TestPgAdmin::roleWithoutCreateRightsIsToldHowToGetTheReprintTable()
{
    const QString settingsPath = writeSettings(m_db->config().password);
    QCOMPARE(runInit(settingsPath).exitCode, 0);
    m_db->exec("DROP TABLE xiaoshou_buda");
    // A desk role that may read and append tickets, and create nothing.
    const std::string role = "ctprint_desk_" + std::to_string(QCoreApplication::applicationPid());
    const QString password = u"desk role pw"_qs;
    m_db->exec("DROP ROLE IF EXISTS " + role);
    m_db->exec("CREATE ROLE " + role + " LOGIN PASSWORD " + m_db->quoted(password));
    // PostgreSQL refuses to drop a role that still holds grants, so the tables go first. The guard
    // also runs when a failed check returns early. The store is declared after it and is therefore
    // destroyed before the tables and the role are dropped.
    const auto dropRole = qScopeGuard([&] {
        // Its grants go with the tables.
        m_db->dropTicketTable();
        m_db->exec("DROP ROLE " + role);
    });
    m_db->exec("GRANT SELECT, INSERT, DELETE ON xiaoshou TO " + role);
    DatabaseConfig desk = m_db->config();
    desk.pgUser = QString::fromStdString(role);
    desk.password = password;
    const auto store = createTicketStore(desk);
    appendTicket(*store, {u"1"_qs, u"京A1"_qs, u"张三"_qs, u"2026-12-01"_qs, u"12:00:00"_qs});
    const qint64 id = store->dayRows(u"%"_qs, u"%"_qs).rowIds.value(0);
    // Without the reprint table, reading the counts gives an empty result; only staging a reprint
    // reports the missing table.
    QVERIFY(store->reprintCounts().isEmpty());

    QCOMPARE(errorOf([&] { store->stageReprint(id, u"2026-12-02"_qs, u"10:00:00"_qs); }),
             QStringLiteral(
                 "The database has no reprint table (xiaoshou_buda) yet, and the role %1 may not create "
                 "it: run ctprint-admin init once as the database's owner")
                 .arg(desk.pgUser));

    // The owner's init makes it; granted, the desk's reprints are recorded.
    QCOMPARE(runInit(settingsPath).exitCode, 0);
    // The new table belongs to the owner, so the desk role needs its own grant before it can write
    // there.
    m_db->exec("GRANT SELECT, INSERT, DELETE ON xiaoshou_buda TO " + role);
    // The same store object is used as for the refused attempt, so it must notice the new table
    // without being opened again.
    store->stageReprint(id, u"2026-12-02"_qs, u"10:00:00"_qs).record->commit();
    QCOMPARE(store->reprintCounts(), (QHash<qint64, int>{{id, 1}}));
}

void TestPgAdmin::verifyRecordsEachExitOnce()
{
    const QString settingsPath = writeSettings(m_db->config().password);
    QCOMPARE(runInit(settingsPath).exitCode, 0);
    Settings(settingsPath).setValue(SettingsKey::GateName, u"东门"_qs);
    const QByteArray key = Settings(settingsPath).exitCodeConfig().keys.value(u"K1"_qs);
    QCOMPARE(key.size(), 32);
    const auto store = createTicketStore(Settings(settingsPath).databaseConfig());
    // Date and time are both formatted from this one value, so they agree even when the test runs
    // across midnight.
    const QDateTime issued = QDateTime::currentDateTime().addSecs(-120);
    QStringList codes;
    for (const QString& plate : {u"浙A12345"_qs, u"浙B67890"_qs}) {
        const TicketRecord ticket{u"1808"_qs, plate, u"张三"_qs, issued.toString(u"yyyy-MM-dd"_qs),
                                  issued.toString(u"HH:mm:ss"_qs)};
        const auto staged = store->stageTicket(ticket);
        // The code is signed over the row id, which the staged ticket already has before it is
        // committed.
        codes << ExitCode::sign({u"K1"_qs, u"1"_qs, staged->rowId(), ticket.date, ticket.time}, key);
        staged->commit();
    }

    // Looks at the second ticket without recording it; an exit stored here would make the final
    // count 2.
    const AdminRun looked = runOnSettings({u"verify"_qs, codes.at(1), u"--no-record"_qs}, settingsPath);
    QCOMPARE(looked.exitCode, 0);
    const AdminRun first = runOnSettings({u"verify"_qs, codes.at(0)}, settingsPath);
    QCOMPARE(first.exitCode, 0);
    QVERIFY2(first.out.startsWith(u"有效\nplate: 浙A12345, room: 1808"_qs.toUtf8()), first.out.constData());
    // The same code in lower case and with a trailing carriage return must still be recognised as
    // the ticket that has already left.
    const AdminRun second = runOnSettings({u"verify"_qs, codes.at(0).toLower() + u'\r'}, settingsPath);
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.out.startsWith(u"已出场 "_qs.toUtf8()), second.out.constData());
    QVERIFY2(second.out.contains(u" by gate 东门\n"_qs.toUtf8()), second.out.constData());

    // Three verify runs leave a single row: one was told not to record and one was a repeat. The
    // gate comes from the settings file, not from an argument.
    const pqxx::result exits = m_db->exec("SELECT 出口 FROM xiaoshou_chuchang");
    QCOMPARE(exits.size(), pqxx::result::size_type(1));
    QCOMPARE(QString::fromUtf8(exits[0][0].c_str()), u"东门"_qs);
}

QTEST_GUILESS_MAIN(TestPgAdmin)
#include "tst_pg_admin.moc"
