#pragma once

// The recording cycle with every neighbour faked, on virtual time: a microphone that records what
// the test says, a trigger-key manager, a speech registry whose readiness and transcriptions are
// scripted (ready, downloading, failing, hanging), the presentation and the shell as one journal,
// a telemetry recorder, a completion that takes or refuses transcripts, and a real retry cache in
// a temporary folder for a signed-in account.

#include "audio/AudioRetryCache.h"
#include "audio/DictationAudioService.h"
#include "diagnostics/DictationTelemetryService.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "dictation/CommandHotkeyLifecycleCoordinator.h"
#include "dictation/RecordingCycle.h"
#include "dictation/completion/TranscriptionCompletionService.h"
#include "input/HotkeyService.h"
#include "platform/Clipboard.h"
#include "platform/InMemoryKeyEventMonitor.h"
#include "platform/ResponderChain.h"
#include "speech/TranscriptionRegistryService.h"
#include "support/FakeSettingsServices.h"

#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace ploxen::test {

// "Area.operation(arguments)" lines, in the order they happened, across every fake.
struct CycleJournal {
    QStringList calls;
    void add(const QString& call) { calls << call; }
    QStringList matching(const QString& prefix) const;
    int count(const QString& call) const { return int(calls.count(call)); }
    bool contains(const QString& call) const { return calls.contains(call); }
    void clear() { calls.clear(); }
};

struct CycleAudioFake : DictationAudioService {
    CycleJournal& j;
    MicrophoneAuthorizationStatus status = MicrophoneAuthorizationStatus::authorized;
    bool capturing = false;
    bool firstBuffer = true;
    StartResult::Status startStatus = StartResult::Status::started;
    std::optional<QByteArray> soFar;  // what a snapshot of the running recording gives
    std::optional<StartupDictationDiagnosticsSnapshot> diagnostics;
    explicit CycleAudioFake(CycleJournal& journal) : j(journal) {}
    void setHotkeyHeld(bool held) override;
    bool hasReceivedFirstBuffer() const override { return firstBuffer; }
    void enableLockedMode(bool enforce, bool fromNow) override;
    std::optional<QByteArray> snapshotWAVDataForLivePreview(double minimum) const override;
    void setCaptureProfile(CaptureProfile profile) override;
    StartResult startRecording() override;
    void stopRecording() override;
    void cancelRecording() override;
    bool isCapturing() const override { return capturing; }
    MicrophoneAuthorizationStatus microphoneAuthorizationStatus() const override { return status; }
    void configureStartupDictationDiagnostics(int attempt, double launchAge) override;
    void clearStartupDictationDiagnostics() override;
    std::optional<StartupDictationDiagnosticsSnapshot> consumeStartupDictationDiagnosticsSnapshot() override;
};

struct CycleHotkeysFake : HotkeyService {
    CycleJournal& j;
    bool processing = false;
    bool keyDown = true;
    explicit CycleHotkeysFake(CycleJournal& journal) : j(journal) {}
    void resetState() override { j.add(QStringLiteral("Hotkeys.resetState")); }
    bool isHotkeyDown() const override { return keyDown; }
    bool isProcessing() const override { return processing; }
    void setProcessing(bool value) override;
};

struct CycleHealthFake : RuntimeHealthService {
    QStringList triggers;
    void updateRuntimeHealthFile(const QString& trigger) override { triggers << trigger; }
};

// Journals the cycle's notes and hands each on to `forwardTo` (a real recorder) when set.
struct CycleTelemetryFake : DictationTelemetryService {
    CycleJournal& j;
    DictationTelemetryService* forwardTo = nullptr;
    explicit CycleTelemetryFake(CycleJournal& journal) : j(journal) {}
    void beginLatencyAttempt(const QString& mode, const QString& trigger, const QString& origin,
                             const std::optional<QUuid>& cycle) override;
    void noteAudioReady(qint64 bytes, double seconds) override;
    void noteTranscriptionStarted() override;
    void noteTranscriptionCompleted(const DictationLatencyTranscription& result) override;
    bool hasOpenLatencyAttempt(const QUuid& cycle) const override { return forwardTo && forwardTo->hasOpenLatencyAttempt(cycle); }
    void finishLatencyAttemptCancelled(const QString& reason) override;
    void finishLatencyAttemptWithoutInjection(bool success, const std::optional<QString>& reason) override;
};

