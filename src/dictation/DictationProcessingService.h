#pragma once

// The clean-up execution of one dictation that left the fast path: its input, its result, its
// failure, and the service that picks the clean-up road by route and runs it. The service decides
// only which operation runs, with which text, and how the result is labelled; the clean-up itself
// is the text polisher's.

#include "dictation/DictationProcessingRequest.h"
#include "records/DictationFormatting.h"
#include "records/PolishRequest.h"
#include "records/TextModelRun.h"
#include "records/ThoughtAwareDictationResolutionError.h"
#include "records/TranscriptDraft.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "text/PolishPolicyServices.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

// The complete input of one clean-up execution.
struct DictationProcessingExecutionRequest {
    DictationProcessingRequest processingRequest;
    PolishRequest polishRequest;
    // The word-deletion editor's output; when present the cloud and long clean-ups start from it
    // instead of the raw transcript.
    std::optional<QString> tinyPreCleanupText;
    bool isPlainDictation = false;  // route-based finalisation, as opposed to the full polish
    double recordingDurationSeconds = 0;
    DictationCleanupTrigger cleanupTrigger = DictationCleanupTrigger::none;
    DictationFormattingDecision smartDecision;
    // When present the service returns the prepared draft of the raw transcript with this text as
    // its final text.
    std::optional<QString> laterDecisionReplacementText;
    // The long clean-up owns the live sentence session: it authorises it and ends it.
    bool shouldRetainSentencePipeline = false;

    friend bool operator==(const DictationProcessingExecutionRequest&,
                           const DictationProcessingExecutionRequest&) = default;
};

struct DictationProcessingExecutionResult {
    TranscriptDraft draft;
    // The clean-up road that produced the draft ("full_polish", "smart-dictation", the long and
    // cloud clean-ups' mode codes such as "short_cloud_llm", ...).
    QString source;
    std::optional<QString> fallbackReason;  // the cloud and long clean-ups' only
    // The language model whose answer is the draft's final text; none where no model's is.
    std::optional<TextModelRun> textModel = std::nullopt;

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

// Picks one of its operations by the route and by whether the dictation is plain, runs it and
// labels the result. Keeps no state between calls, so one instance may serve overlapping
// dictations. Failures come back as values: the smart finalisation's unsafe thought-aware result
// and the full polish's failure are passed on unchanged; the cloud and long clean-ups never fail
// (a time-out or a model failure comes back as their mode code with a fallback reason).
class DictationProcessingService {
public:
    // What the cloud and long clean-ups give back.
    struct BackendDraft {
        TranscriptDraft draft;
        QString source;  // the clean-up mode's code
        std::optional<QString> fallbackReason;
        std::optional<TextModelRun> textModel = std::nullopt;  // the model whose answer is the final text

        friend bool operator==(const BackendDraft&, const BackendDraft&) = default;
    };

    // The smart finalisation's and the full polish's draft, with the model whose answer is its
    // final text (none where the deterministic text stands).
    struct PolishedDraft {
        PolishedDraft(TranscriptDraft draft, std::optional<TextModelRun> textModel = std::nullopt)
            : draft(std::move(draft)), textModel(std::move(textModel))
        {
        }
        TranscriptDraft draft;
        std::optional<TextModelRun> textModel;

        friend bool operator==(const PolishedDraft&, const PolishedDraft&) = default;
    };

    using DraftAnswer = Result<PolishedDraft, DictationProcessingError>;

    // Each asynchronous operation is handed the dictation's cancellation.
    struct Operations {
        std::function<TranscriptDraft(const QString& rawText, const PolishRequest& polish, const QString& replacementText)>
            prepareLaterDecision;
        std::function<QCoro::Task<DraftAnswer>(QString rawText, PolishRequest polish,
                                               std::optional<DictationFormattingDecision> decision, CancellationToken token)>
            finalizeSmart;
        std::function<QCoro::Task<BackendDraft>(QString text, PolishRequest polish, double recordingSeconds,
                                                CloudDictationCleanupExecutionContext context, CancellationToken token)>
            finalizeCloud;
        std::function<QCoro::Task<BackendDraft>(QString text, PolishRequest polish, double recordingSeconds,
                                                DictationCleanupTrigger trigger, bool cloudConfigurationAvailable,
                                                CancellationToken token)>
            finalizeLong;
        std::function<QCoro::Task<DraftAnswer>(QString rawText, PolishRequest polish, CancellationToken token)> fullPolish;
        // Main thread, directly before and after the long clean-up.
        std::function<void()> authorizeSentenceStream;
        std::function<void(const QString& reason)> endSentenceStream;

        // The process-wide text polisher and live sentence pipeline.
        static Operations live();
    };

    // `operations` when given, else the live ones.
    explicit DictationProcessingService(std::optional<Operations> operations = std::nullopt);
    virtual ~DictationProcessingService() = default;

    // Main thread; suspends while an operation runs. The service may be destroyed meanwhile.
    virtual DictationProcessingTask process(DictationProcessingExecutionRequest request, CancellationToken token = {});

    // The route code the caller notes with the latency telemetry before it calls `process`.
    static QString telemetryRoute(const DictationProcessingExecutionRequest& request);

    // A new service with the live operations.
    static std::shared_ptr<DictationProcessingService> makeDefault();

    const Operations& operations() const { return operations_; }

private:
    Operations operations_;
};

}  // namespace ploxen
