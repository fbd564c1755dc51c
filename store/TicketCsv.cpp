/*
 * Turns tickets into CSV bytes and writes them to a device in large pieces. The constructor puts
 * the optional byte order mark and the header into a buffer, each row is appended behind it, and
 * the buffer goes to the device once it is full enough. finish() has to be called after the last
 * row, as nothing else writes the remainder. exportTicketsCsv() ties this to a store, passing each
 * streamed row straight to the writer.
 */
#include "store/TicketCsv.h"

#include "core/Error.h"
#include "store/TicketRecord.h"
#include "store/TicketStore.h"

#include <QIODevice>

namespace {
// Written in pieces of about this size, so that memory stays the same however many rows there are.
constexpr qsizetype BufferBytes = 64 * 1024;

// Looking at one byte is enough, as all six characters are ASCII and so a single byte in UTF-8.
bool startsFormula(QByteArrayView utf8)
{
    if (utf8.isEmpty()) {
        return false;
    }
    const char first = utf8.front();
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

// Bytes of a multi-byte UTF-8 character are all 0x80 or above, so none is mistaken for one of
// these four.
bool needsQuotes(QByteArrayView utf8)
{
    for (const char c : utf8) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

// The guard goes inside the quotes, since a quoted field has to begin with its quote: guarded,
// =A"1 becomes "'=A""1".
void appendEncoded(QByteArray& out, QByteArrayView utf8, bool guardFormula)
{
    const bool guarded = guardFormula && startsFormula(utf8);
    if (!needsQuotes(utf8)) {
        if (guarded) {
            out.append('\'');
        }
        out.append(utf8);
        return;
    }
    out.append('"');
    if (guarded) {
        out.append('\'');
    }
    for (const char c : utf8) {
        if (c == '"') {
            out.append('"');
        }
        out.append(c);
    }
    out.append('"');
}
} // namespace

TicketCsvWriter::TicketCsvWriter(QIODevice& out, bool byteOrderMark, ExitColumn exitColumn)
    : m_out(out)
    , m_exitColumn(exitColumn)
{
    // The size is checked only after a whole row, so the buffer can pass BufferBytes by one row;
    // the extra bytes are room for that.
    m_buffer.reserve(BufferBytes + 4096);
    if (byteOrderMark) {
        m_buffer.append("\xEF\xBB\xBF");
    }
    for (const QString& name : ticketColumnNames()) {
        appendField(name.toUtf8(), false);
        m_buffer.append(',');
    }
    appendField(reprintColumnName().toUtf8(), false);
    if (m_exitColumn == ExitColumn::With) {
        m_buffer.append(',');
        appendField(exitColumnName().toUtf8(), false);
    }
    m_buffer.append("\r\n");
}

QString TicketCsvWriter::reprintColumnName()
{
    return QStringLiteral("补打次数");
}

QString TicketCsvWriter::exitColumnName()
{
    return QStringLiteral("出场时间");
}

void TicketCsvWriter::appendField(QByteArrayView utf8, bool guardFormula)
{
    appendEncoded(m_buffer, utf8, guardFormula);
}

void TicketCsvWriter::writeRow(const std::array<QByteArrayView, 5>& columns, int reprints,
                               QByteArrayView exitedAt)
{
    for (const QByteArrayView column : columns) {
        appendField(column, true);
        m_buffer.append(',');
    }
    // A number holds no comma, quote or line break, so it needs no encoding.
    m_buffer.append(QByteArray::number(reprints));
    if (m_exitColumn == ExitColumn::With) {
        m_buffer.append(',');
        appendField(exitedAt, true);
    }
    m_buffer.append("\r\n");
    flushWhenFull();
}

void TicketCsvWriter::flushWhenFull()
{
    if (m_buffer.size() >= BufferBytes) {
        finish();
    }
}

void TicketCsvWriter::finish()
{
    if (m_buffer.isEmpty()) {
        return;
    }
    // A short write is no error yet: the rest is written again, and a full disk then says so.
    for (qsizetype done = 0; done < m_buffer.size();) {
        const qint64 written = m_out.write(m_buffer.constData() + done, m_buffer.size() - done);
        // Zero counts as a failure too, as the loop would otherwise never end.
        if (written <= 0) {
            throw Error(tr("Writing the CSV failed: %1").arg(m_out.errorString()));
        }
        done += qsizetype(written);
    }
    m_buffer.clear();
}

qint64 exportTicketsCsv(TicketStore& store, const QString& datePattern, const QString& platePattern,
                        QIODevice& out, bool byteOrderMark)
{
    // Reprints are few, so their counts are read first and kept: the rows then stream on their own.
    const QHash<qint64, int> reprints = store.reprintCounts();
    TicketCsvWriter writer(out, byteOrderMark, TicketCsvWriter::ExitColumn::With);
    qint64 rows = 0;
    // The row's views last only for this call, which is enough because writeRow() copies their
    // bytes. A ticket missing from the hash gets a count of 0.
    store.streamTickets(datePattern, platePattern, [&](const TicketRowView& row) {
        writer.writeRow(row.columns, reprints.value(row.rowId), row.exitedAt);
        ++rows;
    });
    // With no matching ticket this still writes the header. When streaming throws it is not
    // reached, though earlier pieces may already be in the device.
    writer.finish();
    return rows;
}
