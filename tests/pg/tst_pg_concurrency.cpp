// Two desks issuing tickets into one PostgreSQL database at the same time, each over its own
// connection from its own thread: every ticket is stored exactly once, with its own texts.

#include "support/PgTestDatabase.h"
#include "support/StoreShortcuts.h"

#include "core/Error.h"
#include "store/postgres/PostgresStore.h"

#include <QHash>
#include <QTest>

#include <latch>
#include <thread>

namespace {
constexpr int DeskCount = 2;
constexpr int TicketsPerDesk = 1000;

TicketRecord deskTicket(int desk, int number)
{
    return TicketRecord{QStringLiteral("D%1-%2").arg(desk).arg(number),
                        QStringLiteral("京%1%2").arg(desk).arg(number, 4, 10, QLatin1Char('0')),
                        QStringLiteral("员%1").arg(desk), QStringLiteral("2024-03-05"),
                        QStringLiteral("12:%1:%2")
                            .arg(number / 60 % 60, 2, 10, QLatin1Char('0'))
                            .arg(number % 60, 2, 10, QLatin1Char('0'))};
}
} // namespace

class TestPgConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoDesksIssueAtTheSameTime();

private:
    std::unique_ptr<PgTestDatabase> m_db;
};

void TestPgConcurrency::initTestCase()
{
    const QString missing = PgTestDatabase::missingServer();
    if (!missing.isEmpty()) {
        QSKIP(qPrintable(missing));
    }
    m_db = std::make_unique<PgTestDatabase>();
    m_db->recreateTicketTable();
}

void TestPgConcurrency::cleanupTestCase()
{
    m_db.reset();
}

void TestPgConcurrency::twoDesksIssueAtTheSameTime()
{
    std::latch ready(DeskCount);
    QStringList errors[DeskCount];
    std::vector<std::thread> desks;
    for (int desk = 0; desk < DeskCount; ++desk) {
        desks.emplace_back([&, desk] {
            try {
                PostgresStore store(m_db->config());
                store.openConnection();
                store.openTicketTable();
                ready.arrive_and_wait();
                for (int number = 0; number < TicketsPerDesk; ++number) {
                    appendTicket(store, deskTicket(desk, number));
                }
            } catch (const Error& error) {
                errors[desk] << error.message();
            }
        });
    }
    for (std::thread& desk : desks) {
        desk.join();
    }
    for (const QStringList& deskErrors : errors) {
        QVERIFY2(deskErrors.isEmpty(), qPrintable(deskErrors.join(QLatin1Char('\n'))));
    }

    const QList<TicketRecord> stored = m_db->storedTickets();
    QCOMPARE(stored.size(), DeskCount * TicketsPerDesk);
    // In issue order each desk's tickets come one after the other, each once and whole.
    int next[DeskCount] = {};
    for (const TicketRecord& t : stored) {
        const int desk = t.attendant.mid(1).toInt();
        QVERIFY(desk >= 0 && desk < DeskCount);
        QCOMPARE(t, deskTicket(desk, next[desk]));
        ++next[desk];
    }
    for (int desk = 0; desk < DeskCount; ++desk) {
        QCOMPARE(next[desk], TicketsPerDesk);
    }
    // The day query finds all of them, in issue order although the two desks' rows lie interleaved
    // on the server.
    PostgresStore store(m_db->config());
    QCOMPARE(dayQuery(store, QStringLiteral("2024-03-05"), QStringLiteral("%")), stored);
}

QTEST_GUILESS_MAIN(TestPgConcurrency)
#include "tst_pg_concurrency.moc"
