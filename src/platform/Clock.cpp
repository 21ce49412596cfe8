#include "platform/Clock.h"

namespace ploxen {

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

VirtualClock::VirtualClock(QDateTime wallStart)
    : steady_(SteadyTime{} + std::chrono::hours(1))
    , wall_(std::move(wallStart))
{
}

SteadyTime VirtualClock::now() const
{
    std::lock_guard lock(mutex_);
    return steady_;
}

QDateTime VirtualClock::wallNow() const
{
    std::lock_guard lock(mutex_);
    return wall_;
}

void VirtualClock::advance(Duration by)
{
    std::lock_guard lock(mutex_);
    steady_ += by;
    wall_ = wall_.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(by).count());
}

void VirtualClock::setWallNow(const QDateTime& wall)
{
    std::lock_guard lock(mutex_);
    wall_ = wall;
}

}  // namespace ploxen
