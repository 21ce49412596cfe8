/*
 * Converts retract phases to and from their names, and combines a stretch progress with a retract
 * phase into one scale, offset and opacity.
 */
#include "ui/notch/GooeyScaleEffect.h"

#include <array>

namespace ploxen {

namespace {

// Indexed by the enum's value, so the names must keep the order and number of the
// NotchRetractPhase cases.
constexpr std::array<const char*, 5> kPhaseNames{"settled", "preStretch", "retractStretch", "neckPull", "notchSnap"};

}  // namespace

QString toString(NotchRetractPhase phase)
{
    return QString::fromLatin1(kPhaseNames[static_cast<size_t>(phase)]);
}

std::optional<NotchRetractPhase> notchRetractPhaseFromString(const QString& raw)
{
    for (size_t i = 0; i < kPhaseNames.size(); ++i) {
        if (raw == QLatin1String(kPhaseNames[i]))
            return static_cast<NotchRetractPhase>(i);
    }
    return std::nullopt;
}

GooeyScaleEffect::Transform GooeyScaleEffect::transform() const
{
    const double p = retractProgress;
    double x = 1, y = 1, o = 0, a = 1;
    switch (retractPhase) {
    case NotchRetractPhase::settled:
        break;
    case NotchRetractPhase::preStretch:
        x = 1 + 0.03 * p;
        y = 1 - 0.04 * p;
        o = 2 * p;
        break;
    case NotchRetractPhase::retractStretch:
        x = 1 + 0.04 * p;
        y = 1 - 0.06 * p;
        o = 4 * p;
        break;
    case NotchRetractPhase::neckPull:
        x = 1 - 0.10 * p;
        y = 1 - 0.18 * p;
        o = -16 * p;
        a = 0.98 - 0.08 * p;
        break;
    case NotchRetractPhase::notchSnap:
        x = 0.90 - 0.16 * p;
        y = 0.84 - 0.28 * p;
        o = -24 * p;
        a = 0.90 - 0.35 * p;
        break;
    }
    const double s = stretchProgress;
    const double k = profile == GooeyTransitionProfile::compactToExpanded ? 1.03 : 1;
    // Scales and opacities multiply, offsets add. With expandedToCompact and a settled phase, s =
    // 1 gives scale 1, offset 0 and opacity 1, while s = 0 gives scaleY 0.84, offset -8 and
    // opacity 0.8.
    return Transform{k * x, (0.84 + 0.16 * s) * y, (8 * s - 8) + o, (0.8 + 0.2 * s) * a};
}

}  // namespace ploxen
