/*
 * Serves a list of tickets to a view as a flat, five-column table of texts. setRows swaps the list
 * inside a model reset, so that attached views drop their old indexes and ask for the counts and
 * cells again.
 */
#include "bench/PlainTicketModel.h"

#include "stats/TicketRows.h"

void PlainTicketModel::setRows(QList<TicketRecord> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PlainTicketModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children here.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PlainTicketModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant PlainTicketModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    return TicketRows::columnText(m_rows.at(index.row()), index.column());
}

QVariant PlainTicketModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal) {
        return ticketColumnNames().value(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
