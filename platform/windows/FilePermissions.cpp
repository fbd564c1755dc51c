#include "platform/FilePermissions.h"

#include "platform/windows/AccessControl.h"

#include <QFileDevice>

using namespace AccessControl;

QString createFolder(const QString& path, FolderAccess access)
{
    // The administrators and the system keep full control, as root reads and writes every file on
    // POSIX systems; the machine's users stand for the others.
    std::vector<Grant> grants{
        {processUser(), FullControl, true},
        {wellKnown(WinBuiltinAdministratorsSid), FullControl, true},
        {wellKnown(WinLocalSystemSid), FullControl, true},
    };
    if (access == FolderAccess::OthersRead) {
        grants.push_back({wellKnown(WinBuiltinUsersSid), ReadAndEnter, true});
    }
    return AccessControl::createFolder(path, grants);
}

QString giveDefaultPermissions(QFileDevice& file)
{
    // A new file's rights on Windows are those its folder passes on to what is made in it: the
    // umask's place.
    return inheritGrants(file.fileName());
}
