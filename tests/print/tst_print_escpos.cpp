// The driverless receipt printer: each receipt drawn at 203 dpi and sent as ESC/POS raster strips
// to a device file or a network printer, read back with a decoder of the commands.

#include "app/Error.h"
#include "app/Settings.h"
#include "gui/Fonts.h"
#include "print/EscPosPrinterTarget.h"
#include "print/PdfFileTarget.h"
#include "print/PrintTargetFactory.h"
#include "print/PrinterLineDevice.h"
#include "print/PrinterPort.h"
#include "print/RasterJobSurface.h"
#include "print/ReceiptIncomplete.h"
#include "stats/StatisticsReceipt.h"
#include "stats/TicketRows.h"
#include "support/ErrorOf.h"
#include "support/EscPosDecoder.h"
#include "support/EscPosListener.h"
#include "support/FileBytes.h"
#include "support/Ocr.h"
#include "support/PdfTools.h"
#include "support/TicketPrinting.h"
#include "support/TicketTexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using Cut = PrinterConfig::Cut;
Q_DECLARE_METATYPE(PrinterConfig::Cut)
Q_DECLARE_METATYPE(EscPosListener::Behaviour)

namespace {
const QString Shop = u"澄岚酒店"_qs;
const TicketRecord Ticket{u"1208"_qs, u"京A12345"_qs, u"王芳"_qs, u"2024-05-01"_qs, u"08:30:15"_qs};
const QByteArray StatusRequest("\x10\x04\x04");

PrinterConfig printerAt(const QString& device, int dots = 384, Cut cut = Cut::None)
{
    PrinterConfig config;
    config.device = device;
    config.dots = dots;
    config.cut = cut;
    return config;
}

// Prints the ticket on the printer; the error's message, empty when it printed.
QString printTicket(const PrinterConfig& config)
{
    PrinterLineDevice device(createPrintTarget(config));
    return errorOf([&] { printTicketReceipt(device, Shop, Ticket); });
}

// The ticket's receipt through a plain file standing for the printer's device.
QByteArray ticketJob(int dots = 384, Cut cut = Cut::None)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"lp0"_qs);
    QFile(file).open(QIODevice::WriteOnly);
    const QString failure = printTicket(printerAt(file, dots, cut));
    if (!failure.isEmpty()) {
        qWarning("%s", qPrintable(failure));
    }
    return fileBytes(file);
}

bool isInk(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

QPoint firstInk(const QImage& image)
{
    int top = -1;
    int left = image.width();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isInk(image, x, y)) {
                top = top < 0 ? y : top;
                left = std::min(left, x);
            }
        }
    }
    return {left, top};
}

// The first page of the PDF at the receipt printer's resolution, in gray.
QImage rasterisedPdf(const QString& pdf, const QString& prefix)
{
    QProcess::execute(u"pdftoppm"_qs,
                      {u"-r"_qs, u"203"_qs, u"-gray"_qs, u"-singlefile"_qs, u"-f"_qs, u"1"_qs, pdf, prefix});
    return QImage(prefix + u".pgm"_qs);
}

// Writes into a FIFO whose reader takes `bytes` and goes away.
struct ShortReader
{
    explicit ShortReader(const QString& fifo, qint64 bytes)
        : thread([fifo, bytes] {
            // Opened without waiting for the writer, and made small before the writer comes, so
            // that the receipt cannot all wait in the pipe.
            const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
            fcntl(reader, F_SETPIPE_SZ, 4096);
            fcntl(reader, F_SETFL, 0);
            qint64 left = bytes;
            char chunk[512];
            // Until the writer comes a read finds the end of the stream.
            for (int wait = 0; left > 0 && wait < 1000;) {
                const ssize_t count = ::read(reader, chunk, std::min<qint64>(left, sizeof chunk));
                if (count < 0 || (count == 0 && left < bytes)) {
                    break;
                }
                if (count == 0) {
                    ++wait;
                    QThread::msleep(5);
                }
                left -= count;
            }
            ::close(reader);
        })
    {}
    ~ShortReader() { thread.join(); }
    std::thread thread;
};
} // namespace

