#include "dictation/RecordingCycleFakes.h"

#include "dictation/DictationProcessingRequest.h"
#include "dictation/ListeningHints.h"
#include "settings/ShortcutCaptions.h"
#include "records/AppNotifications.h"
#include "records/HistoryEntry.h"
#include "records/RecordJsonCases.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <utility>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

using Case = DictationCycleOutcome::Case;

DictationCycleOutcome cancelled(const char* reason)
{
    return DictationCycleOutcome::cancelled(QString::fromUtf8(reason));
}

DictationCycleOutcome failed(const char* reason)
{
    return DictationCycleOutcome::failed(QString::fromUtf8(reason));
}

}  // namespace

TEST(RecordingCycle, ADictationRunsFromThePressToOneHandOff)
{
    RecordingCycleHarness h;
    h.settings.soundEnabled = false;
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    ASSERT_TRUE(h.state.isRecording);
    ASSERT_TRUE(h.state.currentDictationCycleID);
    const DictationCycleID cycle = *h.state.currentDictationCycleID;
    EXPECT_TRUE(h.state.dictationCycleFinalizer.canApplyEffect(cycle));
    EXPECT_EQ(h.state.recordingSessionCoordinator.phase(), RecordingSessionPhase::recording);
    EXPECT_TRUE(h.state.currentRecordingRequiresPhysicalHotkeyRelease);
    const QString hint = QStringLiteral("Pill.setListeningHint(%1)").arg(ListeningHints::text(InputMode::dictation, false));
    EXPECT_TRUE(h.journal.contains(hint)) << hint.toStdString();
    for (const char* call : {"Pill.state(listening)", "Pill.badge(Dictating)", "Sound.start", "Media.pause", "Audio.profile(dictation)",
                             "Audio.start", "Menu.title(Stop Recording)", "Wake.update(startRecording)"})
        EXPECT_TRUE(h.journal.contains(QString::fromUtf8(call))) << call;
    EXPECT_FALSE(h.journal.contains(QStringLiteral("Audio.lockedMode(true,false)")));

    h.advance(3s);
    h.c().stopRecording();
    EXPECT_FALSE(h.state.isRecording);
    EXPECT_TRUE(h.hotkeys.processing);
    EXPECT_EQ(h.state.overlayCompletionState, OverlayCompletionState::pending);
    EXPECT_TRUE(h.journal.contains(QStringLiteral("Audio.stop")));
    EXPECT_TRUE(h.journal.contains(QStringLiteral("Telemetry.begin(dictation,hotkey,noncanonical)")));

    h.c().recordingCompleted(wavOfSeconds(3.0), speechEvidence());
    h.settle();
    ASSERT_EQ(h.registry.calls.size(), 1u);
    EXPECT_EQ(h.registry.calls[0].cycleID, cycle.rawValue());
    EXPECT_NEAR(*h.registry.calls[0].duration, 3.0, 1e-6);
    ASSERT_EQ(h.completion.received.size(), 1u);
    EXPECT_EQ(h.completion.received[0].first.text, QStringLiteral("hello world"));
    EXPECT_EQ(h.completion.received[0].second, cycle);
    // The audio waits in the retry cache, and the job moved on with its transcript.
    ASSERT_TRUE(h.state.currentAudioFileId);
    h.settle();
    EXPECT_TRUE(h.retryCache.hasAudio(h.state.currentAudioFileId));
    ASSERT_TRUE(h.state.processing.pendingTranscriptionJob);
    EXPECT_EQ(h.state.processing.pendingTranscriptionJob->stage, DictationLifecycleStage::postProcessing);
    // Completion ends the cycle itself; until then it runs.
    EXPECT_FALSE(h.outcome());
}

TEST(RecordingCycle, AStartTheEngineRefusesForWantOfAnAccountEndsAtOnceInsteadOfListening)
{
    // The hint is the account's: the plain advice, or where to set a backend while none is.
    const QString noBackend = QStringLiteral("No account backend set: add one in ~/.config/Ploxen/backend.json");
    for (const QString& given : {QString(), noBackend}) {
        SCOPED_TRACE(given.toStdString());
        RecordingCycle::Operations operations;
        operations.signInRequiredHint = [given] { return given; };
        RecordingCycleHarness h(std::move(operations));
        h.audio.startStatus = DictationAudioService::StartResult::Status::notSignedIn;
        h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        EXPECT_FALSE(h.state.isRecording);
        EXPECT_EQ(h.outcome(), DictationCycleOutcome::failed(QStringLiteral("recording_start_blocked")));
        EXPECT_TRUE(h.journal.contains(QStringLiteral("Media.resume")));
        const QString shown = given.isEmpty() ? QStringLiteral("Sign in to start dictating.") : given;
        EXPECT_FALSE(h.journal.matching(QStringLiteral("Info(") + shown).isEmpty()) << h.journal.calls.join(QLatin1Char('\n')).toStdString();
        // Releasing the key afterwards starts no transcription.
        h.c().stopRecording();
        h.settle();
        EXPECT_TRUE(h.registry.calls.empty());
        EXPECT_FALSE(h.hotkeys.processing);
    }
}

// A start that waits for a cloud provider which never gets ready because nobody is signed in says
// to sign in, not that it is still setting up.
TEST(RecordingCycle, AProviderThatStaysUnreadyWithNobodySignedInAsksForTheAccount)
{
    const QString reason = QStringLiteral("Managed cloud requires sign-in, or use BYOK key");
    for (const bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn);
        RecordingCycleHarness h;
        if (!signedIn)
            h.h.scope.transition(std::nullopt);
        h.registry.snapshot.status = STTProviderStatus::unavailable(reason);
        h.registry.readiness = {ScriptedRegistry::ready(2s, std::nullopt)};
        h.hotkeys.keyDown = true;
        h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        h.settle();
        h.advance(2s);
        EXPECT_FALSE(h.state.isRecording);
        EXPECT_EQ(h.journal.matching(QStringLiteral("Info(")),
                  QStringList{signedIn ? QStringLiteral("Info(Still setting up,1.8,processing)") : QStringLiteral("Info(Sign in to start dictating.,2.8,notice)")})
            << h.journal.calls.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(RecordingCycle, AnAutomationDictationTakesTheRoadOfASpokenOneToTheCapturedTarget)
{
    RecordingCycle::Operations operations;
    std::vector<std::optional<RunningApplicationInfo>> asked;
    operations.captureExactEditableTarget = [&](const std::optional<RunningApplicationInfo>& app) {
        asked.push_back(app);
        return std::optional<ExactTextReplacementTarget>(ExactTextReplacementTarget{QStringLiteral("zenity"), 7, QStringLiteral("Target")});
    };
    RecordingCycleHarness h(std::move(operations));
    RunningApplicationInfo target;
    target.processIdentifier = 4242;
    target.bundleIdentifier = QStringLiteral("zenity");
    target.localizedName = QStringLiteral("Zenity");

    EXPECT_TRUE(h.c().captureQAAutomationDeliveryTarget(target));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->processIdentifier, 4242);
    EXPECT_TRUE(h.state.capturedHadEditableFocusAtRecordingStart);
    EXPECT_EQ(h.state.capturedPreferredExternalAppForInjection->processIdentifier, 4242);

    ASSERT_TRUE(h.c().completeQAAutomationDictation(QStringLiteral("hello there"), target));
    ASSERT_EQ(h.completion.received.size(), 1u);
    EXPECT_EQ(h.completion.received[0].first.text, QStringLiteral("hello there"));
    EXPECT_EQ(h.completion.received[0].first.provider, QStringLiteral("qa-dictation"));
    // The text runs in a cycle of its own, which completion ends.
    ASSERT_TRUE(h.state.currentDictationCycleID);
    EXPECT_EQ(h.completion.received[0].second, *h.state.currentDictationCycleID);
    EXPECT_TRUE(h.state.dictationCycleFinalizer.canApplyEffect(*h.state.currentDictationCycleID));
    EXPECT_EQ(h.state.currentRecordingTrigger, RecordingTriggerSource::qaAutomation);
    EXPECT_TRUE(h.hotkeys.processing);
    EXPECT_FALSE(h.outcome());
    EXPECT_TRUE(h.registry.calls.empty());
}

TEST(RecordingCycle, AnAutomationFixtureIsRecognisedAndHandedOnLikeARecordingAndHoldsTheSession)
{
    RecordingCycleHarness h;
    RunningApplicationInfo target;
    target.processIdentifier = 77;
    target.bundleIdentifier = QStringLiteral("Zenity");
    ASSERT_TRUE(h.c().beginQAAutomationAudioCycle(2.0, target));
    ASSERT_TRUE(h.state.currentDictationCycleID);
    const DictationCycleID cycle = *h.state.currentDictationCycleID;
    EXPECT_TRUE(h.hotkeys.processing);
    EXPECT_EQ(h.state.capturedPreferredExternalAppForInjection->processIdentifier, 77);
    // A second fixture while this one runs is refused, as is a recording start.
    EXPECT_FALSE(h.c().beginQAAutomationAudioCycle(1.0, target));
    EXPECT_EQ(h.state.currentDictationCycleID, cycle);

    h.c().recordingCompleted(wavOfSeconds(2.0), speechEvidence());
    h.settle();
    ASSERT_EQ(h.registry.calls.size(), 1u);
    EXPECT_EQ(h.registry.calls[0].cycleID, cycle.rawValue());
    ASSERT_EQ(h.completion.received.size(), 1u);
    EXPECT_EQ(h.completion.received[0].second, cycle);
}

TEST(RecordingCycle, WithoutCompletionTheTranscriptEndsInALoggedHandOffThatNeverCarriesItsText)
{
    LogCapture log;
    RecordingCycleHarness h;
    h.completion.takes = false;
    h.registry.transcriptions = {ScriptedRegistry::says(QStringLiteral("meet Müller at the station"), Duration::zero(), {QStringLiteral("meet Müller")})};
    h.dictate(2.0);
    h.settle();
    EXPECT_EQ(h.outcome(), DictationCycleOutcome::completedWithoutInjection(false));
    EXPECT_FALSE(h.hotkeys.processing);
    EXPECT_EQ(h.journal.matching(QStringLiteral("Completion.")).size(), 1);
    EXPECT_TRUE(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("Transcript ready for completion (26 chars")));
    for (const auto& line : log.lines())
        EXPECT_FALSE(line.text.contains(QStringLiteral("Müller"))) << qPrintable(line.text);
}

