#pragma once

#include <QString>
#include <QStringList>
#include <QTypeInfo>

// One issued ticket, exactly as typed and as shown by the desk clock.
struct TicketRecord
{
    QString room;
    QString plate;
    QString attendant;
    QString date;
    QString time;

    bool operator==(const TicketRecord&) const = default;
};
// Strings only: a list of tickets grows by moving its memory, not each ticket.
Q_DECLARE_TYPEINFO(TicketRecord, Q_RELOCATABLE_TYPE);

// The stored columns, in the order the windows show them.
inline const QStringList& ticketColumnNames()
{
    static const QStringList names{QStringLiteral("房间号"), QStringLiteral("车牌号"),
                                   QStringLiteral("服务员"), QStringLiteral("日期"), QStringLiteral("时间")};
    return names;
}
