#pragma once

// The tables of a ticket database, as a new database gets them.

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
