#pragma once

#include "core/PrinterConfig.h"

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

// The few ESC/POS commands a driverless receipt printer needs: every receipt goes as a raster
// image, so that Chinese prints on printers without a font ROM and whatever their code page.
namespace EscPos {

// Printers with small buffers garble taller images.
inline constexpr int MaxStripRows = 256;
// What the paper advances after the last row, so that it clears the tear bar (12 mm).
inline constexpr int TearFeedDots = 96;

// DLE EOT 4: the paper sensor's real-time status.
QByteArray paperStatusRequest();
// The form of every answer to a real-time status request: bits 1 and 4 set, bits 0 and 7 clear.
bool isStatus(quint8 answer);
// Bits 5 and 6 of the paper sensor's answer.
bool reportsPaperOut(quint8 status);
// Bits 2 and 3: the near-end sensor sees little paper left on the roll.
bool reportsPaperNearEnd(quint8 status);

// A receipt job is begin(), then the receipt in strips of at most MaxStripRows rows, then end().
// ESC @: the printer's settings back to their defaults.
QByteArray begin();
// GS v 0: one strip of the receipt, a grayscale image as wide as the printer's dots; dark pixels
// print.
void appendStrip(QByteArray& job, const QImage& strip);
// ESC J to the tear bar, and the cut when set.
void end(QByteArray& job, PrinterConfig::Cut cut);

} // namespace EscPos
