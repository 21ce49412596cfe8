/*
 * Takes one finished transcript through whatever may follow it: research, time commands, text
 * transforms, saving a selection, composing, then clean-up, delivery and bookkeeping.
 * runPostTranscriptionSteps tries the branches in that order and passes a TaskProgress along,
 * whose flags tell later steps what has been handled. polishOrFinalize then either finalises the
 * working text as it stands or sends the transcript through the clean-up. The steps are coroutines
 * that act through the Operations functions, so a dictation can be cancelled or replaced during a
 * wait; stillWanted and the cycle binding guard the steps that follow one.
 */
#include "dictation/completion/PostTranscriptionTask.h"

#include "agent/AssistantActionRouter.h"
#include "dictation/completion/DictationProcessingPolicy.h"
#include "records/DeliveryResults.h"
#include "records/DictationProcessingRecord.h"
#include "platform/Unbound.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "text/TextTools.h"
#include "text/ThoughtAwareDictationPolicy.h"

#include <memory>
#include <utility>

namespace ploxen {

// Returns the name of the first intent that is set, so the order of the table is the priority: a
// transcript with both a message and a reminder intent yields "message". Rephrase counts only when
// it can run. The coding intent has no row, so a request with that intent alone yields none.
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

// Apart from "text_transform" these are the names utilityIntent uses, so marks from both can be
// matched; keep them equal. The switch has no default, which lets a compiler warn when a branch is
// added without a name. A value outside the enum gives an empty string.
QString PostTranscriptionTask::toString(Branch branch)
{
    switch (branch) {
    case Branch::researchFollowUp: return QStringLiteral("research_follow_up");
    case Branch::research: return QStringLiteral("research");
    case Branch::textTransform: return QStringLiteral("text_transform");
    case Branch::promptEnhance: return QStringLiteral("prompt_enhance");
    case Branch::messageCompose: return QStringLiteral("message");
    }
    return {};
}

namespace {

using PostTaskOperations = PostTranscriptionTask::Operations;
using PostTaskOutcome = DictationPostProcessingCoordinatorOutcome;

QString truthOf(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void logTask(const QString& emoji, const QString& text)
{
    LogLine(QStringLiteral("[Ploxen]"), emoji).text(text);
}

void logPostTranscriptionDrop(const DictationCycleID& cycle, const QString& reason)
{
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭"))
        .text(QStringLiteral("Post-transcription result dropped"))
        .kv(QStringLiteral("reason"), reason)
        .kv(QStringLiteral("cycle"), cycle.logText());
}

// Whether the task may still act for its dictation: not cancelled, the same cycle and account.
bool stillWanted(const PostTaskOperations& ops, const PostTranscriptionTaskRequest& request, const QString& where)
{
    // Cancellation is asked first, so a dictation that is both cancelled and stale is logged as
    // cancelled. `where` completes the reason: "time_commands" gives "cancelled_time_commands" or
    // "stale_time_commands". A false answer only logs; it ends neither the cycle nor a sentence
    // session, and the caller is expected to stop.
    if (request.token.isCancelled()) {
        logPostTranscriptionDrop(request.cycleID, QStringLiteral("cancelled_") + where);
        return false;
    }
    if (!ops.canApplyEffect(request.cycleID)) {
        logPostTranscriptionDrop(request.cycleID, QStringLiteral("stale_") + where);
        return false;
    }
    return true;
}

// The answer is also used where nothing was cancelled: postTranscriptionProcessing keeps the
// sentence pipeline by it, and completeAfterFinalizer ends the session by it. Both parts are
// needed, since a session id without the long local clean-up means the clean-up does not take the
// session over.
bool endsSentenceSessionOnCancel(const PostTranscriptionTaskRequest& request)
{
    return request.shouldRunLocalLongCleanup && request.sentenceSessionID.has_value();
}

int wordCountOf(const QString& text)
{
    return int(TextTools::words(text).size());
}

DictationPostProcessingCoordinatorRequest postTranscriptionProcessing(const PostTranscriptionTaskRequest& request,
                                                                      const QStringList& groundedNameCandidates)
{
    DictationProcessingExecutionRequest execution;
    execution.processingRequest = request.processingRequest;
    // The recalled names go into this separate polish request only. The one nested in
    // processingRequest stays without them, because `request` is const here, so a reader that
    // needs the names must take this member.
    execution.polishRequest = request.processingRequest.polishRequest.withGroundedNameCandidates(groundedNameCandidates);
    execution.tinyPreCleanupText = request.preCleanupText;
    // Plain dictation gets its route's clean-up; the other modes the full polish.
    execution.isPlainDictation = request.mode == DictationJobInputMode::dictation;
    execution.recordingDurationSeconds = request.result.recordingDurationSeconds;
    execution.cleanupTrigger = request.cleanupTrigger;
    execution.smartDecision = request.formattingDecision;
    // The pair holds the text of the earlier turns first and the text meant to take its place
    // second. The clean-up works with the second, the safety context below gets both, and
    // replaceWithLaterDecision later names the first as the exact text to be replaced. Swapping
    // the two would make that step look for words that were never pasted.
    if (request.laterDecisionReplacement)
        execution.laterDecisionReplacementText = request.laterDecisionReplacement->second;
    // The long clean-up takes over the live sentence session only when one runs.
    execution.shouldRetainSentencePipeline = endsSentenceSessionOnCancel(request);

    // Built after `execution` is complete, because `execution` is moved into it. The safety
    // context is set only for a later decision; an ordinary dictation leaves it unset.
    DictationPostProcessingCoordinatorRequest processing;
    processing.executionRequest = std::move(execution);
    processing.isThoughtAwareDictation = request.isThoughtAwareSmartDictation;
    processing.hasCodingIntent = request.routing.hasCodingIntent;
    processing.autoInject = request.autoInject;
    if (const auto& replacement = request.laterDecisionReplacement)
        processing.laterDecisionSafetyContext = DictationLaterDecisionSafetyContext{replacement->first, replacement->second};
    return processing;
}

// Adds a fallback reason to the history entry's processing record, when there is an entry.
void recordFallback(const PostTaskOperations& ops, const PostTranscriptionTaskRequest& request, const QString& fallback)
{
    if (!request.historyEntryId)
        return;
    // The change is passed as a function from the old record to the new one, so what the entry
    // already holds is carried over and the reason is added to it. The lambda owns its copy of the
    // reason and does not depend on the caller's string.
    ops.updateProcessingRecord(*request.historyEntryId,
                               [fallback](const DictationProcessingRecord& record) { return record.recordingFallback(fallback); });
}

// The history entry's trace names what wrote the text the entry keeps, when the road says.
void recordAuthor(const PostTaskOperations& ops, const PostTranscriptionTaskRequest& request, const std::optional<TextAuthor>& author)
{
    if (!author || !request.historyEntryId)
        return;
    // The optional is unwrapped into the capture, so the lambda holds a plain author. When the
    // author is unknown the check above leaves the trace as it was, rather than clearing it.
    ops.updateProcessingRecord(*request.historyEntryId,
                               [author = *author](const DictationProcessingRecord& record) { return record.recordingAuthor(author); });
}

// The task's state across its steps.
struct TaskProgress {
    // Set once the entry checks have passed and handed to the finalizer as the start of the whole
    // post-processing. polishStartedAt below covers only the clean-up, so for a dictation that
    // first saved a selection the two spans differ.
    Date startedAt;
    // When the clean-up began: its stage durations count from here.
    Date polishStartedAt;
    // How long the clean-up took; zero when the task finalised without one.
    qint64 polishMilliseconds = 0;
    // Starts as the transcript and is overwritten by the branch that produced something: research,
    // a time command, a saved capture or a composed text. Only the road without clean-up finalises
    // it; the clean-up road works from the request and finalises the cleaned text.
    QString workingText;
    // Means that the request has been answered, not only that research ran: a time command sets it
    // too. Time commands, composing and clean-up are all skipped by it. Without it a reminder that
    // was just set would go on to be cleaned up and delivered as text.
    bool didResearch = false;
    // A save of the selection or the screen was presented: it succeeded, or it did not (then
    // nothing is pasted and the dictation does not end as a success).
    bool captureSucceeded = false;
    // Kept apart from captureSucceeded because both being false is a third state: no save was
    // presented and the transcript goes on as usual. Either flag skips the clean-up, but only this
    // one turns the final completion into a failure.
    bool captureFailed = false;
    // A research command ran and researched nothing: the user was told, nothing is a success.
    bool researchFailed = false;
    // A time command was refused (a reminder not set): the dictation ends as a failure that says
    // why.
    std::optional<QString> commandRefusal;
    // Set when a capture result was presented or when a time command asks for it, and handed to
    // the overlay completion, so that ending the dictation does not take away the preview just
    // shown.
    bool preserveNodePreview = false;
    // The task, not a pending external delivery, completes the overlay at the end.
    bool taskOwnsCompletion = true;
    // A composing branch delivered its text, which is finalised without clean-up.
    bool composed = false;
    // The research's own presentation ended the dictation: history still gets its text.
    bool researchEndedCycle = false;
};

// Hands the transcript to another subsystem's branch; when this build has none, the dictation
// ends without injection and keeps its transcript in history.
void handOffBranch(const PostTaskOperations& ops, const PostTranscriptionTaskRequest& request, PostTranscriptionTask::Branch branch)
{
    // A true answer means the branch was taken over, and nothing more is done here. Only after a
    // false one does this function log the missing work and end the cycle itself; doing both would
    // end one dictation twice.
    if (ops.runBranch(branch, request))
        return;
    using Branch = PostTranscriptionTask::Branch;
    // The last alternative stands for message composing, so a new Branch value would be logged
    // under that name until it gets its own line here.
    const QString work = branch == Branch::researchFollowUp ? QStringLiteral("Research follow-up")
                         : branch == Branch::research       ? QStringLiteral("Research")
                         : branch == Branch::textTransform  ? QStringLiteral("Text transforms")
                         : branch == Branch::promptEnhance  ? QStringLiteral("Prompt enhancement")
                                                            : QStringLiteral("Message composing");
    logUnbound(work + QStringLiteral(" (intent=") + PostTranscriptionTask::toString(branch) + QStringLiteral(")"));
    ops.completeWithoutInjection(false, PostTranscriptionTask::unavailableMessage(branch), false, request.cycleID);
}

// The common end after the completion finalizer: the performance line and the overlay completion
// the task still owes.
void completeAfterFinalizer(const PostTaskOperations& ops, const PostTranscriptionTaskRequest& request, const TaskProgress& progress,
                            const DictationCompletionFinalizationResult& result)
{
    // The polish figure is the clean-up's own span, not the whole task again.
    LogLine(QStringLiteral("[Performance]"), QStringLiteral("⚡"))
        .text(QStringLiteral("Post-processing completed in %1ms (Transcription: %2ms + Polish: %3ms)")
                  .arg(result.totalPostProcessingMilliseconds)
                  .arg(qint64(request.result.latencyMs))
                  .arg(progress.polishMilliseconds));
    // Both finishing roads come through here, so a session the clean-up took over is ended on
    // normal completion as well. A clean-up that was cancelled does not get this far and ends the
    // session itself under its own reason.
    if (endsSentenceSessionOnCancel(request))
        ops.endSentenceSession(QStringLiteral("post_processing_complete"));
    // Any one failure makes the whole dictation unsuccessful. A refused reminder gives false with
    // the refusal's text as the message, a failed save gives false without a message, and a
    // finished clean-up gives true. When an external paste is still pending the call is left out,
    // because completing now would report a result nobody knows yet.
    if (progress.taskOwnsCompletion)
        ops.completeWithoutInjection(!progress.captureFailed && !progress.researchFailed && !progress.commandRefusal,
                                     progress.commandRefusal, progress.preserveNodePreview, request.cycleID);
    logTask(QStringLiteral("🎉"), QStringLiteral("Complete flow finished (post-injection work)"));
}

// `finalText` is a parameter rather than being read from `progress`, because the two roads finish
// with different texts: the working text when clean-up was skipped, the cleaned text otherwise.
// The raw text is the transcript in both cases.
DictationCompletionFinalizationRequest finalizationOf(const PostTaskOperations& ops, const PostTranscriptionTaskRequest& request,
                                                      const TaskProgress& progress, const QString& finalText)
{
    DictationCompletionFinalizationRequest bookkeeping;
    bookkeeping.rawText = request.text;
    bookkeeping.finalText = finalText;
    bookkeeping.historyEntryID = request.historyEntryId.value_or(QUuid());
    bookkeeping.finalizedTextOrigin = PostTranscriptionTask::finalizedTextOrigin(request);
    bookkeeping.shouldExtractActions = ops.shouldExtractActions();
    bookkeeping.postProcessingStartedAt = progress.startedAt;
    // Without a history entry the id above is a null id, and this line turns persistence off at
    // the same time. The two must stay together: a null id combined with permission to store would
    // ask the finalizer to write to an entry that does not exist.
    bookkeeping.allowsTranscriptPersistence = request.allowsTranscriptPersistence && request.historyEntryId.has_value();
    return bookkeeping;
}

// Delivers the final text of the clean-up; the delivery's own ending ends the cycle.
void deliverPostTranscriptionText(const PostTaskOperations& ops, const PostTranscriptionTaskRequest& request, const QString& text,
                                  TaskProgress& progress)
{
    ops.writeStatus(QStringLiteral("dictation_delivery_started"));
    TextDeliveryService::Injection injection;
    injection.text = text;
    injection.allowExternalInjection = true;
    injection.allowPloxenInputInjection = true;
    injection.injectionMode = PloxenTextInjectionMode::append;
    injection.historyEntryId = request.historyEntryId;
    injection.recentExternalDictationContext = request.recentExternalDictationContext;
    injection.externalDeliveryPolicy = ExternalDeliveryPolicy::terminalResultRequired;
    // Only plain dictation asks to be set off from the text before the cursor. It continues what
    // the user is writing, so its first word could otherwise run into the last one already there.
    injection.setOffFromTextBeforeCursor = request.mode == DictationJobInputMode::dictation;
    const TextDeliveryDisposition disposition = ops.deliver(injection);
    // A paste still on its way completes the overlay itself when it has a result.
    progress.taskOwnsCompletion = disposition != TextDeliveryDisposition::externalDeliveryPending;
    ops.writeStatus(QStringLiteral("dictation_delivery_") + ploxen::toString(disposition));

    // The stored recent turns change only for a dictation that came with a recent context. Text
    // injected into another application is verified and recorded as a further turn. Text that
    // ended anywhere else clears them, because it did not follow the earlier turns in that field
    // and a later decision must not build on such a sequence.
    if (const auto& context = request.recentExternalDictationContext) {
        if (disposition == TextDeliveryDisposition::injectedIntoExternalApp)
            ops.verifyAndRecordRecentDelivery(text, *context);
        else if (disposition != TextDeliveryDisposition::externalDeliveryPending)
            ops.resetRecentDictations();  // a pending paste verifies and records in its finishing step
    }

    // When no language was reported, the panel gets the word "Dictation" in its place, so the
    // label is not blank. The two false flags are the counterpart of the values the composing
    // branches pass for their own deliveries.
    const QString panelLanguage = request.result.language.value_or(QStringLiteral("Dictation"));
    const std::optional<TextDeliveryResult> result = ops.completeDelivery(
        disposition, text, {panelLanguage, PostTranscriptionTask::kDeliverySource, QStringLiteral("polish-panel"), false, false});
    // The entry gets a delivery result only when completeDelivery has one to give. Without it the
    // record is left alone here, so an unfinished paste is not written down as either delivered or
    // failed.
    if (result && request.historyEntryId) {
        const TextDeliveryResult delivered = *result;
        ops.updateProcessingRecord(*request.historyEntryId, [delivered](const DictationProcessingRecord& record) {
            return record.recordingDelivery(delivered);
        });
    }
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("💉"))
        .text(QStringLiteral("Post-processed text handed to delivery"))
        .kv(QStringLiteral("outcome"), ploxen::toString(disposition))
        .kv(QStringLiteral("cycle"), request.cycleID.logText());
}

// The blocked road: nothing is pasted, the user is told why in a toast.
void endBlocked(const PostTaskOperations& ops, const PostTranscriptionTaskRequest& request, const QString& reason)
{
    // Serves both a blocked clean-up and a later decision that could not be applied. The reason is
    // nested into the record's text: for the second case the entry gets
    // "polish_error_unsafe_fallback_later_decision_replacement_" followed by the name of the
    // replacement result.
    ops.writeStatus(QStringLiteral("dictation_polish_failed"));
    logTask(QStringLiteral("⚠️"), QStringLiteral("❌ POLISH FAILED: unsafe fallback (%1)").arg(reason));
    recordFallback(ops, request, QStringLiteral("polish_error_unsafe_fallback_") + reason);
    LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️"))
        .text(QStringLiteral("finalSource=thought_aware_blocked_fallback reason=%1").arg(reason));
    ops.notePostProcessingRoute(QStringLiteral("thought_aware_blocked_fallback"));
    // The message is chosen by searching the reason text, so the name selectionStateUnverified is
    // part of the contract with whoever builds the reason; renaming it there would silently switch
    // to the general wording. The completion below carries no message, since the toast already
    // gives the explanation.
    ops.showToast(reason.contains(QLatin1String("selectionStateUnverified"))
                      ? QStringLiteral("Text unchanged. Check the active selection before typing.")
                      : QStringLiteral("Couldn’t safely separate context. Nothing was pasted."),
                  3.0);
    ops.completeWithoutInjection(false, std::nullopt, false, request.cycleID);
}

// Turns the clean-up's outcome into the final text, or ends the dictation. The final text, or
// none when the task ended here.
std::optional<QString> settlePostTranscription(const PostTaskOperations& ops, const PostTranscriptionTaskRequest& request,
                                               const PostTaskOutcome& outcome, const TaskProgress& progress)
{
    const DictationCycleID& cycle = request.cycleID;
    // The token is asked as well as the outcome, because a cancel can arrive after the coordinator
    // has settled on a processed text. This comes before the stale check on purpose: a cancelled
    // dictation still has a session and a cycle to end, which the stale road leaves alone.
    if (request.token.isCancelled() || outcome.kind == PostTaskOutcome::Kind::cancelled) {
        logTask(QStringLiteral("🚫"), QStringLiteral("Polish task cancelled during post-processing"));
        logPostTranscriptionDrop(cycle, QStringLiteral("cancelled"));
        if (endsSentenceSessionOnCancel(request))
            ops.endSentenceSession(QStringLiteral("polish_cancelled_after_cleanup"));
        // Refused when a newer cycle or another finish came first; otherwise this cycle still
        // needs its end.
        ops.finishCycle(DictationCycleOutcome::cancelled(QStringLiteral("post_processing_cancelled")), cycle);
        return std::nullopt;
    }
    // A stale result is dropped without a completion, a toast or a record update. The overlay may
    // belong to a newer dictation by now, and ending it from here would cut that one short.
    if (!ops.canApplyEffect(cycle)) {
        logPostTranscriptionDrop(cycle, QStringLiteral("stale"));
        return std::nullopt;
    }

    // The span is read from two clock values, so it is held at zero if the clock was set back in
    // between. With a start of 12:00:05 and an end of 12:00:03 the difference is -2000 ms, and 0
    // is recorded.
    const qint64 milliseconds = std::max<qint64>(0, DictationCompletionFinalizer::elapsedMilliseconds(progress.polishStartedAt, ops.now()));
    QString finalSource;
    switch (outcome.kind) {
    case PostTaskOutcome::Kind::processed: {
        // polishOrFinalize writes the matching "started" status under the same condition, so
        // change both together or one mark will appear without the other. A later decision writes
        // neither.
        if (request.shouldPreferSmartStructuredDictation && !request.laterDecisionReplacement)
            ops.writeStatus(QStringLiteral("dictation_smart_format_completed"));
        LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️")).text(QStringLiteral("finalSource=") + outcome.source);
        // A processed outcome must come with a draft. The reference points into `outcome`, which
        // the caller keeps alive for the whole call, and is used for the log lines of this case
        // only.
        const QString& finalText = outcome.draft->finalText;
        if (request.mode == DictationJobInputMode::dictation) {
            LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️"))
                .text(QStringLiteral("selfCorrectionCut=off words=%1->%2").arg(wordCountOf(request.text)).arg(wordCountOf(finalText)));
            logTask(QStringLiteral("✨"), QStringLiteral("✅ SMART DICTATION FORMAT in %1ms (%2 chars)").arg(milliseconds).arg(finalText.size()));
        } else {
            logTask(QStringLiteral("✨"), QStringLiteral("✅ POLISH COMPLETE! %1 in %2ms (%3 chars)")
                                              .arg(request.processingRequest.useLocalLLM ? QStringLiteral("LOCAL") : QStringLiteral("CLOUD"))
                                              .arg(milliseconds)
                                              .arg(finalText.size()));
        }
        // A processed outcome may still carry a fallback reason. The text is delivered all the
        // same; the reason is only noted in the entry, with its own prefix to tell it from the
        // "polish_error_" reasons of the failing roads.
        if (outcome.fallbackReason)
            recordFallback(ops, request, QStringLiteral("post_processing_") + *outcome.fallbackReason);
        finalSource = outcome.source;
        break;
    }
    // The clean-up failed but a deterministic text is at hand, so the failure is recorded and the
    // draft still goes on to delivery like a processed one. The route noted for telemetry is
    // "stage0_fallback", while the entry's stage is named "deterministic_fallback"; searches in
    // one will not find the other's name.
    case PostTaskOutcome::Kind::deterministicFallback:
        ops.writeStatus(QStringLiteral("dictation_polish_failed"));
        recordFallback(ops, request, QStringLiteral("polish_error_") + outcome.reason);
        LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️")).text(QStringLiteral("finalSource=stage0-fallback"));
        ops.notePostProcessingRoute(QStringLiteral("stage0_fallback"));
        finalSource = QStringLiteral("deterministic_fallback");
        break;
    // Nothing is delivered on this road, and the draft and duration update after the switch is
    // skipped too: the entry gets only the fallback reason from endBlocked.
    case PostTaskOutcome::Kind::blocked:
        endBlocked(ops, request, outcome.reason);
        return std::nullopt;
    case PostTaskOutcome::Kind::skippedAfterFailure:
        // Nothing was produced: the pill says so instead of showing a success.
        ops.writeStatus(QStringLiteral("dictation_polish_failed"));
        recordFallback(ops, request, QStringLiteral("polish_error_") + outcome.reason);
        ops.notePostProcessingRoute(QStringLiteral("no_injection_fallback"));
        // The shared call after the switch is not reached from here, so this road notes its own
        // completion, and does so before it ends the cycle.
        ops.notePostProcessingCompleted();
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🛡️"))
            .text(QStringLiteral("Post-processing delivered nothing"))
            .kv(QStringLiteral("outcome"), ploxen::toString(outcome.kind))
            .kv(QStringLiteral("reason"), outcome.reason)
            .kv(QStringLiteral("cycle"), cycle.logText());
        ops.completeWithoutInjection(false, std::nullopt, false, cycle);
        return std::nullopt;
    // Answered at the top of the function already, before any of the steps in between; the case
    // gives the switch a defined way out for this kind as well.
    case PostTaskOutcome::Kind::cancelled:
        return std::nullopt;
    }

    // Only a processed or a deterministic outcome gets this far, and both must bring a draft. It
    // is copied so that the update below can own it, and so the same text is recorded, shown and
    // returned.
    const TranscriptDraft draft = *outcome.draft;
    if (request.historyEntryId) {
        // The model whose answer is the text, or none where the deterministic text stands.
        const std::optional<TextModelRun> model = outcome.kind == PostTaskOutcome::Kind::processed ? outcome.textModel : std::nullopt;
        // One update makes all the changes, so the entry never holds the new draft beside an old
        // duration or model. A deterministic fallback that took 340 ms is stored as stage
        // "post_processing:deterministic_fallback" with 340. Without a model the record is told so
        // explicitly; leaving the step out would let a model named earlier stand as the writer of
        // this text.
        ops.updateProcessingRecord(*request.historyEntryId, [draft, finalSource, milliseconds, model](const DictationProcessingRecord& record) {
            const DictationProcessingRecord updated =
                record.recordingDraft(draft).recordingStageDuration(QStringLiteral("post_processing:") + finalSource, milliseconds);
            return model ? updated.recordingTextModel(*model) : updated.recordingNoTextModel();
        });
    }
    ops.notePostProcessingCompleted();
    // The other modes also show the text in the application itself. This happens before delivery
    // is decided, so they see it even when automatic injection is off.
    if (request.mode != DictationJobInputMode::dictation)
        ops.showTranscribedText(draft.finalText);
    return draft.finalText;
}

// A later decision replaces the earlier turns' text in the target field instead of appending;
// false when it did not happen (the user was told and nothing was pasted).
QCoro::Task<bool> replaceWithLaterDecision(PostTaskOperations ops, PostTranscriptionTaskRequest request, QString finalText)
{
    // The context is required here: polishOrFinalize drops the replacement when there is none, so
    // this function is not started without it. The copy keeps target and scope at hand across the
    // wait.
    const RecentExternalDictationContext context = *request.recentExternalDictationContext;
    // The output is written down and the start of delivery noted before the field is touched.
    // After the wait it would be too late for the start mark, and the delivery time would leave
    // out the replacement itself.
    ops.writeCapturedOutput(finalText);
    ops.noteDeliveryStarted();
    // The earlier text must match exactly and stand at the end of the target field. What is
    // written in its place is the cleaned `finalText`, not the pair's second text, which was only
    // the input of the clean-up.
    QCoro::Task<ExactTextReplacementResult> replacing =
        ops.replaceExactTrailingText(request.laterDecisionReplacement->first, finalText, context.replacementTarget);
    const ExactTextReplacementResult result = co_await std::move(replacing);
    // Bound only after the wait, so the binding does not stay in force while other work runs on
    // the same thread. It then covers every step down to the return.
    DictationCycleTaskContext::Binding bound(request.cycleID);
    ops.noteDeliveryOutcome(ExactTextReplacementResults::dictationLatencyOutcomeValue(result));
    if (ExactTextReplacementResults::succeeded(result)) {
        // Success has two grades. Both end the cycle as injected, but only a verified replacement
        // is recorded as such and kept as a recent turn; the other is stored as pastedUnverified
        // and the user is asked to look at the selection.
        const bool verified = ExactTextReplacementResults::isVerifiedSuccess(result);
        if (request.historyEntryId) {
            const TextDeliveryResult delivered = verified ? TextDeliveryResult::pastedVerified : TextDeliveryResult::pastedUnverified;
            ops.updateProcessingRecord(*request.historyEntryId,
                                       [delivered](const DictationProcessingRecord& record) { return record.recordingDelivery(delivered); });
        }
        // The old turns are cleared first, since their text has just been replaced, and then the
        // merged text is recorded as the only turn. Recording before clearing would lose it. After
        // an unverified replacement the list stays empty, so the next dictation does not build on
        // text nobody confirmed.
        ops.resetRecentDictations();
        if (verified)
            ops.recordRecentTurn(finalText, context.scope);
        else
            ops.showToast(QStringLiteral("Decision applied. Check the selection before typing."), 3.0);
        ops.completeAfterInjection(QStringLiteral("later-decision-replacement"));
        co_return true;
    }
    if (request.historyEntryId)
        ops.updateProcessingRecord(*request.historyEntryId, [](const DictationProcessingRecord& record) {
            return record.recordingDelivery(TextDeliveryResult::blocked);
        });
    // After a failure the field's content is uncertain, so the recent turns are forgotten as well.
    // endBlocked then tells the user and ends the cycle; the false answer keeps the caller from
    // finalising this text as if it had been delivered.
    ops.resetRecentDictations();
    endBlocked(ops, request, QStringLiteral("later_decision_replacement_") + ploxen::toString(result));
    co_return false;
}

// What plain dictation's clean-up keeps to and what it ignores: the report names the wishes a
// dictation carried that clean-up does not act on.
void reportSmartFormatPolicy(const PostTranscriptionTaskRequest& request)
{
    // This function only logs; it changes neither the request nor the clean-up. The line appears
    // when the chosen output mode differs from autoFormat, to explain why a dictation did not
    // follow the user's setting.
    if (request.outputMode != OutputMode::autoFormat)
        logTask(QStringLiteral("📝"), QStringLiteral("Dictation smart-format policy overriding outputMode %1 → autoFormat")
                                          .arg(ploxen::toString(request.outputMode)));
    // Three modes become two log values: preserveAndNearMiss gives "exact+nearMiss" and "on",
    // preserveExactOnly gives "exact" and "off", and whatever is left gives "none" and "off".
    const DictionaryMode dictionary = request.processingRequest.polishRequest.dictionaryMode;
    LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️"))
        .text(QStringLiteral("dictionary=%1 nearMiss=%2 smartFormatting=on")
                  .arg(dictionary == DictionaryMode::preserveAndNearMiss ? QStringLiteral("exact+nearMiss")
                       : dictionary == DictionaryMode::preserveExactOnly ? QStringLiteral("exact")
                                                                         : QStringLiteral("none"),
                       dictionary == DictionaryMode::preserveAndNearMiss ? QStringLiteral("on") : QStringLiteral("off")));
    if (!request.routing.composedTextCommand)
        return;
    const ComposedTextCommandIntent& c = *request.routing.composedTextCommand;
    // Each wish is paired with its log name. A command that wants a translation and hashtags is
    // reported as "translate,hashtags", in table order; a command without any of these wishes
    // writes no line.
    const std::pair<bool, const char*> wishes[] = {
        {c.wantsTranslate, "translate"}, {c.wantsSummarize, "summarize"},     {c.wantsAnalyze, "analyze"},
        {c.wantsGrammarCorrect, "grammarCorrect"}, {c.wantsRephrase, "rephrase"}, {c.tonality.has_value(), "tone"},
        {c.wantsEmailStyle, "emailStyle"}, {c.wantsContentDraft, "contentDraft"}, {c.wantsHashtags, "hashtags"},
        {c.wantsEmojis, "emojis"},
    };
    QStringList suppressed;
    for (const auto& [wanted, name] : wishes) {
        if (wanted)
            suppressed << QString::fromLatin1(name);
    }
    if (!suppressed.isEmpty())
        LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️"))
            .text(QStringLiteral("suppressedHigherLevelIntents=") + suppressed.join(QLatin1Char(',')));
}

// The pre-polish gate and both of its roads.
QCoro::Task<void> polishOrFinalize(PostTaskOperations ops, PostTranscriptionTaskRequest request, TaskProgress progress)
{
    // Taken as local copies because `request` is changed further down. The coroutine takes its
    // arguments by value for a related reason: a reference could point to something gone by the
    // time it resumes.
    const DictationCycleID cycle = request.cycleID;
    const CancellationToken token = request.token;
    ops.writeStatus(QStringLiteral("dictation_pre_polish_reached"));

    // The flags folded into `handled` cover each branch that already produced a text or a result,
    // including a save that failed. A failed research is not among them, but shouldSkipCleanup
    // skips for its routing intent anyway, so its message is not polished as if it were dictation.
    if (PostTranscriptionTask::shouldSkipCleanup(
            request, progress.didResearch || progress.captureSucceeded || progress.captureFailed || progress.composed)) {
        logTask(QStringLiteral("⚠️"), QStringLiteral("Polish SKIPPED - polishLevel=%1, rawText.isEmpty=%2, rawText.count=%3")
                                          .arg(ploxen::toString(request.polishLevel), truthOf(request.text.isEmpty()))
                                          .arg(request.text.size()));
        // Nothing reaches history or the overlay for a dictation nobody wants any more. A composed
        // text was checked just before its delivery, and a research presentation that ended the
        // dictation itself was still wanted: either may have ended the cycle already.
        if (progress.researchEndedCycle && token.isCancelled()) {
            logPostTranscriptionDrop(cycle, QStringLiteral("cancelled_skip_road"));
            co_return;
        }
        // A dictation that no branch has ended yet gets the full check. For a composed text, or
        // research that ended the cycle, asking again would find the cycle finished, take that for
        // stale and lose the history entry's final text.
        if (!progress.composed && !progress.researchEndedCycle) {
            DictationCycleTaskContext::Binding bound(cycle);
            if (!stillWanted(ops, request, QStringLiteral("skip_road")))
                co_return;
        }
        // The working text goes in here, not the transcript: after a saved capture that is the
        // message shown to the user, after a composing branch the composed text. The cycle is
        // bound again only after the wait.
        QCoro::Task<DictationCompletionFinalizationResult> finalizing =
            ops.finalize(finalizationOf(ops, request, progress, progress.workingText));
        const DictationCompletionFinalizationResult result = co_await std::move(finalizing);
        DictationCycleTaskContext::Binding bound(cycle);
        completeAfterFinalizer(ops, request, progress, result);
        co_return;
    }

    const bool formatIntent = ops.detectsFormatIntent(request.text);
    // This level appears in log lines only. A coding request with polishing set to off is shown as
    // medium, matching the fact that shouldSkipCleanup lets it through; the clean-up itself reads
    // its settings from processingRequest.
    const PolishLevel effective =
        request.routing.hasCodingIntent && request.effectivePolishLevel == PolishLevel::off ? PolishLevel::medium : request.effectivePolishLevel;
    logTask(QStringLiteral("🧠"), QStringLiteral("Polish check PASSED - level: %1, enforcedMin=%2, formatIntent: %3, effective: %4")
                                      .arg(ploxen::toString(request.polishLevel),
                                           truthOf(request.enforceMinimumPolishLevel), truthOf(formatIntent),
                                           ploxen::toString(effective)));
    // The clean-up's span starts here: it includes the name recall and the coordinator.
    progress.polishStartedAt = ops.now();
    logTask(QStringLiteral("🔍"), QStringLiteral("Step 1: About to update overlay..."));
    ops.showPolishingStatus();
    logTask(QStringLiteral("🔍"), QStringLiteral("Step 2: Overlay update dispatched; using cycle settings snapshot"));
    logTask(QStringLiteral("🔍"), QStringLiteral("Step 3: Cycle settings snapshot loaded"));
    logTask(QStringLiteral("🧠"), QStringLiteral("Polishing with %1 LLM (level: %2)...")
                                      .arg(request.processingRequest.useLocalLLM ? QStringLiteral("LOCAL") : QStringLiteral("CLOUD"),
                                           ploxen::toString(effective)));
    logTask(QStringLiteral("🔍"), QStringLiteral("Polish input length: %1").arg(request.text.size()));

    // A thought-aware dictation that asks for a forgotten name ("what was the name of our
    // designer from Berlin?") may get it from the user's own records.
    QStringList groundedNames;
    if (request.isThoughtAwareSmartDictation && ThoughtAwareDictationPolicy::analyze(request.text).requestsGroundedNameRecall()) {
        // Looks up the user's own records only when a thought-aware dictation asks for a name. The
        // entry id is passed along with the query; the answer may be an empty list, and then no
        // candidates are added.
        QCoro::Task<QList<AssistantKnowledgeRecord>> recalling = ops.nameGroundingEvidence(request.historyEntryId);
        const QList<AssistantKnowledgeRecord> records = co_await std::move(recalling);
        // A cancellation is handled below, before the clean-up; a replaced cycle or account ends here.
        if (!token.isCancelled() && !ops.canApplyEffect(cycle)) {
            logPostTranscriptionDrop(cycle, QStringLiteral("stale_name_recall"));
            co_return;
        }
        // Candidates are worked out from the words said, the user's dictionary and the records
        // found. The log line gives only the two counts, so neither names nor record contents end
        // up in the log.
        groundedNames = ThoughtAwareDictationPolicy::groundedDescriptiveNameCandidates(
            request.text, request.processingRequest.polishRequest.dictionary, records);
        LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️"))
            .text(QStringLiteral("groundedNameEvidence records=%1 resolved=%2").arg(records.size()).arg(groundedNames.size()));
    }
    if (request.mode == DictationJobInputMode::dictation)
        reportSmartFormatPolicy(request);

    if (request.laterDecisionReplacement && !request.recentExternalDictationContext) {
        // Without the exact target the earlier turns cannot be replaced: this dictation's own
        // words are cleaned up and delivered like any other, so nothing the user said is lost.
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Later-decision target unknown; delivering as plain dictation"))
            .kv(QStringLiteral("cycle"), cycle.logText());
        // This works on the coroutine's own copy of the request. It has to happen before the
        // processing request is built, because from here on every test of
        // laterDecisionReplacement, including the delivery choice, must see an ordinary dictation.
        request.laterDecisionReplacement.reset();
    }
    // The last look at the token before the expensive part. It covers the time spent on the name
    // recall; a cancel that comes later is caught by settlePostTranscription.
    if (token.isCancelled()) {
        logTask(QStringLiteral("🚫"), QStringLiteral("Polish task cancelled before polishAuto"));
        if (endsSentenceSessionOnCancel(request))
            ops.endSentenceSession(QStringLiteral("polish_cancelled_before_cleanup"));
        co_return;
    }

    // Built this late so that it contains the recalled names and no longer contains a later
    // decision that was dropped above.
    DictationPostProcessingCoordinatorRequest processing = postTranscriptionProcessing(request, groundedNames);
    // The route is read from the execution request, so this must stay ahead of the call below that
    // moves `processing` away; afterwards its content could not be relied on.
    ops.notePostProcessingRoute(DictationProcessingService::telemetryRoute(processing.executionRequest));
    if (request.shouldPreferSmartStructuredDictation && !request.laterDecisionReplacement)
        ops.writeStatus(QStringLiteral("dictation_smart_format_started"));
    QCoro::Task<PostTaskOutcome> pending = ops.process(std::move(processing), token);
    const PostTaskOutcome outcome = co_await std::move(pending);
    // Taken right after the wait so that settling and delivery are not counted.
    // settlePostTranscription measures its own value from the same start for the entry, so the two
    // figures can differ slightly.
    progress.polishMilliseconds = std::max<qint64>(0, DictationCompletionFinalizer::elapsedMilliseconds(progress.polishStartedAt, ops.now()));

    // Many turns may have passed: the cycle is bound again, for the synchronous steps only.
    std::optional<QString> finalText;
    // The replacement has to wait, and the binding below is meant for synchronous steps only. The
    // choice is therefore just noted in this flag and carried out after the scope has closed.
    bool replaceEarlierTurns = false;
    {
        DictationCycleTaskContext::Binding bound(cycle);
        finalText = settlePostTranscription(ops, request, outcome, progress);
        if (finalText) {
            // The order of these tests matters. A text of blanks alone is a failure whatever the
            // settings. A real text with automatic injection off counts as a success without a
            // paste, and that holds for a later decision too: the field is left untouched. Only
            // then is it decided whether earlier turns are replaced or the text is delivered
            // normally.
            if (finalText->trimmed().isEmpty())
                ops.completeWithoutInjection(false, std::nullopt, false, cycle);
            else if (!request.autoInject)
                ops.completeWithoutInjection(true, std::nullopt, false, cycle);
            else if (request.laterDecisionReplacement)
                replaceEarlierTurns = true;
            else
                deliverPostTranscriptionText(ops, request, *finalText, progress);
        }
    }
    // No text means settlePostTranscription has already ended or dropped the dictation. An empty
    // text is different: it is present, so it passes this check and is still finalised.
    if (!finalText)
        co_return;
    if (replaceEarlierTurns) {
        QCoro::Task<bool> replacing = replaceWithLaterDecision(ops, request, *finalText);
        // False means that the user was told and the cycle was ended as blocked, so neither
        // history nor the performance line may report a finished dictation.
        if (!co_await std::move(replacing))
            co_return;
    }

    // The bookkeeping runs after the text has been handed over, so the user does not wait for it.
    // `progress` already knows whether a pending paste will complete the overlay.
    QCoro::Task<DictationCompletionFinalizationResult> finalizing = ops.finalize(finalizationOf(ops, request, progress, *finalText));
    const DictationCompletionFinalizationResult result = co_await std::move(finalizing);
    DictationCycleTaskContext::Binding bound(cycle);
    completeAfterFinalizer(ops, request, progress, result);
}

// The selection a save works on, and the request that saves it.
struct SelectionToSave {
    // What was found as text, kept even when no request could be made from it.
    // saveSelectionOrScreen needs the difference: an empty or missing candidate leads to the
    // screen, an existing one without a request does not.
    std::optional<QString> candidate;
    // What the router made of the transcript and the candidate; none when it did not recognise
    // something it can save.
    std::optional<AssistantActionRequest> request;
};

// Settles on the selection to save: the one taken at the key press, else the cycle's, never this
// application's own text nor a mere echo of the spoken command; when none is usable the previous
// application is brought back and the selection read again a few times.
QCoro::Task<SelectionToSave> findSelectionToSave(PostTaskOperations ops, PostTranscriptionTaskRequest request)
{
    const QString raw = request.text;
    // Right after speaking, the field may hold the spoken command itself. Such a text is compared
    // with the transcript and refused, since saving "save this" would store the command instead of
    // the content.
    const auto isEcho = [&raw](const QString& text) { return AssistantActionRouter::selectionCaptureLooksLikeCommandEcho(text, raw); };
    const auto route = [&raw](const std::optional<QString>& candidate) {
        return AssistantActionRouter::routeSelectionCaptureIntent(raw, candidate.value_or(QString()));
    };
    const std::optional<CapturedTextSnapshot>& start = request.capturedSelectionSnapshot;
    const std::optional<CapturedTextSnapshot> live = ops.currentSelectionSnapshot();

    // The selection from the key press wins when it has text, even if a different one is live now,
    // because it is what the user saw while speaking. The live one only fills in when the first is
    // missing or empty.
    std::optional<QString> candidate;
    if (start && !start->normalizedText().isEmpty())
        candidate = start->normalizedText();
    else if (live)
        candidate = live->normalizedText();
    // One snapshot owned by this application is enough to discard the candidate, whichever
    // snapshot it came from. With "Invoice 12" captured at the start and a live selection in this
    // application's window, "Invoice 12" is dropped and the search continues.
    if ((start && start->isPloxenOwned) || (live && live->isPloxenOwned))
        candidate.reset();
    if ((!candidate || candidate->isEmpty()) && request.capturedSelection)
        candidate = TextTools::trimmed(*request.capturedSelection);
    if (candidate && isEcho(*candidate))
        candidate.reset();
    // The quick way out: with a usable text at hand, no application is switched and nothing is
    // read again, so the common case causes no visible change of focus.
    if (candidate && !candidate->isEmpty())
        co_return SelectionToSave{candidate, route(candidate)};

    co_await ops.reactivatePreviousWorkApp();
    candidate.reset();
    // The previous application may need a moment before its selection can be read, hence several
    // tries with a pause between them. With a limit of 3 there are at most 3 reads and 2 pauses,
    // since no pause follows the last. A cancel ends the loop at the next round, and the caller's
    // check does the rest.
    for (int attempt = 1; attempt <= PostTranscriptionTask::kSelectionCaptureAttempts && !request.token.isCancelled(); ++attempt) {
        QCoro::Task<std::optional<CapturedTextSnapshot>> reading = ops.captureSelectionSnapshot();
        const std::optional<CapturedTextSnapshot> snapshot = co_await std::move(reading);
        // The same two refusals as above apply to each fresh reading. An empty reading is not
        // filtered out separately here, which is why the fallback below tests for empty text as
        // well as for none.
        if (snapshot && !snapshot->isPloxenOwned && !isEcho(snapshot->normalizedText())) {
            candidate = snapshot->normalizedText();
            break;
        }
        if (attempt < PostTranscriptionTask::kSelectionCaptureAttempts)
            co_await ops.sleep(PostTranscriptionTask::kSelectionCaptureRetryDelay);
    }
    // The live snapshot from the beginning is the last resort, again only when it is foreign text
    // and not an echo. It matters when a key-press snapshot was refused, because the live text was
    // not considered at that time.
    if ((!candidate || candidate->isEmpty()) && live && !live->isPloxenOwned && !isEcho(live->normalizedText()))
        candidate = live->normalizedText();
    logTask(QStringLiteral("📎"), QStringLiteral("Selection capture retried found=%1 chars=%2")
                                      .arg(truthOf(candidate && !candidate->isEmpty()))
                                      .arg(candidate ? candidate->size() : 0));
    co_return SelectionToSave{candidate, route(candidate)};
}

// Saves the selection as the transcript asks, or the screen when there is no selection, and
// presents the result. False when the task must stop (cancelled, or its cycle or account is gone).
QCoro::Task<bool> saveSelectionOrScreen(PostTaskOperations ops, PostTranscriptionTaskRequest request, TaskProgress* progress)
{
    // The directive is read straight from the optional, so the caller must have seen it set.
    // `progress` points into the caller's coroutine frame, which stays alive because the caller
    // waits for this one.
    const SelectionCaptureDirective directive = *request.routing.selectionCaptureDirective;
    const SelectionToSave found = co_await findSelectionToSave(ops, request);
    {
        DictationCycleTaskContext::Binding bound(request.cycleID);
        // Looking for the selection may have taken several retries, so this is checked before
        // anything is saved. The binding is scoped to the check and does not reach over the waits
        // that follow.
        if (!stillWanted(ops, request, QStringLiteral("selection_capture")))
            co_return false;
    }
    // The selection is still looked for with a reminder or after research, but nothing is saved.
    if (progress->didResearch || request.routing.hasReminderIntent)
        co_return true;

    std::optional<ActionResult> saved;
    std::optional<QString> preview;
    if (found.request) {
        saved = co_await ops.executeAssistantAction(*found.request, request.accountLease);
        // The preview shows the best description of what was saved: the text in the request
        // itself, else the selection found, else the transcript. The last is reached when the
        // request has no text and no candidate was kept.
        const QString payloadText = found.request->payload.value(AssistantActionRouter::kTextKey);
        preview = !payloadText.isEmpty() ? payloadText : found.candidate && !found.candidate->isEmpty() ? *found.candidate : request.text;
    } else if (!found.candidate || found.candidate->isEmpty()) {
        // With no selection the screen is saved instead. Its preview text is taken first and the
        // dictation checked again in between, so a cancel during the capture prevents the save.
        preview = co_await ops.captureScreenSavePreviewText(request.result.language);
        {
            DictationCycleTaskContext::Binding bound(request.cycleID);
            if (!stillWanted(ops, request, QStringLiteral("screen_capture")))
                co_return false;
        }
        saved = co_await ops.executeScreenCaptureSaveDirective(directive, request.result.language);
    }
    // Nothing was executed when a selection exists but the router made no request of it, or when
    // the screen save gave no result. True lets the transcript continue as if no save had been
    // asked for, with neither capture flag set.
    if (!saved)
        co_return true;

    DictationCycleTaskContext::Binding bound(request.cycleID);
    // The save has happened by now and is not undone. What this check prevents is showing its
    // result over a newer dictation.
    if (!stillWanted(ops, request, QStringLiteral("capture_saved")))
        co_return false;
    logTask(QStringLiteral("📎"), QStringLiteral("Capture saved directive=%1 status=%2 source=%3")
                                      .arg(ploxen::toString(directive), ploxen::toString(saved->status),
                                           found.request ? QStringLiteral("selection") : QStringLiteral("screen")));
    ops.presentCaptureSaveResult(*saved, preview);
    progress->preserveNodePreview = true;
    // The result's message becomes the working text, so history ends up with what the user was
    // told, not with a polished form of the command.
    progress->workingText = saved->userMessage;
    // Only an explicit success counts; every other status is treated as failed and makes
    // completeAfterFinalizer report the dictation as unsuccessful.
    if (saved->status == AssistantActionResultStatus::success)
        progress->captureSucceeded = true;
    else
        progress->captureFailed = true;
    co_return true;
}

// --- Composing branches ------------------------------------------------------------------------------

using GeneratedTextDelivery = PostTranscriptionTask::GeneratedTextDelivery;

// A status update asked for while a composing branch waits: shown only while the cycle may
// still take effects.
bool mayShowComposingStatus(const PostTaskOperations& ops, const DictationCycleID& cycle)
{
    // Asks only whether the cycle may still take effects, not whether the token was cancelled. It
    // guards status texts that arrive in the middle of a wait; the branch itself makes the full
    // check once it resumes.
    if (ops.canApplyEffect(cycle))
        return true;
    logPostTranscriptionDrop(cycle, QStringLiteral("stale_status"));
    return false;
}

// Composed text is something the user did not say word for word, so unlike plain dictation it
// needs a confirmed editable target. The caller chooses mode and policy: an enhanced prompt
// replaces the selection, a message is appended and waits for a final result.
TextDeliveryService::Injection composedInjection(const PostTranscriptionTaskRequest& request, const QString& text,
                                                 PloxenTextInjectionMode mode, ExternalDeliveryPolicy policy)
{
    TextDeliveryService::Injection injection;
    injection.text = text;
    injection.allowExternalInjection = true;
    injection.allowPloxenInputInjection = true;
    injection.requireConfirmedEditableTarget = true;
    injection.hasStrongSelectionEvidence = false;
    injection.injectionMode = mode;
    injection.historyEntryId = request.historyEntryId;
    injection.externalDeliveryPolicy = policy;
    return injection;
}

// The enhanced prompt replaces the selection (or goes where the dictation would), and the task
// goes on to finalise it; false when the task ended here.
QCoro::Task<bool> runPromptEnhanceBranch(PostTaskOperations ops, PostTranscriptionTaskRequest request, TaskProgress* progress)
{
    using Kind = PostTranscriptionTask::PromptEnhancement::Kind;
    const DictationCycleID cycle = request.cycleID;
    {
        DictationCycleTaskContext::Binding bound(cycle);
        if (!stillWanted(ops, request, QStringLiteral("prompt_enhance")))
            co_return false;
    }
    const CompletionHandOffs::CommandRouting& routing = request.routing;
    PostTranscriptionTask::PromptEnhanceRequest enhance;
    enhance.confidence = routing.promptEnhanceConfidence;
    enhance.extractedBody = routing.promptEnhanceBody;
    enhance.rawText = request.text;
    // The router's cleaned-up command is preferred. When it is empty the transcript takes its
    // place, so the enhancer always has the words to work from.
    enhance.normalizedCommandText = routing.normalizedCommandText.isEmpty() ? request.text : routing.normalizedCommandText;
    // A snapshot takes precedence by being there, even if its text is empty; the plainly captured
    // selection is consulted only when no snapshot was taken at all.
    enhance.selectedText = request.capturedSelectionSnapshot ? std::optional(request.capturedSelectionSnapshot->normalizedText())
                                                             : request.capturedSelection;
    enhance.outputLanguageHint = request.result.language;
    const bool showStatus = !request.notchOwnsResearchStatus;
    // Called from inside the enhancer at unknown times, so it carries its own copies and binds the
    // cycle for each call. The staleness question is asked before `showStatus`, so a late update
    // is logged even when the research display hides the status.
    auto status = [ops, cycle, showStatus](const QString& text, const QString& stage) {
        DictationCycleTaskContext::Binding bound(cycle);
        if (mayShowComposingStatus(ops, cycle) && showStatus)
            ops.showProcessingStatus(text, stage, true);
    };
    QCoro::Task<PostTranscriptionTask::PromptEnhancement> enhancing = ops.enhancePrompt(std::move(enhance), std::move(status));
    const PostTranscriptionTask::PromptEnhancement outcome = co_await std::move(enhancing);

    // This binding holds until the function returns; that works because no further wait follows
    // it. Adding one below would need the scope to be closed first.
    DictationCycleTaskContext::Binding bound(cycle);
    if (!stillWanted(ops, request, QStringLiteral("prompt_enhanced")))
        co_return false;
    if (outcome.present)
        outcome.present();
    // Two kinds end the dictation here without a paste and return false, so the caller does not
    // finalise anything. Only the enhanced kind leaves the switch and goes on to be shown or
    // delivered.
    switch (outcome.kind) {
    case Kind::missingSource:
        // History is corrected before presentAfterHistory runs, so whatever that shows can already
        // find the new text in the entry. Without permission to store, the entry stays as it is.
        if (request.allowsTranscriptPersistence && request.historyEntryId)
            ops.updateHistoryText(*request.historyEntryId, outcome.historyText);
        if (outcome.presentAfterHistory)
            outcome.presentAfterHistory();
        // Nothing was enhanced: the pill does not show a success.
        ops.completeWithoutInjection(false, std::nullopt, false, cycle);
        co_return false;
    case Kind::failed:
        ops.completeWithoutInjection(false, std::nullopt, false, cycle);
        co_return false;
    case Kind::enhanced: break;
    }
    // The prompt was the user's selection: the enhanced one is shown for them to take, and the
    // selection stays unless they let results replace it at once.
    const bool preview = outcome.madeFromSelection && !request.instantSelectedTextRewriteEnabled;
    QString delivery = QStringLiteral("panel");
    // The panel road leaves taskOwnsCompletion at true, so the overlay is completed at the end by
    // completeAfterFinalizer. The other road gives that up when the paste is still pending.
    if (preview) {
        ops.presentGeneratedTextPanel(outcome.text, outcome.panelLanguage, QStringLiteral("prompt-enhance-panel-direct"));
    } else {
        // This replaces the selection the prompt came from, or inserts where dictation would go
        // when the prompt was spoken. The tracked best-effort policy differs from the message
        // branch, which insists on a final result.
        const TextDeliveryDisposition disposition = ops.deliver(
            composedInjection(request, outcome.text, PloxenTextInjectionMode::replaceSelection, ExternalDeliveryPolicy::bestEffortTracked));
        progress->taskOwnsCompletion = disposition != TextDeliveryDisposition::externalDeliveryPending;
        ops.completeDelivery(disposition, outcome.text,
                             GeneratedTextDelivery{outcome.panelLanguage, outcome.successSource, outcome.panelSource, true, true});
        delivery = ploxen::toString(disposition);
    }
    LogLine(QStringLiteral("[PROCESSING_PATH]"), QStringLiteral("🧭"))
        .text(QStringLiteral("source=prompt_enhancer backend=%1 provider=%2 model=%3 route=%4 delivery=%5")
                  .arg(outcome.backend, outcome.provider, outcome.model, outcome.route, delivery));
    // The memory event contains the full enhanced text, so it depends on the same permission as
    // history. The log line above names only backend, model and route, and is written either way.
    if (request.allowsTranscriptPersistence) {
        ops.recordMemoryEvent(QStringLiteral("prompt_enhance"), QStringLiteral("Prompt enhanced"), outcome.text,
                              {{QStringLiteral("backend"), outcome.backend},
                               {QStringLiteral("provider"), outcome.provider},
                               {QStringLiteral("model"), outcome.model},
                               {QStringLiteral("route"), outcome.route}});
    }
    recordAuthor(ops, request, outcome.author);
    // These two lines steer polishOrFinalize: `composed` takes it past the clean-up and past the
    // check for a running cycle, and the working text is what it then stores as final.
    progress->workingText = outcome.text;
    progress->composed = true;
    co_return true;
}

// The composed message goes into the focused input or a panel, and the task goes on to finalise
// it; false when the task ended here.
QCoro::Task<bool> runMessageComposeBranch(PostTaskOperations ops, PostTranscriptionTaskRequest request, TaskProgress* progress)
{
    const DictationCycleID cycle = request.cycleID;
    // Both command modes count as command style; plain dictation does not. The value only decides
    // how the composing status is displayed, not how the message is written.
    const bool commandStyle = request.mode == DictationJobInputMode::aiCommand || request.mode == DictationJobInputMode::agentCommand;
    Date startedAt;
    PostTranscriptionTask::MessageComposeRequest compose;
    {
        DictationCycleTaskContext::Binding bound(cycle);
        if (!stillWanted(ops, request, QStringLiteral("message_compose")))
            co_return false;
        // Taken after the check and before the composer starts, so the "Message generated" time
        // covers the composing alone and not the earlier branches.
        startedAt = ops.now();
        compose.rawText = request.text;
        compose.recipient = request.routing.messageRecipient;
        compose.body = request.routing.messageBody;
        // An unknown language is passed as "auto" rather than left out, so the composer always
        // gets a value.
        compose.languageHint = request.result.language.value_or(QStringLiteral("auto"));
        compose.recordingDurationSeconds = request.result.recordingDurationSeconds;
    }
    // Held by name and passed on as a copy. It owns what it captures, so it stays usable for as
    // long as the composer keeps it, and a call after the cycle was replaced shows nothing.
    auto updateProcessingStatus = [ops, cycle, commandStyle](const QString& text, const QString& phase) {
        DictationCycleTaskContext::Binding bound(cycle);
        if (mayShowComposingStatus(ops, cycle))
            ops.showProcessingStatus(text, phase, commandStyle);
    };
    QCoro::Task<PostTranscriptionTask::ComposedMessage> composing = ops.composeMessage(std::move(compose), updateProcessingStatus);
    const PostTranscriptionTask::ComposedMessage message = co_await std::move(composing);

    DictationCycleTaskContext::Binding bound(cycle);
    if (!stillWanted(ops, request, QStringLiteral("message_composed")))
        co_return false;
    // Presenting comes first because the receipt decides the rest: whether there is anything to
    // deliver, and which text. Only the receipt's text is used from here on, for the panel, the
    // paste and the history alike.
    const PostTranscriptionTask::ComposeReceipt receipt = message.present(request.text);
    if (!receipt.deliver) {
        // Nothing was composed: the transcript is not pasted and the pill shows no success.
        ops.completeWithoutInjection(false, std::nullopt, false, cycle);
        co_return false;
    }
    logTask(QStringLiteral("⚡"), QStringLiteral("Message generated in %1ms")
                                      .arg(std::max<qint64>(0, DictationCompletionFinalizer::elapsedMilliseconds(startedAt, ops.now()))));
    // Asked after composing rather than before, because the focus may have moved while the message
    // was written. The answer is kept in a variable so that the log line and the road taken agree.
    const bool intoAnInput = ops.messageGoesIntoAnInput(request.autoInject);
    message.presentFinalizing();
    LogLine(QStringLiteral("[PROCESSING_PATH]"), QStringLiteral("🧭"))
        .text(QStringLiteral("source=message_composer intent_ops=email_style sourceType=spoken delivery=%1 backend=local_or_cloud result=success")
                  .arg(intoAnInput ? QStringLiteral("inject") : QStringLiteral("panel")));
    if (!intoAnInput) {
        ops.presentGeneratedTextPanel(receipt.text, message.panelLanguage, message.directPanelSource);
    } else {
        // Appended, so text already in the input stays. A message must have a definite result;
        // while it is pending the task leaves the overlay to the paste, as plain dictation does.
        const TextDeliveryDisposition disposition = ops.deliver(
            composedInjection(request, receipt.text, PloxenTextInjectionMode::append, ExternalDeliveryPolicy::terminalResultRequired));
        progress->taskOwnsCompletion = disposition != TextDeliveryDisposition::externalDeliveryPending;
        // The disposition is translated by the message itself into a panel source and a log
        // suffix. This has to follow the delivery and precede completeDelivery, which needs the
        // panel source.
        const PostTranscriptionTask::ComposeDeliveryOutcome outcome = message.deliveryOutcome(disposition);
        logTask(QStringLiteral("🧭"), message.deliveryLogContext + QLatin1Char(' ') + outcome.logSuffix);
        ops.completeDelivery(disposition, receipt.text,
                             GeneratedTextDelivery{message.panelLanguage, message.successSource, outcome.panelSource, true, false});
    }
    // Shown last, after the text has reached its place, so that the completion of the delivery
    // does not cover it.
    message.presentEnrichmentWarning();
    recordAuthor(ops, request, message.author);
    progress->workingText = receipt.text;
    progress->composed = true;
    co_return true;
}

// `researchSession` is shared with runPostTranscription: this function fills it when research
// starts, and the caller reads it after any of the returns below. A plain local would be gone by
// then and the session would stay open.
QCoro::Task<void> runPostTranscriptionSteps(PostTaskOperations ops, PostTranscriptionTaskRequest request,
                                            std::shared_ptr<std::optional<QUuid>> researchSession)
{
    using Branch = PostTranscriptionTask::Branch;
    const DictationCycleID cycle = request.cycleID;
    const CancellationToken token = request.token;
    const CompletionHandOffs::CommandRouting& routing = request.routing;
    TaskProgress progress;
    bool transforms = false;
    {
        DictationCycleTaskContext::Binding bound(cycle);
        // Written ahead of every check, so even a task that stops at once leaves a mark with all
        // its flags, which shows that it was started and with what.
        ops.writeStatus(PostTranscriptionTask::entryMark(request));
        // A cancel before the first step ends the sentence session, but here, unlike in
        // settlePostTranscription, the cycle itself is not finished. The stale case below does
        // neither and only logs.
        if (token.isCancelled()) {
            ops.writeStatus(QStringLiteral("dictation_polish_task_cancelled"));
            logTask(QStringLiteral("🚫"), QStringLiteral("Polish task cancelled"));
            if (endsSentenceSessionOnCancel(request))
                ops.endSentenceSession(QStringLiteral("polish_task_cancelled"));
            co_return;
        }
        if (!ops.canApplyEffect(cycle)) {
            logPostTranscriptionDrop(cycle, QStringLiteral("stale_before_start"));
            co_return;
        }
        // Thought notes mixed with a command are refused as a whole, before any branch can act:
        // carrying out half of it might send private notes. History of recent turns and the
        // sentence session are cleared, so nothing of it is picked up by the next dictation.
        if (request.shouldBlockMixedThoughtAwareUtility) {
            QString mark = QStringLiteral("dictation_mixed_utility_blocked");
            const std::pair<const char*, bool> flags[] = {
                {"translate", routing.hasTranslateIntent}, {"grammar", routing.hasGrammarCorrectIntent},
                {"prompt", routing.hasPromptEnhanceIntent}, {"rephrase", routing.canRunRephraseIntent},
                {"selection", routing.hasSelectionCaptureDirective}, {"reminder", routing.hasReminderIntent},
                {"countdown", routing.hasCountdownIntent}, {"timer", routing.hasTimerIntent},
                {"message", routing.hasMessageIntent}, {"coding", routing.hasCodingIntent},
            };
            // Each flag adds its name and value, so a blocked translation reads
            // "dictation_mixed_utility_blocked_translate_true_grammar_false" and so on through the
            // table. Unlike in entryMark the research flags are not listed.
            for (const auto& [key, value] : flags)
                mark += QStringLiteral("_%1_%2").arg(QString::fromLatin1(key), truthOf(value));
            ops.writeStatus(mark);
            LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️")).text(QStringLiteral("mixedUtility=blocked reason=thought_aware_controls"));
            ops.resetRecentDictations();
            ops.endSentenceSession(QStringLiteral("thought_aware_utility_blocked"));
            ops.notePostProcessingRoute(QStringLiteral("thought_aware_utility_blocked"));
            ops.notePostProcessingCompleted();
            ops.showToast(QStringLiteral("Thought notes cannot be mixed with a command. Nothing was sent."), 3.0);
            ops.completeWithoutInjection(false, std::nullopt, false, cycle);
            co_return;
        }
        logTask(QStringLiteral("🔧"), QStringLiteral("Polish task started - rawText.count=%1, polishLevel=%2")
                                          .arg(request.text.size())
                                          .arg(ploxen::toString(request.polishLevel)));
        // The whole post-processing is timed from here, after the refusals. The working text
        // starts as the transcript, so a task where no branch acts still has something to
        // finalise.
        progress.startedAt = ops.now();
        progress.workingText = request.text;

        // Research: a follow-up on the last results first, then a new research request.
        if ((routing.hasResearchFollowUpIntent || routing.hasResearchIntent) && !ops.runResearch) {
            // When both kinds are present the follow-up gives the branch its name, in line with
            // the order in which research is tried.
            handOffBranch(ops, request, routing.hasResearchFollowUpIntent ? Branch::researchFollowUp : Branch::research);
            co_return;
        }
        if (routing.hasResearchFollowUpIntent || routing.hasResearchIntent) {
            *researchSession = QUuid::createUuid();
            // The id is stored before the session begins, so runPostTranscription will finish it
            // whichever way this function is left. The last argument is true only for the AI
            // command mode, not for the agent command.
            ops.beginResearchSession(**researchSession, request, request.mode == DictationJobInputMode::aiCommand);
        }
    }
    if (*researchSession) {
        QCoro::Task<std::optional<PostTranscriptionTask::ResearchHandOver>> researching = ops.runResearch(request, *researchSession);
        const std::optional<PostTranscriptionTask::ResearchHandOver> handOver = co_await std::move(researching);
        // No hand-over means that the research dealt with the dictation's end itself. Returning is
        // enough, since the caller still closes the session.
        if (!handOver)
            co_return;
        // Research that ran but found nothing still hands over a text. Then didResearch is false
        // and researchFailed true: the later branches are considered again, the clean-up is
        // skipped because of the research intent, and the final completion reports no success.
        progress.workingText = handOver->workingText;
        progress.didResearch = handOver->didResearch;
        progress.researchFailed = !handOver->didResearch;
        // The hand-over speaks of the delivery, the progress of the task, hence the negation: if
        // the delivery completes the overlay, the task must not do so a second time.
        progress.taskOwnsCompletion = !handOver->deliveryOwnsCompletion;
        progress.researchEndedCycle = handOver->presentationEndedCycle;
        // The trace names the model that wrote what was shown, or where an answer no model wrote
        // came from: the clock or a sum worked out here, a quote or the weather from its service.
        if (request.historyEntryId) {
            // A model takes precedence. Only without one is the source of a fixed answer written,
            // and if neither is reported the trace remains untouched.
            if (const std::optional<TextModelRun> model = handOver->textModel) {
                ops.updateProcessingRecord(*request.historyEntryId,
                                           [model](const DictationProcessingRecord& record) { return record.recordingTextModel(*model); });
            } else if (handOver->answeredWithoutModel) {
                const QString source = handOver->answerReadFromService ? DictationProcessingTrace::kAnsweredByWebService
                                                                       : DictationProcessingTrace::kAnsweredOnDevice;
                ops.updateProcessingRecord(*request.historyEntryId,
                                           [source](const DictationProcessingRecord& record) { return record.recordingTextSource(source); });
            }
        }
    }
    {
        DictationCycleTaskContext::Binding bound(cycle);
        // Time commands: a countdown, then a reminder, then a work-timer command; none after research.
        if (!progress.didResearch && !stillWanted(ops, request, QStringLiteral("time_commands")))
            co_return;
    }
    // Stays empty when no time command was tried or when none applied, and the block below then
    // changes nothing. A refusal found by the router counts as a reason to run, so that the user
    // gets to see it.
    std::optional<TimeCommandOutcome> timeOutcome;
    if (!progress.didResearch && (routing.countdownIntent || routing.reminderIntent || routing.timerIntent || routing.timeCommandRefusal)) {
        // A reminder is confirmed only once it reached the disk.
        QCoro::Task<std::optional<TimeCommandOutcome>> timing = DictationCycleTaskContext::withCycleID(cycle, [&] {
            return ops.executeTimeCommand(routing.countdownIntent, routing.reminderIntent, routing.timerIntent, routing.timeCommandRefusal);
        });
        timeOutcome = co_await std::move(timing);
    }
    {
        DictationCycleTaskContext::Binding bound(cycle);
        if (timeOutcome) {
            if (!stillWanted(ops, request, QStringLiteral("time_command_ran")))
                co_return;
            // A readable name for the log. The tests run from toast to reminder preview, and the
            // timer panel stands for any remaining presentation.
            const char* shown = std::holds_alternative<TimeCommandPresentation::Toast>(timeOutcome->presentation.value())        ? "toast"
                                : std::holds_alternative<TimeCommandPresentation::ReminderPreview>(timeOutcome->presentation.value()) ? "reminder_preview"
                                                                                                                                      : "timer_panel";
            logTask(QStringLiteral("⏱️"), QStringLiteral("Time command ran presentation=%1").arg(QLatin1String(shown)));
            progress.preserveNodePreview = timeOutcome->preserveNodePreview;
            // The presentation follows the check for a replaced cycle, but the command has already
            // taken effect: a reminder that was set stays set even when its confirmation is no
            // longer shown.
            ops.presentTimeCommand(timeOutcome->presentation);
            // Fixed rules answered it: the trace must not name the model that was merely selected.
            if (request.historyEntryId)
                ops.updateProcessingRecord(*request.historyEntryId,
                                           [](const DictationProcessingRecord& record) { return record.recordingNoTextModel(); });
            progress.workingText = timeOutcome->finalText;
            // Marks the request as answered, which turns off transforms, composing and clean-up.
            // Clearing researchFailed lets a time command that worked count as a success even
            // after research that found nothing.
            progress.didResearch = true;
            progress.researchFailed = false;
            // A refusal is kept as text, not as a flag. completeAfterFinalizer uses its presence
            // to report a failure and its content as the explanation.
            if (timeOutcome->presentation.isRefusal())
                progress.commandRefusal = timeOutcome->finalText;
        }

        // Without a composed command a default one takes its place, so the policy can be asked in
        // every case. A dictation that is thought-aware, already answered, a prompt enhancement or
        // a coding request is put to the policy with those facts.
        const ComposedTextCommandIntent composed = routing.composedTextCommand.value_or(ComposedTextCommandIntent{});
        transforms = DictationProcessingPolicy::shouldAttemptSelectedTextTransform(
            {request.isThoughtAwareSmartDictation, progress.didResearch, routing.hasPromptEnhanceIntent, routing.hasCodingIntent}, composed);
        if (transforms && !ops.runTextTransform) {
            handOffBranch(ops, request, Branch::textTransform);
            co_return;
        }
    }
    // The transform works on text the user did not dictate and ends the dictation itself; the
    // trace names what wrote the text it showed.
    if (transforms) {
        QCoro::Task<std::optional<TextAuthor>> transforming = ops.runTextTransform(request);
        recordAuthor(ops, request, co_await std::move(transforming));
        co_return;
    }

    // False ends the task here. After true the transcript may still go on: when a save was
    // presented the flags lead past the clean-up, otherwise it is handled like a dictation without
    // a save.
    if (routing.selectionCaptureDirective) {
        QCoro::Task<bool> saving = saveSelectionOrScreen(ops, request, &progress);
        if (!co_await std::move(saving))
            co_return;
    }

    // The composing branches: a prompt enhancement first, then a message.
    const bool mayCompose = !progress.didResearch && !progress.captureSucceeded;
    if (mayCompose && routing.hasPromptEnhanceIntent) {
        // A missing operation leads to the shared hand-off, which ends the dictation with a
        // notice. The binding is needed because that hand-off acts at once and no other binding is
        // in force at this point.
        if (!ops.enhancePrompt) {
            DictationCycleTaskContext::Binding bound(cycle);
            handOffBranch(ops, request, Branch::promptEnhance);
            co_return;
        }
        QCoro::Task<bool> enhancing = runPromptEnhanceBranch(ops, request, &progress);
        if (!co_await std::move(enhancing))
            co_return;
    } else if (mayCompose && !routing.hasTranslateIntent && !routing.hasResearchIntent && !routing.hasResearchFollowUpIntent
               && routing.hasMessageIntent) {
        // Reached only when no enhancement, translation or research was asked for, so a transcript
        // that mentions a message inside one of those is not sent through the composer as well.
        if (!ops.composeMessage) {
            DictationCycleTaskContext::Binding bound(cycle);
            handOffBranch(ops, request, Branch::messageCompose);
            co_return;
        }
        QCoro::Task<bool> composing = runMessageComposeBranch(ops, request, &progress);
        if (!co_await std::move(composing))
            co_return;
    }
    // The last use of all three values, so they are moved instead of copied. Nothing may be added
    // after this line that reads them.
    co_await polishOrFinalize(std::move(ops), std::move(request), std::move(progress));
}

// The task, and on every way out a research session it opened is ended unless a research
// presentation already did; a research request alone leaves a session that is still presenting.
QCoro::Task<void> runPostTranscription(PostTaskOperations ops, PostTranscriptionTaskRequest request)
{
    // The check belongs inside the coroutine: QCoro tasks begin running when they are called, so
    // it is made on the thread that starts the task.
    assertMainThread("PostTranscriptionTask::run");
    auto researchSession = std::make_shared<std::optional<QUuid>>();
    co_await runPostTranscriptionSteps(ops, request, researchSession);
    if (*researchSession) {
        // Research alone gives false, so a presentation still on screen may stay open. A follow-up
        // gives true, and so does a transcript with both intents, because the follow-up part
        // switches the exception off.
        const bool forceFinish = !(request.routing.hasResearchIntent && !request.routing.hasResearchFollowUpIntent);
        ops.finishResearchSession(**researchSession, forceFinish);
    }
}

}  // namespace

// Decides between storing the working text as it is and running the clean-up. An empty transcript,
// research, a translation or an already handled request always skips. Otherwise skipping needs the
// level off and not one reason to clean: with the level off and a coding intent the clean-up runs,
// with the level off and nothing else it does not.
bool PostTranscriptionTask::shouldSkipCleanup(const PostTranscriptionTaskRequest& request, bool handled)
{
    const CompletionHandOffs::CommandRouting& r = request.routing;
    if (handled || r.hasResearchIntent || r.hasResearchFollowUpIntent || r.hasTranslateIntent || request.text.isEmpty())
        return true;
    return request.effectivePolishLevel == PolishLevel::off && !r.hasCodingIntent && !request.hasActiveCleanupTrigger
        && !request.runsAutomaticCloudCleanup && !request.shouldPreferSmartStructuredDictation;
}

// The first match wins, from the most specific to the general. An AI command that asked for
// research counts as research; a plain dictation with a utility intent counts as a utility
// command. Only plain dictation without any of these is stored as dictation, so a new mode falls
// under utility command until it is added here.
FinalizedTextOrigin PostTranscriptionTask::finalizedTextOrigin(const PostTranscriptionTaskRequest& request)
{
    if (request.routing.hasResearchIntent || request.routing.hasResearchFollowUpIntent)
        return FinalizedTextOrigin::research;
    if (request.mode == DictationJobInputMode::aiCommand || request.mode == DictationJobInputMode::agentCommand)
        return FinalizedTextOrigin::assistantCommand;
    if (request.hasUtilityIntent || request.mode != DictationJobInputMode::dictation)
        return FinalizedTextOrigin::utilityCommand;
    return FinalizedTextOrigin::dictation;
}

// Builds one status text from fixed flags, beginning
// "dictation_polish_task_entered_research_false_followup_false". The order is fixed and false
// values are written too, so two marks can be compared position by position.
QString PostTranscriptionTask::entryMark(const PostTranscriptionTaskRequest& request)
{
    const CompletionHandOffs::CommandRouting& r = request.routing;
    const std::pair<const char*, bool> flags[] = {
        {"research", r.hasResearchIntent},
        {"followup", r.hasResearchFollowUpIntent},
        {"translate", r.hasTranslateIntent},
        {"grammar", r.hasGrammarCorrectIntent},
        {"prompt", r.hasPromptEnhanceIntent},
        {"rephrase", r.canRunRephraseIntent},
        {"selection", r.hasSelectionCaptureDirective},
        {"reminder", r.hasReminderIntent},
        {"countdown", r.hasCountdownIntent},
        {"timer", r.hasTimerIntent},
        {"message", r.hasMessageIntent},
        {"coding", r.hasCodingIntent},
        {"thought", request.isThoughtAwareSmartDictation},
        {"smart", request.shouldPreferSmartStructuredDictation},
    };
    QString mark = QStringLiteral("dictation_polish_task_entered");
    for (const auto& [key, value] : flags)
        mark += QStringLiteral("_%1_%2").arg(QString::fromLatin1(key), truthOf(value));
    return mark;
}

PostTranscriptionTask::PostTranscriptionTask(Operations operations) : operations_(std::move(operations)) {}

// The part up to the first real wait runs inside this call, so a status may be written before it
// returns. True says only that the task was started; how the dictation ends is reported through
// the operations.
bool PostTranscriptionTask::start(const PostTranscriptionTaskRequest& request)
{
    startDetached(run(request), QStringLiteral("post_transcription"));
    return true;
}

// Not a coroutine itself: it passes a copy of the operations and the request into one that takes
// both by value. The running task therefore does not read this object again, and several tasks can
// run from the same one.
QCoro::Task<void> PostTranscriptionTask::run(PostTranscriptionTaskRequest request) const
{
    return runPostTranscription(operations_, std::move(request));
}

// The branch is ignored: handOffBranch logs which one was missing, while the user gets the same
// general text for all of them.
QString PostTranscriptionTask::unavailableMessage(Branch)
{
    return unboundFailureText();
}

}  // namespace ploxen
