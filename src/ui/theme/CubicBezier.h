#pragma once

// A timing curve given by its two control points, as animation tools describe them: the curve
// runs from (0, 0) through (x1, y1) and (x2, y2) to (1, 1), and `valueAt(x)` answers the progress
// at time fraction x exactly (to 1e-9), not by a polynomial stand-in.

#include <QVariantList>

namespace ploxen {

struct CubicBezier {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    // Progress at time fraction `x`, clamped to 0…1 (y itself may overshoot when a control point
    // lies outside 0…1).
    double valueAt(double x) const;
    // The curve as QML's `easing.bezierCurve` wants it: [x1, y1, x2, y2, 1, 1].
    QVariantList qmlBezierCurve() const;

    friend bool operator==(const CubicBezier&, const CubicBezier&) = default;

    // The platform's standard curves.
    static constexpr CubicBezier linear() { return {0, 0, 1, 1}; }
    static constexpr CubicBezier easeIn() { return {0.42, 0, 1, 1}; }
    static constexpr CubicBezier easeOut() { return {0, 0, 0.58, 1}; }
    static constexpr CubicBezier easeInOut() { return {0.42, 0, 0.58, 1}; }
};

// Ease-out cubic, 1 − (1 − p)³: the eased progress of the pill's text fade and dissolve.
double easeOutCubic(double progress);

}  // namespace ploxen
