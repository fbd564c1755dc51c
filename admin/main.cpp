#include "admin/BackupCommand.h"
#include "admin/CheckCommand.h"
#include "admin/ExportCommand.h"
#include "admin/InitCommand.h"
#include "admin/NewPassword.h"
#include "admin/PasswordCommand.h"
#include "admin/TestPrintCommand.h"
#include "app/Error.h"
#include "app/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {
const QString Usage =
    QStringLiteral("usage: ctprint-admin init [--settings FILE] [--if-missing] [--shop NAME]\n"
                   "       ctprint-admin export [--settings FILE] --date PATTERN [--plate PATTERN] [--output "
                   "FILE] [--no-bom]\n"
                   "       ctprint-admin backup [--settings FILE] FILE\n"
                   "       ctprint-admin password [--settings FILE] [--generate [--show] | --stdin]\n"
                   "       ctprint-admin check [--settings FILE]\n"
                   "       ctprint-admin test-print [--settings FILE]");

// Every failure is one line on stderr and a non-zero exit.
int fail(QString message)
{
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "ctprint-admin: %s\n", message.toLocal8Bit().constData());
    return 1;
}

void report(const QString& text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
}

// The new password from standard input: its first line, without the line end.
QString passwordFromStdin()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("Cannot read standard input: %1").arg(in.errorString()));
    }
    QByteArray line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    return QString::fromUtf8(line);
}

struct Options
{
    QCommandLineOption settings{
        QStringLiteral("settings"),
        QStringLiteral("The settings file (default: ctprint.ini beside this program, otherwise "
                       "/etc/ctprint/ctprint.ini)."),
        QStringLiteral("FILE"), Settings::defaultFilePath()};
    QCommandLineOption ifMissing{
        QStringLiteral("if-missing"),
        QStringLiteral(
            "init: create the database only when it is not there yet; an existing one is left as it is.")};
    QCommandLineOption shop{QStringLiteral("shop"),
                            QStringLiteral("init: store the shop name every receipt is headed with."),
                            QStringLiteral("NAME")};
    QCommandLineOption date{
        QStringLiteral("date"),
        QStringLiteral("export: the date pattern, as in the statistics window (% any run)."),
        QStringLiteral("PATTERN")};
    QCommandLineOption plate{QStringLiteral("plate"),
                             QStringLiteral("export: the plate pattern (default: every plate)."),
                             QStringLiteral("PATTERN")};
    QCommandLineOption output{QStringLiteral("output"),
                              QStringLiteral("export: write to this file instead of standard output."),
                              QStringLiteral("FILE")};
    QCommandLineOption noBom{QStringLiteral("no-bom"), QStringLiteral("export: no UTF-8 byte order mark.")};
    QCommandLineOption generate{QStringLiteral("generate"),
                                QStringLiteral("password: make up a new random password (the default).")};
    QCommandLineOption fromStdin{
        QStringLiteral("stdin"),
        QStringLiteral("password: read the new password from the first line of standard input.")};
    QCommandLineOption show{QStringLiteral("show"),
                            QStringLiteral("password: print the generated password.")};
};

// The options that belong to each command; any other is refused.
QList<const QCommandLineOption*> optionsOf(const QString& command, const Options& o)
{
    if (command == u"init") {
        return {&o.ifMissing, &o.shop};
    }
    if (command == u"export") {
        return {&o.date, &o.plate, &o.output, &o.noBom};
    }
    if (command == u"password") {
        return {&o.generate, &o.fromStdin, &o.show};
    }
    return {};
}

int runCommand(const QCommandLineParser& parser, const Options& o)
{
    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    const QString settings = parser.value(o.settings);
    static const QStringList commands{QStringLiteral("init"),   QStringLiteral("export"),
                                      QStringLiteral("backup"), QStringLiteral("password"),
                                      QStringLiteral("check"),  QStringLiteral("test-print")};
    if (!commands.contains(command)) {
        return fail(QStringLiteral("unknown command '%1'; %2").arg(command, Usage));
    }
    const qsizetype expectedArguments = command == u"backup" ? 2 : 1;
    if (arguments.size() != expectedArguments) {
        return fail(QStringLiteral("wrong arguments for %1; %2").arg(command, Usage));
    }
    for (const QString& name : parser.optionNames()) {
        bool belongs = name == o.settings.names().first();
        for (const QCommandLineOption* option : optionsOf(command, o)) {
            belongs = belongs || option->names().contains(name);
        }
        if (!belongs) {
            return fail(QStringLiteral("--%1 is no option of %2; %3").arg(name, command, Usage));
        }
    }

    if (command == u"init") {
        report(runInit(settings, parser.isSet(o.ifMissing),
                       parser.isSet(o.shop) ? std::optional(parser.value(o.shop)) : std::nullopt));
    } else if (command == u"export") {
        if (!parser.isSet(o.date)) {
            return fail(QStringLiteral("export needs --date PATTERN; ") + Usage);
        }
        runExport(settings, parser.value(o.date), parser.value(o.plate), parser.value(o.output),
                  !parser.isSet(o.noBom));
    } else if (command == u"backup") {
        report(runBackup(settings, arguments.at(1)));
    } else if (command == u"password") {
        const bool fromStdin = parser.isSet(o.fromStdin);
        if (fromStdin && (parser.isSet(o.generate) || parser.isSet(o.show))) {
            return fail(QStringLiteral("--stdin goes with neither --generate nor --show; ") + Usage);
        }
        report(runPassword(settings, fromStdin ? passwordFromStdin() : generatePassword(),
                           parser.isSet(o.show)));
    } else if (command == u"test-print") {
        return runTestPrint(settings);
    } else {
        return runCheck(settings) ? 0 : 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ctprint-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CTPRINT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sets up, exports, backs up and checks the database of the "
                       "car-park ticket desk."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("init, export, backup FILE, password, check or test-print."));
    const Options options;
    parser.addOptions({options.settings, options.ifMissing, options.date, options.plate, options.output,
                       options.noBom, options.generate, options.fromStdin, options.show, options.shop});

    if (!parser.parse(QCoreApplication::arguments())) {
        return fail(parser.errorText());
    }
    if (parser.isSet(helpOption)) {
        parser.showHelp(0);
    }
    if (parser.isSet(versionOption)) {
        parser.showVersion();
    }
    if (parser.positionalArguments().isEmpty()) {
        return fail(QStringLiteral("no command given; ") + Usage);
    }
    try {
        return runCommand(parser, options);
    } catch (const Error& error) {
        return fail(error.message());
    }
}
