#include "core/Error.h"
#include "core/Settings.h"
#include "desk/UnitCTPrint.h"
#include "gui/Fonts.h"
#include "gui/MessageBox.h"
#include "print/PrinterLineDevice.h"
#include "print/cups/CupsPrinterTarget.h"
#include "store/TicketStoreFactory.h"
#include "support/ErrorOf.h"
#include "support/NoExitCodes.h"
#include "support/PdfTools.h"
#include "support/StoreShortcuts.h"
#include "support/TicketPrinting.h"
#include "support/TicketTexts.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

// Printing on a real CUPS scheduler: scripts/services/cups.sh starts one with a 58 mm receipt
// queue that writes each job to a PDF file and is the default destination. The tests change
// queues and defaults through the CUPS command-line tools and put everything back afterwards.
namespace {
const QString ShopName = u"阳光大酒店"_qs;
const QString NoDefaultPrinter = u"There is no default printer currently selected"_qs;
const QString ExtraQueuePrefix = u"ctprint58-"_qs;

struct Command
{
    int exitCode = -1;
    QString output;
};

Command run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

QStringList destinations()
{
    return run(u"lpstat"_qs, {u"-e"_qs}).output.split(u'\n', Qt::SkipEmptyParts);
}

TicketRecord ticketFor(const QString& plate)
{
    return {u"8101"_qs, plate, u"张三"_qs, u"2024-05-01"_qs, u"08:30:00"_qs};
}

QStringList expectedLines(const TicketRecord& ticket)
{
    return ticketPdfLines(ShopName, ticket);
}

QStringList leftoverPrintFiles()
{
    return QDir(QDir::tempPath()).entryList({u"ctprint-*.pdf"_qs}, QDir::Files);
}

// Titles of the jobs a queue still holds.
QStringList heldJobTitles(const QString& queue)
{
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    QStringList titles;
    for (int i = 0; i < count; ++i) {
        titles.append(QString::fromUtf8(jobs[i].title));
    }
    cupsFreeJobs(count, jobs);
    return titles;
}

struct CupsPrinter
{
    CupsPrinter()
    {
        auto owned = std::make_unique<CupsPrinterTarget>();
        target = owned.get();
        device = std::make_unique<PrinterLineDevice>(std::move(owned));
    }

    void printTicket(const QString& plate) { printTicketReceipt(*device, ShopName, ticketFor(plate)); }

    CupsPrinterTarget* target;
    std::unique_ptr<PrinterLineDevice> device;
};

// The desk window printing on the CUPS default, over a real SQLCipher file.
struct CupsDesk
{
    QTemporaryDir dir;
    Settings settings{dir.filePath(u"ctprint.ini"_qs)};
    CupsPrinter printer;
    std::unique_ptr<TicketStore> store;
    std::unique_ptr<TFormCTPrint> form;

    CupsDesk()
    {
        settings.setValue(SettingsKey::DatabasePassword, u"cups desk"_qs);
        createTicketDatabase(settings.databaseConfig());
        store = createTicketStore(settings.databaseConfig());
        form = std::make_unique<TFormCTPrint>(settings, *store, *printer.device, noExitCodes());
        form->show();
    }

