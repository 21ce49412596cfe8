#include "dictation/completion/PostTranscriptionTask.h"

#include "records/DictationProcessingRecord.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <utility>

namespace ploxen {

std::optional<QString> PostTranscriptionTask::utilityIntent(const CompletionHandOffs::CommandRouting& routing)
{
    const std::pair<bool, const char*> intents[] = {
        {routing.hasMessageIntent, "message"},
        {routing.hasResearchIntent, "research"},
        {routing.hasResearchFollowUpIntent, "research_follow_up"},
        {routing.hasTranslateIntent, "translate"},
        {routing.hasGrammarCorrectIntent, "grammar"},
        {routing.hasPromptEnhanceIntent, "prompt_enhance"},
        {routing.canRunRephraseIntent, "rephrase"},
        {routing.hasSelectionCaptureDirective, "selection_capture"},
        {routing.hasReminderIntent, "reminder"},
        {routing.hasCountdownIntent, "countdown"},
        {routing.hasTimerIntent, "timer"},
    };
    for (const auto& [found, name] : intents) {
        if (found)
            return QString::fromLatin1(name);
    }
    return std::nullopt;
}

namespace {

using PostTaskOperations = PostTranscriptionTask::Operations;
using PostTaskOutcome = DictationPostProcessingCoordinatorOutcome;

void logPostTranscriptionDrop(const DictationCycleID& cycle, const QString& reason)
{
    LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("🧭"))
        .text(QStringLiteral("Post-transcription result dropped"))
        .kv(QStringLiteral("reason"), reason)
        .kv(QStringLiteral("cycle"), cycle.logText());
}

DictationPostProcessingCoordinatorRequest postTranscriptionProcessing(const PostTranscriptionTaskRequest& request)
{
    DictationProcessingExecutionRequest execution;
    execution.processingRequest = request.processingRequest;
    execution.polishRequest = request.processingRequest.polishRequest;
    execution.tinyPreCleanupText = request.preCleanupText;
    // Plain dictation gets its route's clean-up; the other modes the full polish.
    execution.isPlainDictation = request.mode == DictationJobInputMode::dictation;
    execution.recordingDurationSeconds = request.result.recordingDurationSeconds;
    execution.cleanupTrigger = request.cleanupTrigger;
    execution.smartDecision = request.formattingDecision;
    if (request.laterDecisionReplacement)
        execution.laterDecisionReplacementText = request.laterDecisionReplacement->second;
    // The long clean-up takes over the live sentence session only when one runs.
    execution.shouldRetainSentencePipeline = request.shouldRunLocalLongCleanup && request.sentenceSessionID.has_value();

    DictationPostProcessingCoordinatorRequest processing;
    processing.executionRequest = std::move(execution);
    processing.isThoughtAwareDictation = request.isThoughtAwareSmartDictation;
    processing.hasCodingIntent = request.routing.hasCodingIntent;
    processing.autoInject = request.autoInject;
    if (const auto& replacement = request.laterDecisionReplacement)
        processing.laterDecisionSafetyContext = DictationLaterDecisionSafetyContext{replacement->first, replacement->second};
    return processing;
}

// What the clean-up leaves in the history entry's processing record: its draft, its time under the
// road that produced it, and the fallback it took.
PostTranscriptionTask::RecordTransform postTranscriptionRecordUpdate(const PostTaskOutcome& outcome, qint64 milliseconds)
{
    return [outcome, milliseconds](const DictationProcessingRecord& record) {
        DictationProcessingRecord updated = record;
        switch (outcome.kind) {
        case PostTaskOutcome::Kind::processed:
            updated = updated.recordingDraft(*outcome.draft)
                          .recordingStageDuration(QStringLiteral("post_processing:") + outcome.source, milliseconds);
            if (outcome.fallbackReason)
                updated = updated.recordingFallback(*outcome.fallbackReason);
            break;
        case PostTaskOutcome::Kind::deterministicFallback:
            updated = updated.recordingDraft(*outcome.draft)
                          .recordingStageDuration(QStringLiteral("post_processing:deterministic_fallback"), milliseconds)
                          .recordingFallback(QStringLiteral("polish_error_") + outcome.reason);
            break;
        case PostTaskOutcome::Kind::blocked:
        case PostTaskOutcome::Kind::skippedAfterFailure:
            updated = updated.recordingFallback(QStringLiteral("post_processing_") + outcome.reason);
            break;
        case PostTaskOutcome::Kind::cancelled:
            break;
        }
        return updated;
    };
}

// Delivers `text` as the dictation's final words; the delivery's own ending ends the cycle.
void deliverPostTranscriptionText(const PostTaskOperations& ops, const PostTranscriptionTaskRequest& request, const QString& text)
{
    TextDeliveryService::Injection injection;
    injection.text = text;
    injection.allowExternalInjection = true;
    injection.allowPloxenInputInjection = true;
    injection.injectionMode = PloxenTextInjectionMode::append;
    injection.historyEntryId = request.historyEntryId;
    injection.recentExternalDictationContext = request.recentExternalDictationContext;
    injection.externalDeliveryPolicy = ExternalDeliveryPolicy::terminalResultRequired;
    const TextDeliveryDisposition disposition = ops.deliver(injection);

    if (const auto& context = request.recentExternalDictationContext) {
        if (disposition == TextDeliveryDisposition::injectedIntoExternalApp)
            ops.verifyAndRecordRecentDelivery(text, *context);
        else if (disposition != TextDeliveryDisposition::externalDeliveryPending)
            ops.resetRecentDictations();  // a pending paste verifies and records in its finishing step
    }

    const QString panelLanguage = request.result.language.value_or(QStringLiteral("Dictation"));
    const std::optional<TextDeliveryResult> result = ops.completeDelivery(disposition, text, panelLanguage);
    if (result && request.historyEntryId) {
        const TextDeliveryResult delivered = *result;
        ops.updateProcessingRecord(*request.historyEntryId, [delivered](const DictationProcessingRecord& record) {
            return record.recordingDelivery(delivered);
        });
    }
    LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("💉"))
        .text(QStringLiteral("Post-processed text handed to delivery"))
        .kv(QStringLiteral("outcome"), toString(disposition))
        .kv(QStringLiteral("cycle"), request.cycleID.logText());
}

