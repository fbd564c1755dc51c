#pragma once

#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The two shapes of every wait of the printer's port, whatever the system call inside: a wait in
// slices, calling the caller's hook between them, and a call with no time limit of its own run on a
// thread so that its caller keeps the deadline.
namespace BoundedWait {

// How often a wait calls its hook.
constexpr int SliceMilliseconds = 20;

// The next slice of a wait for the deadline, in milliseconds; 0 once it passed.
inline int nextSlice(const QDeadlineTimer& deadline)
{
    const qint64 remaining = deadline.isForever() ? SliceMilliseconds : deadline.remainingTime();
    return int(std::clamp<qint64>(remaining, 0, SliceMilliseconds));
}

inline void callHook(const std::function<void()>& hook)
{
    if (hook) {
        hook();
    }
}

// Tries `tryOnce(sliceMilliseconds)`, which waits at most that long, until it gives a result; the
// hook runs after each try that gave none, and `expired` is the result once the deadline passed.
template <typename Result, typename Try>
Result inSlices(const QDeadlineTimer& deadline, const std::function<void()>& hook, Result expired,
                Try tryOnce)
{
    for (;;) {
        if (std::optional<Result> result = tryOnce(nextSlice(deadline))) {
            return std::move(*result);
        }
        callHook(hook);
        if (deadline.hasExpired()) {
            return expired;
        }
    }
}

// Runs `job` on a thread of its own and gives its result, or nothing when the deadline came first;
// the hook runs in each slice of the wait. A job given up on finishes unseen and its result is
// dropped then, as the thread keeps their shared state.
template <typename Result>
std::optional<Result> within(const QDeadlineTimer& deadline, const std::function<void()>& hook,
                             std::function<Result()> job)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, job = std::move(job)] {
        Result result = job();
        const std::lock_guard lock(shared->mutex);
        shared->result.emplace(std::move(result));
        shared->done.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    while (!shared->result && !deadline.hasExpired()) {
        shared->done.wait_for(lock, std::chrono::milliseconds(SliceMilliseconds / 2));
        lock.unlock();
        callHook(hook);
        lock.lock();
    }
    return std::move(shared->result);
}

} // namespace BoundedWait
