#pragma once

#include <QString>
#include <QtGlobal>

class QFileDevice;

// Who may read and write the files and folders a program makes. Each returns the system's reason
// when it cannot, empty once done.

enum class FolderAccess
{
    // The owner alone reads, writes and enters it.
    OwnerOnly,
    // The owner writes in it, everyone reads and enters it (as far as the user's umask lets them; on
    // Windows what is made in it is the owner's and the administrators' until given more).
    OthersRead,
};

// Creates the folder in its parent, which exists.
QString createFolder(const QString& path, FolderAccess access);

// Gives the open file the rights a file the user makes gets by default (the umask's), in place of
// those it was made with.
QString giveDefaultPermissions(QFileDevice& file);

// Leaves the open file this process made to its owner alone (on Windows with the administrators and
// the system, which stand for root), whatever its folder passes on to new files.
QString keepToOwner(QFileDevice& file);

// A file's rights, kept while a rewrite puts a new file in its place (QSettings writes a new file
// and renames it over the old), so that the new file gets them back.
class KeptRights
{
    Q_DISABLE_COPY(KeptRights)

public:
    explicit KeptRights(const QString& path);
    ~KeptRights();

    QString restore() const;

private:
    QString m_path;
    // What the system holds of the rights; null when they could not be read.
    void* m_rights = nullptr;
};
