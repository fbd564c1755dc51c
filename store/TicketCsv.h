#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>

#include <array>

class QIODevice;
class TicketStore;

// Tickets as CSV for a spreadsheet: RFC 4180 (CRLF after every row, a field holding a comma, quote,
// CR or LF in quotes, quotes doubled), UTF-8 with a byte order mark unless told otherwise, a header
// row with the five column names, the reprint count's and, where asked for, the exit time's, and every
// ticket's texts guarded against
// formula injection: a field starting with "=", "+", "-", "@", a tab or a CR gets a leading "'",
// so that a spreadsheet shows it as text instead of running it.
class TicketCsvWriter
{
    Q_DISABLE_COPY(TicketCsvWriter)
    Q_DECLARE_TR_FUNCTIONS(TicketCsvWriter)

public:
    // Whether the rows end with each ticket's exit time ("yyyy-MM-dd HH:mm:ss", empty when none).
    enum class ExitColumn
    {
        Without,
        With
    };

    // Writes the byte order mark (when asked for) and the header row. The writer buffers itself: a
    // device opened unbuffered reports the system's reason for a failed write.
    TicketCsvWriter(QIODevice& out, bool byteOrderMark, ExitColumn exitColumn = ExitColumn::Without);

    // One ticket: its five columns' UTF-8 in stored order, how often it was reprinted and, in a writer
    // with the exit column, when its car left.
    void writeRow(const std::array<QByteArrayView, 5>& columns, int reprints, QByteArrayView exitedAt = {});
    // Writes what is still buffered; throws when the device did not take everything.
    void finish();

    // The names of the reprint count's and the exit time's columns.
    static QString reprintColumnName();
    static QString exitColumnName();

private:
    void appendField(QByteArrayView utf8, bool guardFormula);
    void flushWhenFull();

    QIODevice& m_out;
    const ExitColumn m_exitColumn;
    QByteArray m_buffer;
};

// Writes the stored tickets whose date and plate match the LIKE patterns as CSV, in issue order,
// streamed from the store, with the exit column; returns how many there were.
qint64 exportTicketsCsv(TicketStore& store, const QString& datePattern, const QString& platePattern,
                        QIODevice& out, bool byteOrderMark);
