#include "store/TicketStoreFactory.h"

#include "core/Error.h"
#include "store/PostgresModule.h"
#include "store/SqlCipherModule.h"

#include <QCoreApplication>

namespace {
Error unknownBackend(const DatabaseConfig& config)
{
    if (!config.settingsFile.isEmpty()) {
        return Error(QCoreApplication::translate("TicketStoreFactory",
                                                 "Unknown database backend: %1 (Database/Backend in the "
                                                 "settings file \"%2\" may be sqlcipher or postgresql)")
                         .arg(config.backend, config.settingsFile));
    }
    return Error(QCoreApplication::translate(
                     "TicketStoreFactory",
                     "Unknown database backend: %1 (Database/Backend may be sqlcipher or postgresql)")
                     .arg(config.backend));
}

// A store whose backend cannot be had (its module cannot be loaded, the backend is unknown): the
// desk still starts, and every operation fails with the reason, as a database that cannot be
// reached does.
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

std::unique_ptr<TicketStore> createBackendStore(const DatabaseConfig& config)
{
    if (config.isSqlCipher()) {
        return sqlCipherModule().createStore(config);
    }
    if (config.isPostgreSql()) {
        return postgresModule().createStore(config);
    }
    throw unknownBackend(config);
}
} // namespace

std::unique_ptr<TicketStore> createTicketStore(const DatabaseConfig& config)
{
    try {
        return createBackendStore(config);
    } catch (const Error& error) {
        return std::make_unique<UnavailableStore>(error);
    }
}

QString createTicketDatabase(const DatabaseConfig& config, const std::function<void()>& beforeFinish)
{
    if (config.isSqlCipher()) {
        return sqlCipherModule().createDatabase(config, beforeFinish);
    }
    if (config.isPostgreSql()) {
        return postgresModule().createSchema(config, beforeFinish);
    }
    throw unknownBackend(config);
}
