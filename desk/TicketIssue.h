#pragma once

#include "store/TicketRecord.h"

#include <QtGlobal>

class PrinterLineDevice;
class TicketStore;

// Issues one parking ticket: the row is written in a transaction, the receipt printed, and the
// row committed once the printer has taken the job, so no guest holds a ticket without a record.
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
    TicketStore& m_store;
    PrinterLineDevice& m_printer;
};
