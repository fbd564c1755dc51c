/*
 * Prints jobs on a line device whose target records them instead of driving a printer, then
 * compares the recording with places worked out by hand. A job goes from PrintJob's constructor,
 * which opens the device, through the written lines to handOver(), and its texts, shapes, page
 * count and outcome are read from the printer's log. The first half covers layout: wrapping, line
 * advance, page breaks, codes and control characters. The second half covers the life of a job:
 * refused opens and hand-overs, a job cut short, and delivery on a thread of its own. Failures are
 * injected through the log's failure texts and its onHandOver hook.
 */
#include "core/Error.h"
#include "print/PrinterLineDevice.h"
#include "support/ErrorOf.h"
#include "support/RecordingPrinter.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {
// A device on a recording target: a character is `points` pixels wide (twice that beyond ASCII),
// a line of text takes 2 * points + 2 pixels, an empty line 2 * points.
struct Printer : RecordingPrinter
{
    using RecordingPrinter::RecordingPrinter;

    // Prints the lines at `points` as one job and returns what it drew.
    const RecordingTarget::Job& print(const QStringList& lines, int points = 10)
    {
        // Opens the device for the length of this call. If a write or the hand-over throws, the
        // job's destructor aborts it and the caller gets the exception instead of a job.
        PrintJob job(device);
        // The size stays on the device after the job, so later jobs on the same printer start with
        // it.
        device.setSize(points);
        for (const QString& line : lines) {
            device.writeLine(line);
        }
        job.handOver();
        // The result refers into the log's list, so read it before printing another job on the
        // same printer.
        return log->jobs.last();
    }
};

// Where each drawn text went, as "page:y".
QStringList placesOf(const RecordingTarget::Job& job)
{
    QStringList places;
    for (const RecordingTarget::Text& text : job.texts) {
        // Pages count from 1, and y starts at 0 again on each page.
        places.append(QStringLiteral("%1:%2").arg(text.page).arg(text.y));
    }
    return places;
}
} // namespace

// Qt Test runs a slot once for each row filled in by the slot of the same name ending in _data.
// Each test builds its own Printer, so sizes, failures and logs don't carry over between rows.
class TestPrintLinedevice : public QObject
{
    Q_OBJECT

private slots:
    void wrapsAtCharacterBoundaries_data();
    void wrapsAtCharacterBoundaries();
    void longPastedTextFillsEachLine();
    void lineAdvance_data();
    void lineAdvance();
    void pageBreaks_data();
    void pageBreaks();
    void codeKeepsToOnePage_data();
    void codeKeepsToOnePage();
    void controlCharactersDrawAsOneSpace_data();
    void controlCharactersDrawAsOneSpace();
    void sizeCarriesOverBetweenJobs();
    void secondOpenIsPrintingInProgress();
    void openFromAbortCallbackIsPrintingInProgress();
    void jobCutShortIsAbortedAndNextJobPrints();
    void refusedFinishThrowsAndDeviceOpensAgain();
    void openFailureLeavesDeviceClosed();
    void pageNarrowerThanOneCharacterEnds();
    void handOverOnPrinterThread_data();
    void handOverOnPrinterThread();
    void deviceGoneWhileJobGoesOutLetsItFinish();
};

