// A ticket's exit code on paper: its QR code read back from the raster the receipt printer gets and
// from the PDF receipt rasterised, at the printer's 203 dpi and above, with the serial's line.

#include "exitcheck/TicketSigner.h"
#include "gui/Fonts.h"
#include "print/EscPosPrinterTarget.h"
#include "print/PdfFileTarget.h"
#include "print/PrinterLineDevice.h"
#include "print/RasterJobSurface.h"
#include "receipts/TicketReceipt.h"
#include "support/EscPosDecoder.h"
#include "support/FileBytes.h"
#include "support/Ocr.h"
#include "support/PdfTools.h"
#include "support/QrReadBack.h"
#include "support/TicketTexts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QtMath>

#include <cmath>
#include <optional>

namespace {
const QString Shop = u"澄岚酒店"_qs;
const TicketRecord Ticket{u"1208"_qs, u"京A12345"_qs, u"王芳"_qs, u"2026-12-18"_qs, u"09:30:12"_qs};
const QDateTime ReprintedAt(QDate(2026, 12, 18), QTime(10, 5, 0));

enum class Paper
{
    Raster,   // the receipt printer's job, decoded
    PdfPages, // the PDF receipt, rasterised
};

} // namespace
Q_DECLARE_METATYPE(Paper)

namespace {
// The code the desk signs for the ticket with this serial.
TicketExitCode exitCodeOf(qint64 serial)
{
    ExitCodeConfig config;
    config.enabled = true;
    config.deskId = u"7"_qs;
    config.currentKeyId = u"K1"_qs;
    config.keys.insert(u"K1"_qs, QByteArray(32, '\x5a'));
    return {serial, TicketSigner(config).codeFor(serial, Ticket)};
}

void writeReceipt(PrinterLineDevice& device, bool reprint, const std::optional<TicketExitCode>& code)
{
    PrintJob job(device);
    if (reprint) {
        writeReprintReceipt(device, Shop, Ticket, ReprintedAt, code);
    } else {
        writeTicketReceipt(device, Shop, Ticket, code);
    }
    job.handOver();
}

// The receipt printer's job for the receipt, through a plain file standing for its device.
QByteArray rasterJob(int dots, bool reprint, const std::optional<TicketExitCode>& code)
{
    QTemporaryDir dir;
    PrinterConfig config;
    config.device = dir.filePath(u"lp0"_qs);
    config.dots = dots;
    QFile(config.device).open(QIODevice::WriteOnly);
    PrinterLineDevice device(std::make_unique<EscPosPrinterTarget>(config));
    writeReceipt(device, reprint, code);
    return fileBytes(config.device);
}

// The PDF receipt's file in the folder.
QString pdfReceipt(const QString& folder, bool reprint, const std::optional<TicketExitCode>& code)
{
    {
        PrinterLineDevice device(std::make_unique<PdfFileTarget>(folder));
        writeReceipt(device, reprint, code);
    }
    const QStringList pdfs = QDir(folder).entryList({u"*.pdf"_qs});
    return pdfs.size() == 1 ? QDir(folder).filePath(pdfs.first()) : QString();
}

QImage rasterised(const QString& pdf, int dpi)
{
    const QString prefix = pdf + u"-page"_qs;
    QProcess::execute(u"pdftoppm"_qs, {u"-r"_qs, QString::number(dpi), u"-gray"_qs, u"-singlefile"_qs,
                                       u"-f"_qs, u"1"_qs, HostTools::path(pdf), HostTools::path(prefix)});
    return QImage(prefix + u".pgm"_qs);
}

// The ticket's text lines in order, as pdftotext reads them, with the lines of the reprint and the
// code where they are printed.
QStringList expectedLines(bool reprint, const std::optional<TicketExitCode>& code)
{
    QStringList lines = ticketPdfLines(Shop, Ticket);
    const qsizetype afterTime = lines.indexOf(u"时间:2026-12-18 09:30:12"_qs) + 1;
    QStringList added;
    if (reprint) {
        added << reprintLine(ReprintedAt);
    }
    if (code) {
        added << serialLine(code->serial);
    }
    for (qsizetype i = 0; i < added.size(); ++i) {
        lines.insert(afterTime + i, added[i]);
    }
    return lines;
}
} // namespace

class TestPrintExitcode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }
    void codeReadsBack_data();
    void codeReadsBack();
    void withoutCodeNoSerialNorCode_data();
    void withoutCodeNoSerialNorCode();
};

void TestPrintExitcode::codeReadsBack_data()
{
    QTest::addColumn<Paper>("paper");
    QTest::addColumn<int>("dots"); // the roll's, or the rasterised page's dpi
    QTest::addColumn<bool>("reprint");
    QTest::addColumn<qint64>("serial");

    QTest::newRow("58 mm printer, ticket") << Paper::Raster << 384 << false << qint64(123);
    QTest::newRow("58 mm printer, reprint") << Paper::Raster << 384 << true << qint64(123);
    QTest::newRow("58 mm printer, ten-digit serial") << Paper::Raster << 384 << false << qint64(9876543210);
    QTest::newRow("80 mm printer, ticket") << Paper::Raster << 576 << false << qint64(1);
    QTest::newRow("PDF at 203 dpi, ticket") << Paper::PdfPages << 203 << false << qint64(123);
    QTest::newRow("PDF at 203 dpi, reprint") << Paper::PdfPages << 203 << true << qint64(45678);
    QTest::newRow("PDF at 300 dpi, ticket") << Paper::PdfPages << 300 << false << qint64(9876543210);
    QTest::newRow("PDF at 300 dpi, reprint") << Paper::PdfPages << 300 << true << qint64(1);
}

