/*
 * Checks how a finished transcription is frozen into a snapshot and which verdict that snapshot
 * carries before any delivery starts. The verdict depends on the input mode, the trimmed words,
 * the loudness of the recording, whether its audio was kept and whether a stop phrase was said,
 * and the first rule that holds wins. The snapshot also settles which audio evidence counts: that
 * of the cycle's own dictation job, else the fallback handed in. A last test covers when a
 * recording without words can be offered for recovery.
 */
#include "dictation/completion/TranscriptionCompletionCoordinator.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using PreflightKind = TranscriptionCompletionPreflightDisposition::Kind;
using JobMode = DictationJobInputMode;

// Three quarters of the buffers are voiced, 30 of 40. The weak variant has the same 40 buffers, so
// the two differ in loudness and voicing and not in length.
AudioCaptureEvidence speechOfPreflight()
{
    AudioCaptureEvidence evidence;
    evidence.bufferCount = 40;
    evidence.averageRMS = 0.05f;
    evidence.peakRMS = 0.2f;
    evidence.voicedBufferCount = 30;
    return evidence;
}

// Some buffers, faint and almost never voiced.
AudioCaptureEvidence weakOfPreflight()
{
    AudioCaptureEvidence evidence;
    evidence.bufferCount = 40;
    evidence.averageRMS = 0.001f;
    evidence.peakRMS = 0.004f;
    evidence.voicedBufferCount = 0;
    return evidence;
}

// The order of the rules is the contract here. Several rows satisfy two rules at once, such as
// repetitive words with a stop phrase, and their expected kind shows which rule is asked first.
TEST(TranscriptionCompletionCoordinator, TheFirstRuleThatHoldsDecidesTheDisposition)
{
    const QUuid audio = QUuid::createUuid();
    const QString repetitive = QStringLiteral("the the the the the the the the");
    struct Case {
        const char* name;
        JobMode mode;
        QString transcript;
        AudioCaptureEvidence evidence;
        std::optional<QUuid> audioFileID;
        bool stopPhrase;
        PreflightKind expected;
    };
    // Many rows come in pairs that differ in one value, which shows what a rule depends on: "Thank
    // you." is refused over weak audio and passes over speech, and blank words offer recovery in a
    // dictation with kept audio but not in a translation or without audio.
    const std::vector<Case> cases{
        {"blank dictation with kept audio", JobMode::dictation, QStringLiteral("  \n "), speechOfPreflight(), audio, false,
         PreflightKind::offerSilentRecovery},
        {"blank dictation without audio", JobMode::dictation, QStringLiteral(" "), speechOfPreflight(), std::nullopt, false, PreflightKind::emptyResult},
        {"blank translation with kept audio", JobMode::translate, QStringLiteral(""), speechOfPreflight(), audio, false, PreflightKind::emptyResult},
        {"repetitive words over faint audio", JobMode::dictation, repetitive, weakOfPreflight(), audio, false, PreflightKind::rejectTranscriptSanity},
        {"the sanity rule comes before the stop phrase", JobMode::dictation, repetitive, weakOfPreflight(), audio, true,
         PreflightKind::rejectTranscriptSanity},
        {"sanity does not stop a command", JobMode::aiCommand, repetitive, weakOfPreflight(), audio, false, PreflightKind::continueProcessing},
        {"a stop phrase even when it is a phantom phrase", JobMode::dictation, QStringLiteral("thank you"), weakOfPreflight(), audio, true,
         PreflightKind::cancelWakeStopPhrase},
        {"phantom thanks over weak audio", JobMode::dictation, QStringLiteral("Thank you."), weakOfPreflight(), audio, false,
         PreflightKind::rejectKnownHallucination},
        {"the same thanks over speech", JobMode::dictation, QStringLiteral("Thank you."), speechOfPreflight(), audio, false,
         PreflightKind::continueProcessing},
        {"you in agent mode over weak audio", JobMode::agentCommand, QStringLiteral("you"), weakOfPreflight(), std::nullopt, false,
         PreflightKind::rejectKnownHallucination},
        {"a starred word", JobMode::dictation, QStringLiteral("*music*"), weakOfPreflight(), audio, false, PreflightKind::rejectKnownHallucination},
        {"a starred word and a short word, unclosed", JobMode::dictation, QStringLiteral("*laughs* okay"), weakOfPreflight(), audio,
         false, PreflightKind::rejectKnownHallucination},
        {"a long starred text", JobMode::dictation, QStringLiteral("*") + QString(60, QLatin1Char('a')) + QStringLiteral("*"),
         weakOfPreflight(), audio, false, PreflightKind::continueProcessing},
        {"ordinary dictation", JobMode::dictation, QStringLiteral("see you tomorrow"), speechOfPreflight(), audio, false,
         PreflightKind::continueProcessing},
    };
    for (const Case& c : cases) {
        PendingTranscriptionJob job;
        const DictationCycleID cycle;
        job.cycleID = cycle;
        // The job gets the same evidence as the fallback argument, so in this table the verdict
        // doesn't depend on which of the two is read. The next test tells them apart.
        job.audioEvidence = {c.evidence, DictationAudioEvidenceProvenance::captured};
        // The mode in the second argument takes precedence over the third, which is dictation in
        // every row; the check on inputMode below relies on that.
        const TranscriptionCompletionSnapshot snapshot = TranscriptionCompletionCoordinator::freeze(
            cycle, c.mode, JobMode::dictation, job, c.evidence, c.audioFileID, c.transcript, c.stopPhrase);
        EXPECT_EQ(snapshot.disposition.kind(), c.expected) << c.name;
        EXPECT_EQ(snapshot.rawText, c.transcript.trimmed()) << c.name;
        EXPECT_EQ(snapshot.inputMode, c.mode) << c.name;
    }
}

