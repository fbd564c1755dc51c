#include "gui/Fonts.h"
#include "print/PdfFileTarget.h"
#include "print/PrinterLineDevice.h"
#include "support/PdfTools.h"
#include "support/RecordingPrinter.h"
#include "support/TicketPrinting.h"
#include "support/TicketTexts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString ShopName = u"阳光大酒店"_qs;
const TicketRecord Ticket{u"8101"_qs, u"京A12345"_qs, u"张三"_qs, u"2024-05-01"_qs, u"08:30:00"_qs};

struct Line
{
    QString text;
    int points; // 0: the size the previous job left
};

// The ticket as it must come out for ShopName and Ticket.
const QList<Line>& expectedTicket()
{
    static const QList<Line> lines{
        {u" "_qs, 0},
        {u" "_qs, 0},
        {u"   阳光大酒店"_qs, 16},
        {u"    停车卷"_qs, 16},
        {u"  "_qs, 12},
        {u"  "_qs, 12},
        {u"房间号:8101"_qs, 12},
        {u"  "_qs, 12},
        {u"车牌号:京A12345"_qs, 12},
        {u"  "_qs, 12},
        {u"服务员:张三"_qs, 12},
        {u"  "_qs, 12},
        {u"  "_qs, 10},
        {u"注：打票后一小时内有效"_qs, 10},
        {u"  "_qs, 10},
        {u"      盖章有效"_qs, 10},
        {u"  "_qs, 10},
        {u"时间:2024-05-01 08:30:00"_qs, 10},
        {u"."_qs, 9},
        {u"."_qs, 9},
        {u"."_qs, 9},
        {u" "_qs, 9},
    };
    return lines;
}

struct TicketPrinter : RecordingPrinter
{
    using RecordingPrinter::RecordingPrinter;

    const RecordingTarget::Job& printTicket(const QString& shopName = ShopName,
                                            const TicketRecord& ticket = Ticket)
    {
        printTicketReceipt(device, shopName, ticket);
        return log->jobs.last();
    }
};

QStringList receiptFiles(const QString& directory)
{
    QStringList paths;
    for (const QString& name : QDir(directory).entryList({u"*.pdf"_qs}, QDir::Files, QDir::Name)) {
        paths.append(QDir(directory).filePath(name));
    }
    return paths;
}

} // namespace

class TestDeskReceipt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linesAndSizes_data();
    void linesAndSizes();
    void topMarginFollowsPreviousJob_data();
    void topMarginFollowsPreviousJob();
    void emptyFieldsKeepTheirLabels();
    void longFieldsWrapToTheLeftEdge();
    void pdfReceiptReadsBack();
    void longShopNameWrapsWithinThePage();
    void receiptsGetFilesInPrintOrder();
};

void TestDeskReceipt::initTestCase()
{
    installFontSubstitutes();
}

void TestDeskReceipt::linesAndSizes_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < expectedTicket().size(); ++i) {
        QTest::addRow("line %d", i + 1) << i;
    }
}

void TestDeskReceipt::linesAndSizes()
{
    QFETCH(int, index);

    TicketPrinter printer;
    const RecordingTarget::Job& job = printer.printTicket();

    QCOMPARE(job.texts.size(), expectedTicket().size());
    const Line& expected = expectedTicket()[index];
    QCOMPARE(job.texts[index].text, expected.text);
    QCOMPARE(job.texts[index].points,
             expected.points ? expected.points : PrinterLineDevice::InitialPointSize);
    QCOMPARE(job.texts[index].x, 0);
    QVERIFY(job.finished);
    QCOMPARE(printer.device.pointSize(), 9);
}

void TestDeskReceipt::topMarginFollowsPreviousJob_data()
{
    QTest::addColumn<int>("previousJobSize");
    QTest::addColumn<int>("marginSize");

    QTest::newRow("first job of the run") << 0 << 8;
    QTest::newRow("after a ticket") << 9 << 9;
    QTest::newRow("after a statistics receipt") << 10 << 10;
}

void TestDeskReceipt::topMarginFollowsPreviousJob()
{
    QFETCH(int, previousJobSize);
    QFETCH(int, marginSize);

    TicketPrinter printer;
    if (previousJobSize == 9) {
        printer.printTicket();
    } else if (previousJobSize != 0) {
        PrintJob job(printer.device);
        printer.device.setSize(previousJobSize);
        printer.device.writeLine(u"合计票数:0"_qs);
        job.handOver();
    }

    const RecordingTarget::Job& job = printer.printTicket();
    QCOMPARE(job.texts[0].points, marginSize);
    QCOMPARE(job.texts[1].points, marginSize);
    // Each margin line is a space: text height plus 2.
    QCOMPARE(job.texts[1].y, 2 * marginSize + 2);
    QCOMPARE(job.texts[2].y, 2 * (2 * marginSize + 2));
    QCOMPARE(job.texts[2].points, 16);
}

