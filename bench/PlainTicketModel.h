#pragma once

#include "store/TicketRecord.h"

#include <QAbstractTableModel>
#include <QList>

// The least table model of tickets Qt's documentation shows: a list of rows, reset as a whole.
class PlainTicketModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(PlainTicketModel)

public:
    PlainTicketModel() = default;

    void setRows(QList<TicketRecord> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TicketRecord> m_rows;
};
