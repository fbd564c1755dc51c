#pragma once

#include "print/PrinterLineDevice.h"
#include "support/RecordingTarget.h"

#include <memory>

// A printer line device over a recording target, and the log of what its jobs drew.
struct RecordingPrinter
{
    explicit RecordingPrinter(int printableWidth = 384, int printableHeight = 100000);

    int finishedJobs() const;

    std::shared_ptr<RecordingTarget::Log> log;
    PrinterLineDevice device;

private:
    explicit RecordingPrinter(std::unique_ptr<RecordingTarget> target);
};
