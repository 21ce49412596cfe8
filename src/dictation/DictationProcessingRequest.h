#pragma once

// What the post-processing of one dictation knows when it starts (the request, never changed once
// built) and what processing did (the result: current draft, milliseconds per named stage, the
// fallbacks taken). Every recording operation returns a new value and leaves the receiver as it
// was.

#include "records/CloudTextPreset.h"
#include "input/capture/CursorContextSnapshot.h"
#include "dictation/DictationCycle.h"
#include "records/DictationProcessingRoute.h"
#include "records/PolishRequest.h"
#include "records/TranscriptDraft.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

// The inputs of a possible cloud clean-up call.
struct CloudDictationCleanupExecutionContext {
    CloudDictationPostProcessingMode postProcessingMode = CloudDictationPostProcessingMode::balanced;
    CloudTextPreset cloudTextPreset = CloudTextPreset::openAIManagedGPT54Mini;
    bool isAdminAccount = false;
    CloudDictationCleanupInputLane inputLane = CloudDictationCleanupInputLane::current;
    bool shouldAttachCursorContext = false;
    bool hasCloudConfiguration = false;
    QList<CloudTextChatConfiguration> selectedCloudConfigurations;
    std::optional<CursorContextSnapshot> cursorContext;

    friend bool operator==(const CloudDictationCleanupExecutionContext&,
                           const CloudDictationCleanupExecutionContext&) = default;
};

struct DictationProcessingRequest {
    std::optional<DictationCycleID> cycleID;
    QString rawTranscript;
    std::optional<QString> transcriptionLanguage;
    DictationRoutePlan routePlan;
    DictationProcessingBackend transcriptionBackend = DictationProcessingBackend::local;
    // The speech provider and model the transcription result names.
    std::optional<QString> transcriptionProvider;
    std::optional<QString> transcriptionModel;
    std::optional<QString> deliveryTargetBundleIdentifier;
    bool autoInject = false;
    bool useLocalLLM = false;
    // Whether the selected local model's files were there when the dictation ran.
    bool selectedLocalModelDownloaded = false;
    CloudDictationCleanupExecutionContext cloudCleanupContext;
    PolishRequest polishRequest;

    friend bool operator==(const DictationProcessingRequest&, const DictationProcessingRequest&) = default;
};

// Stage names and fallback reasons are the callers' free text (snake_case by convention) and reach
// the stored record unchanged.
class DictationProcessingResult {
public:
    // A draft with all four stages equal to the request's transcript, no stage times, no fallbacks.
    explicit DictationProcessingResult(DictationProcessingRequest request);

    const DictationProcessingRequest& request() const { return request_; }
    const TranscriptDraft& draft() const { return draft_; }
    // Milliseconds per stage name; never negative.
    const QMap<QString, qint64>& stageDurationsMs() const { return stageDurationsMs_; }
    // Trimmed, non-empty, unique, in the order first recorded.
    const QStringList& fallbackReasons() const { return fallbackReasons_; }

    DictationProcessingResult recordingDraft(const TranscriptDraft& draft) const;
    // A negative duration is stored as 0; the name is taken exactly as given (untrimmed, may be
    // empty) and replaces an earlier value of that name.
    DictationProcessingResult recordingStageDuration(const QString& name, qint64 milliseconds) const;
    // Trims the reason; an empty or already recorded (exact, case-sensitive) reason changes
    // nothing, any other is appended.
    DictationProcessingResult recordingFallback(const QString& reason) const;

    friend bool operator==(const DictationProcessingResult&, const DictationProcessingResult&) = default;

private:
    DictationProcessingRequest request_;
    TranscriptDraft draft_;
    QMap<QString, qint64> stageDurationsMs_;
    QStringList fallbackReasons_;
};

struct DictationProcessingRecord;
enum class TextDeliveryResult;
enum class TranscriptSanityDecision;

// The stored records the cycle builds when a dictation reaches history.
namespace DictationProcessingRecords {
// A processed dictation: the request's route, backend and delivery target; the result's stage
// times, fallbacks and draft; a trace of the request with the saved recording's file name and the
// result's stage names.
DictationProcessingRecord processed(const DictationProcessingResult& result,
                                    const std::optional<TranscriptSanityDecision>& sanityDecision,
                                    const std::optional<TextDeliveryResult>& deliveryResult,
                                    const std::optional<QString>& savedAudioFileName);
// A transcript the sanity check rejected while no audio file was saved: route other, the
// decision as the only fallback, delivery blocked, no texts, no trace.
DictationProcessingRecord sanityRejected(TranscriptSanityDecision decision, DictationProcessingBackend backend,
                                         const std::optional<QString>& deliveryTargetBundleIdentifier);
// A failure shown as recoverable: backend "blocked_before_delivery", the telemetry reason as the
// only fallback and, when it is one, as the sanity decision; delivery blocked.
DictationProcessingRecord recoverableFailure(const QString& telemetryReason,
                                             const std::optional<QString>& deliveryTargetBundleIdentifier);
}  // namespace DictationProcessingRecords

}  // namespace ploxen
