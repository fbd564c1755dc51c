/*
 * Dispatches the command line of ctprint-admin to one of its commands. Admin::run gives a single
 * parser the common options and those of the commands, takes the first positional argument as the
 * command's name, checks that the options used belong to that command, and calls its run function
 * with the arguments that remain. Wrong usage, whether found by the parser, by Admin or thrown by
 * a command as UsageError, ends in failUsageOf; another Error ends in fail as a single line. Help
 * and version go to stdout with status 0, failures to stderr with status 1.
 */
#include "admin/AdminCommand.h"
#include "admin/BackupCommand.h"
#include "admin/CheckCommand.h"
#include "admin/CommandHelp.h"
#include "admin/ExitKeyCommand.h"
#include "admin/ExportCommand.h"
#include "admin/InitCommand.h"
#include "admin/PasswordCommand.h"
#include "admin/TestPrintCommand.h"
#include "admin/VerifyCommand.h"
#include "core/Error.h"
#include "core/Settings.h"
#include "core/SystemLayout.h"
#include "platform/ConsoleText.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace {
const QString About =
    QStringLiteral("Sets up, exports, backs up and checks the database of the car-park ticket desk, and "
                   "keeps the keys of the tickets' exit codes.");
const QString HelpCommand = QStringLiteral("help");

// A failure is one line on stderr and a non-zero exit.
int fail(QString message)
{
    // Keeps the report to one line: a message of "a", a newline and "b" comes out as
    // "ctprint-admin: a b".
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    writeConsoleText(stderr, QStringLiteral("ctprint-admin: %1\n").arg(message));
    return 1;
}

// A wrong command line: that line, then the usage of the command (or of all of them) and where
// the help is.
int failUsage(const QString& message, const QList<AdminCommand>& shown, const QString& helpCommand)
{
    fail(message);
    // With helpCommand "verify" the hint reads "Try 'ctprint-admin verify --help'"; with an empty
    // one it reads "Try 'ctprint-admin --help'", without a doubled space.
    writeConsoleText(stderr,
                     CommandHelp::usage(shown) +
                         QStringLiteral("Try 'ctprint-admin %1--help' for more information.\n")
                             .arg(helpCommand.isEmpty() ? QString() : helpCommand + QLatin1Char(' ')));
    return 1;
}

// The options that do not belong to a single command. They are named members because run asks the
// parser about each one, while all() hands the same objects to the parser and to the help
// printers, which keeps both in step.
struct CommonOptions
{
    QCommandLineOption settings{
        QStringLiteral("settings"),
        QStringLiteral("the settings file (default: ctprint.ini beside this program, otherwise %1)")
            .arg(QDir::toNativeSeparators(SystemLayout::settingsFile())),
        QStringLiteral("FILE"), Settings::defaultFilePath()};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("show this help, or with a command that command's")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("print the version")};

    QList<QCommandLineOption> all() const { return {settings, help, version}; }
};