class TestPrintEscpos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }
    void jobIsResetStripsFeedAndCut_data();
    void jobIsResetStripsFeedAndCut();
    void rollIsAsLongAsItsLines();
    void ticketMatchesPdfReceipt();
    void ticketReadsBackLineByLine();
    void networkPrinterGetsTheDeviceJob();
    void paperStatus_data();
    void paperStatus();
    void unreachablePrinter_data();
    void unreachablePrinter();
    void printerStopsPartWay_data();
    void printerStopsPartWay();
    void printerGoneBeforeTheReceiptTookNothing();
    void settingsNameThePrinter_data();
    void settingsNameThePrinter();
    void settingsProblemFailsEachJob();
    void longStatisticsReceiptArrivesWholeInStrips();
    void factoryOrder();
};

void TestPrintEscpos::jobIsResetStripsFeedAndCut_data()
{
    QTest::addColumn<int>("dots");
    QTest::addColumn<Cut>("cut");
    QTest::addColumn<QByteArray>("cutCommand");

    QTest::newRow("58 mm, no cutter") << 384 << Cut::None << QByteArray();
    QTest::newRow("58 mm, partial cut") << 384 << Cut::Partial << QByteArray("\x1dV\x42\x00", 4);
    QTest::newRow("80 mm, full cut") << 576 << Cut::Full << QByteArray("\x1dV\x41\x00", 4);
    QTest::newRow("80 mm, no cutter") << 576 << Cut::None << QByteArray();
}

void TestPrintEscpos::jobIsResetStripsFeedAndCut()
{
    QFETCH(int, dots);
    QFETCH(Cut, cut);
    QFETCH(QByteArray, cutCommand);

    const EscPosPaper paper = decodeEscPos(ticketJob(dots, cut));
    QVERIFY2(paper.error.isEmpty(), qPrintable(paper.error));
    // A plain file cannot answer, so it is not asked for its paper status.
    const int strips = int(paper.stripRows.size());
    QVERIFY(strips >= 3);
    QCOMPARE(paper.commands,
             u"@"_qs + QString(strips, u'v') + u"J"_qs + (cutCommand.isEmpty() ? u""_qs : u"V"_qs));
    for (int i = 0; i < strips; ++i) {
        QCOMPARE(paper.stripBytes[i], dots / 8);
        // Full strips but the last.
        QVERIFY(paper.stripRows[i] <= 256);
        if (i + 1 < strips) {
            QCOMPARE(paper.stripRows[i], 256);
        }
    }
    QCOMPARE(paper.image.width(), dots);
    QCOMPARE(paper.feeds, QList<int>{96});
    QCOMPARE(paper.cuts, cutCommand.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{cutCommand});
    // The text is laid out on the printer's own width: wider paper, same ticket height.
    QVERIFY2(paper.rasterRows > 600 && paper.rasterRows < 900, qPrintable(QString::number(paper.rasterRows)));
}

void TestPrintEscpos::rollIsAsLongAsItsLines()
{
    // Three thousand lines at 10 points: on a page they would break many times; on the roll each
    // advances by its height plus 2 and the image ends with the last line.
    RasterJobSurface measure(nullptr, 384, Cut::None);
    measure.setFontPointSize(10);
    const int lineHeight = measure.characterHeight();
    QCOMPARE(measure.printableHeight(), RasterJobSurface::RollHeight);

    QTemporaryDir dir;
    const QString file = dir.filePath(u"roll"_qs);
    QFile(file).open(QIODevice::WriteOnly);
    PrinterLineDevice device(std::make_unique<EscPosPrinterTarget>(printerAt(file)));
    constexpr int Lines = 3000;
    {
        PrintJob job(device);
        device.setSize(10);
        for (int i = 0; i < Lines; ++i) {
            device.writeLine(u"停车卷 %1"_qs.arg(i));
        }
        job.handOver();
    }
    const EscPosPaper paper = decodeEscPos(fileBytes(file));
    QVERIFY2(paper.error.isEmpty(), qPrintable(paper.error));
    QCOMPARE(paper.rasterRows, (Lines - 1) * (lineHeight + 2) + lineHeight);
    // Every line whole, also where it crosses from one strip into the next.
    const QList<InkBand> bands = inkBands(paper.image);
    QCOMPARE(bands.size(), Lines);
    for (const InkBand& band : bands) {
        QCOMPARE(band.height(), bands.first().height());
    }
    QCOMPARE(paper.stripRows.size(), (paper.rasterRows + 255) / 256);
}

