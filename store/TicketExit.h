#pragma once

#include "store/TicketRecord.h"

#include <QString>

// A car's exit as a gate recorded it.
struct TicketExit
{
    QString date; // yyyy-MM-dd
    QString time; // HH:mm:ss
    QString gate;

    bool operator==(const TicketExit&) const = default;
};

// What the store knows of a ticket shown at the exit.
struct ExitLookup
{
    enum class Outcome
    {
        // The ticket is stored and had no exit: the exit is recorded now (or would be, when only
        // looked up).
        Open,
        // The ticket's exit was recorded before: `exit` says when and where.
        AlreadyOut,
        // No stored ticket has this serial with this issue date and time.
        NoSuchTicket,
    };
    Outcome outcome = Outcome::NoSuchTicket;
    TicketRecord ticket;
    TicketExit exit;
};
