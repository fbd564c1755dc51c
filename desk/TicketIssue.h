#pragma once

#include "store/TicketRecord.h"

#include <QtGlobal>

class PrinterLineDevice;
class QLineEdit;
class TicketStore;

// The desk's fields a ticket is made from.
struct TicketEntryFields
{
    QLineEdit* shopName;
    QLineEdit* room;
    QLineEdit* plate;
    QLineEdit* attendant;
    QLineEdit* date;
    QLineEdit* time;
};

// Issues one parking ticket from the desk's fields: the row is written in a transaction, the
// receipt printed, and the row committed once the printer has taken the job, so no guest holds a
// ticket without a record. On success the entry fields are emptied for the next car; on any
// failure they keep their text and the error is thrown.
class TicketIssue
{
    Q_DISABLE_COPY(TicketIssue)

public:
    TicketIssue(const TicketEntryFields& fields, TicketStore& store, PrinterLineDevice& printer);

    void issue();

private:
    TicketRecord readTicket() const;
    void resetEntryFields();

    TicketEntryFields m_fields;
    TicketStore& m_store;
    PrinterLineDevice& m_printer;
};