void TestPrintLinedevice::wrapsAtCharacterBoundaries_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");

    // At 10 points an ASCII character is 10 pixels wide, any other 20.
    QTest::newRow("fits to the pixel") << 100 << u"abcdefghij"_qs << QStringList{u"abcdefghij"_qs};
    // Eleven characters need 110 pixels, so the last one moves to the next line.
    QTest::newRow("one pixel over") << 100 << u"abcdefghijk"_qs << QStringList{u"abcdefghij"_qs, u"k"_qs};
    // Ten characters of 20 pixels make two full lines of 100.
    QTest::newRow("chinese") << 100 << u"上海浦东大酒店停车场"_qs
                             << QStringList{u"上海浦东大"_qs, u"酒店停车场"_qs};
    // The pieces are 10 + 20 + 20 = 50 pixels, an exact fit, so only the third wide character
    // moves on.
    QTest::newRow("mixed, wide character at the edge")
        << 50 << u"a停车场"_qs << QStringList{u"a停车"_qs, u"场"_qs};
    QTest::newRow("several lines") << 40 << u"停车场管理处"_qs
                                   << QStringList{u"停车"_qs, u"场管"_qs, u"理处"_qs};
    // Dropping code units would keep "e" and move its accent to the next line.
    QTest::newRow("combining sequence") << 50 << u"abce\u0301f"_qs << QStringList{u"abc"_qs, u"e\u0301f"_qs};
    // The thumb and its skin tone count 20 pixels each, so with "ab" they need 60. A break between
    // them would fit the thumb in 40 but tear the emoji apart, so the pair moves as a whole.
    QTest::newRow("emoji with skin tone") << 50 << u"ab👍🏽"_qs << QStringList{u"ab"_qs, u"👍🏽"_qs};
    // The two halves of the flag take 40 pixels: after "ab" that makes 60, too wide, but on a new
    // line the "c" still fits to the pixel at 50.
    QTest::newRow("flag") << 50 << u"ab🇨🇳c"_qs << QStringList{u"ab"_qs, u"🇨🇳c"_qs};
}

void TestPrintLinedevice::wrapsAtCharacterBoundaries()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);

    Printer printer(width);
    const RecordingTarget::Job& job = printer.print({text});

    QCOMPARE(job.lines(), pieces);
    for (qsizetype i = 0; i < job.texts.size(); ++i) {
        QCOMPARE(job.texts[i].x, 0);
        // Each piece advances like a line of its own, 2 * 10 + 2 pixels.
        QCOMPARE(job.texts[i].y, int(i) * 22);
    }
}

void TestPrintLinedevice::longPastedTextFillsEachLine()
{
    // A field can hold 32767 characters; printing them must end, with every line filled.
    const QString text = u"停车a👍🏽"_qs.repeated(8000);
    Printer printer;
    const RecordingTarget::Job& job = printer.print({text});

    // Joined again, the pieces must give the text back, so a break neither drops nor adds a
    // character.
    QCOMPARE(job.lines().join(QString()), text);
    QString following = text;
    // The last line is left out because it may end short of the edge.
    for (qsizetype i = 0; i + 1 < job.texts.size(); ++i) {
        const QString& piece = job.texts[i].text;
        // What remains now starts with the first character of the next line.
        following.remove(0, piece.size());
        // The emoji with its skin tone is four UTF-16 units that wrap as one character; the others
        // in this text are one unit each.
        const QString nextCharacter = following.left(following.startsWith(u"👍"_qs) ? 4 : 1);
        QVERIFY(RecordingTarget::textWidth(piece, 10) <= 384);
        // A line is full when the next character no longer fits. The first one holds four repeats
        // of 90 pixels and one more wide character, 380 in all, and another 20 would pass 384.
        QVERIFY2(RecordingTarget::textWidth(piece + nextCharacter, 10) > 384, qPrintable(piece));
    }
}

void TestPrintLinedevice::lineAdvance_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("advance");

    QTest::newRow("text at 10") << 10 << u"房间号:8101"_qs << 22;
    QTest::newRow("text at 16") << 16 << u"停车卷"_qs << 34;
    QTest::newRow("empty at 10") << 10 << QString() << 20;
    QTest::newRow("empty at 12") << 12 << QString() << 24;
    // A line of spaces counts as text, so it advances 2 * 9 + 2 = 20, not the 18 of an empty line.
    QTest::newRow("one space at 9") << 9 << u" "_qs << 20;
    QTest::newRow("spaces at 12") << 12 << u"  "_qs << 26;
}

