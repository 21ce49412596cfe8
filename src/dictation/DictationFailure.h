#pragma once

// Why a dictation failed, in one short sentence for the user, and the pure decisions around it:
// which reason an error or a watchdog verdict gives, whether a failure may be retried
// automatically, and whether a retry from cached audio may start.

#include "speech/ProviderError.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace ploxen {

enum class DictationLifecycleStage;

// Raw values equal the case names; they appear in logs and in the runtime health file.
enum class DictationFailureReason {
    providerPreparing,
    providerInitializationTimedOut,
    transcriptionStalled,
    postProcessingStalled,
    providerFailure,
    transcriptionFailed,
};

QString toString(DictationFailureReason reason);
// Exactly the six raw values.
std::optional<DictationFailureReason> dictationFailureReasonFromString(const QString& raw);

namespace DictationFailureReasons {
// The sentence shown while an automatic retry is scheduled ("Still setting up. Retrying now.").
QString userMessage(DictationFailureReason reason);
// The sentence for a failure that will not be retried automatically: the retry banner and the
// final error. It never announces a retry that is not coming; the banner's "Retry" button offers
// one.
QString finalMessage(DictationFailureReason reason);
// A retry for these first waits for the provider: providerPreparing,
// providerInitializationTimedOut, providerFailure.
bool isProviderRelated(DictationFailureReason reason);
}  // namespace DictationFailureReasons

// An error as the dictation cycle receives it: from the provider registry, the managed cloud
// route, the task runtime or the network, or anything else, with its localised description.
class DictationError {
public:
    // Both managed cloud engines are unavailable.
    struct ManagedTranscriptionExhausted {
        friend bool operator==(const ManagedTranscriptionExhausted&, const ManagedTranscriptionExhausted&) = default;
    };
    // The asynchronous task was cancelled.
    struct TaskCancelled {
        friend bool operator==(const TaskCancelled&, const TaskCancelled&) = default;
    };
    // A network (URL-loading) error; `cancelled` marks the platform's cancellation code.
    struct NetworkFailure {
        bool cancelled = false;
        friend bool operator==(const NetworkFailure&, const NetworkFailure&) = default;
    };
    // The recognizer stopped responding mid-request and was replaced: the work stalled, it did
    // not fail on the audio.
    struct RecognizerStalled {
        friend bool operator==(const RecognizerStalled&, const RecognizerStalled&) = default;
    };
    struct Other {
        friend bool operator==(const Other&, const Other&) = default;
    };
    using Kind = std::variant<ProviderError, ManagedTranscriptionExhausted, TaskCancelled, NetworkFailure, RecognizerStalled, Other>;

    DictationError(ProviderError error) : kind_(std::move(error)) {}  // NOLINT: a provider error is one
    // The speech registry's error as the cycle classifies it.
    static DictationError from(const SpeechError& error);
    static DictationError managedTranscriptionExhausted(const QString& description);
    static DictationError taskCancelled();
    static DictationError network(const QString& description, bool cancelled = false);
    static DictationError recognizerStalled(const QString& description);
    static DictationError other(const QString& description);

    const Kind& kind() const { return kind_; }
    const ProviderError* providerError() const { return std::get_if<ProviderError>(&kind_); }
    QString localizedDescription() const;

    friend bool operator==(const DictationError&, const DictationError&) = default;

private:
    DictationError(Kind kind, QString description) : kind_(std::move(kind)), description_(std::move(description)) {}

    Kind kind_;
    QString description_;
};

namespace TranscriptionFailurePolicy {
// The task runtime's cancellation, or a network error carrying the cancellation code.
bool isCancellation(const DictationError& error);
// First match wins: the managed route already started → no; no error → yes; a cancellation → no;
// managed transcription exhausted → no; a provider error → its retry rule; anything else → yes.
bool allowsAutomaticRetry(bool managedRouteStarted, const std::optional<DictationError>& error);
}  // namespace TranscriptionFailurePolicy

namespace DictationFailureClassifier {
// The reason for an error or a processing-watchdog verdict, judged against the lifecycle stage at
// the moment of the failure. A watchdog reason wins over the error; a stalled recognizer counts as
// a stall, like the watchdog's.
DictationFailureReason classify(const std::optional<DictationError>& error, const std::optional<QString>& watchdogReason,
                                DictationLifecycleStage stage);
}  // namespace DictationFailureClassifier

// What to do with a failure the cycle may retry.
struct DictationRetryDecision {
    enum class Action {
        // Fail now: no retry allowed. Cancel the transcription task, stage failed; the banner only
        // when a job is pending.
        failWithoutRetry,
        // A retry would be allowed but there is no job to retry (a command recording): fail.
        failWithoutJob,
        // Retry the pending job once after `kRetryDelaySeconds`, first waiting for the provider
        // when `waitsForProvider`.
        retry,
        // The job had its one automatic retry: stage failed, banner, fail.
        failRetriesExhausted,
    };
    Action action = Action::failWithoutRetry;
    bool waitsForProvider = false;
    bool showsRetryBanner = false;

    static constexpr double kRetryDelaySeconds = 1.0;
    static constexpr int kMaximumAutomaticRetries = 1;

    // `managedRouteStarted`: the managed cloud route began for this cycle. `pendingJobRetryAttempt`:
    // the pending job's retry count, absent without a job.
    static DictationRetryDecision decide(DictationFailureReason reason, const std::optional<DictationError>& error,
                                         bool managedRouteStarted, std::optional<int> pendingJobRetryAttempt);

    friend bool operator==(const DictationRetryDecision&, const DictationRetryDecision&) = default;
};

// The error a final failure reports when the failure came without one.
DictationError finalFailureError(DictationFailureReason reason, const std::optional<DictationError>& error);

enum class HistoryRetryAdmissionDecision { start, rejectBusy, rejectMissingAudio };

namespace HistoryRetryAdmissionPolicy {
// Busy first (even without audio), then audio present → start, else missing audio.
HistoryRetryAdmissionDecision decide(bool hasCachedAudio, bool isRecording, bool isProcessing);
inline const QString kBusyToast = QStringLiteral("Finish the current recording before retrying.");
inline const QString kMissingAudioToast = QStringLiteral("Retry audio is no longer available.");
}  // namespace HistoryRetryAdmissionPolicy

// Texts of the failure and retry log lines.
namespace DictationFailureLogTexts {
// "Retryable dictation failure reason=<reason> attempt=<n>".
QString retryableFailure(DictationFailureReason reason, int retryAttempt);
// "Retry rejected while recording/processing audioFileId=<full UUID>".
QString retryRejectedBusy(const QUuid& audioFileId);
// "Retry failed: no cached audio for <first 8 characters>".
QString retryMissingAudio(const QUuid& audioFileId);
// "Retrying transcription for <first 8 characters> (<n> bytes)".
QString retryingTranscription(const QUuid& audioFileId, qint64 byteCount);
// "Transcription failed: <description>".
QString transcriptionFailed(const DictationError& error);
}  // namespace DictationFailureLogTexts

}  // namespace ploxen
