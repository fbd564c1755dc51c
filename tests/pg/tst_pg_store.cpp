// The PostgreSQL ticket store against a real server: connection parameters, LIKE semantics, the
// date index, staged tickets and the setup of the schema.

#include "support/ErrorOf.h"
#include "support/PgTestDatabase.h"
#include "support/StoreShortcuts.h"
#include "support/TicketTexts.h"

#include "core/Error.h"
#include "store/postgres/PostgresStore.h"

#include <QTest>

#include <functional>

namespace {
// The date can be chosen because many tests here select by it; the default is the day that most
// patterns ask for.
TicketRecord ticket(const QString& plate, const QString& date = QStringLiteral("2024-03-05"))
{
    return TicketRecord{QStringLiteral("8201"), plate, QStringLiteral("张三"), date,
                        QStringLiteral("12:00:00")};
}

// A login role of its own with the given password, dropped with the object.
class TestRole
{
    // A copy would drop the role in its destructor while the original was still using it.
    Q_DISABLE_COPY(TestRole)

public:
    // Roles belong to the whole server, not to one database, so the name combines the process id
    // with a counter: process 4711 gets ctprint_role_4711_1, then ctprint_role_4711_2. Runs side
    // by side on one server do not collide.
    TestRole(PgTestDatabase& database, const QString& password)
        : m_database(database)
        , m_name(QStringLiteral("ctprint_role_%1_%2").arg(QCoreApplication::applicationPid()).arg(++s_count))
    {
        // CREATE ROLE takes no bound parameters, so the password must be quoted into the
        // statement; the tests use passwords that contain quotes and backslashes.
        m_database.exec("CREATE ROLE " + m_name.toStdString() + " LOGIN PASSWORD " +
                        m_database.quoted(password));
    }
    ~TestRole() { m_database.exec("DROP ROLE IF EXISTS " + m_name.toStdString()); }

    const QString& name() const { return m_name; }

private:
    static inline int s_count = 0;
    // Not owned. The database must outlive the role, because the destructor still sends a
    // statement through it.
    PgTestDatabase& m_database;
    QString m_name;
};
} // namespace

// Most tests act through a PostgresStore and check the table through m_db, so a fault in the
// store's own reading cannot hide one in its writing. A few use pqxx directly with the store's
// connection string or statement, to see what the server makes of them.
class TestPgStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void passwordReachesServerIntact_data();
    void passwordReachesServerIntact();
    void wrongPasswordInjectsNothing_data();
    void wrongPasswordInjectsNothing();
    void settingsProblemStopsEveryConnect();
    void unreachableServerGivesProviderText();
    void statementsAreBoundInTime();

    void likeMatchesSqliteDefault_data();
    void likeMatchesSqliteDefault();
    void anyPlatePatternSkipsOnlyNullPlates_data();
    void anyPlatePatternSkipsOnlyNullPlates();
    void rowsStayInIssueOrderWhenMovedOnDisk();
    void dayQueryUsesDateIndex_data();
    void dayQueryUsesDateIndex();

    void missingTableFailsWithProviderText();
    void stagedTicketIsPrivateUntilCommitted();
    void queryWhileStagedSeesTicketAndKeepsIt();
    void secondStageWhileStagedFails();
    void failedCommitIsNotRetried();

    void createSchemaOnEmptyDatabase();
    void createSchemaKeepsExistingTable();
    void createSchemaRefusesIncompleteTable();
    void createSchemaUndoneWhenFinishFails();
    void createSchemaNeedsPassword();

private:
    std::unique_ptr<PostgresStore> openStore(const DatabaseConfig& config);

    std::unique_ptr<PgTestDatabase> m_db;
};

// The connection is opened here with the store's own connection string, so the limit must come
// from that string and not from anything the store does later.
void TestPgStore::statementsAreBoundInTime()
{
    // The store's connections carry the server-side bound: a statement past it is cancelled.
    pqxx::connection connection(PostgresStore::connectionString(m_db->config()));
    pqxx::nontransaction transaction(connection);
    QCOMPARE(QString::fromStdString(transaction.exec1("SHOW statement_timeout")[0].c_str()), u"5s"_qs);
    try {
        // Six seconds is one past the limit of five, so the test itself takes about five seconds.
        // Reaching the next line means that nothing cancelled the statement.
        transaction.exec("SELECT pg_sleep(6)");
        QFAIL("a statement ran past the bound");
    } catch (const pqxx::sql_error& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(u"statement timeout"_qs), error.what());
    }
}

