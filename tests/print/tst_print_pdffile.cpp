#include "core/Error.h"
#include "gui/Fonts.h"
#include "print/PdfFileTarget.h"
#include "print/PrintTargetFactory.h"
#include "print/PrinterLineDevice.h"
#ifndef Q_OS_WIN
#include "print/cups/CupsPrinterTarget.h"
#endif
#include "support/PdfTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QStringList receiptFiles(const QString& directory)
{
    return QDir(directory).entryList({u"*.pdf"_qs}, QDir::Files, QDir::Name);
}

QStringList allFiles(const QString& directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void printLine(PrinterLineDevice& device, const QString& line)
{
    PrintJob job(device);
    device.writeLine(line);
    job.handOver();
}
} // namespace

class TestPrintPdffile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void surfaceDrawsAtPrinterResolution();
    void filesSortInPrintOrder();
    void sameTimeNeverOverwrites();
    void abortedJobLeavesNoFile();
    void missingFolderIsCreated();
    void unusableFolderFailsAtOpen_data();
    void unusableFolderFailsAtOpen();
    void factoryChoosesByFolder();
};

void TestPrintPdffile::initTestCase()
{
    installFontSubstitutes();
}

void TestPrintPdffile::surfaceDrawsAtPrinterResolution()
{
    QTemporaryDir dir;
    PdfFileTarget target(dir.path());
    const auto surface = target.beginJob();

    // 48 mm and 297 mm at 1200 dpi.
    QCOMPARE(surface->printableWidth(), 2267);
    QCOMPARE(surface->printableHeight(), 14033);
    QCOMPARE(surface->textExtent(QString()), QSize(0, 0));

    for (const int points : {8, 9, 10, 12, 16}) {
        surface->setFontPointSize(points);
        // A point is 1200/72 device pixels; a font's line height is a little more than its size.
        const int em = points * 1200 / 72;
        const int height = surface->characterHeight();
        QVERIFY2(height > em && height < em * 3 / 2, qPrintable(QString::number(height)));
        QCOMPARE(surface->textExtent(u"停车卷"_qs).height(), height);
        QCOMPARE(surface->textExtent(u"  "_qs).height(), height);
        QVERIFY(surface->textExtent(u"  "_qs).width() > 0);
        // Chinese characters are about one em wide each.
        const int width = surface->textExtent(u"停车卷"_qs).width();
        QVERIFY2(width >= 3 * em * 9 / 10 && width <= 3 * em * 11 / 10, qPrintable(QString::number(width)));
    }
    surface->abort();
}

void TestPrintPdffile::filesSortInPrintOrder()
{
    QTemporaryDir dir;
    PrinterLineDevice device(std::make_unique<PdfFileTarget>(dir.path()));
    const QStringList plates{u"京A00001"_qs, u"京A00002"_qs, u"京A00003"_qs, u"京A00004"_qs};
    for (const QString& plate : plates) {
        printLine(device, plate);
    }

    const QStringList files = receiptFiles(dir.path());
    QCOMPARE(files.size(), plates.size());
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    for (qsizetype i = 0; i < files.size(); ++i) {
        QVERIFY2(files[i].startsWith(u"receipt-"_qs), qPrintable(files[i]));
        QCOMPARE(PdfTools::text(dir.filePath(files[i])).trimmed(), plates[i]);
    }
    QCOMPARE(allFiles(dir.path()), files);
}

void TestPrintPdffile::sameTimeNeverOverwrites()
{
    // Two desks writing into one folder within the same millisecond.
    QTemporaryDir dir;
    const auto clock = [] {
        return QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC);
    };
    PrinterLineDevice first(std::make_unique<PdfFileTarget>(dir.path(), clock));
    PrinterLineDevice second(std::make_unique<PdfFileTarget>(dir.path(), clock));

    const QStringList lines{u"first 1"_qs, u"second 1"_qs, u"first 2"_qs, u"second 2"_qs};
    for (const QString& line : lines) {
        printLine(line.startsWith(u"first"_qs) ? first : second, line);
    }

    const QStringList files = receiptFiles(dir.path());
    QCOMPARE(files.size(), lines.size());
    QVERIFY2(files.first().startsWith(u"receipt-20240501T083000.000Z-"_qs), qPrintable(files.first()));
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    for (qsizetype i = 0; i < files.size(); ++i) {
        QCOMPARE(PdfTools::text(dir.filePath(files[i])).trimmed(), lines[i]);
    }
}

void TestPrintPdffile::abortedJobLeavesNoFile()
{
    QTemporaryDir dir;
    PrinterLineDevice device(std::make_unique<PdfFileTarget>(dir.path()));
    try {
        PrintJob job(device);
        device.writeLine(u"cut short"_qs);
        throw Error(u"failure while printing"_qs);
    } catch (const Error&) {
    }
    QCOMPARE(allFiles(dir.path()), QStringList());

    printLine(device, u"next"_qs);
    QCOMPARE(receiptFiles(dir.path()).size(), 1);
}

void TestPrintPdffile::missingFolderIsCreated()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"receipts/desk 1"_qs);
    PrinterLineDevice device(std::make_unique<PdfFileTarget>(folder));
    printLine(device, u"停车卷"_qs);

    const QStringList files = receiptFiles(folder);
    QCOMPARE(files.size(), 1);
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    QCOMPARE(PdfTools::text(QDir(folder).filePath(files.first())).trimmed(), u"停车卷"_qs);
}

void TestPrintPdffile::unusableFolderFailsAtOpen_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("failureStart");

    // A file stands where the folder should be, or the folder exists but takes no files (even
    // from root).
    QTest::newRow("file in the way") << u"blocker/receipts"_qs << u"Cannot create the receipt folder "_qs;
#ifndef Q_OS_WIN
    // Linux's /proc takes no files, whoever writes; Windows has no such folder.
    QTest::newRow("read-only folder")
        << u"/proc/self"_qs << u"Cannot write receipts to the folder \"/proc/self\": "_qs;
#endif
}

void TestPrintPdffile::unusableFolderFailsAtOpen()
{
    QFETCH(QString, folder);
    QFETCH(QString, failureStart);

    QTemporaryDir dir;
    QFile blocker(dir.filePath(u"blocker"_qs));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    PrinterLineDevice device(std::make_unique<PdfFileTarget>(QDir(dir.path()).filePath(folder)));
    QString failure;
    try {
        device.open();
    } catch (const Error& e) {
        failure = e.message();
    }
    QVERIFY2(failure.startsWith(failureStart), qPrintable(failure));
    QVERIFY(!device.isOpen());
}

void TestPrintPdffile::factoryChoosesByFolder()
{
    QTemporaryDir dir;
    PrinterConfig config;
    config.pdfDirectory = dir.path();
    QVERIFY(dynamic_cast<PdfFileTarget*>(createPrintTarget(config).get()));
#ifndef Q_OS_WIN
    // Without a folder, CUPS; Windows' spooler target is checked with the spooler.
    config.pdfDirectory.clear();
    QVERIFY(dynamic_cast<CupsPrinterTarget*>(createPrintTarget(config).get()));
#endif
}

QTEST_MAIN(TestPrintPdffile)
#include "tst_print_pdffile.moc"
