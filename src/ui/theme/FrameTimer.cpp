#include "ui/theme/FrameTimer.h"

#include <algorithm>

namespace ploxen {

FrameTimer::FrameTimer(Scheduler& scheduler)
    : scheduler_(scheduler)
{
}

FrameTimer::~FrameTimer()
{
    stop();
}

void FrameTimer::start(double intervalSeconds, std::function<void()> tick)
{
    stop();
    tick_ = std::move(tick);
    interval_ = std::max(intervalSeconds, 1e-4);
    active_ = true;
    nextDue_ = scheduler_.clock().now() + secondsToDuration(interval_);
    scheduleNext();
}

void FrameTimer::stop()
{
    pending_.cancel();
    pending_ = {};
    active_ = false;
    ++generation_;
}

void FrameTimer::scheduleNext()
{
    const SteadyTime now = scheduler_.clock().now();
    const Duration delay = std::max(nextDue_ - now, Duration::zero());
    std::weak_ptr<int> alive = lifetime_;
    const quint64 generation = generation_;
    pending_ = scheduler_.schedule(delay, [this, alive, generation] {
        if (alive.expired() || generation != generation_ || !active_)
            return;
        // A late tick is not followed by a burst: the cadence restarts from now when behind.
        const SteadyTime now = scheduler_.clock().now();
        nextDue_ += secondsToDuration(interval_);
        if (nextDue_ <= now)
            nextDue_ = now + secondsToDuration(interval_);
        // The tick may stop or restart this timer; only continue when it did neither.
        std::function<void()> tick = tick_;
        tick();
        if (!alive.expired() && generation == generation_ && active_)
            scheduleNext();
    });
}

}  // namespace ploxen