// Acts on the clean-up's outcome with the cycle bound: records it, delivers or completes without
// injection. The text the dictation settled on, or none when the result was dropped.
std::optional<QString> settlePostTranscription(const PostTaskOperations& ops, const PostTranscriptionTaskRequest& request,
                                               const PostTaskOutcome& outcome, Date startedAt)
{
    const DictationCycleID& cycle = request.cycleID;
    if (request.token.isCancelled() || outcome.kind == PostTaskOutcome::Kind::cancelled) {
        logPostTranscriptionDrop(cycle, QStringLiteral("cancelled"));
        // Refused when a newer cycle or another finish came first; otherwise this cycle still
        // needs its end.
        ops.finishCycle(DictationCycleOutcome::cancelled(QStringLiteral("post_processing_cancelled")), cycle);
        return std::nullopt;
    }
    if (!ops.canApplyEffect(cycle)) {
        logPostTranscriptionDrop(cycle, QStringLiteral("stale"));
        return std::nullopt;
    }

    const qint64 processingMilliseconds = DictationCompletionFinalizer::elapsedMilliseconds(startedAt, ops.now());
    if (request.historyEntryId)
        ops.updateProcessingRecord(*request.historyEntryId, postTranscriptionRecordUpdate(outcome, processingMilliseconds));

    if (outcome.kind == PostTaskOutcome::Kind::blocked || outcome.kind == PostTaskOutcome::Kind::skippedAfterFailure) {
        LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("🛡️"))
            .text(QStringLiteral("Post-processing delivered nothing"))
            .kv(QStringLiteral("outcome"), toString(outcome.kind))
            .kv(QStringLiteral("reason"), outcome.reason)
            .kv(QStringLiteral("cycle"), cycle.logText());
        ops.completeWithoutInjection(false, std::nullopt, cycle);
        return request.text;
    }

    const QString finalText = outcome.draft->finalText;
    if (finalText.trimmed().isEmpty()) {
        ops.completeWithoutInjection(false, std::nullopt, cycle);
    } else if (!request.autoInject) {
        ops.completeWithoutInjection(true, std::nullopt, cycle);
    } else {
        deliverPostTranscriptionText(ops, request, finalText);
    }
    return finalText;
}

