#pragma once

#include "store/TicketRecord.h"

#include <QList>
#include <QStringList>

// The plates of some tickets, in their order.
inline QStringList plates(const QList<TicketRecord>& tickets)
{
    QStringList result;
    for (const TicketRecord& ticket : tickets) {
        result << ticket.plate;
    }
    return result;
}

// A parking ticket's lines as pdftotext reads them back: blank lines dropped, each line trimmed.
inline QStringList ticketPdfLines(const QString& shopName, const TicketRecord& ticket)
{
    return {shopName,
            QStringLiteral("停车卷"),
            QStringLiteral("房间号:") + ticket.room,
            QStringLiteral("车牌号:") + ticket.plate,
            QStringLiteral("服务员:") + ticket.attendant,
            QStringLiteral("注：打票后一小时内有效"),
            QStringLiteral("盖章有效"),
            QStringLiteral("时间:") + ticket.date + u' ' + ticket.time,
            QStringLiteral("."),
            QStringLiteral("."),
            QStringLiteral(".")};
}
