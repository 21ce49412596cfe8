#pragma once

// The live preview of a dictation: while the user dictates it transcribes all audio recorded so
// far every 0.55 s, cleans and merges the partial transcript with what is already shown, presents
// it on the overlay and, where a target allows, writes it in as a provisional text that the final
// result later commits or removes. After release the final transcription's partial results take
// the same road. A thought-aware cue stops the presenting and rolls back what was written.
//
// Main thread only. One instance lives as long as the application; every effect goes through its
// Operations, so its timing, merging and patch logic runs without the application.
//
// A written preview stays with the target kind it was first written to (one of the application's
// own inputs, or an external application): its removal goes to that kind, and a preview is not
// continued in a target of the other kind, so keystrokes meant for one never reach the other.

#include "records/PloxenTextInjectionMode.h"
#include "records/DictationLivePreviewTranscript.h"
#include "dictation/completion/LivePreviewServices.h"
#include "dictation/completion/SonvaleLivePreviewMetrics.h"
#include "dictation/completion/StreamingPreviewPatchCalculator.h"
#include "platform/CancellationToken.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class DictationPresentationCoordinator {
public:
    static constexpr int patchWindow = 220;
    static constexpr int patchDeleteLimit = 220;
    static constexpr int patchInsertLimit = 220;
    static constexpr int smallTailDeleteLimit = 32;
    static constexpr int smallTailInsertLimit = 80;
    static constexpr int smallTailPrefixMinimum = 3;
    static constexpr int largeTailPrefixMinimum = 8;
    static constexpr double injectionThrottleSeconds = 0.38;
    static constexpr double livePreviewIntervalSeconds = 0.55;

    // Every member must be set; all are called on the main thread.
    struct Operations {
        std::function<bool()> shouldRunLivePreview;
        std::function<bool()> shouldInjectLivePreview;
        std::function<bool()> shouldInjectPostReleasePreview;
        std::function<bool()> shouldPresentPostReleasePreview;
        std::function<bool()> isRecording;
        std::function<QString()> currentLanguage;
        // A WAV snapshot of everything recorded so far; none while too little has been recorded.
        std::function<std::optional<QByteArray>()> capturePreviewAudio;
        // Transcribes one snapshot. The token is cancelled when the preview stops; the task then
        // ends soon with a cancellation. Errors come back as values; an exception escaping the
        // task counts as a failure named by its type.
        std::function<QCoro::Task<LivePreviewTranscription>(QByteArray audio, CancellationToken token)>
            transcribePreview;
        std::function<void(const QString& text, float progress)> presentPartial;
        // True when the text reached its target (TextDeliveryDispositions::reachedTarget). The
        // application delivers with the external delivery policy provisionalPreview.
        std::function<bool(const QString& text, PloxenTextInjectionMode mode,
                           const std::optional<QString>& previousPreviewText)>
            injectPreview;
        std::function<bool()> isInAppTargetActive;
        std::function<void(const QString& previousText)> clearInAppPreview;
        std::function<bool(int count)> deleteExternalCharacters;
        std::function<void()> undoExternalInjection;
    };

    explicit DictationPresentationCoordinator(Operations operations, Scheduler& scheduler = Scheduler::main(),
                                              LivePreviewServices services = LivePreviewServices::standalone());
    ~DictationPresentationCoordinator();
    DictationPresentationCoordinator(const DictationPresentationCoordinator&) = delete;
    DictationPresentationCoordinator& operator=(const DictationPresentationCoordinator&) = delete;

    // A recording starts: drops the staged metrics, forgets the written preview, lifts the
    // thought-aware suppression and resets the mode and tick counters.
    void beginCycle();
    // The operations it was made with, for tests of their bindings.
    const Operations& operationsForTesting() const { return ops_; }
    // Arms the preview: ticks start after the delay (at once for 0 or less).
    void startLivePreviewIfNeeded(double initialDelaySeconds);
    // Returns the preview to idle; every outstanding timer action and tick result is dropped.
    // "stop_recording" (the trigger was released) also stages the recording's metrics.
    void stopLivePreview(const QString& reason);
    void handlePostReleasePartialResult(const QString& partialText, float progress);
    // Removes a written preview from its target and forgets it.
    void rollbackPreviewIfNeeded(const QString& reason);
    // Forgets the written preview without touching the target (the final text replaced it).
    void resetPreviewState();

    bool didInjectPreview() const { return didInjectPreview_; }
    const QString& lastInjectedPreviewText() const { return lastInjectedPreviewText_; }
    // Characters of preview text standing in an external application (0 for in-app previews).
    int externalPatchCount() const { return externalPatchCount_; }
    SonvalePreviewMode previewMode() const { return previewMode_; }
    bool isSuppressedForThoughtAwareDictation() const { return suppressForThoughtAwareDictation_; }
    int previewTicksStarted() const { return previewTicksStarted_; }

    // The text to show for a partial transcript: sanitised, then merged with the preview already
    // written so that a recogniser that drops or rewrites a tail does not shrink it. None when
    // nothing is left to show.
    std::optional<QString> stabilizedPreviewText(const QString& text, const QString& languageHint) const;

    static QString sanitizedStreamingPreviewText(const QString& text, const QString& languageHint,
                                                 const PunctuationReplacer& replacePunctuation = {});
    // "de", "en" or "auto".
    static QString sanitizeStreamingLanguage(const QString& language);
    // The recogniser's own progress lines ("Preparing local Parakeet…"), which are not speech.
    static bool isProviderStatusText(const QString& text);
    // The longest suffix of `a` that is also a prefix of `b`, in user-perceived characters.
    static int longestSuffixPrefixOverlap(const QString& a, const QString& b);
    static bool isAcceptablePatch(const StreamingPreviewPatchCalculator::Patch& patch);
    static SonvaleLivePreviewMetrics makeLivePreviewMetrics(SonvalePreviewMode mode, int ticksStarted,
                                                            int ticksCompleted, int ticksFailed, bool tickInFlight);

    // Test hooks: one tick of the current generation at once; the ticks activated as the
    // start-delay timer would; the loop's counters.
    struct LivePreviewTickState {
        int generation = 0;
        bool isTickInFlight = false;
        int ticksCompleted = 0;
        int ticksFailed = 0;
    };
    void runCurrentLivePreviewTickForTesting();
    void activateLivePreviewTicksForTesting(int generation);
    LivePreviewTickState livePreviewTickStateForTesting() const;

