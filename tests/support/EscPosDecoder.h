#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// What a receipt printer makes of an ESC/POS byte stream, for the printing tests: the paper as an
// image and the commands that built it. Knows ESC @, DLE EOT n, GS v 0, ESC J and GS V.
struct EscPosPaper
{
    QImage image;           // white paper, black dots: raster rows and fed rows in order
    int rasterRows = 0;     // rows printed from GS v 0, without the feeds
    QList<int> stripRows;   // the rows of each GS v 0
    QList<int> stripBytes;  // the bytes per row of each GS v 0
    QList<int> feeds;       // each ESC J's dots
    QList<QByteArray> cuts; // each GS V command, whole
    int statusRequests = 0;
    // One letter per command in order: S status, @ reset, v raster, J feed, V cut.
    QString commands;
    QString error; // an unknown command or data cut short; empty when the stream is whole
};

EscPosPaper decodeEscPos(const QByteArray& stream);

// The rows of the image that hold ink, as [first, last] bands separated by blank rows.
struct InkBand
{
    int top;
    int bottom; // inclusive
    int height() const { return bottom - top + 1; }
};
QList<InkBand> inkBands(const QImage& paper);
