#pragma once

#include "store/TicketRecord.h"

#include <QList>

#include <memory>

// A ticket written inside an open transaction; destroying it uncommitted rolls the ticket back.
class StagedTicket
{
public:
    virtual ~StagedTicket() = default;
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

    // Tickets whose date and plate match the LIKE patterns ("%" any run, "_" one character,
    // ASCII letters without regard to case), in issue order. Connects first when needed.
    virtual QList<TicketRecord> dayQuery(const QString& datePattern, const QString& platePattern) = 0;

    void appendTicket(const TicketRecord& ticket) { stageTicket(ticket)->commit(); }
};