private:
    enum class PreviewTarget { none, inApp, external };

    void activateLivePreviewTicks(int generation);
    void scheduleTick(int generation, SteadyTime due);
    void runLivePreviewTick(int generation);
    static QCoro::Task<void> transcribeTick(DictationPresentationCoordinator* self, std::weak_ptr<int> lifetime,
                                            int generation, QByteArray audio, CancellationToken token);
    void completeLivePreviewTick(int generation, const LivePreviewTranscription& outcome);
    void finishLivePreviewTick(int generation);
    void suppressForThoughtAwareCue();
    void applyPreviewInjectionIfNeeded(const QString& text);
    void applyExternalPatch(const QString& text, SteadyTime now);
    void recordInjection(const QString& text, SteadyTime at, PreviewTarget target);
    void forgetInjectedPreview();

    Operations ops_;
    Scheduler& scheduler_;
    LivePreviewServices services_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);

    TimerHandle timer_;
    std::optional<CancellationToken> task_;
    bool isTickInFlight_ = false;
    int generation_ = 0;
    std::optional<SteadyTime> lastInjectionAt_;
    int externalPatchCount_ = 0;
    bool suppressForThoughtAwareDictation_ = false;
    SonvalePreviewMode previewMode_ = SonvalePreviewMode::off;
    int previewTicksStarted_ = 0;
    int previewTicksCompleted_ = 0;
    int previewTicksFailed_ = 0;
    bool didInjectPreview_ = false;
    QString lastInjectedPreviewText_;
    PreviewTarget previewTarget_ = PreviewTarget::none;
};

}  // namespace ploxen
