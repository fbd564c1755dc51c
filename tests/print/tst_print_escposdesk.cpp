// The desk window issuing tickets on a network receipt printer (a listener on 127.0.0.1) over a
// real SQLCipher file: what the printer gets, what the error box says, what the store keeps.

#include "core/Settings.h"
#include "desk/UnitCTPrint.h"
#include "gui/MessageBox.h"
#include "print/PrintTargetFactory.h"
#include "print/PrinterLineDevice.h"
#include "store/TicketStoreFactory.h"
#include "support/EscPosDecoder.h"
#include "support/EscPosListener.h"
#include "support/KeyedSqlite.h"
#include "support/NoExitCodes.h"
#include "support/StoreShortcuts.h"
#include "support/TicketTexts.h"
#include "support/WindowTests.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(EscPosListener::Behaviour)

namespace {
using Behaviour = EscPosListener::Behaviour;

// A desk whose settings name the receipt printer at `device`.
struct PrinterDesk
{
    QTemporaryDir dir;
    Settings settings{dir.filePath(u"ctprint.ini"_qs)};
    std::unique_ptr<TicketStore> store;
    std::unique_ptr<PrinterLineDevice> printer;
    std::unique_ptr<TFormCTPrint> form;

    explicit PrinterDesk(const QString& device)
    {
        settings.setValue(SettingsKey::DatabasePassword, u"escpos desk key"_qs);
        settings.setValue(SettingsKey::PrinterDevice, device);
        createTicketDatabase(settings.databaseConfig());
        store = createTicketStore(settings.databaseConfig());
        printer = std::make_unique<PrinterLineDevice>(createPrintTarget(settings.printerConfig()));
        // As the desk program has it.
        printer->handOverOnPrinterThread();
        printer->setEventPump([] { QCoreApplication::processEvents(); });
        form = std::make_unique<TFormCTPrint>(settings, *store, *printer, noExitCodes());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        MessageBox::takeShown();
    }

    QLineEdit* edit(const char* name) const { return form->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    // Types the plate and clicks "打印小票"; returns the texts of the boxes it showed once the
    // printer has answered.
    QStringList issue(const QString& plate)
    {
        clickIssue(plate);
        waitUntilPrinted();
        return shownTexts();
    }

    // The same without waiting for the printer: the texts of the boxes shown so far.
    QStringList startIssue(const QString& plate)
    {
        clickIssue(plate);
        return shownTexts();
    }

    void clickIssue(const QString& plate)
    {
        edit("Edit2")->setText(u"1208"_qs);
        edit("Edit4")->setText(plate);
        edit("Edit6")->setText(u"王芳"_qs);
        QTest::mouseClick(form->findChild<QAbstractButton*>(u"FlatSpeedButton2"_qs), Qt::LeftButton);
    }

    void waitUntilPrinted() const { QTRY_VERIFY_WITH_TIMEOUT(!printer->isBusy(), 60000); }

    static QStringList shownTexts()
    {
        QStringList texts;
        for (const MessageBox::Shown& shown : MessageBox::takeShown()) {
            texts << shown.text;
        }
        return texts;
    }

    QStringList storedPlates() const { return plates(dayQuery(*store, u"%"_qs, u"%"_qs)); }
};
} // namespace

class TestPrintEscposdesk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareWindowTests(); }
    void cleanup() { MessageBox::takeShown(); }

    void ticketArrivesAndIsStored();
    void printerFaults_data();
    void printerFaults();
    void secondIssueWhilePrinterIsReachedIsRefused();
    void deskGoesOnWhileReceiptGoesOut();
};

void TestPrintEscposdesk::ticketArrivesAndIsStored()
{
    EscPosListener listener(Behaviour::AnswerReady);
    PrinterDesk desk(listener.address());
    QCOMPARE(desk.issue(u"京A12345"_qs), QStringList());
    QVERIFY(listener.waitForEnded(1));

    const EscPosPaper paper = decodeEscPos(listener.received());
    QVERIFY2(paper.error.isEmpty(), qPrintable(paper.error));
    QVERIFY2(paper.commands.startsWith(u"S@vvv"_qs), qPrintable(paper.commands));
    QCOMPARE(inkBands(paper.image).size(), 11);
    QCOMPARE(desk.storedPlates(), QStringList{u"京A12345"_qs});
    QVERIFY(desk.edit("Edit4")->text().isEmpty());
}

