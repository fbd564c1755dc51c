#include "stats/TicketRows.h"

#include "core/Error.h"

#include <QCoreApplication>

TicketRows::TicketRows(QString name)
    : m_name(std::move(name))
{}

TicketRows::TicketRows(QString name, DayRows rows)
    : m_name(std::move(name))
    , m_open(true)
    , m_rows(std::move(rows.tickets))
    , m_rowIds(std::move(rows.rowIds))
    , m_cursor(m_rows.isEmpty() ? -1 : 0)
{}

int TicketRows::recordCount() const
{
    requireOpen();
    return int(m_rows.size());
}

void TicketRows::first()
{
    requireOpen();
    m_cursor = m_rows.isEmpty() ? -1 : 0;
}

void TicketRows::next()
{
    requireOpen();
    if (!eof()) {
        ++m_cursor;
    }
}

bool TicketRows::eof() const
{
    requireOpen();
    return m_cursor < 0 || m_cursor >= m_rows.size();
}

QString TicketRows::fieldText(const QString& column) const
{
    requireOpen();
    const int index = int(ticketColumnNames().indexOf(column));
    if (eof() || index < 0) {
        throw Error(
            QCoreApplication::translate("TicketRows", "%1: Field '%2' not found").arg(m_name, column));
    }
    return columnText(m_rows.at(m_cursor), index);
}

int TicketRows::cursorRow() const
{
    return m_cursor < m_rows.size() ? m_cursor : int(m_rows.size()) - 1;
}

void TicketRows::last()
{
    requireOpen();
    m_cursor = int(m_rows.size()) - 1;
}

QString TicketRows::columnText(const TicketRecord& ticket, int column)
{
    switch (column) {
    case 0:
        return ticket.room;
    case 1:
        return ticket.plate;
    case 2:
        return ticket.attendant;
    case 3:
        return ticket.date;
    case 4:
        return ticket.time;
    }
    return {};
}

void TicketRows::requireOpen() const
{
    if (!m_open) {
        throw Error(m_name + QStringLiteral(": Cannot perform this operation on a closed dataset"));
    }
}
