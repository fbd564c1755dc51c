// The factory's store for the configured backend, and the store it gives when that backend cannot
// be had: the desk still starts, and every operation fails with the reason.

#include "core/Error.h"
#include "store/TicketStoreFactory.h"
#include "support/ErrorOf.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// The date has to equal the one that connectsWhereConnectingStarted() hands to dayRows(), or the
// ticket is not found again.
const TicketRecord Ticket{u"8201"_qs, u"京A1"_qs, u"张三"_qs, u"2026-12-17"_qs, u"12:00:00"_qs};
// Compared as a whole, so a change to the factory's wording or to its list of backends has to be
// made here too.
const QString UnknownBackend =
    u"Unknown database backend: oracle (Database/Backend may be sqlcipher or postgresql)"_qs;
} // namespace

// The macro specializes a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(std::function<void(TicketStore&)>)

class TestStoreFactory : public QObject
{
    Q_OBJECT

private slots:
    void connectsWhereConnectingStarted_data()
    {
        QTest::addColumn<bool>("startConnecting");
        QTest::newRow("connecting started") << true;
        QTest::newRow("first use") << false;
    }

    void connectsWhereConnectingStarted()
    {
        QFETCH(bool, startConnecting);
        QTemporaryDir dir;
        DatabaseConfig config;
        config.path = dir.filePath(u"data.db"_qs);
        config.password = u"factory key"_qs;
        createTicketDatabase(config);
        const std::unique_ptr<TicketStore> store = createTicketStore(config);

        if (startConnecting) {
            store->startConnecting();
        }
        // Holds for both rows: startConnecting() alone must not make the store report a
        // connection; only openConnection() does.
        QVERIFY(!store->isConnected());
        store->openConnection();
        QVERIFY(store->isConnected());
        store->stageTicket(Ticket)->commit();
        // Nothing here calls openTicketTable(), so the table has to be open as a result of the
        // calls above.
        QVERIFY(store->isTicketTableOpen());
        QCOMPARE(store->dayRows(u"2026-12-17"_qs, u"%"_qs).tickets, QList<TicketRecord>{Ticket});
    }

    void unavailableBackendFailsEveryOperation_data()
    {
        QTest::addColumn<std::function<void(TicketStore&)>>("operation");
        // Wrapping each lambda in std::function gives it the column's exact type; a bare lambda
        // has a type of its own, which the data row would reject.
        QTest::newRow("connect") << std::function([](TicketStore& store) { store.openConnection(); });
        QTest::newRow("open table") << std::function([](TicketStore& store) { store.openTicketTable(); });
        // The result is dropped without commit(), so the error has to come from staging itself.
        QTest::newRow("stage") << std::function([](TicketStore& store) { store.stageTicket(Ticket); });
        QTest::newRow("remove") << std::function([](TicketStore& store) { store.removeTicket(1); });
        QTest::newRow("day rows") << std::function(
            [](TicketStore& store) { store.dayRows(u"%"_qs, u"%"_qs); });
        QTest::newRow("stream") << std::function(
            [](TicketStore& store) { store.streamTickets(u"%"_qs, u"%"_qs, [](const TicketRowView&) {}); });
        QTest::newRow("reprint") << std::function(
            [](TicketStore& store) { store.stageReprint(1, u"2026-12-17"_qs, u"12:00:00"_qs); });
        QTest::newRow("remove reprint") << std::function([](TicketStore& store) { store.removeReprint(1); });
        QTest::newRow("reprint counts") << std::function([](TicketStore& store) { store.reprintCounts(); });
    }

    void unavailableBackendFailsEveryOperation()
    {
        QFETCH(std::function<void(TicketStore&)>, operation);
        DatabaseConfig config;
        config.backend = u"oracle"_qs;
        const std::unique_ptr<TicketStore> store = createTicketStore(config);
        // Neither creating the store nor starting to connect may throw: both run outside
        // errorOf(), so the reason must wait for the first operation.
        store->startConnecting();
        QCOMPARE(errorOf([&] { operation(*store); }), UnknownBackend);
        QVERIFY(!store->isConnected());
        QVERIFY(!store->isTicketTableOpen());
    }
};

QTEST_GUILESS_MAIN(TestStoreFactory)
#include "tst_store_factory.moc"
