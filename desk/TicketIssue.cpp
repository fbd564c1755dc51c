#include "desk/TicketIssue.h"

#include "desk/TicketReceipt.h"
#include "print/PrinterLineDevice.h"
#include "store/TicketStore.h"

#include <QLineEdit>

TicketIssue::TicketIssue(const TicketEntryFields& fields, TicketStore& store, PrinterLineDevice& printer)
    : m_fields(fields)
    , m_store(store)
    , m_printer(printer)
{}

void TicketIssue::issue()
{
    // One reading of the fields serves receipt and row alike, even if a clock tick or typing is
    // handled while the receipt spools.
    const TicketRecord ticket = readTicket();
    if (ticket.plate.isEmpty()) {
        return;
    }
    const QString shopName = m_fields.shopName->text();

    // The job is opened first: a second issue while one is printing fails here, touching nothing.
    PrintJob job(m_printer);
    auto staged = m_store.stageTicket(ticket);
    writeTicketReceipt(m_printer, shopName, ticket);
    job.close();
    staged->commit();

    resetEntryFields();
}

TicketRecord TicketIssue::readTicket() const
{
    return {m_fields.room->text(), m_fields.plate->text(), m_fields.attendant->text(), m_fields.date->text(),
            m_fields.time->text()};
}

void TicketIssue::resetEntryFields()
{
    m_fields.room->clear();
    m_fields.plate->clear();
    m_fields.attendant->clear();
    m_fields.room->setFocus();
}
