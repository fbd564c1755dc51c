#pragma once

#include "exitcheck/ExitCode.h"
#include "store/TicketExit.h"
#include "store/TicketRecord.h"

#include <QString>

// What the exit check says about a scanned code.
struct ExitVerdict
{
    enum class Kind
    {
        // The car may leave: its exit is recorded now (or, looked at only, would be).
        Valid,
        // The ticket's validity ended `minutesLate` minutes ago.
        Late,
        // The ticket's exit was recorded before, at `exit`.
        AlreadyOut,
        // The MAC does not hold, or no key of this installation has the code's key id.
        Forged,
        // The MAC holds but the store has no such ticket.
        NotInStore,
        // The code is valid and in time, but the store could not be reached (`storeProblem`): the
        // exit is not recorded.
        ValidOffline,
        // What was scanned is no exit code at all.
        NotACode,
    };

    Kind kind = Kind::NotACode;
    ExitCodeFields code;
    // The stored ticket, where the store was asked and has it.
    TicketRecord ticket;
    TicketExit exit;
    int minutesLate = 0;
    QString storeProblem;

    // The only verdict that lets the car out with its exit recorded.
    bool letsOut() const { return kind == Kind::Valid; }
};

// The verdict's words as the gate shows them, in Chinese, and the colour it is shown in.
namespace VerdictText {
enum class Colour
{
    Green,
    Red,
    Amber
};

QString headline(const ExitVerdict& verdict);
Colour colour(const ExitVerdict& verdict);
} // namespace VerdictText
