#pragma once

#include "app/Error.h"
#include "store/TicketRecord.h"

#include <QList>

#include <functional>
#include <memory>

// A commit whose outcome is not known: the connection was lost while the commit was on its way,
// so the ticket may or may not be stored.
class CommitOutcomeUnknown : public Error
{
public:
    using Error::Error;
};

// A ticket written inside an open transaction; destroying it uncommitted rolls the ticket back.
class StagedTicket
{
public:
    virtual ~StagedTicket() = default;
    // The stored row's id, by which removeTicket() finds exactly this ticket.
    virtual qint64 rowId() const = 0;
    // Makes the ticket durable; throws CommitOutcomeUnknown when that cannot be known.
    virtual void commit() = 0;
};

// The database that keeps every issued ticket. All failures are thrown as Error carrying the
// database's own message.
class TicketStore
{
public:
    virtual ~TicketStore() = default;

    // Connects and proves the key with a query, so a wrong password fails here.
    virtual void openConnection() = 0;
    virtual bool isConnected() const = 0;

    // Checks the ticket table and its columns and prepares the append; connects first when needed.
    // Reads no stored tickets.
    virtual void openTicketTable() = 0;
    virtual bool isTicketTableOpen() const = 0;

    // Writes the ticket inside a transaction that stays open until the staged ticket is committed.
    // Opens the ticket table first when it is not open.
    virtual std::unique_ptr<StagedTicket> stageTicket(const TicketRecord& ticket) = 0;

    // Removes the committed ticket with this row id again, in a transaction of its own: a ticket
    // whose receipt the printer did not take.
    virtual void removeTicket(qint64 rowId) = 0;

    // Tickets whose date and plate match the LIKE patterns ("%" any run, "_" one character,
    // ASCII letters without regard to case), in issue order. Connects first when needed.
    virtual QList<TicketRecord> dayQuery(const QString& datePattern, const QString& platePattern) = 0;

    void appendTicket(const TicketRecord& ticket) { stageTicket(ticket)->commit(); }

    // Called while the store waits for the database (another program holding its write lock, a
    // long query), so that the application can handle pending events. A store used again from
    // within it refuses, as it is busy.
    void setEventPump(std::function<void()> pump) { m_eventPump = std::move(pump); }

protected:
    void pumpEvents() const
    {
        if (m_eventPump) {
            m_eventPump();
        }
    }

private:
    std::function<void()> m_eventPump;
};