// A recogniser's answer cut to its first characters goes on as it is, and the user is told.
TEST(RecordingCycle, AShortenedTranscriptIsHandedOnAndTheUserIsTold)
{
    for (const bool shortened : {false, true}) {
        RecordingCycleHarness h;
        ScriptedRegistry::Transcription said = ScriptedRegistry::says(QStringLiteral("hello world"));
        said.shortened = shortened;
        h.registry.transcriptions = {said};
        h.dictate(2.0);
        h.settle();
        ASSERT_EQ(h.completion.received.size(), 1u) << shortened;
        EXPECT_EQ(h.completion.received[0].first.text, QStringLiteral("hello world")) << shortened;
        EXPECT_EQ(h.journal.count(QStringLiteral("Pill.toast(Only the first 100,000 characters of the transcript were kept.,4)")),
                  shortened ? 1 : 0);
    }
}

TEST(RecordingCycle, StopDropsRecordingsShorterThanTheirModesThreshold)
{
    struct Row {
        const char* name;
        InputMode mode;
        Duration held;
        std::optional<DictationCycleOutcome> dismissed;  // none: processed
        bool stopSound;
    };
    const std::string wakingUp = QStringLiteral("Info(Ploxen was still waking up. Press %1 once more.,1.9,notice)")
                                     .arg(ShortcutCaptions::action(ShortcutAction::pushToTalk))
                                     .toStdString();
    const std::vector<Row> rows = {
        {"dictation of 1.0 s", InputMode::dictation, 1000ms, std::nullopt, false},
        {"dictation of 0.99 s", InputMode::dictation, 990ms, cancelled("shortDismiss_dictation"), true},
        {"AI command of 0.2 s", InputMode::aiCommand, 200ms, cancelled("released_transient_filtered"), false},
        {"agent command of 0.22 s", InputMode::agentCommand, 220ms, std::nullopt, false},
        {"translation of 0.3 s", InputMode::translate, 300ms, std::nullopt, false},
        {"meeting of 0.9 s", InputMode::meeting, 900ms, cancelled("shortDismiss_dictation"), true},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        h.c().startRecording(false, row.mode, RecordingTriggerSource::hotkey);
        h.advance(row.held);
        h.c().stopRecording();
        h.settle();
        EXPECT_EQ(h.outcome(), row.dismissed) << row.name;
        EXPECT_EQ(h.hotkeys.processing, !row.dismissed) << row.name;
        EXPECT_EQ(h.journal.contains(QStringLiteral("Audio.cancel")), row.dismissed.has_value()) << row.name;
        EXPECT_EQ(h.journal.contains(QStringLiteral("Sound.stop")), row.stopSound) << row.name;
        const bool stillListening = h.journal.contains(QStringLiteral("Info(Still listening...,1.1,notice)"));
        EXPECT_EQ(stillListening, row.dismissed && row.mode == InputMode::aiCommand) << row.name;
        if (row.dismissed) {
            EXPECT_EQ(h.state.recordingSessionCoordinator.phase(), RecordingSessionPhase::idle) << row.name;
            EXPECT_EQ(h.state.currentInputMode, InputMode::dictation) << row.name;
        }
    }
}

TEST(RecordingCycle, AShortDictationTheStopKeptIsNeverLostByTheScreening)
{
    // 1.2 s of speech is under the 50,000-byte screening floor: it is transcribed, not dropped.
    RecordingCycleHarness h;
    h.dictate(1.2);
    h.settle();
    EXPECT_EQ(h.registry.calls.size(), 1u);
    EXPECT_EQ(h.completion.received.size(), 1u);

    // The same length without any speech is kept for retry and the user is told.
    RecordingCycleHarness silent;
    silent.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    silent.advance(1200ms);
    silent.c().stopRecording();
    silent.c().recordingCompleted(wavOfSeconds(1.2), speechEvidence(true));
    silent.settle();
    EXPECT_TRUE(silent.registry.calls.empty());
    EXPECT_EQ(silent.outcome(), failed("reject_no_speech"));
    ASSERT_TRUE(silent.state.currentAudioFileId);
    EXPECT_TRUE(silent.retryCache.hasAudio(silent.state.currentAudioFileId));
    EXPECT_TRUE(silent.journal.contains(QStringLiteral("Pill.state(recoverable)")));
    ASSERT_FALSE(silent.settings.history().isEmpty());
    EXPECT_EQ(silent.settings.history().front().audioFileId, silent.state.currentAudioFileId);
}

TEST(RecordingCycle, TheScreeningDismissesOrKeepsWhatItCannotTranscribe)
{
    struct Row {
        const char* name;
        InputMode mode;
        Duration held;
        qint64 bytes;
        bool silent;
        std::optional<DictationCycleOutcome> outcome;
        bool transcribed;
        const char* pill;
    };
    const std::string wakingUp = QStringLiteral("Info(Ploxen was still waking up. Press %1 once more.,1.9,notice)")
                                     .arg(ShortcutCaptions::action(ShortcutAction::pushToTalk))
                                     .toStdString();
    const std::vector<Row> rows = {
        {"a dictation's 40,000 bytes", InputMode::dictation, 1000ms, 40000, false, std::nullopt, true, "Pill.state(processing)"},
        {"an AI command's 4,000 bytes", InputMode::aiCommand, 500ms, 4000, false, cancelled("too_short"), false, "Pill.resetToMini(false)"},
        {"a silent AI command", InputMode::aiCommand, 2000ms, 64000, true, cancelled("too_quiet"), false, "Pill.state(error)"},
        {"a silent dictation of 2 s", InputMode::dictation, 2000ms, 64000, true, failed("reject_no_speech"), false, "Pill.state(recoverable)"},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        h.c().startRecording(false, row.mode, RecordingTriggerSource::hotkey);
        h.advance(row.held);
        h.c().stopRecording();
        h.c().recordingCompleted(QByteArray(int(row.bytes), '\0'), speechEvidence(row.silent));
        h.settle();
        EXPECT_EQ(h.outcome(), row.outcome) << row.name;
        EXPECT_EQ(!h.registry.calls.empty(), row.transcribed) << row.name;
        EXPECT_TRUE(h.journal.contains(QString::fromUtf8(row.pill))) << row.name;
        if (row.outcome && row.outcome->kind() == Case::cancelled) {
            EXPECT_FALSE(h.hotkeys.processing) << row.name;
            EXPECT_TRUE(h.settings.lastRecordingSilent()) << row.name;
        }
    }
    // Audio that was not kept is never said to be saved for retry: a silent dictation of the
    // automation (whose audio stays out of the retry cache) is dismissed as too quiet.
    RecordingCycleHarness automation;
    automation.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::qaAutomation);
    automation.advance(2s);
    automation.c().stopRecording();
    automation.c().recordingCompleted(QByteArray(64000, '\0'), speechEvidence(true));
    automation.settle();
    EXPECT_EQ(automation.outcome(), cancelled("too_quiet"));
    EXPECT_FALSE(automation.journal.contains(QStringLiteral("Pill.state(recoverable)")));
    EXPECT_FALSE(automation.state.currentAudioFileId);

    // "too_quiet" shows the error pill and resets it 1.25 s later; only then.
    RecordingCycleHarness quiet;
    quiet.c().startRecording(false, InputMode::aiCommand, RecordingTriggerSource::hotkey);
    quiet.advance(2s);
    quiet.c().stopRecording();
    quiet.c().recordingCompleted(QByteArray(64000, '\0'), speechEvidence(true));
    quiet.journal.clear();
    quiet.advance(1240ms);
    EXPECT_FALSE(quiet.journal.contains(QStringLiteral("Pill.resetToMini(false)")));
    quiet.advance(20ms);
    EXPECT_TRUE(quiet.journal.contains(QStringLiteral("Pill.resetToMini(false)")));
}

TEST(RecordingCycle, TheEngineStoppingOnItsOwnIsAdoptedOrKeptLive)
{
    // Silence while the key was held: adopted as the stop, and watched like one.
    RecordingCycleHarness h;
    h.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    h.advance(4s);
    h.c().recordingCompleted(wavOfSeconds(4.0), speechEvidence());
    EXPECT_FALSE(h.state.isRecording);
    EXPECT_TRUE(h.hotkeys.processing);
    EXPECT_EQ(h.registry.calls.size(), 1u);
    h.advance(21s);  // the hung provider stalls: the watchdog hands it to the retry handling
    EXPECT_EQ(h.state.processing.stage, DictationLifecycleStage::retrying);

    // A locked recording restarts capture instead and keeps its length limit.
    RecordingCycleHarness locked;
    locked.c().startRecording(true, InputMode::dictation, RecordingTriggerSource::hotkey);
    EXPECT_TRUE(locked.journal.contains(QStringLiteral("Audio.lockedMode(true,false)")));
    locked.audio.capturing = false;
    locked.journal.clear();
    locked.c().recordingCompleted(wavOfSeconds(2.0), speechEvidence());
    EXPECT_TRUE(locked.state.isRecording);
    EXPECT_EQ(locked.journal.calls, (QStringList{QStringLiteral("Audio.hotkeyHeld(true)"), QStringLiteral("Audio.start"),
                                                 QStringLiteral("Audio.lockedMode(true,false)"), QStringLiteral("Pill.locked(true)"),
                                                 QStringLiteral("Pill.state(listening)")}));
}

TEST(RecordingCycle, LevelsAreKeptOnlyWhileRecordingAndOnlyTheLastHundred)
{
    RecordingCycleHarness h;
    h.c().audioLevelUpdated(0.9f);
    EXPECT_TRUE(h.state.audioLevelSamples.empty());
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    for (int i = 0; i < 150; ++i)
        h.c().audioLevelUpdated(float(i));
    ASSERT_EQ(h.state.audioLevelSamples.size(), 100u);
    EXPECT_EQ(h.state.audioLevelSamples.front(), 50.0f);
    EXPECT_EQ(h.state.audioLevelSamples.back(), 149.0f);
}

