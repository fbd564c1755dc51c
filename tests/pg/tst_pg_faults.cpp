// The PostgreSQL ticket store when its connection is lost or its server goes down and comes back:
// every failure is reported with the provider's text, the next operation connects again, and no
// ticket is ever stored twice.

#include "support/ErrorOf.h"
#include "support/PgTestDatabase.h"
#include "support/StoreShortcuts.h"
#include "support/TicketTexts.h"

#include "core/Error.h"
#include "store/postgres/PostgresStore.h"

#include <QTest>

#include <functional>

namespace {
// The fields other than the plate are fixed, so the tests tell tickets apart by plate alone.
TicketRecord ticket(const QString& plate)
{
    return TicketRecord{QStringLiteral("8201"), plate, QStringLiteral("张三"), QStringLiteral("2024-03-05"),
                        QStringLiteral("12:00:00")};
}

} // namespace

// Each test builds its own PostgresStore from the configuration in m_db, breaks the connection or
// the server beneath it, and then asks m_db, not the store under test, which tickets are in the
// table.
class TestPgFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void lostConnectionIsReestablished_data();
    void lostConnectionIsReestablished();
    void connectionLostBeforeCommit();
    void serverStoppedAndStartedUnderLiveStore();

private:
    bool serverRunning() const;

    std::unique_ptr<PgTestDatabase> m_db;
};

// A missing server skips the whole class. A missing pg_ctl does not: the one test that needs it
// checks for itself, so the lost-connection tests still run.
void TestPgFaults::initTestCase()
{
    const QString missing = PgTestDatabase::missingServer();
    if (!missing.isEmpty()) {
        QSKIP(qPrintable(missing));
    }
    m_db = std::make_unique<PgTestDatabase>();
}

void TestPgFaults::init()
{
    m_db->recreateTicketTable();
}

// pgCtl() is checked first because serverRunning() starts that program and needs its path.
void TestPgFaults::cleanup()
{
    // A failed test must not leave the server down for the next one.
    if (!PgTestDatabase::pgCtl().isEmpty() && !serverRunning()) {
        PgTestDatabase::runPgCtl({QStringLiteral("start")});
    }
}

void TestPgFaults::cleanupTestCase()
{
    m_db.reset();
}

// False also when pg_ctl could not be started or did not finish in time, not just when it reports
// a stopped server.
bool TestPgFaults::serverRunning() const
{
    QProcess status;
    status.start(PgTestDatabase::pgCtl(), {QStringLiteral("status")});
    return status.waitForFinished() && status.exitCode() == 0;
}

// Names the operation that is first to meet the dead connection. The first two strings must match
// the comparisons in the test; any other value ends in its last branch, which opens the ticket
// table.
void TestPgFaults::lostConnectionIsReestablished_data()
{
    QTest::addColumn<QString>("operation");

    QTest::newRow("issue") << QStringLiteral("issue");
    QTest::newRow("day query") << QStringLiteral("day query");
    QTest::newRow("open ticket table") << QStringLiteral("open ticket table");
}

void TestPgFaults::lostConnectionIsReestablished()
{
    QFETCH(QString, operation);
    PostgresStore store(m_db->config());
    store.openConnection();
    store.openTicketTable();
    // A ticket stored before the loss shows that the connection worked, and it must still be there
    // afterwards.
    appendTicket(store, ticket(u"京A1"_qs));

    // Lost between two issues, unnoticed by the store until it next uses the connection.
    m_db->terminateStoreConnections();

    if (operation == QStringLiteral("issue")) {
        appendTicket(store, ticket(u"京A2"_qs));
        QCOMPARE(plates(m_db->storedTickets()), (QStringList{u"京A1"_qs, u"京A2"_qs}));
    } else if (operation == QStringLiteral("day query")) {
        // The query has to connect again by itself; the caller sees a normal result and no error.
        QCOMPARE(plates(dayQuery(store, u"%"_qs, u"%"_qs)), QStringList{u"京A1"_qs});
    } else {
        store.openTicketTable();
        QVERIFY(store.isTicketTableOpen());
    }
    QVERIFY(store.isConnected());
    // One more issue on the new connection must be stored exactly once; a count of 2 would mean
    // that an insert had been sent again after it had already succeeded.
    appendTicket(store, ticket(u"京A3"_qs));
    QCOMPARE(plates(m_db->storedTickets()).count(u"京A3"_qs), 1);
}