void TestPgStore::initTestCase()
{
    const QString missing = PgTestDatabase::missingServer();
    if (!missing.isEmpty()) {
        QSKIP(qPrintable(missing));
    }
    m_db = std::make_unique<PgTestDatabase>();
}

void TestPgStore::init()
{
    m_db->recreateTicketTable();
}

void TestPgStore::cleanupTestCase()
{
    m_db.reset();
}

// A connected store with its ticket table open. Errors are not caught, so a failed setup ends the
// test here; tests about connecting or opening build the store themselves.
std::unique_ptr<PostgresStore> TestPgStore::openStore(const DatabaseConfig& config)
{
    auto store = std::make_unique<PostgresStore>(config);
    store->openConnection();
    store->openTicketTable();
    return store;
}

// In a libpq connection string a quoted value ends at a single quote, and a backslash escapes the
// next character. Each row breaks a different shortcut in writing a password into such a string.
void TestPgStore::passwordReachesServerIntact_data()
{
    QTest::addColumn<QString>("password");

    QTest::newRow("every quoting character") << QStringLiteral("a'b\"c\\d=e;f g");
    // Put in without escaping, the value would end after x and the rest would be read as a host, a
    // port and a user.
    QTest::newRow("looks like more parameters") << QStringLiteral("x' host=192.0.2.1 port=1 user='postgres");
    // Escaping just the quote would turn \' into \\', which reads as an escaped backslash followed
    // by the end of the value. The backslash needs escaping too.
    QTest::newRow("escaped quote") << QStringLiteral("\\' dbname=postgres");
    // Left as it is, the last backslash would escape the closing quote and the value would not
    // end.
    QTest::newRow("trailing backslash") << QStringLiteral("secret\\");
    // Blanks around an unquoted value are not part of it, so this password survives only inside
    // quotes.
    QTest::newRow("blanks around") << QStringLiteral("  padded  ");
    QTest::newRow("non-ASCII") << QStringLiteral("密码 Grüße");
}

void TestPgStore::passwordReachesServerIntact()
{
    QFETCH(QString, password);
    // Declared before the store, so the store's session is closed before the role is dropped.
    const TestRole role(*m_db, password);
    DatabaseConfig config = m_db->config();
    config.pgUser = role.name();
    config.password = password;

    PostgresStore store(config);
    store.openConnection();
    QVERIFY(store.isConnected());
    // Logged in as exactly that role, on exactly that database.
    const pqxx::result sessions =
        m_db->exec("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + role.name().toStdString() +
                   "' AND datname = current_database() AND application_name = 'ctprint'");
    // The role was made for this test and just one store logs in with it, so a count of 1 shows
    // that the login used this user, this database and the application name ctprint.
    QCOMPARE(sessions[0][0].as<int>(), 1);
}

// Each password is wrong as a whole but would change the connection if part of it were read as
// parameters.
void TestPgStore::wrongPasswordInjectsNothing_data()
{
    QTest::addColumn<QString>("password");

    // The guard lets the rows be built while m_db is null, as it is when initTestCase() has
    // skipped.
    const QString real = m_db ? m_db->config().password : QString();
    QString realAsConninfo = real;
    // Backslashes are doubled first, then quotes get theirs: a'b becomes a\'b. In the other order
    // the backslash just added would be doubled as well, giving a\\'b, where the quote ends the
    // value.
    realAsConninfo.replace(QStringLiteral("\\"), QStringLiteral("\\\\"))
        .replace(QStringLiteral("'"), QStringLiteral("\\'"));
    // The short timeout keeps the test from hanging should the other host really be tried.
    QTest::newRow("another host") << QStringLiteral("x' host=192.0.2.1 port=1 connect_timeout=1");
    QTest::newRow("another user") << QStringLiteral("x' user='postgres");
    // If the quote got through, the second password would replace the first and the login would
    // succeed, so a refused login shows that the text stayed one value. The real password is
    // escaped for this, or the row could fail to log in for the wrong reason.
    QTest::newRow("the right password after a quote")
        << QStringLiteral("x' password='%1").arg(realAsConninfo);
    // The same trick aimed at code that escapes quotes but not backslashes.
    QTest::newRow("backslash before the quote") << QStringLiteral("x\\' password='%1").arg(realAsConninfo);
    QTest::newRow("separators") << QStringLiteral("x;password=%1").arg(real);
}

