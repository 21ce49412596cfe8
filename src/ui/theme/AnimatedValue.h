#pragma once

// One number that moves toward a target along a damped spring or an exact cubic timing curve:
// the one integrator behind every spring of the views (stiffness (2π/response)², damping
// 4πζ/response). It holds no clock: its owner steps it from a frame timer, so tests step it too.

#include "ui/theme/DesignTokens.h"

namespace ploxen {

class AnimatedValue {
public:
    explicit AnimatedValue(double value = 0) : value_(value), target_(value) {}

    double value() const { return value_; }
    double target() const { return target_; }
    double velocity() const { return velocity_; }
    bool isMoving() const { return moving_; }

    void setImmediately(double value);
    // A spring of the given response (seconds) and damping fraction, keeping the current velocity.
    void springTo(double target, double response, double dampingFraction);
    // The timing curve over `duration` seconds from the current value; the velocity is dropped.
    void curveTo(double target, double duration, CubicBezier curve);
    void easeInOutTo(double target, double duration) { curveTo(target, duration, CubicBezier::easeInOut()); }
    void animateTo(double target, const AnimationStyle& style);
    // Moves the value on by `seconds`; false once it rests on its target.
    bool step(double seconds);

private:
    enum class Curve { spring, timing };
    double value_ = 0;
    double target_ = 0;
    double velocity_ = 0;
    bool moving_ = false;
    Curve curve_ = Curve::spring;
    double stiffness_ = 0;
    double damping_ = 0;
    CubicBezier timing_ = CubicBezier::easeInOut();
    double from_ = 0;
    double duration_ = 0;
    double elapsed_ = 0;
};

}  // namespace ploxen
