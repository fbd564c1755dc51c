#pragma once

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// Owners of SQLCipher's connection and statement handles, without SQLite's header.
struct SqlCipherConnectionCloser
{
    void operator()(sqlite3* db) const;
};
struct SqlCipherStatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const;
};
using SqlCipherConnection = std::unique_ptr<sqlite3, SqlCipherConnectionCloser>;
using SqlCipherStatement = std::unique_ptr<sqlite3_stmt, SqlCipherStatementFinalizer>;
