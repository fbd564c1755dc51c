#include "store/TicketStoreFactory.h"

#include "app/Error.h"
#include "store/PostgresModule.h"
#include "store/SqlCipherStore.h"

namespace {
Error unknownBackend(const DatabaseConfig& config)
{
    return Error(
        QStringLiteral("Unknown database backend: %1 (Database/Backend may be sqlcipher or postgresql)")
            .arg(config.backend));
}

// What a mistyped backend or a module that cannot be loaded gives: the desk still starts, and
// every use of the store says what is wrong.
class UnavailableStore : public TicketStore
{
public:
    explicit UnavailableStore(Error error)
        : m_error(std::move(error))
    {}

    void openConnection() override { throw m_error; }
    bool isConnected() const override { return false; }
    void openTicketTable() override { throw m_error; }
    bool isTicketTableOpen() const override { return false; }
    std::unique_ptr<StagedTicket> stageTicket(const TicketRecord&) override { throw m_error; }
    void removeTicket(qint64) override { throw m_error; }
    DayRows dayRows(const QString&, const QString&) override { throw m_error; }
    void streamTickets(const QString&, const QString&,
                       const std::function<void(const TicketRowView&)>&) override
    {
        throw m_error;
    }
    StagedReprint stageReprint(qint64, const QString&, const QString&) override { throw m_error; }
    void removeReprint(qint64) override { throw m_error; }
    QHash<qint64, int> reprintCounts() override { throw m_error; }

private:
    Error m_error;
};
} // namespace

std::unique_ptr<TicketStore> createTicketStore(const DatabaseConfig& config)
{
    if (config.isSqlCipher()) {
        return std::make_unique<SqlCipherStore>(config);
    }
    if (config.isPostgreSql()) {
        try {
            return postgresModule().createStore(config);
        } catch (const Error& error) {
            return std::make_unique<UnavailableStore>(error);
        }
    }
    return std::make_unique<UnavailableStore>(unknownBackend(config));
}

QString createTicketDatabase(const DatabaseConfig& config, const std::function<void()>& beforeFinish)
{
    if (config.isSqlCipher()) {
        return SqlCipherStore::createDatabase(config, beforeFinish);
    }
    if (config.isPostgreSql()) {
        return postgresModule().createSchema(config, beforeFinish);
    }
    throw unknownBackend(config);
}
