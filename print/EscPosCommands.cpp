#include "print/EscPosCommands.h"

namespace {
constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;
constexpr char DLE = 0x10;
constexpr char EOT = 0x04;
constexpr quint8 StatusFixedMask = 0x93;
constexpr quint8 StatusFixedBits = 0x12;
constexpr quint8 PaperOutBits = 0x60;
constexpr quint8 PaperNearEndBits = 0x0c;
// Lighter than this is paper.
constexpr int InkThreshold = 128;

void appendWord(QByteArray& job, int value)
{
    job.append(char(value & 0xff));
    job.append(char((value >> 8) & 0xff));
}

// One row as GS v 0 wants it: the leftmost dot in the highest bit, 1 for ink.
void appendRow(QByteArray& job, const uchar* pixels, int width)
{
    for (int byteStart = 0; byteStart < width; byteStart += 8) {
        uchar bits = 0;
        for (int bit = 0; bit < 8 && byteStart + bit < width; ++bit) {
            if (pixels[byteStart + bit] < InkThreshold) {
                bits |= uchar(0x80 >> bit);
            }
        }
        job.append(char(bits));
    }
}
} // namespace

namespace EscPos {

QByteArray paperStatusRequest()
{
    const char request[] = {DLE, EOT, 4};
    return QByteArray(request, sizeof request);
}

bool isStatus(quint8 answer)
{
    return (answer & StatusFixedMask) == StatusFixedBits;
}

bool reportsPaperOut(quint8 status)
{
    return (status & PaperOutBits) != 0;
}

bool reportsPaperNearEnd(quint8 status)
{
    return (status & PaperNearEndBits) != 0;
}

QByteArray begin()
{
    return QByteArray().append(ESC).append('@');
}

void appendStrip(QByteArray& job, const QImage& strip)
{
    const QImage gray = strip.convertToFormat(QImage::Format_Grayscale8);
    const int rowBytes = (gray.width() + 7) / 8;
    job.append(GS).append('v').append('0').append(char(0));
    appendWord(job, rowBytes);
    appendWord(job, gray.height());
    for (int y = 0; y < gray.height(); ++y) {
        appendRow(job, gray.constScanLine(y), gray.width());
    }
}

void end(QByteArray& job, PrinterConfig::Cut cut)
{
    job.append(ESC).append('J').append(char(TearFeedDots));
    switch (cut) {
    case PrinterConfig::Cut::None:
        break;
    case PrinterConfig::Cut::Partial:
        job.append(GS).append('V').append(char(66)).append(char(0));
        break;
    case PrinterConfig::Cut::Full:
        job.append(GS).append('V').append(char(65)).append(char(0));
        break;
    }
}

} // namespace EscPos
