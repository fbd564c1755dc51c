#pragma once

#include "print/PrintTarget.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

// A print target that keeps what each job drew, with fixed font metrics so that layouts can be
// checked to the pixel: a character is `points` pixels wide (twice that beyond ASCII) and the
// character height is twice the point size.
class RecordingTarget : public PrintTarget
{
public:
    struct Text
    {
        int page;
        int x;
        int y;
        int points;
        QString text;
    };
    struct Shape
    {
        int page;
        QList<QRect> rects;
    };
    struct Job
    {
        QList<Text> texts;
        QList<Shape> shapes;
        int pages = 1;
        bool drawn = false;    // complete, not yet handed over
        bool finished = false; // handed over to the printer
        bool aborted = false;

        // The drawn texts in order; a wrapped line gives one entry per printed line.
        QStringList lines() const;
    };
    struct Log
    {
        QList<Job> jobs;
        QString openFailure;     // when set, beginJob throws it
        QString handOverFailure; // when set, handOver throws it
        // Runs when a job's drawing is finished, before it is handed over: a fault in between.
        std::function<void()> onFinishDrawing;
        // Runs when a job is handed over, before handOverFailure is thrown.
        std::function<void()> onHandOver;
    };

    // Its pixels are the receipt printer's dots.
    static constexpr int Resolution = 203;

    explicit RecordingTarget(int printableWidth = 384, int printableHeight = 100000);

    // Stays valid after the target was handed to a PrinterLineDevice.
    std::shared_ptr<Log> log() const { return m_log; }

    std::unique_ptr<PrintSurface> beginJob() override;
    QString describe() const override { return QStringLiteral("a recording printer"); }

    static int characterHeight(int points) { return 2 * points; }
    static int textWidth(const QString& text, int points);

private:
    std::shared_ptr<Log> m_log;
    int m_width;
    int m_height;
};