TEST(TranscriptionCompletionCoordinator, TheSnapshotCarriesTheVerdictsAndOnlyThisCyclesDictationJob)
{
    const DictationCycleID cycle;
    PendingTranscriptionJob own;
    own.cycleID = cycle;
    own.audioEvidence = {speechOfPreflight(), DictationAudioEvidenceProvenance::captured};
    // A copy with another cycle id, so the id alone can be the reason why the job isn't attached.
    PendingTranscriptionJob other = own;
    other.cycleID = DictationCycleID();
    AudioCaptureEvidence fallback = speechOfPreflight();
    // Makes the fallback recognisable. The job's own evidence is judged "accept", while evidence
    // from a virtual input device gives "warnVirtualInput", so the stored verdict tells which
    // evidence was used.
    fallback.isVirtualInputDevice = true;
    const QUuid audio = QUuid::createUuid();

    // With no active mode the third argument counts, so this is a dictation and the job of the
    // same cycle is attached.
    const auto withOwn = TranscriptionCompletionCoordinator::freeze(cycle, std::nullopt, JobMode::dictation, own, fallback, audio,
                                                                     QStringLiteral("hi"), false);
    EXPECT_EQ(withOwn.dictationJob, own);
    EXPECT_EQ(withOwn.audioEvidence, own.audioEvidence);
    EXPECT_EQ(withOwn.transcriptSanityDecision, TranscriptSanityDecision::accept);

    // Another cycle's job, or a frozen mode other than dictation, attaches nothing: the fallback
    // evidence is used, marked as of unknown origin, and its verdict is stored though it does not block.
    for (const auto& [active, job] : {std::pair(std::optional(JobMode::dictation), other), std::pair(std::optional(JobMode::translate), own)}) {
        const auto snapshot = TranscriptionCompletionCoordinator::freeze(cycle, active, JobMode::dictation, job, fallback, audio,
                                                                          QStringLiteral("hi"), false);
        EXPECT_FALSE(snapshot.dictationJob);
        EXPECT_EQ(snapshot.audioEvidence, (DictationAudioEvidenceSnapshot{fallback, DictationAudioEvidenceProvenance::legacyUnknown}));
        EXPECT_EQ(snapshot.transcriptSanityDecision, TranscriptSanityDecision::warnVirtualInput);
        EXPECT_EQ(snapshot.disposition.kind(), PreflightKind::continueProcessing);
    }
    // Without a job the weak fallback evidence is judged, and here the verdict does block. The
    // disposition carries the sanity decision with it, so the whole value is compared and not just
    // its kind.
    const auto blocked = TranscriptionCompletionCoordinator::freeze(cycle, std::nullopt, JobMode::dictation, std::nullopt, weakOfPreflight(),
                                                                    std::nullopt, QStringLiteral("go go go go go go go"), false);
    EXPECT_EQ(blocked.disposition, TranscriptionCompletionPreflightDisposition::rejectTranscriptSanity(
                                       TranscriptSanityDecision::rejectLikelyHallucination));
}

TEST(TranscriptionCompletionCoordinator, SilentLossRecoveryIsOfferedOnlyWithKeptAudioAndNoWords)
{
    const QUuid audio = QUuid::createUuid();
    using Decision = SilentLossRecoveryDecision;
    const QString kept = QStringLiteral("empty_transcript_with_audio");
    // A missing transcript and one of whitespace are treated alike. Recovery needs audio to retry
    // from, so without a file the reason changes to "no_retry_audio".
    EXPECT_EQ(TranscriptionCompletionCoordinator::silentLossRecoveryDecision(std::nullopt, audio), (Decision{true, kept}));
    EXPECT_EQ(TranscriptionCompletionCoordinator::silentLossRecoveryDecision(QStringLiteral(" \n"), audio), (Decision{true, kept}));
    // The reason names the audio, whatever the transcript says.
    EXPECT_EQ(TranscriptionCompletionCoordinator::silentLossRecoveryDecision(QStringLiteral("words"), audio), (Decision{false, kept}));
    EXPECT_EQ(TranscriptionCompletionCoordinator::silentLossRecoveryDecision(std::nullopt, std::nullopt),
              (Decision{false, QStringLiteral("no_retry_audio")}));
}

}  // namespace
}  // namespace ploxen