void TestPrintEscpos::ticketMatchesPdfReceipt()
{
    QTemporaryDir dir;
    {
        PrinterLineDevice pdf(std::make_unique<PdfFileTarget>(dir.path()));
        printTicketReceipt(pdf, Shop, Ticket);
    }
    const QStringList pdfs = QDir(dir.path()).entryList({u"*.pdf"_qs});
    QCOMPARE(pdfs.size(), 1);
    const QImage page = rasterisedPdf(dir.filePath(pdfs.first()), dir.filePath(u"page"_qs));
    QVERIFY(!page.isNull());
    const QImage paper = decodeEscPos(ticketJob()).image;
    // The same lines of ink, each the same height, at the same distance from the one before: the
    // line advance's 2 pixels are device pixels, 2/203 inch here and 2/1200 in the PDF, so the
    // roll grows by 5/3 pixel a line more than the page.
    const QPoint paperInk = firstInk(paper);
    const QPoint pageInk = firstInk(page);
    const QList<InkBand> paperLines = inkBands(paper);
    const QList<InkBand> pageLines = inkBands(page);
    QCOMPARE(paperLines.size(), ticketPdfLines(Shop, Ticket).size());
    QCOMPARE(pageLines.size(), paperLines.size());
    // The written lines that hold ink, counted from 1.
    const QList<int> inkLines{3, 4, 7, 9, 11, 14, 16, 18, 19, 20, 21};
    for (qsizetype i = 1; i < paperLines.size(); ++i) {
        const int paperStep = paperLines[i].top - paperLines[i - 1].top;
        const int pageStep = pageLines[i].top - pageLines[i - 1].top;
        const double extra = (inkLines[i] - inkLines[i - 1]) * 2 * (1 - 203.0 / 1200);
        QVERIFY2(std::abs(paperStep - pageStep - extra) <= 2,
                 qPrintable(u"line %1: %2 / %3"_qs.arg(i).arg(paperStep).arg(pageStep)));
        QVERIFY2(std::abs(paperLines[i].height() - pageLines[i].height()) <= 2,
                 qPrintable(QString::number(i)));
    }

    // Each line aligned on its first ink row and the receipt's left edge, its dots match the page's
    // within a pixel either way (antialiased edges fall either side of the threshold).
    const auto inkNear = [](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (image.rect().contains(x + dx, y + dy) && isInk(image, x + dx, y + dy)) {
                    return true;
                }
            }
        }
        return false;
    };
    qint64 inkDots = 0;
    qint64 unmatched = 0;
    for (qsizetype i = 0; i < paperLines.size(); ++i) {
        const int height = std::max(paperLines[i].height(), pageLines[i].height());
        const QPoint shift(pageInk.x() - paperInk.x(), pageLines[i].top - paperLines[i].top);
        for (int y = paperLines[i].top; y < paperLines[i].top + height; ++y) {
            for (int x = 0; x < paper.width(); ++x) {
                const QPoint onPage = QPoint(x, y) + shift;
                const bool paperInkHere = paper.rect().contains(x, y) && isInk(paper, x, y);
                const bool pageInkHere = page.rect().contains(onPage) && isInk(page, onPage.x(), onPage.y());
                inkDots += paperInkHere;
                unmatched += (paperInkHere && !inkNear(page, onPage.x(), onPage.y())) ||
                             (pageInkHere && !inkNear(paper, x, y));
            }
        }
    }
    qInfo("%lld of %lld ink dots without a match on the PDF page", unmatched, inkDots);
    QVERIFY(inkDots > 3000);
    QVERIFY2(unmatched * 100 <= inkDots * 6, qPrintable(u"%1 of %2"_qs.arg(unmatched).arg(inkDots)));
}

