#include "support/AdminRun.h"

#include <QProcess>

AdminRun runAdmin(const QStringList& arguments, const QString& program)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished();
    return AdminRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                    process.readAllStandardOutput(), process.readAllStandardError()};
}
