#include "dictation/DictationFailure.h"

#include "dictation/DictationLifecycleStage.h"
#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

constexpr std::array<std::pair<DictationFailureReason, const char*>, 6> kReasons{
    {{DictationFailureReason::providerPreparing, "providerPreparing"},
     {DictationFailureReason::providerInitializationTimedOut, "providerInitializationTimedOut"},
     {DictationFailureReason::transcriptionStalled, "transcriptionStalled"},
     {DictationFailureReason::postProcessingStalled, "postProcessingStalled"},
     {DictationFailureReason::providerFailure, "providerFailure"},
     {DictationFailureReason::transcriptionFailed, "transcriptionFailed"}}};

template <typename T>
bool holds(const DictationError& error)
{
    return std::holds_alternative<T>(error.kind());
}

}  // namespace

QString toString(DictationFailureReason reason) { return rawValue(kReasons, reason); }

std::optional<DictationFailureReason> dictationFailureReasonFromString(const QString& raw)
{
    return caseForRawValue(kReasons, raw);
}

namespace DictationFailureReasons {

QString userMessage(DictationFailureReason reason)
{
    switch (reason) {
    case DictationFailureReason::providerPreparing:
    case DictationFailureReason::providerInitializationTimedOut:
        return QStringLiteral("Still setting up. Retrying now.");
    case DictationFailureReason::transcriptionStalled:
    case DictationFailureReason::postProcessingStalled:
        return QStringLiteral("That took too long. Retrying.");
    case DictationFailureReason::providerFailure:
    case DictationFailureReason::transcriptionFailed:
        return QStringLiteral("Couldn't catch that. Retry");
    }
    return {};
}

QString finalMessage(DictationFailureReason reason)
{
    switch (reason) {
    case DictationFailureReason::providerPreparing:
    case DictationFailureReason::providerInitializationTimedOut:
        return QStringLiteral("Still setting up.");
    case DictationFailureReason::transcriptionStalled:
    case DictationFailureReason::postProcessingStalled:
        return QStringLiteral("That took too long.");
    case DictationFailureReason::providerFailure:
    case DictationFailureReason::transcriptionFailed:
        return userMessage(reason);
    }
    return {};
}

bool isProviderRelated(DictationFailureReason reason)
{
    return reason == DictationFailureReason::providerPreparing
        || reason == DictationFailureReason::providerInitializationTimedOut
        || reason == DictationFailureReason::providerFailure;
}

}  // namespace DictationFailureReasons

DictationError DictationError::from(const SpeechError& error)
{
    if (const ProviderError* provider = error.providerError())
        return *provider;
    switch (error.kind()) {
    case SpeechError::Kind::cancelled:
        return taskCancelled();
    case SpeechError::Kind::network:
        return network(error.localizedDescription(), error.isCancellation());
    case SpeechError::Kind::managedExhausted:
        return managedTranscriptionExhausted(error.localizedDescription());
    case SpeechError::Kind::stalled:
        return recognizerStalled(error.localizedDescription());
    case SpeechError::Kind::provider:
    case SpeechError::Kind::preparationTimeout:
    case SpeechError::Kind::other:
        break;
    }
    return other(error.localizedDescription());
}

DictationError DictationError::managedTranscriptionExhausted(const QString& description)
{
    return {ManagedTranscriptionExhausted{}, description};
}

DictationError DictationError::taskCancelled() { return {TaskCancelled{}, QStringLiteral("The task was cancelled.")}; }

DictationError DictationError::network(const QString& description, bool cancelled)
{
    return {NetworkFailure{cancelled}, description};
}

DictationError DictationError::recognizerStalled(const QString& description) { return {RecognizerStalled{}, description}; }

DictationError DictationError::other(const QString& description) { return {Other{}, description}; }

QString DictationError::localizedDescription() const
{
    if (const ProviderError* provider = providerError())
        return provider->description();
    return description_;
}

namespace TranscriptionFailurePolicy {

bool isCancellation(const DictationError& error)
{
    if (holds<DictationError::TaskCancelled>(error))
        return true;
    const auto* network = std::get_if<DictationError::NetworkFailure>(&error.kind());
    return network && network->cancelled;
}

bool allowsAutomaticRetry(bool managedRouteStarted, const std::optional<DictationError>& error)
{
    if (managedRouteStarted)
        return false;
    if (!error)
        return true;
    if (isCancellation(*error))
        return false;
    if (holds<DictationError::ManagedTranscriptionExhausted>(*error))
        return false;
    if (const ProviderError* provider = error->providerError())
        return provider->isRetryableWithoutProviderChange();
    return true;
}

}  // namespace TranscriptionFailurePolicy

