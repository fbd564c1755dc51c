#pragma once

#include "core/Error.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

#include <functional>

// A command line a command cannot run: reported with the command's usage and where its help is.
class UsageError : public Error
{
public:
    using Error::Error;
};

// What a command runs with.
struct CommandLine
{
    const QCommandLineParser& parser;
    QString settingsPath;
    QStringList arguments; // those after the command's name

    bool isSet(const QString& option) const { return parser.isSet(option); }
    QString value(const QString& option) const { return parser.value(option); }
    // Refuses any other number of arguments after the command's name.
    void expectArguments(qsizetype count, const QString& what) const;
};

// One command of ctprint-admin, with its help: `--help`, `help COMMAND`, the usage shown for a
// wrong command line and the manual page's test all take it from here.
struct AdminCommand
{
    QString name;
    QString synopsis;                           // what follows the name in the usage line
    QString summary;                            // its line in the list of commands
    QString description;                        // the text of its help
    QList<QCommandLineOption> options;          // its own; --settings belongs to every command
    std::function<int(const CommandLine&)> run; // returns the exit status
};

// The line a command reports, on standard output.
void report(const QString& text);
