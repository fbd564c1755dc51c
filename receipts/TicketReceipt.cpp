#include "receipts/TicketReceipt.h"

#include "print/PrinterLineDevice.h"

namespace {
// The ticket's lines; a reprint line, when there is one, comes after the time, then the exit code.
void writeLines(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket,
                const QString& reprint, const std::optional<TicketExitCode>& code)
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
    if (code) {
        device.writeLine(serialLine(code->serial));
        device.writeCode(code->payload);
    }
    device.setSize(9);
    device.writeLine(QStringLiteral("."));
    device.writeLine(QStringLiteral("."));
    device.writeLine(QStringLiteral("."));
    device.writeLine(QStringLiteral(" "));
}
} // namespace

void writeTicketReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket,
                        const std::optional<TicketExitCode>& code)
{
    writeLines(device, shopName, ticket, {}, code);
}

void writeReprintReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket,
                         const QDateTime& reprintedAt, const std::optional<TicketExitCode>& code)
{
    writeLines(device, shopName, ticket, reprintLine(reprintedAt), code);
}

QString serialLine(qint64 serial)
{
    return QStringLiteral("票号 ") + QString::number(serial);
}

QString reprintLine(const QDateTime& reprintedAt)
{
    return QStringLiteral("补打 ") + reprintedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
