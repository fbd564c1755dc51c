#pragma once

#include <QString>

#include <vector>

#include <windows.h>

// The access control lists that stand for POSIX file modes on Windows: each file or folder the
// platform's calls give rights to gets a list of its own, none of its rights inherited from its folder.
namespace AccessControl {
using Sid = std::vector<BYTE>;

// Full control; reading and entering; what a group writing in a folder or a file may do.
constexpr DWORD FullControl = FILE_ALL_ACCESS;
constexpr DWORD ReadAndEnter = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
constexpr DWORD ReadAndWrite = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
constexpr DWORD Modify = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
constexpr DWORD ReadOnly = FILE_GENERIC_READ;

struct Grant
{
    Sid who;
    DWORD rights;
    // A folder's grant goes to what is made in it too, as a setgid folder's group does.
    bool toNewEntries;
};

// Empty when the system has no such account.
Sid wellKnown(WELL_KNOWN_SID_TYPE type);
// The user the process runs as; empty when the system cannot say.
Sid processUser();

// Each returns the system's reason when it cannot, empty once done.

// Creates the folder with exactly these grants.
QString createFolder(const QString& path, const std::vector<Grant>& grants);
// Gives the file or folder exactly these grants, and the owner unless that is empty.
QString replaceGrants(const QString& path, const std::vector<Grant>& grants, const Sid& owner);
// Gives the file or folder what its folder gives what is made in it, and nothing of its own.
QString inheritGrants(const QString& path);
} // namespace AccessControl
