#include "dictation/PendingRecordingStart.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace ProviderReadinessPresentationPolicy {

bool mayApplyRecordingStart(const QUuid& requestID, const std::optional<QUuid>& pendingRecordingID, bool isRecording)
{
    return !isRecording && pendingRecordingID && *pendingRecordingID == requestID;
}

bool mayApplyDictation(const DictationCycleID& cycleID, const std::optional<DictationCycleID>& currentCycleID,
                       DictationLifecycleStage stage)
{
    return currentCycleID && *currentCycleID == cycleID && stage == DictationLifecycleStage::waitingForProvider;
}

bool mayApply(const ProviderReadinessPresentationOwner& owner, const std::optional<QUuid>& pendingRecordingID,
              const std::optional<DictationCycleID>& currentCycleID, DictationLifecycleStage dictationStage,
              bool isRecording)
{
    if (const QUuid* requestID = owner.recordingStartID())
        return mayApplyRecordingStart(*requestID, pendingRecordingID, isRecording);
    return mayApplyDictation(*owner.dictationCycleID(), currentCycleID, dictationStage);
}

}  // namespace ProviderReadinessPresentationPolicy

namespace PendingRecordingStartPolicy {

PendingRecordingStartResumption resumption(const QUuid& requestID, const std::optional<QUuid>& pendingID,
                                           bool isWakeWordTrigger, bool locked, bool isHotkeyDown)
{
    if (!pendingID || *pendingID != requestID)
        return PendingRecordingStartResumption::ignore;
    if (!isWakeWordTrigger && !locked && !isHotkeyDown)
        return PendingRecordingStartResumption::cancelKeyReleased;
    return PendingRecordingStartResumption::start;
}

bool failureApplies(const QUuid& requestID, const std::optional<QUuid>& pendingID)
{
    return pendingID && *pendingID == requestID;
}

bool cancellationResetsOverlay(bool isRecording, bool hotkeyManagerIsProcessing)
{
    return !isRecording && !hotkeyManagerIsProcessing;
}

QString cancelledLogText(const QString& reason) { return QStringLiteral("Pending recording start cancelled: ") + reason; }

QString queuedLogText(const QString& mode, const QString& trigger, const QString& selectedProvider,
                      const QString& effectiveProvider, const QString& statusText)
{
    // Joined piece by piece: arg() would expand a '%1' inside a provider's status text.
    return QStringLiteral("startRecording queued | reason=provider_not_ready mode=") + mode
        + QStringLiteral(" trigger=") + trigger + QStringLiteral(" selected=") + selectedProvider
        + QStringLiteral(" effective=") + effectiveProvider + QStringLiteral(" status=") + statusText;
}

QString warmupCompletedLogText(const QString& effectiveProvider, const QString& statusText)
{
    return QStringLiteral("Background transcription warmup completed: ") + effectiveProvider + QStringLiteral(" (")
        + statusText + QLatin1Char(')');
}

QString warmupFailedLogText(const QString& description)
{
    return QStringLiteral("Background transcription warmup failed: ") + description;
}

bool startWouldDownloadDuringSetup(const EffectiveSTTProviderSnapshot& snapshot, bool hasCompletedOnboarding, bool setupOnScreen)
{
    return !hasCompletedOnboarding && setupOnScreen && snapshot.usesAdminSonvale && !snapshot.parakeetCachePresent
        && !snapshot.status.isUsable() && !snapshot.status.isPreparing();
}

std::optional<LocalTranscriptionSetupSnapshot> failedLocalSetup(const EffectiveSTTProviderSnapshot& snapshot)
{
    const STTProviderStatus::Kind kind = snapshot.status.kind();
    if (!snapshot.usesAdminSonvale || (kind != STTProviderStatus::Kind::error && kind != STTProviderStatus::Kind::unavailable))
        return std::nullopt;
    LocalTranscriptionSetupSnapshot setup;
    setup.state = LocalTranscriptionSetupState::failed(snapshot.status.text());
    setup.cachePresent = snapshot.parakeetCachePresent;
    return setup;
}

QString waitingPillText(const EffectiveSTTProviderSnapshot& snapshot)
{
    if (!failedLocalSetup(snapshot))
        return snapshot.loadingPillText();
    // As the new attempt begins: with the files on disk it loads them, else it downloads.
    EffectiveSTTProviderSnapshot retrying = snapshot;
    retrying.status = snapshot.parakeetCachePresent ? STTProviderStatus::cached() : STTProviderStatus::downloading(0);
    return retrying.loadingPillText();
}

QString failedLocalSetupPillText(const LocalTranscriptionSetupSnapshot& setup)
{
    return setup.cachePresent ? QStringLiteral("Speech model failed to load") : QStringLiteral("Speech model download failed");
}

QString localSetupFailedLogText(const QString& reason)
{
    return QStringLiteral("Local transcription setup failed: ") + reason;
}

}  // namespace PendingRecordingStartPolicy

bool ModelReloadFlag::tryAcquire(Date now)
{
    if (inProgress_)
        return false;
    inProgress_ = true;
    lastAttemptAt_ = now;
    return true;
}

void ModelReloadFlag::release(bool owned)
{
    if (owned)
        inProgress_ = false;
}

namespace {

constexpr std::array<std::pair<RuntimeHealthTranscriptionState, const char*>, 5> kHealthStates{
    {{RuntimeHealthTranscriptionState::ready, "ready"},
     {RuntimeHealthTranscriptionState::loading, "loading"},
     {RuntimeHealthTranscriptionState::recording, "recording"},
     {RuntimeHealthTranscriptionState::processing, "processing"},
     {RuntimeHealthTranscriptionState::error, "error"}}};

}  // namespace

QString toString(RuntimeHealthTranscriptionState state) { return rawValue(kHealthStates, state); }

namespace RuntimeHealthTranscription {

RuntimeHealthTranscriptionState resolve(const RuntimeTranscriptionInputs& inputs, Date now)
{
    if (inputs.isRecording)
        return RuntimeHealthTranscriptionState::recording;
    if (inputs.hotkeyManagerIsProcessing)
        return RuntimeHealthTranscriptionState::processing;
    if (inputs.hasPendingRecordingStart || inputs.providerHealth == EffectiveProviderHealth::preparing)
        return RuntimeHealthTranscriptionState::loading;
    if (inputs.providerHealth == EffectiveProviderHealth::error)
        return RuntimeHealthTranscriptionState::error;
    if (!inputs.lastTranscriptionFailureAt)
        return RuntimeHealthTranscriptionState::ready;
    // A failure stamped after `now` (a clock set back) still counts as recent.
    return now.secondsSince(*inputs.lastTranscriptionFailureAt) <= kFailureWindowSeconds
        ? RuntimeHealthTranscriptionState::error
        : RuntimeHealthTranscriptionState::ready;
}

}  // namespace RuntimeHealthTranscription

}  // namespace ploxen
