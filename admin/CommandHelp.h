#pragma once

#include "admin/AdminCommand.h"

// The help texts of ctprint-admin, made from the commands' own descriptions. The common options
// are those every command takes (--settings, --help, --version).
namespace CommandHelp {

// `ctprint-admin --help`: the commands, one line each, and the common options.
QString overview(const QString& about, const QList<AdminCommand>& commands,
                 const QList<QCommandLineOption>& common);

// `ctprint-admin help COMMAND`: its usage, its description and its options.
QString ofCommand(const AdminCommand& command, const QList<QCommandLineOption>& common);

// A command's usage line, or with no command every command's: shown after a wrong command line.
QString usage(const QList<AdminCommand>& commands);

} // namespace CommandHelp
