#pragma once

// A recording start that waits for the speech provider, and the pure decisions around it: whether a
// late readiness progress text may still be shown, what happens when the provider's wait ends, who
// owns the provider warm-up flag, and the transcription state the runtime health file reports.

#include "dictation/DictationCycle.h"
#include "dictation/DictationLifecycleStage.h"
#include "platform/Date.h"
#include "speech/TranscriptionSnapshots.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace ploxen {

// The application delegate uses it with its input mode and recording trigger source. Every field
// is set once, when the start is queued.
template <typename Mode, typename Trigger>
struct PendingRecordingStart {
    QUuid id;  // a fresh random UUID per queued start
    bool locked = false;
    Mode mode{};
    Trigger trigger{};
    Date requestedAt;
    QString reason;  // the waiting provider's loading-pill text

    friend bool operator==(const PendingRecordingStart&, const PendingRecordingStart&) = default;
};

// Who waits for a provider warm-up whose progress may be shown.
class ProviderReadinessPresentationOwner {
public:
    static ProviderReadinessPresentationOwner recordingStart(const QUuid& requestID) { return {requestID}; }
    static ProviderReadinessPresentationOwner dictation(const DictationCycleID& cycleID) { return {cycleID}; }

    const QUuid* recordingStartID() const { return std::get_if<QUuid>(&value_); }
    const DictationCycleID* dictationCycleID() const { return std::get_if<DictationCycleID>(&value_); }

    friend bool operator==(const ProviderReadinessPresentationOwner&, const ProviderReadinessPresentationOwner&) = default;

private:
    ProviderReadinessPresentationOwner(std::variant<QUuid, DictationCycleID> value) : value_(std::move(value)) {}
    std::variant<QUuid, DictationCycleID> value_;
};

namespace ProviderReadinessPresentationPolicy {
// Never while recording; otherwise only while the pending start is this request.
bool mayApplyRecordingStart(const QUuid& requestID, const std::optional<QUuid>& pendingRecordingID, bool isRecording);
// Only while `cycleID` is the current cycle and the stage is still waitingForProvider.
bool mayApplyDictation(const DictationCycleID& cycleID, const std::optional<DictationCycleID>& currentCycleID,
                       DictationLifecycleStage stage);
bool mayApply(const ProviderReadinessPresentationOwner& owner, const std::optional<QUuid>& pendingRecordingID,
              const std::optional<DictationCycleID>& currentCycleID, DictationLifecycleStage dictationStage,
              bool isRecording);
}  // namespace ProviderReadinessPresentationPolicy

// What the waiting task does once the provider registry answered with a usable provider.
enum class PendingRecordingStartResumption {
    ignore,            // the start was cancelled or replaced meanwhile
    cancelKeyReleased, // a plain key start whose key is no longer held: cancel it
    start,             // clear the pending start, then start the recording
};

