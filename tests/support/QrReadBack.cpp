#include "support/QrReadBack.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace {
bool isInk(const QImage& gray, int x, int y)
{
    return gray.constScanLine(y)[x] < 128;
}

// The ink's bounding box within the area.
QRect inkWithin(const QImage& gray, const QRect& area)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isInk(gray, x, y)) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}
} // namespace

QList<QrSymbol> readQrCodes(const QImage& paper)
{
    const QImage gray = paper.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    QList<QrSymbol> symbols;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) {
            continue;
        }
        // The corners ZXing gives lie on the symbol's edge or within a module of it.
        int left = gray.width();
        int top = gray.height();
        int right = 0;
        int bottom = 0;
        for (const ZXing::PointI& corner : result.position()) {
            left = std::min(left, corner.x);
            top = std::min(top, corner.y);
            right = std::max(right, corner.x);
            bottom = std::max(bottom, corner.y);
        }
        const int slack = std::max(2, (right - left) / 20);
        const QRect area =
            QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-slack, -slack, slack, slack) &
            gray.rect();
        QrSymbol symbol;
        symbol.text = QString::fromStdString(result.text());
        symbol.box = inkWithin(gray, area);
        // Along a row well inside the finder's top edge: at most 40 modules on a side (version 5),
        // so an 80th of the side is within its first row, past a rasteriser's grey edge.
        const int row = symbol.box.top() + symbol.box.width() / 80;
        int finder = 0;
        while (symbol.box.left() + finder <= symbol.box.right() &&
               isInk(gray, symbol.box.left() + finder, row)) {
            ++finder;
        }
        symbol.moduleSize = finder / 7.0;
        symbols.append(symbol);
    }
    return symbols;
}

bool blankAround(const QImage& paper, const QRect& box, int margin)
{
    const QImage gray = paper.convertToFormat(QImage::Format_Grayscale8);
    const QRect outer = box.adjusted(-margin, -margin, margin, margin);
    if (!gray.rect().contains(outer)) {
        return false;
    }
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!box.contains(x, y) && isInk(gray, x, y)) {
                return false;
            }
        }
    }
    return true;
}
