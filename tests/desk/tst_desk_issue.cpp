#include "core/Error.h"
#include "desk/TicketIssue.h"
#include "store/TicketStoreFactory.h"
#include "support/NoExitCodes.h"
#include "support/RecordingPrinter.h"
#include "support/Settled.h"
#include "support/StoreShortcuts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString ShopName = QStringLiteral("澄岚酒店");

// The ticket issue over a real SQLCipher file and a recording printer.
struct Desk
{
    QTemporaryDir dir;
    DatabaseConfig config;
    std::unique_ptr<TicketStore> store;
    RecordingPrinter printer;
    TicketIssue issue;

    explicit Desk(bool createDatabase = true)
        : issue(*makeStore(createDatabase), printer.device, noExitCodes())
    {}

    TicketStore* makeStore(bool createDatabase)
    {
        config.path = dir.filePath(u"data.db"_qs);
        config.password = u"k3y with 'quote'"_qs;
        if (createDatabase) {
            createTicketDatabase(config);
        }
        store = createTicketStore(config);
        return store.get();
    }

    static TicketRecord ticket(const QString& room, const QString& plate, const QString& attendant)
    {
        return {.room = room,
                .plate = plate,
                .attendant = attendant,
                .date = u"2026-12-16"_qs,
                .time = u"08:30:05"_qs};
    }

    QList<TicketRecord> stored() const
    {
        auto reader = createTicketStore(config);
        return dayQuery(*reader, u"%"_qs, u"%"_qs);
    }
};
} // namespace

class TestDeskIssue : public QObject
{
    Q_OBJECT

private slots:
    void issuedTicketIsPrintedAndStored()
    {
        Desk desk;
        const TicketRecord ticket = Desk::ticket(u"1208"_qs, u"京A·12345"_qs, u"王芳"_qs);
        QVERIFY(settled::issue(desk.issue, ShopName, ticket));

        QCOMPARE(desk.stored(), QList<TicketRecord>{ticket});
        QCOMPARE(desk.printer.finishedJobs(), 1);
        const QStringList lines = desk.printer.log->jobs[0].lines();
        QVERIFY(lines.contains(u"   澄岚酒店"_qs));
        QVERIFY(lines.contains(u"房间号:1208"_qs));
        QVERIFY(lines.contains(u"车牌号:京A·12345"_qs));
        QVERIFY(lines.contains(u"时间:2026-12-16 08:30:05"_qs));
    }

    void plateDecidesWhetherAnythingHappens_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<int>("tickets");
        QTest::newRow("empty plate does nothing") << QString() << 0;
        QTest::newRow("a plate of spaces is a plate") << u"   "_qs << 1;
    }
    void plateDecidesWhetherAnythingHappens()
    {
        QFETCH(QString, plate);
        QFETCH(int, tickets);
        Desk desk;
        QCOMPARE(settled::issue(desk.issue, ShopName, Desk::ticket(u"301"_qs, plate, u"李"_qs)),
                 tickets == 1);
        QCOMPARE(desk.stored().size(), tickets);
        QCOMPARE(desk.printer.log->jobs.size(), tickets);
    }

    void failedIssueStoresNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("no printer") << u"open"_qs << u"There is no default printer currently selected"_qs;
        QTest::newRow("printer refuses the job")
            << u"finish"_qs << u"Destination \"pos58\" is not accepting jobs."_qs;
        QTest::newRow("database missing")
            << u"database"_qs
            << u"The database file \"PATH\" does not exist; ctprint-admin init creates it (unable to open database file)"_qs;
    }
    void failedIssueStoresNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        Desk desk(fault != u"database");
        error.replace(u"PATH"_qs, desk.config.path);
        if (fault == u"open") {
            desk.printer.log->openFailure = error;
        } else if (fault == u"finish") {
            desk.printer.log->handOverFailure = error;
        }
        const TicketRecord ticket = Desk::ticket(u"502"_qs, u"沪B88888"_qs, u"张三"_qs);

        try {
            settled::issue(desk.issue, ShopName, ticket);
            QFAIL("the issue should have failed");
        } catch (const Error& e) {
            QCOMPARE(e.message(), error);
        }
        QCOMPARE(desk.printer.finishedJobs(), 0);
        if (fault == u"database") {
            // Nothing was drawn: the store refused the row before the receipt was written.
            QVERIFY(desk.printer.log->jobs[0].texts.isEmpty());
            QVERIFY(desk.printer.log->jobs[0].aborted);
        } else {
            QCOMPARE(desk.stored().size(), 0);
        }

        // Once the fault is gone the same ticket is issued.
        desk.printer.log->openFailure.clear();
        desk.printer.log->handOverFailure.clear();
        if (fault == u"database") {
            createTicketDatabase(desk.config);
        }
        QVERIFY(settled::issue(desk.issue, ShopName, ticket));
        QCOMPARE(desk.stored().size(), 1);
        QCOMPARE(desk.stored()[0].plate, u"沪B88888"_qs);
        QCOMPARE(desk.printer.finishedJobs(), 1);
    }

    void secondIssueWhilePrintingFails()
    {
        Desk desk;
        const TicketRecord ticket = Desk::ticket(u"1"_qs, u"粤C11111"_qs, u"甲"_qs);
        QString nestedError;
        bool nested = false;
        desk.printer.device.setEventPump([&] {
            if (!std::exchange(nested, true)) {
                try {
                    settled::issue(desk.issue, ShopName, ticket);
                } catch (const Error& e) {
                    nestedError = e.message();
                }
            }
        });
        QVERIFY(settled::issue(desk.issue, ShopName, ticket));
        QCOMPARE(nestedError, u"Printing in progress"_qs);
        QCOMPARE(desk.stored().size(), 1);
        QCOMPARE(desk.printer.finishedJobs(), 1);
        QCOMPARE(desk.printer.log->jobs.size(), 1);
    }

    void receiptAndRowComeFromOneReading()
    {
        // The caller's ticket changed while the receipt spools reaches neither receipt nor row.
        Desk desk;
        TicketRecord ticket = Desk::ticket(u"7"_qs, u"浙D22222"_qs, u"乙"_qs);
        desk.printer.device.setEventPump([&] {
            ticket.time = u"08:30:06"_qs;
            ticket.attendant = u"丙"_qs;
        });
        settled::issue(desk.issue, ShopName, ticket);
        const TicketRecord row = desk.stored().value(0);
        QCOMPARE(row.time, u"08:30:05"_qs);
        QCOMPARE(row.attendant, u"乙"_qs);
        QVERIFY(desk.printer.log->jobs[0].lines().contains(u"时间:2026-12-16 08:30:05"_qs));
        QVERIFY(desk.printer.log->jobs[0].lines().contains(u"服务员:乙"_qs));
    }

    void tableThatFailedToOpenIsOpenedByTheNextIssue()
    {
        Desk desk;
        QFile::rename(desk.config.path, desk.config.path + u".away"_qs);
        QVERIFY_THROWS_EXCEPTION(Error, desk.store->openTicketTable());
        QFile::rename(desk.config.path + u".away"_qs, desk.config.path);
        QVERIFY(settled::issue(desk.issue, ShopName, Desk::ticket(u"9"_qs, u"苏E33333"_qs, QString())));
        QCOMPARE(desk.stored().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDeskIssue)
#include "tst_desk_issue.moc"