QCoro::Task<void> runPostTranscription(PostTaskOperations ops, PostTranscriptionTaskRequest request)
{
    assertMainThread("PostTranscriptionTask::run");
    const DictationCycleID cycle = request.cycleID;
    const CancellationToken token = request.token;
    {
        DictationCycleTaskContext::Binding bound(cycle);
        if (token.isCancelled() || !ops.canApplyEffect(cycle)) {
            logPostTranscriptionDrop(cycle, QStringLiteral("stale_before_start"));
            co_return;
        }
        if (const std::optional<QString> intent = PostTranscriptionTask::utilityIntent(request.routing)) {
            LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Post-transcription work unavailable in this build"))
                .kv(QStringLiteral("intent"), *intent)
                .kv(QStringLiteral("cycle"), cycle.logText());
            ops.completeWithoutInjection(false, PostTranscriptionTask::unavailableMessage(), cycle);
            co_return;
        }
    }

    if (request.laterDecisionReplacement) {
        // Rewriting earlier dictations in place is not built here: this dictation's own words are
        // cleaned up and delivered like any other, so nothing the user said is lost.
        LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Later-decision replacement unavailable; delivering as plain dictation"))
            .kv(QStringLiteral("cycle"), cycle.logText());
        request.laterDecisionReplacement.reset();
    }

    const Date startedAt = ops.now();
    DictationPostProcessingCoordinatorRequest processing = postTranscriptionProcessing(request);
    ops.notePostProcessingRoute(DictationProcessingService::telemetryRoute(processing.executionRequest));
    QCoro::Task<PostTaskOutcome> pending = ops.process(std::move(processing), token);
    const PostTaskOutcome outcome = co_await std::move(pending);

    // Many turns may have passed: the cycle is bound again, for the synchronous steps only.
    std::optional<QString> finalText;
    {
        DictationCycleTaskContext::Binding bound(cycle);
        finalText = settlePostTranscription(ops, request, outcome, startedAt);
    }
    if (!finalText)
        co_return;

    DictationCompletionFinalizationRequest bookkeeping;
    bookkeeping.rawText = request.text;
    bookkeeping.finalText = *finalText;
    bookkeeping.historyEntryID = request.historyEntryId.value_or(QUuid());
    bookkeeping.finalizedTextOrigin = FinalizedTextOrigin::dictation;
    bookkeeping.shouldExtractActions = ops.shouldExtractActions();
    bookkeeping.postProcessingStartedAt = startedAt;
    bookkeeping.allowsTranscriptPersistence = request.historyEntryId.has_value();
    QCoro::Task<DictationCompletionFinalizationResult> finalizing = ops.finalize(std::move(bookkeeping));
    co_await std::move(finalizing);
}

}  // namespace

PostTranscriptionTask::PostTranscriptionTask(Operations operations) : operations_(std::move(operations)) {}

bool PostTranscriptionTask::start(const PostTranscriptionTaskRequest& request)
{
    startDetached(run(request), QStringLiteral("post_transcription"));
    return true;
}

QCoro::Task<void> PostTranscriptionTask::run(PostTranscriptionTaskRequest request) const
{
    return runPostTranscription(operations_, std::move(request));
}

QString PostTranscriptionTask::unavailableMessage()
{
    return QStringLiteral("That isn't available yet.");
}

}  // namespace ploxen