    QLineEdit* edit(const char* name) const { return form->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    TicketRecord typeAndIssue(const QString& plate)
    {
        edit("Edit2")->setText(u"8101"_qs);
        edit("Edit4")->setText(plate);
        edit("Edit6")->setText(u"张三"_qs);
        const TicketRecord ticket{u"8101"_qs, plate, u"张三"_qs, edit("Edit3")->text(),
                                  edit("Edit7")->text()};
        QTest::mouseClick(form->findChild<QAbstractButton*>(u"FlatSpeedButton2"_qs), Qt::LeftButton);
        return ticket;
    }

    QList<TicketRecord> stored() const
    {
        return dayQuery(*createTicketStore(settings.databaseConfig()), u"%"_qs, u"%"_qs);
    }
};
} // namespace

class TestPrintCups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void ticketArrivesOnTheDefaultQueue();
    void longReceiptContinuesOnANewPage();
    void laterDefaultDoesNotMoveReceipts();
    void noSchedulerIsNoDefaultPrinter();
    void noDefaultDestination();
    void defaultThatIsNotInstalled();
    void queueWithoutPageIsNotValid();
    void rejectingQueueFailsThePrint();
    void vanishedDestinationFailsThePrint();
    void stoppedQueueHoldsTheJob();
    void deskTicketArrivesAndIsStored();
    void deskPrintFailureStoresNothing_data();
    void deskPrintFailureStoresNothing();

private:
    // Adds a receipt queue of our own next to the main one and returns the file it prints to.
    QString addQueue(const QString& name, const QStringList& driver);
    void makeDefault(const QString& queue);
    // Waits until the queue has printed everything it was given.
    bool waitUntilPrinted(const QString& queue);

    QString m_queue;
    QString m_output;
    QString m_outputDir;
    QString m_ppd;
};

void TestPrintCups::initTestCase()
{
    m_queue = qEnvironmentVariable("CTPRINT_TEST_CUPS_QUEUE");
    m_output = qEnvironmentVariable("CTPRINT_TEST_CUPS_OUTPUT");
    m_outputDir = qEnvironmentVariable("CTPRINT_TEST_CUPS_OUTPUT_DIR");
    m_ppd = qEnvironmentVariable("CTPRINT_TEST_CUPS_PPD");
    if (m_queue.isEmpty()) {
        QSKIP("CTPRINT_TEST_CUPS_QUEUE is not set: start the test printer with scripts/services/cups.sh "
              "start ENVFILE and source ENVFILE (scripts/test.sh does both)");
    }
    QVERIFY(!m_output.isEmpty() && !m_outputDir.isEmpty() && !m_ppd.isEmpty());
    installFontSubstitutes();
    MessageBox::setAnswerAllByDefault(true);
    QCOMPARE(run(u"lpstat"_qs, {u"-d"_qs}).output.trimmed(), u"system default destination: "_qs + m_queue);
}

void TestPrintCups::init()
{
    QFile::remove(m_output);
}

void TestPrintCups::cleanup()
{
    cupsSetServer(nullptr);
    qunsetenv("PRINTER");
    MessageBox::takeShown();
    run(u"cancel"_qs, {u"-a"_qs, m_queue});
    run(u"cupsaccept"_qs, {m_queue});
    run(u"cupsenable"_qs, {m_queue});
    for (const QString& queue : destinations()) {
        if (queue.startsWith(ExtraQueuePrefix)) {
            run(u"lpadmin"_qs, {u"-x"_qs, queue});
        }
    }
    makeDefault(m_queue);
}

void TestPrintCups::cleanupTestCase()
{
    if (m_queue.isEmpty()) {
        return;
    }
    for (const QString& queue : destinations()) {
        QVERIFY2(!queue.startsWith(ExtraQueuePrefix), qPrintable(queue));
    }
    QCOMPARE(heldJobTitles(m_queue), QStringList());
    QCOMPARE(leftoverPrintFiles(), QStringList());
}

QString TestPrintCups::addQueue(const QString& name, const QStringList& driver)
{
    const QString output = QDir(m_outputDir).filePath(name + u".pdf"_qs);
    QFile::remove(output);
    const Command added =
        run(u"lpadmin"_qs, QStringList{u"-p"_qs, name, u"-E"_qs, u"-v"_qs, u"file://"_qs + output} + driver);
    if (added.exitCode != 0) {
        QTest::qFail(qPrintable(u"lpadmin: "_qs + added.output), __FILE__, __LINE__);
    }
    return output;
}

void TestPrintCups::makeDefault(const QString& queue)
{
    const Command made = run(u"lpadmin"_qs, {u"-d"_qs, queue});
    if (made.exitCode != 0) {
        QTest::qFail(qPrintable(u"lpadmin -d: "_qs + made.output), __FILE__, __LINE__);
    }
}

