#pragma once

// What the compact notch capsule shows: the orb's activity, the status text right of the notch,
// an optional progress row or hover hint below it, and whether a click opens the expanded view or
// a cancel button shows. The coordinator fills it for whatever it presents.

#include "records/NotchProgressPhase.h"

#include <QString>

#include <optional>

namespace ploxen {

struct NotchCompactModel {
    QString leadingIcon = QStringLiteral("sparkles");
    double leadingWaveLevel = 0.2;
    QString trailingText = QStringLiteral("Ready");
    std::optional<NotchProgressPhase> progressPhase;
    std::optional<QString> hoverHintText;
    qint64 elapsedMs = 0;
    bool isExpandable = false;
    bool isTimerCancelable = false;

    friend bool operator==(const NotchCompactModel&, const NotchCompactModel&) = default;

    // What decides whether a change animates: the icon, the hint, both flags and the phase; the
    // text, the level and the elapsed time alone do not.
    QString changeKey() const;
    // The orb: paused when the text says so; active with a phase, not paused and a level above 0.12.
    bool isPaused() const;
    bool isOrbActive() const;
    // The status text's highlight: with a phase, or a text that reads as work in progress.
    bool isShimmerActive() const;
};

// Width of the text area right of the notch: the text in the 11-point semibold monospaced-digit
// font plus 24 (and 26 for the cancel button), rounded up, within 60 to 148.
double notchTrailingWidth(const NotchCompactModel& model);

}  // namespace ploxen
