#pragma once

#include "core/DatabaseConfig.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Creating a ticket database's file and checking it.
namespace SqlCipherFile {

// Creates a new keyed database with the ticket table, its date index and the reprint table, in
// WAL mode, and refuses a path that already exists. beforeFinish runs once the schema is in place;
// when it (or anything else) fails the new file is removed again. Returns what it created.
QString createDatabase(const DatabaseConfig& config, const std::function<void()>& beforeFinish = {});

// PRAGMA quick_check on a connection of its own, for a thread other than the store's: empty
// when the file is sound or cannot be opened (opening reports that), else what is wrong, one
// finding a line (up to SQLite's hundred). Setting `cancelled` stops it.
QStringList quickCheck(const DatabaseConfig& config, const std::atomic<bool>& cancelled);

} // namespace SqlCipherFile