void TestPrintEscposdesk::printerFaults_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<bool>("refusing");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stored");

    // Nothing stored when the printer fails the job at its start; a receipt cut short part-way
    // may be in the guest's hand, so its row stays and the attendant is told to look.
    QTest::newRow("refuses connections")
        << Behaviour::Capture << true << u" refused the connection"_qs << false;
    QTest::newRow("never answers") << Behaviour::NeverAccept << false
                                   << u" did not answer within 3 seconds"_qs << false;
    QTest::newRow("out of paper") << Behaviour::AnswerPaperOut << false << u"打印机缺纸."_qs << false;
    QTest::newRow("closes mid-receipt")
        << Behaviour::CloseAfter << false
        << u"so the receipt may be incomplete; the ticket is stored: check the receipt before issuing it again."_qs
        << true;
}

void TestPrintEscposdesk::printerFaults()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(bool, refusing);
    QFETCH(QString, message);
    QFETCH(bool, stored);

    EscPosListener listener(behaviour, 2000);
    PrinterDesk desk(refusing ? EscPosListener::refusingAddress() : listener.address());
    QElapsedTimer clock;
    clock.start();
    const QStringList shown = desk.issue(u"沪B22222"_qs);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(message), qPrintable(shown[0]));
    QCOMPARE(desk.storedPlates(), stored ? QStringList{u"沪B22222"_qs} : QStringList());
    // The fields keep their text in every case, for another try.
    QCOMPARE(desk.edit("Edit4")->text(), u"沪B22222"_qs);
    QCOMPARE(desk.edit("Edit2")->text(), u"1208"_qs);
}

void TestPrintEscposdesk::secondIssueWhilePrinterIsReachedIsRefused()
{
    // While the desk waits for a silent printer its timers run; a second issue started from one
    // must not begin a second job.
    EscPosListener listener(Behaviour::NeverAccept);
    PrinterDesk desk(listener.address());
    QStringList secondShown;
    QTimer::singleShot(500, [&] { secondShown = desk.startIssue(u"粤C33333"_qs); });
    const QStringList firstShown = desk.issue(u"沪B22222"_qs);
    QCOMPARE(secondShown, QStringList{u"Printing in progress."_qs});
    QCOMPARE(firstShown.size(), 1);
    QVERIFY2(firstShown[0].contains(u" did not answer within 3 seconds"_qs), qPrintable(firstShown[0]));
    QVERIFY(desk.storedPlates().isEmpty());
}

void TestPrintEscposdesk::deskGoesOnWhileReceiptGoesOut()
{
    // A printer that takes the ticket for a few seconds, as a slow one prints it.
    EscPosListener listener(Behaviour::SlowSmall, 8000);
    PrinterDesk desk(listener.address());
    QCOMPARE(desk.startIssue(u"沪B22222"_qs), QStringList());
    QVERIFY(desk.printer->isBusy());
    QCOMPARE(desk.storedPlates(), QStringList{u"沪B22222"_qs});
    // Ready for the next ticket while this one's receipt goes out.
    QVERIFY(desk.edit("Edit4")->text().isEmpty());
    QVERIFY(desk.edit("Edit2")->hasFocus());

    // Meanwhile the clock goes on, and a second ticket is refused at once, touching nothing.
    const QString time = desk.edit("Edit7")->text();
    QTRY_VERIFY_WITH_TIMEOUT(desk.edit("Edit7")->text() != time, 3000);
    QVERIFY(desk.printer->isBusy());
    QCOMPARE(desk.startIssue(u"粤C33333"_qs), QStringList{u"Printing in progress."_qs});
    QCOMPARE(desk.edit("Edit4")->text(), u"粤C33333"_qs);

    desk.waitUntilPrinted();
    QCOMPARE(PrinterDesk::shownTexts(), QStringList());
    QCOMPARE(desk.storedPlates(), QStringList{u"沪B22222"_qs});
    QVERIFY(listener.waitForEnded(1));
    QCOMPARE(inkBands(decodeEscPos(listener.received()).image).size(), 11);
    // What the attendant typed meanwhile stays for the next try.
    QCOMPARE(desk.edit("Edit4")->text(), u"粤C33333"_qs);
}

QTEST_MAIN(TestPrintEscposdesk)
#include "tst_print_escposdesk.moc"
