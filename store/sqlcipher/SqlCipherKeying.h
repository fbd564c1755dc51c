#pragma once

#include "core/DatabaseConfig.h"
#include "store/sqlcipher/SqlCipherHandles.h"

// Opening an SQLCipher file with the config's password.
namespace SqlCipherKeying {

// A connection keyed with the config's password whose key is proved by a query, with
// synchronous=FULL; throws the settings' problem, a missing password or SQLite's message.
SqlCipherConnection openKeyed(const DatabaseConfig& config, int openFlags);

} // namespace SqlCipherKeying
