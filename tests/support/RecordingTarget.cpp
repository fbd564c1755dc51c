#include "support/RecordingTarget.h"

#include "core/Error.h"

namespace {
class RecordingSurface : public PrintSurface
{
public:
    RecordingSurface(std::shared_ptr<RecordingTarget::Log> log, int width, int height)
        : m_log(std::move(log))
        , m_job(m_log->jobs.size())
        , m_width(width)
        , m_height(height)
    {
        m_log->jobs.append(RecordingTarget::Job{});
    }

    int printableWidth() const override { return m_width; }
    int printableHeight() const override { return m_height; }
    int resolution() const override { return RecordingTarget::Resolution; }
    void setFontPointSize(int points) override { m_points = points; }

    QSize textExtent(const QString& text) const override
    {
        if (text.isEmpty()) {
            return {0, 0};
        }
        return {RecordingTarget::textWidth(text, m_points), RecordingTarget::characterHeight(m_points)};
    }

    int characterHeight() const override { return RecordingTarget::characterHeight(m_points); }

    void drawText(int x, int top, const QString& text) override
    {
        job().texts.append({job().pages, x, top, m_points, text});
    }

    void fillRects(const QList<QRect>& rects) override { job().shapes.append({job().pages, rects}); }

    void newPage() override { ++job().pages; }

    void finishDrawing() override
    {
        job().drawn = true;
        if (m_log->onFinishDrawing) {
            m_log->onFinishDrawing();
        }
    }

    void handOver() override
    {
        if (m_log->onHandOver) {
            m_log->onHandOver();
        }
        if (!m_log->handOverFailure.isEmpty()) {
            throw Error(m_log->handOverFailure);
        }
        job().finished = true;
    }

    void abort() override { job().aborted = true; }

private:
    RecordingTarget::Job& job() { return m_log->jobs[m_job]; }

    std::shared_ptr<RecordingTarget::Log> m_log;
    qsizetype m_job;
    int m_width;
    int m_height;
    int m_points = 0;
};
} // namespace

QStringList RecordingTarget::Job::lines() const
{
    QStringList result;
    for (const Text& t : texts) {
        result.append(t.text);
    }
    return result;
}

RecordingTarget::RecordingTarget(int printableWidth, int printableHeight)
    : m_log(std::make_shared<Log>())
    , m_width(printableWidth)
    , m_height(printableHeight)
{}

std::unique_ptr<PrintSurface> RecordingTarget::beginJob()
{
    if (!m_log->openFailure.isEmpty()) {
        throw Error(m_log->openFailure);
    }
    return std::make_unique<RecordingSurface>(m_log, m_width, m_height);
}

int RecordingTarget::textWidth(const QString& text, int points)
{
    int width = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate()) {
            continue;
        }
        width += c.unicode() < 0x80 ? points : 2 * points;
    }
    return width;
}
