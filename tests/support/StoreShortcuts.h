#pragma once

// The tests' short ways to store a ticket and to read a day's tickets, over the store's own
// operations.

#include "store/TicketStore.h"

inline QList<TicketRecord> dayQuery(TicketStore& store, const QString& datePattern,
                                    const QString& platePattern)
{
    return store.dayRows(datePattern, platePattern).tickets;
}

inline QList<TicketRecord> dayQuery(TicketStore&& store, const QString& datePattern,
                                    const QString& platePattern)
{
    return dayQuery(store, datePattern, platePattern);
}

// Stages the ticket and commits it at once.
inline void appendTicket(TicketStore& store, const TicketRecord& ticket)
{
    store.stageTicket(ticket)->commit();
}

inline void appendTicket(TicketStore&& store, const TicketRecord& ticket)
{
    appendTicket(store, ticket);
}