bool TestPrintCups::waitUntilPrinted(const QString& queue)
{
    // The scheduler needs a moment to run the job through its filters; this is no speed check.
    for (int i = 0; i < 600; ++i) {
        if (heldJobTitles(queue).isEmpty()) {
            return true;
        }
        QTest::qWait(100);
    }
    return false;
}

void TestPrintCups::ticketArrivesOnTheDefaultQueue()
{
    const QStringList filesBefore = leftoverPrintFiles();
    CupsPrinter printer;
    printer.printTicket(u"京A12345"_qs);
    QCOMPARE(printer.target->printerName(), m_queue);
    QVERIFY(waitUntilPrinted(m_queue));

    QCOMPARE(PdfTools::lines(m_output), expectedLines(ticketFor(u"京A12345"_qs)));
    QCOMPARE(PdfTools::pageCount(m_output), 1);
    // The queue's own 58 mm page.
    QCOMPARE(PdfTools::pageSize(m_output).width(), 164.4);
    // The layout used the queue's 48 mm printable width: nothing reaches the 5 mm margins.
    for (const PdfTools::Word& word : PdfTools::words(m_output)) {
        QVERIFY2(word.box.left() > 14.2 - 1 && word.box.right() < 150.2 + 1, qPrintable(word.text));
    }
    QCOMPARE(leftoverPrintFiles(), filesBefore);
}

void TestPrintCups::longReceiptContinuesOnANewPage()
{
    CupsPrinter printer;
    PrinterLineDevice& device = *printer.device;
    QStringList lines;
    for (int i = 1; i <= 100; ++i) {
        lines.append(u"第%1行 line %1"_qs.arg(i));
    }
    PrintJob job(device);
    device.setSize(10);
    for (const QString& line : lines) {
        device.writeLine(line);
    }
    job.handOver();
    QVERIFY(waitUntilPrinted(m_queue));

    QCOMPARE(PdfTools::pageCount(m_output), 2);
    // Every line arrives once, in order, across the page break.
    QCOMPARE(PdfTools::lines(m_output), lines);
    const QStringList firstPage = PdfTools::run(u"pdftotext"_qs, {u"-l"_qs, u"1"_qs, m_output, u"-"_qs})
                                      .split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(firstPage.size() > 50 && firstPage.size() < 90, qPrintable(QString::number(firstPage.size())));
}

void TestPrintCups::laterDefaultDoesNotMoveReceipts()
{
    CupsPrinter printer;
    printer.printTicket(u"京A00001"_qs);
    QVERIFY(waitUntilPrinted(m_queue));

    const QString second = ExtraQueuePrefix + u"second"_qs;
    const QString secondOutput = addQueue(second, {u"-P"_qs, m_ppd});
    makeDefault(second);
    QFile::remove(m_output);

    printer.printTicket(u"京A00002"_qs);
    QVERIFY(waitUntilPrinted(m_queue));
    QCOMPARE(PdfTools::lines(m_output), expectedLines(ticketFor(u"京A00002"_qs)));
    QVERIFY(!QFile::exists(secondOutput));

    // The new default is real: a device that starts now prints there.
    CupsPrinter later;
    later.printTicket(u"京A00003"_qs);
    QCOMPARE(later.target->printerName(), second);
    QVERIFY(waitUntilPrinted(second));
    QCOMPARE(PdfTools::lines(secondOutput), expectedLines(ticketFor(u"京A00003"_qs)));
}

void TestPrintCups::noSchedulerIsNoDefaultPrinter()
{
    CupsPrinter printer;
    cupsSetServer(QFile::encodeName(QDir::temp().filePath(u"ctprint-no-cupsd.sock"_qs)).constData());
    QCOMPARE(errorOf([&] { printer.printTicket(u"京A00001"_qs); }), NoDefaultPrinter);
    QVERIFY(!printer.device->isOpen());

    // Until a lookup succeeds, every job looks again.
    cupsSetServer(nullptr);
    printer.printTicket(u"京A00002"_qs);
    QCOMPARE(printer.target->printerName(), m_queue);
    QVERIFY(waitUntilPrinted(m_queue));
    QCOMPARE(PdfTools::lines(m_output), expectedLines(ticketFor(u"京A00002"_qs)));
}