namespace PendingRecordingStartPolicy {
inline const QString kKeyReleasedReason = QStringLiteral("hotkey_released_before_ready");
inline const QString kStillSettingUpNotice = QStringLiteral("Still setting up");
inline constexpr double kStillSettingUpNoticeSeconds = 1.8;

// `pendingID`: the id of the start pending now (none when none is). A wake-phrase start and a
// locked start go ahead without a held key.
PendingRecordingStartResumption resumption(const QUuid& requestID, const std::optional<QUuid>& pendingID,
                                           bool isWakeWordTrigger, bool locked, bool isHotkeyDown);
// A failed wait reports its failure only while its start is still the pending one.
bool failureApplies(const QUuid& requestID, const std::optional<QUuid>& pendingID);
// Reset the overlay to the mini pill on cancellation only when nothing else owns it.
bool cancellationResetsOverlay(bool isRecording, bool hotkeyManagerIsProcessing);
// "Pending recording start cancelled: <reason>".
QString cancelledLogText(const QString& reason);
// "startRecording queued | reason=provider_not_ready mode=<mode> trigger=<trigger> selected=<raw>
// effective=<id> status=<text>".
QString queuedLogText(const QString& mode, const QString& trigger, const QString& selectedProvider,
                      const QString& effectiveProvider, const QString& statusText);
// "Background transcription warmup completed: <provider id> (<status text>)".
QString warmupCompletedLogText(const QString& effectiveProvider, const QString& statusText);
// "Background transcription warmup failed: <description>".
QString warmupFailedLogText(const QString& description);

// While the first-run setup is on screen, its engine step alone starts the speech model's
// download (it says "Nothing downloads until you press a model's download button."): a start that
// would be the one to fetch the on-device recognizer's files is refused with the short notice
// instead of queued. Files on disk may load, a preparation under way may be waited for, other
// providers are waited for as usual, and a setup the user closed promises nothing.
bool startWouldDownloadDuringSetup(const EffectiveSTTProviderSnapshot& snapshot, bool hasCompletedOnboarding, bool setupOnScreen);

// A failed on-device setup (its model could not be downloaded or loaded) is shown as what it is:
// the pill names the failure and the banner gives the reason with a retry, for this long.
inline const QString kRetryLocalSetupTitle = QStringLiteral("Retry");
inline constexpr double kLocalSetupFailureSeconds = 10.0;
// The failed setup of the on-device recognizer a dictation would use (its title and its reason);
// none when the recognizer in use is another one or has not failed.
std::optional<LocalTranscriptionSetupSnapshot> failedLocalSetup(const EffectiveSTTProviderSnapshot& snapshot);
// The pill text while a start waits for the provider. Waiting after a failed on-device setup is a
// new attempt, so it reads as the download starting, not as the old failure.
QString waitingPillText(const EffectiveSTTProviderSnapshot& snapshot);
// The pill's words for a failed setup, short enough for the pill's toast: the download failed, or
// the files on disk failed to load.
QString failedLocalSetupPillText(const LocalTranscriptionSetupSnapshot& setup);
// "Local transcription setup failed: <reason>".
QString localSetupFailedLogText(const QString& reason);
}  // namespace PendingRecordingStartPolicy

// At most one provider warm-up runs from the recording path. Whoever sets the flag owns it and
// only the owner releases it, so a start queued during a background warm-up neither takes nor
// clears the warm-up's flag.
class ModelReloadFlag {
public:
    // True when the flag was free and is now taken by the caller; stamps the attempt time.
    bool tryAcquire(Date now);
    // Releases only for the owner (`owned` is what tryAcquire answered).
    void release(bool owned);

    bool isModelReloadInProgress() const { return inProgress_; }
    const std::optional<Date>& lastModelReloadAttemptAt() const { return lastAttemptAt_; }

private:
    bool inProgress_ = false;
    std::optional<Date> lastAttemptAt_;
};

// The transcription state of the runtime health file.
enum class RuntimeHealthTranscriptionState { ready, loading, recording, processing, error };

QString toString(RuntimeHealthTranscriptionState state);

// The effective provider's status, as far as the health summary cares.
enum class EffectiveProviderHealth { usable, preparing, error, otherwise };

struct RuntimeTranscriptionInputs {
    bool isRecording = false;
    bool hotkeyManagerIsProcessing = false;
    bool hasPendingRecordingStart = false;
    EffectiveProviderHealth providerHealth = EffectiveProviderHealth::usable;
    std::optional<Date> lastTranscriptionFailureAt {};
};

namespace RuntimeHealthTranscription {
// A failure keeps the health summary at `error` for this long.
inline constexpr double kFailureWindowSeconds = 20.0;
// First match wins: recording, processing, a pending start (loading), a preparing provider
// (loading), a provider in error, no failure ever (ready), a failure at most 20 s before `now`
// (error), else ready.
RuntimeHealthTranscriptionState resolve(const RuntimeTranscriptionInputs& inputs, Date now);
}  // namespace RuntimeHealthTranscription

// The runtime health file's triggers written along a pending start and a warm-up.
namespace RuntimeHealthTriggers {
inline const QString kPendingRecordingQueued = QStringLiteral("pendingRecordingQueued");
inline const QString kPendingRecordingFailed = QStringLiteral("pendingRecordingFailed");
inline const QString kPendingRecordingWarmupFinished = QStringLiteral("pendingRecordingWarmupFinished");
inline const QString kPendingRecordingCancelled = QStringLiteral("pendingRecordingCancelled");
inline const QString kTranscriptionWarmupQueued = QStringLiteral("transcriptionWarmupQueued");
inline const QString kTranscriptionWarmupReady = QStringLiteral("transcriptionWarmupReady");
inline const QString kTranscriptionWarmupFailed = QStringLiteral("transcriptionWarmupFailed");
}  // namespace RuntimeHealthTriggers

}  // namespace ploxen
