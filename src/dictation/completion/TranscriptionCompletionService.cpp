/*
 * Tells whether a dictation came back empty although its audio was kept, and pairs that verdict
 * with a reason string.
 */
#include "dictation/completion/TranscriptionCompletionService.h"

namespace ploxen::TranscriptionCompletionCoordinator {

SilentLossRecoveryDecision silentLossRecoveryDecision(const std::optional<QString>& transcript,
                                                      const std::optional<QUuid>& audioFileID)
{
    // Checked before the transcript, so an empty transcript without audio still answers false.
    if (!audioFileID)
        return {false, QStringLiteral("no_retry_audio")};
    const bool empty = !transcript || transcript->trimmed().isEmpty();
    // Audio kept and a usable transcript: nothing was lost.
    return {empty, empty ? QStringLiteral("empty_transcript_with_audio") : QStringLiteral("transcript_present")};
}

}  // namespace ploxen::TranscriptionCompletionCoordinator