// A speech registry whose answers the test scripts. Each readiness or transcription takes the
// next scripted answer (the last one repeats), waits its delay on virtual time and answers;
// a cancelled token ends the wait as a cancellation.
class ScriptedRegistry final : public TranscriptionRegistryService {
public:
    struct Readiness {
        Duration delay = Duration::zero();
        std::optional<STTProviderStatus> status;  // none: fail with `error`
        SpeechError error = SpeechError(ProviderError::providerNotReady(QStringLiteral("not ready")));
        QStringList progress;  // reported at the start
    };
    struct Transcription {
        Duration delay = Duration::zero();
        std::optional<QString> text;  // none: fail with `error`
        SpeechError error = SpeechError(ProviderError::transcriptionFailed(QStringLiteral("network lost")));
        std::optional<RouteEvent> routeEvent;  // reported at the start
        QStringList partials;                  // reported at the start
        bool onDevice = false;                 // recognised on this computer, not in the cloud
        bool shortened = false;                // cut to the recogniser's maximum length
        std::optional<QString> heard;          // the recogniser's words where `text` has marks written for them
    };
    struct Call {
        QByteArray audio;
        std::optional<QUuid> cycleID;
        std::optional<double> duration;
        std::optional<QString> appBundleIdentifier;
    };

    ScriptedRegistry(Scheduler& scheduler) : scheduler_(scheduler) { snapshot.effectiveProviderID = QStringLiteral("groq-cloud"); }

    EffectiveSTTProviderSnapshot snapshot;
    std::deque<Readiness> readiness{ready()};
    std::deque<Transcription> transcriptions{says(QStringLiteral("hello world"))};
    std::vector<Call> calls;
    int readinessCalls = 0;
    bool inProgress = false;

    // Readiness answering `status` (none: failing) after `delay`, reporting `progress` first.
    static Readiness ready(Duration delay = Duration::zero(), std::optional<STTProviderStatus> status = STTProviderStatus::ready(),
                           QStringList progress = {});
    static Readiness hanging() { return ready(std::chrono::hours(10)); }
    // A transcription answering `text` after `delay`, reporting `partials` first.
    static Transcription says(const QString& text, Duration delay = Duration::zero(), QStringList partials = {});
    static Transcription failsWith(SpeechError error);
    static Transcription hangingTranscription() { return says(QStringLiteral("late"), std::chrono::hours(10)); }

    bool isTranscriptionInProgress() const override { return inProgress; }
    EffectiveSTTProviderSnapshot effectiveProviderSnapshot() const override { return snapshot; }
    QCoro::Task<Result<EffectiveSTTProviderSnapshot, SpeechError>> ensureEffectiveProviderReady(ReadinessProgress progress,
                                                                                                CancellationToken token) override;
    QCoro::Task<Result<STTTranscriptionResult, SpeechError>> transcribe(Request request, RouteEventHandler routeEvent,
                                                                     PartialTranscriptHandler progress,
                                                                     CancellationToken token) override;

private:
    Scheduler& scheduler_;
};

struct CompletionFake : TranscriptionCompletionService {
    bool takes = true;
    // When set, the transcript goes on to this completion, whose answer counts.
    TranscriptionCompletionService* forward = nullptr;
    std::vector<std::pair<PloxenTranscriptionResult, DictationCycleID>> received;
    bool transcriptionCompleted(const PloxenTranscriptionResult& result, const DictationCycleContext& cycle) override
    {
        received.emplace_back(result, cycle.cycleID);
        return forward ? forward->transcriptionCompleted(result, cycle) : takes;
    }
};

// The delegate's presentation and shell, recorded.
struct PresentationFake : RecordingCyclePresentation {
    CycleJournal& j;
    bool aiPresentationHidden = false;
    bool transientResult = false;
    bool researchPanelVisible = false;
    // The notch shows its compact presentation in the pill's place.
    bool notchCompactVisible = false;
    std::function<void()> bannerAction;
    std::function<void(const QString&)> pickerSelection;
    std::function<void()> notePreviewOpen;
    // The notch presents an AI command's research (when it is not overlay-only).
    bool notchPresentsResearch = false;
    explicit PresentationFake(CycleJournal& journal) : j(journal) {}

