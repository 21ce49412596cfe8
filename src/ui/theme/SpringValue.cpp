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

MotionValue::MotionValue(QObject* parent)
    : QObject(parent)
    , timer_(uiFrameScheduler())
{
}

MotionValue::~MotionValue()
{
    delayed_.cancel();
}

void MotionValue::setTo(double to)
{
    if (hasTarget_ && to == to_)
        return;
    const bool wasRunning = isRunning();
    const double before = value_.value();
    to_ = to;
    Q_EMIT toChanged();
    cancelDelay();
    if (!hasTarget_ || !enabled_) {
        hasTarget_ = true;
        value_.setImmediately(to);
        timer_.stop();
    } else if (delay_ > 0) {
        // The value stays where it is (moving on, if it was) until the delay is out.
        std::weak_ptr<int> alive = lifetime_;
        delayed_ = timer_.scheduler().schedule(secondsToDuration(delay_), [this, alive] {
            if (alive.expired())
                return;
            delayed_ = {};
            setOff();
            if (!isRunning())
                Q_EMIT runningChanged();
        });
    } else {
        setOff();
    }
    if (value_.value() != before)
        Q_EMIT valueChanged();
    if (wasRunning != isRunning())
        Q_EMIT runningChanged();
}

void MotionValue::setOff()
{
    startMotion(value_, to_);
    if (!value_.isMoving())
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start(frameInterval, [this] { tick(); });
}

void MotionValue::jumpTo(double value)
{
    const bool wasRunning = isRunning();
    const double before = value_.value();
    const bool targetChanged = !hasTarget_ || to_ != value;
    cancelDelay();
    timer_.stop();
    hasTarget_ = true;
    to_ = value;
    value_.setImmediately(value);
    if (targetChanged)
        Q_EMIT toChanged();
    if (before != value)
        Q_EMIT valueChanged();
    if (wasRunning)
        Q_EMIT runningChanged();
}

void MotionValue::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Q_EMIT parametersChanged();
}

void MotionValue::setDelay(double seconds)
{
    if (seconds == delay_)
        return;
    delay_ = seconds;
    Q_EMIT parametersChanged();
}

void MotionValue::tick()
{
    const bool moving = value_.step(frameInterval);
    Q_EMIT valueChanged();
    if (!moving) {
        timer_.stop();
        if (!isRunning())
            Q_EMIT runningChanged();
    }
}

void MotionValue::cancelDelay()
{
    delayed_.cancel();
    delayed_ = {};
}

SpringValue::SpringValue(QObject* parent) : MotionValue(parent)
{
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

void SpringValue::startMotion(AnimatedValue& value, double to)
{
    value.springTo(to, response_, damping_);
}

TimedValue::TimedValue(QObject* parent) : MotionValue(parent)
{
}

void TimedValue::setDuration(double seconds)
{
    if (seconds == duration_)
        return;
    duration_ = seconds;
    Q_EMIT parametersChanged();
}

void TimedValue::setEasing(const QString& easing)
{
    if (easing == easing_)
        return;
    easing_ = easing;
    Q_EMIT parametersChanged();
}

void TimedValue::startMotion(AnimatedValue& value, double to)
{
    CubicBezier curve = CubicBezier::easeInOut();
    if (easing_ == QLatin1String("easeOut"))
        curve = CubicBezier::easeOut();
    else if (easing_ == QLatin1String("easeIn"))
        curve = CubicBezier::easeIn();
    else if (easing_ == QLatin1String("linear"))
        curve = CubicBezier::linear();
    value.curveTo(to, duration_, curve);
}

}  // namespace ploxen
