#pragma once

#include "core/ExitCodeConfig.h"
#include "exitcheck/ExitVerdict.h"

#include <QDateTime>

class TicketStore;

// Checks scanned exit codes against this installation's keys and the store, and records each
// ticket's exit once. The MAC and the time are checked before the store is asked, so that a gate
// whose store cannot be reached still refuses forged and late tickets.
class ExitCheck
{
public:
    // The configuration's problem, when it has one, is thrown at each check.
    ExitCheck(ExitCodeConfig config, TicketStore& store);

    // The verdict on what a scanner typed, at the time `now`. With `record` false the store is
    // only looked at: a valid ticket's exit is not recorded.
    ExitVerdict check(const QString& scanned, const QDateTime& now, bool record = true);

private:
    ExitCodeConfig m_config;
    TicketStore& m_store;
};
