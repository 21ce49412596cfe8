#pragma once

// The named motions of the notch panels: springs (response, damping fraction) for the views, and
// durations and timing curves for the panels' own grow, settle and hide.

#include "ui/theme/CubicBezier.h"

namespace ploxen::NotchAnimationProfile {

struct Spring {
    double response;
    double dampingFraction;
};

inline constexpr Spring openSpring{0.42, 0.8};
inline constexpr Spring closeSpring{0.45, 1};
inline constexpr Spring stretchSpring{0.3, 0.74};
inline constexpr Spring retractSpring{0.28, 0.86};

inline constexpr double panelShowDurationInitial = 0.18;
inline constexpr double panelShowDurationUpdate = 0.16;
inline constexpr double panelSettleDuration = 0.12;
inline constexpr double panelHideDuration = 0.16;
inline constexpr CubicBezier panelShowTiming{0.18, 1, 0.24, 1};
inline constexpr CubicBezier panelSettleTiming{0.28, 0.04, 0.18, 1};
inline constexpr CubicBezier panelHideTiming{0.16, 1, 0.3, 1};

}  // namespace ploxen::NotchAnimationProfile
