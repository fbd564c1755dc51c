#include "store/TicketRowReader.h"

#include <algorithm>
#include <numeric>
#include <vector>

void TicketRowReader::reserve(qsizetype rows)
{
    m_tickets.reserve(rows);
    m_ids.reserve(rows);
}

DayRows TicketRowReader::take()
{
    // An index range returns its rows in the index's order, a table in its physical order; either
    // is nearly always issue order already. Sorting here costs next to nothing, where a sort in the
    // database would copy every row first.
    DayRows rows;
    // Room reserved on an estimate far too large is given back.
    if (m_tickets.capacity() > 2 * m_tickets.size()) {
        m_tickets.squeeze();
        m_ids.squeeze();
    }
    if (m_inOrder) {
        rows.rowIds = std::exchange(m_ids, {});
        rows.tickets = std::exchange(m_tickets, {});
    } else {
        rows.rowIds.reserve(m_ids.size());
        std::vector<qsizetype> order(std::size_t(m_ids.size()));
        std::iota(order.begin(), order.end(), qsizetype(0));
        std::sort(order.begin(), order.end(),
                  [&](qsizetype a, qsizetype b) { return m_ids.at(a) < m_ids.at(b); });
        rows.tickets.reserve(m_tickets.size());
        for (const qsizetype index : order) {
            rows.tickets.append(std::move(m_tickets[index]));
            rows.rowIds.append(m_ids.at(index));
        }
        m_tickets.clear();
    }
    m_ids.clear();
    m_inOrder = true;
    return rows;
}
