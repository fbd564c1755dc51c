#include "support/AdminRun.h"

#include <QProcess>

namespace {
constexpr int StartAttempts = 3;
} // namespace

AdminRun runAdmin(const QStringList& arguments, const QString& program, const QByteArray& input)
{
    QProcess process;
    // A program that did not start ran no command: never taken for an exit code. Under Wine on a busy
    // machine a start alone can take longer than Qt's 30 seconds, and now and then fails with no
    // reason given; as nothing ran, it is tried again.
    for (int attempt = 1;; ++attempt) {
        process.start(program, arguments);
        if (process.waitForStarted(120000)) {
            break;
        }
        if (process.error() != QProcess::FailedToStart || attempt == StartAttempts) {
            return AdminRun{-1, {}, process.errorString().toUtf8()};
        }
    }
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    QByteArray out = process.readAllStandardOutput();
    QByteArray err = process.readAllStandardError();
#ifdef Q_OS_WIN
    // A console program's lines end in CR LF there.
    out.replace("\r\n", "\n");
    err.replace("\r\n", "\n");
#endif
    return AdminRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, out, err};
}
