#pragma once

#include <QList>

#include <functional>

// How the bench times its work and prints its figures beside their floors.

using Action = std::function<void()>;
using Clock = double (*)(const Action&);

double wallMilliseconds(const Action& action);
// CPU time of this thread: for work that never waits, it leaves out the time other programs on
// a busy machine take the processor away.
double cpuMilliseconds(const Action& action);

double median(QList<double> values);
// The median of each action, run in turns so that drift in the machine hits all alike.
// afterEach runs untimed after each action, so that each starts from the same state.
QList<double> medians(
    int runs, Clock clock, const QList<Action>& actions, const Action& afterEach = [] {});

struct Figure
{
    const char* what;
    double measured;
    const char* floorName;
    double floor;
    double target; // 0: no target, shown for comparison only
};

void printFigures(const QList<Figure>& figures);
