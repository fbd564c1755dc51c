/*
 * Tests issuing a ticket without the desk's form: six line edits, a store over a real database
 * file and a printer that records its jobs are handed to a TicketIssue. issue() takes its input
 * from the fields, and the tests then look at the stored rows, the recorded jobs and what is left
 * in the fields. Together they pin down that receipt and row appear together or not at all, and
 * that fields are cleared only after success.
 */
#include "app/Error.h"
#include "desk/TicketIssue.h"
#include "print/PrinterLineDevice.h"
#include "print/RecordingTarget.h"
#include "store/TicketStoreFactory.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {
// The desk's six fields on a real window, a real SQLCipher file and a recording printer.
struct Desk
{
    // Members are built in this order, and the order matters: makeTarget() fills printed, and
    // makeStore() uses dir, config and store, so these must stand above printer and issue.
    QTemporaryDir dir;
    DatabaseConfig config;
    std::unique_ptr<TicketStore> store;
    std::shared_ptr<RecordingTarget::Log> printed;
    PrinterLineDevice printer;
    // Has to stand above the fields. The layout makes them children of the window, and as they are
    // destroyed first they leave it in time; a window destroyed before them would try to delete
    // members of this struct.
    QWidget window;
    QLineEdit shop{u"澄岚酒店"_qs};
    QLineEdit room;
    QLineEdit plate;
    QLineEdit attendant;
    QLineEdit date{u"2026-12-16"_qs};
    QLineEdit time{u"08:30:05"_qs};
    TicketIssue issue;

    explicit Desk(bool createDatabase = true)
        : printer(makeTarget())
        , issue({&shop, &room, &plate, &attendant, &date, &time}, *makeStore(createDatabase), printer)
    {
        auto* layout = new QVBoxLayout(&window);
        for (QLineEdit* field : {&shop, &room, &plate, &attendant, &date, &time}) {
            layout->addWidget(field);
        }
        window.show();
    }

    // Keeps a share of the log before the target is handed over to the printer, since the target
    // cannot be reached from here afterwards.
    std::unique_ptr<PrintTarget> makeTarget()
    {
        auto target = std::make_unique<RecordingTarget>();
        printed = target->log();
        return target;
    }

    // Returns a plain pointer while the store member keeps ownership. Without a database the store
    // is still built, and the missing file is noticed only when it is used.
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

    void type(const QString& roomText, const QString& plateText, const QString& attendantText)
    {
        room.setText(roomText);
        plate.setText(plateText);
        attendant.setText(attendantText);
    }

    // Opens a second store on the same file, so the result does not rest on anything the issuing
    // store may hold in memory.
    QList<TicketRecord> stored() const
    {
        auto reader = createTicketStore(config);
        return reader->dayQuery(u"%"_qs, u"%"_qs);
    }

    // Jobs that were begun but refused or aborted stay in the log and are not counted here.
    int finishedJobs() const
    {
        return int(std::count_if(printed->jobs.begin(), printed->jobs.end(),
                                 [](const RecordingTarget::Job& job) { return job.finished; }));
    }
};
} // namespace

class TestTicketIssue : public QObject
{
    Q_OBJECT

private slots:
    void issuedTicketIsPrintedStoredAndFieldsReset()
    {
        Desk desk;
        desk.type(u"1208"_qs, u"京A·12345"_qs, u"王芳"_qs);
        // The focus starts away from the room field, so finding it there afterwards proves that
        // the issue moved it.
        desk.plate.setFocus();
        desk.issue.issue();

        const TicketRecord expected{u"1208"_qs, u"京A·12345"_qs, u"王芳"_qs, u"2026-12-16"_qs,
                                    u"08:30:05"_qs};
        QCOMPARE(desk.stored(), QList<TicketRecord>{expected});
        QCOMPARE(desk.finishedJobs(), 1);
        const QStringList lines = desk.printed->jobs[0].lines();
        QVERIFY(lines.contains(u"房间号:1208"_qs));
        QVERIFY(lines.contains(u"车牌号:京A·12345"_qs));
        QVERIFY(lines.contains(u"时间:2026-12-16 08:30:05"_qs));
        QVERIFY(desk.room.text().isEmpty() && desk.plate.text().isEmpty() && desk.attendant.text().isEmpty());
        QCOMPARE(desk.shop.text(), u"澄岚酒店"_qs);
        QCOMPARE(desk.date.text(), u"2026-12-16"_qs);
        // The window's own focus widget is asked, which also works while the window is not the
        // active one.
        QCOMPARE(desk.window.focusWidget(), &desk.room);
    }

