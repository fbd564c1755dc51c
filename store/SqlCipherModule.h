#pragma once

#include "core/DatabaseConfig.h"
#include "store/DatabaseCheck.h"
#include "store/TicketStore.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// What the SQLCipher module offers: the store and the work on whole database files. The module
// (with SQLCipher and OpenSSL, whose loading is start-up time) is loaded where the store is first
// needed, which for the desk is the thread that connects while the windows are built.
struct SqlCipherModule
{
    std::unique_ptr<TicketStore> (*createStore)(const DatabaseConfig& config);
    QString (*createDatabase)(const DatabaseConfig& config, const std::function<void()>& beforeFinish);
    QStringList (*quickCheck)(const DatabaseConfig& config, const std::atomic<bool>& cancelled);
    qint64 (*backup)(const DatabaseConfig& config, const QString& target);
    bool (*opensWith)(const DatabaseConfig& config, const QString& password);
    bool (*rekey)(const DatabaseConfig& config, const QString& newPassword);
    bool (*useWalJournal)(const DatabaseConfig& config);
    CheckFindings (*check)(const DatabaseConfig& config);
};

// The loaded module; throws Error when it cannot be loaded.
const SqlCipherModule& sqlCipherModule();