TEST(RecordingCycle, WatchdogLimitsFollowTheRecordingsLength)
{
    struct Row {
        double recording;
        int resetAfter;  // seconds of processing with steady progress
    };
    for (const Row& row : std::vector<Row>{{2.0, 30}, {20.0, 70}, {60.0, 120}}) {
        LogCapture log;
        RecordingCycleHarness h;
        h.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
        h.c().startRecording(false, InputMode::aiCommand, RecordingTriggerSource::hotkey);
        h.advance(secondsToDuration(row.recording));
        h.c().stopRecording();
        h.c().recordingCompleted(wavOfSeconds(row.recording), speechEvidence());
        // Progress every 5 s keeps the stall limit quiet: only the wall time can end it.
        for (int second = 5; second < row.resetAfter; second += 5) {
            h.advance(5s);
            h.c().control().stampProgress();
        }
        EXPECT_FALSE(h.outcome()) << row.recording;
        h.advance(secondsToDuration(row.resetAfter - 5 * ((row.resetAfter - 1) / 5) + 1));
        EXPECT_EQ(h.outcome(), failed("processing_watchdog")) << row.recording;
        EXPECT_FALSE(h.hotkeys.processing) << row.recording;
        EXPECT_TRUE(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("max wall time exceeded"))) << row.recording;
    }
}

TEST(RecordingCycle, AConfirmationOnScreenPausesTheWatchdogForAsLongAsTheUserTakes)
{
    RecordingCycleHarness h;
    h.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
    h.c().startRecording(false, InputMode::translate, RecordingTriggerSource::hotkey);
    h.advance(2s);
    h.c().stopRecording();
    h.c().recordingCompleted(wavOfSeconds(2.0), speechEvidence());
    ASSERT_TRUE(h.state.currentDictationCycleID);
    h.advance(5s);
    // The command asks the user; the user takes three minutes over it.
    std::function<void()> resume = h.c().control().holdProcessingWatchdog(*h.state.currentDictationCycleID);
    EXPECT_TRUE(h.c().control().isProcessingWatchdogHeld());
    h.advance(3min);
    EXPECT_FALSE(h.outcome());
    EXPECT_TRUE(h.hotkeys.processing);
    // Answered: the watchdog goes on from there, its limits counted without the wait.
    resume();
    resume();  // a second call changes nothing
    EXPECT_FALSE(h.c().control().isProcessingWatchdogHeld());
    h.advance(20s);
    EXPECT_FALSE(h.outcome());
    h.advance(1s);
    EXPECT_EQ(h.outcome(), failed("processing_watchdog"));

    // A hold asked for a cycle that is not the current one holds nothing.
    RecordingCycleHarness other;
    other.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
    other.c().startRecording(false, InputMode::translate, RecordingTriggerSource::hotkey);
    other.advance(2s);
    other.c().stopRecording();
    other.c().recordingCompleted(wavOfSeconds(2.0), speechEvidence());
    const std::function<void()> stale = other.c().control().holdProcessingWatchdog(DictationCycleID());
    EXPECT_FALSE(other.c().control().isProcessingWatchdogHeld());
    other.advance(21s);
    EXPECT_EQ(other.outcome(), failed("processing_watchdog"));
}

TEST(RecordingCycle, AStallEndsACommandButRoutesADictationToItsRetry)
{
    LogCapture log;
    RecordingCycleHarness command;
    command.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
    command.c().startRecording(false, InputMode::translate, RecordingTriggerSource::hotkey);
    command.advance(2s);
    command.c().stopRecording();
    command.c().recordingCompleted(wavOfSeconds(2.0), speechEvidence());
    EXPECT_TRUE(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("Starting processing watchdog (stall=20s, max=30s, expected=2.0s)")));
    command.advance(20s);
    EXPECT_FALSE(command.outcome());
    command.advance(1s);
    EXPECT_EQ(command.outcome(), failed("processing_watchdog"));
    EXPECT_TRUE(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("force reset (stalled 21s (expected 2.0s))")));
    command.settle();
    EXPECT_TRUE(command.journal.contains(QStringLiteral("Pill.resetToMini(false)")));

    RecordingCycleHarness dictation;
    dictation.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
    dictation.dictate(2.0);
    dictation.advance(21s);
    EXPECT_FALSE(dictation.outcome());
    EXPECT_EQ(dictation.state.processing.stage, DictationLifecycleStage::retrying);
    EXPECT_EQ(dictation.state.processing.failureReason, DictationFailureReason::transcriptionStalled);
}

TEST(RecordingCycle, TheManagedCloudPhaseHasItsOwnLimitAndIsNeverResent)
{
    LogCapture log;
    RecordingCycleHarness h;
    ScriptedRegistry::Transcription managed = ScriptedRegistry::hangingTranscription();
    managed.routeEvent = TranscriptionRegistryService::RouteEvent::managedCloudStarted;
    h.registry.transcriptions = {managed};
    h.c().startRecording(false, InputMode::aiCommand, RecordingTriggerSource::hotkey);
    h.advance(2s);
    h.c().stopRecording();
    h.c().recordingCompleted(wavOfSeconds(2.0), speechEvidence());
    h.settle();
    ASSERT_EQ(h.state.managedSTTCycleID, h.state.currentDictationCycleID);
    h.advance(150s);
    EXPECT_FALSE(h.outcome());
    h.c().transcribeAudio(wavOfSeconds(2.0), h.state.currentDictationCycleID);
    EXPECT_EQ(h.registry.calls.size(), 1u);
    h.advance(31s);
    // Stopped and never retried: the kept audio is offered for a manual retry instead.
    EXPECT_EQ(h.outcome(), failed("empty_transcript_with_audio"));
    EXPECT_EQ(h.registry.calls.size(), 1u);
    EXPECT_TRUE(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("stopped the managed cloud transcription (managed cloud max wall time exceeded)")));
}

TEST(RecordingCycle, RetriesAndTheirMessages)
{
    const SpeechError network = SpeechError::network(QStringLiteral("The network connection was lost."));
    struct Row {
        const char* name;
        InputMode mode;
        std::vector<ScriptedRegistry::Transcription> script;
        int calls;
        bool delivered;
        QStringList shown;
        QStringList notShown;
    };
    const ScriptedRegistry::Transcription fails = ScriptedRegistry::failsWith(network);
    const ScriptedRegistry::Transcription works = ScriptedRegistry::says(QStringLiteral("fine"));
    ScriptedRegistry::Transcription managedFails = fails;
    managedFails.routeEvent = TranscriptionRegistryService::RouteEvent::managedCloudStarted;
    const ScriptedRegistry::Transcription notReady =
        ScriptedRegistry::failsWith(SpeechError(ProviderError::providerNotReady(QStringLiteral("Loading"))));
    const ScriptedRegistry::Transcription stalled =
        ScriptedRegistry::failsWith(SpeechError::stalled(QStringLiteral("The on-device recognizer stopped responding.")));
    const std::string wakingUp = QStringLiteral("Info(Ploxen was still waking up. Press %1 once more.,1.9,notice)")
                                     .arg(ShortcutCaptions::action(ShortcutAction::pushToTalk))
                                     .toStdString();
    const std::vector<Row> rows = {
        {"a dictation retried once succeeds", InputMode::dictation, {fails, works}, 2, true,
         {QStringLiteral("Pill.showProcessingPill(Couldn't catch that. Retry)")}, {}},
        {"a dictation failing twice ends kept for retry", InputMode::dictation, {fails, fails}, 2, false,
         {QStringLiteral("Pill.showProcessingPill(Couldn't catch that. Retry)"), QStringLiteral("Banner(Couldn't catch that. Retry,5,Retry)"),
          QStringLiteral("Pill.state(recoverable)")},
         {}},
        {"after the managed route started nothing is retried", InputMode::dictation, {managedFails}, 1, false,
         {QStringLiteral("Pill.state(recoverable)")}, {QStringLiteral("Pill.showProcessingPill(Couldn't catch that. Retry)")}},
        // The recognizer was replaced: the retry runs on the new one at once, and nobody is told the
        // speech could not be caught.
        {"a stalled recognizer is retried without blaming the speech", InputMode::dictation, {stalled, works}, 2, true,
         {QStringLiteral("Pill.showProcessingPill(That took too long. Retrying.)"), QStringLiteral("Pill.showProcessingPill(Transcribing...)")},
         {QStringLiteral("Pill.showProcessingPill(Couldn't catch that. Retry)"), QStringLiteral("Pill.showProcessingPill(Still setting up)")}},
        {"a provider that is not ready fails at once", InputMode::dictation, {notReady}, 1, false,
         {QStringLiteral("Pill.state(recoverable)")}, {QStringLiteral("Pill.showProcessingPill(Still setting up. Retrying now.)")}},
        {"a translation retries in its task", InputMode::translate, {fails, works}, 2, true, {QStringLiteral("Pill.state(processing)")}, {}},
        {"a translation failing twice keeps its audio", InputMode::translate, {fails, fails}, 2, false,
         {QStringLiteral("Pill.state(recoverable)"), QStringLiteral("Banner(Couldn't catch that. Retry,5,Retry)")}, {}},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        h.registry.transcriptions = std::deque<ScriptedRegistry::Transcription>(row.script.begin(), row.script.end());
        h.c().startRecording(false, row.mode, RecordingTriggerSource::hotkey);
        h.advance(2s);
        h.c().stopRecording();
        h.c().recordingCompleted(wavOfSeconds(2.0), speechEvidence());
        h.advance(10s);
        EXPECT_EQ(int(h.registry.calls.size()), row.calls) << row.name;
        EXPECT_EQ(h.completion.received.size(), row.delivered ? 1u : 0u) << row.name;
        for (const QString& call : row.shown)
            EXPECT_TRUE(h.journal.contains(call)) << row.name << " " << qPrintable(call);
        for (const QString& call : row.notShown)
            EXPECT_FALSE(h.journal.contains(call)) << row.name << " " << qPrintable(call);
        // A final failure never promises a retry that is not coming.
        if (!row.delivered) {
            EXPECT_FALSE(h.hotkeys.processing) << row.name;
            for (const QString& call : h.journal.calls) {
                if (call.startsWith(QStringLiteral("Banner(")) || call.startsWith(QStringLiteral("Completion."))) {
                    EXPECT_FALSE(call.contains(QStringLiteral("Retrying"))) << row.name << " " << qPrintable(call);
                }
            }
        }
    }
}

