#include "support/RecordingPrinter.h"

#include <algorithm>

RecordingPrinter::RecordingPrinter(int printableWidth, int printableHeight)
    : RecordingPrinter(std::make_unique<RecordingTarget>(printableWidth, printableHeight))
{}

RecordingPrinter::RecordingPrinter(std::unique_ptr<RecordingTarget> target)
    : log(target->log())
    , device(std::move(target))
{}

int RecordingPrinter::finishedJobs() const
{
    return int(std::count_if(log->jobs.cbegin(), log->jobs.cend(),
                             [](const RecordingTarget::Job& job) { return job.finished; }));
}
