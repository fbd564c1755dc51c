#include "admin/TestPrintCommand.h"

#include "core/Error.h"
#include "core/ModuleLibrary.h"

#include <QFileInfo>
#include <QProcess>

namespace {
#ifdef Q_OS_WIN
constexpr char PrinterProgram[] = "ctprint-test-print.exe";
#else
constexpr char PrinterProgram[] = "ctprint-test-print";
#endif
} // namespace

int runTestPrint(const QString& settingsPath)
{
    const QStringList candidates = moduleCandidates(QString::fromLatin1(PrinterProgram));
    for (const QString& program : candidates) {
        if (!QFileInfo(program).isExecutable()) {
            continue;
        }
        QProcess printer;
        printer.setProcessChannelMode(QProcess::ForwardedChannels);
        printer.start(program, {QStringLiteral("--settings"), settingsPath});
        // Every wait for a printer is bounded by the printing code itself.
        if (!printer.waitForFinished(-1) || printer.exitStatus() != QProcess::NormalExit) {
            throw Error(QStringLiteral("The test page could not be printed: %1 stopped (%2)")
                            .arg(program, printer.errorString()));
        }
        return printer.exitCode();
    }
    throw Error(QStringLiteral("The test page cannot be printed: %1 is not installed (looked for %2)")
                    .arg(QString::fromLatin1(PrinterProgram), candidates.join(QStringLiteral(", "))));
}

AdminCommand testPrintCommand()
{
    return {
        QStringLiteral("test-print"),
        QString(),
        QStringLiteral("print a test page on the configured printer"),
        QStringLiteral("Prints a short page through the printer the settings name (the PDF folder, the "
                       "receipt printer or the CUPS default printer): the printer's name or address, the "
                       "printable width in dots, a ruler of that width, a line of Chinese and of digits, and "
                       "the printer's paper status where it answers. Nothing is stored."),
        {},
        [](const CommandLine& line) {
            line.expectArguments(0, QStringLiteral("test-print takes no arguments"));
            return runTestPrint(line.settingsPath);
        }};
}
