#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// Reading QR codes back from printed paper with ZXing, for the printing tests.
struct QrSymbol
{
    QString text;
    // The symbol's ink, without its quiet zone, in the image's pixels.
    QRect box;
    // Pixels per module, measured on the top-left finder pattern (seven modules wide).
    double moduleSize = 0;

    int modules() const { return qRound(box.width() / moduleSize); }
    int version() const { return (modules() - 17) / 4; }
};

// Every QR code ZXing reads on the paper (black ink on white).
QList<QrSymbol> readQrCodes(const QImage& paper);

// Whether the band of `margin` pixels around the box holds no ink.
bool blankAround(const QImage& paper, const QRect& box, int margin);
