#include "stats/StatisticsReceipt.h"

#include "print/PrinterLineDevice.h"
#include "stats/TicketRows.h"

namespace {
const QString DottedRule = QStringLiteral("..........................");
} // namespace

void printStatisticsReceipt(PrinterLineDevice& device, const QString& shopName, const QString& dateText,
                            const QString& countText, TicketRows tickets, QObject* context,
                            std::function<void(std::exception_ptr refusal)> printed)
{
    PrintJob job(device);
    device.setSize(15);
    device.writeLine(QStringLiteral("  ") + shopName);
    device.writeLine(QStringLiteral("  打印小票统计结果"));
    device.setSize(10);
    device.writeLine(QStringLiteral("统计日期:") + dateText);
    device.writeLine(DottedRule);
    device.writeLine(QStringLiteral("房间号 车牌号 服务员  时间"));
    for (tickets.first(); !tickets.eof(); tickets.next()) {
        device.writeLine(tickets.fieldText(QStringLiteral("房间号")));
        device.writeLine(tickets.fieldText(QStringLiteral("车牌号")));
        device.writeLine(tickets.fieldText(QStringLiteral("服务员")));
        device.writeLine(tickets.fieldText(QStringLiteral("日期")) + QStringLiteral(" ") +
                         tickets.fieldText(QStringLiteral("时间")));
    }
    device.writeLine(DottedRule);
    device.writeLine(QStringLiteral("合计票数:") + countText);
    for (int i = 0; i < 4; ++i) {
        device.writeLine(QStringLiteral("."));
    }
    device.writeLine(QStringLiteral(" "));
    job.handOver(context, std::move(printed));
}
