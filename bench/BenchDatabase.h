#pragma once

#include "core/DatabaseConfig.h"

#include <QDate>

// The day the bench's tickets start on, about 300 tickets a day after it.
inline QDate benchFirstDay()
{
    return QDate(2016, 1, 1);
}

// Date of the rows the append figures write; they are removed again afterwards. Past the last
// day of even 10,000,000 tickets.
inline QString benchAppendDate()
{
    return QStringLiteral("9999-12-31");
}

// Makes sure the database at config.path holds exactly `tickets` tickets, building it (in one
// transaction, through the setup tool's schema) when the file does not exist yet. Returns
// whether it was built now.
bool ensureBenchDatabase(const DatabaseConfig& config, qint64 tickets);