void TestPgStore::wrongPasswordInjectsNothing()
{
    QFETCH(QString, password);
    DatabaseConfig config = m_db->config();
    config.password = password;

    PostgresStore store(config);
    const QString message = errorOf([&] { store.openConnection(); });
    QVERIFY(!store.isConnected());
    // The refusal must name the configured user. An injected user would appear here under its own
    // name, and an injected host would give a connection error instead.
    QVERIFY2(
        message.contains(QStringLiteral("password authentication failed for user \"%1\"").arg(config.pgUser)),
        qPrintable(message));
    // Neither the password that was tried nor the real one may be repeated in the message.
    QVERIFY2(!message.contains(password), qPrintable(message));
    QVERIFY(!message.contains(m_db->config().password));
}

// A problem found while reading the settings must stop the connect, the query and the issue alike,
// each with that text unchanged. The password is cleared as well, so the test also shows that the
// problem is reported ahead of an empty password.
void TestPgStore::settingsProblemStopsEveryConnect()
{
    DatabaseConfig config = m_db->config();
    config.problem = QStringLiteral("The settings file holds a password but others may read it");
    config.password.clear();
    PostgresStore store(config);

    QCOMPARE(errorOf([&] { store.openConnection(); }), config.problem);
    QCOMPARE(errorOf([&] { dayQuery(store, QStringLiteral("%"), QStringLiteral("%")); }), config.problem);
    QCOMPARE(errorOf([&] { appendTicket(store, ticket(QStringLiteral("京A1"))); }), config.problem);
    QVERIFY(!store.isConnected());
    QVERIFY(m_db->storedTickets().isEmpty());
}

void TestPgStore::unreachableServerGivesProviderText()
{
    DatabaseConfig config = m_db->config();
    config.pgPort = 1; // nothing listens there
    PostgresStore store(config);

    const QString message = errorOf([&] { store.openConnection(); });
    QVERIFY2(message.contains(QStringLiteral("Connection refused")), qPrintable(message));
    QVERIFY(!message.contains(config.password));
    QVERIFY(!store.isConnected());
    // The query connects on its own and so meets the same refusal as the explicit connect.
    QCOMPARE(errorOf([&] { dayQuery(store, QStringLiteral("%"), QStringLiteral("%")); }), message);
}

