#pragma once

#include <QString>

class TicketRows;
class TicketStore;

// The tickets a window shows, exported as a CSV file for a spreadsheet (store/TicketCsv), each with
// how often it was reprinted.
class TicketExport
{
    Q_DISABLE_COPY(TicketExport)

public:
    // The store gives the reprint counts; it must outlive the export.
    explicit TicketExport(TicketStore& store);

    // Writes the rows with their reprint counts as the store has them now to the file at the path,
    // whole or not at all and readable by its owner alone, as it names rooms and plates; returns
    // how many tickets it holds. A failure is thrown.
    qsizetype write(const TicketRows& rows, const QString& path);

private:
    TicketStore& m_store;
};
