#pragma once

#include "store/TicketRecord.h"

#include <QAbstractTableModel>
#include <QList>

class TicketStore;

// A fully fetched, read-only set of tickets with a cursor, as the statistics window shows and
// walks it. Using it while closed fails with the closed-dataset error, before the database is
// reached.
class TicketResultSet : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(TicketResultSet)

public:
    explicit TicketResultSet(QString name, QObject* parent = nullptr);

    const QString& name() const { return m_name; }
    bool isOpen() const { return m_open; }

    void close();
    // Closes, then opens on the day query's rows; stays closed when the query fails.
    void openDayQuery(TicketStore& store, const QString& datePattern, const QString& platePattern);

    int recordCount() const;

    // Walk: first(), then fieldText() and next() until eof().
    void first();
    void next();
    bool eof() const;
    QString fieldText(const QString& column) const;
    int currentRow() const { return m_cursor; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);

private:
    void requireOpen() const;
    void moveTo(int row);

    QString m_name;
    bool m_open = false;
    QList<TicketRecord> m_rows;
    int m_cursor = -1;
};
