#pragma once

// A repeating tick on the main thread, the frame clock of every per-tick animation (the pill's
// 30 and 60 Hz timers, the waveforms' 24 Hz timeline, the orb's clock). It runs on an injected
// Scheduler, so tests step it in virtual time; ticks keep their cadence relative to the start
// instead of drifting by the delivery delay of each one. A stopped timer holds nothing scheduled.

#include "platform/Scheduler.h"

#include <functional>
#include <memory>

namespace ploxen {

class FrameTimer {
public:
    explicit FrameTimer(Scheduler& scheduler = Scheduler::main());
    ~FrameTimer();
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    // (Re)starts the tick every `intervalSeconds`; the first tick comes one interval from now.
    void start(double intervalSeconds, std::function<void()> tick);
    void stop();
    bool isActive() const { return active_; }
    double interval() const { return interval_; }
    Scheduler& scheduler() const { return scheduler_; }

private:
    void scheduleNext();

    Scheduler& scheduler_;
    std::function<void()> tick_;
    double interval_ = 0;
    bool active_ = false;
    SteadyTime nextDue_{};
    quint64 generation_ = 0;
    TimerHandle pending_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace ploxen
