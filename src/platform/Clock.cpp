/*
 * Supplies the one real clock and the hand-driven one, whose wall time is a base plus the steady
 * time advanced since that base was set.
 */
#include "platform/Clock.h"

namespace ploxen {

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

VirtualClock::VirtualClock(QDateTime wallStart)
    : steady_(SteadyTime{} + std::chrono::hours(1))
    , wallBase_(std::move(wallStart))
    , wallBaseSteady_(steady_)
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
    return wallBase_.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(steady_ - wallBaseSteady_).count());
}

void VirtualClock::advance(Duration by)
{
    std::lock_guard lock(mutex_);
    steady_ += by;
}

void VirtualClock::setWallNow(const QDateTime& wall)
{
    std::lock_guard lock(mutex_);
    wallBase_ = wall;
    // Moves with the wall base; otherwise time advanced earlier would be added to the new wall
    // time.
    wallBaseSteady_ = steady_;
}

}  // namespace ploxen
