#pragma once

#include "core/DatabaseConfig.h"
#include "store/sqlcipher/SqlCipherHandles.h"

#include <future>

// Opening an SQLCipher file with the config's password.
namespace SqlCipherKeying {

// A connection keyed with the config's password whose key is proved by a query, with
// synchronous=FULL; throws the settings' problem, a missing password or SQLite's message.
SqlCipherConnection openKeyed(const DatabaseConfig& config, int openFlags);

// openKeyed() on a thread of its own: the key derivation (PBKDF2 with many rounds, on purpose) is
// what takes the time. The connection is handed over through the future, so that one thread at a
// time uses it.
std::future<SqlCipherConnection> openKeyedOnThread(DatabaseConfig config, int openFlags);

} // namespace SqlCipherKeying
