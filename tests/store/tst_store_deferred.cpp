// A store made when first needed: on a thread of its own once connecting starts, where it also
// connects ahead, at the first use otherwise; a factory that fails makes every operation fail with
// its error.

#include "core/Error.h"
#include "store/DeferredStore.h"
#include "store/SqlCipherModule.h"
#include "store/TicketStoreFactory.h"
#include "store/sqlcipher/SqlCipherStore.h"
#include "support/ErrorOf.h"
#include "support/StoreShortcuts.h"

#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {
const QString CannotLoad =
    u"The SQLCipher store cannot be loaded: libctprint-sqlcipher.so is not installed"_qs;

const TicketRecord Ticket{u"8201"_qs, u"京A1"_qs, u"张三"_qs, u"2026-12-17"_qs, u"12:00:00"_qs};

// Each case runs once with connecting started before the first use and once without.
void connectingStartedOrNot()
{
    QTest::addColumn<bool>("startConnecting");
    QTest::newRow("connecting started") << true;
    QTest::newRow("first use") << false;
}

// A store that notes the thread it connected ahead on.
class ThreadNotingStore : public SqlCipherStore
{
public:
    ThreadNotingStore(DatabaseConfig config, std::thread::id& connectedOn)
        : SqlCipherStore(std::move(config))
        , m_connectedOn(connectedOn)
    {}

    void connectAhead() override
    {
        m_connectedOn = std::this_thread::get_id();
        SqlCipherStore::connectAhead();
    }

private:
    std::thread::id& m_connectedOn;
};
} // namespace

class TestStoreDeferred : public QObject
{
    Q_OBJECT

private slots:
    void madeWhereConnectingStarts_data() { connectingStartedOrNot(); }

    void madeWhereConnectingStarts()
    {
        QFETCH(bool, startConnecting);
        QTemporaryDir dir;
        DatabaseConfig config;
        config.path = dir.filePath(u"data.db"_qs);
        config.password = u"deferred key"_qs;
        createTicketDatabase(config);
        int made = 0;
        std::thread::id madeOn;
        std::thread::id connectedOn;
        DeferredStore store([&]() -> std::unique_ptr<TicketStore> {
            ++made;
            madeOn = std::this_thread::get_id();
            sqlCipherModule();
            return std::make_unique<ThreadNotingStore>(config, connectedOn);
        });

        if (startConnecting) {
            store.startConnecting();
            store.startConnecting();
        }
        QVERIFY(!store.isConnected());
        store.openConnection();
        QVERIFY(store.isConnected());
        appendTicket(store, Ticket);
        QVERIFY(store.isTicketTableOpen());

        QCOMPARE(dayQuery(store, u"2026-12-17"_qs, u"%"_qs), QList<TicketRecord>{Ticket});
        QCOMPARE(made, 1);
        QCOMPARE(madeOn != std::this_thread::get_id(), startConnecting);
        // One thread loads the module and derives the key; without a start, nothing connects ahead.
        QCOMPARE(connectedOn, startConnecting ? madeOn : std::thread::id());
    }

    void failedFactoryFailsEveryOperation_data() { connectingStartedOrNot(); }

    void failedFactoryFailsEveryOperation()
    {
        QFETCH(bool, startConnecting);
        int tries = 0;
        DeferredStore store([&]() -> std::unique_ptr<TicketStore> {
            ++tries;
            throw Error(CannotLoad);
        });

        if (startConnecting) {
            store.startConnecting();
        }
        QCOMPARE(errorOf([&] { store.openConnection(); }), CannotLoad);
        QCOMPARE(errorOf([&] { store.openTicketTable(); }), CannotLoad);
        QCOMPARE(errorOf([&] { appendTicket(store, Ticket); }), CannotLoad);
        QCOMPARE(errorOf([&] { dayQuery(store, u"%"_qs, u"%"_qs); }), CannotLoad);
        QCOMPARE(errorOf([&] { store.streamTickets(u"%"_qs, u"%"_qs, [](const TicketRowView&) {}); }),
                 CannotLoad);
        QCOMPARE(errorOf([&] { store.reprintCounts(); }), CannotLoad);
        QVERIFY(!store.isConnected());
        QVERIFY(!store.isTicketTableOpen());
        // Not tried again: a module that cannot be loaded stays so for the run.
        QCOMPARE(tries, 1);
    }

    void unknownBackendStartsAndSaysSo()
    {
        DatabaseConfig config;
        config.backend = u"oracle"_qs;
        const std::unique_ptr<TicketStore> store = createTicketStore(config);
        store->startConnecting();
        QCOMPARE(errorOf([&] { store->openConnection(); }),
                 u"Unknown database backend: oracle (Database/Backend may be sqlcipher or postgresql)"_qs);
        QVERIFY(!store->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestStoreDeferred)
#include "tst_store_deferred.moc"
