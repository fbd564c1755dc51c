#pragma once

#include <QString>

class QFileDevice;

// Receipt files that neither a power cut nor a crash may leave wrong.

// Marks the open file as being written by this process, for as long as it stays open.
bool claimFile(QFileDevice& file);

// Removes the files of the folder matching the name filter that no living process claims: what a
// crash left behind.
void removeAbandonedFiles(const QString& folder, const QString& nameFilter);
