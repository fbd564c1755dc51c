#include "stats/TicketResultSet.h"

#include "store/TicketStore.h"

#include <QThreadPool>

namespace {
// Fewer rows are freed at once, quicker than handing them over.
constexpr qsizetype RowsFreedElsewhere = 1000;
} // namespace

TicketResultSet::TicketResultSet(QString name, QObject* parent)
    : QAbstractTableModel(parent)
    , m_rows(std::move(name))
{}

void TicketResultSet::close()
{
    replaceRows(TicketRows(name()));
}

void TicketResultSet::openDayQuery(TicketStore& store, const QString& datePattern,
                                   const QString& platePattern)
{
    close();
    replaceRows(TicketRows(name(), store.dayRows(datePattern, platePattern)));
}

void TicketResultSet::last()
{
    m_rows.last();
    emit currentRowChanged(m_rows.cursorRow());
}

int TicketResultSet::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.records().size());
}

int TicketResultSet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ticketColumnNames().size());
}

QVariant TicketResultSet::data(const QModelIndex& index, int role) const
{
    const QList<TicketRecord>& records = m_rows.records();
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= records.size()) {
        return {};
    }
    return TicketRows::columnText(records.at(index.row()), index.column());
}

QVariant TicketResultSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= ticketColumnNames().size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return ticketColumnNames().at(section);
}

void TicketResultSet::replaceRows(TicketRows rows)
{
    beginResetModel();
    std::swap(m_rows, rows);
    endResetModel();
    emit currentRowChanged(m_rows.cursorRow());
    // Freeing a month of rows costs about as much as painting the grid: the previous rows are let
    // go on a thread of the pool instead (a copy still in use, a receipt's, keeps them).
    if (rows.records().size() >= RowsFreedElsewhere) {
        QThreadPool::globalInstance()->start(
            [previous = std::move(rows)]() mutable { previous = TicketRows(previous.name()); });
    }
}
