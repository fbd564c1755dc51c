/*
 * Keeps the rows of one day query in memory and offers them both as a table model for views and as
 * a cursor for code that walks them. Opening, closing and moving the cursor each report the row to
 * show through currentRowChanged. The walking methods throw while the set is closed, whereas the
 * model methods simply see an empty table.
 */
#include "store/TicketResultSet.h"

#include "app/Error.h"
#include "store/TicketStore.h"

namespace {
// The cases follow the order of ticketColumnNames(), which fieldText() and the header index by; a
// change to one needs the other.
QString columnText(const TicketRecord& ticket, int column)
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
} // namespace

TicketResultSet::TicketResultSet(QString name, QObject* parent)
    : QAbstractTableModel(parent)
    , m_name(std::move(name))
{}

void TicketResultSet::close()
{
    beginResetModel();
    m_open = false;
    m_rows.clear();
    m_cursor = -1;
    endResetModel();
    emit currentRowChanged(m_cursor);
}

void TicketResultSet::openDayQuery(TicketStore& store, const QString& datePattern,
                                   const QString& platePattern)
{
    close();
    // Queried between the two model resets, not within one: if this throws, the set is already
    // closed and empty and no reset is left unfinished.
    QList<TicketRecord> rows = store.dayQuery(datePattern, platePattern);
    beginResetModel();
    m_rows = std::move(rows);
    m_open = true;
    m_cursor = m_rows.isEmpty() ? -1 : 0;
    endResetModel();
    emit currentRowChanged(m_cursor);
}

int TicketResultSet::recordCount() const
{
    requireOpen();
    return int(m_rows.size());
}

void TicketResultSet::first()
{
    requireOpen();
    moveTo(m_rows.isEmpty() ? -1 : 0);
}

void TicketResultSet::next()
{
    requireOpen();
    if (!eof()) {
        moveTo(m_cursor + 1);
    }
}

// True at once for an empty set, whose cursor is -1, so a walk over it ends before reading a
// field.
bool TicketResultSet::eof() const
{
    requireOpen();
    return m_cursor < 0 || m_cursor >= m_rows.size();
}

QString TicketResultSet::fieldText(const QString& column) const
{
    requireOpen();
    const int index = int(ticketColumnNames().indexOf(column));
    // Having no current row gives the same error as an unknown column name.
    if (eof() || index < 0) {
        throw Error(m_name + QStringLiteral(": Field '%1' not found").arg(column));
    }
    return columnText(m_rows.at(m_cursor), index);
}

// A valid parent is a cell, and cells in a flat table have no children. There is no open check, as
// a view may ask at any time.
int TicketResultSet::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TicketResultSet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ticketColumnNames().size());
}

QVariant TicketResultSet::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    return columnText(m_rows.at(index.row()), index.column());
}

QVariant TicketResultSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= ticketColumnNames().size()) {
        // Row headers come from the base class, which numbers them from 1.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return ticketColumnNames().at(section);
}

void TicketResultSet::requireOpen() const
{
    if (!m_open) {
        throw Error(m_name + QStringLiteral(": Cannot perform this operation on a closed dataset"));
    }
}

void TicketResultSet::moveTo(int row)
{
    // Past the last row the cursor rests on it, as the grid shows.
    m_cursor = row;
    // With three rows, next() on the last one sets the cursor to 3, so that eof() holds, while the
    // signal carries 2. An empty set's -1 passes through unchanged.
    emit currentRowChanged(m_cursor < m_rows.size() ? m_cursor : int(m_rows.size()) - 1);
}