void TestPrintEscpos::ticketReadsBackLineByLine()
{
    const QImage paper = decodeEscPos(ticketJob()).image;
    // Eleven lines hold ink (the rest are spaces), the larger sizes taller.
    const QList<InkBand> lines = inkBands(paper);
    QCOMPARE(lines.size(), ticketPdfLines(Shop, Ticket).size());
    QVERIFY(lines[1].height() > lines[3].height()); // 停车卷 at 16 points, 车牌号 at 12
    QVERIFY(lines[3].height() > lines[5].height()); // 注：... at 10

    if (!hasOcr()) {
        QSKIP("tesseract is not installed (tesseract-ocr, tesseract-ocr-chi-sim)");
    }
    QTemporaryDir dir;
    const QStringList read = ocrLines(paper, dir.path());
    // The lines with text, in order; the recogniser misreads a character here and there (rare ones
    // such as 岚 most), so each line must come back at least half right and all of them mostly.
    const QStringList expected{Shop,
                               u"停车卷"_qs,
                               u"房间号:1208"_qs,
                               u"车牌号:京A12345"_qs,
                               u"服务员:王芳"_qs,
                               u"注：打票后一小时内有效"_qs,
                               u"盖章有效"_qs,
                               u"时间:2024-05-0108:30:15"_qs};
    qsizetype at = 0;
    int characters = 0;
    int recognised = 0;
    for (const QString& line : expected) {
        int best = 0;
        qsizetype bestAt = -1;
        for (qsizetype i = at; i < read.size(); ++i) {
            int same = 0;
            for (const QChar c : line) {
                same += read[i].contains(c);
            }
            if (same > best) {
                best = same;
                bestAt = i;
            }
        }
        QVERIFY2(bestAt >= 0 && best * 2 >= line.size(), qPrintable(line + u" not read"_qs));
        at = bestAt + 1;
        characters += int(line.size());
        recognised += best;
    }
    QVERIFY2(recognised * 100 >= characters * 85, qPrintable(u"%1 of %2"_qs.arg(recognised).arg(characters)));
}

void TestPrintEscpos::networkPrinterGetsTheDeviceJob()
{
    EscPosListener printer(EscPosListener::Behaviour::Capture);
    QCOMPARE(printTicket(printerAt(printer.address())), QString());
    QVERIFY(printer.waitForEnded(1));
    // The status request first, then exactly the job the device file gets.
    QCOMPARE(printer.received(), StatusRequest + ticketJob());
}

void TestPrintEscpos::paperStatus_data()
{
    QTest::addColumn<EscPosListener::Behaviour>("behaviour");
    QTest::addColumn<QString>("failure");

    QTest::newRow("paper present") << EscPosListener::Behaviour::AnswerReady << QString();
    QTest::newRow("no answer: taken as ready") << EscPosListener::Behaviour::Capture << QString();
    QTest::newRow("paper out") << EscPosListener::Behaviour::AnswerPaperOut << u"打印机缺纸"_qs;
}

void TestPrintEscpos::paperStatus()
{
    QFETCH(EscPosListener::Behaviour, behaviour);
    QFETCH(QString, failure);

    EscPosListener printer(behaviour);
    PrinterLineDevice device(createPrintTarget(printerAt(printer.address())));
    QElapsedTimer clock;
    clock.start();
    // The answer is known when the job begins, before anything of the receipt exists.
    QCOMPARE(errorOf([&] { device.open(); }), failure);
    QVERIFY2(clock.elapsed() < PrinterPort::StatusMilliseconds + 1000,
             qPrintable(QString::number(clock.elapsed())));
    if (failure.isEmpty()) {
        writeTicketReceipt(device, Shop, Ticket);
        device.handOver();
        QVERIFY(printer.waitForEnded(1));
        QCOMPARE(printer.received(), StatusRequest + ticketJob());
    } else {
        QVERIFY(!device.isOpen());
        QVERIFY(printer.waitForEnded(1));
        QCOMPARE(printer.received(), StatusRequest);
    }
}

void TestPrintEscpos::unreachablePrinter_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("failure");

    QTest::newRow("refused") << EscPosListener::refusingAddress() << u" refused the connection"_qs;
    QTest::newRow("never answers") << u"never"_qs << u" did not answer within 3 seconds"_qs;
    QTest::newRow("no such device") << u"/dev/usb/lp9"_qs << u"\"/dev/usb/lp9\" is not there"_qs;
    // Root may write anywhere but to a read-only attribute of the kernel.
    QTest::newRow("no permission") << u"denied"_qs << u"must be in the lp group"_qs;
    QTest::newRow("FIFO nobody reads") << u"fifo"_qs << u"is not connected"_qs;
    QTest::newRow("bad address") << u"socket://printer:port"_qs << u"is no network printer's address"_qs;
}

