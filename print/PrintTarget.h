#pragma once

#include "core/EventPump.h"
#include "print/PrintSurface.h"

#include <QString>

#include <functional>
#include <memory>

// Where print jobs go. A target that stands for a printer binds it when a job first finds it and
// keeps it for the rest of the run.
class PrintTarget
{
public:
    virtual ~PrintTarget() = default;
    // Starts a job; throws Error with the open failure's text.
    virtual std::unique_ptr<PrintSurface> beginJob() = 0;
    // Called now and then while a job's start waits for the printer, on the thread that starts
    // it, so that the application can go on meanwhile.
    virtual void setWhileWaiting(EventPump /*pump*/) {}
    // Where the jobs go, for the people setting the printer up: the folder, the printer's address
    // or queue.
    virtual QString describe() const = 0;
    // What the printer said about its paper when the last job began; empty when it says nothing.
    virtual QString paperStatus() const { return {}; }
};
