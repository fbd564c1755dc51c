#include "core/PrivateSaveFile.h"

#include "core/Error.h"
#include "platform/FileSync.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
// Names taken meanwhile by another writer are skipped; this many in a row is no coincidence.
constexpr int NameAttempts = 100;
} // namespace

PrivateSaveFile::PrivateSaveFile(QString path)
    : m_path(std::move(path))
{
    const QFileInfo target(m_path);
    for (int attempt = 1;; ++attempt) {
        m_file.setFileName(
            target.dir().filePath(QStringLiteral(".%1.%2.part")
                                      .arg(target.fileName())
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            return;
        }
        if (!QFileInfo::exists(m_file.fileName()) || attempt == NameAttempts) {
            throw Error(cannotWrite(m_file.errorString()));
        }
    }
}

PrivateSaveFile::~PrivateSaveFile()
{
    if (!m_committed) {
        m_file.close();
        m_file.remove();
    }
}

void PrivateSaveFile::commit()
{
    if (const QString reason = syncFileData(m_file); !reason.isEmpty()) {
        throw Error(cannotWrite(reason));
    }
    m_file.close();
    // Unlike QFile's, this rename replaces the target, in one step.
    if (const QString reason = replaceFile(m_file.fileName(), m_path); !reason.isEmpty()) {
        throw Error(cannotWrite(reason));
    }
    m_committed = true;
}

QString PrivateSaveFile::cannotWrite(const QString& reason) const
{
    return QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(m_path), reason);
}
