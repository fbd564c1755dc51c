#pragma once

#include <QString>

// Writes the folder's entries (a file renamed or created in it) through to the disk; false when
// the folder cannot be opened or synced.
bool syncFolder(const QString& path);

// Writes the entries of the folder holding the file (one renamed into it) through to the disk;
// throws Error when it cannot.
void syncFolderOf(const QString& filePath);
