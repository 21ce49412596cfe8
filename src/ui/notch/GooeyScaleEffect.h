#pragma once

// The squash and stretch of a panel moving between its compact and expanded forms: a stretch
// progress scales it in from the top and slides it down, and a retract phase with its own progress
// adds the sag, the pull and the snap of a panel drawn back into the notch. Applied in this order:
// scale about the top centre, then the vertical offset (positive moves down), then the opacity.

#include <QString>

#include <optional>

namespace ploxen {

enum class NotchRetractPhase { settled, preStretch, retractStretch, neckPull, notchSnap };
QString toString(NotchRetractPhase phase);
// Exact case names only.
std::optional<NotchRetractPhase> notchRetractPhaseFromString(const QString& raw);

enum class GooeyTransitionProfile { expandedToCompact, compactToExpanded };

struct GooeyScaleEffect {
    double stretchProgress = 1;
    NotchRetractPhase retractPhase = NotchRetractPhase::settled;
    double retractProgress = 0;
    GooeyTransitionProfile profile = GooeyTransitionProfile::expandedToCompact;

    struct Transform {
        double scaleX = 1;
        double scaleY = 1;
        double offsetY = 0;
        double opacity = 1;
    };
    Transform transform() const;
};

}  // namespace ploxen
