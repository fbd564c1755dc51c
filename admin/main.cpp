#include "admin/InitCommand.h"

#include "app/Error.h"
#include "app/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {
// Every failure is one line on stderr and a non-zero exit.
int fail(QString message)
{
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "ctprint-admin: %s\n", message.toLocal8Bit().constData());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ctprint-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CTPRINT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sets up the database of the car-park ticket desk."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("init: create the database the settings describe."));
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"),
        QStringLiteral("The settings file (default: ctprint.ini beside this program, otherwise "
                       "/etc/ctprint/ctprint.ini)."),
        QStringLiteral("FILE"), Settings::defaultFilePath());
    parser.addOption(settingsOption);
    const QCommandLineOption ifMissingOption(
        QStringLiteral("if-missing"),
        QStringLiteral(
            "Create the database only when it is not there yet; an existing one is left as it is."));
    parser.addOption(ifMissingOption);

    if (!parser.parse(QCoreApplication::arguments())) {
        return fail(parser.errorText());
    }
    if (parser.isSet(helpOption)) {
        parser.showHelp(0);
    }
    if (parser.isSet(versionOption)) {
        parser.showVersion();
    }
    const QStringList command = parser.positionalArguments();
    if (command != QStringList{QStringLiteral("init")}) {
        const QString usage = QStringLiteral("usage: ctprint-admin init [--settings FILE] [--if-missing]");
        return fail(
            command.isEmpty()
                ? QStringLiteral("no command given; ") + usage
                : QStringLiteral("unknown command '%1'; %2").arg(command.join(QLatin1Char(' ')), usage));
    }

    try {
        const QString report = runInit(parser.value(settingsOption), parser.isSet(ifMissingOption));
        std::printf("%s\n", report.toLocal8Bit().constData());
    } catch (const Error& error) {
        return fail(error.message());
    }
    return 0;
}
