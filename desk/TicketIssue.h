#pragma once

#include "store/TicketRecord.h"

#include <QtGlobal>

class Error;
class PrinterLineDevice;
class TicketStore;

// Issues one parking ticket: the row is written in a transaction, the receipt drawn, the row
// committed, and only then the receipt handed to the printer. A receipt the printer refuses takes
// its row away again, so that no guest holds a ticket without a record and no record claims a
// ticket nobody holds.
class TicketIssue
{
    Q_DISABLE_COPY(TicketIssue)

public:
    TicketIssue(TicketStore& store, PrinterLineDevice& printer);

    // Prints and stores the ticket under the shop name; the ticket is taken as it stands now, so
    // that receipt and row agree whatever runs while the receipt spools. A ticket without a plate is no
    // ticket: nothing happens and false is returned. Any failure is thrown, with nothing stored.
    bool issue(const QString& shopName, TicketRecord ticket);

private:
    [[noreturn]] void removeUnprinted(qint64 rowId, const Error& printerError);

    TicketStore& m_store;
    PrinterLineDevice& m_printer;
};
