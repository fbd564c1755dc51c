#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// The drawing surface of one print job, measured in device pixels from the top-left corner of the
// printable area.
class PrintSurface
{
public:
    virtual ~PrintSurface() = default;

    virtual int printableWidth() const = 0;
    virtual int printableHeight() const = 0;
    // Device pixels per inch.
    virtual int resolution() const = 0;

    virtual void setFontPointSize(int points) = 0;
    // Width and height of the text in the current font; an empty text measures (0, 0).
    virtual QSize textExtent(const QString& text) const = 0;
    virtual int characterHeight() const = 0;
    virtual void drawText(int x, int top, const QString& text) = 0;
    // Fills the rectangles in black as one shape, so that touching ones leave no seam between them.
    virtual void fillRects(const QList<QRect>& rects) = 0;
    virtual void newPage() = 0;

    // Ends the drawing: the job is complete and ready, and nothing of it has reached the printer.
    // Throws Error when the job cannot be completed.
    virtual void finishDrawing() = 0;
    // Hands the finished job to the printer; throws Error when the printer does not take it.
    virtual void handOver() = 0;
    // Discards the job; nothing reaches the printer.
    virtual void abort() = 0;
};
