#include "receipts/TicketReceipt.h"

#include "print/PrinterLineDevice.h"

namespace {
// The ticket's lines; a reprint line, when there is one, comes right before the closing dots.
void writeLines(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket,
                const QString& reprint)
{
    // The top margin comes out in whatever size the previous receipt left.
    device.writeLine(QStringLiteral(" "));
    device.writeLine(QStringLiteral(" "));
    device.setSize(16);
    device.writeLine(QStringLiteral("   ") + shopName);
    device.writeLine(QStringLiteral("    停车卷"));
    device.setSize(12);
    device.writeLine(QStringLiteral("  "));
    device.writeLine(QStringLiteral("  "));
    device.writeLine(QStringLiteral("房间号:") + ticket.room);
    device.writeLine(QStringLiteral("  "));
    device.writeLine(QStringLiteral("车牌号:") + ticket.plate);
    device.writeLine(QStringLiteral("  "));
    device.writeLine(QStringLiteral("服务员:") + ticket.attendant);
    device.writeLine(QStringLiteral("  "));
    device.setSize(10);
    device.writeLine(QStringLiteral("  "));
    device.writeLine(QStringLiteral("注：打票后一小时内有效"));
    device.writeLine(QStringLiteral("  "));
    device.writeLine(QStringLiteral("      盖章有效"));
    device.writeLine(QStringLiteral("  "));
    device.writeLine(QStringLiteral("时间:") + ticket.date + QStringLiteral(" ") + ticket.time);
    if (!reprint.isEmpty()) {
        device.writeLine(reprint);
    }
    device.setSize(9);
    device.writeLine(QStringLiteral("."));
    device.writeLine(QStringLiteral("."));
    device.writeLine(QStringLiteral("."));
    device.writeLine(QStringLiteral(" "));
}
} // namespace

void writeTicketReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket)
{
    writeLines(device, shopName, ticket, {});
}

void writeReprintReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket,
                         const QDateTime& reprintedAt)
{
    writeLines(device, shopName, ticket, reprintLine(reprintedAt));
}

QString reprintLine(const QDateTime& reprintedAt)
{
    return QStringLiteral("补打 ") + reprintedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
