#include "support/LockHolder.h"

#include "support/HostTools.h"

LockHolder::LockHolder(const QString& path, const QString& password)
{
    m_tool.start(HostTools::program(QStringLiteral("sqlcipher")), {HostTools::path(path)});
    if (!m_tool.waitForStarted()) {
        return;
    }
    QString quoted = password;
    quoted.replace(u'\'', QStringLiteral("''"));
    m_tool.write(
        QStringLiteral("PRAGMA key='%1';\nBEGIN IMMEDIATE;\nSELECT 'holding';\n").arg(quoted).toUtf8());
    QByteArray said;
    while (!said.contains("holding") && m_tool.waitForReadyRead(10000)) {
        said += m_tool.readAllStandardOutput();
    }
    m_holding = said.contains("holding");
}

LockHolder::~LockHolder()
{
    release();
}

void LockHolder::release()
{
    if (m_tool.state() == QProcess::NotRunning) {
        return;
    }
    m_tool.write("ROLLBACK;\n.quit\n");
    m_tool.closeWriteChannel();
    if (!m_tool.waitForFinished(10000)) {
        m_tool.kill();
        m_tool.waitForFinished();
    }
    m_holding = false;
}