void TestPrintLinedevice::lineAdvance()
{
    QFETCH(int, points);
    QFETCH(QString, line);
    QFETCH(int, advance);

    Printer printer;
    const RecordingTarget::Job& job = printer.print({line, u"next"_qs}, points);

    QCOMPARE(job.texts.last().text, u"next"_qs);
    // The advance shows as the y of the line that follows.
    QCOMPARE(job.texts.last().y, advance);
}

void TestPrintLinedevice::pageBreaks_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<int>("pages");

    // At 10 points a text line is 22 high: a new page begins once y > height - 44.
    const QStringList four{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
    // The limit is 88 - 44 = 44. The third line is still drawn at 44; after it y is 66, so the
    // fourth starts page 2.
    QTest::newRow("y on the limit stays")
        << 384 << 88 << four << QStringList{u"1:0"_qs, u"1:22"_qs, u"1:44"_qs, u"2:0"_qs} << 2;
    // The limit is 43, so the break comes after two lines. The fourth line also ends at 44, past
    // the limit, and opens a third page that stays blank: the break follows a line at once and
    // doesn't wait for the next.
    QTest::newRow("y past the limit breaks")
        << 384 << 87 << four << QStringList{u"1:0"_qs, u"1:22"_qs, u"2:0"_qs, u"2:22"_qs} << 3;
    // Empty lines advance 20 and record no height, so only y > height counts.
    const QStringList empties{QString(), QString(), u"x"_qs};
    // Two empty lines reach 40, which isn't past 40, so the text is still drawn there. Its own
    // height then forces the second page.
    QTest::newRow("empty lines up to the bottom") << 384 << 40 << empties << QStringList{u"1:40"_qs} << 2;
    QTest::newRow("empty lines past the bottom") << 384 << 39 << empties << QStringList{u"2:0"_qs} << 3;
    // The break between the pieces of a wrapped line follows the same rule.
    QTest::newRow("wrapped pieces") << 20 << 60 << QStringList{u"abcdef"_qs}
                                    << QStringList{u"1:0"_qs, u"2:0"_qs, u"3:0"_qs} << 4;
}

void TestPrintLinedevice::pageBreaks()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, places);
    QFETCH(int, pages);

    Printer printer(width, height);
    const RecordingTarget::Job& job = printer.print(lines);

    QCOMPARE(placesOf(job), places);
    // Counts the page begun after the last line too, even with nothing on it.
    QCOMPARE(job.pages, pages);
}

void TestPrintLinedevice::codeKeepsToOnePage_data()
{
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("codeTop"); // the first row of modules, past the quiet zone
    QTest::addColumn<QString>("nextLine");

    // A line at 10 points takes 22 pixels; the code of 29 modules and its quiet zone 37 modules of
    // 3 pixels (the recording target's are the receipt printer's dots): 111 pixels.
    QTest::newRow("below the line") << 1000 << 1 << 22 + 12 << u"1:133"_qs;
    // 22 + 111 = 133 just fits, and the line after the code goes to the next page.
    QTest::newRow("filling the page to its end") << 133 << 1 << 22 + 12 << u"2:0"_qs;
    // One pixel short, so the whole code moves to page 2, where only its 12 pixels of quiet zone
    // lie above it. It ends at 111, past 132 - 44 = 88, so the next line opens page 3.
    QTest::newRow("crossing the page end: on the next page") << 132 << 2 << 12 << u"3:0"_qs;
}

