#include "platform/windows/AccessControl.h"

#include "platform/windows/SystemError.h"

#include <QDir>
#include <QFileInfo>

#include <aclapi.h>

namespace {
// Absolute: the system finds the folder that passes its grants on by the name.
std::wstring nativeName(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
}

PSID sidOf(const AccessControl::Sid& sid)
{
    return PSID(const_cast<BYTE*>(sid.data()));
}

// The list, to be freed with LocalFree; or the system's error.
DWORD buildList(const std::vector<AccessControl::Grant>& grants, PACL* list)
{
    std::vector<EXPLICIT_ACCESS_W> entries;
    for (const AccessControl::Grant& grant : grants) {
        if (grant.who.empty()) {
            return ERROR_INVALID_SID;
        }
        EXPLICIT_ACCESS_W entry{};
        entry.grfAccessPermissions = grant.rights;
        entry.grfAccessMode = GRANT_ACCESS;
        entry.grfInheritance = grant.toNewEntries ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
        entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        entry.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
        entry.Trustee.ptstrName = static_cast<LPWSTR>(sidOf(grant.who));
        entries.push_back(entry);
    }
    *list = nullptr;
    return SetEntriesInAclW(ULONG(entries.size()), entries.data(), nullptr, list);
}
} // namespace

AccessControl::Sid AccessControl::wellKnown(WELL_KNOWN_SID_TYPE type)
{
    DWORD size = SECURITY_MAX_SID_SIZE;
    Sid sid(size);
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) {
        return {};
    }
    sid.resize(size);
    return sid;
}

AccessControl::Sid AccessControl::processUser()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> information(size);
    Sid sid;
    if (size > 0 && GetTokenInformation(token, TokenUser, information.data(), size, &size)) {
        const PSID user = reinterpret_cast<const TOKEN_USER*>(information.data())->User.Sid;
        const auto* bytes = static_cast<const BYTE*>(user);
        sid.assign(bytes, bytes + GetLengthSid(user));
    }
    CloseHandle(token);
    return sid;
}

QString AccessControl::createFolder(const QString& path, const std::vector<Grant>& grants)
{
    PACL list = nullptr;
    DWORD error = buildList(grants, &list);
    if (error == ERROR_SUCCESS) {
        // Made with its list, so that it is never open to more than it grants.
        SECURITY_DESCRIPTOR descriptor;
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE);
        SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
        SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
        if (!CreateDirectoryW(nativeName(path).c_str(), &attributes)) {
            error = GetLastError();
        }
    }
    LocalFree(list);
    return error == ERROR_SUCCESS ? QString() : windowsReason(error);
}

QString AccessControl::replaceGrants(const QString& path, const std::vector<Grant>& grants, const Sid& owner)
{
    PACL list = nullptr;
    DWORD error = buildList(grants, &list);
    if (error == ERROR_SUCCESS) {
        SECURITY_INFORMATION parts = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
        if (!owner.empty()) {
            parts |= OWNER_SECURITY_INFORMATION;
        }
        std::wstring name = nativeName(path);
        error = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, parts,
                                      owner.empty() ? nullptr : sidOf(owner), nullptr, list, nullptr);
    }
    LocalFree(list);
    return error == ERROR_SUCCESS ? QString() : windowsReason(error);
}

QString AccessControl::inheritGrants(const QString& path)
{
    // An empty list of its own, open to what the folder passes on.
    ACL empty;
    InitializeAcl(&empty, sizeof empty, ACL_REVISION);
    std::wstring name = nativeName(path);
    const DWORD error = SetNamedSecurityInfoW(
        name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
        nullptr, nullptr, &empty, nullptr);
    return error == ERROR_SUCCESS ? QString() : windowsReason(error);
}
