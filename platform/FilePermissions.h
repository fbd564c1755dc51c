#pragma once

#include <QString>

class QFileDevice;

// Who may read and write the files and folders a program makes. Each returns the system's reason
// when it cannot, empty once done.

enum class FolderAccess
{
    // The owner alone reads, writes and enters it.
    OwnerOnly,
    // The owner writes in it, everyone reads and enters it (as far as the user's umask lets them).
    OthersRead,
};

// Creates the folder in its parent, which exists.
QString createFolder(const QString& path, FolderAccess access);

// Gives the open file the rights a file the user makes gets by default (the umask's), in place of
// those it was made with.
QString giveDefaultPermissions(QFileDevice& file);
