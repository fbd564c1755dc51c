#pragma once

#include <QFileDevice>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// Whether a file may hold a secret such as the database password. As libpq trusts .pgpass: a secret
// that other users have any right to is no secret. Each system's rule is a function of its own, so
// that both can be tested anywhere.
namespace SecretFile {
// Whether the existing file may hold the secret: no one but its owner may read it; or it is the
// administrator's and the group of that name may read it and nothing more.
bool keepsSecret(const QString& path, const QString& readerGroup);

// The rule on POSIX modes: private to the owner; or owned by root and readable by the reader group
// only (0640 or less, as PostgreSQL trusts a root-owned key file). Never when others may read it.
bool modeKeepsSecret(uint ownerId, const QString& groupName, QFileDevice::Permissions permissions,
                     const QString& readerGroup);

// Whom an entry of a Windows access control list names.
enum class Trustee
{
    Administrators,
    System,
    ReaderGroup,
    // The file's owner when it is none of the above.
    Owner,
    Other,
};

// An entry that allows rights (a Windows access mask) to a trustee. Entries that deny are left out:
// the rule holds without them.
struct Allowance
{
    Trustee trustee;
    quint32 rights;

    bool operator==(const Allowance&) const = default;
};

// The rule on a Windows access control list: the administrators, the system and the owner may do
// anything; the reader group may read a file the administrators or the system own, and nothing more;
// no one else may read, write or delete the file or change its rights. No list at all lets everyone in.
bool accessListKeepsSecret(Trustee owner, const std::optional<std::vector<Allowance>>& allowances);
} // namespace SecretFile
