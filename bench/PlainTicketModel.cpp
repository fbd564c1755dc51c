#include "bench/PlainTicketModel.h"

void PlainTicketModel::setRows(QList<TicketRecord> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PlainTicketModel::rowCount(const QModelIndex& parent) const
{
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
    const TicketRecord& ticket = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return ticket.room;
    case 1:
        return ticket.plate;
    case 2:
        return ticket.attendant;
    case 3:
        return ticket.date;
    default:
        return ticket.time;
    }
}

QVariant PlainTicketModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal) {
        return ticketColumnNames().value(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
