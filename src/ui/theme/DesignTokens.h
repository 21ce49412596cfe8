#pragma once

// The shared scales every view takes its rhythm from: spacing, type sizes, corner radii,
// durations and the ready-made animation curves. Points are logical pixels. None depends on the
// appearance; QML reads the same values from `Theme` (spacing, typography, cornerRadius,
// animationDuration, animation).

#include "ui/theme/CubicBezier.h"

namespace ploxen {

namespace Spacing {
inline constexpr double xs = 4;
inline constexpr double sm = 8;
inline constexpr double md = 12;
inline constexpr double lg = 16;
inline constexpr double xl = 24;
inline constexpr double xxl = 32;
inline constexpr double xxxl = 40;
}  // namespace Spacing

// Sizes only: weight, design and line spacing belong to each view.
namespace Typography {
inline constexpr double caption = 10;
inline constexpr double small = 12;
inline constexpr double body = 14;
inline constexpr double title3 = 16;
inline constexpr double title2 = 18;
inline constexpr double title1 = 24;
inline constexpr double display = 32;
inline constexpr double displayLarge = 40;
}  // namespace Typography

namespace CornerRadius {
inline constexpr double sm = 4;
inline constexpr double md = 6;
inline constexpr double lg = 8;
inline constexpr double xl = 12;
inline constexpr double xxl = 16;
// Finite on purpose: a rounded rectangle clamps it to half its shorter side, giving a capsule.
inline constexpr double full = 9999;
}  // namespace CornerRadius

namespace AnimationDuration {
inline constexpr double instant = 0.1;
inline constexpr double fast = 0.15;
inline constexpr double normal = 0.2;
inline constexpr double medium = 0.3;
inline constexpr double slow = 0.5;
inline constexpr double micButtonRing1 = 0.7;
inline constexpr double micButtonRing2 = 0.5;
}  // namespace AnimationDuration

// One animation value: an exact cubic timing curve over a duration, or a spring given by its
// response (the period of the undamped spring) and damping fraction, run by `AnimatedValue`.
struct AnimationStyle {
    enum class Kind { curve, spring };
    Kind kind = Kind::curve;
    double duration = 0;  // curve only
    CubicBezier curve = CubicBezier::easeInOut();
    double response = 0;  // spring only
    double dampingFraction = 1;

    static constexpr AnimationStyle easeInOut(double seconds) { return {Kind::curve, seconds, CubicBezier::easeInOut(), 0, 1}; }
    static constexpr AnimationStyle easeOut(double seconds) { return {Kind::curve, seconds, CubicBezier::easeOut(), 0, 1}; }
    static constexpr AnimationStyle easeIn(double seconds) { return {Kind::curve, seconds, CubicBezier::easeIn(), 0, 1}; }
    static constexpr AnimationStyle timing(double seconds, CubicBezier curve) { return {Kind::curve, seconds, curve, 0, 1}; }
    static constexpr AnimationStyle spring(double response, double dampingFraction)
    {
        return {Kind::spring, 0, CubicBezier::easeInOut(), response, dampingFraction};
    }
};

// The four ease-in-out values carry their own durations (equal to the first four durations).
namespace PloxenAnimation {
inline constexpr AnimationStyle instant = AnimationStyle::easeInOut(0.1);
inline constexpr AnimationStyle fast = AnimationStyle::easeInOut(0.15);
inline constexpr AnimationStyle normal = AnimationStyle::easeInOut(0.2);
inline constexpr AnimationStyle medium = AnimationStyle::easeInOut(0.3);
inline constexpr AnimationStyle smooth = AnimationStyle::spring(0.3, 0.7);
inline constexpr AnimationStyle bouncy = AnimationStyle::spring(0.4, 0.6);
inline constexpr AnimationStyle snappy = AnimationStyle::spring(0.25, 0.75);
inline constexpr AnimationStyle gentle = AnimationStyle::spring(0.5, 0.8);
}  // namespace PloxenAnimation

}  // namespace ploxen
