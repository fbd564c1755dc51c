#pragma once

// The tools with which the system's administrator sets up files, groups and timers, which the
// messages telling what to do name.
enum class AdministrationTools
{
    // sudo, chown, chmod, addgroup, adduser, systemctl.
    Posix,
    // A command prompt run as administrator, icacls, net localgroup, the Task Scheduler.
    Windows,
};

AdministrationTools administrationTools();
