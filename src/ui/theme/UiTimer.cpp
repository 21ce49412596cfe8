#include "ui/theme/UiTimer.h"

#include "ui/theme/SpringValue.h"

namespace ploxen {

UiTimer::UiTimer(QObject* parent) : QObject(parent), scheduler_(uiFrameScheduler())
{
}

UiTimer::~UiTimer()
{
    pending_.cancel();
}

void UiTimer::setInterval(double seconds)
{
    if (seconds == interval_)
        return;
    interval_ = seconds;
    Q_EMIT intervalChanged();
}

void UiTimer::restart()
{
    const bool wasRunning = isRunning();
    pending_.cancel();
    const quint64 generation = ++generation_;
    std::weak_ptr<int> alive = lifetime_;
    pending_ = scheduler_.schedule(secondsToDuration(interval_), [this, alive, generation] {
        if (alive.expired() || generation != generation_)
            return;
        pending_ = {};
        Q_EMIT runningChanged();
        Q_EMIT triggered();
    });
    if (!wasRunning)
        Q_EMIT runningChanged();
}

void UiTimer::stop()
{
    if (!isRunning())
        return;
    pending_.cancel();
    pending_ = {};
    ++generation_;
    Q_EMIT runningChanged();
}

}  // namespace ploxen
