#pragma once

#include "core/PrinterConfig.h"
#include "print/PrintSurface.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>

#include <limits>
#include <memory>

class PrinterPort;

// One receipt drawn with the printer font at the receipt printer's 203 dpi onto a roll as wide as
// its dots and as long as what is drawn, then sent to the printer as an ESC/POS raster image.
// The roll is drawn a strip at a time, so that a long statistics receipt does not take hundreds
// of megabytes. Nothing reaches the printer before the hand-over.
class RasterJobSurface : public PrintSurface
{
    Q_DISABLE_COPY(RasterJobSurface)

public:
    static constexpr int Resolution = 203;
    // A roll has no page end. Far below the int limit, so that the line rule's
    // bottom - 2 * lineHeight never overflows and its page break never fires.
    static constexpr int RollHeight = std::numeric_limits<int>::max() / 4;

    // `port` may be null: the job is then only drawn (the benchmark, the tests of the image).
    RasterJobSurface(std::unique_ptr<PrinterPort> port, int dots, PrinterConfig::Cut cut);
    ~RasterJobSurface() override;

    int printableWidth() const override { return m_dots; }
    int printableHeight() const override { return RollHeight; }
    int resolution() const override { return Resolution; }

    void setFontPointSize(int points) override;
    QSize textExtent(const QString& text) const override;
    int characterHeight() const override;
    void drawText(int x, int top, const QString& text) override;
    // Whole dots: the rectangles lie on the printer's grid.
    void fillRects(const QList<QRect>& rects) override;
    void newPage() override {}

    void finishDrawing() override;
    // Throws ReceiptIncomplete when the printer stopped taking the job part-way.
    void handOver() override;
    void abort() override;

    // The finished receipt's printer job; empty before finishDrawing.
    const QByteArray& job() const { return m_job; }

private:
    struct Text
    {
        int x;
        int top;
        QFont font;
        QString text;
    };

    void drawStrip(int top, int rows, qsizetype& firstText, qsizetype& firstRect);

    std::unique_ptr<PrinterPort> m_port;
    int m_dots;
    PrinterConfig::Cut m_cut;
    QImage m_measuringDevice;
    QFont m_font;
    QFontMetrics m_metrics;
    QList<Text> m_texts;
    // In order down the roll, as the texts.
    QList<QRect> m_rects;
    int m_height = 0;
    int m_tallest = 0;
    QByteArray m_job;
};