// SQLite's LIKE ignores case for ASCII letters only and has no escape character by default. In
// PostgreSQL, LIKE respects case, ILIKE folds other letters too, and both treat the backslash as
// an escape, so neither gives these results as it stands.
void TestPgStore::likeMatchesSqliteDefault_data()
{
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QString>("platePattern");
    // The lists are compared in order, so each follows the order in which the test issues the
    // tickets.
    QTest::addColumn<QStringList>("expected");

    // Stored plates (date 2024-03-05 unless shown): ABC abc Ébc ébc a\c a_c aXc 京A12 京a12,
    // EMPTY-DATE (empty date), NEXT-DAY (2024-03-06), T-DATE (2024-03-05T12), ACUTE-DATE
    // (2024-03-05É) and BACKSLASH-DATE (X\1).
    QTest::newRow("ASCII letters fold") << u"2024-03-05"_qs << u"abc"_qs << QStringList{u"ABC"_qs, u"abc"_qs};
    // ILIKE could fold É to é here and return both plates.
    QTest::newRow("other letters do not fold") << u"2024-03-05"_qs << u"ébc"_qs << QStringList{u"ébc"_qs};
    QTest::newRow("capital non-ASCII") << u"2024-03-05"_qs << u"Ébc"_qs << QStringList{u"Ébc"_qs};
    QTest::newRow("backslash is literal") << u"2024-03-05"_qs << u"a\\c"_qs << QStringList{u"a\\c"_qs};
    // The backslash stands for itself and the percent for the c. Read as an escape, \% would ask
    // for a real percent sign and find nothing.
    QTest::newRow("backslash escapes nothing") << u"2024-03-05"_qs << u"a\\%"_qs << QStringList{u"a\\c"_qs};
    // The pattern needs four characters: a, a backslash, any one, c. a\c has three. Read as an
    // escape, \_ would wrongly find a_c.
    QTest::newRow("backslash before underscore") << u"2024-03-05"_qs << u"a\\_c"_qs << QStringList{};
    QTest::newRow("underscore is one character")
        << u"2024-03-05"_qs << u"a_c"_qs
        << QStringList{u"ABC"_qs, u"abc"_qs, u"a\\c"_qs, u"a_c"_qs, u"aXc"_qs};
    // É takes two bytes in UTF-8 but must count as one character.
    QTest::newRow("underscore is one non-ASCII character")
        << u"2024-03-05"_qs << u"_bc"_qs << QStringList{u"ABC"_qs, u"abc"_qs, u"Ébc"_qs, u"ébc"_qs};
    QTest::newRow("underscore is one Chinese character")
        << u"2024-03-05"_qs << u"_a12"_qs << QStringList{u"京A12"_qs, u"京a12"_qs};
    QTest::newRow("percent is any run")
        << u"2024-03-05"_qs << u"%C"_qs
        << QStringList{u"ABC"_qs, u"abc"_qs, u"Ébc"_qs, u"ébc"_qs, u"a\\c"_qs, u"a_c"_qs, u"aXc"_qs};
    QTest::newRow("empty date pattern matches empty dates only")
        << QString() << u"%"_qs << QStringList{u"EMPTY-DATE"_qs};
    // Without a wildcard the date is compared as a whole; it is not taken as a prefix.
    QTest::newRow("date without wildcard is exact") << u"2024-03-0"_qs << u"%"_qs << QStringList{};
    QTest::newRow("other day") << u"2024-03-06"_qs << u"%"_qs << QStringList{u"NEXT-DAY"_qs};
    QTest::newRow("month") << u"2024-03%"_qs << u"京%"_qs << QStringList{u"京A12"_qs, u"京a12"_qs};
    QTest::newRow("letters in the date fold") << u"2024-03-05t%"_qs << u"%"_qs << QStringList{u"T-DATE"_qs};
    // The letter follows a wildcard, so folding has to work beyond the fixed start of the pattern
    // as well.
    QTest::newRow("letters in the date after a wildcard")
        << u"2024-03-0_T1%"_qs << u"%"_qs << QStringList{u"T-DATE"_qs};
    // The stored date ends in a capital É, which must not match the small é.
    QTest::newRow("non-ASCII letter in the date") << u"2024-03-05é"_qs << u"%"_qs << QStringList{};
    QTest::newRow("backslash in a folded date") << u"x\\%"_qs << u"%"_qs << QStringList{u"BACKSLASH-DATE"_qs};
}

void TestPgStore::likeMatchesSqliteDefault()
{
    QFETCH(QString, datePattern);
    QFETCH(QString, platePattern);
    QFETCH(QStringList, expected);

    auto store = openStore(m_db->config());
    for (const QString& plate : {u"ABC"_qs, u"abc"_qs, u"Ébc"_qs, u"ébc"_qs, u"a\\c"_qs, u"a_c"_qs, u"aXc"_qs,
                                 u"京A12"_qs, u"京a12"_qs}) {
        appendTicket(*store, ticket(plate));
    }
    // The null string must be stored as empty text: NULL matches no pattern, and the row for empty
    // dates would then find nothing.
    appendTicket(*store, ticket(u"EMPTY-DATE"_qs, QString()));
    appendTicket(*store, ticket(u"NEXT-DAY"_qs, u"2024-03-06"_qs));
    appendTicket(*store, ticket(u"T-DATE"_qs, u"2024-03-05T12"_qs));
    appendTicket(*store, ticket(u"ACUTE-DATE"_qs, u"2024-03-05É"_qs));
    appendTicket(*store, ticket(u"BACKSLASH-DATE"_qs, u"X\\1"_qs));

    QCOMPARE(plates(dayQuery(*store, datePattern, platePattern)), expected);
}