void TestPrintEscpos::unreachablePrinter()
{
    QFETCH(QString, device);
    QFETCH(QString, failure);

    QTemporaryDir dir;
    std::unique_ptr<EscPosListener> silent;
    if (device == u"never") {
        silent = std::make_unique<EscPosListener>(EscPosListener::Behaviour::NeverAccept);
        device = silent->address();
    } else if (device == u"denied") {
        device = dir.filePath(u"lp0"_qs);
        QFile(device).open(QIODevice::WriteOnly);
        QFile::setPermissions(device, QFileDevice::ReadOwner);
        if (geteuid() == 0) {
            device = u"/sys/kernel/uevent_seqnum"_qs;
        }
    } else if (device == u"fifo") {
        device = dir.filePath(u"fifo"_qs);
        QCOMPARE(mkfifo(QFile::encodeName(device).constData(), 0600), 0);
    }

    QElapsedTimer clock;
    clock.start();
    const QString message = printTicket(printerAt(device));
    QVERIFY2(message.contains(failure), qPrintable(message));
    QVERIFY2(message.contains(device), qPrintable(message));
    // A dead printer keeps the desk waiting a few seconds at most.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

void TestPrintEscpos::printerStopsPartWay_data()
{
    QTest::addColumn<bool>("network");
    QTest::newRow("network printer closes") << true;
    QTest::newRow("device reader goes away") << false;
}

void TestPrintEscpos::printerStopsPartWay()
{
    QFETCH(bool, network);

    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"lp0"_qs);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EscPosListener listener(EscPosListener::Behaviour::CloseAfter, 1000);
    std::unique_ptr<ShortReader> reader;
    if (!network) {
        reader = std::make_unique<ShortReader>(fifo, 1000);
        // The device must have its reader when it is opened.
        QTest::qWait(100);
    }
    PrinterLineDevice device(createPrintTarget(printerAt(network ? listener.address() : fifo)));
    QString message;
    bool incomplete = false;
    try {
        printTicketReceipt(device, Shop, Ticket);
    } catch (const ReceiptIncomplete& error) {
        incomplete = true;
        message = error.message();
    } catch (const Error& error) {
        message = error.message();
    }
    QVERIFY2(incomplete, qPrintable(message));
    QVERIFY2(message.contains(u"the receipt may be incomplete"_qs), qPrintable(message));
    QVERIFY2(message.contains(u"of %1 bytes"_qs.arg(ticketJob().size())), qPrintable(message));
    QVERIFY(!device.isOpen());
}

void TestPrintEscpos::printerGoneBeforeTheReceiptTookNothing()
{
    // The device is there when the job begins and gone when the receipt is handed over: none of
    // it left, so the hand-over is a plain refusal (the desk then takes the ticket's row away).
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"lp0"_qs);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    PrinterLineDevice device(createPrintTarget(printerAt(fifo)));
    device.open();
    writeTicketReceipt(device, Shop, Ticket);
    device.finishDrawing();
    ::close(reader);

    QString message;
    try {
        device.handOver();
    } catch (const ReceiptIncomplete& error) {
        QFAIL(qPrintable(u"taken for a receipt cut short: "_qs + error.message()));
    } catch (const Error& error) {
        message = error.message();
    }
    QCOMPARE(message, u"The receipt printer \"%1\" did not take the receipt: Broken pipe"_qs.arg(fifo));
    QVERIFY(!device.isOpen());
}

void TestPrintEscpos::settingsNameThePrinter_data()
{
    QTest::addColumn<QStringList>("lines"); // of the [Printer] section
    QTest::addColumn<QString>("device");    // "DIR/" stands for the settings file's folder
    QTest::addColumn<int>("dots");
    QTest::addColumn<Cut>("cut");
    QTest::addColumn<QString>("problem"); // the start of it

    QTest::newRow("nothing set: CUPS") << QStringList() << QString() << 384 << Cut::None << QString();
    QTest::newRow("USB, 80 mm, partial cut")
        << QStringList{u"Device=/dev/usb/lp0"_qs, u"Dots=576"_qs, u"Cut=partial"_qs} << u"/dev/usb/lp0"_qs
        << 576 << Cut::Partial << QString();
    QTest::newRow("network, cut in capitals")
        << QStringList{u"Device=socket://192.168.1.50:9100"_qs, u"Cut=FULL"_qs}
        << u"socket://192.168.1.50:9100"_qs << 384 << Cut::Full << QString();
    QTest::newRow("relative device path")
        << QStringList{u"Device=lp0"_qs} << u"DIR/lp0"_qs << 384 << Cut::None << QString();
    QTest::newRow("dots not a whole byte")
        << QStringList{u"Device=/dev/usb/lp0"_qs, u"Dots=385"_qs} << u"/dev/usb/lp0"_qs << 384 << Cut::None
        << u"Printer/Dots in the settings file"_qs;
    QTest::newRow("dots no number") << QStringList{u"Dots=wide"_qs} << QString() << 384 << Cut::None
                                    << u"Printer/Dots in the settings file"_qs;
    QTest::newRow("unknown cut") << QStringList{u"Cut=sometimes"_qs} << QString() << 384 << Cut::None
                                 << u"Printer/Cut in the settings file"_qs;
}

