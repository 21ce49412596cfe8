#include "dictation/completion/TranscriptionCompletionCoordinator.h"

#include "dictation/DictationLifecyclePolicies.h"
#include "dictation/completion/UserPerceivedCharacters.h"

#include <QStringList>

namespace ploxen {

namespace {

const QStringList& knownHallucinationPhrasesOfCompletion()
{
    static const QStringList phrases{
        QStringLiteral("thank you"),          QStringLiteral("thanks"),
        QStringLiteral("thank you."),         QStringLiteral("thanks."),
        QStringLiteral("goodbye"),            QStringLiteral("goodbye."),
        QStringLiteral("bye"),                QStringLiteral("bye."),
        QStringLiteral("you"),                QStringLiteral("thank you for watching"),
        QStringLiteral("thank you for watching."), QStringLiteral("thanks for watching"),
        QStringLiteral("thanks for watching."),
    };
    return phrases;
}

}  // namespace

TranscriptionCompletionSnapshot TranscriptionCompletionCoordinator::freeze(
    const DictationCycleID& cycleID, const std::optional<DictationJobInputMode>& activeInputMode,
    DictationJobInputMode currentInputMode, const std::optional<PendingTranscriptionJob>& pendingJob,
    const AudioCaptureEvidence& fallbackAudioEvidence, const std::optional<QUuid>& audioFileID, const QString& transcript,
    bool isWakeStopPhrase)
{
    TranscriptionCompletionSnapshot snapshot;
    snapshot.cycleID = cycleID;
    snapshot.inputMode = TranscriptionCompletionModePolicy::resolvedInputMode(activeInputMode, currentInputMode);
    const bool dictation = snapshot.inputMode == DictationJobInputMode::dictation;
    // A job of another cycle, or any job outside dictation, belongs to something else.
    if (dictation && pendingJob && pendingJob->cycleID == cycleID)
        snapshot.dictationJob = pendingJob;
    snapshot.audioEvidence = snapshot.dictationJob
                                 ? snapshot.dictationJob->audioEvidence
                                 : DictationAudioEvidenceSnapshot{fallbackAudioEvidence, DictationAudioEvidenceProvenance::legacyUnknown};
    snapshot.rawText = transcript.trimmed();
    const AudioCaptureEvidence& evidence = snapshot.audioEvidence.evidence;
    snapshot.transcriptSanityDecision = TranscriptSanityPolicy::postTranscriptionDecision(snapshot.rawText, evidence);

    const SilentLossRecoveryDecision recovery = silentLossRecoveryDecision(snapshot.rawText, audioFileID);
    if (dictation && TranscriptSanityDecisions::blocksDelivery(snapshot.transcriptSanityDecision))
        snapshot.disposition = TranscriptionCompletionPreflightDisposition::rejectTranscriptSanity(snapshot.transcriptSanityDecision);
    else if (dictation && recovery.shouldOfferRecovery)
        snapshot.disposition = TranscriptionCompletionPreflightDisposition::offerSilentRecovery(recovery);
    else if (isWakeStopPhrase)
        snapshot.disposition = TranscriptionCompletionPreflightDisposition::cancelWakeStopPhrase();
    else if (isKnownHallucination(snapshot.rawText) && TranscriptSanityPolicy::hasWeakSpeechEvidence(evidence))
        snapshot.disposition = TranscriptionCompletionPreflightDisposition::rejectKnownHallucination();
    else if (snapshot.rawText.isEmpty())
        snapshot.disposition = TranscriptionCompletionPreflightDisposition::emptyResult();
    else
        snapshot.disposition = TranscriptionCompletionPreflightDisposition::continueProcessing();
    return snapshot;
}

SilentLossRecoveryDecision TranscriptionCompletionCoordinator::silentLossRecoveryDecision(const std::optional<QString>& transcript,
                                                                                         const std::optional<QUuid>& audioFileID)
{
    if (!audioFileID)
        return {false, QStringLiteral("no_retry_audio")};
    const bool empty = !transcript || transcript->trimmed().isEmpty();
    return {empty, QStringLiteral("empty_transcript_with_audio")};
}

bool TranscriptionCompletionCoordinator::isKnownHallucination(const QString& text)
{
    if (knownHallucinationPhrasesOfCompletion().contains(text.toLower()))
        return true;
    if (!text.startsWith(QLatin1Char('*')))
        return false;
    if (text.endsWith(QLatin1Char('*')) && UserPerceivedCharacters::count(text) < 50)
        return true;
    // A starred sound label followed by short runs of text, closed or not.
    const QStringList pieces = text.split(QLatin1Char('*'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (UserPerceivedCharacters::count(piece) >= 20)
            return false;
    }
    return true;
}

}  // namespace ploxen
