#include "ui/theme/CubicBezier.h"

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

// One coordinate of the curve at parameter t, with end points 0 and 1.
double bezierCoordinate(double t, double p1, double p2)
{
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double t, double p1, double p2)
{
    const double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

}  // namespace

double CubicBezier::valueAt(double x) const
{
    x = std::clamp(x, 0.0, 1.0);
    if (x == 0 || x == 1)
        return x;
    // x(t) is monotonic for control x values within 0…1: Newton from the identity guess, and
    // bisection where Newton stalls on a flat slope.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezierCoordinate(t, x1, x2) - x;
        if (std::abs(error) < 1e-12)
            return bezierCoordinate(t, y1, y2);
        const double slope = bezierSlope(t, x1, x2);
        if (std::abs(slope) < 1e-9)
            break;
        t -= error / slope;
    }
    double low = 0;
    double high = 1;
    t = x;
    for (int i = 0; i < 64; ++i) {
        const double value = bezierCoordinate(t, x1, x2);
        if (std::abs(value - x) < 1e-12)
            break;
        (value < x ? low : high) = t;
        t = (low + high) / 2;
    }
    return bezierCoordinate(t, y1, y2);
}

QVariantList CubicBezier::qmlBezierCurve() const
{
    return {x1, y1, x2, y2, 1.0, 1.0};
}

double easeOutCubic(double progress)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    return 1 - (1 - p) * (1 - p) * (1 - p);
}

}  // namespace ploxen
