#include "store/TicketRowReader.h"

#include <algorithm>
#include <numeric>

void TicketRowReader::reserve(qsizetype rows)
{
    m_tickets.reserve(rows);
    m_ids.reserve(std::size_t(rows));
}

QList<TicketRecord> TicketRowReader::take()
{
    // An index range returns its rows in the index's order, a table in its physical order; either
    // is nearly always issue order already. Sorting here costs next to nothing, where a sort in the
    // database would copy every row first.
    if (!m_inOrder) {
        std::vector<std::size_t> order(m_ids.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return m_ids[a] < m_ids[b]; });
        QList<TicketRecord> sorted;
        sorted.reserve(m_tickets.size());
        for (const std::size_t index : order) {
            sorted.append(std::move(m_tickets[qsizetype(index)]));
        }
        m_tickets = std::move(sorted);
    }
    m_ids.clear();
    m_inOrder = true;
    return std::exchange(m_tickets, {});
}
