/*
 * Carries a transcribed request through research and gives back what the dictation should go on
 * with. `run` picks one of three paths: a follow-up, a clarifying question that then leads into
 * primary research, or primary research directly. The two research paths await an outcome, let
 * `ResearchPresentationAssembly` turn it into a list of effects, and apply these one at a time.
 * Since the dictation may be cancelled or the account may change during a wait, the cycle is
 * checked again after outcomes and the account lease around each effect. An empty optional means
 * the work was dropped; otherwise a `HandOver` carries the text and who completes the cycle.
 */
#include "research/ResearchBranch.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "research/ResearchFailurePolicy.h"
#include "text/TextTools.h"

#include <cmath>
#include <memory>

namespace ploxen {

namespace {

using ResearchBranchOperations = ResearchBranch::Operations;
using BranchHandOver = ResearchBranch::HandOver;

void logResearchDrop(const DictationCycleID& cycle, const QString& reason)
{
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭"))
        .text(QStringLiteral("Research result dropped"))
        .kv(QStringLiteral("reason"), reason)
        .kv(QStringLiteral("cycle"), cycle.logText());
}

// The task is not cancelled and its cycle may still take effects.
bool cycleStillWanted(const ResearchBranchOperations& ops, const PostTranscriptionTaskRequest& request, const QString& where)
{
    // Bound for this synchronous check only. Bindings in this code are made after the last
    // `co_await` of their scope: one held across a wait would stay alive while other work runs on
    // the thread.
    DictationCycleTaskContext::Binding bound(request.cycleID);
    // Cancellation is tested first, so a task that is both cancelled and stale is logged as
    // "cancelled_" plus the place, such as "cancelled_research_outcome".
    if (request.token.isCancelled()) {
        logResearchDrop(request.cycleID, QStringLiteral("cancelled_") + where);
        return false;
    }
    if (!ops.canApplyEffect(request.cycleID)) {
        logResearchDrop(request.cycleID, QStringLiteral("stale_") + where);
        return false;
    }
    return true;
}

bool leaseStillCurrent(const ResearchBranchOperations& ops, const PostTranscriptionTaskRequest& request, const QString& where)
{
    if (!request.token.isCancelled() && ops.isLeaseCurrent(request.accountLease))
        return true;
    // The "account_" reason is logged for a cancelled token as well as for a changed account, so
    // it does not by itself prove an account change.
    logResearchDrop(request.cycleID, QStringLiteral("account_") + where);
    return false;
}

BranchHandOver handOver(const PostTranscriptionTaskRequest& request, const std::optional<QString>& finalText, bool didResearch,
                  bool deliveryOwnsCompletion = false)
{
    // Without a final text from the assembly the transcript itself goes on. Callers fill in the
    // model's name afterwards, and the primary path its further flags.
    return BranchHandOver{finalText.value_or(request.text), didResearch, deliveryOwnsCompletion, false, false, std::nullopt};
}

// --- Primary research -----------------------------------------------------------------------

QCoro::Task<std::optional<BranchHandOver>> runPrimary(ResearchBranchOperations ops, PostTranscriptionTaskRequest request, ResearchIntent intent,
                                                std::optional<QUuid> session)
{
    // Read once and reused for the status, the request and the assembly, so that the three agree
    // even if access changes while the research runs.
    const bool hasCloudAccess = ops.hasResearchCloudAccess();
    // Without cloud access the flow answers its own warning: no pending status is shown first.
    if (hasCloudAccess)
        ops.startResearchStatus(intent, session, request.notchOwnsResearchStatus);

    ResearchPrimaryFlowRequest asked;
    asked.intent = intent;
    asked.modeIsAICommand = request.mode == DictationJobInputMode::aiCommand;
    asked.timeoutMs = ResearchBranch::researchTimeoutMs(request.result.recordingDurationSeconds);
    asked.hasCloudAccess = hasCloudAccess;
    asked.userID = ops.signedInUserID();
    asked.usingBYOK = ops.usingOwnResearchKey();
    // The log carries the topic's length, not its text.
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🔎"))
        .text(QStringLiteral("Research started"))
        .kv(QStringLiteral("kind"), toString(intent.intentKind))
        .kv(QStringLiteral("source"), toString(intent.source))
        .kv(QStringLiteral("topicChars"), QString::number(intent.topic.size()))
        .kv(QStringLiteral("budgetMs"), QString::number(asked.timeoutMs))
        .kv(QStringLiteral("cloud"), hasCloudAccess ? QStringLiteral("true") : QStringLiteral("false"))
        .kv(QStringLiteral("cycle"), request.cycleID.logText());

    // Captures copies, because progress arrives while this coroutine is suspended. The token is
    // tested at each call, so progress that comes in after a cancellation shows nothing.
    auto onProgress = [ops, notchOwns = request.notchOwnsResearchStatus, session,
                       token = request.token](const ResearchPrimaryFlowProgress& progress) {
        if (!token.isCancelled())
            ops.showPrimaryProgress(progress, notchOwns, session);
    };
    QCoro::Task<ResearchPrimaryFlowOutcome> running = ops.executePrimary(asked, std::move(onProgress));
    const ResearchPrimaryFlowOutcome outcome = co_await std::move(running);
    if (!cycleStillWanted(ops, request, QStringLiteral("research_outcome")))
        co_return std::nullopt;

    const ResearchPrimaryPresentationAssemblyResult assembly = ResearchPresentationAssembly::primary(outcome, hasCloudAccess);
    ResearchPrimaryEffectPresenterContext context;
    context.showOverlayResearchStatus = !request.notchOwnsResearchStatus;
    context.shouldShowResearchNotchProgress = ops.shouldShowResearchNotchProgress();
    if (session) {
        // The session is marked as presenting before it is finished, the same order as in the
        // workspace case below. The first flag of `finishResearchUISession` is true only where an
        // effect failed without a fallback.
        context.onResearchPresented = [ops, id = *session] {
            ops.markResearchPresenting(id);
            ops.finishResearchUISession(id, false, false);
        };
    }

    const qsizetype count = assembly.effects.size();
    bool endedCycle = false;
    // The effects run strictly one after another. The lease is tested before each, so nothing new
    // is shown for a former account, and again after it, because the account may change during the
    // wait; then the receipt's follow-up steps and the remaining effects are skipped.
    for (qsizetype index = 0; index < count; ++index) {
        if (!leaseStillCurrent(ops, request, QStringLiteral("before_effect")))
            co_return std::nullopt;
        QCoro::Task<ResearchPrimaryEffectReceipt> applying = ops.applyPrimaryEffect(assembly.effects.at(index), context);
        const ResearchPrimaryEffectReceipt receipt = co_await std::move(applying);
        if (!leaseStillCurrent(ops, request, QStringLiteral("after_effect")))
            co_return std::nullopt;
        DictationCycleTaskContext::Binding bound(request.cycleID);
        switch (receipt.kind) {
        case ResearchPrimaryEffectReceipt::Kind::answerFallbackFinalization:
            ops.forceFinalizeResearchCycle(receipt.failed, receipt.reason);
            break;
        case ResearchPrimaryEffectReceipt::Kind::directWorkspaceAttempted:
            // The workspace ends the cycle here, by one of two routes: through the session when
            // there is one, or by finalizing the cycle directly. The flag later reaches the
            // hand-over both as owned completion and as `presentationEndedCycle`.
            endedCycle = true;
            if (session) {
                ops.markResearchPresenting(*session);
                ops.finishResearchUISession(*session, false, false);
            } else {
                ops.forceFinalizeResearchCycle(false, QStringLiteral("fn_control_research_workspace_presented"));
            }
            break;
        case ResearchPrimaryEffectReceipt::Kind::completed: break;
        case ResearchPrimaryEffectReceipt::Kind::failedWithoutFallback:
            if (session)
                ops.finishResearchUISession(*session, true, false);
            break;
        }
        // Runs for every kind of receipt, and after the switch, so a session or cycle that the
        // receipt ends has been dealt with before the deferred part appears.
        ops.applyPrimaryDeferredPresentation(receipt, context);
    }
    BranchHandOver handedOver = handOver(request, assembly.finalText, assembly.didResearch, endedCycle);
    handedOver.presentationEndedCycle = endedCycle;
    handedOver.answeredWithoutModel = outcome.answeredWithoutModel;
    handedOver.answerReadFromService = outcome.answerReadFromService;
    // An answer a model wrote names that model (a direct or a web-grounded answer, one recovered
    // after a failed lookup); a brief names the model that wrote it.
    if (!outcome.answeredWithoutModel) {
        // The answer's model wins when answer and document both name one; when neither does, the
        // hand-over names no model.
        if (outcome.answer && outcome.answer->writtenBy)
            handedOver.textModel = outcome.answer->writtenBy;
        else if (outcome.document && outcome.document->writtenBy)
            handedOver.textModel = outcome.document->writtenBy;
    }
    co_return handedOver;
}

// --- Follow-ups ---------------------------------------------------------------------------------

// A coroutine of its own, so that nothing it needs lives in the calling lambda.
QCoro::Task<void> presentAnswerIfCurrent(std::function<bool()> current, std::function<QCoro::Task<void>(QString, FactualAnswer)> present,
                                         QString topic, FactualAnswer answer)
{
    if (!current())
        co_return;
    QCoro::Task<void> presenting = present(std::move(topic), std::move(answer));
    co_await std::move(presenting);
}

// The presenter's operations, each doing nothing once the dictation's account is no longer the
// current one: no toast, clipboard, document, guide, answer or note of one account reaches another.
ResearchFollowUpEffectPresenter::Operations leaseGuarded(ResearchFollowUpEffectPresenter::Operations shown,
                                                          std::function<bool(const AccountDataLease&)> isCurrent, AccountDataLease lease)
{
    const auto current = [isCurrent = std::move(isCurrent), lease] { return isCurrent(lease); };
    // Wraps an operation of any argument list and throws its result away. That is why `saveNote`,
    // which must return a bool, and `presentAnswer`, which must return a task, have wrappers of
    // their own; a new operation with a result needs one too. `current` is evaluated at each call,
    // not when the wrapper is built.
    const auto guard = [current](auto operation) {
        return [current, operation](const auto&... arguments) {
            if (current())
                operation(arguments...);
        };
    };
    // Starts as a full copy, so operations not wrapped below pass through unguarded. `injectText`
    // is one of them: `runFollowUp` replaces it with a version that does its own lease check.
    ResearchFollowUpEffectPresenter::Operations guarded = shown;
    guarded.showToast = guard(shown.showToast);
    guarded.showHint = guard(shown.showHint);
    guarded.writeClipboard = guard(shown.writeClipboard);
    guarded.presentDocument = guard(shown.presentDocument);
    guarded.markOverlaySuccess = guard(shown.markOverlaySuccess);
    guarded.presentHowTo = guard(shown.presentHowTo);
    guarded.showContextualToast = guard(shown.showContextualToast);
    guarded.saveNote = [current, save = shown.saveNote](const QString& text) { return current() && save(text); };
    guarded.presentAnswer = [current, present = shown.presentAnswer](QString topic, FactualAnswer answer) {
        return presentAnswerIfCurrent(current, present, std::move(topic), std::move(answer));
    };
    return guarded;
}

QCoro::Task<std::optional<BranchHandOver>> runFollowUp(ResearchBranchOperations ops, PostTranscriptionTaskRequest request, ResearchFollowUpIntent intent)
{
    ResearchFollowUpCoordinatorRequest asked;
    asked.intent = intent;
    // An empty selection is left unset, so the coordinator sees no selection instead of an empty
    // one.
    if (request.capturedSelection && !request.capturedSelection->isEmpty())
        asked.selectedText = request.capturedSelection;
    asked.languageHint = request.result.language;
    asked.autoInject = request.autoInject;
    asked.instantSelectedTextRewriteEnabled = request.instantSelectedTextRewriteEnabled;
    asked.hasResearchCloudAccess = ops.hasResearchCloudAccess();
    auto onResearchingContext = [ops, token = request.token] {
        if (!token.isCancelled())
            ops.showResearchingContext();
    };
    QCoro::Task<ResearchFollowUpOutcome> running = ops.executeFollowUp(asked, std::move(onResearchingContext));
    const ResearchFollowUpOutcome outcome = co_await std::move(running);
    if (!cycleStillWanted(ops, request, QStringLiteral("follow_up_outcome")))
        co_return std::nullopt;
    if (outcome.kind == ResearchFollowUpOutcome::Kind::cancelled) {
        logResearchDrop(request.cycleID, QStringLiteral("follow_up_cancelled"));
        co_return std::nullopt;
    }

    // Only a document meant to replace the selection asks about the focused element: whether it
    // takes text, and whether it holds one line (else the field the selection was read from says).
    const bool asksToReplace = outcome.kind == ResearchFollowUpOutcome::Kind::document && outcome.output && outcome.output->shouldReplaceSelection;
    FocusedTextField field;
    if (asksToReplace) {
        QCoro::Task<FocusedTextField> reading = ops.focusedTextField();
        field = co_await std::move(reading);
        // Reading the field is another wait, so the cycle is checked once more before the answer
        // is used.
        if (!cycleStillWanted(ops, request, QStringLiteral("focused_field")))
            co_return std::nullopt;
    }
    const std::optional<bool> selectionField =
        request.capturedSelectionSnapshot ? request.capturedSelectionSnapshot->fieldIsSingleLine : std::nullopt;
    // The focused element decides if it knows, then the selection's snapshot, then false. Focused
    // false with snapshot true gives false; focused unknown with snapshot true gives true.
    const bool intoOneLineField = field.isSingleLine.value_or(selectionField.value_or(false));
    const ResearchPresentationAssemblyResult assembly =
        ResearchPresentationAssembly::followUp(outcome, asksToReplace && field.takesText, intoOneLineField);

    // Shared with the insertion and with a pending delivery's completion, which may come after
    // the task has ended.
    auto disposition = std::make_shared<std::optional<TextDeliveryDisposition>>();
    auto pendingToast = std::make_shared<std::optional<QString>>();
    auto deliveryOwnsCompletion = std::make_shared<bool>(false);

    ResearchFollowUpEffectPresenter::Operations presenterOps = leaseGuarded(ops.followUpPresenter, ops.isLeaseCurrent, request.accountLease);
    // Set after the guarding, so it is not overwritten by the copied operations. It reports back
    // through the shared values, which the effect loop reads once `apply` has finished.
    presenterOps.injectText = [ops, request, disposition, pendingToast, deliveryOwnsCompletion](const QString& text) {
        // Typed only for the account the dictation belongs to.
        if (!ops.isLeaseCurrent(request.accountLease))
            return;
        // The toast is shown only for a confirmed delivery and at most once: it is copied out and
        // cleared before `showToast` runs, so a second confirmation finds nothing. The first star
        // reaches through the shared pointer, the second into the optional.
        auto onDelivered = [showToast = ops.showToast, pendingToast](TextDeliveryResult result) {
            if (!TextDeliveryResults::isConfirmedSuccess(result) || !*pendingToast)
                return;
            const QString toast = **pendingToast;
            pendingToast->reset();
            showToast(toast);
        };
        DictationCycleTaskContext::Binding bound(request.cycleID);
        // The binding covers the insertion call alone; `onDelivered` may run later, outside it.
        // Whether the callback owns the completion follows from the disposition and goes into the
        // hand-over.
        const TextDeliveryDisposition answered = ops.insertText(text, std::move(onDelivered));
        *disposition = answered;
        *deliveryOwnsCompletion =
            TextDeliveryCompletionPolicy::owner(answered) == TextDeliveryCompletionOwner::externalDeliveryCallback;
    };
    const ResearchFollowUpEffectPresenter presenter(std::move(presenterOps));

    const qsizetype count = assembly.effects.size();
    for (qsizetype index = 0; index < count; ++index) {
        const ResearchPresentationEffect& effect = assembly.effects.at(index);
        if (!leaseStillCurrent(ops, request, QStringLiteral("before_effect")))
            co_return std::nullopt;
        // Set before the effect is applied, so that a delivery confirmed during the insertion
        // already finds its toast.
        if (effect.kind == ResearchPresentationEffect::Kind::replaceSelection)
            *pendingToast = effect.toast;
        QCoro::Task<ResearchFollowUpEffectPresenter::Receipt> applying = presenter.apply(effect);
        const ResearchFollowUpEffectPresenter::Receipt receipt = co_await std::move(applying);
        if (!leaseStillCurrent(ops, request, QStringLiteral("after_effect")))
            co_return std::nullopt;
        const std::optional<QString> source = receipt.cycleCompletionSource();
        if (!source)
            continue;
        // With no insertion the disposition is empty, compares unequal and the cycle is completed
        // below. A pending one skips that completion and keeps the toast for `onDelivered`. The
        // value is not reset between effects, so after a pending insertion later effects with a
        // completion source also wait.
        if (*disposition == TextDeliveryDisposition::externalDeliveryPending) {
            // The pending delivery finishes the cycle and shows the toast once it went in.
            LogLine(QStringLiteral("[InjectionRoute]")).text(QStringLiteral("Research follow-up awaiting terminal external delivery"));
            continue;
        }
        // Clears the toast before completing here, so a late delivery callback cannot show it as
        // well. The overlay is completed first, the deferred presentation follows.
        pendingToast->reset();
        DictationCycleTaskContext::Binding bound(request.cycleID);
        ops.completeOverlayAfterFirstInjection(*source, request.cycleID);
        presenter.applyDeferredPresentation(receipt);
    }
    BranchHandOver handedOver = handOver(request, assembly.finalText, assembly.didResearch, *deliveryOwnsCompletion);
    if (outcome.output)
        handedOver.textModel = outcome.output->document.writtenBy;
    co_return handedOver;
}

// --- Clarification ------------------------------------------------------------------------------

QCoro::Task<std::optional<BranchHandOver>> runClarification(ResearchBranchOperations ops, PostTranscriptionTaskRequest request, ResearchIntent intent,
                                                      ClarificationPrompt prompt, std::optional<QUuid> session)
{
    if (session)
        ops.showClarifyingStatus(*session);
    QCoro::Task<std::optional<QString>> asking = ops.resolveClarification(prompt, request.token);
    const std::optional<QString> answer = co_await std::move(asking);
    // An answer given after the dictation was called off starts no research.
    if (!cycleStillWanted(ops, request, QStringLiteral("clarification")))
        co_return std::nullopt;
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭"))
        .text(QStringLiteral("Research clarification answered"))
        .kv(QStringLiteral("chosen"), answer && !TextTools::trimmed(*answer).isEmpty() ? QStringLiteral("true") : QStringLiteral("false"))
        .kv(QStringLiteral("options"), QString::number(prompt.options.size()));
    const ResearchIntent chosen = ResearchBranch::chosenIntent(intent, answer);
    // The research time limit is handed over only from here on, so the time spent waiting for an
    // answer is not taken from it. `ops` and `request` may be moved because this is their last
    // use.
    QCoro::Task<std::optional<BranchHandOver>> researching = runPrimary(std::move(ops), std::move(request), chosen, session);
    co_return co_await std::move(researching);
}

}  // namespace

int ResearchBranch::researchTimeoutMs(double recordingDurationSeconds)
{
    // Up to and including 10 seconds gives 5500 ms, and 10.1 seconds gives 8500 ms. A duration
    // that is NaN or infinite fails the finite test and gets the longer limit.
    return std::isfinite(recordingDurationSeconds) && recordingDurationSeconds <= 10.0 ? 5500 : 8500;
}

ResearchIntent ResearchBranch::chosenIntent(const ResearchIntent& routed, const std::optional<QString>& answer)
{
    // No answer and a blank one are treated alike: the routed intent is returned whole, output
    // mode included. An answer of "  fix a tap " becomes the topic "fix a tap", with limit, source
    // and kind kept.
    const QString topic = answer ? TextTools::trimmed(*answer) : QString();
    if (topic.isEmpty())
        return routed;
    // A chosen reading is shown in the research panel, whatever the routed output was.
    return ResearchIntent{topic, routed.limit, routed.source, routed.intentKind, ResearchIntentOutputMode::panel};
}

QCoro::Task<std::optional<ResearchBranch::HandOver>> ResearchBranch::run(PostTranscriptionTaskRequest request, Intents intents,
                                                                        std::optional<QUuid> researchSessionID) const
{
    assertMainThread("ResearchBranch::run");
    // A follow-up wins when both intents are set, and the session ID is not used for it. `run` is
    // no coroutine itself: it passes copies of the operations, so the task does not need this
    // object to stay alive.
    if (intents.followUp)
        return runFollowUp(ops_, std::move(request), *intents.followUp);
    if (!intents.research) {
        // Routing flagged research without an intent: nothing to research, the transcript goes on.
        const QString text = request.text;
        // The lambda has no captures, and the text comes in as a parameter. Captures would live in
        // the temporary lambda object, which is gone after this statement, while parameters are
        // copied into the coroutine's frame.
        return [](QString kept) -> QCoro::Task<std::optional<BranchHandOver>> {
            co_return BranchHandOver{kept, false, false, false, false, std::nullopt};
        }(text);
    }
    const ResearchIntent intent = *intents.research;
    if (intent.intentKind == ResearchIntentKind::howTo) {
        // Only how-to intents are offered a question; when no prompt comes back they go straight
        // to primary research like the others.
        if (std::optional<ClarificationPrompt> prompt = ops_.clarificationPrompt(intent))
            return runClarification(ops_, std::move(request), intent, std::move(*prompt), researchSessionID);
    }
    return runPrimary(ops_, std::move(request), intent, researchSessionID);
}

}  // namespace ploxen
