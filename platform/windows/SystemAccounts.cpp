#include "platform/SystemAccounts.h"

#include "platform/windows/AccessControl.h"

#include <sddl.h>

using namespace AccessControl;

namespace {
Sid administrators()
{
    return wellKnown(WinBuiltinAdministratorsSid);
}

// What the group may do, and whether that goes to what is made in it.
Grant groupGrant(Sid group, GroupAccess access)
{
    switch (access) {
    case GroupAccess::SharedFolder:
        return {std::move(group), Modify, true};
    case GroupAccess::ReadWrite:
        return {std::move(group), ReadAndWrite, false};
    case GroupAccess::ReadOnly:
        return {std::move(group), AccessControl::ReadOnly, false};
    }
    return {};
}

Sid sidFromText(const GroupId& group)
{
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(reinterpret_cast<const wchar_t*>(group.utf16()), &sid)) {
        return {};
    }
    const auto* bytes = static_cast<const BYTE*>(sid);
    Sid copy(bytes, bytes + GetLengthSid(sid));
    LocalFree(sid);
    return copy;
}
} // namespace

bool runsAsAdministrator()
{
    // With user account control an administrator's process runs without the group's rights unless it
    // was started elevated: the token's membership says which.
    Sid group = administrators();
    BOOL member = FALSE;
    return !group.empty() && CheckTokenMembership(nullptr, group.data(), &member) && member;
}

std::optional<GroupId> findGroup(const QString& name)
{
    DWORD sidSize = 0;
    DWORD domainSize = 0;
    SID_NAME_USE use{};
    const std::wstring account = name.toStdWString();
    LookupAccountNameW(nullptr, account.c_str(), nullptr, &sidSize, nullptr, &domainSize, &use);
    if (sidSize == 0) {
        return std::nullopt;
    }
    Sid sid(sidSize);
    std::vector<wchar_t> domain(domainSize);
    if (!LookupAccountNameW(nullptr, account.c_str(), sid.data(), &sidSize, domain.data(), &domainSize,
                            &use)) {
        return std::nullopt;
    }
    // A local group is an alias; a user of that name is no group.
    if (use != SidTypeAlias && use != SidTypeGroup && use != SidTypeWellKnownGroup) {
        return std::nullopt;
    }
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid.data(), &text)) {
        return std::nullopt;
    }
    const GroupId found = QString::fromWCharArray(text);
    LocalFree(text);
    return found;
}

QString giveToGroup(const QString& path, const GroupId& group, GroupAccess access)
{
    // Owned by the administrators, as by root; they and the system keep full control, the group gets
    // its access, and no one else any, not even through the folder.
    const bool folder = access == GroupAccess::SharedFolder;
    const std::vector<Grant> grants{
        {administrators(), FullControl, folder},
        {wellKnown(WinLocalSystemSid), FullControl, folder},
        groupGrant(sidFromText(group), access),
    };
    return replaceGrants(path, grants, administrators());
}
