#pragma once

#include "core/DatabaseConfig.h"
#include "store/DatabaseCheck.h"

#include <QString>

// Work on a whole SQLCipher database file, for the setup tool.
namespace SqlCipherMaintenance {

// Copies the database, while desks go on issuing, into a new file at target keyed with the same
// password: written under a temporary name beside it, verified (it opens with the key and passes
// the integrity check), then renamed into place. Never replaces an existing file. Returns the
// number of tickets the copy holds.
qint64 backup(const DatabaseConfig& config, const QString& target);

// Whether the password opens the database (a wrong key is no error here; a missing file is).
bool opensWith(const DatabaseConfig& config, const QString& password);

// Re-keys the database from the config's password to the new one in one transaction: until it
// commits, the old password opens the database, afterwards only the new. Refuses while another
// program has the database open. Returns false when the database could not be put back in WAL
// journal mode afterwards (a desk opened it meanwhile); it then works in rollback mode.
bool rekey(const DatabaseConfig& config, const QString& newPassword);

// Puts the database in WAL journal mode; false when another program has it open.
bool useWalJournal(const DatabaseConfig& config);

// The key, PRAGMA integrity_check, the ticket table and its index, the count of tickets and the
// last one's date and time.
CheckFindings check(const DatabaseConfig& config);

} // namespace SqlCipherMaintenance