void TestPgStore::anyPlatePatternSkipsOnlyNullPlates_data()
{
    QTest::addColumn<QString>("platePattern");
    QTest::addColumn<QStringList>("expected");

    // A plate pattern made of percents matches any text, so it would be tempting to leave the
    // condition out of the query. That would also return the row with the NULL plate, which LIKE
    // excludes.
    QTest::newRow("percent") << u"%"_qs << QStringList{u"京A1"_qs, QString()};
    QTest::newRow("percents") << u"%%"_qs << QStringList{u"京A1"_qs, QString()};
    // The underscore demands at least one character, so the empty plate drops out too.
    QTest::newRow("one character") << u"_%"_qs << QStringList{u"京A1"_qs};
}

void TestPgStore::anyPlatePatternSkipsOnlyNullPlates()
{
    QFETCH(QString, platePattern);
    QFETCH(QStringList, expected);

    auto store = openStore(m_db->config());
    appendTicket(*store, ticket(u"京A1"_qs));
    // An empty plate, which "%" must find, next to the NULL plate inserted below, which it must
    // not. Qt compares null and empty strings as equal, so QString() in the expected list stands
    // for this row.
    appendTicket(*store, ticket(QString()));
    // As in SQLite, NULL is LIKE no pattern, not even "%".
    m_db->exec("INSERT INTO xiaoshou (房间号, 车牌号, 服务员, 日期, 时间)"
               " VALUES ('8201', NULL, '张三', '2024-03-05', '12:00:00')");

    QCOMPARE(plates(dayQuery(*store, u"2024-03-05"_qs, platePattern)), expected);
}

// Without an explicit order, a table scan would now give 京A2, 京A3, 京A1. Both the store's query and
// storedTickets() must keep the order of issue.
void TestPgStore::rowsStayInIssueOrderWhenMovedOnDisk()
{
    auto store = openStore(m_db->config());
    for (const QString& plate : {u"京A1"_qs, u"京A2"_qs, u"京A3"_qs}) {
        appendTicket(*store, ticket(plate));
    }
    // An updated row is written anew after the others.
    m_db->exec("UPDATE xiaoshou SET 时间 = '12:00:01' WHERE 车牌号 = '京A1'");
    QCOMPARE(plates(m_db->storedTickets()), (QStringList{u"京A1"_qs, u"京A2"_qs, u"京A3"_qs}));

    QCOMPARE(plates(dayQuery(*store, u"2024-03-0_"_qs, u"%"_qs)),
             (QStringList{u"京A1"_qs, u"京A2"_qs, u"京A3"_qs}));
}

void TestPgStore::dayQueryUsesDateIndex_data()
{
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QString>("platePattern");
    QTest::addColumn<int>("rows");

    QTest::newRow("day") << u"2024-03-05"_qs << u"%"_qs << 40;
    // Plates carry i % 4 after 京A, so a quarter of a day's 40 tickets start with 京A0: 10.
    QTest::newRow("day and plate") << u"2024-03-05"_qs << u"京A0%"_qs << 10;
    // The open digit covers 2024-03-01 to 2024-03-09, nine days of 40 tickets, 360 in all.
    QTest::newRow("one digit open") << u"2024-03-0_"_qs << u"%"_qs << 9 * 40;
    // March has 31 days, which makes 1240 tickets. The 500 days reach into 2025, but the pattern
    // fixes the year.
    QTest::newRow("month") << u"2024-03%"_qs << u"%"_qs << 31 * 40;
    QTest::newRow("plate with letters") << u"2024-03-05"_qs << u"京a0%"_qs << 10;
    // No stored date has a letter, so nothing is found; the row is there for the plan, which must
    // use the index for such patterns too.
    QTest::newRow("date with letters") << u"2024-03-05T%"_qs << u"%"_qs << 0;
    QTest::newRow("date with letters after a wildcard") << u"2024-03-0_x%"_qs << u"%"_qs << 0;
}

