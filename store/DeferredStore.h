#pragma once

#include "core/Error.h"
#include "store/TicketStore.h"

#include <functional>
#include <future>
#include <memory>
#include <optional>

// A store made when it is first needed by a factory that may load its backend's module: on a
// thread of its own once connecting starts, so that loading the module's libraries goes on while
// the windows are built, or else at the first operation. A factory that fails (a module that cannot
// be loaded, an unknown backend) makes every operation fail with its error, so that the desk still
// starts and says what is wrong.
class DeferredStore : public TicketStore
{
    Q_DISABLE_COPY(DeferredStore)

public:
    using Factory = std::function<std::unique_ptr<TicketStore>()>;

    explicit DeferredStore(Factory factory);
    ~DeferredStore() override;

    void startConnecting() override;
    void openConnection() override;
    bool isConnected() const override;

    void openTicketTable() override;
    bool isTicketTableOpen() const override;

    std::unique_ptr<StagedTicket> stageTicket(const TicketRecord& ticket) override;
    void removeTicket(qint64 rowId) override;

    DayRows dayRows(const QString& datePattern, const QString& platePattern) override;
    void streamTickets(const QString& datePattern, const QString& platePattern,
                       const std::function<void(const TicketRowView&)>& sink) override;

    StagedReprint stageReprint(qint64 ticketRowId, const QString& date, const QString& time) override;
    void removeReprint(qint64 reprintRowId) override;
    QHash<qint64, int> reprintCounts() override;

    ExitLookup recordExit(qint64 serial, const QString& date, const QString& time,
                          const std::optional<TicketExit>& exit) override;

private:
    // The store, made (or taken from the thread making it) on first use; throws the factory's error.
    TicketStore& backend();

    Factory m_factory;
    std::future<std::unique_ptr<TicketStore>> m_making;
    std::unique_ptr<TicketStore> m_store;
    std::optional<Error> m_error;
};
