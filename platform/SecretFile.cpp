#include "platform/SecretFile.h"

#include <algorithm>

namespace {
constexpr QFileDevice::Permissions Group =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup;
constexpr QFileDevice::Permissions Others =
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
constexpr uint RootId = 0;

// Windows' access rights, by their values, so that the rule needs no Windows header.
constexpr quint32 ReadData = 0x1;
constexpr quint32 WriteData = 0x2;
constexpr quint32 AppendData = 0x4;
constexpr quint32 Delete = 0x10000;
constexpr quint32 WriteDac = 0x40000;
constexpr quint32 WriteOwner = 0x80000;
constexpr quint32 GenericAll = 0x10000000;
constexpr quint32 GenericWrite = 0x40000000;
constexpr quint32 GenericRead = 0x80000000;
// Whoever may change the rights may give themselves the reading.
constexpr quint32 Reading = ReadData | GenericRead | GenericAll | WriteDac | WriteOwner;
constexpr quint32 Changing =
    WriteData | AppendData | Delete | WriteDac | WriteOwner | GenericWrite | GenericAll;
} // namespace

bool SecretFile::modeKeepsSecret(uint ownerId, const QString& groupName, QFileDevice::Permissions permissions,
                                 const QString& readerGroup)
{
    if (permissions & Others) {
        return false;
    }
    if (!(permissions & Group)) {
        return true;
    }
    return ownerId == RootId && groupName == readerGroup && (permissions & Group) == QFileDevice::ReadGroup &&
           !(permissions & QFileDevice::ExeOwner);
}

bool SecretFile::accessListKeepsSecret(Trustee owner, const std::optional<std::vector<Allowance>>& allowances)
{
    if (!allowances) {
        return false;
    }
    const bool administratorsOwn = owner == Trustee::Administrators || owner == Trustee::System;
    return std::all_of(allowances->begin(), allowances->end(), [&](const Allowance& allowance) {
        switch (allowance.trustee) {
        case Trustee::Administrators:
        case Trustee::System:
        case Trustee::Owner:
            return true;
        case Trustee::ReaderGroup:
            return !(allowance.rights & (Reading | Changing)) ||
                   (administratorsOwn && !(allowance.rights & Changing));
        case Trustee::Other:
            return !(allowance.rights & (Reading | Changing));
        }
        return false;
    });
}
