// The test page on the printers a desk is set up with: read back from a real PDF file, and from
// what a network receipt printer on 127.0.0.1 gets.

#include "gui/Fonts.h"
#include "print/PdfFileTarget.h"
#include "print/PdfJobSurface.h"
#include "print/PrintTargetFactory.h"
#include "print/PrinterLineDevice.h"
#include "receipts/TestPage.h"
#include "support/ErrorOf.h"
#include "support/EscPosDecoder.h"
#include "support/EscPosListener.h"
#include "support/Ocr.h"
#include "support/PdfTools.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(EscPosListener::Behaviour)

namespace {
const QString Shop = u"西湖宾馆"_qs;
const QDateTime PrintedAt(QDate(2026, 3, 1), QTime(8, 30, 15));

// Prints the test page on the device; the error's message, empty when it printed.
QString printTestPage(PrinterLineDevice& device)
{
    return errorOf([&] {
        PrintJob job(device);
        writeTestPage(device, Shop, PrintedAt);
        job.handOver();
    });
}

// The rightmost ink of the paper.
int inkRight(const QImage& paper)
{
    int right = -1;
    for (int y = 0; y < paper.height(); ++y) {
        for (int x = paper.width() - 1; x > right; --x) {
            if (qGray(paper.pixel(x, y)) < 128) {
                right = x;
            }
        }
    }
    return right;
}
} // namespace

class TestPrintTestpage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }
    void pdfPageReadsBack();
    void leavesTheFontSizeAsItFoundIt();
    void receiptPrinterPageReadsBack_data();
    void receiptPrinterPageReadsBack();
    void rulerMarksEveryFiveColumns();
};

void TestPrintTestpage::pdfPageReadsBack()
{
    QTemporaryDir dir;
    PrinterLineDevice device(std::make_unique<PdfFileTarget>(dir.path()));
    QCOMPARE(printTestPage(device), QString());

    const QStringList pdfs = QDir(dir.path()).entryList({u"*.pdf"_qs});
    QCOMPARE(pdfs.size(), 1);
    const QString pdf = dir.filePath(pdfs.first());
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    const QStringList lines = PdfTools::lines(pdf);
    const int width = PdfFileTarget::receiptPageLayout().paintRectPixels(PdfJobSurface::Resolution).width();
    // The folder's name is wrapped wherever the paper ends.
    const QString printer = u"Printer: PDF files in the folder "_qs + QDir::toNativeSeparators(dir.path());
    QVERIFY2(lines.size() >= 10, qPrintable(lines.join(u'\n')));
    QCOMPARE(lines.mid(0, 2), (QStringList{u"Test page"_qs, Shop}));
    qsizetype at = 2;
    QString joined;
    while (at < lines.size() && joined.size() < printer.size()) {
        joined += lines[at++];
    }
    QCOMPARE(joined, printer);
    QCOMPARE(lines[at++], u"Printable width: %1 dots"_qs.arg(width));
    const QString ruler = lines[at++];
    QCOMPARE(ruler, rulerText(int(ruler.size())));
    QCOMPARE(lines.mid(at), (QStringList{u"中文：停车票据打印测试"_qs, u"0123456789"_qs,
                                         u"Paper: not reported"_qs, u"Printed 2026-03-01 08:30:15"_qs}));

    // The ruler spans the printable width: from its left edge to within a character of its right.
    const QRectF paint = PdfFileTarget::receiptPageLayout().paintRect(QPageLayout::Point);
    bool found = false;
    for (const PdfTools::Word& word : PdfTools::words(pdf)) {
        if (word.text == ruler) {
            found = true;
            QVERIFY2(word.box.left() < paint.left() + 1, qPrintable(QString::number(word.box.left())));
            QVERIFY2(word.box.right() <= paint.right() + 0.5, qPrintable(QString::number(word.box.right())));
            QVERIFY2(word.box.width() > paint.width() * 0.95, qPrintable(QString::number(word.box.width())));
        }
    }
    QVERIFY(found);
}

void TestPrintTestpage::leavesTheFontSizeAsItFoundIt()
{
    // The next ticket's top margin comes out in the size the previous receipt left.
    QTemporaryDir dir;
    PrinterLineDevice device(std::make_unique<PdfFileTarget>(dir.path()));
    device.setSize(11);
    QCOMPARE(printTestPage(device), QString());
    QCOMPARE(device.pointSize(), 11);
}

void TestPrintTestpage::receiptPrinterPageReadsBack_data()
{
    QTest::addColumn<int>("dots");
    QTest::addColumn<EscPosListener::Behaviour>("behaviour");
    // The status line as read back, without blanks or the closing parenthesis, which reads as "}".
    QTest::addColumn<QString>("paper");
    QTest::newRow("58 mm, paper present")
        << 384 << EscPosListener::Behaviour::AnswerReady << u"Paper:paperpresent(status0x12"_qs;
    QTest::newRow("80 mm, no answer to the status request")
        << 576 << EscPosListener::Behaviour::Capture << u"Paper:noanswertothepaperstatusrequest"_qs;
}

void TestPrintTestpage::receiptPrinterPageReadsBack()
{
    QFETCH(int, dots);
    QFETCH(EscPosListener::Behaviour, behaviour);
    QFETCH(QString, paper);
    EscPosListener listener(behaviour);
    PrinterConfig config;
    config.device = listener.address();
    config.dots = dots;
    PrinterLineDevice device(createPrintTarget(config));
    QCOMPARE(printTestPage(device), QString());
    QVERIFY(listener.waitForEnded(1));

    const EscPosPaper printed = decodeEscPos(listener.received());
    QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
    QCOMPARE(printed.statusRequests, 1);
    QCOMPARE(printed.image.width(), dots);
    // The ruler reaches the paper's right edge, less than a character short of it.
    const int right = inkRight(printed.image);
    QVERIFY2(right < dots && right > dots - 16, qPrintable(QString::number(right)));

    if (!hasOcr()) {
        QSKIP("tesseract is not installed (tesseract-ocr, tesseract-ocr-chi-sim)");
    }
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    QTemporaryDir dir;
    const QString read = ocrLines(printed.image, dir.path(), u"eng"_qs).join(QString());
    for (const QString& expected :
         {u"Testpage"_qs, u"Printer:theESC/POSreceiptprinter"_qs, u"Printablewidth:%1dots"_qs.arg(dots),
          u"0123456789"_qs, paper, u"Printed2026-03-0108:30:15"_qs}) {
        QVERIFY2(read.contains(expected), qPrintable(expected + u" not in "_qs + read));
    }
}

void TestPrintTestpage::rulerMarksEveryFiveColumns()
{
    QCOMPARE(rulerText(0), QString());
    QCOMPARE(rulerText(4), u"----"_qs);
    QCOMPARE(rulerText(23), u"----+----1----+----2---"_qs);
    QCOMPARE(rulerText(110).right(10), u"----+----1"_qs);
}

QTEST_MAIN(TestPrintTestpage)
#include "tst_print_testpage.moc"
