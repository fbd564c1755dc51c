#pragma once

#include "stats/TicketRows.h"

#include <QAbstractTableModel>

class TicketStore;

// The statistics window's result set: the day query's rows, fully fetched, as the grid shows them,
// with the cursor the grid's current row follows.
class CTPRINT_DESK_API TicketResultSet : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(TicketResultSet)

public:
    explicit TicketResultSet(QString name, QObject* parent = nullptr);

    const QString& name() const { return m_rows.name(); }
    bool isOpen() const { return m_rows.isOpen(); }

    void close();
    // Closes, then opens on the day query's rows; stays closed when the query fails.
    void openDayQuery(TicketStore& store, const QString& datePattern, const QString& platePattern);

    int recordCount() const { return m_rows.recordCount(); }
    // The rows as they stand now, to walk while the result set may be run again.
    TicketRows rows() const { return m_rows; }
    void last();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);

private:
    void replaceRows(TicketRows rows);

    TicketRows m_rows;
};
