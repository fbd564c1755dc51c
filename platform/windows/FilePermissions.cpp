#include "platform/FilePermissions.h"

#include "platform/SecretFile.h"
#include "platform/windows/AccessControl.h"
#include "platform/windows/SystemError.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <aclapi.h>
#include <sddl.h>

using namespace AccessControl;

namespace {
std::wstring nativeName(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
}

// The administrators and the system keep full control, as root reads and writes every file on POSIX
// systems.
// The owner and the access control list in their text form (SDDL); empty when they cannot be read.
QString rightsText(PSECURITY_DESCRIPTOR descriptor)
{
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text,
            nullptr)) {
        return {};
    }
    QString rights = QString::fromWCharArray(text);
    LocalFree(text);
    return rights;
}

PSECURITY_DESCRIPTOR rightsOf(const QString& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(nativeName(path).c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return nullptr;
    }
    return descriptor;
}

std::vector<Grant> ownersGrants(bool toNewEntries)
{
    return {
        {processUser(), FullControl, toNewEntries},
        {wellKnown(WinBuiltinAdministratorsSid), FullControl, toNewEntries},
        {wellKnown(WinLocalSystemSid), FullControl, toNewEntries},
    };
}
} // namespace

QString createFolder(const QString& path, FolderAccess access)
{
    // The machine's users stand for the others. Their reading is not passed on to what is made in
    // the folder: a file rewritten there by a new one (the settings, with the password) is never open
    // to them before it gets its own rights.
    std::vector<Grant> grants = ownersGrants(true);
    if (access == FolderAccess::OthersRead) {
        grants.push_back({wellKnown(WinBuiltinUsersSid), ReadAndEnter, false});
    }
    return AccessControl::createFolder(path, grants);
}

QString giveDefaultPermissions(QFileDevice& file)
{
    // A new file's rights on Windows are those its folder passes on to what is made in it: the
    // umask's place.
    return inheritGrants(file.fileName());
}

QString keepToOwner(QFileDevice& file)
{
    // Rights already the owner's alone are left as they are: Wine stands for them by a file's mode
    // and cannot write them back unchanged.
    if (SecretFile::keepsSecret(file.fileName(), QString())) {
        return {};
    }
    return replaceGrants(file.fileName(), ownersGrants(false), {});
}

KeptRights::KeptRights(const QString& path)
    : m_path(path)
    , m_rights(rightsOf(path))
{}

KeptRights::~KeptRights()
{
    LocalFree(m_rights);
}

QString KeptRights::restore() const
{
    // A file whose rights could not be read is left with those a new file gets.
    if (m_rights == nullptr) {
        return {};
    }
    // The new file may have them already (its folder passed them on, or Wine made it with the same mode).
    if (PSECURITY_DESCRIPTOR now = rightsOf(m_path)) {
        const bool same = rightsText(now) == rightsText(m_rights);
        LocalFree(now);
        if (same) {
            return {};
        }
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    PSID owner = nullptr;
    if (!GetSecurityDescriptorControl(m_rights, &control, &revision) ||
        !GetSecurityDescriptorDacl(m_rights, &present, &list, &defaulted) ||
        !GetSecurityDescriptorOwner(m_rights, &owner, &defaulted)) {
        return windowsReason(GetLastError());
    }
    SECURITY_INFORMATION parts =
        DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                   : UNPROTECTED_DACL_SECURITY_INFORMATION);
    std::wstring name = nativeName(m_path);
    // Only an administrator may hand a file to another owner; the user who rewrites a file of their own
    // owns the new one already.
    DWORD error = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, parts | OWNER_SECURITY_INFORMATION,
                                        owner, nullptr, list, nullptr);
    if (error != ERROR_SUCCESS) {
        error = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, parts, nullptr, nullptr, list, nullptr);
    }
    return error == ERROR_SUCCESS ? QString() : windowsReason(error);
}