void TestPrintCups::noDefaultDestination()
{
    // Removing the default queue leaves printers but no default.
    const QString gone = ExtraQueuePrefix + u"gone"_qs;
    addQueue(gone, {u"-P"_qs, m_ppd});
    makeDefault(gone);
    QCOMPARE(run(u"lpadmin"_qs, {u"-x"_qs, gone}).exitCode, 0);
    QCOMPARE(run(u"lpstat"_qs, {u"-d"_qs}).output.trimmed(), u"no system default destination"_qs);
    QVERIFY(destinations().contains(m_queue));

    CupsPrinter printer;
    QCOMPARE(errorOf([&] { printer.printTicket(u"京A00001"_qs); }), NoDefaultPrinter);
    QVERIFY(printer.target->printerName().isEmpty());

    makeDefault(m_queue);
    printer.printTicket(u"京A00002"_qs);
    QVERIFY(waitUntilPrinted(m_queue));
    QCOMPARE(PdfTools::lines(m_output), expectedLines(ticketFor(u"京A00002"_qs)));
}

void TestPrintCups::defaultThatIsNotInstalled()
{
    qputenv("PRINTER", (ExtraQueuePrefix + u"missing"_qs).toUtf8());
    CupsPrinter printer;
    QCOMPARE(errorOf([&] { printer.printTicket(u"京A00001"_qs); }), NoDefaultPrinter);
}

void TestPrintCups::queueWithoutPageIsNotValid()
{
    // A raw queue has no driver, so no page to lay the receipt out on.
    const QString raw = ExtraQueuePrefix + u"raw"_qs;
    const QString rawOutput = addQueue(raw, {u"-m"_qs, u"raw"_qs});
    makeDefault(raw);

    CupsPrinter printer;
    QCOMPARE(errorOf([&] { printer.printTicket(u"京A00001"_qs); }), u"Printer selected is not valid"_qs);
    QVERIFY(!printer.device->isOpen());
    QVERIFY(!QFile::exists(rawOutput));

    // The printer was found, so it stays bound; once it gets a driver it prints.
    makeDefault(m_queue);
    QCOMPARE(run(u"lpadmin"_qs, {u"-p"_qs, raw, u"-P"_qs, m_ppd}).exitCode, 0);
    printer.printTicket(u"京A00002"_qs);
    QCOMPARE(printer.target->printerName(), raw);
    QVERIFY(waitUntilPrinted(raw));
    QCOMPARE(PdfTools::lines(rawOutput), expectedLines(ticketFor(u"京A00002"_qs)));
}

void TestPrintCups::rejectingQueueFailsThePrint()
{
    const QStringList filesBefore = leftoverPrintFiles();
    CupsPrinter printer;
    QCOMPARE(run(u"cupsreject"_qs, {m_queue}).exitCode, 0);

    const QString failure = errorOf([&] { printer.printTicket(u"京A00001"_qs); });
    QVERIFY2(failure.contains(u"Destination \"%1\" is not accepting jobs."_qs.arg(m_queue)),
             qPrintable(failure));
    QVERIFY(!printer.device->isOpen());
    QCOMPARE(leftoverPrintFiles(), filesBefore);

    QCOMPARE(run(u"cupsaccept"_qs, {m_queue}).exitCode, 0);
    printer.printTicket(u"京A00002"_qs);
    QVERIFY(waitUntilPrinted(m_queue));
    QCOMPARE(PdfTools::lines(m_output), expectedLines(ticketFor(u"京A00002"_qs)));
}

