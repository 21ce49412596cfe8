#pragma once

// After a dismissed AI or agent command (a stop phrase, a phantom phrase, an empty result) the AI
// presentation goes back to the overlay: the notch's pin is released, the notch is hidden even if
// pinned, and the overlay owns the AI interface again. The effect runs only as an effect of the
// ended cycle: while the dictation's account is current and no newer cycle has begun. Main thread.

#include "dictation/DictationCycle.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen::AIPresentationDismissal {

struct Operations {
    // Runs `effect` as a post-terminal effect of `cycle`; whether it ran.
    std::function<bool(const std::function<void()>& effect, const DictationCycleID& cycle)> applyPostTerminalEffect;
    std::function<void(bool pinned, const QString& reason)> setNotchAIPresentationPinned;
    std::function<void(bool force)> hideNotch;
    std::function<void(const QString& phase, const std::optional<QUuid>& token)> handAIPresentationToOverlay;
};

// The dismissal reason of a dismissed road: "wake_stop_phrase" → "transcriptionCompleted_wakeStopPhrase",
// "hallucination_filter" → "transcriptionCompleted_hallucinationDismiss", "empty_result" →
// "transcriptionCompleted_emptyResult"; none for any other road.
std::optional<QString> reason(const QString& dismissedRoad);

// Applies the dismissal with `reason`; whether the effect ran.
bool apply(const DictationCycleID& cycle, const QString& reason, const Operations& operations);

}  // namespace ploxen::AIPresentationDismissal
