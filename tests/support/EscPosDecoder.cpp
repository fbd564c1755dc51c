#include "support/EscPosDecoder.h"

namespace {
int word(const QByteArray& stream, qsizetype at)
{
    return quint8(stream[at]) | (quint8(stream[at + 1]) << 8);
}

bool isInk(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}
} // namespace

EscPosPaper decodeEscPos(const QByteArray& stream)
{
    EscPosPaper paper;
    QList<QByteArray> rows; // one byte per dot, 1 for ink; empty for a fed row
    int width = 0;
    qsizetype at = 0;
    const auto has = [&](qsizetype count) {
        return at + count <= stream.size();
    };
    while (at < stream.size() && paper.error.isEmpty()) {
        const QByteArray head = stream.mid(at, 3);
        if (head.startsWith("\x1b@")) {
            paper.commands += u'@';
            at += 2;
        } else if (head.startsWith("\x10\x04") && has(3)) {
            paper.commands += u'S';
            ++paper.statusRequests;
            at += 3;
        } else if (head.startsWith("\x1bJ") && has(3)) {
            paper.commands += u'J';
            paper.feeds.append(quint8(stream[at + 2]));
            for (int i = 0; i < quint8(stream[at + 2]); ++i) {
                rows.append(QByteArray());
            }
            at += 3;
        } else if (head == "\x1dv0" && has(8)) {
            const int bytes = word(stream, at + 4);
            const int count = word(stream, at + 6);
            at += 8;
            if (!has(qsizetype(bytes) * count)) {
                paper.error = QStringLiteral("raster data cut short at byte %1").arg(at);
                break;
            }
            paper.commands += u'v';
            paper.stripBytes.append(bytes);
            paper.stripRows.append(count);
            paper.rasterRows += count;
            width = std::max(width, bytes * 8);
            for (int row = 0; row < count; ++row) {
                QByteArray dots(bytes * 8, '\0');
                for (int i = 0; i < bytes * 8; ++i) {
                    dots[i] = (quint8(stream[at + i / 8]) >> (7 - i % 8)) & 1;
                }
                rows.append(dots);
                at += bytes;
            }
        } else if (head.startsWith("\x1dV") && has(3)) {
            // GS V 0/1/48/49 cut at once; GS V 65/66 n feed n first.
            const int length = quint8(stream[at + 2]) >= 65 ? 4 : 3;
            if (!has(length)) {
                paper.error = QStringLiteral("cut command cut short");
                break;
            }
            paper.commands += u'V';
            paper.cuts.append(stream.mid(at, length));
            at += length;
        } else {
            paper.error = QStringLiteral("unknown command at byte %1: %2")
                              .arg(at)
                              .arg(QString::fromLatin1(stream.mid(at, 8).toHex(' ')));
        }
    }
    paper.image = QImage(width, int(rows.size()), QImage::Format_Grayscale8);
    paper.image.fill(Qt::white);
    for (int y = 0; y < rows.size(); ++y) {
        uchar* line = paper.image.scanLine(y);
        for (int x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x]) {
                line[x] = 0;
            }
        }
    }
    return paper;
}

QList<InkBand> inkBands(const QImage& paper)
{
    QList<InkBand> bands;
    bool inBand = false;
    for (int y = 0; y < paper.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < paper.width() && !ink; ++x) {
            ink = isInk(paper, x, y);
        }
        if (ink && !inBand) {
            bands.append({y, y});
        } else if (ink) {
            bands.last().bottom = y;
        }
        inBand = ink;
    }
    return bands;
}