void TestPrintCups::vanishedDestinationFailsThePrint()
{
    const QString second = ExtraQueuePrefix + u"vanishing"_qs;
    addQueue(second, {u"-P"_qs, m_ppd});
    makeDefault(second);
    CupsPrinter printer;
    printer.printTicket(u"京A00001"_qs);
    QVERIFY(waitUntilPrinted(second));

    makeDefault(m_queue);
    QCOMPARE(run(u"lpadmin"_qs, {u"-x"_qs, second}).exitCode, 0);

    // The bound printer is gone; the receipt does not silently go elsewhere.
    const QString failure = errorOf([&] { printer.printTicket(u"京A00002"_qs); });
    QVERIFY2(failure.startsWith(u"The printer %1 did not take the receipt: "_qs.arg(second)),
             qPrintable(failure));
    QVERIFY(!printer.device->isOpen());
    QCOMPARE(heldJobTitles(m_queue), QStringList());
    QVERIFY(!QFile::exists(m_output));
}

void TestPrintCups::stoppedQueueHoldsTheJob()
{
    QCOMPARE(run(u"cupsdisable"_qs, {m_queue}).exitCode, 0);
    CupsPrinter printer;
    printer.printTicket(u"京A00001"_qs);
    printer.printTicket(u"京A00002"_qs);

    // Accepted and held until the queue starts again: a success of the print.
    const QStringList titles = heldJobTitles(m_queue);
    QCOMPARE(titles.size(), 2);
    QVERIFY2(titles[0].startsWith(u"ctprint receipt "_qs), qPrintable(titles[0]));
    QVERIFY(titles[0] != titles[1]);
    QVERIFY(run(u"lpstat"_qs, {u"-o"_qs, m_queue}).output.contains(m_queue + u'-'));
    QVERIFY(!QFile::exists(m_output));
}

void TestPrintCups::deskTicketArrivesAndIsStored()
{
    CupsDesk desk;
    const TicketRecord ticket = desk.typeAndIssue(u"京A12345"_qs);
    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(desk.stored(), QList<TicketRecord>{ticket});
    QVERIFY(desk.edit("Edit4")->text().isEmpty());
    QVERIFY(waitUntilPrinted(m_queue));
    QCOMPARE(PdfTools::lines(m_output), ticketPdfLines(u"澄岚酒店"_qs, ticket));
    QCOMPARE(PdfTools::pageSize(m_output).width(), 164.4);
}

void TestPrintCups::deskPrintFailureStoresNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error");
    QTest::newRow("no scheduler") << u"no cupsd"_qs << NoDefaultPrinter + u'.';
    QTest::newRow("printers but no default") << u"no default"_qs << NoDefaultPrinter + u'.';
    QTest::newRow("queue rejects jobs")
        << u"rejecting"_qs << u"Destination \"%1\" is not accepting jobs."_qs.arg(m_queue);
}

void TestPrintCups::deskPrintFailureStoresNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, error);
    if (fault == u"no cupsd") {
        cupsSetServer(QFile::encodeName(QDir::temp().filePath(u"ctprint-no-cupsd.sock"_qs)).constData());
    } else if (fault == u"no default") {
        const QString gone = ExtraQueuePrefix + u"gone"_qs;
        addQueue(gone, {u"-P"_qs, m_ppd});
        makeDefault(gone);
        QCOMPARE(run(u"lpadmin"_qs, {u"-x"_qs, gone}).exitCode, 0);
    } else {
        QCOMPARE(run(u"cupsreject"_qs, {m_queue}).exitCode, 0);
    }

    CupsDesk desk;
    desk.typeAndIssue(u"沪B88888"_qs);
    const auto shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.endsWith(error), qPrintable(shown[0].text));
    QVERIFY(desk.stored().isEmpty());
    QCOMPARE(desk.edit("Edit2")->text(), u"8101"_qs);
    QCOMPARE(desk.edit("Edit4")->text(), u"沪B88888"_qs);
    QCOMPARE(desk.edit("Edit6")->text(), u"张三"_qs);
    QCOMPARE(heldJobTitles(m_queue), QStringList());
}

QTEST_MAIN(TestPrintCups)
#include "tst_print_cups.moc"