// Returns a pointer into the list, or null for an unknown name. It holds only while the list is
// unchanged; Admin adds to its list in the constructor alone, so the pointers used in run and
// showHelp stay good.
const AdminCommand* find(const QList<AdminCommand>& commands, const QString& name)
{
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const AdminCommand& command) { return command.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

// The first argument that names a command, for the usage after a line the parser refused.
const AdminCommand* guessCommand(const QList<AdminCommand>& commands, const QStringList& arguments)
{
    // Skips the program's own name. For "ctprint-admin --bogus verify" the parser fails, yet
    // verify is found here and its usage is shown instead of that of all commands.
    for (const QString& argument : arguments.mid(1)) {
        if (const AdminCommand* command = find(commands, argument)) {
            return command;
        }
    }
    return nullptr;
}

class Admin
{
public:
    Admin()
        : m_commands{initCommand(),  exportCommand(),    backupCommand(),  passwordCommand(),
                     checkCommand(), testPrintCommand(), exitKeyCommand(), verifyCommand()}
    {
        // This handler captures this, so an Admin must stay where it was built: the help entry in
        // a copy would still point at the first object.
        m_commands.append({HelpCommand,
                           QStringLiteral("[COMMAND]"),
                           QStringLiteral("show a command's help, or with none this list"),
                           QStringLiteral("Shows the usage, description and options of COMMAND, as "
                                          "'ctprint-admin COMMAND --help' does; with no command, the list "
                                          "of commands."),
                           {},
                           [this](const CommandLine& line) {
                               return showHelp(line);
                           }});
    }

    int run(const QStringList& arguments)
    {
        QCommandLineParser parser;
        parser.addOptions(m_common.all());
        // Every command's options, so that one given to another command is named as such.
        QStringList known;
        for (const AdminCommand& command : m_commands) {
            for (const QCommandLineOption& option : command.options) {
                // Commands may share an option name, and QCommandLineParser refuses a second
                // option of the same name with a warning. The first definition is the one that
                // counts, so commands sharing a name must agree on whether it takes a value.
                if (!known.contains(option.names().constFirst())) {
                    known << option.names().constFirst();
                    parser.addOption(option);
                }
            }
        }
        // Uses parse and not process, which would print its own message and end the program; this
        // way the error goes through failUsageOf like the others.
        if (!parser.parse(arguments)) {
            return failUsageOf(parser.errorText(), guessCommand(m_commands, arguments));
        }
        // Answered before the command is looked at, so --version works without a command and
        // beside an unknown one.
        if (parser.isSet(m_common.version)) {
            writeConsoleText(
                stdout, QStringLiteral("ctprint-admin %1\n").arg(QCoreApplication::applicationVersion()));
            return 0;
        }
        const QStringList positional = parser.positionalArguments();
        // value(0) gives an empty string when there is no positional argument, where first() would
        // be invalid. The result may be null until the checks below have passed.
        const AdminCommand* command = find(m_commands, positional.value(0));
        if (positional.isEmpty() && parser.isSet(m_common.help)) {
            return printHelp(nullptr);
        }
        if (positional.isEmpty()) {
            return failUsageOf(QStringLiteral("no command given"), nullptr);
        }
        if (command == nullptr) {
            return failUsageOf(QStringLiteral("unknown command '%1'").arg(positional.first()), nullptr);
        }
        // The parser knows the options of all commands, so one that belongs to another command
        // parses without error and has to be refused here. The names come as they were typed, such
        // as "h" or "help".
        for (const QString& name : parser.optionNames()) {
            if (!belongsTo(*command, name)) {
                return failUsageOf(QStringLiteral("--%1 is no option of %2").arg(name, command->name),
                                   command);
            }
        }
        // Asked before the command runs, so a command line with --help has no other effect than
        // printing.
        if (parser.isSet(m_common.help)) {
            return printHelp(command);
        }
        try {
            // The command's name is dropped from its arguments: "verify CODE" reaches the handler
            // with CODE as the first and only one.
            return command->run({parser, parser.value(m_common.settings), positional.mid(1)});
        } catch (const UsageError& error) {
            // UsageError is caught ahead of Error so that a misuse found inside a command also
            // gets that command's usage, not just the one line.
            return failUsageOf(error.message(), command);
        } catch (const Error& error) {
            return fail(error.message());
        }
    }

private:
    bool belongsTo(const AdminCommand& command, const QString& name) const
    {
        const auto named = [&](const QCommandLineOption& option) {
            return option.names().contains(name);
        };
        // The version option is left out because run has already returned when it is set. A new
        // common option must be added here as well as in all(), or it is refused for each command.
        return std::any_of(command.options.begin(), command.options.end(), named) ||
               m_common.settings.names().contains(name) || m_common.help.names().contains(name);
    }

    int failUsageOf(const QString& message, const AdminCommand* command) const
    {
        return command ? failUsage(message, {*command}, command->name) : failUsage(message, m_commands, {});
    }

    int printHelp(const AdminCommand* command) const
    {
        writeConsoleText(stdout, command ? CommandHelp::ofCommand(*command, m_common.all())
                                         : CommandHelp::overview(About, m_commands, m_common.all()));
        return 0;
    }

    int showHelp(const CommandLine& line) const
    {
        // Thrown, so that run reports it with the usage of help itself. An unknown name below is
        // answered directly instead, because there the list of all commands is of more use.
        if (line.arguments.size() > 1) {
            throw UsageError(QStringLiteral("help takes one command"));
        }
        if (line.arguments.isEmpty()) {
            return printHelp(nullptr);
        }
        const AdminCommand* command = find(m_commands, line.arguments.first());
        if (command == nullptr) {
            return failUsageOf(QStringLiteral("unknown command '%1'").arg(line.arguments.first()), nullptr);
        }
        return printHelp(command);
    }

    QList<AdminCommand> m_commands;
    const CommonOptions m_common;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ctprint-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CTPRINT_VERSION));
    // Admin is built last: QCoreApplication::arguments needs the application object, and --version
    // prints the version set above.
    return Admin().run(QCoreApplication::arguments());
}
