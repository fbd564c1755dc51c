#include "admin/TestPrintCommand.h"

#include "app/Error.h"
#include "app/ModuleLibrary.h"

#include <QFileInfo>
#include <QProcess>

namespace {
constexpr char PrinterProgram[] = "ctprint-test-print";
} // namespace

int runTestPrint(const QString& settingsPath)
{
    const QStringList candidates = moduleCandidates(PrinterProgram);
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