void TestDeskReceipt::emptyFieldsKeepTheirLabels()
{
    TicketPrinter printer;
    const RecordingTarget::Job& job = printer.printTicket(
        QString(), TicketRecord{QString(), u"京A12345"_qs, QString(), Ticket.date, Ticket.time});

    const QStringList lines = job.lines();
    QCOMPARE(lines.size(), expectedTicket().size());
    QCOMPARE(lines[2], u"   "_qs);
    QCOMPARE(lines[6], u"房间号:"_qs);
    QCOMPARE(lines[10], u"服务员:"_qs);
}

void TestDeskReceipt::longFieldsWrapToTheLeftEdge()
{
    // 16 points: ASCII 16 pixels, Chinese 32; "   " plus ten characters is 368 of 384 pixels.
    TicketPrinter printer;
    const QString shopName = u"上海浦东国际机场华美达广场酒店"_qs;
    const RecordingTarget::Job& job = printer.printTicket(shopName);

    QCOMPARE(job.texts[2].text, u"   上海浦东国际机场华美"_qs);
    QCOMPARE(job.texts[3].text, u"达广场酒店"_qs);
    QCOMPARE(job.texts[3].x, 0);
    QCOMPARE(job.texts[3].y, job.texts[2].y + 34);
    QCOMPARE(job.texts[4].text, u"    停车卷"_qs);
    QCOMPARE(job.texts.size(), expectedTicket().size() + 1);
}

void TestDeskReceipt::pdfReceiptReadsBack()
{
    QTemporaryDir dir;
    PrinterLineDevice device(std::make_unique<PdfFileTarget>(dir.path()));
    printTicketReceipt(device, ShopName, Ticket);

    const QStringList files = receiptFiles(dir.path());
    QCOMPARE(files.size(), 1);
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    QCOMPARE(PdfTools::lines(files.first()), ticketPdfLines(ShopName, Ticket));
    QCOMPARE(PdfTools::pageCount(files.first()), 1);

    // 58 mm is 164.4 pt; the PDF writer sets the page size in whole points.
    const QSizeF page = PdfTools::pageSize(files.first());
    QVERIFY2(qAbs(page.width() - 164.4) < 0.5, qPrintable(QString::number(page.width())));
    QVERIFY2(qAbs(page.height() - 841.9) < 0.5, qPrintable(QString::number(page.height())));

    // The Chinese glyphs come from a Chinese font, not as boxes from the Latin one.
    const QString fonts = PdfTools::run(u"pdffonts"_qs, {HostTools::path(files.first())});
    QVERIFY2(fonts.contains(u"WenQuanYi"_qs), qPrintable(fonts));
}

void TestDeskReceipt::longShopNameWrapsWithinThePage()
{
    QTemporaryDir dir;
    PrinterLineDevice device(std::make_unique<PdfFileTarget>(dir.path()));
    const QString shopName = u"上海浦东国际机场华美达广场大酒店地下停车场"_qs;
    printTicketReceipt(device, shopName, Ticket);

    const QStringList files = receiptFiles(dir.path());
    QCOMPARE(files.size(), 1);
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    const QStringList lines = PdfTools::lines(files.first());
    const qsizetype titleLine = lines.indexOf(u"停车卷"_qs);
    QVERIFY2(titleLine >= 2, qPrintable(lines.join(u'\n')));
    QCOMPARE(lines.mid(0, titleLine).join(QString()), shopName);

    // Everything lies within the 48 mm printable width (5 mm = 14.17 pt margins), and the wrapped
    // rest of the name starts at its left edge.
    const QList<PdfTools::Word> words = PdfTools::words(files.first());
    QVERIFY(!words.isEmpty());
    for (const PdfTools::Word& word : words) {
        QVERIFY2(word.box.left() > 14.17 - 1 && word.box.right() < 164 - 14.17 + 1, qPrintable(word.text));
    }
    const auto continued = std::find_if(words.begin(), words.end(),
                                        [&](const PdfTools::Word& word) { return word.text == lines[1]; });
    QVERIFY(continued != words.end());
    QVERIFY2(qAbs(continued->box.left() - 14.17) < 1, qPrintable(QString::number(continued->box.left())));
}

void TestDeskReceipt::receiptsGetFilesInPrintOrder()
{
    QTemporaryDir dir;
    PrinterLineDevice device(std::make_unique<PdfFileTarget>(dir.path()));
    QList<TicketRecord> tickets;
    for (const QString& plate : {u"京A00001"_qs, u"沪B00002"_qs, u"粤C00003"_qs}) {
        TicketRecord ticket = Ticket;
        ticket.plate = plate;
        printTicketReceipt(device, ShopName, ticket);
        tickets.append(ticket);
    }

    const QStringList files = receiptFiles(dir.path());
    QCOMPARE(files.size(), tickets.size());
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    for (qsizetype i = 0; i < files.size(); ++i) {
        QCOMPARE(PdfTools::lines(files[i]), ticketPdfLines(ShopName, tickets[i]));
    }
}

QTEST_MAIN(TestDeskReceipt)
#include "tst_desk_receipt.moc"
