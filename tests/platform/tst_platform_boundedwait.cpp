#include "platform/BoundedWait.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

class TestPlatformBoundedWait : public QObject
{
    Q_OBJECT

private slots:
    void slicesEndWithTheFirstResult()
    {
        int tries = 0;
        int hooks = 0;
        QList<int> slices;
        const int result = BoundedWait::inSlices<int>(
            QDeadlineTimer(5000), [&] { ++hooks; }, -1,
            [&](int slice) -> std::optional<int> {
                slices.append(slice);
                return ++tries == 3 ? std::optional<int>(7) : std::nullopt;
            });
        QCOMPARE(result, 7);
        for (const int slice : slices) {
            QVERIFY2(slice > 0 && slice <= BoundedWait::SliceMilliseconds,
                     qPrintable(QString::number(slice)));
        }
        // The hook runs between tries, not after the one that gave the result.
        QCOMPARE(hooks, 2);
    }

    void slicesEndAtTheDeadline()
    {
        int hooks = 0;
        int lastSlice = -1;
        QElapsedTimer clock;
        clock.start();
        const int result = BoundedWait::inSlices<int>(
            QDeadlineTimer(100), [&] { ++hooks; }, -1,
            [&](int slice) -> std::optional<int> {
                lastSlice = slice;
                std::this_thread::sleep_for(std::chrono::milliseconds(slice));
                return std::nullopt;
            });
        QCOMPARE(result, -1);
        QVERIFY(hooks >= 2);
        // The last slice is what was left of the deadline, never a whole slice past it.
        QVERIFY2(lastSlice >= 0 && lastSlice <= BoundedWait::SliceMilliseconds,
                 qPrintable(QString::number(lastSlice)));
        QVERIFY2(clock.elapsed() < 100 + 10 * BoundedWait::SliceMilliseconds,
                 qPrintable(QString::number(clock.elapsed())));
    }

    void slicesOfAnExpiredDeadlineTryOnce()
    {
        int tries = 0;
        int slice0 = -1;
        const int result =
            BoundedWait::inSlices<int>(QDeadlineTimer(0), {}, -1, [&](int slice) -> std::optional<int> {
                ++tries;
                slice0 = slice;
                return std::nullopt;
            });
        QCOMPARE(result, -1);
        QCOMPARE(tries, 1);
        QCOMPARE(slice0, 0);
    }

    void jobWithinTheDeadlineGivesItsResult()
    {
        int hooks = 0;
        const std::optional<std::unique_ptr<int>> result = BoundedWait::within<std::unique_ptr<int>>(
            QDeadlineTimer(5000), [&] { ++hooks; },
            [] {
                std::this_thread::sleep_for(60ms);
                return std::make_unique<int>(42);
            });
        QVERIFY(result && *result);
        QCOMPARE(**result, 42);
        QVERIFY(hooks >= 1);
    }

    // A job that outlives its wait still ends cleanly, and its result is freed, not leaked (the
    // sanitizer's leak check sees it) nor written to a state the caller gave up.
    void jobPastTheDeadlineIsGivenUp()
    {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        QElapsedTimer clock;
        clock.start();
        const std::optional<std::unique_ptr<int>> result =
            BoundedWait::within<std::unique_ptr<int>>(QDeadlineTimer(50), {}, [finished] {
                std::this_thread::sleep_for(300ms);
                finished->store(true);
                return std::make_unique<int>(1);
            });
        QVERIFY(!result);
        QVERIFY2(clock.elapsed() < 250, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(finished->load(), 5000);
        // Gives the thread the moment between setting the flag and dropping the shared state.
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(TestPlatformBoundedWait)
#include "tst_platform_boundedwait.moc"