// Unlike a loss between two issues, this one may not be repaired silently: the staged row belonged
// to the old session and was rolled back with it, so a commit sent over a new connection would
// report a ticket that does not exist.
void TestPgFaults::connectionLostBeforeCommit()
{
    PostgresStore store(m_db->config());
    store.openConnection();
    store.openTicketTable();
    auto staged = store.stageTicket(ticket(u"京A1"_qs));

    m_db->terminateStoreConnections();
    const QString message = errorOf([&] { staged->commit(); });
    QVERIFY2(!message.isEmpty(), "a commit on a lost connection was reported as done");
    QVERIFY(!message.contains(m_db->config().password));
    // Nothing reached the table, and the failed commit is not tried again behind the desk's back.
    QCOMPARE(errorOf([&] { staged->commit(); }),
             QStringLiteral("The ticket's transaction has already ended"));
    // Destroying the failed ticket must leave the table empty and must not bring the connection
    // back; the next issue does that.
    staged.reset();
    QVERIFY(m_db->storedTickets().isEmpty());
    QVERIFY(!store.isConnected());

    // A different plate is used, so a late arrival of 京A1 would show up in the list.
    appendTicket(store, ticket(u"京A2"_qs));
    QCOMPARE(plates(m_db->storedTickets()), QStringList{u"京A2"_qs});
}

void TestPgFaults::serverStoppedAndStartedUnderLiveStore()
{
    if (PgTestDatabase::pgCtl().isEmpty()) {
        QSKIP("CTPRINT_TEST_PG_CTL is unset: the server cannot be stopped and started");
    }
    PostgresStore store(m_db->config());
    store.openConnection();
    store.openTicketTable();
    appendTicket(store, ticket(u"京A1"_qs));

    PgTestDatabase::runPgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast")});

    // "Connection refused" is what a new connect gets from a stopped server, so the issue did more
    // than notice the loss: it tried to connect again, and that failure is the one reported.
    const QString issueError = errorOf([&] { appendTicket(store, ticket(u"京A2"_qs)); });
    QVERIFY2(issueError.contains(QStringLiteral("Connection refused")), qPrintable(issueError));
    QVERIFY(!store.isConnected());
    // An explicit connect and a query run into the same refusal, so all three must give the same
    // text.
    QCOMPARE(errorOf([&] { store.openConnection(); }), issueError);
    QCOMPARE(errorOf([&] { dayQuery(store, u"%"_qs, u"%"_qs); }), issueError);

    PgTestDatabase::runPgCtl({QStringLiteral("start")});

    // The first operation after the restart is a query, with no openConnection() before it.
    QCOMPARE(plates(dayQuery(store, u"%"_qs, u"%"_qs)), QStringList{u"京A1"_qs});
    QVERIFY(store.isConnected());
    appendTicket(store, ticket(u"京A3"_qs));
    // 京A2 is missing because a failed issue is not kept and sent later.
    QCOMPARE(plates(m_db->storedTickets()), (QStringList{u"京A1"_qs, u"京A3"_qs}));

    // Stopped once more, and the next issue, not a query, is the first to find it back.
    PgTestDatabase::runPgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast")});
    QVERIFY(!errorOf([&] { appendTicket(store, ticket(u"京A4"_qs)); }).isEmpty());
    PgTestDatabase::runPgCtl({QStringLiteral("start")});
    appendTicket(store, ticket(u"京A5"_qs));
    // 京A4 failed during the second stop and, like 京A2, must not turn up once the server is back.
    QCOMPARE(plates(m_db->storedTickets()), (QStringList{u"京A1"_qs, u"京A3"_qs, u"京A5"_qs}));
}

// The store needs no widgets, so a QCoreApplication is enough and no display is required.
QTEST_GUILESS_MAIN(TestPgFaults)
#include "tst_pg_faults.moc"