    void plateDecidesWhetherAnythingHappens_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<int>("tickets");
        QTest::newRow("empty plate does nothing") << QString() << 0;
        // The plate is not trimmed before it is tested for being empty, so three blanks count as
        // input and are issued.
        QTest::newRow("a plate of spaces is a plate") << u"   "_qs << 1;
    }
    void plateDecidesWhetherAnythingHappens()
    {
        QFETCH(QString, plate);
        QFETCH(int, tickets);
        Desk desk;
        desk.type(u"301"_qs, plate, u"李"_qs);
        desk.issue.issue();
        QCOMPARE(desk.stored().size(), tickets);
        QCOMPARE(desk.printed->jobs.size(), tickets);
        QCOMPARE(desk.room.text().isEmpty(), tickets == 1);
    }

    void failedIssueStoresNothingAndKeepsFields_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("no printer") << u"open"_qs << u"There is no default printer currently selected"_qs;
        QTest::newRow("printer refuses the job")
            << u"finish"_qs << u"Destination \"pos58\" is not accepting jobs."_qs;
        QTest::newRow("database missing") << u"database"_qs << u"unable to open database file"_qs;
    }
    void failedIssueStoresNothingAndKeepsFields()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        // This fault is made by leaving the file out. The other two are set in the recorded
        // printer below.
        Desk desk(fault != u"database");
        if (fault == u"open") {
            desk.printed->openFailure = error;
        } else if (fault == u"finish") {
            desk.printed->finishFailure = error;
        }
        desk.type(u"502"_qs, u"沪B88888"_qs, u"张三"_qs);

        try {
            desk.issue.issue();
            // Reached only if issue() did not throw. It ends the test, so the checks below can
            // count on a failed issue.
            QFAIL("the issue should have failed");
        } catch (const Error& e) {
            QCOMPARE(e.message(), error);
        }
        QCOMPARE(desk.finishedJobs(), 0);
        if (fault == u"database") {
            // Nothing was drawn: the store refused the row before the receipt was written.
            QVERIFY(desk.printed->jobs[0].texts.isEmpty());
            // The job had already been opened when the store refused, so it must be aborted and
            // not left open.
            QVERIFY(desk.printed->jobs[0].aborted);
        } else {
            // Rows are counted only where there is a database to read.
            QCOMPARE(desk.stored().size(), 0);
        }
        QCOMPARE(desk.room.text(), u"502"_qs);
        QCOMPARE(desk.plate.text(), u"沪B88888"_qs);
        QCOMPARE(desk.attendant.text(), u"张三"_qs);

        // Once the fault is gone the same fields issue the ticket.
        desk.printed->openFailure.clear();
        desk.printed->finishFailure.clear();
        if (fault == u"database") {
            createTicketDatabase(desk.config);
        }
        desk.issue.issue();
        QCOMPARE(desk.stored().size(), 1);
        QCOMPARE(desk.stored()[0].plate, u"沪B88888"_qs);
        // The failed attempt was never finished, so the count is 1 and not 2.
        QCOMPARE(desk.finishedJobs(), 1);
        QVERIFY(desk.plate.text().isEmpty());
    }

    void secondIssueWhilePrintingFails()
    {
        Desk desk;
        desk.type(u"1"_qs, u"粤C11111"_qs, u"甲"_qs);
        QString nestedError;
        bool nested = false;
        desk.printer.setAbortCallback([&] {
            // The callback may run more than once during a job. std::exchange() returns the old
            // value and sets the flag, so the first call sees false and issues, while later calls,
            // even from inside the nested issue, do nothing.
            if (!std::exchange(nested, true)) {
                try {
                    desk.issue.issue();
                } catch (const Error& e) {
                    // Caught here so that the error does not travel up through the outer issue,
                    // which must still complete.
                    nestedError = e.message();
                }
            }
        });
        desk.issue.issue();
        QCOMPARE(nestedError, u"Printing in progress"_qs);
        QCOMPARE(desk.stored().size(), 1);
        QCOMPARE(desk.finishedJobs(), 1);
        // The refused attempt did not even begin a job of its own.
        QCOMPARE(desk.printed->jobs.size(), 1);
    }

    void receiptAndRowComeFromOneReading()
    {
        // A clock tick and typing handled while the receipt spools reach neither receipt nor row.
        Desk desk;
        desk.type(u"7"_qs, u"浙D22222"_qs, u"乙"_qs);
        desk.printer.setAbortCallback([&] {
            desk.time.setText(u"08:30:06"_qs);
            desk.attendant.setText(u"丙"_qs);
        });
        desk.issue.issue();
        const TicketRecord row = desk.stored().value(0);
        QCOMPARE(row.time, u"08:30:05"_qs);
        QCOMPARE(row.attendant, u"乙"_qs);
        QVERIFY(desk.printed->jobs[0].lines().contains(u"时间:2026-12-16 08:30:05"_qs));
        QVERIFY(desk.printed->jobs[0].lines().contains(u"服务员:乙"_qs));
    }

    void tableThatFailedToOpenIsOpenedByTheNextIssue()
    {
        Desk desk;
        QFile::rename(desk.config.path, desk.config.path + u".away"_qs);
        // The failure has to happen here, or the test would say nothing about recovering from it.
        QVERIFY_THROWS_EXCEPTION(Error, desk.store->openTicketTable());
        QFile::rename(desk.config.path + u".away"_qs, desk.config.path);
        // The same store object is used after the file is back, so it must try to open the table
        // again. The empty attendant shows that only the plate is required.
        desk.type(u"9"_qs, u"苏E33333"_qs, QString());
        desk.issue.issue();
        QCOMPARE(desk.stored().size(), 1);
    }
};

QTEST_MAIN(TestTicketIssue)
#include "tst_ticketissue.moc"
