#include "StatsFixture.h"

#include "core/ApplicationTitle.h"
#include "gui/MessageBox.h"
#include "stats/StatisticsReceipt.h"
#include "support/Settled.h"
#include "support/WindowTests.h"

#include <QHeaderView>

namespace {
using Line = QPair<int, QString>; // size in points, text

const QString Rule = u".........................."_qs;

QList<Line> linesOf(const RecordingTarget::Job& job)
{
    QList<Line> lines;
    for (const RecordingTarget::Text& text : job.texts) {
        lines.append({text.points, text.text});
    }
    return lines;
}

QList<Line> heading(const QString& shop, const QString& date)
{
    return {{15, u"  "_qs + shop},
            {15, u"  打印小票统计结果"_qs},
            {10, u"统计日期:"_qs + date},
            {10, Rule},
            {10, u"房间号 车牌号 服务员  时间"_qs}};
}

QList<Line> closing(const QString& count)
{
    return {{10, Rule},    {10, u"合计票数:"_qs + count},
            {10, u"."_qs}, {10, u"."_qs},
            {10, u"."_qs}, {10, u"."_qs},
            {10, u" "_qs}};
}

// The ticket blocks in the order the grid shows the rows.
QList<Line> ticketBlocks(const StatsFixture& f)
{
    QList<Line> lines;
    for (int row = 0; row < f.grid()->model()->rowCount(); ++row) {
        const auto cell = [&](int column) {
            return f.grid()->model()->index(row, column).data().toString();
        };
        lines.append({{10, cell(0)}, {10, cell(1)}, {10, cell(2)}, {10, cell(3) + u" "_qs + cell(4)}});
    }
    return lines;
}
} // namespace