TEST(RecordingCycle, AFinalStallIsToldWithoutARetryPromise)
{
    RecordingCycleHarness h;
    h.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
    h.dictate(2.0);
    h.advance(21s);  // first stall: the one automatic retry
    ASSERT_TRUE(h.journal.contains(QStringLiteral("Pill.showProcessingPill(That took too long. Retrying.)")));
    h.journal.clear();
    h.advance(25s);  // second stall: final
    EXPECT_EQ(h.outcome(), failed("empty_transcript_with_audio"));
    EXPECT_TRUE(h.journal.contains(QStringLiteral("Banner(That took too long.,5,Retry)")));
    EXPECT_FALSE(h.journal.contains(QStringLiteral("Pill.showProcessingPill(That took too long. Retrying.)")));
    ASSERT_FALSE(h.settings.history().isEmpty());
    EXPECT_EQ(h.settings.history().front().text, QStringLiteral("⚠️ Transcription failed: That took too long."));
}

TEST(RecordingCycle, ADictationWaitsForAPreparingProviderAndResumesOnce)
{
    RecordingCycleHarness h;
    h.registry.snapshot.status = STTProviderStatus::downloading(0.3);
    h.registry.readiness = {ScriptedRegistry::ready(5s, STTProviderStatus::ready(), {QStringLiteral("Downloading 50%")})};
    h.dictate(2.0);
    EXPECT_TRUE(h.registry.calls.empty());
    EXPECT_EQ(h.state.processing.stage, DictationLifecycleStage::waitingForProvider);
    h.settle();
    EXPECT_TRUE(h.journal.contains(QStringLiteral("Pill.showProcessingPill(Still setting up)")));
    EXPECT_TRUE(h.journal.contains(QStringLiteral("Pill.showProcessingPill(Downloading 50%)")));
    h.advance(5s);
    EXPECT_EQ(h.registry.calls.size(), 1u);
    EXPECT_TRUE(h.journal.contains(QStringLiteral("Pill.showProcessingPill(Transcribing...)")));
    EXPECT_EQ(h.completion.received.size(), 1u);
}

TEST(RecordingCycle, AStartWaitsForTheProviderWhileTheKeyIsHeld)
{
    struct Row {
        const char* name;
        bool keyStillDown;
        RecordingTriggerSource trigger;
        std::optional<STTProviderStatus> answer;
        bool records;
        bool tellsStillSettingUp;
    };
    const std::string wakingUp = QStringLiteral("Info(Ploxen was still waking up. Press %1 once more.,1.9,notice)")
                                     .arg(ShortcutCaptions::action(ShortcutAction::pushToTalk))
                                     .toStdString();
    const std::vector<Row> rows = {
        {"held until ready", true, RecordingTriggerSource::hotkey, STTProviderStatus::ready(), true, false},
        {"released before ready", false, RecordingTriggerSource::hotkey, STTProviderStatus::ready(), false, false},
        {"a wake-phrase start needs no key", false, RecordingTriggerSource::wakeWord, STTProviderStatus::ready(), true, false},
        {"the provider stays unusable", true, RecordingTriggerSource::hotkey, STTProviderStatus::loading(0.5), false, true},
        {"the provider fails", true, RecordingTriggerSource::hotkey, std::nullopt, false, true},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        h.registry.snapshot.status = STTProviderStatus::error(QStringLiteral("Model missing"));
        h.registry.readiness = {ScriptedRegistry::ready(3s, row.answer)};
        h.c().startRecording(false, InputMode::aiCommand, row.trigger);
        ASSERT_TRUE(h.state.pendingRecordingStart) << row.name;
        EXPECT_TRUE(h.journal.contains(QStringLiteral("Pill.showProcessingPill(Model missing)"))) << row.name;
        EXPECT_TRUE(h.state.modelReload.isModelReloadInProgress()) << row.name;
        // A second press meanwhile is refused as busy; the first one still resumes.
        h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        h.hotkeys.keyDown = row.keyStillDown;
        h.advance(3s);
        EXPECT_FALSE(h.state.pendingRecordingStart) << row.name;
        EXPECT_EQ(h.state.isRecording, row.records) << row.name;
        if (row.records) {
            EXPECT_EQ(h.state.currentInputMode, InputMode::aiCommand) << row.name;
        }
        EXPECT_EQ(h.journal.contains(QStringLiteral("Info(Still setting up,1.8,processing)")), row.tellsStillSettingUp) << row.name;
        EXPECT_FALSE(h.state.modelReload.isModelReloadInProgress()) << row.name;
    }
}

// A start that finds the on-device setup failed tries it again; when that fails too, the pill
// names the failure and the banner gives its reason with a retry, which prepares the recognizer
// again with its progress on the pill. Other providers that stay unready keep the short notice.
TEST(RecordingCycle, AFailedOnDeviceSetupSaysWhyAndOffersARetry)
{
    const QString reason = QStringLiteral("The speech model download failed: the model hub answered HTTP 503 (service unavailable); try again later.");
    struct Row {
        const char* name;
        bool onDevice;
        bool filesOnDisk;
        const char* waiting;
        QStringList shown;
    };
    const std::vector<Row> rows = {
        {"its download failed", true, false, "Getting ready",
         {QStringLiteral("Info(Speech model download failed,10,failure)"), QStringLiteral("Banner(%1,10,Retry)").arg(reason)}},
        {"its files failed to load", true, true, "Still setting up",
         {QStringLiteral("Info(Speech model failed to load,10,failure)"), QStringLiteral("Banner(%1,10,Retry)").arg(reason)}},
        {"a cloud provider not ready", false, false, nullptr, {QStringLiteral("Info(Still setting up,1.8,processing)")}},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        h.registry.snapshot.usesAdminSonvale = row.onDevice;
        h.registry.snapshot.parakeetCachePresent = row.filesOnDisk;
        h.registry.snapshot.status = STTProviderStatus::error(reason);
        h.registry.readiness = {ScriptedRegistry::ready(2s, std::nullopt)};
        h.hotkeys.keyDown = true;
        h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        h.settle();
        const QString waiting = row.waiting ? QString::fromLatin1(row.waiting) : reason;
        EXPECT_TRUE(h.journal.contains(QStringLiteral("Pill.showProcessingPill(%1)").arg(waiting))) << row.name;
        h.advance(2s);
        EXPECT_FALSE(h.state.isRecording) << row.name;
        EXPECT_EQ(h.journal.matching(QStringLiteral("Info(")) + h.journal.matching(QStringLiteral("Banner(")), row.shown) << row.name;
        EXPECT_EQ(h.registry.readinessCalls, 1) << row.name;
    }

    // The retry: progress on the pill, then the setup is ready.
    RecordingCycleHarness h;
    h.registry.snapshot.usesAdminSonvale = true;
    h.registry.snapshot.status = STTProviderStatus::error(reason);
    h.registry.readiness = {ScriptedRegistry::ready(2s, std::nullopt),
                            ScriptedRegistry::ready(3s, std::nullopt),
                            ScriptedRegistry::ready(3s, STTProviderStatus::ready(), {QStringLiteral("Downloading model files (50%).")})};
    h.hotkeys.keyDown = true;
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    h.advance(2s);
    ASSERT_TRUE(h.presentation.bannerAction);
    h.journal.clear();
    h.presentation.bannerAction();  // fails again: the same failure, told again
    h.advance(3s);
    EXPECT_EQ(h.journal.matching(QStringLiteral("Banner(")), QStringList{QStringLiteral("Banner(%1,10,Retry)").arg(reason)});
    h.journal.clear();
    h.presentation.bannerAction();
    h.settle();
    EXPECT_TRUE(h.journal.contains(QStringLiteral("Pill.showProcessingPill(Downloading model files (50%).)")));
    h.advance(3s);
    EXPECT_EQ(h.journal.matching(QStringLiteral("Info(")), QStringList{QStringLiteral("Info(Local transcription is ready,1.8,success)")});
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Banner(")).isEmpty());
    EXPECT_EQ(h.registry.readinessCalls, 3);
    EXPECT_FALSE(h.state.isRecording);
}

// While the first-run setup is on screen, its engine step alone starts the speech model's
// download: a press that would fetch the on-device recognizer's files is refused with the short
// notice.
TEST(RecordingCycle, APressDuringTheFirstRunSetupNeverStartsTheSpeechModelsDownload)
{
    struct Row {
        const char* name;
        bool onboarded;
        bool setupOnScreen;
        bool onDevice;
        bool filesOnDisk;
        STTProviderStatus status;
        bool queued;
    };
    const std::vector<Row> rows = {
        {"no files yet: refused", false, true, true, false, STTProviderStatus::notInstalled(), false},
        {"a failed download is not retried by a press", false, true, true, false, STTProviderStatus::error(QStringLiteral("offline")), false},
        {"files on disk load", false, true, true, true, STTProviderStatus::notInstalled(), true},
        {"a download under way is waited for", false, true, true, false, STTProviderStatus::downloading(0.4), true},
        {"a cloud provider is waited for", false, true, false, false, STTProviderStatus::unavailable(QStringLiteral("Offline")), true},
        {"the setup closed by the user promises nothing", false, false, true, false, STTProviderStatus::notInstalled(), true},
        {"a setup run again after onboarding", true, true, true, false, STTProviderStatus::notInstalled(), true},
    };
    for (const Row& row : rows) {
        RecordingCycle::Operations operations;
        operations.isFirstRunSetupOnScreen = [&row] { return row.setupOnScreen; };
        RecordingCycleHarness h(std::move(operations));
        h.settings.hasCompletedOnboarding = row.onboarded;
        h.registry.snapshot.usesAdminSonvale = row.onDevice;
        h.registry.snapshot.parakeetCachePresent = row.filesOnDisk;
        h.registry.snapshot.status = row.status;
        h.registry.readiness = {ScriptedRegistry::ready(2s, STTProviderStatus::ready())};
        h.hotkeys.keyDown = true;
        h.c().startRecording(false, InputMode::aiCommand, RecordingTriggerSource::hotkey);
        h.settle();
        EXPECT_EQ(h.state.pendingRecordingStart.has_value(), row.queued) << row.name;
        EXPECT_EQ(h.journal.contains(QStringLiteral("Info(Still setting up,1.8,processing)")), !row.queued) << row.name;
        h.advance(2s);
        EXPECT_EQ(h.registry.readinessCalls, row.queued ? 1 : 0) << row.name;
        EXPECT_EQ(h.state.isRecording, row.queued) << row.name;
    }
}

TEST(RecordingCycle, LateResultsOfAnEndedReplacedOrForeignCycleAreDropped)
{
    struct Row {
        const char* name;
        std::function<void(RecordingCycleHarness&)> meanwhile;
    };
    const std::string wakingUp = QStringLiteral("Info(Ploxen was still waking up. Press %1 once more.,1.9,notice)")
                                     .arg(ShortcutCaptions::action(ShortcutAction::pushToTalk))
                                     .toStdString();
    const std::vector<Row> rows = {
        {"cancelled", [](RecordingCycleHarness& h) { h.c().cancelRecording(); }},
        {"a newer cycle", [](RecordingCycleHarness& h) { h.state.currentDictationCycleID = DictationCycleID(); }},
        {"the account switched", [](RecordingCycleHarness& h) { h.h.scope.transition(QUuid::createUuid()); }},
        {"finished by Escape", [](RecordingCycleHarness& h) { h.c().handleEscAction(); }},
    };
    for (const Row& row : rows) {
        LogCapture log;
        RecordingCycleHarness h;
        h.registry.transcriptions = {ScriptedRegistry::says(QStringLiteral("too late"), 5s)};
        h.dictate(2.0);
        ASSERT_EQ(h.registry.calls.size(), 1u) << row.name;
        const DictationCycleID cycle = *h.state.currentDictationCycleID;
        row.meanwhile(h);
        h.advance(6s);
        EXPECT_TRUE(h.completion.received.empty()) << row.name;
        if (h.state.processing.pendingTranscriptionJob) {
            EXPECT_NE(h.state.processing.pendingTranscriptionJob->stage, DictationLifecycleStage::postProcessing) << row.name;
        }
        // The registry's answer reached nothing of the cycle it belonged to.
        EXPECT_NE(h.state.processing.stage, DictationLifecycleStage::postProcessing) << row.name;
        (void)cycle;
    }
}

TEST(RecordingCycle, EscapeInEachState)
{
    struct Row {
        const char* name;
        std::function<void(RecordingCycleHarness&)> setUp;
        std::optional<DictationCycleOutcome> outcome;
        const char* expected;
    };
    const std::string wakingUp = QStringLiteral("Info(Ploxen was still waking up. Press %1 once more.,1.9,notice)")
                                     .arg(ShortcutCaptions::action(ShortcutAction::pushToTalk))
                                     .toStdString();
    const std::vector<Row> rows = {
        {"while recording", [](RecordingCycleHarness& h) { h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey); },
         cancelled("recording_cancelled"), "Audio.cancel"},
        {"with the research panel open",
         [](RecordingCycleHarness& h) {
             h.c().control().beginOverlayCompletionCycle();
             h.presentation.researchPanelVisible = true;
         },
         cancelled("research_esc_panel"), "Research.close(true)"},
        {"while a dictation processes",
         [](RecordingCycleHarness& h) {
             h.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
             h.dictate(2.0);
         },
         cancelled("research_esc"), "Pill.resetToMini(false)"},
        {"with nothing active, unclaimed in a window of ours",
         [](RecordingCycleHarness& h) { h.state.overlayCompletionState = OverlayCompletionState::finished; }, std::nullopt,
         "Notification(meetingEscapeAction)"},
        {"with a result showing",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             h.presentation.transientResult = true;
         },
         std::nullopt, "Wake.update(escDismissTransientResult)"},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        row.setUp(h);
        h.journal.clear();
        bool meetingEscape = false;
        auto observer = h.h.notifications.addObserver(QString(AppNotifications::meetingEscapeAction), nullptr,
                                                      [&](const Notification&) { meetingEscape = true; });
        QObject window;
        h.c().handleEscAction(&window);
        h.settle();
        if (meetingEscape)
            h.journal.add(QStringLiteral("Notification(meetingEscapeAction)"));
        EXPECT_EQ(h.outcome(), row.outcome) << row.name;
        EXPECT_TRUE(h.journal.contains(QString::fromUtf8(row.expected))) << row.name;
        EXPECT_FALSE(h.hotkeys.processing) << row.name;
        EXPECT_FALSE(h.state.isRecording) << row.name;
    }
}

