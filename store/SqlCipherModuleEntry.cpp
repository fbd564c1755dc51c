/*
 * Fills one constant table with the SQLCipher store's functions and hands out its address through
 * an exported C function.
 */
#include "store/SqlCipherMaintenance.h"
#include "store/SqlCipherModule.h"
#include "store/SqlCipherStore.h"

namespace {
std::unique_ptr<TicketStore> createStore(const DatabaseConfig& config)
{
    return std::make_unique<SqlCipherStore>(config);
}

// Matched to the fields of SqlCipherModule by position. opensWith and rekey have the same
// signature, so swapping them would still compile.
const SqlCipherModule module{createStore,
                             SqlCipherStore::createDatabase,
                             SqlCipherStore::quickCheck,
                             SqlCipherMaintenance::backup,
                             SqlCipherMaintenance::opensWith,
                             SqlCipherMaintenance::rekey,
                             SqlCipherMaintenance::useWalJournal,
                             SqlCipherMaintenance::check};
} // namespace

// The one symbol the program looks up in the module.
extern "C" __attribute__((visibility("default"))) const SqlCipherModule* ctprint_sqlcipher_module()
{
    return &module;
}
