#pragma once

#include <QString>

class QFileDevice;

// Writing what the system holds of a file or a folder through to the disk, so that neither a power
// cut nor a crash loses it. Each returns the system's reason when it cannot, empty once done.

// The open file's data.
QString syncFileData(QFileDevice& file);

// The folder's entries: a file created in it or renamed into it.
QString syncFolderEntries(const QString& path);

// Renames the file over the target in one step, replacing the target when it exists (rename(2); on
// Windows a rename that writes through, as a plain rename there refuses an existing target).
QString replaceFile(const QString& from, const QString& to);
