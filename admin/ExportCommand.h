#pragma once

#include "admin/AdminCommand.h"

#include <QString>

// `export`: writes the stored tickets whose date and plate match the LIKE patterns (an empty plate
// pattern matches every plate) as CSV, streamed, to the output file or, when it is empty, to
// standard output. The file appears only once it is complete, and an existing one is replaced
// only when asked to. Returns how many tickets were written.
qint64 runExport(const QString& settingsPath, const QString& datePattern, const QString& platePattern,
                 const QString& outputPath, bool byteOrderMark, bool replace = false);

AdminCommand exportCommand();
