#pragma once

// Reading printed paper back with tesseract, for the printing tests.

#include "support/HostTools.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

inline bool hasOcr()
{
    const QString program = HostTools::program(QStringLiteral("tesseract"));
    return QFileInfo(program).isAbsolute() || !QStandardPaths::findExecutable(program).isEmpty();
}

// The text tesseract reads on the paper, in these languages, its lines without blanks, blank ones
// dropped.
inline QStringList ocrLines(const QImage& paper, const QString& folder,
                            const QString& languages = QStringLiteral("chi_sim"))
{
    const QString picture = QDir(folder).filePath(QStringLiteral("paper.png"));
    paper.save(picture);
    QProcess tesseract;
    // Its worker threads spin for work: on a busy machine one thread reads a receipt much sooner.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tesseract.setProcessEnvironment(environment);
    tesseract.start(HostTools::program(QStringLiteral("tesseract")),
                    {HostTools::path(picture), QStringLiteral("stdout"), QStringLiteral("-l"), languages,
                     QStringLiteral("--psm"), QStringLiteral("6")});
    tesseract.waitForFinished(60000);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(tesseract.readAllStandardOutput()).split(u'\n')) {
        if (!line.trimmed().isEmpty()) {
            lines << QString(line).remove(u' ');
        }
    }
    return lines;
}