class TestStatsReceipt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareWindowTests(); }
    void init() { MessageBox::takeShown(); }

    void threeTicketsPrintHeadingBlocksAndTotal()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        QCOMPARE(f.countField()->text(), u"3"_qs);
        f.print();

        QVERIFY(MessageBox::takeShown().isEmpty());
        QCOMPARE(f.printed->jobs.size(), 1);
        const RecordingTarget::Job& job = f.printed->jobs[0];
        QVERIFY(job.finished);
        QVERIFY(!job.aborted);
        const QList<Line> blocks = ticketBlocks(f);
        QCOMPARE(blocks.size(), 12);
        QCOMPARE(linesOf(job), heading(u"澄岚酒店"_qs, today()) + blocks + closing(u"3"_qs));
        QCOMPARE(f.printer.device.pointSize(), 10);
        // Every stored ticket of the day is on it.
        QStringList rooms;
        for (int i = 0; i < blocks.size(); i += 4) {
            rooms.append(blocks[i].second);
        }
        rooms.sort();
        QCOMPARE(rooms, (QStringList{u"801"_qs, u"802"_qs, u"803"_qs}));
    }

    void emptyResultPrintsHeadingAndTotalOnly()
    {
        StatsFixture f;
        QVERIFY(f.show());
        StatsFixture::type(f.dateField(), u"1999-01-01"_qs);
        f.run();
        QCOMPARE(f.countField()->text(), u"0"_qs);
        f.print();
        QCOMPARE(f.printed->jobs.size(), 1);
        QCOMPARE(linesOf(f.printed->jobs[0]), heading(u"澄岚酒店"_qs, u"1999-01-01"_qs) + closing(u"0"_qs));
        QVERIFY(f.printed->jobs[0].finished);
    }

    void printingTwicePrintsTheSameRows()
    {
        StatsFixture f;
        QVERIFY(f.show());
        StatsFixture::type(f.dateField(), u"2024-03%"_qs);
        f.run();
        f.print();
        f.print();
        QCOMPARE(f.printed->jobs.size(), 2);
        QCOMPARE(f.printed->jobs[0].texts.size(), 5 + 3 * 4 + 7);
        QCOMPARE(linesOf(f.printed->jobs[1]), linesOf(f.printed->jobs[0]));
        QVERIFY(f.printed->jobs[1].finished);
    }

    void printingLeavesTheCurrentRowOnTheLast()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        QCOMPARE(f.grid()->currentIndex().row(), 0);
        f.print();
        const int last = f.grid()->model()->rowCount() - 1;
        QCOMPARE(f.grid()->currentIndex().row(), last);

        // The indicator marks that row and no other.
        QHeaderView* indicator = f.grid()->verticalHeader();
        const QImage image = indicator->grab().toImage();
        const auto marked = [&](int row) {
            const int top = indicator->sectionViewportPosition(row);
            const int height = indicator->sectionSize(row);
            int dark = 0;
            for (int y = top + 1; y < top + height - 1; ++y) {
                for (int x = 1; x < indicator->width() - 2; ++x) {
                    dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
                }
            }
            return dark > 0;
        };
        QVERIFY(marked(last));
        for (int row = 0; row < last; ++row) {
            QVERIFY(!marked(row));
        }
    }

    void reminderBeforeAnyRun()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.print();
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::NoIcon);
        QCOMPARE(shown[0].title, applicationTitle());
        QCOMPARE(shown[0].text, u"提示：请先点统计按钮进行统计，才能打印统计小票!"_qs);
        QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(shown[0].defaultButton, QMessageBox::Ok);
        QVERIFY(f.printed->jobs.isEmpty());
    }

    void reminderAfterAFailedRunThatFollowedASuccessfulOne()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        QVERIFY(f.dropTicketTable());
        f.run();
        QCOMPARE(MessageBox::takeShown().size(), 1);
        f.print();
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, u"提示：请先点统计按钮进行统计，才能打印统计小票!"_qs);
        QVERIFY(f.printed->jobs.isEmpty());
    }

    void printsTheTextsOfTheMomentOverTheRowsOfTheLastRun()
    {
        StatsFixture f(storedTickets(), DatabaseState::Ready, u"另一家店"_qs);
        QVERIFY(f.show());
        f.run();
        const QList<Line> blocks = ticketBlocks(f);
        StatsFixture::type(f.dateField(), u"2024-03-05"_qs);
        f.print();
        QCOMPARE(linesOf(f.printed->jobs[0]),
                 heading(u"另一家店"_qs, u"2024-03-05"_qs) + blocks + closing(u"3"_qs));
    }

    void aRunWhileTheReceiptSpoolsLeavesItsRowsAlone()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        const QList<Line> blocks = ticketBlocks(f);
        bool ranAgain = false;
        f.printer.device.setEventPump([&] {
            if (!std::exchange(ranAgain, true)) {
                StatsFixture::type(f.plateField(), u"沪%"_qs);
                f.run();
            }
        });
        f.print();
        QVERIFY(ranAgain);
        QCOMPARE(f.countField()->text(), u"1"_qs);
        QCOMPARE(linesOf(f.printed->jobs[0]), heading(u"澄岚酒店"_qs, today()) + blocks + closing(u"3"_qs));
    }

    void anEmptyValueStillTakesItsLine()
    {
        const QList<TicketRecord> tickets{{QString(), u"京A11111"_qs, QString(), today(), u"09:00:00"_qs}};
        StatsFixture f(tickets);
        QVERIFY(f.show());
        f.run();
        QCOMPARE(f.countField()->text(), u"1"_qs);
        f.print();
        const RecordingTarget::Job& job = f.printed->jobs[0];
        // Room and attendant are empty: nothing drawn, yet each advances the paper a line.
        QCOMPARE(job.texts.size(), 5 + 2 + 7);
        const RecordingTarget::Text& columnHeading = job.texts[4];
        const RecordingTarget::Text& plate = job.texts[5];
        const RecordingTarget::Text& dateAndTime = job.texts[6];
        QCOMPARE(plate.text, u"京A11111"_qs);
        QCOMPARE(dateAndTime.text, today() + u" 09:00:00"_qs);
        const int line = RecordingTarget::characterHeight(10);
        QVERIFY(plate.y - columnHeading.y >= 2 * line);
        QVERIFY(dateAndTime.y - plate.y >= 2 * line);
    }

    void printerFailureShowsTheErrorAndPrintsNothing()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        f.printed->openFailure = u"没有安装打印机"_qs;
        f.print();
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(shown[0].text, u"没有安装打印机."_qs);
        QVERIFY(f.printed->jobs.isEmpty());
        QVERIFY(!f.printer.device.isOpen());
    }

    void closedResultSetFailsAfterTheHeadingAndAbortsTheJob()
    {
        RecordingPrinter printer;
        const auto& printed = printer.log;
        PrinterLineDevice& device = printer.device;
        const TicketRows closed = TicketResultSet(u"ADOQuery1"_qs).rows();
        try {
            settled::printStatistics(device, u"澄岚酒店"_qs, today(), u"3"_qs, closed);
            QFAIL("printing a closed result set succeeded");
        } catch (const Error& error) {
            QCOMPARE(error.message(), u"ADOQuery1: Cannot perform this operation on a closed dataset"_qs);
        }
        QCOMPARE(printed->jobs.size(), 1);
        QCOMPARE(linesOf(printed->jobs[0]), heading(u"澄岚酒店"_qs, today()));
        QVERIFY(printed->jobs[0].aborted);
        QVERIFY(!printed->jobs[0].finished);
        // The device is free again: the next receipt opens its own job instead of "Printing in progress".
        QVERIFY_THROWS_EXCEPTION(Error,
                                 settled::printStatistics(device, u"澄岚酒店"_qs, today(), u"3"_qs, closed));
        QCOMPARE(printed->jobs.size(), 2);
        QVERIFY(!device.isOpen());
    }
};

QTEST_MAIN(TestStatsReceipt)
#include "tst_stats_receipt.moc"
