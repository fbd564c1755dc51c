#include "platform/SecretFile.h"

#include "platform/SystemAccounts.h"
#include "platform/windows/AccessControl.h"

#include <QDir>
#include <QFileInfo>

#include <aclapi.h>
#include <sddl.h>

using namespace AccessControl;

namespace {
bool sameSid(PSID sid, const Sid& other)
{
    return !other.empty() && EqualSid(sid, PSID(const_cast<BYTE*>(other.data())));
}

Sid sidOfGroup(const QString& name)
{
    const std::optional<GroupId> group = findGroup(name);
    PSID sid = nullptr;
    if (!group || !ConvertStringSidToSidW(reinterpret_cast<const wchar_t*>(group->utf16()), &sid)) {
        return {};
    }
    const auto* bytes = static_cast<const BYTE*>(sid);
    Sid copy(bytes, bytes + GetLengthSid(sid));
    LocalFree(sid);
    return copy;
}

class Trustees
{
public:
    Trustees(PSID owner, const QString& readerGroup)
        : m_administrators(wellKnown(WinBuiltinAdministratorsSid))
        , m_system(wellKnown(WinLocalSystemSid))
        , m_ownerRights(wellKnown(WinCreatorOwnerRightsSid))
        , m_readerGroup(sidOfGroup(readerGroup))
        , m_owner(owner)
    {}

    SecretFile::Trustee of(PSID sid) const
    {
        if (sameSid(sid, m_administrators)) {
            return SecretFile::Trustee::Administrators;
        }
        if (sameSid(sid, m_system)) {
            return SecretFile::Trustee::System;
        }
        if (sameSid(sid, m_readerGroup)) {
            return SecretFile::Trustee::ReaderGroup;
        }
        // OWNER RIGHTS stands for whoever owns the file.
        if ((m_owner != nullptr && EqualSid(sid, m_owner)) || sameSid(sid, m_ownerRights)) {
            return SecretFile::Trustee::Owner;
        }
        return SecretFile::Trustee::Other;
    }

private:
    Sid m_administrators;
    Sid m_system;
    Sid m_ownerRights;
    Sid m_readerGroup;
    PSID m_owner;
};

// The entries that allow rights on the file itself; those only passed on to what a folder holds are
// no rights on it.
std::optional<std::vector<SecretFile::Allowance>> allowances(const ACL* list, const Trustees& trustees)
{
    if (list == nullptr) {
        return std::nullopt;
    }
    std::vector<SecretFile::Allowance> found;
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(const_cast<ACL*>(list), index, &entry)) {
            return std::nullopt;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceFlags & INHERIT_ONLY_ACE) {
            continue;
        }
        // An allowing entry with a condition may apply: it counts as one without.
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE ||
            header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE) {
            const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
            found.push_back({trustees.of(PSID(const_cast<DWORD*>(&allowed->SidStart))), allowed->Mask});
        } else if (header->AceType != ACCESS_DENIED_ACE_TYPE &&
                   header->AceType != ACCESS_DENIED_CALLBACK_ACE_TYPE) {
            // An entry of a kind not read here may allow anything.
            return std::nullopt;
        }
    }
    return found;
}
} // namespace

bool SecretFile::keepsSecret(const QString& path, const QString& readerGroup)
{
    const std::wstring name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &list,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const Trustees trustees(owner, readerGroup);
    const bool keeps = accessListKeepsSecret(owner == nullptr ? Trustee::Other : trustees.of(owner),
                                             allowances(list, trustees));
    LocalFree(descriptor);
    return keeps;
}
