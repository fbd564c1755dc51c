// The exit code through the desk's own issue and reprint over a real SQLCipher file: the ticket
// and its copy carry the code of the stored row, as the settings turn it on, and nothing else
// changes when they do not.

#include "core/Error.h"
#include "core/Settings.h"
#include "desk/TicketIssue.h"
#include "exitcheck/ExitCode.h"
#include "exitcheck/TicketSigner.h"
#include "gui/Fonts.h"
#include "print/EscPosPrinterTarget.h"
#include "print/PdfFileTarget.h"
#include "print/PrinterLineDevice.h"
#include "receipts/TicketReceipt.h"
#include "stats/TicketReprint.h"
#include "store/TicketStoreFactory.h"
#include "support/ErrorOf.h"
#include "support/FileBytes.h"
#include "support/PdfTools.h"
#include "support/PrivateSettings.h"
#include "support/QrReadBack.h"
#include "support/Settled.h"
#include "support/StoreShortcuts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString Shop = u"澄岚酒店"_qs;
const TicketRecord Ticket{u"1208"_qs, u"京A12345"_qs, u"王芳"_qs, u"2026-12-18"_qs, u"09:30:12"_qs};
const QDateTime ReprintedAt(QDate(2026, 12, 18), QTime(10, 5, 0));
const QByteArray Key =
    QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

// What the desk's settings file says about exit codes.
enum class Codes
{
    On,
    OffWithKey,  // turned off, a key still there
    NeverSet,    // nothing said: off
    OnWithoutKey // on, nothing to sign with
};

// The desk's issue and reprint over a real SQLCipher file, with the signer its settings make, printing
// PDF files or on a receipt printer's device file.
struct Desk
{
    explicit Desk(Codes codes, bool receiptPrinter = false)
        : settings(dir.filePath(u"ctprint.ini"_qs))
    {
        config.path = dir.filePath(u"data.db"_qs);
        config.password = u"k3y"_qs;
        createTicketDatabase(config);
        store = createTicketStore(config);
        if (codes != Codes::NeverSet) {
            settings.setValue(SettingsKey::ExitCode, codes == Codes::OffWithKey ? u"false"_qs : u"true"_qs);
            settings.setValue(SettingsKey::DeskId, u"7"_qs);
        }
        if (codes == Codes::On || codes == Codes::OffWithKey) {
            settings.setValue(SettingsKey::ExitKey, u"K1"_qs);
            settings.setValue(u"ExitKeys/K1", QString::fromLatin1(Key.toHex()));
        }
        signer = std::make_unique<TicketSigner>(settings.exitCodeConfig());
        if (receiptPrinter) {
            PrinterConfig printerConfig;
            printerConfig.device = dir.filePath(u"lp0"_qs);
            QFile(printerConfig.device).open(QIODevice::WriteOnly);
            printer =
                std::make_unique<PrinterLineDevice>(std::make_unique<EscPosPrinterTarget>(printerConfig));
        } else {
            printer = std::make_unique<PrinterLineDevice>(std::make_unique<PdfFileTarget>(receipts()));
        }
        issue = std::make_unique<TicketIssue>(*store, *printer, *signer);
        reprint = std::make_unique<TicketReprint>(*store, *printer, *signer);
    }

    QString receipts() const { return dir.filePath(u"receipts"_qs); }

    // The receipts printed so far, in print order.
    QStringList pdfs() const
    {
        QStringList paths;
        for (const QString& name : QDir(receipts()).entryList({u"*.pdf"_qs}, QDir::Files, QDir::Name)) {
            paths << QDir(receipts()).filePath(name);
        }
        return paths;
    }

    // What the receipt printer has been sent, and nothing of it from now on.
    QByteArray takeJob() const
    {
        const QString device = dir.filePath(u"lp0"_qs);
        const QByteArray job = fileBytes(device);
        QFile(device).open(QIODevice::WriteOnly | QIODevice::Truncate);
        return job;
    }

    QTemporaryDir dir;
    DatabaseConfig config;
    Settings settings;
    std::unique_ptr<TicketStore> store;
    std::unique_ptr<TicketSigner> signer;
    std::unique_ptr<PrinterLineDevice> printer;
    std::unique_ptr<TicketIssue> issue;
    std::unique_ptr<TicketReprint> reprint;
};

// The text of the one QR code on the PDF receipt's page, rasterised at the receipt printer's dpi.
QString scannedCode(const QString& pdf)
{
    const QString prefix = pdf + u"-page"_qs;
    QProcess::execute(u"pdftoppm"_qs, {u"-r"_qs, u"203"_qs, u"-gray"_qs, u"-singlefile"_qs,
                                       HostTools::path(pdf), HostTools::path(prefix)});
    const QList<QrSymbol> symbols = readQrCodes(QImage(prefix + u".pgm"_qs));
    return symbols.size() == 1 ? symbols.first().text : QString();
}