void TestPgStore::dayQueryUsesDateIndex()
{
    QFETCH(QString, datePattern);
    QFETCH(QString, platePattern);
    QFETCH(int, rows);

    // 500 days of 40 tickets, plates 京A0.. to 京A3..
    m_db->exec(
        "INSERT INTO xiaoshou (房间号, 车牌号, 服务员, 日期, 时间)"
        " SELECT i::text, '京A' || (i % 4) || i, '张三', to_char(date '2024-01-01' + i / 40, 'YYYY-MM-DD'),"
        " '12:00:00' FROM generate_series(0, 19999) AS i");
    // Gives the planner statistics for the rows just inserted; without them its choice of plan
    // could rest on a poor guess of the table's size.
    m_db->exec("ANALYZE xiaoshou");

    // The plan the server makes for the store's own statement with the patterns bound, as the store
    // sends it.
    const PostgresStore::BoundStatement statement =
        PostgresStore::dayQueryStatement(datePattern, platePattern);
    // Opened with the store's connection string, so the plan is made under the same session
    // settings as the store's own queries.
    pqxx::connection connection(PostgresStore::connectionString(m_db->config()));
    pqxx::nontransaction transaction(connection);
    std::string plan;
    for (const pqxx::row& line : transaction.exec_params(
             "EXPLAIN " + statement.sql, pqxx::prepare::make_dynamic_params(statement.parameters))) {
        // EXPLAIN returns its plan as one row per line; they are joined so that a failed check can
        // show the whole plan.
        plan += line[0].c_str();
        plan += '\n';
    }
    // "Index" matches both a plain index scan and a bitmap index scan; either will do as long as
    // it is on xiaoshou_date.
    QVERIFY2(plan.find("Index") != std::string::npos && plan.find("xiaoshou_date") != std::string::npos,
             plan.c_str());
    QVERIFY2(plan.find("Seq Scan") == std::string::npos, plan.c_str());

    // The plan says nothing about the result, so the same patterns also run through the store and
    // the rows are counted.
    PostgresStore store(m_db->config());
    QCOMPARE(dayQuery(store, datePattern, platePattern).size(), rows);
}

void TestPgStore::missingTableFailsWithProviderText()
{
    m_db->dropTicketTable();
    PostgresStore store(m_db->config());
    store.openConnection();

    // The server's message alone, compared exactly, without the severity before it or the position
    // after it.
    const QString expected = QStringLiteral("relation \"xiaoshou\" does not exist");
    QCOMPARE(errorOf([&] { store.openTicketTable(); }), expected);
    QVERIFY(!store.isTicketTableOpen());
    QCOMPARE(errorOf([&] { appendTicket(store, ticket(u"京A1"_qs)); }), expected);
    QCOMPARE(errorOf([&] { dayQuery(store, u"%"_qs, u"%"_qs); }), expected);
    // A missing table is not a lost connection, so the store must stay connected.
    QVERIFY(store.isConnected());

    // Once the table is there, the next issue opens it.
    PostgresStore::createSchema(m_db->config());
    appendTicket(store, ticket(u"京A1"_qs));
    QVERIFY(store.isTicketTableOpen());
    QCOMPARE(plates(m_db->storedTickets()), QStringList{u"京A1"_qs});

    // A table without the id that orders the rows is not taken for the ticket table.
    m_db->dropTicketTable();
    m_db->exec("CREATE TABLE xiaoshou (房间号 text, 车牌号 text, 服务员 text, 日期 text, 时间 text)");
    // The table has every ticket column, but without id there is nothing to give the order of
    // issue, so opening it must fail.
    QCOMPARE(errorOf([&] { store.openTicketTable(); }), QStringLiteral("column \"id\" does not exist"));
}