// A command that waits for the user's answer to its confirmation: Escape answers the question no
// and ends nothing else (the command ends with that answer).
TEST(RecordingCycle, EscapeAnswersNoToAWaitingConfirmation)
{
    RecordingCycleHarness h;
    h.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
    h.dictate(2.0);
    ASSERT_TRUE(h.state.currentDictationCycleID.has_value());
    const std::function<void()> answered = h.c().control().holdProcessingWatchdog(*h.state.currentDictationCycleID);
    h.journal.clear();
    h.c().handleEscAction();
    h.settle();
    EXPECT_TRUE(h.journal.contains(QStringLiteral("Confirmations.decline"))) << h.journal.calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(h.outcome(), std::nullopt) << "the command itself ends with its answer";
    answered();
}

// Whatever the user begins while a command waits for the answer to its question (a dictation, a
// hands-free one, an AI, agent or translate command, one the wake phrase starts, the words said
// after the phrase), the question stays up: the new cycle takes the pipeline, never the answer.
TEST(RecordingCycle, WhateverBeginsWhileACommandWaitsForItsAnswerLeavesTheQuestionUp)
{
    struct Row {
        const char* name;
        std::function<void(RecordingCycle&)> begin;
    };
    const std::vector<Row> rows{
        {"a dictation", [](RecordingCycle& c) { c.startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey); }},
        {"a hands-free dictation", [](RecordingCycle& c) { c.startRecording(true, InputMode::dictation, RecordingTriggerSource::hotkey); }},
        {"an AI command", [](RecordingCycle& c) { c.startRecording(false, InputMode::aiCommand, RecordingTriggerSource::hotkey); }},
        {"an agent command", [](RecordingCycle& c) { c.startRecording(false, InputMode::agentCommand, RecordingTriggerSource::hotkey); }},
        {"a translation", [](RecordingCycle& c) { c.startRecording(false, InputMode::translate, RecordingTriggerSource::hotkey); }},
        {"a dictation the wake phrase starts", [](RecordingCycle& c) { c.startRecording(false, InputMode::dictation, RecordingTriggerSource::wakeWord); }},
        {"the words said after the wake phrase",
         [](RecordingCycle& c) {
             c.handOffTranscribedUtterance({QStringLiteral("take a note the oars are in the shed"), QStringLiteral("en"), 0, true,
                                            QStringLiteral("wakeword-inline"), QStringLiteral("on-device"), std::nullopt, 0},
                                           InputMode::aiCommand, TranscribedUtteranceOrigin::wakePhrase);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCycleHarness h;
        // The agent command was heard and handed on; it now waits for the user's answer.
        h.dictate(2.0, std::nullopt, InputMode::agentCommand);
        h.settle();
        ASSERT_EQ(h.outcome(), std::nullopt);
        ASSERT_TRUE(h.state.currentDictationCycleID.has_value());
        const DictationCycleID asking = *h.state.currentDictationCycleID;
        const std::function<void()> answered = h.c().control().holdProcessingWatchdog(asking);
        h.journal.clear();
        row.begin(h.c());
        h.settle();
        EXPECT_FALSE(h.journal.contains(QStringLiteral("Confirmations.decline"))) << h.journal.calls.join(QLatin1Char(' ')).toStdString();
        EXPECT_NE(h.state.currentDictationCycleID, std::optional<DictationCycleID>(asking)) << "the new one has the pipeline";
        answered();
    }
}

// A notice on the pill keeps its time over the reset that ends its dictation (the pill puts it
// away when its time is up); what the user cancels takes the notice away with the pill.
TEST(RecordingCycle, ACancelPutsThePillsNoticeAwayTheEndOfADictationLeavesItItsTime)
{
    struct Row {
        const char* name;
        std::function<void(RecordingCycleHarness&)> act;
        bool dismissed;
    };
    const std::vector<Row> rows = {
        {"Escape while recording",
         [](RecordingCycleHarness& h) {
             h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
             h.advance(1s);
             h.c().handleEscAction();
         },
         true},
        {"Escape while a dictation processes",
         [](RecordingCycleHarness& h) {
             h.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
             h.dictate(2.0);
             h.c().handleEscAction();
         },
         true},
        {"Escape on a result",
         [](RecordingCycleHarness& h) {
             h.state.overlayCompletionState = OverlayCompletionState::finished;
             h.presentation.transientResult = true;
             h.c().handleEscAction();
         },
         true},
        {"an account change", [](RecordingCycleHarness& h) { h.c().handleAccountDataChanged(); }, true},
        {"sleep", [](RecordingCycleHarness& h) { h.c().prepareForSystemSleep(); }, true},
        {"a dictation too short to keep",
         [](RecordingCycleHarness& h) {
             h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
             h.advance(300ms);
             h.c().stopRecording();
         },
         false},
        {"a dictation handed on", [](RecordingCycleHarness& h) { h.dictate(2.0); }, false},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        row.act(h);
        h.settle();
        // A notice shown once the recording has begun (its start puts an older one away).
        const qsizetype began = h.journal.calls.lastIndexOf(QStringLiteral("Pill.state(listening)"));
        EXPECT_EQ(h.journal.calls.indexOf(QStringLiteral("Pill.dismissToast"), began + 1) >= 0, row.dismissed) << row.name;
    }
}

// The words of a failure just before stay on the resting pill for their time, but a new
// recording puts them away as it begins, so they never cover its listening look.
TEST(RecordingCycle, ANewRecordingPutsAnEarlierNoticeAwayAsItBegins)
{
    RecordingCycleHarness h;
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    const qsizetype dismissed = h.journal.calls.indexOf(QStringLiteral("Pill.dismissToast"));
    const qsizetype listening = h.journal.calls.indexOf(QStringLiteral("Pill.state(listening)"));
    ASSERT_GE(listening, 0) << h.journal.calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(dismissed, 0);
    EXPECT_LT(dismissed, listening);
}

TEST(RecordingCycle, SleepKeepsWhatWasRecordedAndWhatWaitsReachable)
{
    // A hands-free dictation running at sleep: its audio so far goes to the retry cache.
    RecordingCycleHarness live;
    live.c().startRecording(true, InputMode::dictation, RecordingTriggerSource::hotkey);
    live.advance(8s);
    live.audio.soFar = wavOfSeconds(8.0);
    live.c().prepareForSystemSleep();
    live.settle();
    EXPECT_EQ(live.outcome(), cancelled("system_sleep"));
    EXPECT_FALSE(live.state.isRecording);
    ASSERT_FALSE(live.settings.history().isEmpty());
    const std::optional<QUuid> kept = live.settings.history().front().audioFileId;
    ASSERT_TRUE(kept);
    EXPECT_EQ(live.retryCache.getAudioData(*kept), wavOfSeconds(8.0));
    // Nothing was heard: the entry reads as a failed transcription and adds no words.
    EXPECT_TRUE(live.settings.history().front().isFailurePlaceholder()) << live.settings.history().front().text.toStdString();
    EXPECT_EQ(live.settings.totalWords(), 0);

    // A dictation waiting for the provider at sleep: its cached audio gets a history entry.
    RecordingCycleHarness waiting;
    waiting.registry.snapshot.status = STTProviderStatus::loading(0.2);
    waiting.registry.readiness = {ScriptedRegistry::hanging()};
    waiting.dictate(3.0);
    const std::optional<QUuid> audio = waiting.state.currentAudioFileId;
    ASSERT_TRUE(audio);
    waiting.c().prepareForSystemSleep();
    waiting.settle();
    EXPECT_FALSE(waiting.state.processing.pendingTranscriptionJob);
    ASSERT_FALSE(waiting.settings.history().isEmpty());
    EXPECT_EQ(waiting.settings.history().front().audioFileId, audio);
    EXPECT_TRUE(waiting.retryCache.hasAudio(audio));
    EXPECT_TRUE(waiting.settings.history().front().isFailurePlaceholder()) << waiting.settings.history().front().text.toStdString();
    EXPECT_EQ(waiting.settings.totalWords(), 0);
    // And the retry from history transcribes it as a new cycle.
    waiting.registry.readiness = {ScriptedRegistry::ready()};
    waiting.registry.snapshot.status = STTProviderStatus::ready();
    waiting.c().retryTranscription(*audio);
    waiting.settle();
    EXPECT_EQ(waiting.registry.calls.size(), 1u);
    EXPECT_EQ(waiting.completion.received.size(), 1u);
    // The provider's warm-up and the ended cycle's wait for it end too, before the test does.
    waiting.advance(std::chrono::hours(10));
}

TEST(RecordingCycle, AnAccountChangeCancelsAndForgetsTheCycle)
{
    RecordingCycleHarness h;
    h.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
    h.dictate(2.0);
    h.c().handleAccountDataChanged();
    EXPECT_EQ(h.outcome(), cancelled("recording_cancelled"));
    EXPECT_FALSE(h.state.currentDictationCycleID);
    EXPECT_FALSE(h.state.currentAudioFileId);
    EXPECT_FALSE(h.state.processing.pendingTranscriptionJob);
    EXPECT_FALSE(h.hotkeys.processing);

    // Idle, it changes nothing audible.
    RecordingCycleHarness idle;
    idle.c().handleAccountDataChanged();
    EXPECT_FALSE(idle.journal.contains(QStringLiteral("Sound.error")));
}

TEST(RecordingCycle, ACaptureFailureEndsTheCycleWithOneOfItsPresentations)
{
    struct Row {
        const char* name;
        RecordingError error;
        InputMode mode;
        Duration held;
        Duration launchAge;
        bool firstBuffer;
        const char* shown;
        bool errorSound;
    };
    const std::string wakingUp = QStringLiteral("Info(Ploxen was still waking up. Press %1 once more.,1.9,notice)")
                                     .arg(ShortcutCaptions::action(ShortcutAction::pushToTalk))
                                     .toStdString();
    const std::vector<Row> rows = {
        {"no microphone access", AudioError::permissionDenied, InputMode::dictation, 1s, 200s, true,
         "Info(Microphone blocked: choose a working input device in your sound settings,2.8,notice)", true},
        {"cold start", AudioError::tooShort, InputMode::dictation, 1200ms, 30s, false,
         wakingUp.c_str(), false},
        {"the same long after launch", AudioError::tooShort, InputMode::dictation, 1200ms, 120s, false, "Pill.resetToMini(false)", true},
        {"an AI command that heard nothing", AudioError::tooQuiet, InputMode::aiCommand, 1s, 200s, true,
         "Info(Still listening... try once more.,1.25,notice)", false},
        {"held long", AudioError::setupFailed, InputMode::dictation, 3400ms, 200s, true, "Pill.state(error)", true},
    };
    for (const Row& row : rows) {
        RecordingCycleHarness h;
        h.audio.status = MicrophoneAuthorizationStatus::denied;
        h.audio.firstBuffer = row.firstBuffer;
        h.advance(row.launchAge);
        h.c().startRecording(false, row.mode, RecordingTriggerSource::hotkey);
        h.advance(row.held);
        h.c().stopRecording();
        h.c().recordingFailed(row.error);
        h.settle();
        EXPECT_EQ(h.outcome(), failed("recording_failed")) << row.name;
        EXPECT_TRUE(h.journal.contains(QString::fromUtf8(row.shown))) << row.name;
        EXPECT_EQ(h.journal.contains(QStringLiteral("Sound.error")), row.errorSound) << row.name;
        EXPECT_FALSE(h.hotkeys.processing) << row.name;
    }
}

TEST(RecordingCycle, ALockedRecordingEndsAtTheCaptureLimit)
{
    RecordingCycleHarness h;
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    EXPECT_FALSE(h.journal.contains(QStringLiteral("Audio.lockedMode(true,false)")));
    h.c().startRecording(true, InputMode::dictation, RecordingTriggerSource::hotkey);  // already recording: ignored
    RecordingCycleHarness locked;
    locked.c().startRecording(true, InputMode::dictation, RecordingTriggerSource::hotkey);
    EXPECT_TRUE(locked.journal.contains(QStringLiteral("Audio.lockedMode(true,false)")));
    EXPECT_TRUE(locked.journal.contains(QStringLiteral("Pill.setListeningHint(%1)").arg(ListeningHints::text(InputMode::dictation, true))));
    locked.advance(600s);
    locked.c().recordingLimitWarning(10);
    EXPECT_TRUE(locked.journal.contains(QStringLiteral("Pill.setProcessingStatus(Ending in 10s...)")));
    locked.c().recordingLimitReached();
    EXPECT_FALSE(locked.state.isRecording);
    EXPECT_TRUE(locked.hotkeys.processing);
}

TEST(RecordingCycle, AStopWordEndsAHandsFreeRecordingHalfASecondLater)
{
    LogCapture log;
    RecordingCycleHarness h;
    h.c().startRecording(true, InputMode::dictation, RecordingTriggerSource::hotkey);
    h.advance(3s);
    h.c().transcriptionPartialResult(QStringLiteral("please stop"), 0.5f);
    EXPECT_TRUE(h.journal.contains(QStringLiteral("Pill.partial(please stop)")));
    h.advance(600ms);
    EXPECT_TRUE(h.state.isRecording);
    h.journal.clear();
    h.c().transcriptionPartialResult(QStringLiteral("That is all. Stop."), 0.6f);
    // The stop word is not shown as dictated text.
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Pill.partial(")).isEmpty());
    h.advance(300ms);
    // A later partial that still ends in the stop word does not push the stop back.
    h.c().transcriptionPartialResult(QStringLiteral("That is all. Stop. Stop"), 0.7f);
    h.advance(190ms);
    EXPECT_TRUE(h.state.isRecording);
    h.advance(20ms);
    EXPECT_FALSE(h.state.isRecording);
    EXPECT_TRUE(h.hotkeys.processing);
    EXPECT_EQ(log.count({QStringLiteral("🎤 [Ploxen] Locked mode - checking for 'stop' command")}), 3);
    EXPECT_EQ(log.count({QStringLiteral("🛑 [Ploxen] Voice command 'Stop' detected!")}), 2);
    EXPECT_EQ(log.count({QStringLiteral("🛑 [Ploxen] Ending locked recording in 0.5s...")}), 2);
}

// Only a hands-free recording listens for the stop word, and a stop heard in one that ended some
// other way meanwhile never reaches the next recording.
TEST(RecordingCycle, AStopWordEndsOnlyTheHandsFreeRecordingItWasSaidIn)
{
    LogCapture log;
    RecordingCycleHarness held;
    held.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    held.advance(2s);
    held.c().transcriptionPartialResult(QStringLiteral("stop"), 0.5f);
    held.advance(1s);
    EXPECT_TRUE(held.state.isRecording);
    EXPECT_TRUE(held.journal.contains(QStringLiteral("Pill.partial(stop)")));
    EXPECT_EQ(log.count({QStringLiteral("Locked mode - checking for 'stop' command")}), 0);

    RecordingCycleHarness h;
    h.c().startRecording(true, InputMode::dictation, RecordingTriggerSource::hotkey);
    h.advance(2s);
    h.c().transcriptionPartialResult(QStringLiteral("stop"), 0.5f);
    h.c().cancelRecording();
    h.advance(100ms);
    h.c().startRecording(true, InputMode::dictation, RecordingTriggerSource::hotkey);
    ASSERT_TRUE(h.state.isRecording);
    h.advance(1s);
    EXPECT_TRUE(h.state.isRecording);
}

TEST(RecordingCycle, ABusyPipelineRefusesAStartWithAThrottledHint)
{
    RecordingCycleHarness h;
    h.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
    h.dictate(2.0);
    const DictationCycleID cycle = *h.state.currentDictationCycleID;
    h.state.aiInteractionToken = QUuid::createUuid();
    h.journal.clear();
    h.c().startRecording(false, InputMode::translate, RecordingTriggerSource::hotkey);
    h.advance(500ms);
    h.c().startRecording(false, InputMode::aiCommand, RecordingTriggerSource::hotkey);
    h.advance(400ms);
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    EXPECT_EQ(h.journal.count(QStringLiteral("Info(Still processing...,1.25,processing)")), 2);
    EXPECT_FALSE(h.state.aiInteractionToken);  // the translate press's command state is undone
    EXPECT_EQ(h.state.currentDictationCycleID, cycle);
}

// The press's selection still being read when the pill shows: the recording takes it when the
// answer comes, while it runs; an answer after the recording ended is not this recording's.
TEST(RecordingCycle, ASelectionStillBeingReadWhenThePillShowsIsTakenWhenItComes)
{
    struct Read {
        std::optional<CapturedTextSnapshot> answer;
        std::vector<std::function<void()>> waiting;
    };
    auto read = std::make_shared<Read>();
    const auto operations = [read] {
        RecordingCycle::Operations ops;
        ops.consumeCapturedSelectionSnapshot = [read] { return std::exchange(read->answer, std::nullopt); };
        ops.whenPressSelectionSettles = [read](std::function<void()> then) {
            read->waiting.push_back(std::move(then));
            return true;
        };
        return ops;
    };
    const auto answer = [read](const QString& text) {
        read->answer = CapturedTextSnapshot(text, QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), CapturedTextPath::selection,
                                            CapturedTextMethod::accessibilitySelection, false);
        for (const std::function<void()>& then : std::exchange(read->waiting, {}))
            then();
    };
    for (const bool endedFirst : {false, true}) {
        RecordingCycleHarness h(operations());
        h.c().startRecording(false, InputMode::aiCommand, RecordingTriggerSource::hotkey);
        h.advance(15ms);
        EXPECT_FALSE(h.state.capturedSelection) << endedFirst;
        ASSERT_EQ(read->waiting.size(), 1u) << endedFirst;
        h.advance(300ms);
        if (endedFirst)
            h.c().stopRecording();
        answer(QStringLiteral("the selected words"));
        EXPECT_EQ(h.state.capturedSelection, endedFirst ? std::nullopt : std::optional(QStringLiteral("the selected words"))) << endedFirst;
    }
}

TEST(RecordingCycle, TheDeliveryTargetIsTakenAtTheStartAndTheSelectionOnceThePillShows)
{
    const RunningApplicationInfo editor{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 4242};
    const RunningApplicationInfo front{QStringLiteral("org.example.Front"), QStringLiteral("Front"), 77};
    struct Calls {
        std::optional<RunningApplicationInfo> previousApp;
        std::optional<RecordingCycle::DeferredSelectionCapture> deferred;
        int selectionAtPress = 0;
        QStringList deferredCaptures;
        QStringList trace;
    };
    auto calls = std::make_shared<Calls>();
    const auto operations = [&editor, &front, calls] {
        RecordingCycle::Operations ops;
        ops.previousApp = [calls] { return calls->previousApp; };
        ops.captureExactEditableTarget = [](const std::optional<RunningApplicationInfo>& app) -> std::optional<ExactTextReplacementTarget> {
            if (!app)
                return std::nullopt;
            return ExactTextReplacementTarget::make(app->bundleIdentifier, qint32(app->processIdentifier), QStringLiteral("Draft"));
        };
        ops.consumeCapturedSelectionSnapshot = [calls]() -> std::optional<CapturedTextSnapshot> {
            ++calls->selectionAtPress;
            return CapturedTextSnapshot(QStringLiteral("  the selected words "), QStringLiteral("Editor"), QStringLiteral("org.example.Editor"),
                                        CapturedTextPath::selection, CapturedTextMethod::accessibilitySelection, false);
        };
        ops.consumePendingDeferredSelectionCapture = [calls] { return std::exchange(calls->deferred, std::nullopt); };
        ops.captureDeferredSelectionAtPress = [calls](const QString& chord, const std::optional<QUuid>& token) -> std::optional<CapturedTextSnapshot> {
            calls->deferredCaptures << chord + QLatin1Char('/') + (token ? token->toString() : QStringLiteral("none"));
            return std::nullopt;
        };
        ops.frontmostApplication = [front] { return std::optional<RunningApplicationInfo>(front); };
        ops.currentLatencyToken = [] { return std::optional<QUuid>(QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}"))); };
        ops.latencyTrace = [calls](const QString& event, const std::optional<QUuid>&, const QMap<QString, QString>& details) {
            QStringList parts;
            for (auto it = details.begin(); it != details.end(); ++it)
                parts << it.key() + QLatin1Char('=') + it.value();
            calls->trace << event + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
        };
        return ops;
    };

    // Coming from an editor with a focused field and a selection.
    {
        calls->previousApp = editor;
        RecordingCycleHarness h(operations());
        h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        EXPECT_EQ(h.state.capturedPreferredExternalAppForInjection, editor);
        ASSERT_TRUE(h.state.capturedExternalDeliveryTarget);
        EXPECT_EQ(h.state.capturedExternalDeliveryTarget->processIdentifier, 4242);
        EXPECT_TRUE(h.state.capturedHadEditableFocusAtRecordingStart);
        // The selection waits until the pill shows.
        EXPECT_FALSE(h.state.capturedSelection);
        EXPECT_EQ(calls->selectionAtPress, 0);
        h.advance(15ms);
        EXPECT_EQ(h.state.capturedSelection, QStringLiteral("the selected words"));
        EXPECT_EQ(h.state.capturedFrontAppName, QStringLiteral("Editor"));
        EXPECT_EQ(h.journal.matching(QStringLiteral("Pill.badge(")).last(), QStringLiteral("Pill.badge(Cloud • Editor)"));
        const QStringList hydration = calls->trace.filter(QRegularExpression(QStringLiteral("^(post_visual|selection_context)")));
        EXPECT_EQ(hydration, (QStringList{QStringLiteral("post_visual_hydration_start(mode=dictation)"),
                                          QStringLiteral("selection_context_applied(has_selection=1)"),
                                          QStringLiteral("post_visual_hydration_end(app=Editor,editable=1)")}));
        EXPECT_EQ(h.c().dictationBadgeLabel(), QStringLiteral("Cloud • Editor"));
        h.settings.localPrivacyModeEnabled = true;
        EXPECT_EQ(h.c().dictationBadgeLabel(), QStringLiteral("Offline • Editor"));
    }

    // Nothing remembered from before the press: no target, the frontmost application names the
    // badge, and a selection the chord deferred is taken now with the trace token.
    {
        calls->previousApp.reset();
        calls->trace.clear();
        calls->selectionAtPress = 0;
        calls->deferred = RecordingCycle::DeferredSelectionCapture{QStringLiteral("fn+shift"), std::nullopt};
        RecordingCycleHarness h(operations());
        h.registry.snapshot.selectedProviderType = STTProviderType::sonvaleParakeet;
        h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        EXPECT_FALSE(h.state.capturedExternalDeliveryTarget);
        EXPECT_FALSE(h.state.capturedHadEditableFocusAtRecordingStart);
        h.advance(15ms);
        EXPECT_EQ(calls->deferredCaptures, QStringList{QStringLiteral("fn+shift/{11111111-2222-3333-4444-555555555555}")});
        EXPECT_EQ(calls->selectionAtPress, 0);
        EXPECT_FALSE(h.state.capturedSelection);
        EXPECT_EQ(h.state.capturedFrontAppName, QStringLiteral("Front"));
        EXPECT_EQ(h.journal.matching(QStringLiteral("Pill.badge(")).last(), QStringLiteral("Pill.badge(Local • Front)"));
        EXPECT_TRUE(calls->trace.contains(QStringLiteral("post_visual_hydration_end(app=Front,editable=0)")));
    }

    // A recording cancelled before the pill's moment is not hydrated.
    {
        calls->previousApp = editor;
        calls->trace.clear();
        calls->selectionAtPress = 0;
        RecordingCycleHarness h(operations());
        h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        h.c().cancelRecording();
        h.advance(1s);
        EXPECT_EQ(calls->selectionAtPress, 0);
        EXPECT_TRUE(calls->trace.filter(QStringLiteral("post_visual")).isEmpty());
    }
}

// What the wake phrase begins goes to the field in focus where the user works, as a held key's
// recording goes to the one in focus at its press: the words said after the phrase, and the
// dictation a bare phrase starts, go to the application in front as the phrase is heard, not the
// one a key was last pressed over; over no field they have no place. The transcription manager's
// transcripts are said nowhere of the user's.
TEST(RecordingCycle, WhatTheWakePhraseBeginsGoesToTheFieldInFocusWhereTheUserWorks)
{
    const RunningApplicationInfo editor{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 4242};
    const RunningApplicationInfo earlier{QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), 99};
    const PloxenTranscriptionResult words{QStringLiteral("the ferry leaves at nine"), QStringLiteral("en"), 0, true,
                                          QStringLiteral("wakeword-inline"), QStringLiteral("on-device"), std::nullopt, 0};
    const auto handedOn = [words](TranscribedUtteranceOrigin origin) {
        return [words, origin](RecordingCycle& c) { return c.handOffTranscribedUtterance(words, InputMode::dictation, origin); };
    };
    struct Row {
        const char* name;
        std::function<bool(RecordingCycle&)> begin;
        bool fieldFocused;
        std::optional<qint64> target;  // the process the text goes to
    };
    const Row rows[] = {
        {"the words after the phrase, a field in focus", handedOn(TranscribedUtteranceOrigin::wakePhrase), true, 4242},
        {"the words after the phrase, no field in focus", handedOn(TranscribedUtteranceOrigin::wakePhrase), false, std::nullopt},
        {"the dictation a bare phrase starts",
         [](RecordingCycle& c) {
             c.startRecording(false, InputMode::dictation, RecordingTriggerSource::wakeWord);
             return true;
         },
         true, 4242},
        {"a held key's recording", [](RecordingCycle& c) {
             c.startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
             return true;
         },
         true, 99},
        {"the transcription manager's words", handedOn(TranscribedUtteranceOrigin::transcriptionManager), true, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCycle::Operations ops;
        // A key was last pressed over the mail program; the user now works in the editor.
        ops.previousApp = [earlier] { return std::optional(earlier); };
        ops.preferredExternalAppForInjection = [editor] { return std::optional(editor); };
        ops.captureExactEditableTarget = [row](const std::optional<RunningApplicationInfo>& app) -> std::optional<ExactTextReplacementTarget> {
            if (!row.fieldFocused || !app)
                return std::nullopt;
            return ExactTextReplacementTarget::make(app->bundleIdentifier, qint32(app->processIdentifier), QStringLiteral("Draft"));
        };
        RecordingCycleHarness h(std::move(ops));
        ASSERT_TRUE(row.begin(h.c()));
        EXPECT_EQ(h.state.capturedExternalDeliveryTarget ? std::optional<qint64>(h.state.capturedExternalDeliveryTarget->processIdentifier)
                                                         : std::nullopt,
                  row.target);
        EXPECT_EQ(h.state.capturedHadEditableFocusAtRecordingStart, row.target.has_value());
    }
}

TEST(RecordingCycle, TheCleanUpAndTextPipelineAreWarmedWhileTheUserSpeaks)
{
    struct Row {
        const char* name;
        InputMode mode;
        bool useLocalLLM;
        bool onDeviceRecognizer;
        double recordSeconds;
        QStringList partials;
        QStringList expected;
    };
    const QString pipeline = QStringLiteral("pipeline(recording_start)");
    const QString atStart = QStringLiteral("model(dictation_start)");
    const QString longer = QStringLiteral("model(long_dictation_cleanup)");
    const QString repair = QStringLiteral("model(repair_dictation_cleanup)");
    const std::string wakingUp = QStringLiteral("Info(Ploxen was still waking up. Press %1 once more.,1.9,notice)")
                                     .arg(ShortcutCaptions::action(ShortcutAction::pushToTalk))
                                     .toStdString();
    const std::vector<Row> rows = {
        {"short cloud dictation", InputMode::dictation, true, false, 3.0, {}, {pipeline, atStart}},
        {"long cloud dictation", InputMode::dictation, true, false, 11.0, {}, {pipeline, atStart, longer}},
        {"on-device recognizer, not yet long", InputMode::dictation, true, true, 11.0, {}, {pipeline}},
        {"on-device recognizer, long", InputMode::dictation, true, true, 16.0, {}, {pipeline, longer}},
        {"no local model", InputMode::dictation, false, false, 11.0, {QStringLiteral("no wait I mean")}, {pipeline, longer}},
        {"a correction, twice", InputMode::dictation, true, false, 3.0,
         {QStringLiteral("plain words"), QStringLiteral("at 3, I mean"), QStringLiteral("I mean 4")}, {pipeline, atStart, repair}},
        {"a command", InputMode::aiCommand, true, false, 11.0, {QStringLiteral("I mean")}, {}},
    };
    for (const Row& row : rows) {
        auto warmed = std::make_shared<QStringList>();
        RecordingCycle::Operations ops;
        ops.prewarmDeterministicPipeline = [warmed](const QString& reason) { *warmed << QStringLiteral("pipeline(%1)").arg(reason); };
        ops.prepareSelectedCleanupModel = [warmed](const QString& reason) { *warmed << QStringLiteral("model(%1)").arg(reason); };
        ops.containsRepairMarker = [](const QString& text) { return text.contains(QStringLiteral("I mean")); };
        RecordingCycleHarness h(std::move(ops));
        h.settings.useLocalLLM = row.useLocalLLM;
        h.registry.snapshot.usesAdminSonvale = row.onDeviceRecognizer;
        if (row.onDeviceRecognizer)
            h.registry.snapshot.selectedProviderType = STTProviderType::sonvaleParakeet;
        h.c().startRecording(false, row.mode, RecordingTriggerSource::hotkey);
        ASSERT_TRUE(h.state.isRecording) << row.name;
        h.advance(1s);
        for (const QString& partial : row.partials) {
            h.c().transcriptionPartialResult(partial, 0.5f);
            h.advance(100ms);
        }
        h.advance(secondsToDuration(row.recordSeconds - 1.0 - 0.1 * double(row.partials.size())));
        h.c().stopRecording();
        h.advance(30s);  // nothing more comes after the recording ended
        EXPECT_EQ(*warmed, row.expected) << row.name;
    }

    // The long warm-up belongs to its recording: one that ended early is not warmed for, even
    // when a new one runs at the old one's moment.
    auto warmed = std::make_shared<QStringList>();
    RecordingCycle::Operations ops;
    ops.prepareSelectedCleanupModel = [warmed](const QString& reason) { *warmed << reason; };
    RecordingCycleHarness h(std::move(ops));
    h.settings.useLocalLLM = false;
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    h.advance(2s);
    h.c().cancelRecording();
    h.advance(3s);
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    ASSERT_TRUE(h.state.isRecording);
    h.advance(6s);  // the first recording's ten seconds are over
    EXPECT_TRUE(warmed->isEmpty());
    h.advance(5s);
    EXPECT_EQ(*warmed, QStringList{QStringLiteral("long_dictation_cleanup")});
}

TEST(RecordingCycle, ARecoverableFailureIsPresentedOnceAndStoresTheBlockedRecordWithItsTarget)
{
    const RunningApplicationInfo editor{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 4242};
    RecordingCycle::Operations ops;
    ops.previousApp = [editor] { return std::optional<RunningApplicationInfo>(editor); };
    ops.captureExactEditableTarget = [](const std::optional<RunningApplicationInfo>& app) -> std::optional<ExactTextReplacementTarget> {
        return app ? ExactTextReplacementTarget::make(app->bundleIdentifier, qint32(app->processIdentifier), QStringLiteral("Draft"))
                   : std::nullopt;
    };
    RecordingCycleHarness h(ops);
    // Silent audio: the screening keeps it for retry and presents the failure.
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    ASSERT_TRUE(h.state.capturedExternalDeliveryTarget);
    h.advance(2s);
    h.c().stopRecording();
    h.c().recordingCompleted(wavOfSeconds(2.0), speechEvidence(true));
    h.settle();
    ASSERT_EQ(h.outcome(), failed("reject_no_speech"));
    const QUuid audio = *h.state.currentAudioFileId;
    // A second report for the same, ended cycle changes nothing.
    h.c().presentRecoverableDictationFailure(QStringLiteral("late"), audio, QStringLiteral("transcription_failed"));
    h.settle();
    EXPECT_EQ(h.outcome(), failed("reject_no_speech"));
    ASSERT_EQ(h.settings.history().size(), 1);
    const HistoryEntry& entry = h.settings.history().front();
    EXPECT_EQ(entry.audioFileId, audio);
    EXPECT_TRUE(entry.text.startsWith(QStringLiteral("⚠️ Transcription failed: ")));
    ASSERT_TRUE(entry.processingRecord);
    EXPECT_EQ(*entry.processingRecord,
              DictationProcessingRecords::recoverableFailure(QStringLiteral("reject_no_speech"), QStringLiteral("org.example.Editor")));
    EXPECT_EQ(entry.processingRecord->toJson(), test::parseObject(R"({"version": 2, "route": "other",
        "backend": "blocked_before_delivery", "stageDurationsMs": {}, "fallbackReasons": ["reject_no_speech"],
        "audioSanityDecision": "reject_no_speech", "deliveryTargetBundleIdentifier": "org.example.Editor",
        "deliveryResult": "blocked"})"));
    EXPECT_EQ(h.journal.count(QStringLiteral("Pill.state(recoverable)")), 1);
}

TEST(RecordingCycle, ARecordingStartedFromTheMenuRunsHandsFreeAndFindsItsTargetOnceTheMenuLetsTheFocusGo)
{
    struct Case {
        const char* name;
        // How many looks find the menu still holding the focus.
        int looksBeforeTheFocusReturns;
        bool targetFound;
    };
    const Case cases[] = {
        {"the focus is back at once", 0, true},
        {"the focus comes back while the recording runs", 5, true},
        {"the focus never comes back to a field", 1000, false},
    };
    for (const Case& c : cases) {
        const RunningApplicationInfo editor{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 4242};
        auto looks = std::make_shared<int>(0);
        RecordingCycle::Operations ops;
        // No key press saved the application in front; the one last worked in is known.
        ops.previousApp = [] { return std::optional<RunningApplicationInfo>(); };
        ops.preferredExternalAppForInjection = [editor] { return std::optional<RunningApplicationInfo>(editor); };
        ops.captureExactEditableTarget = [looks, c](const std::optional<RunningApplicationInfo>& app) -> std::optional<ExactTextReplacementTarget> {
            if ((*looks)++ < c.looksBeforeTheFocusReturns || !app)
                return std::nullopt;
            return ExactTextReplacementTarget::make(app->bundleIdentifier, qint32(app->processIdentifier), QStringLiteral("Draft"));
        };
        RecordingCycleHarness h(ops);
        h.c().handleToggleRecording();
        ASSERT_TRUE(h.state.isRecording) << c.name;
        EXPECT_TRUE(h.state.isLockedRecording) << c.name;
        EXPECT_FALSE(h.state.currentRecordingRequiresPhysicalHotkeyRelease) << c.name;
        h.advance(10s);
        EXPECT_TRUE(h.state.isRecording) << c.name;  // until the user stops it
        EXPECT_EQ(h.state.capturedExternalDeliveryTarget.has_value(), c.targetFound) << c.name;
        EXPECT_LE(*looks, 21) << c.name;  // looked for a while, not for ever
        h.c().handleToggleRecording();
        EXPECT_FALSE(h.state.isRecording) << c.name;
    }
}

// A recording begun over a window with no accessible text (a terminal) keeps that window as its
// target, and its job carries it to the completion; over a field, the field's place is the target
// and no window is kept.
TEST(RecordingCycle, ARecordingBegunOverATerminalKeepsItsWindowAsTheTarget)
{
    const RunningApplicationInfo xterm{QStringLiteral("XTerm"), QStringLiteral("XTerm"), 5151};
    const DesktopWindow window{0x2a00007, xterm, QStringLiteral("Terminal")};
    struct Row {
        const char* name;
        bool fieldFocused;
    };
    for (const Row row : {Row{"a terminal", false}, Row{"a field", true}}) {
        SCOPED_TRACE(row.name);
        RecordingCycle::Operations ops;
        ops.previousApp = [xterm] { return std::optional(xterm); };
        ops.captureExactEditableTarget = [row](const std::optional<RunningApplicationInfo>& app) -> std::optional<ExactTextReplacementTarget> {
            if (!row.fieldFocused || !app)
                return std::nullopt;
            return ExactTextReplacementTarget::make(app->bundleIdentifier, qint32(app->processIdentifier), QStringLiteral("Draft"));
        };
        ops.captureTextlessWindowTarget = [window](const std::optional<RunningApplicationInfo>& app) -> std::optional<DesktopWindow> {
            return app && *app == window.application ? std::optional(window) : std::nullopt;
        };
        RecordingCycleHarness h(std::move(ops));
        h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        EXPECT_EQ(h.state.capturedPreferredExternalAppForInjection, xterm);
        EXPECT_EQ(h.state.capturedExternalDeliveryTarget.has_value(), row.fieldFocused);
        EXPECT_EQ(h.state.capturedExternalDeliveryWindow, row.fieldFocused ? std::nullopt : std::optional(window));
        h.advance(3s);
        h.c().stopRecording();
        h.c().recordingCompleted(wavOfSeconds(3.0), speechEvidence());
        h.settle();
        ASSERT_TRUE(h.state.processing.pendingTranscriptionJob);
        EXPECT_EQ(h.state.processing.pendingTranscriptionJob->deliveryWindow, h.state.capturedExternalDeliveryWindow);
        EXPECT_EQ(h.state.capturedExternalDeliveryWindow, row.fieldFocused ? std::nullopt : std::optional(window));
    }
}
