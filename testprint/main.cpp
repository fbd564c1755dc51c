// ctprint-test-print --settings FILE: the test page of `ctprint-admin test-print`, drawn and sent
// through the printer the settings name. A program of its own, so that ctprint-admin loads no GUI
// library; its messages are ctprint-admin's.

#include "core/Error.h"
#include "core/Settings.h"
#include "gui/Fonts.h"
#include "platform/ConsoleText.h"
#include "print/PrintTargetFactory.h"
#include "print/PrinterLineDevice.h"
#include "receipts/TestPage.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QGuiApplication>

#include <cstdio>

namespace {
// Qt's notes on the session it runs in (no runtime folder under sudo, the platform without a
// display) are no news to the person setting up the printer; only its failures are shown.
void showFailuresOnly(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        writeConsoleText(
            stderr, QStringLiteral("ctprint-admin: %1\n").arg(qFormatLogMessage(type, context, message)));
    }
}
} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(showFailuresOnly);
#ifndef Q_OS_WIN
    // It draws no window, so it needs no display: a set-up over ssh prints as well. Windows' own
    // platform needs none, and only it gives the printer the system's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption settingsOption(QStringLiteral("settings"), QString(), QStringLiteral("FILE"));
    parser.addOption(settingsOption);
    if (!parser.parse(QCoreApplication::arguments()) || !parser.isSet(settingsOption)) {
        std::fprintf(stderr, "usage: ctprint-test-print --settings FILE (run by ctprint-admin test-print)\n");
        return 2;
    }
    installFontSubstitutes();
    try {
        const Settings settings(parser.value(settingsOption));
        PrinterLineDevice printer(createPrintTarget(settings.printerConfig()));
        PrintJob job(printer);
        writeTestPage(printer, settings.shopName(), QDateTime::currentDateTime());
        job.handOver();
        writeConsoleText(stdout,
                         QStringLiteral("Printed the test page on %1\n").arg(printer.target().describe()));
        return 0;
    } catch (const Error& error) {
        QString message = error.message();
        message.replace(QLatin1Char('\n'), QLatin1Char(' '));
        writeConsoleText(stderr, QStringLiteral("ctprint-admin: %1\n").arg(message));
        return 1;
    }
}