// Two stores mean two sessions, as with two desks on one database. The other one must not see the
// row before the commit.
void TestPgStore::stagedTicketIsPrivateUntilCommitted()
{
    auto desk = openStore(m_db->config());
    auto otherDesk = openStore(m_db->config());

    auto staged = desk->stageTicket(ticket(u"京A1"_qs));
    QVERIFY(dayQuery(*otherDesk, u"%"_qs, u"%"_qs).isEmpty());
    staged->commit();
    QCOMPARE(plates(dayQuery(*otherDesk, u"%"_qs, u"%"_qs)), QStringList{u"京A1"_qs});
    // After a success the second commit says so. After a failure the text differs, as
    // failedCommitIsNotRetried() shows, so a caller can tell the two apart.
    QCOMPARE(errorOf([&] { staged->commit(); }), QStringLiteral("The ticket has already been committed"));

    // Dropping a staged ticket without a commit takes its row back.
    desk->stageTicket(ticket(u"京A2"_qs)).reset();
    QCOMPARE(plates(m_db->storedTickets()), QStringList{u"京A1"_qs});
}

void TestPgStore::queryWhileStagedSeesTicketAndKeepsIt()
{
    // A statistics run handled while a receipt spools shares the desk's connection.
    auto desk = openStore(m_db->config());
    appendTicket(*desk, ticket(u"京A1"_qs));
    auto staged = desk->stageTicket(ticket(u"京A2"_qs));

    // On the same connection the staged row is already visible, and the query must run inside the
    // open transaction without ending it.
    QCOMPARE(plates(dayQuery(*desk, u"%"_qs, u"%"_qs)), (QStringList{u"京A1"_qs, u"京A2"_qs}));
    // Opening the table again must not end the transaction either, or the commit below would fail.
    desk->openTicketTable();
    staged->commit();
    QCOMPARE(plates(m_db->storedTickets()), (QStringList{u"京A1"_qs, u"京A2"_qs}));
    // After the commit the connection must be free for the next ticket.
    appendTicket(*desk, ticket(u"京A3"_qs));
    QCOMPARE(m_db->storedTickets().size(), 3);
}

// One store holds one staged ticket at a time. The second is refused with the wording SQLite uses
// for a nested transaction, and the refusal must not harm the first, which still commits.
void TestPgStore::secondStageWhileStagedFails()
{
    auto desk = openStore(m_db->config());
    auto staged = desk->stageTicket(ticket(u"京A1"_qs));
    QCOMPARE(errorOf([&] { desk->stageTicket(ticket(u"京A2"_qs)); }),
             QStringLiteral("cannot start a transaction within a transaction"));
    staged->commit();
    QCOMPARE(plates(m_db->storedTickets()), QStringList{u"京A1"_qs});
}

void TestPgStore::failedCommitIsNotRetried()
{
    // A commit the server refuses ends the ticket: a second commit does not send it again.
    auto desk = openStore(m_db->config());
    m_db->exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS"
               " $$BEGIN RAISE EXCEPTION 'ticket refused at commit'; END$$");
    // A deferred constraint trigger fires at the commit, not at the insert, so staging succeeds
    // and the commit is the step that fails.
    m_db->exec("CREATE CONSTRAINT TRIGGER refuse AFTER INSERT ON xiaoshou DEFERRABLE INITIALLY DEFERRED"
               " FOR EACH ROW EXECUTE FUNCTION refuse()");
    auto staged = desk->stageTicket(ticket(u"京A1"_qs));
    QCOMPARE(errorOf([&] { staged->commit(); }), QStringLiteral("ticket refused at commit"));
    QCOMPARE(errorOf([&] { staged->commit(); }),
             QStringLiteral("The ticket's transaction has already ended"));
    // The trigger goes first because it depends on the function. Both must be gone before the next
    // issue, which would be refused too.
    m_db->exec("DROP TRIGGER refuse ON xiaoshou");
    m_db->exec("DROP FUNCTION refuse()");

    appendTicket(*desk, ticket(u"京A2"_qs));
    QCOMPARE(plates(m_db->storedTickets()), QStringList{u"京A2"_qs});
}