void TestPrintEscpos::settingsNameThePrinter()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, device);
    QFETCH(int, dots);
    QFETCH(Cut, cut);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QFile file(dir.filePath(u"ctprint.ini"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((u"[Printer]\n"_qs + lines.join(u'\n') + u'\n').toUtf8());
    file.close();

    const PrinterConfig config = Settings(file.fileName()).printerConfig();
    QCOMPARE(config.device, QString(device).replace(u"DIR/"_qs, dir.path() + u'/'));
    QCOMPARE(config.dots, dots);
    QCOMPARE(config.cut, cut);
    QVERIFY2(problem.isEmpty() ? config.problem.isEmpty() : config.problem.startsWith(problem),
             qPrintable(config.problem));
    QVERIFY(config.pdfDirectory.isEmpty());
}

void TestPrintEscpos::settingsProblemFailsEachJob()
{
    PrinterConfig config = printerAt(u"/dev/usb/lp0"_qs);
    config.problem = u"Printer/Dots is wrong"_qs;
    PrinterLineDevice device(createPrintTarget(config));
    QCOMPARE(errorOf([&] { device.open(); }), config.problem);
    QCOMPARE(errorOf([&] { device.open(); }), config.problem);
}

void TestPrintEscpos::longStatisticsReceiptArrivesWholeInStrips()
{
    DayRows tickets;
    for (int i = 0; i < 300; ++i) {
        tickets.rowIds.append(i + 1);
        tickets.tickets.append({QString::number(1000 + i), u"京A%1"_qs.arg(i, 5, 10, QChar(u'0')), u"王芳"_qs,
                                u"2024-05-01"_qs, QTime(8, 0).addSecs(i * 60).toString(u"HH:mm:ss"_qs)});
    }
    EscPosListener printer(EscPosListener::Behaviour::Capture);
    PrinterLineDevice device(createPrintTarget(printerAt(printer.address())));
    printStatisticsReceipt(device, Shop, u"2024-05-01"_qs, u"300"_qs, TicketRows(u"ADOQuery1"_qs, tickets));
    QVERIFY(printer.waitForEnded(1));

    const EscPosPaper paper = decodeEscPos(printer.received());
    QVERIFY2(paper.error.isEmpty(), qPrintable(paper.error));
    QCOMPARE(paper.statusRequests, 1);
    QCOMPARE(paper.commands.count(u'@'), 1);
    QCOMPARE(paper.commands.count(u'J'), 1);
    QVERIFY(paper.stripRows.size() > 100);
    QCOMPARE(paper.stripRows.size(), (paper.rasterRows + 255) / 256);
    for (const int rows : paper.stripRows) {
        QVERIFY(rows <= 256);
    }
    // The heading's five lines, four per ticket, the rule, the total and four dots: all there.
    QCOMPARE(inkBands(paper.image).size(), 5 + 4 * 300 + 6);
}

void TestPrintEscpos::factoryOrder()
{
    PrinterConfig config = printerAt(u"/dev/usb/lp0"_qs);
    QVERIFY(dynamic_cast<EscPosPrinterTarget*>(createPrintTarget(config).get()));
    QTemporaryDir dir;
    config.pdfDirectory = dir.path();
    QVERIFY(dynamic_cast<PdfFileTarget*>(createPrintTarget(config).get()));
}

QTEST_MAIN(TestPrintEscpos)
#include "tst_print_escpos.moc"