// The receipt printer's jobs of the ticket and then its copy written directly, without the desk, on
// one printer (each receipt starts in the size the one before left).
QList<QByteArray> plainJobs()
{
    QTemporaryDir dir;
    PrinterConfig config;
    config.device = dir.filePath(u"lp0"_qs);
    PrinterLineDevice device(std::make_unique<EscPosPrinterTarget>(config));
    QList<QByteArray> jobs;
    for (const bool reprint : {false, true}) {
        QFile(config.device).open(QIODevice::WriteOnly | QIODevice::Truncate);
        PrintJob job(device);
        if (reprint) {
            writeReprintReceipt(device, Shop, Ticket, ReprintedAt);
        } else {
            writeTicketReceipt(device, Shop, Ticket);
        }
        job.handOver();
        jobs << fileBytes(config.device);
    }
    return jobs;
}
} // namespace

Q_DECLARE_METATYPE(Codes)

class TestDeskExitcode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installFontSubstitutes();
        SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE();
    }

    void ticketAndReprintCarryTheRowsCode()
    {
        Desk desk(Codes::On);
        // Rows before it, so that the serial is no first row's 1 by chance.
        for (int i = 0; i < 4; ++i) {
            appendTicket(*desk.store, {u"1"_qs, u"沪B%1"_qs.arg(i), u"甲"_qs, Ticket.date, Ticket.time});
        }
        QVERIFY(settled::issue(*desk.issue, Shop, Ticket));
        const DayRows rows = desk.store->dayRows(u"%"_qs, Ticket.plate);
        QCOMPARE(rows.tickets, QList<TicketRecord>{Ticket});
        const qint64 rowId = rows.rowIds.first();
        settled::reprint(*desk.reprint, Shop, rowId, ReprintedAt);

        const QStringList pdfs = desk.pdfs();
        QCOMPARE(pdfs.size(), 2);
        const QString ticketCode = scannedCode(pdfs[0]);
        QCOMPARE(scannedCode(pdfs[1]), ticketCode);
        const std::optional<ExitCodeFields> fields = ExitCode::parse(ticketCode);
        QVERIFY2(fields, qPrintable(ticketCode));
        QCOMPARE(*fields, (ExitCodeFields{u"K1"_qs, u"7"_qs, rowId, Ticket.date, Ticket.time}));
        QVERIFY(ExitCode::macHolds(ticketCode, Key));
        // The serial printed under the last line of each: the time, and on the copy its reprint line.
        const QStringList ticketLines = PdfTools::lines(pdfs[0]);
        const QStringList copyLines = PdfTools::lines(pdfs[1]);
        QCOMPARE(ticketLines.mid(ticketLines.indexOf(u"时间:2026-12-18 09:30:12"_qs) + 1, 1),
                 QStringList{serialLine(rowId)});
        QCOMPARE(copyLines.mid(copyLines.indexOf(reprintLine(ReprintedAt)) + 1, 1),
                 QStringList{serialLine(rowId)});
    }

    void offPrintsTheReceiptAsBefore_data()
    {
        QTest::addColumn<Codes>("codes");

        QTest::newRow("turned off, a key there") << Codes::OffWithKey;
        QTest::newRow("never set") << Codes::NeverSet;
    }

    void offPrintsTheReceiptAsBefore()
    {
        QFETCH(Codes, codes);

        // Byte for byte the receipt printer's job of the receipts written without a code.
        Desk desk(codes, true);
        const QList<QByteArray> plain = plainJobs();
        QVERIFY(settled::issue(*desk.issue, Shop, Ticket));
        QCOMPARE(desk.takeJob(), plain[0]);
        settled::reprint(*desk.reprint, Shop, desk.store->dayRows(u"%"_qs, u"%"_qs).rowIds.first(),
                         ReprintedAt);
        QCOMPARE(desk.takeJob(), plain[1]);
    }

    void withoutKeyNothingIsStoredOrPrinted()
    {
        Desk desk(Codes::OnWithoutKey);
        appendTicket(*desk.store, Ticket);
        const qint64 rowId = desk.store->dayRows(u"%"_qs, u"%"_qs).rowIds.first();

        const QString failure = errorOf([&] { settled::issue(*desk.issue, Shop, Ticket); });
        QVERIFY2(failure.contains(u"exit key"_qs), qPrintable(failure));
        QCOMPARE(errorOf([&] { settled::reprint(*desk.reprint, Shop, rowId, ReprintedAt); }), failure);
        QCOMPARE(dayQuery(*desk.store, u"%"_qs, u"%"_qs), QList<TicketRecord>{Ticket});
        QVERIFY(desk.store->reprintCounts().isEmpty());
        QCOMPARE(desk.pdfs(), QStringList());
        QVERIFY(!desk.printer->isBusy());
    }
};

QTEST_MAIN(TestDeskExitcode)
#include "tst_desk_exitcode.moc"
