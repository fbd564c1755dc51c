#include "store/TicketRowReader.h"

#include <algorithm>
#include <numeric>

void TicketRowReader::reserve(qsizetype rows)
{
    m_tickets.reserve(rows);
    m_ids.reserve(std::size_t(rows));
}

DayRows TicketRowReader::take()
{
    // An index range returns its rows in the index's order, a table in its physical order; either
    // is nearly always issue order already. Sorting here costs next to nothing, where a sort in the
    // database would copy every row first.
    DayRows rows;
    if (m_inOrder) {
        rows.rowIds = QList<qint64>(m_ids.cbegin(), m_ids.cend());
        rows.tickets = std::exchange(m_tickets, {});
    } else {
        rows.rowIds.reserve(qsizetype(m_ids.size()));
        std::vector<std::size_t> order(m_ids.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return m_ids[a] < m_ids[b]; });
        rows.tickets.reserve(m_tickets.size());
        for (const std::size_t index : order) {
            rows.tickets.append(std::move(m_tickets[qsizetype(index)]));
            rows.rowIds.append(m_ids[index]);
        }
        m_tickets.clear();
    }
    m_ids.clear();
    m_inOrder = true;
    return rows;
}
