/*
 * Carries one dictation's processing results as immutable steps and turns them into records for
 * history. Each recording method copies the receiver, changes one field and returns the copy, so a
 * caller must keep the returned value or the change is lost. The record builders then read the
 * finished result, or just a rejection or failure reason when there is no result to read. The
 * trace is built from the request plus the stage names, which come from the keys of the recorded
 * durations.
 */
#include "dictation/DictationProcessingRequest.h"

#include "records/DictationProcessingRecord.h"

#include <algorithm>

namespace ploxen {

// `draft_` reads the transcript from `request_`, not from the moved-from parameter. This relies on
// `request_` being declared before `draft_`, since members are initialised in declaration order.
DictationProcessingResult::DictationProcessingResult(DictationProcessingRequest request)
    : request_(std::move(request)), draft_(TranscriptDraft::fromRawTranscript(request_.rawTranscript))
{
}

DictationProcessingResult DictationProcessingResult::recordingDraft(const TranscriptDraft& draft) const
{
    DictationProcessingResult copy = *this;
    copy.draft_ = draft;
    return copy;
}

DictationProcessingResult DictationProcessingResult::recordingStageDuration(const QString& name,
                                                                            qint64 milliseconds) const
{
    DictationProcessingResult copy = *this;
    // Inserting replaces and does not add up: 120 followed by 80 under one name leaves 80, and -5
    // is stored as 0. A stage that runs in several parts must be summed by the caller.
    copy.stageDurationsMs_.insert(name, std::max<qint64>(milliseconds, 0));
    return copy;
}

DictationProcessingResult DictationProcessingResult::recordingFallback(const QString& reason) const
{
    DictationProcessingResult copy = *this;
    // Starts from the receiver's list, so earlier reasons keep their places and a repeated one
    // adds nothing.
    copy.fallbackReasons_ = DictationProcessingFallbacks::adding(fallbackReasons_, reason);
    return copy;
}

namespace DictationProcessingRecords {

DictationProcessingRecord processed(const DictationProcessingResult& result,
                                    const std::optional<TranscriptSanityDecision>& sanityDecision,
                                    const std::optional<TextDeliveryResult>& deliveryResult,
                                    const std::optional<QString>& savedAudioFileName)
{
    const DictationProcessingRequest& request = result.request();
    // The durations serve twice, as times in the record and as stage names in the trace, so a
    // stage without a recorded duration does not appear in the trace.
    const DictationProcessingRecord record = DictationProcessingRecord::make({
        .route = request.routePlan.route,
        .backend = toString(request.transcriptionBackend),
        .stageDurationsMs = result.stageDurationsMs(),
        .fallbackReasons = result.fallbackReasons(),
        .audioSanityDecision = sanityDecision,
        .deliveryTargetBundleIdentifier = request.deliveryTargetBundleIdentifier,
        .deliveryResult = deliveryResult,
        .draft = result.draft(),
        .trace = DictationProcessingTrace::make(request, savedAudioFileName, result.stageDurationsMs().keys()),
    });
    // A route without a model pass delivers what the clean-up rules made of the transcript.
    return request.routePlan.requiresModelProcessing ? record : record.recordingNoTextModel();
}

DictationProcessingRecord sanityRejected(TranscriptSanityDecision decision, DictationProcessingBackend backend,
                                         const std::optional<QString>& deliveryTargetBundleIdentifier)
{
    // The decision is stored both as a typed value and as text among the fallbacks. Fields not
    // named here keep their defaults, which is why no draft or trace is set.
    return DictationProcessingRecord::make({
        .route = DictationProcessingRoute::other,
        .backend = toString(backend),
        .fallbackReasons = DictationProcessingFallbacks::adding({}, toString(decision)),
        .audioSanityDecision = decision,
        .deliveryTargetBundleIdentifier = deliveryTargetBundleIdentifier,
        .deliveryResult = TextDeliveryResult::blocked,
    });
}

DictationProcessingRecord recoverableFailure(const QString& telemetryReason,
                                             const std::optional<QString>& deliveryTargetBundleIdentifier)
{
    // The reason is always kept as a fallback, while the sanity decision is filled only if the
    // same text parses as one.
    return DictationProcessingRecord::make({
        .route = DictationProcessingRoute::other,
        .backend = DictationProcessingRecord::kBlockedBeforeDeliveryBackend,
        .fallbackReasons = DictationProcessingFallbacks::adding({}, telemetryReason),
        .audioSanityDecision = transcriptSanityDecisionFromString(telemetryReason),
        .deliveryTargetBundleIdentifier = deliveryTargetBundleIdentifier,
        .deliveryResult = TextDeliveryResult::blocked,
    });
}

}  // namespace DictationProcessingRecords

// Declared with the stored record; built here because it reads the request.
DictationProcessingTrace DictationProcessingTrace::make(const DictationProcessingRequest& request,
                                                        const std::optional<QString>& savedAudioFileName,
                                                        QStringList executedStages)
{
    DictationProcessingTrace trace;
    trace.transcriptionLanguage = request.transcriptionLanguage;
    // No language model has touched the text yet: the road that runs one names it once its answer
    // is kept (DictationProcessingRecord::recordingTextModel).
    trace.transcriptionProvider = request.transcriptionProvider;
    // This is the speech model, not the language model that may later rewrite the text.
    trace.transcriptionModelID = request.transcriptionModel;
    trace.postProcessingMode = CloudDictationPostProcessingModes::rawValue(request.cloudCleanupContext.postProcessingMode);
    trace.polishLevel = toString(request.polishRequest.level);
    trace.dictionaryMode = toString(request.polishRequest.dictionaryMode);
    trace.savedAudioFileName = savedAudioFileName;
    // The list is a by-value parameter, so sorting leaves the caller's list alone. The resulting
    // order is by text and says nothing about the order in which the stages ran.
    std::sort(executedStages.begin(), executedStages.end(), DictationProcessingTrace::textOrderLess);
    trace.executedStages = std::move(executedStages);
    return trace;
}

}  // namespace ploxen
