/*
 * Maps a dismissed road to its reason and bundles the notch-to-overlay hand-back into one guarded
 * effect, so its three steps are started together or not at all.
 */
#include "dictation/completion/AIPresentationDismissal.h"

namespace ploxen::AIPresentationDismissal {

std::optional<QString> reason(const QString& dismissedRoad)
{
    if (dismissedRoad == QLatin1String("wake_stop_phrase"))
        return QStringLiteral("transcriptionCompleted_wakeStopPhrase");
    if (dismissedRoad == QLatin1String("hallucination_filter"))
        return QStringLiteral("transcriptionCompleted_hallucinationDismiss");
    if (dismissedRoad == QLatin1String("empty_result"))
        return QStringLiteral("transcriptionCompleted_emptyResult");
    return std::nullopt;
}

bool apply(const DictationCycleID& cycle, const QString& reason, const Operations& ops)
{
    // The effect holds ops and reason by reference, so it must run before this call returns and
    // not be stored for later.
    return ops.applyPostTerminalEffect(
        [&ops, &reason] {
            ops.setNotchAIPresentationPinned(false, reason);
            ops.hideNotch(true);
            ops.handAIPresentationToOverlay(reason, std::nullopt);
        },
        cycle);
}

}  // namespace ploxen::AIPresentationDismissal