void TestPrintLinedevice::codeKeepsToOnePage()
{
    QFETCH(int, pageHeight);
    QFETCH(int, codePage);
    QFETCH(int, codeTop);
    QFETCH(QString, nextLine);
    Printer printer(384, pageHeight);
    {
        PrintJob job(printer.device);
        printer.device.setSize(10);
        printer.device.writeLine(u"票号 123"_qs);
        printer.device.writeCode(u"CT1:K1:7:123:20261218093012:ABCDEFGHIJKLMNOP"_qs);
        printer.device.writeLine(u"."_qs);
        job.handOver();
    }
    const RecordingTarget::Job& job = printer.log->jobs.last();
    // One shape on one page: the code is never split at a page break.
    QCOMPARE(job.shapes.size(), 1);
    QCOMPARE(job.shapes[0].page, codePage);
    // Joins the drawn rectangles. The quiet zone isn't drawn, so the result is the code alone, 29
    // * 3 = 87 pixels square, with its left edge at 136 + 12 = 148.
    QRect bounds;
    for (const QRect& rect : job.shapes[0].rects) {
        // Whole modules.
        QCOMPARE(rect.height(), PrinterLineDevice::CodeModuleDots);
        QCOMPARE(rect.width() % PrinterLineDevice::CodeModuleDots, 0);
        bounds |= rect;
    }
    // Centred: the quiet zone's 12 pixels each side of 87.
    QCOMPARE(bounds, QRect((384 - 111) / 2 + 12, codeTop, 87, 87));
    QCOMPARE(placesOf(job).last(), nextLine);
}

void TestPrintLinedevice::controlCharactersDrawAsOneSpace_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("drawn");

    QTest::newRow("tab") << u"8\t101"_qs << u"8 101"_qs;
    // Each control character becomes a space of its own; a run isn't merged.
    QTest::newRow("two tabs") << u"\t\t京A"_qs << u"  京A"_qs;
    QTest::newRow("form feed") << u"张\f三"_qs << u"张 三"_qs;
    QTest::newRow("lone carriage return") << u"张三\r"_qs << u"张三 "_qs;
}

void TestPrintLinedevice::controlCharactersDrawAsOneSpace()
{
    QFETCH(QString, field);
    QFETCH(QString, drawn);

    Printer printer;
    const RecordingTarget::Job& job = printer.print({u"服务员:"_qs + field, u"next"_qs});

    QCOMPARE(job.lines(), (QStringList{u"服务员:"_qs + drawn, u"next"_qs}));
    // The next line lies one text line down, so the control character caused no break or extra
    // advance.
    QCOMPARE(job.texts[1].y, 22);
}

void TestPrintLinedevice::sizeCarriesOverBetweenJobs()
{
    Printer printer;
    PrinterLineDevice& device = printer.device;
    // Returns the size the job started with: the first line is drawn before setSize(9), which then
    // stays for the next job.
    const auto firstLineSize = [&] {
        PrintJob job(device);
        // A space, not an empty line: an empty line draws no text, and the first recorded text
        // would be the dot at 9 points.
        device.writeLine(u" "_qs);
        device.setSize(9);
        device.writeLine(u"."_qs);
        job.handOver();
        return printer.log->jobs.last().texts.first().points;
    };

    // Nothing has set a size yet, so this is the device's initial one.
    QCOMPARE(firstLineSize(), 8);
    QCOMPARE(firstLineSize(), 9);

    printer.print({u"合计票数:3"_qs}, 10);
    QCOMPARE(firstLineSize(), 10);

    // A size set between jobs holds for the next one.
    device.setSize(16);
    QCOMPARE(firstLineSize(), 16);
}

void TestPrintLinedevice::secondOpenIsPrintingInProgress()
{
    Printer printer;
    PrinterLineDevice& device = printer.device;

    PrintJob first(device);
    device.writeLine(u"before"_qs);
    // The second job's constructor throws, so its destructor never runs and can't abort the first
    // job.
    QCOMPARE(errorOf([&] { PrintJob second(device); }), u"Printing in progress"_qs);
    QCOMPARE(errorOf([&] { device.open(); }), u"Printing in progress"_qs);
    device.writeLine(u"after"_qs);
    first.handOver();

    QCOMPARE(printer.log->jobs.size(), 1);
    const RecordingTarget::Job& job = printer.log->jobs.first();
    QVERIFY(job.finished);
    QVERIFY(!job.aborted);
    QCOMPARE(job.lines(), (QStringList{u"before"_qs, u"after"_qs}));
}

