#pragma once

#include "platform/Clock.h"

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

// A delayed call that can be called off before it runs. Copies share one call; a default
// handle refers to nothing.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}

    void cancel() const
    {
        if (cancelled_)
            *cancelled_ = true;
    }
    bool isValid() const { return cancelled_ != nullptr; }

private:
    std::shared_ptr<bool> cancelled_;
};

// Delayed work on the main thread: debounces, watchdogs, retries and polls all go through it, so
// that tests drive them with virtual time instead of sleeping.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    virtual const Clock& clock() const = 0;
    // Runs `work` on the main thread once `delay` has passed. A zero delay still runs later, never
    // inside the call.
    virtual TimerHandle schedule(Duration delay, std::function<void()> work) = 0;

    // The process-wide scheduler over Qt timers.
    static Scheduler& main();
};

// Real form: precise Qt timers on the main thread.
class QtScheduler final : public Scheduler {
public:
    const Clock& clock() const override { return Clock::system(); }
    TimerHandle schedule(Duration delay, std::function<void()> work) override;
};

// In-memory form: calls run only when the test advances time, in order of due time (and of
// scheduling for equal times), on the calling thread.
class VirtualScheduler final : public Scheduler {
public:
    explicit VirtualScheduler(VirtualClock& clock);
    ~VirtualScheduler() override;

    const Clock& clock() const override { return clock_; }
    VirtualClock& virtualClock() { return clock_; }
    TimerHandle schedule(Duration delay, std::function<void()> work) override;

    // Moves time forward by `by`, running every call that falls due on the way at its due time.
    void advance(Duration by);
    // Runs the calls due now (including zero-delay calls).
    void runDue();
    // Number of calls scheduled and not yet run or cancelled.
    int pendingCount() const;
    // When the next call falls due, if any is scheduled.
    std::optional<SteadyTime> nextDue() const;

private:
    bool runNextDueBy(SteadyTime limit);

    VirtualClock& clock_;
    std::unique_ptr<struct VirtualSchedulerQueue> queue_;
};

}  // namespace ploxen
