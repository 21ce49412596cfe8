/*
 * Carries one number to a target, either by integrating a damped spring or by sampling a timing
 * curve. The calls that start a motion only set it up; the number changes when the owner calls
 * step, and goes on until that returns false. Value and target are shared by both kinds of motion,
 * so a new one starts from wherever the last one left the number.
 */
#include "ui/theme/AnimatedValue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ploxen {

namespace {

constexpr double kAnimatedValueRestTolerance = 1e-3;
// Spring steps are split finely so that the stiffest spring in use stays accurate at 24 to 60 Hz.
constexpr double kAnimatedValueSpringSubstep = 1.0 / 480.0;

}  // namespace

void AnimatedValue::setImmediately(double value)
{
    value_ = target_ = value;
    velocity_ = 0;
    moving_ = false;
}

void AnimatedValue::springTo(double target, double response, double dampingFraction)
{
    // The floor keeps a zero response from dividing by zero. A response of 0.5 gives omega 12.57
    // and stiffness 157.9; a damping fraction of 0.8 then gives damping 20.1.
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
    stiffness_ = omega * omega;
    damping_ = 2 * dampingFraction * omega;
    if (curve_ == Curve::timing)
        velocity_ = 0;
    curve_ = Curve::spring;
    target_ = target;
    // Velocity counts as well: a spring retargeted to the very value it is passing must still
    // swing out and settle.
    moving_ = value_ != target_ || velocity_ != 0;
}

void AnimatedValue::curveTo(double target, double duration, CubicBezier curve)
{
    curve_ = Curve::timing;
    timing_ = curve;
    from_ = value_;
    target_ = target;
    duration_ = duration;
    elapsed_ = 0;
    velocity_ = 0;
    moving_ = value_ != target_;
    if (duration <= 0)
        setImmediately(target);
}

void AnimatedValue::animateTo(double target, const AnimationStyle& style)
{
    if (style.kind == AnimationStyle::Kind::spring)
        springTo(target, style.response, style.dampingFraction);
    else
        curveTo(target, style.duration, style.curve);
}

bool AnimatedValue::step(double seconds)
{
    if (!moving_)
        return false;
    if (curve_ == Curve::timing) {
        elapsed_ += seconds;
        const double x = std::clamp(duration_ > 0 ? elapsed_ / duration_ : 1.0, 0.0, 1.0);
        value_ = from_ + (target_ - from_) * timing_.valueAt(x);
        if (x >= 1) {
            value_ = target_;
            moving_ = false;
        }
        return moving_;
    }
    // A frame of 1/60 s takes about eight substeps, the last cut to the time left.
    for (double left = seconds; left > 0; left -= kAnimatedValueSpringSubstep) {
        const double dt = std::min(left, kAnimatedValueSpringSubstep);
        const double acceleration = -stiffness_ * (value_ - target_) - damping_ * velocity_;
        // Velocity goes first and the value uses the new one; the other order would feed energy
        // into the swing.
        velocity_ += acceleration * dt;
        value_ += velocity_ * dt;
    }
    // Both must be small, since a spring crossing its target is close to it but still fast.
    if (std::abs(value_ - target_) < kAnimatedValueRestTolerance && std::abs(velocity_) < kAnimatedValueRestTolerance) {
        value_ = target_;
        velocity_ = 0;
        moving_ = false;
    }
    return moving_;
}

}  // namespace ploxen
