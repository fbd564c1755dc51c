/*
 * Times actions on a chosen clock and prints the results beside their floors. medians runs the
 * actions in rounds, one sample each per round, and reduces each action's samples to a median;
 * printFigures divides a measured figure by its floor and holds the ratio against the target.
 */
#include "bench/Figures.h"

#include "bench/BenchClock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <time.h>

double wallMilliseconds(const Action& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return millisecondsSince(start);
}

double cpuMilliseconds(const Action& action)
{
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    action();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    // A negative nanosecond difference corrects the seconds: from 1 s 900,000,000 ns to 2 s
    // 100,000,000 ns gives 1000 - 800 = 200 ms.
    return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // Needs at least one value; of four sorted values this takes index 2, the upper of the middle
    // pair.
    return values.at(values.size() / 2);
}

QList<double> medians(int runs, Clock clock, const QList<Action>& actions, const Action& afterEach)
{
    QList<QList<double>> times(actions.size());
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < actions.size(); ++i) {
            times[i] << clock(actions.at(i));
            afterEach();
        }
    }
    QList<double> result;
    for (const QList<double>& t : std::as_const(times)) {
        result << median(t);
    }
    return result;
}

void printFigures(const QList<Figure>& figures)
{
    std::printf("\n%-36s %9s  %-26s %9s %6s  %s\n", "operation", "ms", "floor", "floor ms", "ratio",
                "target");
    for (const Figure& f : figures) {
        const double ratio = f.measured / f.floor;
        std::printf("%-36s %9.3f  %-26s %9.3f %6.2f  ", f.what, f.measured, f.floorName, f.floor, ratio);
        if (f.target > 0) {
            std::printf("<= %.1f %s\n", f.target, ratio <= f.target ? "met" : "MISSED");
        } else {
            std::printf("(reference)\n");
        }
    }
}
