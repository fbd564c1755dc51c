#pragma once

// Reading back printed PDFs with poppler-utils, for the printing tests.

#include "support/HostTools.h"

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace PdfTools {

// Standard output of a poppler tool, or an empty text when it fails. A file's path among the
// arguments goes through HostTools::path.
inline QString run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(HostTools::program(tool), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text in reading order. The printer font joins "fi" and the like into ligatures, which come
// back as one character each; they are spelled out again.
inline QString text(const QString& path)
{
    QString result = run(QStringLiteral("pdftotext"),
                         {QStringLiteral("-layout"), HostTools::path(path), QStringLiteral("-")});
    for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature) {
        const QString one(QChar{ligature});
        result.replace(one, one.normalized(QString::NormalizationForm_KC));
    }
    return result;
}

// The text's non-blank lines, trimmed.
inline QStringList lines(const QString& path)
{
    QStringList result;
    for (const QString& line : text(path).split(u'\n')) {
        if (!line.trimmed().isEmpty()) {
            result.append(line.trimmed());
        }
    }
    return result;
}

inline QString info(const QString& path, const QString& field)
{
    const QRegularExpression pattern(QStringLiteral("^%1:\\s*(.*)$").arg(field),
                                     QRegularExpression::MultilineOption);
    return pattern.match(run(QStringLiteral("pdfinfo"), {HostTools::path(path)})).captured(1).trimmed();
}

inline int pageCount(const QString& path)
{
    return info(path, QStringLiteral("Pages")).toInt();
}

// The first page's size in points.
inline QSizeF pageSize(const QString& path)
{
    const QRegularExpression pattern(QStringLiteral("^([\\d.]+) x ([\\d.]+) pts"));
    const QRegularExpressionMatch match = pattern.match(info(path, QStringLiteral("Page size")));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

struct Word
{
    QString text;
    QRectF box; // in points from the page's top-left corner
};

// Every word with its bounding box.
inline QList<Word> words(const QString& path)
{
    static const QRegularExpression pattern(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> result;
    const QString html = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), HostTools::path(path), QStringLiteral("-")});
    for (const QRegularExpressionMatch& match : pattern.globalMatch(html)) {
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        result.append({match.captured(5), QRectF(topLeft, bottomRight)});
    }
    return result;
}

} // namespace PdfTools
