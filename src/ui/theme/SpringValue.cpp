#include "ui/theme/SpringValue.h"

namespace ploxen {

namespace {

Scheduler*& uiFrameSchedulerOverride()
{
    static Scheduler* scheduler = nullptr;
    return scheduler;
}

}  // namespace

Scheduler& uiFrameScheduler()
{
    Scheduler* scheduler = uiFrameSchedulerOverride();
    return scheduler ? *scheduler : Scheduler::main();
}

void setUiFrameSchedulerForTesting(Scheduler* scheduler)
{
    uiFrameSchedulerOverride() = scheduler;
}

SpringValue::SpringValue(QObject* parent)
    : QObject(parent)
    , timer_(uiFrameScheduler())
{
}

SpringValue::~SpringValue() = default;

void SpringValue::setTo(double to)
{
    if (hasTarget_ && to == to_)
        return;
    const double before = value_.value();
    to_ = to;
    Q_EMIT toChanged();
    if (!hasTarget_ || !enabled_) {
        hasTarget_ = true;
        value_.setImmediately(to);
        const bool wasRunning = timer_.isActive();
        timer_.stop();
        if (wasRunning)
            Q_EMIT runningChanged();
    } else {
        value_.springTo(to, response_, damping_);
        if (!timer_.isActive()) {
            timer_.start(frameInterval, [this] { tick(); });
            Q_EMIT runningChanged();
        }
    }
    if (value_.value() != before)
        Q_EMIT valueChanged();
}

void SpringValue::setResponse(double response)
{
    if (response == response_)
        return;
    response_ = response;
    Q_EMIT parametersChanged();
}

void SpringValue::setDampingFraction(double damping)
{
    if (damping == damping_)
        return;
    damping_ = damping;
    Q_EMIT parametersChanged();
}

void SpringValue::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Q_EMIT parametersChanged();
}

void SpringValue::tick()
{
    const bool moving = value_.step(frameInterval);
    Q_EMIT valueChanged();
    if (!moving) {
        timer_.stop();
        Q_EMIT runningChanged();
    }
}

}  // namespace ploxen