void TestPgStore::createSchemaOnEmptyDatabase()
{
    m_db->dropTicketTable();
    const QString report = PostgresStore::createSchema(m_db->config());
    QVERIFY2(report.contains(QStringLiteral("created table xiaoshou")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("created index xiaoshou_date")), qPrintable(report));
    // The report names the database that was set up, but must not give away the password.
    QVERIFY(report.contains(m_db->config().pgName));
    QVERIFY(!report.contains(m_db->config().password));

    auto store = openStore(m_db->config());
    appendTicket(*store, ticket(u"京A1"_qs));
    QCOMPARE(plates(dayQuery(*store, u"2024-03-05"_qs, u"%"_qs)), QStringList{u"京A1"_qs});
}

void TestPgStore::createSchemaKeepsExistingTable()
{
    // A table with tickets and a column of its own, whose index was dropped.
    auto store = openStore(m_db->config());
    appendTicket(*store, ticket(u"京A1"_qs));
    // The default fills the existing row with 'kept'. The column stands for anything a site has
    // added itself, which createSchema() must leave alone.
    m_db->exec("ALTER TABLE xiaoshou ADD COLUMN 备注 text DEFAULT 'kept'");
    // With the table there and the index gone, createSchema() has to decide about each of them
    // separately.
    m_db->exec("DROP INDEX xiaoshou_date");

    const QString report = PostgresStore::createSchema(m_db->config());
    QVERIFY2(report.contains(QStringLiteral("table xiaoshou already exists and was left unchanged")),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("created index xiaoshou_date")), qPrintable(report));
    QCOMPARE(plates(m_db->storedTickets()), QStringList{u"京A1"_qs});
    QCOMPARE(QString::fromUtf8(m_db->exec("SELECT 备注 FROM xiaoshou")[0][0].c_str()), u"kept"_qs);

    const QString again = PostgresStore::createSchema(m_db->config());
    QVERIFY2(again.contains(QStringLiteral("index xiaoshou_date already exists")), qPrintable(again));
    // This store was opened before the changes and must go on working with the extra column and
    // the new index.
    appendTicket(*store, ticket(u"京A2"_qs));
    QCOMPARE(plates(m_db->storedTickets()), (QStringList{u"京A1"_qs, u"京A2"_qs}));
}

void TestPgStore::createSchemaRefusesIncompleteTable()
{
    m_db->dropTicketTable();
    m_db->exec("CREATE TABLE xiaoshou (id bigint, 房间号 text, 车牌号 text, 服务员 text, 日期 text)");
    QCOMPARE(errorOf([&] { PostgresStore::createSchema(m_db->config()); }),
             QStringLiteral("column \"时间\" does not exist"));
    // to_regclass() gives NULL for a name that does not exist instead of raising an error, so this
    // shows that no index was left behind by the refused setup.
    QVERIFY(m_db->exec("SELECT to_regclass('xiaoshou_date')")[0][0].is_null());
}

// The function passed in must run before the new schema is committed: when it throws, its error
// reaches the caller unchanged and the table is gone again. A setup whose last step fails leaves
// nothing half done.
void TestPgStore::createSchemaUndoneWhenFinishFails()
{
    m_db->dropTicketTable();
    const QString message = errorOf([&] {
        PostgresStore::createSchema(m_db->config(),
                                    [] { throw Error(QStringLiteral("settings not written")); });
    });
    QCOMPARE(message, QStringLiteral("settings not written"));
    QVERIFY(m_db->exec("SELECT to_regclass('xiaoshou')")[0][0].is_null());
}

void TestPgStore::createSchemaNeedsPassword()
{
    m_db->dropTicketTable();
    DatabaseConfig config = m_db->config();
    config.password.clear();
    const QString message = errorOf([&] { PostgresStore::createSchema(config); });
    QVERIFY2(message.startsWith(QStringLiteral("The database password is empty")), qPrintable(message));
    // The refusal must come before anything is created.
    QVERIFY(m_db->exec("SELECT to_regclass('xiaoshou')")[0][0].is_null());
}

QTEST_GUILESS_MAIN(TestPgStore)
#include "tst_pg_store.moc"
