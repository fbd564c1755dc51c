#pragma once

// The tables of a ticket database, as a new database gets them, and the reads of the exits table
// that the store and its check share.

// 日期 is NOCASE so that the default, case-insensitive LIKE on it can be served by the index.
inline constexpr const char* TicketTableSql = "CREATE TABLE xiaoshou ("
                                              " 房间号 TEXT,"
                                              " 车牌号 TEXT,"
                                              " 服务员 TEXT,"
                                              " 日期 TEXT COLLATE NOCASE,"
                                              " 时间 TEXT);"
                                              "CREATE INDEX xiaoshou_date ON xiaoshou (日期);";

// A record of each reprint: which ticket (its rowid) and when. A database made before reprints
// existed gets the table at its first reprint.
inline constexpr const char* ReprintTableSql =
    "CREATE TABLE IF NOT EXISTS xiaoshou_buda ("
    " 票号 INTEGER NOT NULL,"
    " 日期 TEXT,"
    " 时间 TEXT);"
    "CREATE INDEX IF NOT EXISTS xiaoshou_buda_ticket ON xiaoshou_buda (票号);";

// Each ticket's exit, at most one: 票号 is the ticket's rowid, and as this table's own rowid it is
// unique. A database made before exits were recorded gets the table at its first exit.
inline constexpr const char* ExitTableSql = "CREATE TABLE IF NOT EXISTS xiaoshou_chuchang ("
                                            " 票号 INTEGER PRIMARY KEY,"
                                            " 日期 TEXT,"
                                            " 时间 TEXT,"
                                            " 出口 TEXT);";
inline constexpr const char* HasExitTableSql =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'xiaoshou_chuchang'";
inline constexpr const char* ExitCountSql = "SELECT count(*) FROM xiaoshou_chuchang";
// The exits whose ticket was removed after its car left.
inline constexpr const char* ExitsWithoutTicketSql =
    "SELECT count(*) FROM xiaoshou_chuchang AS e WHERE NOT EXISTS"
    " (SELECT 1 FROM xiaoshou AS t WHERE t.rowid = e.票号)";
