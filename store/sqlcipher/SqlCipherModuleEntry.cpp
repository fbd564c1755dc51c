/*
 * Gathers the SQLCipher store's factory and the database file operations in one constant table,
 * which the program obtains through a single exported C function.
 */
#include "store/SqlCipherModule.h"
#include "store/sqlcipher/SqlCipherFile.h"
#include "store/sqlcipher/SqlCipherMaintenance.h"
#include "store/sqlcipher/SqlCipherStore.h"

namespace {
std::unique_ptr<TicketStore> createStore(const DatabaseConfig& config)
{
    return std::make_unique<SqlCipherStore>(config);
}

// Entries go by position: opensWith and rekey share a signature, so swapping them would still
// compile.
const SqlCipherModule module{createStore,
                             SqlCipherFile::createDatabase,
                             SqlCipherFile::quickCheck,
                             SqlCipherMaintenance::backup,
                             SqlCipherMaintenance::opensWith,
                             SqlCipherMaintenance::rekey,
                             SqlCipherMaintenance::useWalJournal,
                             SqlCipherMaintenance::check};
} // namespace

// The one symbol the program looks up in the module.
extern "C" Q_DECL_EXPORT const SqlCipherModule* ctprint_sqlcipher_module()
{
    // Static storage: the pointer holds while the module stays loaded, and the caller never frees
    // it.
    return &module;
}
