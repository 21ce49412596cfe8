#include "ui/overlay/PillComponentPreviewState.h"

#include "platform/MainThread.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ploxen {

namespace {

constexpr double restTolerance = 1e-3;
// Spring steps are split finely so that the stiffest spring here stays accurate at 60 Hz.
constexpr double springSubstep = 1.0 / 480.0;

double lerp(double from, double to, double amount)
{
    return from + (to - from) * amount;
}

}  // namespace

// --- PillAnimatedValue -----------------------------------------------------------------------

void PillAnimatedValue::setImmediately(double value)
{
    value_ = target_ = value;
    velocity_ = 0;
    moving_ = false;
}

void PillAnimatedValue::springTo(double target, double response, double dampingFraction)
{
    // Response is the period of the undamped spring: stiffness (2π/response)², damping 4πζ/response.
    const double omega = 2 * std::numbers::pi / response;
    stiffness_ = omega * omega;
    damping_ = 2 * dampingFraction * omega;
    if (curve_ == Curve::easeInOut)
        velocity_ = 0;
    curve_ = Curve::spring;
    target_ = target;
    moving_ = value_ != target_ || velocity_ != 0;
}

void PillAnimatedValue::easeInOutTo(double target, double duration)
{
    curve_ = Curve::easeInOut;
    from_ = value_;
    target_ = target;
    duration_ = duration;
    elapsed_ = 0;
    velocity_ = 0;
    moving_ = value_ != target_;
}

bool PillAnimatedValue::step(double seconds)
{
    if (!moving_)
        return false;
    if (curve_ == Curve::easeInOut) {
        elapsed_ += seconds;
        const double x = std::clamp(duration_ > 0 ? elapsed_ / duration_ : 1.0, 0.0, 1.0);
        // Cubic ease-in-out.
        const double eased = x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
        value_ = lerp(from_, target_, eased);
        if (x >= 1) {
            value_ = target_;
            moving_ = false;
        }
        return moving_;
    }
    for (double left = seconds; left > 0; left -= springSubstep) {
        const double dt = std::min(left, springSubstep);
        const double acceleration = -stiffness_ * (value_ - target_) - damping_ * velocity_;
        velocity_ += acceleration * dt;
        value_ += velocity_ * dt;
    }
    if (std::abs(value_ - target_) < restTolerance && std::abs(velocity_) < restTolerance) {
        value_ = target_;
        velocity_ = 0;
        moving_ = false;
    }
    return moving_;
}

// --- PillComponentPreviewState ---------------------------------------------------------------

PillComponentPreviewState::PillComponentPreviewState(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
    assertMainThread("PillComponentPreviewState");
}

PillComponentPreviewState::~PillComponentPreviewState()
{
    teaserTimer_.cancel();
    frameTimer_.cancel();
}

PillComponentGeometry PillComponentPreviewState::geometry(bool expanded, bool teaserVisible, double p)
{
    if (expanded)
        return {expandedMinWidth, expandedHeight, 0, 1, 40};
    const double width = teaserVisible ? expandedMinWidth : lerp(collapsedStartWidth, collapsedReadyWidth, p);
    return {width, collapsedHeight, introRise * (1 - p), 0.975 + 0.025 * p, 26};
}

PillComponentGeometry PillComponentPreviewState::displayedGeometry() const
{
    // The collapsed frame with the teaser blended in, then the expanded one blended over it; at
    // rest this is exactly the settled geometry of the current state.
    const PillComponentGeometry collapsed = geometry(false, false, reveal_.value());
    const PillComponentGeometry open = geometry(true, true, 1);
    const double e = expanded_.value();
    const double width = lerp(collapsed.width, expandedMinWidth, std::clamp(teaser_.value(), 0.0, 1.0));
    return {lerp(width, open.width, e), lerp(collapsed.height, open.height, e),
            lerp(collapsed.offsetY, open.offsetY, e), lerp(collapsed.scale, open.scale, e),
            lerp(collapsed.cornerRadius, open.cornerRadius, e)};
}

TimerHandle PillComponentPreviewState::after(double seconds, std::function<void()> work)
{
    std::weak_ptr<int> alive = lifetime_;
    return scheduler_.schedule(secondsToDuration(seconds), [alive, work = std::move(work)] {
        if (!alive.expired())
            work();
    });
}

void PillComponentPreviewState::appear()
{
    reveal_.setImmediately(0);
    teaser_.setImmediately(0);
    isTeaserVisible_ = false;
    borderMotionPhase_ = -0.18;
    Q_EMIT changed();
    after(0.12, [this] {
        reveal_.springTo(1, 0.72, 0.84);
        startFrames();
    });
    scheduleIdleTeaser();
}

void PillComponentPreviewState::disappear()
{
    teaserTimer_.cancel();
    teaserTimer_ = {};
}

void PillComponentPreviewState::click()
{
    if (isExpanded_) {
        isExpanded_ = false;
        expanded_.springTo(0, 0.52, 0.82);
        startFrames();
        Q_EMIT changed();
        after(0.06, [this] {
            isTeaserVisible_ = false;
            teaser_.easeInOutTo(0, 0.24);
            startFrames();
            Q_EMIT changed();
        });
        scheduleIdleTeaser();
        return;
    }
    // The width jumps to the expanded one at once; the running teaser task is left alone and
    // finds the pill expanded.
    isTeaserVisible_ = true;
    teaser_.setImmediately(1);
    isExpanded_ = true;
    expanded_.springTo(1, 0.58, 0.82);
    startFrames();
    Q_EMIT changed();
}

void PillComponentPreviewState::scheduleIdleTeaser()
{
    teaserTimer_.cancel();
    const quint64 generation = ++teaserGeneration_;
    teaserTimer_ = after(1.0, [this, generation] { teaserShowStep(generation); });
}

void PillComponentPreviewState::teaserShowStep(quint64 generation)
{
    if (generation != teaserGeneration_)
        return;
    if (isExpanded_) {
        teaserTimer_ = {};
        return;
    }
    isTeaserVisible_ = true;
    teaser_.springTo(1, 0.48, 0.82);
    startFrames();
    Q_EMIT changed();
    teaserTimer_ = after(5.0, [this, generation] { teaserHideStep(generation); });
}

void PillComponentPreviewState::teaserHideStep(quint64 generation)
{
    if (generation != teaserGeneration_)
        return;
    teaserTimer_ = {};
    if (isExpanded_)
        return;
    isTeaserVisible_ = false;
    teaser_.easeInOutTo(0, 0.24);
    startFrames();
    Q_EMIT changed();
}

void PillComponentPreviewState::startFrames()
{
    if (frameTimer_.isValid())
        return;
    frameTimer_ = after(1.0 / frameRate, [this] { frame(); });
}

void PillComponentPreviewState::frame()
{
    frameTimer_ = {};
    const double dt = 1.0 / frameRate;
    bool moving = false;
    for (PillAnimatedValue* value : {&reveal_, &expanded_, &teaser_})
        moving = value->step(dt) || moving;
    Q_EMIT changed();
    if (moving)
        startFrames();
}

}  // namespace ploxen
