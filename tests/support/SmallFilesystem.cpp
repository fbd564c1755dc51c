#include "support/SmallFilesystem.h"

#include <QFile>
#include <QProcess>

namespace {
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return QString::fromLocal8Bit(process.readAllStandardError()).trimmed() +
               QStringLiteral(" (%1 %2)").arg(program, arguments.join(u' '));
    }
    return {};
}

const QString Filler = QStringLiteral(".filler");
} // namespace

SmallFilesystem::SmallFilesystem(int kilobytes)
{
    m_problem =
        run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=%1k,mode=0755").arg(kilobytes),
                                      QStringLiteral("ctprint-test"), m_dir.path()});
    m_mounted = m_problem.isEmpty();
}

SmallFilesystem::~SmallFilesystem()
{
    if (m_mounted) {
        run(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
}

void SmallFilesystem::fill()
{
    QFile filler(filePath(Filler));
    if (!filler.open(QIODevice::Append)) {
        return;
    }
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last partial block too.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
}

void SmallFilesystem::free()
{
    QFile::remove(filePath(Filler));
}

bool SmallFilesystem::remount(bool readOnly)
{
    return run(QStringLiteral("mount"),
               {QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                m_dir.path()})
        .isEmpty();
}