namespace DictationFailureClassifier {

DictationFailureReason classify(const std::optional<DictationError>& error, const std::optional<QString>& watchdogReason,
                                DictationLifecycleStage stage)
{
    const auto stalled = [stage] {
        return stage == DictationLifecycleStage::postProcessing ? DictationFailureReason::postProcessingStalled
                                                                 : DictationFailureReason::transcriptionStalled;
    };
    if (watchdogReason) {
        const QString lowered = watchdogReason->toLower();
        if (lowered.contains(QStringLiteral("stalled")))
            return stalled();
        if (lowered.contains(QStringLiteral("max wall time")))
            return stage == DictationLifecycleStage::waitingForProvider
                ? DictationFailureReason::providerInitializationTimedOut
                : DictationFailureReason::postProcessingStalled;
    }
    if (!error)
        return DictationFailureReason::transcriptionFailed;
    if (holds<DictationError::RecognizerStalled>(*error))
        return stalled();
    const ProviderError* provider = error->providerError();
    if (!provider)
        return DictationFailureReason::transcriptionFailed;
    if (provider->kind() == ProviderError::Kind::providerNotReady
        || provider->kind() == ProviderError::Kind::providerStillPreparing)
        return stage == DictationLifecycleStage::waitingForProvider ? DictationFailureReason::providerPreparing
                                                                     : DictationFailureReason::providerFailure;
    return DictationFailureReason::providerFailure;
}

}  // namespace DictationFailureClassifier

DictationRetryDecision DictationRetryDecision::decide(DictationFailureReason reason,
                                                      const std::optional<DictationError>& error,
                                                      bool managedRouteStarted,
                                                      std::optional<int> pendingJobRetryAttempt)
{
    const bool hasJob = pendingJobRetryAttempt.has_value();
    if (!TranscriptionFailurePolicy::allowsAutomaticRetry(managedRouteStarted, error))
        return {.action = Action::failWithoutRetry, .waitsForProvider = false, .showsRetryBanner = hasJob};
    if (!hasJob)
        return {.action = Action::failWithoutJob};
    if (*pendingJobRetryAttempt < kMaximumAutomaticRetries)
        return {.action = Action::retry, .waitsForProvider = DictationFailureReasons::isProviderRelated(reason)};
    return {.action = Action::failRetriesExhausted, .waitsForProvider = false, .showsRetryBanner = true};
}

DictationError finalFailureError(DictationFailureReason reason, const std::optional<DictationError>& error)
{
    if (error)
        return *error;
    return ProviderError::transcriptionFailed(DictationFailureReasons::finalMessage(reason));
}

namespace HistoryRetryAdmissionPolicy {

HistoryRetryAdmissionDecision decide(bool hasCachedAudio, bool isRecording, bool isProcessing)
{
    if (isRecording || isProcessing)
        return HistoryRetryAdmissionDecision::rejectBusy;
    return hasCachedAudio ? HistoryRetryAdmissionDecision::start : HistoryRetryAdmissionDecision::rejectMissingAudio;
}

}  // namespace HistoryRetryAdmissionPolicy

namespace DictationFailureLogTexts {

namespace {

// Retry-cache ids appear in logs as the canonical upper-case form (or its first 8 characters).
QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace

QString retryableFailure(DictationFailureReason reason, int retryAttempt)
{
    return QStringLiteral("Retryable dictation failure reason=%1 attempt=%2").arg(toString(reason)).arg(retryAttempt);
}

QString retryRejectedBusy(const QUuid& audioFileId)
{
    return QStringLiteral("Retry rejected while recording/processing audioFileId=") + idText(audioFileId);
}

QString retryMissingAudio(const QUuid& audioFileId)
{
    return QStringLiteral("Retry failed: no cached audio for ") + idText(audioFileId).left(8);
}

QString retryingTranscription(const QUuid& audioFileId, qint64 byteCount)
{
    return QStringLiteral("Retrying transcription for %1 (%2 bytes)").arg(idText(audioFileId).left(8)).arg(byteCount);
}

QString transcriptionFailed(const DictationError& error)
{
    return QStringLiteral("Transcription failed: ") + error.localizedDescription();
}

}  // namespace DictationFailureLogTexts

}  // namespace ploxen
