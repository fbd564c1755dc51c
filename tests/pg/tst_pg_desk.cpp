// The desk and its statistics window over the shared PostgreSQL database while the server goes
// down and comes back: the user sees the error, then the next issue or run just works, and no
// ticket is stored twice.

#include "support/NoExitCodes.h"
#include "support/PgTestDatabase.h"
#include "support/TicketTexts.h"

#include "core/ApplicationTitle.h"
#include "core/Settings.h"
#include "desk/UnitCTPrint.h"
#include "gui/Fonts.h"
#include "gui/MessageBox.h"
#include "stats/UnitXiaoShouSum.h"
#include "store/TicketStoreFactory.h"
#include "support/RecordingPrinter.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A desk as a hotel would run it: its own settings file naming the shared database.
struct PgDesk
{
    // Declaration order matters here: settings takes its path from dir, and printed is copied from
    // printer.log. Destruction runs in reverse, so the windows go before the store and the printer
    // device they were given.
    QTemporaryDir dir;
    Settings settings{dir.filePath(u"ctprint.ini"_qs)};
    RecordingPrinter printer;
    // The same log the printer writes to, so jobs recorded later show up through this pointer.
    std::shared_ptr<RecordingTarget::Log> printed = printer.log;
    std::unique_ptr<TicketStore> store;
    std::unique_ptr<TFormCTPrint> form;
    std::unique_ptr<TFormXiaoShouSum> statistics;

    // The server's parameters are written to the settings and read back with databaseConfig(), so
    // the desk takes its connection from its own settings and not from the struct passed in. The
    // store must exist before the two windows, and the form before the statistics window, which
    // takes the shop name from it.
    explicit PgDesk(const DatabaseConfig& database)
    {
        settings.setValue(SettingsKey::DatabaseBackend, u"postgresql"_qs);
        settings.setValue(SettingsKey::DatabasePassword, database.password);
        settings.setValue(SettingsKey::PostgresHost, database.pgHost);
        settings.setValue(SettingsKey::PostgresPort, QString::number(database.pgPort));
        settings.setValue(SettingsKey::PostgresName, database.pgName);
        settings.setValue(SettingsKey::PostgresUser, database.pgUser);
        store = createTicketStore(settings.databaseConfig());
        form = std::make_unique<TFormCTPrint>(settings, *store, printer.device, noExitCodes());
        statistics =
            std::make_unique<TFormXiaoShouSum>(*store, form->shopName(), printer.device, noExitCodes());
        // Qt drops this connection when either window is destroyed, so their teardown needs no
        // disconnect.
        QObject::connect(form.get(), &TFormCTPrint::statisticsRequested, statistics.get(),
                         &TFormXiaoShouSum::showOrRaise);
    }

    // Looks a widget up by object name and type. findChild() gives null when nothing matches and
    // the callers use the result at once, so both must fit a widget in that window.
    template <typename Widget = QLineEdit> Widget* child(QWidget* window, const char* name) const
    {
        return window->findChild<Widget*>(QString::fromLatin1(name));
    }

    // Drives the desk as its user would: the plate goes into Edit4, then the button is clicked.
    // Nothing is returned; the outcome is read from the message boxes, the text left in Edit4, the
    // print log and the stored rows.
    void issue(const QString& plate)
    {
        child(form.get(), "Edit4")->setText(plate);
        QTest::mouseClick(child<QAbstractButton>(form.get(), "FlatSpeedButton2"), Qt::LeftButton);
    }

    // Runs the statistics for any plate and returns the text of FlatEdit1, which the tests compare
    // with the number of stored tickets: "1" after one issue, "2" after two.
    QString runStatistics()
    {
        child(statistics.get(), "FlatEdit2")->setText(u"%"_qs);
        QTest::mouseClick(child<QAbstractButton>(statistics.get(), "FlatSpeedButton2"), Qt::LeftButton);
        return child(statistics.get(), "FlatEdit1")->text();
    }
};

// A fast stop disconnects the clients and rolls back their open transactions. A smart stop would
// wait for the desk to close its connection, which it keeps open during these tests.
void stopServer()
{
    PgTestDatabase::runPgCtl({u"stop"_qs, u"-m"_qs, u"fast"_qs});
}

void startServer()
{
    PgTestDatabase::runPgCtl({u"start"_qs});
}
} // namespace

class TestPgDesk : public QObject
{
    Q_OBJECT

private slots:
    // A skip in initTestCase() skips the test functions as well, so they can rely on both a server
    // and pg_ctl being there.
    void initTestCase()
    {
        const QString missing = PgTestDatabase::missingServer();
        if (!missing.isEmpty()) {
            QSKIP(qPrintable(missing));
        }
        if (PgTestDatabase::pgCtl().isEmpty()) {
            QSKIP("CTPRINT_TEST_PG_CTL is unset: the server cannot be stopped and started");
        }
        installFontSubstitutes();
        setApplicationTitle(u"Ctprint"_qs);
        // Nobody is there to click a message box, so they are answered by default and the tests
        // read afterwards what was shown.
        MessageBox::setAnswerAllByDefault(true);
        m_db = std::make_unique<PgTestDatabase>();
    }

    void init()
    {
        m_db->recreateTicketTable();
        // Taking the messages also empties the list, so a box left over from the previous test is
        // not counted in the next one.
        MessageBox::takeShown();
    }

