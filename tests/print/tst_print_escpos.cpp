// The driverless receipt printer: each receipt drawn at 203 dpi and sent as ESC/POS raster strips
// to a device file or a network printer, read back with a decoder of the commands.

#include "core/Error.h"
#include "core/Settings.h"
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
#include "support/Settled.h"
#include "support/TicketPrinting.h"
#include "support/TicketTexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using Cut = PrinterConfig::Cut;
Q_DECLARE_METATYPE(PrinterConfig::Cut)
Q_DECLARE_METATYPE(EscPosListener::Behaviour)

// How a job on a printer ends.
enum class Outcome
{
    FailsAtStart, // the job does not begin: nothing is drawn, nothing stored
    Refused,      // the hand-over fails and the printer took none of the receipt
    Incomplete,   // the hand-over fails after the printer took part of it
    Printed,
};
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(std::optional<quint8>)

namespace {
const QString Shop = u"澄岚酒店"_qs;
const TicketRecord Ticket{u"1208"_qs, u"京A12345"_qs, u"王芳"_qs, u"2024-05-01"_qs, u"08:30:15"_qs};
const QByteArray StatusRequest("\x10\x04\x04");
// Far beyond any bounded wait of the port: a wait that takes longer hangs.
constexpr int HangMilliseconds = 10000;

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

// printTicket() in a child process that runs as the user nobody; none when there is no such
// user.
std::optional<QString> printTicketAsNobody(const QString& device)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0) {
        return std::nullopt;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    int message[2];
    if (::pipe(message) != 0) {
        return u"no pipe to the child"_qs;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(message[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            ::_exit(1);
        }
        const QByteArray failure = printTicket(printerAt(device)).toUtf8();
        const bool written =
            ::write(message[1], failure.constData(), size_t(failure.size())) == failure.size();
        ::_exit(written ? 0 : 1);
    }
    ::close(message[1]);
    QByteArray failure;
    char chunk[512];
    for (ssize_t count; (count = ::read(message[0], chunk, sizeof chunk)) > 0;) {
        failure.append(chunk, count);
    }
    ::close(message[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return u"the child running as nobody failed"_qs;
    }
    return QString::fromUtf8(failure);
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

// The fewest characters to insert, delete or replace to turn one text into the other.
int editDistance(const QString& from, const QString& to)
{
    QList<int> row(to.size() + 1);
    for (qsizetype j = 0; j <= to.size(); ++j) {
        row[j] = int(j);
    }
    for (qsizetype i = 1; i <= from.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= to.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[to.size()];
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

// `lines` lines at 10 points, or the ticket when none.
void writeReceipt(PrinterLineDevice& device, int lines)
{
    if (lines == 0) {
        writeTicketReceipt(device, Shop, Ticket);
        return;
    }
    device.setSize(10);
    for (int i = 0; i < lines; ++i) {
        device.writeLine(u"停车卷 %1"_qs.arg(i));
    }
}

// The printer job of writeReceipt(lines), through a plain file standing for the printer's device.
QByteArray receiptJob(int lines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"lp0"_qs);
    QFile(file).open(QIODevice::WriteOnly);
    PrinterLineDevice device(createPrintTarget(printerAt(file)));
    device.open();
    writeReceipt(device, lines);
    device.handOver();
    return fileBytes(file);
}

// A two-way printer's device: the far end of a pseudo-terminal in raw mode. What was already
// waiting in it is there before the port opens it; the answer comes once the request has arrived.
struct TwoWayDevice
{
    TwoWayDevice(const QByteArray& waiting, const QByteArray& answer)
        : master(::posix_openpt(O_RDWR | O_NOCTTY))
    {
        ::grantpt(master);
        ::unlockpt(master);
        path = QString::fromLocal8Bit(::ptsname(master));
        termios raw{};
        ::tcgetattr(master, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master, TCSANOW, &raw);
        // The far end stays open throughout, so that the pseudo-terminal keeps what is written.
        keeper = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY);
        ::write(master, waiting.constData(), size_t(waiting.size()));
        // It reaches the far end a moment later.
        for (pollfd ready{keeper, POLLIN, 0};
             !waiting.isEmpty() && ::poll(&ready, 1, HangMilliseconds) == 0;) {
        }
        thread = std::thread([this, answer] {
            QByteArray request;
            for (pollfd ready{master, POLLIN, 0}; request.size() < StatusRequest.size();) {
                if (::poll(&ready, 1, HangMilliseconds) <= 0) {
                    return;
                }
                char byte = 0;
                if (::read(master, &byte, 1) == 1) {
                    request.append(byte);
                }
            }
            ::write(master, answer.constData(), size_t(answer.size()));
        });
    }
    ~TwoWayDevice()
    {
        thread.join();
        ::close(keeper);
        ::close(master);
    }
    int master;
    int keeper = -1;
    QString path;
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
    void oneWayPrinterIsNotAsked();
    void unreachablePrinter_data();
    void unreachablePrinter();
    void printerStopsPartWay_data();
    void printerStopsPartWay();
    void printerGoneBeforeTheReceiptTookNothing();
    void misbehavingPrinter_data();
    void misbehavingPrinter();
    void statusAnswerForms_data();
    void statusAnswerForms();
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
    int errors = 0;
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
        errors += editDistance(line, read[bestAt]);
    }
    // The character error rate, for comparing renderings of the raster.
    qInfo("OCR: %d of %d characters recognised, character error rate %.3f", recognised, characters,
          double(errors) / characters);
    QVERIFY2(recognised * 100 >= characters * 85, qPrintable(u"%1 of %2"_qs.arg(recognised).arg(characters)));
    // Two characters misread today: 岚, and the full-width colon read as ":".
    QVERIFY2(errors * 20 <= characters, qPrintable(u"%1 errors in %2"_qs.arg(errors).arg(characters)));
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

void TestPrintEscpos::oneWayPrinterIsNotAsked()
{
    // A plain file stands for a one-way port: it gets the receipt and no status request, and the
    // paper status says why there is none.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"lp0"_qs);
    QVERIFY(QFile(file).open(QIODevice::WriteOnly));
    PrinterLineDevice device(createPrintTarget(printerAt(file)));
    printTicketReceipt(device, Shop, Ticket);
    QCOMPARE(device.target().paperStatus(), u"not asked: the connection to the printer is one-way"_qs);
    QCOMPARE(fileBytes(file), ticketJob());
}

void TestPrintEscpos::unreachablePrinter_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("failure");

    QTest::newRow("refused") << EscPosListener::refusingAddress() << u" refused the connection"_qs;
    QTest::newRow("never answers") << u"never"_qs << u" did not answer within 3 seconds"_qs;
    QTest::newRow("no such device") << u"/dev/usb/lp9"_qs << u"\"/dev/usb/lp9\" is not there"_qs;
    QTest::newRow("no permission") << u"denied"_qs << u"must be in the lp group"_qs;
    QTest::newRow("FIFO nobody reads") << u"fifo"_qs << u"is not connected"_qs;
    QTest::newRow("bad address") << u"socket://printer:port"_qs << u"is no network printer's address"_qs;
    QTest::newRow("printer installed in Windows")
        << u"printer:POS-58"_qs << u"names a printer installed in Windows, which only the desk on Windows"_qs;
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
        // A file everyone may read and no one write, in a folder everyone may enter.
        device = dir.filePath(u"lp0"_qs);
        QFile(device).open(QIODevice::WriteOnly);
        QVERIFY(::chmod(QFile::encodeName(device).constData(), 0444) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    } else if (device == u"fifo") {
        device = dir.filePath(u"fifo"_qs);
        QCOMPARE(mkfifo(QFile::encodeName(device).constData(), 0600), 0);
    }

    QElapsedTimer clock;
    clock.start();
    QString message;
    // Root may write any file: the job runs as a user who may not.
    if (QTest::currentDataTag() == QByteArray("no permission") && ::geteuid() == 0) {
        const std::optional<QString> unprivileged = printTicketAsNobody(device);
        if (!unprivileged) {
            QSKIP("running as root and there is no user nobody to run the job as");
        }
        message = *unprivileged;
    } else {
        message = printTicket(printerAt(device));
    }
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

void TestPrintEscpos::misbehavingPrinter_data()
{
    using Behaviour = EscPosListener::Behaviour;
    QTest::addColumn<QString>("device"); // empty: the listener's address
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("lines"); // of the receipt; none: the ticket
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message"); // part of it
    QTest::addColumn<int>("arrived");     // bytes of the status request and the job; -1: all

    // What answers with more than a status byte is no receipt printer: the job fails at its start.
    QTest::newRow("endless bytes after the request")
        << QString() << Behaviour::EndlessAnswer << 0LL << 0 << Outcome::FailsAtStart
        << u"sends bytes without end when asked for its paper status"_qs << 3;
    QTest::newRow("a device that never ends")
        << u"/dev/zero"_qs << Behaviour::Capture << 0LL << 0 << Outcome::FailsAtStart
        << u"\"/dev/zero\" sends bytes without end"_qs << 0;
    QTest::newRow("a web server's 400 page")
        << QString() << Behaviour::GarbageAnswer << 0LL << 0 << Outcome::FailsAtStart
        << u"answered the paper status request with \"HTTP/1.1 400 Bad Request\": it is not a receipt printer"_qs
        << 3;
    QTest::newRow("closes on the request")
        << QString() << Behaviour::CloseOnRequest << 0LL << 0 << Outcome::FailsAtStart
        << u"closed the connection when asked for its paper status"_qs << 3;
    // A close seen only once the receipt goes: none of it was taken, so nothing is on paper.
    QTest::newRow("closes before the receipt") << QString() << Behaviour::AnswerThenClose << 0LL << 0
                                               << Outcome::Refused << u"did not take the receipt: "_qs << 3;
    // The count is what the printer acknowledged, not what the desk's kernel took.
    QTest::newRow("closes after 1 KB")
        << QString() << Behaviour::CloseAfter << 1024LL << 0 << Outcome::Incomplete
        << u"stopped taking the receipt after"_qs << 1024;
    QTest::newRow("resets after 1 KB")
        << QString() << Behaviour::ResetAfter << 1024LL << 0 << Outcome::Incomplete
        << u"stopped taking the receipt after"_qs << 1024;
    // A long receipt to printers that take it no faster than they print: long waits for room
    // while they do.
    QTest::newRow("slow, large buffer")
        << QString() << Behaviour::SlowLarge << 100LL * 1024 << 500 << Outcome::Printed << QString() << -1;
    QTest::newRow("slow, small buffer")
        << QString() << Behaviour::SlowSmall << 100LL * 1024 << 300 << Outcome::Printed << QString() << -1;
}

void TestPrintEscpos::misbehavingPrinter()
{
    QFETCH(QString, device);
    QFETCH(EscPosListener::Behaviour, behaviour);
    QFETCH(qint64, bytes);
    QFETCH(int, lines);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    QFETCH(int, arrived);

    const QByteArray job = receiptJob(lines);
    std::unique_ptr<EscPosListener> listener;
    if (device.isEmpty()) {
        listener = std::make_unique<EscPosListener>(behaviour, bytes);
        device = listener->address();
    }
    PrinterLineDevice printer(createPrintTarget(printerAt(device)));
    QElapsedTimer clock;
    clock.start();
    QString failure = errorOf([&] { printer.open(); });
    QVERIFY2(clock.elapsed() < HangMilliseconds, qPrintable(QString::number(clock.elapsed())));
    Outcome seen = failure.isEmpty() ? Outcome::Printed : Outcome::FailsAtStart;
    if (failure.isEmpty()) {
        writeReceipt(printer, lines);
        printer.finishDrawing();
        if (behaviour == EscPosListener::Behaviour::AnswerThenClose) {
            QVERIFY(listener->waitForEnded(1));
        }
        clock.restart();
        try {
            printer.handOver();
        } catch (const ReceiptIncomplete& error) {
            seen = Outcome::Incomplete;
            failure = error.message();
        } catch (const Error& error) {
            seen = Outcome::Refused;
            failure = error.message();
        }
        // A slow printer takes as long as its rate says.
        const qint64 printing = bytes > 0 && outcome == Outcome::Printed ? job.size() * 1000 / bytes : 0;
        QVERIFY2(clock.elapsed() < HangMilliseconds + printing, qPrintable(QString::number(clock.elapsed())));
    }
    QVERIFY2(seen == outcome, qPrintable(failure));
    QVERIFY2(message.isEmpty() ? failure.isEmpty() : failure.contains(message), qPrintable(failure));
    QVERIFY(!printer.isOpen());
    if (!listener) {
        return;
    }
    QVERIFY(listener->waitForEnded(1));
    const QByteArray sent = StatusRequest + job;
    QCOMPARE(listener->received().size(), arrived < 0 ? sent.size() : arrived);
    QVERIFY(listener->received() == sent.left(listener->received().size()));
    if (outcome == Outcome::Incomplete) {
        // What the printer's network stack acknowledged: what it read and what its kernel held.
        const QRegularExpressionMatch count =
            QRegularExpression(u"after at most (\\d+) of (\\d+) bytes"_qs).match(failure);
        QVERIFY2(count.hasMatch(), qPrintable(failure));
        QCOMPARE(count.captured(2).toLongLong(), job.size());
        QVERIFY2(count.captured(1).toLongLong() >= arrived - StatusRequest.size(), qPrintable(failure));
        QVERIFY2(count.captured(1).toLongLong() < job.size(), qPrintable(failure));
    }
}

void TestPrintEscpos::statusAnswerForms_data()
{
    QTest::addColumn<QByteArray>("waiting"); // in the device before the job
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<std::optional<quint8>>("status");
    QTest::addColumn<QString>("failure"); // part of it

    const std::optional<quint8> none;
    QTest::newRow("paper present") << QByteArray() << QByteArray("\x12") << std::optional<quint8>(0x12)
                                   << QString();
    QTest::newRow("paper out") << QByteArray() << QByteArray("\x72") << std::optional<quint8>(0x72)
                               << QString();
    // A late answer to an earlier job's request is not this job's.
    QTest::newRow("an earlier job's answer")
        << QByteArray("\x72") << QByteArray("\x12") << std::optional<quint8>(0x12) << QString();
    QTest::newRow("no answer") << QByteArray() << QByteArray() << none << QString();
    // A printer of its own kind: taken as no answer, so ready.
    QTest::newRow("one byte of another form") << QByteArray() << QByteArray(1, '\0') << none << QString();
    QTest::newRow("a few bytes, not text")
        << QByteArray() << QByteArray("\x12\x00\x72", 3) << none << QString();
    // "R" has the form of a status byte, and says paper out.
    QTest::newRow("text") << QByteArray() << QByteArray("HELLO PRINTER\r\n") << none
                          << u"answered the paper status request with \"HELLO PRINTER\""_qs;
}

void TestPrintEscpos::statusAnswerForms()
{
    QFETCH(QByteArray, waiting);
    QFETCH(QByteArray, answer);
    QFETCH(std::optional<quint8>, status);
    QFETCH(QString, failure);

    TwoWayDevice device(waiting, answer);
    const auto port = PrinterPort::open(device.path);
    std::optional<quint8> asked;
    QElapsedTimer clock;
    clock.start();
    const QString message = errorOf([&] { asked = port->askStatus(StatusRequest); });
    QVERIFY2(clock.elapsed() < PrinterPort::StatusMilliseconds + 1000,
             qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(failure.isEmpty() ? message.isEmpty() : message.contains(failure), qPrintable(message));
    QCOMPARE(asked, status);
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
    // Not a path beside the settings on any system: Linux then says whose device it is.
    QTest::newRow("printer installed in Windows")
        << QStringList{u"Device=printer:POS-58 打印机"_qs} << u"printer:POS-58 打印机"_qs << 384 << Cut::None
        << QString();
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
    settled::printStatistics(device, Shop, u"2024-05-01"_qs, u"300"_qs, TicketRows(u"ADOQuery1"_qs, tickets));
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
