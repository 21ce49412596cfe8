#pragma once

// The last gate between clean-up and delivery. It runs one prepared clean-up execution through the
// processing service and decides what may leave: a processed draft, a deterministic fallback, a
// blocked result, nothing, or a cancellation. In order it applies the later-decision safety check,
// the plain-dictation output guard, the thought-aware block rule, the file-mention annotation, and
// on a service failure the fallback or skip rule. A value type over its operations: it keeps no
// state between calls, logs nothing and touches no settings; the caller acts on the outcome.

#include "dictation/DictationProcessingService.h"
#include "records/PolishRequest.h"
#include "records/TranscriptDraft.h"
#include "platform/CancellationToken.h"
#include "text/TextPolishingResults.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

// Present when a dictation is a later decision that rewrites text earlier dictations delivered.
struct DictationLaterDecisionSafetyContext {
    QString expectedVisibleText;  // what the earlier turns should have left before the cursor
    QString replacementText;      // those turns rewritten with the later decision

    friend bool operator==(const DictationLaterDecisionSafetyContext&,
                           const DictationLaterDecisionSafetyContext&) = default;
};

struct DictationPostProcessingCoordinatorRequest {
    DictationProcessingExecutionRequest executionRequest;
    bool isThoughtAwareDictation = false;  // an unsafe result is blocked instead of repaired
    bool hasCodingIntent = false;          // file mentions in the final text are annotated
    bool autoInject = false;               // a failure falls back to a deterministic paste, else skips
    std::optional<DictationLaterDecisionSafetyContext> laterDecisionSafetyContext;

    friend bool operator==(const DictationPostProcessingCoordinatorRequest&,
                           const DictationPostProcessingCoordinatorRequest&) = default;
};

struct DictationPostProcessingCoordinatorOutcome {
    enum class Kind {
        processed,             // `draft`, `source`, `fallbackReason`, `textModel` as the service reported them
        deterministicFallback, // `draft` (the raw transcript rendered without a model), `reason`
        blocked,               // `reason`; nothing may be pasted
        skippedAfterFailure,   // `reason`; nothing was produced
        cancelled,
    };

    static DictationPostProcessingCoordinatorOutcome processed(TranscriptDraft draft, QString source,
                                                               std::optional<QString> fallbackReason,
                                                               std::optional<TextModelRun> textModel = std::nullopt)
    {
        return {Kind::processed, std::move(draft), std::move(source), std::move(fallbackReason), {}, std::move(textModel)};
    }
    static DictationPostProcessingCoordinatorOutcome deterministicFallback(TranscriptDraft draft, QString reason)
    {
        return {Kind::deterministicFallback, std::move(draft), {}, std::nullopt, std::move(reason)};
    }
    static DictationPostProcessingCoordinatorOutcome blocked(QString reason)
    {
        return {Kind::blocked, std::nullopt, {}, std::nullopt, std::move(reason)};
    }
    static DictationPostProcessingCoordinatorOutcome skippedAfterFailure(QString reason)
    {
        return {Kind::skippedAfterFailure, std::nullopt, {}, std::nullopt, std::move(reason)};
    }
    static DictationPostProcessingCoordinatorOutcome cancelled()
    {
        return {Kind::cancelled, std::nullopt, {}, std::nullopt, {}};
    }

    Kind kind = Kind::cancelled;
    std::optional<TranscriptDraft> draft;   // processed, deterministicFallback
    QString source;                         // processed
    std::optional<QString> fallbackReason;  // processed
    QString reason;                         // deterministicFallback, blocked, skippedAfterFailure
    // processed: the language model whose answer is the final text; none where a guard kept the
    // deterministic text or no model ran.
    std::optional<TextModelRun> textModel = std::nullopt;

    friend bool operator==(const DictationPostProcessingCoordinatorOutcome&,
                           const DictationPostProcessingCoordinatorOutcome&) = default;
};

// The case name, for log lines.
QString toString(DictationPostProcessingCoordinatorOutcome::Kind kind);

class DictationPostProcessingCoordinator {
public:
    // Everything the coordinator reaches, each called on the main thread; every member must be set.
    struct Operations {
        // Suspends while the service works; may fail.
        std::function<DictationProcessingTask(DictationProcessingExecutionRequest request, CancellationToken token)>
            process;
        // Nothing when `output` may be delivered, else the thought-aware guard code that refuses it.
        std::function<std::optional<QString>(const QString& input, const QString& validationInput, const QString& output,
                                             const std::optional<QMap<QString, QString>>& dictionary)>
            thoughtAwareSafetyFallbackReason;
        std::function<PlainDictationOutputGuardResult(const QString& rawText, const QString& candidate,
                                                      const PolishRequest& polishRequest, bool isThoughtAware)>
            guardPlainOutput;
        // The deterministic plain-dictation draft of `rawText`.
        std::function<TranscriptDraft(const QString& rawText, const PolishRequest& polishRequest,
                                      bool allowSelfCorrectionCut)>
            finalizeFallback;
        // Marks file names in a text as "@" mentions.
        std::function<QString(const QString& text)> annotateCodingOutput;

        // Bound to `processingService` (retained; null means a new default service) and to the
        // text polisher's guards, deterministic road and file-mention formatter.
        static Operations live(std::shared_ptr<DictationProcessingService> processingService);
    };

    // `operations`, when given, is used unchanged and `processingService` is ignored; otherwise the
    // live operations over `processingService`, or over a new default service when that is null.
    // The application holds one coordinator built with no arguments for its whole life.
    explicit DictationPostProcessingCoordinator(std::shared_ptr<DictationProcessingService> processingService = nullptr,
                                                std::optional<Operations> operations = std::nullopt);

    Operations operations;

    // Main thread only; never fails. `token` is the dictation's cancellation, tested before the
    // service call, after it returns and on the failure road, so a cancelled dictation never
    // yields text. The coordinator may be destroyed while a call is suspended.
    QCoro::Task<DictationPostProcessingCoordinatorOutcome> process(DictationPostProcessingCoordinatorRequest request,
                                                                   CancellationToken token = {}) const;
};

}  // namespace ploxen