    void setPillState(PillState state) override;
    void resetPillToMini(bool preserving) override;
    void setPartialText(const QString& text, float) override;
    void clearPartialText() override { j.add(QStringLiteral("Pill.clearPartialText")); }
    void declineWaitingConfirmations() override { j.add(QStringLiteral("Confirmations.decline")); }
    void setProcessingStatus(const QString& text) override { j.add(QStringLiteral("Pill.setProcessingStatus(%1)").arg(text)); }
    void setListeningHint(const QString& hint) override { j.add(QStringLiteral("Pill.setListeningHint(%1)").arg(hint)); }
    void setModeBadge(const std::optional<QString>& label, const std::optional<QImage>&) override;
    void setLockedLook(bool locked) override;
    void setAIPresentationHidden(bool hidden) override { aiPresentationHidden = hidden; }
    bool isAIPresentationHidden() const override { return aiPresentationHidden; }
    bool isShowingTransientResultState() const override { return transientResult; }
    void showToast(const QString& text, double seconds) override;
    void dismissToast() override { j.add(QStringLiteral("Pill.dismissToast")); }
    void showTranslationTargetPicker(const QList<TranslationTargetLanguage>& targets, const QString& selected,
                                     std::function<void(const QString&)> onSelect) override;
    void clearTranslationTargetPicker() override { j.add(QStringLiteral("Pill.clearTranslationTargetPicker")); }
    void showProcessingPill(const QString& text) override { j.add(QStringLiteral("Pill.showProcessingPill(%1)").arg(text)); }
    void showTransientProcessingInfo(const QString& text, double seconds, HintStyle style) override;
    void showCommandHintBanner(const QString& text, double seconds, const std::optional<QString>& title,
                               std::function<void()> action) override;
    void presentCompletionWithoutInjection(bool success, const std::optional<QString>& error, bool preserve,
                                           const DictationCycleID&) override;
    void setNotchAIPresentationPinned(bool pinned, const QString& reason) override;
    void hideNotch(bool force) override;
    void handAIPresentationToOverlay(const QString& phase, const std::optional<QUuid>&) override;
    bool isResearchPanelVisible() const override { return researchPanelVisible; }
    bool isNotchCompactVisible() const override { return notchCompactVisible; }
    void closeResearchPanel(bool animated) override;
    void triggerConfirmationPoof() override { j.add(QStringLiteral("Pill.poof")); }
    void showNotePreview(const QString& text, const std::optional<QUuid>& noteId, double seconds,
                         std::function<void()> onOpen) override
    {
        j.add(QStringLiteral("Pill.notePreview(%1,%2,%3)").arg(text, noteId ? noteId->toString(QUuid::WithoutBraces) : QStringLiteral("-")).arg(seconds));
        notePreviewOpen = std::move(onOpen);
    }
    void presentAICommandProcessingStatus(const QString& text, const QString& phase) override
    {
        j.add(QStringLiteral("Status.aiCommand(%1,%2)").arg(text, phase));
    }
    void updateMessageComposeProcessingStatus(const QString& text, const QString& phase) override
    {
        j.add(QStringLiteral("Status.compose(%1,%2)").arg(text, phase));
    }
    void presentDeterministicLoadingStatus(const QString& text, const QString& phase, const QString& owner) override
    {
        j.add(QStringLiteral("Status.loading(%1,%2,%3)").arg(text, phase, owner));
    }
    bool currentNotchOwnsResearchStatus(bool overlayOnly, bool aiCommand) const override
    {
        return notchPresentsResearch && !overlayOnly && aiCommand;
    }
    void openNotes(const std::optional<QUuid>& noteId) override
    {
        j.add(QStringLiteral("Shell.openNotes(%1)").arg(noteId ? noteId->toString(QUuid::WithoutBraces) : QStringLiteral("-")));
    }
    void openAssistantChat() override { j.add(QStringLiteral("Shell.openAssistantChat")); }
    void setRecordingMenuItemTitle(const QString& title) override { j.add(QStringLiteral("Menu.title(%1)").arg(title)); }
    void updateWakeWordListeningState(const QString& reason) override { j.add(QStringLiteral("Wake.update(%1)").arg(reason)); }
    void requestMicrophonePermissionsIfNeeded(const QString& trigger) override
    {
        j.add(QStringLiteral("Permissions.microphone(%1)").arg(trigger));
    }
};

// A 16 kHz mono 16-bit WAV image of `seconds` of a quiet tone.
QByteArray wavOfSeconds(double seconds);
// Evidence of a recording with speech (or, `silent`, with no level at all).
AudioCaptureEvidence speechEvidence(bool silent = false);

struct RecordingCycleHarness {
    SignedIn signedIn;
    SettingsStoreHarness& h = signedIn.h;
    SettingsStore& settings = signedIn.make();
    CycleJournal journal;
    CycleAudioFake audio{journal};
    CycleHotkeysFake hotkeys{journal};
    ScriptedRegistry registry{h.time.scheduler()};
    CycleHealthFake health;
    CycleTelemetryFake telemetry{journal};
    QTemporaryDir cacheFolder;
    AudioRetryCache retryCache{h.scope, AudioRetryCache::Options{cacheFolder.path(), 3, 259200.0,
                                                                 &h.time.queue(QStringLiteral("com.ploxen.audioRetryCache"))}};
    CompletionFake completion;
    PresentationFake presentation{journal};
    CommandHotkeyLifecycleCoordinator commandHotkeys{h.time.scheduler()};
    InMemoryKeyEventMonitor keys;
    InMemoryResponderChain responders;
    InMemoryClipboard clipboard;
    DictationCycleState state;
    std::unique_ptr<RecordingCycle> cycle;

    explicit RecordingCycleHarness(RecordingCycle::Operations operations = {});
    ~RecordingCycleHarness();

    RecordingCycle& c() { return *cycle; }
    void advance(Duration by) { h.time.advance(by); }
    void settle() { h.time.settle(); }
    // A hotkey dictation held for `seconds` and released; the microphone then completes with
    // `audio` (a WAV of the same length by default) and speech evidence.
    void dictate(double seconds, std::optional<QByteArray> audio = std::nullopt, InputMode mode = InputMode::dictation);
    // The last finish of the cycle.
    std::optional<DictationCycleOutcome> outcome() const { return state.dictationCycleFinalizer.terminalOutcome; }
};

}  // namespace ploxen::test