void TestPrintExitcode::codeReadsBack()
{
    QFETCH(Paper, paper);
    QFETCH(int, dots);
    QFETCH(bool, reprint);
    QFETCH(qint64, serial);

    const TicketExitCode code = exitCodeOf(serial);
    QTemporaryDir dir;
    QImage image;
    int dpi = RasterJobSurface::Resolution;
    if (paper == Paper::Raster) {
        const EscPosPaper decoded = decodeEscPos(rasterJob(dots, reprint, code));
        QVERIFY2(decoded.error.isEmpty(), qPrintable(decoded.error));
        image = decoded.image;
    } else {
        dpi = dots;
        const QString pdf = pdfReceipt(dir.path(), reprint, code);
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(PdfTools::lines(pdf), expectedLines(reprint, code));
        image = rasterised(pdf, dpi);
        QVERIFY(!image.isNull());
    }

    const QList<QrSymbol> symbols = readQrCodes(image);
    QCOMPARE(symbols.size(), 1);
    const QrSymbol& symbol = symbols.first();
    QCOMPARE(symbol.text, code.payload);
    // Three printer dots a module, whole dots on the printer's own raster.
    const double moduleDots = symbol.moduleSize * RasterJobSurface::Resolution / dpi;
    qInfo("version %d, %d modules of %.2f dots, %.1f mm wide without the quiet zone", symbol.version(),
          symbol.modules(), moduleDots, symbol.box.width() * 25.4 / dpi);
    if (paper == Paper::Raster) {
        QCOMPARE(symbol.moduleSize, double(PrinterLineDevice::CodeModuleDots));
        QCOMPARE(symbol.box.width(), symbol.modules() * PrinterLineDevice::CodeModuleDots);
    } else {
        QVERIFY2(moduleDots >= 2.9 && moduleDots <= 3.3, qPrintable(QString::number(moduleDots)));
    }
    QVERIFY2(symbol.version() >= 1 && symbol.version() <= 4, qPrintable(QString::number(symbol.version())));
    // Square, but for a rasteriser's grey edge.
    QVERIFY2(std::abs(symbol.box.height() - symbol.box.width()) <= (paper == Paper::Raster ? 0 : 1),
             qPrintable(u"%1 x %2"_qs.arg(symbol.box.width()).arg(symbol.box.height())));
    // Centred on the paper's printed width, with four modules of blank paper around it.
    const int module = qCeil(symbol.moduleSize);
    QVERIFY(blankAround(image, symbol.box, 4 * module - 1));
    if (paper == Paper::Raster) {
        QVERIFY2(std::abs(symbol.box.center().x() - dots / 2) <= module,
                 qPrintable(QString::number(symbol.box.center().x())));
    }

    // Below the serial's line, above the closing dots.
    const QList<InkBand> bands = inkBands(image);
    qsizetype codeBand = -1;
    for (qsizetype i = 0; i < bands.size(); ++i) {
        if (bands[i].top == symbol.box.top()) {
            codeBand = i;
        }
    }
    QVERIFY(codeBand > 0);
    QCOMPARE(bands[codeBand].bottom, symbol.box.bottom());
    QCOMPARE(bands.size() - 1 - codeBand, 3);
    if (paper == Paper::Raster) {
        if (!hasOcr()) {
            QSKIP("tesseract is not installed (tesseract-ocr, tesseract-ocr-chi-sim)");
        }
        // The serial's line, read back from the band right above the code.
        const InkBand line = bands[codeBand - 1];
        const QImage serialLineImage = image.copy(0, line.top - 10, image.width(), line.height() + 20);
        QCOMPARE(ocrLines(serialLineImage, dir.path()), QStringList{serialLine(serial).remove(u' ')});
    }
}

void TestPrintExitcode::withoutCodeNoSerialNorCode_data()
{
    QTest::addColumn<bool>("reprint");

    QTest::newRow("ticket") << false;
    QTest::newRow("reprint") << true;
}

void TestPrintExitcode::withoutCodeNoSerialNorCode()
{
    QFETCH(bool, reprint);

    // No code: the ticket's lines alone, and nothing on the paper scans.
    const QByteArray job = rasterJob(384, reprint, std::nullopt);
    const QImage paper = decodeEscPos(job).image;
    QVERIFY(readQrCodes(paper).isEmpty());
    QCOMPARE(inkBands(paper).size(), expectedLines(reprint, std::nullopt).size());
    QVERIFY(job != rasterJob(384, reprint, exitCodeOf(123)));
    QTemporaryDir dir;
    const QString pdf = pdfReceipt(dir.path(), reprint, std::nullopt);
    QCOMPARE(PdfTools::lines(pdf), expectedLines(reprint, std::nullopt));
    QVERIFY(readQrCodes(rasterised(pdf, 203)).isEmpty());
}

QTEST_MAIN(TestPrintExitcode)
#include "tst_print_exitcode.moc"