void TestPrintLinedevice::openFromAbortCallbackIsPrintingInProgress()
{
    // Events handled while a job spools may start another receipt.
    Printer printer;
    PrinterLineDevice& device = printer.device;
    QStringList nestedFailures;
    // errorOf catches the nested failure inside the pump, so it doesn't unwind through the outer
    // job.
    device.setEventPump([&] { nestedFailures.append(errorOf([&] { printer.print({u"nested"_qs}); })); });

    printer.print({u"a"_qs, u"b"_qs});

    // Without this the count below would also hold, as 0 == 0, if the pump had never run.
    QVERIFY(!nestedFailures.isEmpty());
    QCOMPARE(nestedFailures.count(u"Printing in progress"_qs), nestedFailures.size());
    QCOMPARE(printer.log->jobs.size(), 1);
    QVERIFY(printer.log->jobs.first().finished);
    QCOMPARE(printer.log->jobs.first().lines(), (QStringList{u"a"_qs, u"b"_qs}));
}

void TestPrintLinedevice::jobCutShortIsAbortedAndNextJobPrints()
{
    Printer printer;
    PrinterLineDevice& device = printer.device;

    const QString failure = errorOf([&] {
        PrintJob job(device);
        device.writeLine(u"heading"_qs);
        // Unwinding destroys the job before hand-over, which aborts it; the caller must still see
        // this error and not one from the abort.
        throw Error(u"Cannot perform this operation on a closed dataset"_qs);
    });

    QCOMPARE(failure, u"Cannot perform this operation on a closed dataset"_qs);
    QVERIFY(!device.isOpen());
    QVERIFY(printer.log->jobs.first().aborted);
    QVERIFY(!printer.log->jobs.first().finished);

    const RecordingTarget::Job& next = printer.print({u"next"_qs});
    QVERIFY(next.finished);
    QCOMPARE(next.lines(), QStringList{u"next"_qs});
}

void TestPrintLinedevice::refusedFinishThrowsAndDeviceOpensAgain()
{
    Printer printer;
    PrinterLineDevice& device = printer.device;
    printer.log->handOverFailure = u"Destination \"ctprint58\" is not accepting jobs."_qs;

    QCOMPARE(errorOf([&] { printer.print({u"refused"_qs}); }), printer.log->handOverFailure);
    QVERIFY(!device.isOpen());
    QVERIFY(printer.log->jobs.first().aborted);

    printer.log->handOverFailure.clear();
    QVERIFY(printer.print({u"taken"_qs}).finished);
}

void TestPrintLinedevice::openFailureLeavesDeviceClosed()
{
    Printer printer;
    PrinterLineDevice& device = printer.device;
    printer.log->openFailure = u"There is no default printer currently selected"_qs;

    QCOMPARE(errorOf([&] { PrintJob job(device); }), printer.log->openFailure);
    QVERIFY(!device.isOpen());
    // Writing needs an open job, and the failed open must not have left one behind.
    QCOMPARE(errorOf([&] { device.writeLine(u"x"_qs); }), u"Printer is not currently printing"_qs);

    printer.log->openFailure.clear();
    QVERIFY(printer.print({u"x"_qs}).finished);
}

void TestPrintLinedevice::pageNarrowerThanOneCharacterEnds()
{
    // Each character then gets a line of its own, cut off by the paper edge.
    for (const int width : {0, 5}) {
        Printer printer(width);
        const RecordingTarget::Job& job = printer.print({u"a停👍🏽"_qs});
        // A line takes at least one character even if it doesn't fit; otherwise wrapping would
        // never get past the first one. The emoji stays whole here too.
        QCOMPARE(job.lines(), (QStringList{u"a"_qs, u"停"_qs, u"👍🏽"_qs}));
        QVERIFY(job.finished);
    }
}

void TestPrintLinedevice::handOverOnPrinterThread_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("contextStays");
    QTest::addColumn<bool>("answered");

    QTest::newRow("taken") << QString() << true << true;
    QTest::newRow("refused") << u"the connection was reset"_qs << true << true;
    // A window closed meanwhile hears nothing; the device is free all the same.
    QTest::newRow("window gone") << QString() << false << false;
}

