#pragma once

#include "core/DatabaseConfig.h"

// A scanned exit code to its verdict on a database of many tickets, beside the indexed lookup of
// the same ticket's row; and the exit recorded, beside a bare insert of the same exit.
void printExitFigures(const DatabaseConfig& config, qint64 tickets);
