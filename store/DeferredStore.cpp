/*
 * Forwards store operations to a backend that a factory makes late. startConnecting can run the
 * factory ahead on its own thread; the first operation to reach backend() collects that result,
 * waiting if need be, or runs the factory itself. Once this has given a store or an Error, the
 * outcome stays: later operations reuse the store or throw the same Error again.
 */
#include "store/DeferredStore.h"

DeferredStore::DeferredStore(Factory factory)
    : m_factory(std::move(factory))
{}

// A store still being made is waited for, and goes with the thread's result.
DeferredStore::~DeferredStore() = default;

void DeferredStore::startConnecting()
{
    // A second call must not assign over m_making: dropping the future of a running std::async
    // task blocks until its thread ends.
    if (m_store || m_error || m_making.valid()) {
        return;
    }
    // The factory is captured by copy, so the thread touches no member of this object. An
    // exception thrown there is held in the future until backend() calls get().
    m_making = std::async(std::launch::async, [factory = m_factory] {
        // Loading the module and the key derivation on one thread, one after the other.
        std::unique_ptr<TicketStore> store = factory();
        store->connectAhead();
        return store;
    });
}

TicketStore& DeferredStore::backend()
{
    if (!m_store && !m_error) {
        try {
            // get() leaves m_making invalid, so its result can be taken only once and has to be
            // kept in m_store or m_error.
            m_store = m_making.valid() ? m_making.get() : m_factory();
            // It waits for the database with this store's event pump.
            m_store->setEventPump([this] { pumpEvents(); });
        } catch (const Error& error) {
            m_error = error;
        }
    }
    if (m_error) {
        throw *m_error;
    }
    return *m_store;
}

void DeferredStore::openConnection()
{
    backend().openConnection();
}

bool DeferredStore::isConnected() const
{
    // Does not go through backend(), so it neither waits nor throws: while the thread is still
    // connecting the answer is false.
    return m_store && m_store->isConnected();
}

void DeferredStore::openTicketTable()
{
    backend().openTicketTable();
}

bool DeferredStore::isTicketTableOpen() const
{
    return m_store && m_store->isTicketTableOpen();
}

std::unique_ptr<StagedTicket> DeferredStore::stageTicket(const TicketRecord& ticket)
{
    return backend().stageTicket(ticket);
}

void DeferredStore::removeTicket(qint64 rowId)
{
    backend().removeTicket(rowId);
}

DayRows DeferredStore::dayRows(const QString& datePattern, const QString& platePattern)
{
    return backend().dayRows(datePattern, platePattern);
}

void DeferredStore::streamTickets(const QString& datePattern, const QString& platePattern,
                                  const std::function<void(const TicketRowView&)>& sink)
{
    backend().streamTickets(datePattern, platePattern, sink);
}

StagedReprint DeferredStore::stageReprint(qint64 ticketRowId, const QString& date, const QString& time)
{
    return backend().stageReprint(ticketRowId, date, time);
}

void DeferredStore::removeReprint(qint64 reprintRowId)
{
    backend().removeReprint(reprintRowId);
}

QHash<qint64, int> DeferredStore::reprintCounts()
{
    return backend().reprintCounts();
}

ExitLookup DeferredStore::recordExit(qint64 serial, const QString& date, const QString& time,
                                     const std::optional<TicketExit>& exit)
{
    return backend().recordExit(serial, date, time, exit);
}
