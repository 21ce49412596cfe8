#pragma once

// The clean-up execution of one dictation: its input, its result, its failure, and the service
// that runs it. The service's clean-up roads (text polisher, model passes) are reached only
// through `DictationProcessingService`; until they exist, `makeDefault()` gives a service that
// fails every request as unavailable.

#include "dictation/DictationProcessingRequest.h"
#include "records/PolishRequest.h"
#include "records/ThoughtAwareDictationResolutionError.h"
#include "records/TranscriptDraft.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <optional>

namespace ploxen {

// The complete input of one clean-up execution. The clean-up trigger and the formatting decision
// join this record with the policies that make them.
struct DictationProcessingExecutionRequest {
    DictationProcessingRequest processingRequest;
    PolishRequest polishRequest;
    std::optional<QString> tinyPreCleanupText;
    bool isPlainDictation = false;
    double recordingDurationSeconds = 0;
    // When present the service returns the prepared draft of the raw transcript with this text as
    // its final text.
    std::optional<QString> laterDecisionReplacementText;
    bool shouldRetainSentencePipeline = false;

    friend bool operator==(const DictationProcessingExecutionRequest&,
                           const DictationProcessingExecutionRequest&) = default;
};

struct DictationProcessingExecutionResult {
    TranscriptDraft draft;
    QString source;  // the clean-up road that produced the draft, e.g. "cloud_pro_cleanup"
    std::optional<QString> fallbackReason;

    friend bool operator==(const DictationProcessingExecutionResult&,
                           const DictationProcessingExecutionResult&) = default;
};

// Why an execution failed: the smart-dictation road's unsafe thought-aware result, or any other
// engine failure known by its description.
class DictationProcessingError {
public:
    static DictationProcessingError thoughtAware(ThoughtAwareDictationResolutionError error)
    {
        return DictationProcessingError(std::move(error), {});
    }
    static DictationProcessingError engine(QString description) { return DictationProcessingError({}, std::move(description)); }

    const std::optional<ThoughtAwareDictationResolutionError>& thoughtAwareResolution() const { return thoughtAware_; }
    const QString& description() const { return description_; }

    // The thought-aware error's reason, else the engine's description; "unknown_processing_error"
    // when the engine gave none, so a reason built on it never ends in a bare prefix.
    QString failureReason() const;

    friend bool operator==(const DictationProcessingError&, const DictationProcessingError&) = default;

private:
    DictationProcessingError(std::optional<ThoughtAwareDictationResolutionError> thoughtAware, QString description)
        : thoughtAware_(std::move(thoughtAware)), description_(std::move(description))
    {
    }

    std::optional<ThoughtAwareDictationResolutionError> thoughtAware_;
    QString description_;
};

using DictationProcessingAnswer = Result<DictationProcessingExecutionResult, DictationProcessingError>;
using DictationProcessingTask = QCoro::Task<DictationProcessingAnswer>;

// Runs the clean-up road that an execution request selects, off the main thread where it is slow,
// and resumes its caller on the thread that awaited. Failures come back as values.
class DictationProcessingService {
public:
    virtual ~DictationProcessingService() = default;

    // `token` is the dictation's cancellation: a service stops early once it is cancelled.
    virtual DictationProcessingTask process(DictationProcessingExecutionRequest request, CancellationToken token) = 0;

    // A new service with its default operations.
    static std::shared_ptr<DictationProcessingService> makeDefault();
    // The description with which the default service fails every request while no clean-up road
    // is built: "processing_service_unavailable".
    static QString unavailableDescription();
};

}  // namespace ploxen
