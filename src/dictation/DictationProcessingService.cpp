#include "dictation/DictationProcessingService.h"

#include "platform/MainThread.h"
#include "text/SentenceStreamPolisher.h"
#include "text/TextPolisher.h"
#include "text/TextPolishingResults.h"

#include <utility>

namespace ploxen {

QString DictationProcessingError::failureReason() const
{
    if (thoughtAware_)
        return thoughtAware_->reason();
    if (description_.isEmpty())
        return QStringLiteral("unknown_processing_error");
    return description_;
}

namespace {

using BackendDraft = DictationProcessingService::BackendDraft;
using DraftAnswer = DictationProcessingService::DraftAnswer;

BackendDraft processingBackendDraft(LongDictationCleanupResult result)
{
    return {std::move(result.draft), toString(result.mode), std::move(result.fallbackReason), std::move(result.textModel)};
}

QCoro::Task<DraftAnswer> liveSmartFinalization(QString rawText, PolishRequest polish,
                                               std::optional<DictationFormattingDecision> decision, CancellationToken token)
{
    std::optional<TextModelRun> model;
    auto result = co_await TextPolisher::shared().finalizeSmartDictationDraft(std::move(rawText), std::move(polish), false,
                                                                              std::move(decision), std::move(token), &model);
    if (!result.ok())
        co_return DraftAnswer(failure(DictationProcessingError::thoughtAware(result.error())));
    co_return DraftAnswer(DictationProcessingService::PolishedDraft(std::move(result).value(), model));
}

QCoro::Task<DraftAnswer> liveFullPolish(QString rawText, PolishRequest polish, CancellationToken token)
{
    std::optional<TextModelRun> model;
    auto result = co_await TextPolisher::shared().polishAutoDraft(std::move(rawText), std::move(polish), std::move(token), &model);
    if (!result.ok())
        co_return DraftAnswer(failure(DictationProcessingError::engine(describe(result.error()))));
    co_return DraftAnswer(DictationProcessingService::PolishedDraft(std::move(result).value(), model));
}

QCoro::Task<BackendDraft> liveCloudCleanup(QString text, PolishRequest polish, double recordingSeconds,
                                           CloudDictationCleanupExecutionContext context, CancellationToken token)
{
    TextPolisher::CloudCleanupExecutionContext execution;
    execution.cloudTextPreset = context.cloudTextPreset;
    execution.inputLane = context.inputLane;
    execution.shouldAttachCursorContext = context.shouldAttachCursorContext;
    execution.selectedCloudConfigurations = context.selectedCloudConfigurations;
    execution.cursorContext = context.cursorContext;
    const std::optional<double> seconds = recordingSeconds;
    const std::optional<double> noTimeout;
    auto result = co_await TextPolisher::shared().finalizeShortCloudPlainDictation(
        std::move(text), std::move(polish), seconds, noTimeout, false, std::move(execution), std::move(token));
    co_return processingBackendDraft(std::move(result));
}

QCoro::Task<BackendDraft> liveLongCleanup(QString text, PolishRequest polish, double recordingSeconds,
                                          DictationCleanupTrigger trigger, bool cloudConfigurationAvailable,
                                          CancellationToken token)
{
    const std::optional<double> noTimeout;
    // Only a spoken repair may cut the words it replaces.
    const bool allowSelfCorrectionCut = isRepairRelated(trigger);
    auto result = co_await TextPolisher::shared().finalizeLongPlainDictation(std::move(text), std::move(polish), recordingSeconds,
                                                                             trigger, noTimeout, cloudConfigurationAvailable,
                                                                             allowSelfCorrectionCut, std::move(token));
    co_return processingBackendDraft(std::move(result));
}

// The backend draft with its raw stage set back to the dictation's transcript: the clean-up may
// have started from the word-deletion editor's text.
DictationProcessingExecutionResult processingResultOf(BackendDraft backend, const QString& rawText)
{
    backend.draft.rawTranscript = rawText;
    return {std::move(backend.draft), std::move(backend.source), std::move(backend.fallbackReason), std::move(backend.textModel)};
}

}  // namespace

DictationProcessingService::Operations DictationProcessingService::Operations::live()
{
    Operations ops;
    ops.prepareLaterDecision = [](const QString& rawText, const PolishRequest& polish, const QString& replacementText) {
        return TextPolisher::shared()
            .prepareTranscriptDraft(rawText, polish.corrections, polish.dictionary, polish.dictionaryMode, false, false, true)
            .applyingFinalText(replacementText);
    };
    ops.finalizeSmart = liveSmartFinalization;
    ops.finalizeCloud = liveCloudCleanup;
    ops.finalizeLong = liveLongCleanup;
    ops.fullPolish = liveFullPolish;
    ops.authorizeSentenceStream = [] { SentenceStreamPolisher::shared().authorizeModelProcessing(); };
    ops.endSentenceStream = [](const QString& reason) { SentenceStreamPolisher::shared().endSession(reason); };
    return ops;
}

DictationProcessingService::DictationProcessingService(std::optional<Operations> operations)
    : operations_(operations ? std::move(*operations) : Operations::live())
{
}

std::shared_ptr<DictationProcessingService> DictationProcessingService::makeDefault()
{
    return std::make_shared<DictationProcessingService>();
}

QString DictationProcessingService::telemetryRoute(const DictationProcessingExecutionRequest& request)
{
    if (request.laterDecisionReplacementText)
        return QStringLiteral("smart_dictation_later_decision");
    if (!request.isPlainDictation)
        return QStringLiteral("full_polish");
    switch (request.processingRequest.routePlan.route) {
    case DictationProcessingRoute::localDecisionsOnly: return QStringLiteral("long_cleanup");
    case DictationProcessingRoute::brenvikCleanup: return QStringLiteral("cloud_pro_cleanup");
    case DictationProcessingRoute::thoughtAware: return QStringLiteral("smart_dictation_thought_aware");
    case DictationProcessingRoute::smartStructured: return QStringLiteral("smart_dictation_long_structured");
    default: return QStringLiteral("smart_dictation");
    }
}

DictationProcessingTask DictationProcessingService::process(DictationProcessingExecutionRequest request, CancellationToken token)
{
    assertMainThread("DictationProcessingService::process");
    // A copy in this frame: the service may go away while an operation is awaited.
    const Operations ops = operations_;
    const QString rawText = request.processingRequest.rawTranscript;
    const QString inputText = request.tinyPreCleanupText.value_or(rawText);
    const PolishRequest& polish = request.polishRequest;

    if (request.laterDecisionReplacementText) {
        TranscriptDraft draft = ops.prepareLaterDecision(rawText, polish, *request.laterDecisionReplacementText);
        co_return DictationProcessingAnswer(
            DictationProcessingExecutionResult{std::move(draft), QStringLiteral("later_decision_projection"), std::nullopt});
    }

    if (!request.isPlainDictation) {
        DraftAnswer polished = co_await ops.fullPolish(rawText, polish, token);
        if (!polished.ok())
            co_return DictationProcessingAnswer(failure(polished.error()));
        DictationProcessingService::PolishedDraft done = std::move(polished).value();
        co_return DictationProcessingAnswer(DictationProcessingExecutionResult{std::move(done.draft), QStringLiteral("full_polish"),
                                                                               std::nullopt, std::move(done.textModel)});
    }

    const DictationProcessingRoute route = request.processingRequest.routePlan.route;
    if (route == DictationProcessingRoute::localDecisionsOnly) {
        if (request.shouldRetainSentencePipeline)
            ops.authorizeSentenceStream();
        const bool hasCloudConfiguration = request.processingRequest.cloudCleanupContext.hasCloudConfiguration;
        BackendDraft cleaned = co_await ops.finalizeLong(inputText, polish, request.recordingDurationSeconds,
                                                         request.cleanupTrigger, hasCloudConfiguration, token);
        if (request.shouldRetainSentencePipeline)
            ops.endSentenceStream(QStringLiteral("long_cleanup_complete"));
        co_return DictationProcessingAnswer(processingResultOf(std::move(cleaned), rawText));
    }

    if (route == DictationProcessingRoute::brenvikCleanup) {
        BackendDraft cleaned = co_await ops.finalizeCloud(inputText, polish, request.recordingDurationSeconds,
                                                          request.processingRequest.cloudCleanupContext, token);
        co_return DictationProcessingAnswer(processingResultOf(std::move(cleaned), rawText));
    }

    const bool isSmartRoute = route == DictationProcessingRoute::thoughtAware || route == DictationProcessingRoute::smartStructured;
    std::optional<DictationFormattingDecision> decision;
    QString source = QStringLiteral("smart-dictation");
    if (isSmartRoute) {
        decision = request.smartDecision;
        source = route == DictationProcessingRoute::thoughtAware ? QStringLiteral("smart_dictation_thought_aware")
                                                                 : QStringLiteral("smart_dictation_long_structured");
    }
    DraftAnswer finalized = co_await ops.finalizeSmart(rawText, polish, decision, token);
    if (!finalized.ok())
        co_return DictationProcessingAnswer(failure(finalized.error()));
    DictationProcessingService::PolishedDraft done = std::move(finalized).value();
    co_return DictationProcessingAnswer(DictationProcessingExecutionResult{std::move(done.draft), source, std::nullopt, std::move(done.textModel)});
}

}  // namespace ploxen
