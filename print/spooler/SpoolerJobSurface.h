#pragma once

#include "print/PrintSurface.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <memory>

class QPrinter;

// One print job on a Windows printer. The drawing is measured on the printer and kept until the
// hand-over, so that an aborted job never reaches the spooler; the hand-over draws it on the printer
// as one document and takes the spooler's answer at each page and at its end.
class SpoolerJobSurface : public PrintSurface
{
    Q_DISABLE_COPY(SpoolerJobSurface)

public:
    // `printer` is set up: its name, page and document name.
    explicit SpoolerJobSurface(std::unique_ptr<QPrinter> printer);
    ~SpoolerJobSurface() override;

    int printableWidth() const override;
    int printableHeight() const override;
    int resolution() const override;

    void setFontPointSize(int points) override;
    QSize textExtent(const QString& text) const override;
    int characterHeight() const override;
    void drawText(int x, int top, const QString& text) override;
    void fillRects(const QList<QRect>& rects) override;
    void newPage() override;

    void finishDrawing() override;
    void handOver() override;
    void abort() override;

private:
    struct Text
    {
        int page;
        int points;
        QPoint baseline;
        QString text;
    };

    struct Shape
    {
        int page;
        QList<QRect> rects;
    };

    std::unique_ptr<QPrinter> m_printer;
    int m_points = 0;
    int m_page = 0;
    QList<Text> m_texts;
    QList<Shape> m_shapes;
};
