#pragma once

#include <QString>

#include <optional>

// The system's administrator and groups of users, and the files and folders given to a group.

// Whether the process runs with the administrator's rights.
bool runsAsAdministrator();

// The system's identity of a group, in its text form: a POSIX group's number, a Windows group's
// security identifier (S-1-5-...).
using GroupId = QString;

// The identity of the group of that name; none when there is no such group.
std::optional<GroupId> findGroup(const QString& name);

// What the group may do with a file or folder given to it.
enum class GroupAccess
{
    // A folder the group writes in, whose new entries belong to the group too.
    SharedFolder,
    // A file the group reads and writes.
    ReadWrite,
    // A file the administrator writes and the group only reads.
    ReadOnly,
};

// Gives the file or folder to the administrator and the group, with that access for the group and
// none for other users. Returns the system's reason when it cannot, empty once done.
QString giveToGroup(const QString& path, const GroupId& group, GroupAccess access);