void TestPrintLinedevice::handOverOnPrinterThread()
{
    QFETCH(QString, refusal);
    QFETCH(bool, contextStays);
    QFETCH(bool, answered);
    Printer printer;
    PrinterLineDevice& device = printer.device;
    device.handOverOnPrinterThread();
    QSignalSpy busy(&device, &PrinterLineDevice::busyChanged);
    printer.log->handOverFailure = refusal;
    // Holds the printer thread inside the hand-over until the release below, so the checks in
    // between surely meet a busy device.
    QSemaphore printing;
    QThread* printerThread = nullptr;
    printer.log->onHandOver = [&] {
        printerThread = QThread::currentThread();
        printing.acquire();
    };
    auto context = std::make_unique<QObject>();
    // Unset means the callback never ran; an empty text means it ran and reported success.
    std::optional<QString> outcome;
    QThread* answeredOn = nullptr;

    {
        // The job object goes out of scope while its receipt is still going out, and that must not
        // abort it.
        PrintJob job(device);
        device.writeLine(u"ticket"_qs);
        job.handOver(context.get(), [&](std::exception_ptr failure) {
            answeredOn = QThread::currentThread();
            outcome = errorOf([&] {
                // A null pointer means the printer took the job.
                if (failure) {
                    std::rethrow_exception(failure);
                }
            });
        });
    }
    // Back at once, with the job still going out: nothing else may start meanwhile.
    QVERIFY(!outcome);
    QVERIFY(device.isBusy());
    QCOMPARE(errorOf([&] { device.open(); }), u"Printing in progress"_qs);
    QCOMPARE(busy.size(), 1);
    QCOMPARE(busy.first().first().toBool(), true);
    if (!contextStays) {
        // Destroyed while the printer thread is still held, so the context is gone before there is
        // an answer to deliver.
        context.reset();
    }
    printing.release();

    // Runs the event loop while waiting, which answers sent to this thread need.
    QTRY_VERIFY(!device.isBusy());
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.last().first().toBool(), false);
    QVERIFY(printerThread && printerThread != QThread::currentThread());
    // Gives a late callback its chance to run, so that its absence in the last row means
    // something.
    QCoreApplication::processEvents();
    QCOMPARE(bool(outcome), answered);
    if (answered) {
        // The answer comes on the thread that started the job, so a window may touch its widgets
        // in it.
        QCOMPARE(answeredOn, QThread::currentThread());
        QCOMPARE(*outcome, refusal);
    }
    QCOMPARE(printer.log->jobs.first().finished, refusal.isEmpty());
    QCOMPARE(printer.log->jobs.first().aborted, !refusal.isEmpty());

    // The hook must go first: the next job would wait on the semaphore, which nothing releases
    // again.
    printer.log->onHandOver = {};
    printer.log->handOverFailure.clear();
    QVERIFY(printer.print({u"next"_qs}).finished);
}

void TestPrintLinedevice::deviceGoneWhileJobGoesOutLetsItFinish()
{
    auto printer = std::make_unique<Printer>();
    // Keeps the log alive after the printer is destroyed.
    const auto log = printer->log;
    printer->device.handOverOnPrinterThread();
    log->onHandOver = [] {
        // Long enough for the device to be destroyed while the job is still going out.
        QThread::msleep(200);
    };
    bool answered = false;
    {
        PrintJob job(printer->device);
        printer->device.writeLine(u"last ticket of the day"_qs);
        job.handOver(nullptr, [&](std::exception_ptr) { answered = true; });
    }
    // Destroying the device waits for the printer thread, so the job is already finished on the
    // next line.
    printer.reset();
    QVERIFY(log->jobs.first().finished);
    QCoreApplication::processEvents();
    // With the device gone the callback is dropped, even after pending events have run.
    QVERIFY(!answered);
}

// Needs no window system, but still has the application object and event loop that the threaded
// hand-over relies on.
QTEST_GUILESS_MAIN(TestPrintLinedevice)
#include "tst_print_linedevice.moc"
