#pragma once

#include "core/Error.h"
#include "core/EventPump.h"
#include "store/TicketExit.h"
#include "store/TicketRecord.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// A commit whose outcome is not known: the connection was lost while the commit was on its way,
// so the ticket may or may not be stored.
class CommitOutcomeUnknown : public Error
{
public:
    using Error::Error;
};

// A row written inside an open transaction (a ticket, or a reprint's record); destroying it
// uncommitted rolls it back.
class StagedTicket
{
public:
    virtual ~StagedTicket() = default;
    // The stored row's id, by which removeTicket() (or removeReprint()) finds exactly this row.
    virtual qint64 rowId() const = 0;
    // Makes the row durable; throws CommitOutcomeUnknown when that cannot be known.
    virtual void commit() = 0;
};

// A reprint's record written inside an open transaction, with the stored ticket it copies.
struct StagedReprint
{
    TicketRecord ticket;
    std::unique_ptr<StagedTicket> record;
};

// The tickets a day query found, in issue order, with each one's stored row id.
struct DayRows
{
    QList<TicketRecord> tickets;
    QList<qint64> rowIds;
};

// One stored ticket as the database holds it: its row id and its five columns' UTF-8 in stored
// order, valid only while the call it is handed to runs.
struct TicketRowView
{
    qint64 rowId = 0;
    std::array<QByteArrayView, 5> columns;
    // Its exit's date and time ("yyyy-MM-dd HH:mm:ss"), empty when none is recorded.
    QByteArrayView exitedAt;
};

// The database that keeps every issued ticket. All failures are thrown as Error carrying the
// database's own message.
class TicketStore
{
public:
    virtual ~TicketStore() = default;

    // Starts making and connecting the store on a thread of its own while the windows are built
    // (DeferredStore, which the factory gives, does; a store itself does nothing).
    virtual void startConnecting() {}
    // Does now, on the calling thread, what costs time in connecting (a key derivation, say);
    // openConnection() then takes that connection, or throws what it failed with. Called before
    // any other use, from the thread that made the store. Does nothing where connecting is cheap.
    virtual void connectAhead() {}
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
    // ASCII letters without regard to case), in issue order, with their row ids. Connects first
    // when needed.
    virtual DayRows dayRows(const QString& datePattern, const QString& platePattern) = 0;

    // The same tickets as dayRows(), handed to the sink one by one in issue order and never kept
    // all at once, however many match. No time limit applies.
    virtual void streamTickets(const QString& datePattern, const QString& platePattern,
                               const std::function<void(const TicketRowView&)>& sink) = 0;

    // Reads the ticket with this row id and writes a record of its reprint at this date and time,
    // inside a transaction that stays open until the record is committed. A database that has no
    // reprint table yet gets it here. Throws when the ticket is not (or no longer) stored.
    virtual StagedReprint stageReprint(qint64 ticketRowId, const QString& date, const QString& time) = 0;

    // Removes the committed reprint record with this row id again: a copy the printer did not take.
    virtual void removeReprint(qint64 reprintRowId) = 0;

    // How often each reprinted ticket was reprinted, by the ticket's row id; empty when no ticket
    // ever was (also when the database has no reprint table yet).
    virtual QHash<qint64, int> reprintCounts() = 0;

    // Finds the ticket with this serial (its row id) issued at this date and time, and when `exit`
    // is given and the ticket has no exit yet, records that exit, in one statement, so that two
    // gates showing the same ticket at once record one exit and the second learns of the first.
    // A database that has no exits table yet gets it at its first recorded exit.
    virtual ExitLookup recordExit(qint64 serial, const QString& date, const QString& time,
                                  const std::optional<TicketExit>& exit) = 0;

    // Called while the store waits for the database (another program holding its write lock, a
    // long query), so that the application can handle pending events. A store used again from
    // within it refuses, as it is busy.
    void setEventPump(EventPump pump) { m_eventPump = std::move(pump); }

protected:
    void pumpEvents() const
    {
        if (m_eventPump) {
            m_eventPump();
        }
    }

private:
    EventPump m_eventPump;
};
