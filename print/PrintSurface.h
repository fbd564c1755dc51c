#pragma once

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

    virtual void setFontPointSize(int points) = 0;
    // Width and height of the text in the current font; an empty text measures (0, 0).
    virtual QSize textExtent(const QString& text) const = 0;
    virtual int characterHeight() const = 0;
    virtual void drawText(int x, int top, const QString& text) = 0;
    virtual void newPage() = 0;

    // Ends the job and hands it to the printer; throws Error when the job is refused.
    virtual void finish() = 0;
    // Discards the job; nothing reaches the printer.
    virtual void abort() = 0;
};
