#include "desk/TicketIssue.h"

#include "desk/TicketReceipt.h"
#include "print/PrinterLineDevice.h"
#include "store/TicketStore.h"

TicketIssue::TicketIssue(TicketStore& store, PrinterLineDevice& printer)
    : m_store(store)
    , m_printer(printer)
{}

bool TicketIssue::issue(const QString& shopName, TicketRecord ticket)
{
    if (ticket.plate.isEmpty()) {
        return false;
    }
    // The job is opened first: a second issue while one is printing fails here, touching nothing.
    PrintJob job(m_printer);
    auto staged = m_store.stageTicket(ticket);
    writeTicketReceipt(m_printer, shopName, ticket);
    job.close();
    staged->commit();
    return true;
}