    void cleanup()
    {
        // A failed test must not leave the server down for the next one.
        QProcess status;
        // pg_ctl status exits with 0 while the server runs and with another code when it does not.
        // If the program cannot be run at all, no start is attempted.
        status.start(PgTestDatabase::pgCtl(), {u"status"_qs});
        if (status.waitForFinished() && status.exitCode() != 0) {
            startServer();
        }
    }

    void cleanupTestCase() { m_db.reset(); }

    // Two boxes are expected at two moments: one from building the desk, one from showing the
    // form. Taking the messages in between lets each count be checked as 1 on its own.
    void deskStartsWhileServerIsDown()
    {
        stopServer();
        PgDesk desk(m_db->config());
        auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"Error"_qs);
        QCOMPARE(shown[0].text, u"提示：数据库连接出错！"_qs);

        desk.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(desk.form.get()));
        shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(u"Connection refused"_qs), qPrintable(shown[0].text));
        // The provider's text is shown to the user, so it must not carry the password along.
        QVERIFY(!shown[0].text.contains(m_db->config().password));

        // Back again: the next issue connects, opens the table and stores the ticket.
        startServer();
        desk.issue(u"京A1"_qs);
        QVERIFY(MessageBox::takeShown().isEmpty());
        QCOMPARE(plates(m_db->storedTickets()), QStringList{u"京A1"_qs});
        QCOMPARE(desk.runStatistics(), u"1"_qs);
    }

    // One desk lives through the whole outage: a ticket before it, a failed issue and a failed
    // statistics run during it, and the same plate again afterwards, without the windows or the
    // store being rebuilt.
    void serverRestartsUnderRunningDesk()
    {
        PgDesk desk(m_db->config());
        desk.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(desk.form.get()));
        desk.statistics->showOrRaise();
        QVERIFY(MessageBox::takeShown().isEmpty());
        desk.issue(u"京A1"_qs);
        QCOMPARE(desk.runStatistics(), u"1"_qs);

        stopServer();
        desk.issue(u"京A2"_qs);
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        // The plate stays in the field after a failure, so the user can press the button again
        // without retyping it.
        QCOMPARE(desk.child(desk.form.get(), "Edit4")->text(), u"京A2"_qs);
        // The first job belongs to 京A1. The second was begun for 京A2 but must stay unfinished,
        // since its ticket could not be stored.
        QCOMPARE(desk.printed->jobs.size(), 2);
        QVERIFY(!desk.printed->jobs[1].finished);
        desk.runStatistics();
        QCOMPARE(MessageBox::takeShown().size(), 1);

        startServer();
        desk.issue(u"京A2"_qs);
        QVERIFY(MessageBox::takeShown().isEmpty());
        QVERIFY(desk.child(desk.form.get(), "Edit4")->text().isEmpty());
        // 京A2 was issued twice but is listed once: the failed attempt left no row that the second
        // one could double.
        QCOMPARE(plates(m_db->storedTickets()), (QStringList{u"京A1"_qs, u"京A2"_qs}));
        QCOMPARE(desk.runStatistics(), u"2"_qs);
    }

    // Covers the worst moment for an outage: the hook stops the server inside the click made by
    // issue(), after the receipt is drawn and before the ticket is committed.
    void serverStopsBetweenStagingAndCommit()
    {
        PgDesk desk(m_db->config());
        desk.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(desk.form.get()));
        QVERIFY(MessageBox::takeShown().isEmpty());
        // The receipt is drawn and the row staged when the server goes away.
        desk.printer.log->onFinishDrawing = [] {
            stopServer();
        };
        desk.issue(u"京B1"_qs);
        // Without clearing the hook, the second issue would stop the server again.
        desk.printer.log->onFinishDrawing = {};

        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // When the connection breaks around a commit, the client cannot know whether the server
        // carried it out, so the message says "may have been stored" and sends the user to the
        // statistics.
        QVERIFY2(shown[0].text.startsWith(u"The ticket may have been stored"_qs), qPrintable(shown[0].text));
        QVERIFY(shown[0].text.contains(u"check the statistics"_qs));
        QCOMPARE(desk.printer.finishedJobs(), 0);
        QCOMPARE(desk.child(desk.form.get(), "Edit4")->text(), u"京B1"_qs);

        startServer();
        // The stop rolled back the open transaction, so the table is empty and issuing the plate
        // again gives one row, not two.
        QVERIFY(m_db->storedTickets().isEmpty());
        desk.issue(u"京B1"_qs);
        QVERIFY(MessageBox::takeShown().isEmpty());
        QCOMPARE(desk.printer.finishedJobs(), 1);
        QCOMPARE(plates(m_db->storedTickets()), QStringList{u"京B1"_qs});
    }

    // The reverse case: the database works but the printer refuses the job. The user sees the
    // printer's own text, the row of 京C2 is gone, 京C1 from before is untouched, and the plate
    // stays in the field.
    void refusedReceiptRemovesItsRow()
    {
        PgDesk desk(m_db->config());
        desk.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(desk.form.get()));
        desk.issue(u"京C1"_qs);
        desk.printer.log->handOverFailure = u"Destination \"pos58\" is not accepting jobs."_qs;
        desk.issue(u"京C2"_qs);
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, desk.printer.log->handOverFailure);
        QCOMPARE(plates(m_db->storedTickets()), QStringList{u"京C1"_qs});
        QCOMPARE(desk.child(desk.form.get(), "Edit4")->text(), u"京C2"_qs);
    }

private:
    // Created once both skip checks have passed and shared by the tests; init() gives each of them
    // a fresh table.
    std::unique_ptr<PgTestDatabase> m_db;
};

QTEST_MAIN(TestPgDesk)
#include "tst_pg_desk.moc"
