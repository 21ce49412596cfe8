/*
 * Carries one spoken text command from its sources to its delivery: it gathers a selection or the
 * screen's content, resolves them into a pending transform, runs that through the coordinator,
 * applies the resulting effect and ends the dictation cycle. The work reaches the application
 * through a set of operations, and each wait is followed by a check that the dictation is still
 * wanted, so a cancelled or replaced cycle changes nothing further. A command about the screen and
 * a command about a selection use separate sources, and this application's own text is removed
 * from both before resolving.
 */
#include "commands/transform/TextTransformBranch.h"

#include "research/ResearchSummaryService.h"

#include "commands/TextTransformRequestAssembly.h"
#include "dictation/DictationCycle.h"
#include "records/DictationProcessingRecord.h"
#include "platform/Log.h"
#include "text/TextTools.h"

#include <algorithm>

namespace ploxen {

namespace {

void logBranch(const QString& emoji, const QString& text)
{
    LogLine(QStringLiteral("[Ploxen]"), emoji).text(text);
}

bool ownSnapshot(const std::optional<CapturedTextSnapshot>& snapshot)
{
    // No snapshot counts as not own, so callers can pass an empty one.
    return snapshot && snapshot->isPloxenOwned;
}

// Whether the branch may still act for its dictation; one line naming the cycle when not.
bool branchStillWanted(const TextTransformBranch::Operations& ops, const PostTranscriptionTaskRequest& request, const char* where)
{
    // Both conditions are needed: the token covers a cancelled task, and the cycle check covers a
    // task that runs on after its cycle lost the right to act.
    if (!request.token.isCancelled() && ops.canApplyEffect(request.cycleID))
        return true;
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭"))
        .text(QStringLiteral("Text transform result dropped"))
        .kv(QStringLiteral("at"), QString::fromLatin1(where))
        .kv(QStringLiteral("cycle"), request.cycleID.logText());
    return false;
}

// What the sources gave, as the branch gathers them.
struct Sources {
    // Stays empty for a command about the screen, even when something is selected.
    std::optional<CapturedTextSnapshot> selection;
    std::optional<CapturedTextSnapshot> focused;
    std::optional<CapturedTextSnapshot> screenText;
    std::optional<CapturedWindowScreenshot> screenshot;
    // Derived from the screenshot, so it is set only when there is one.
    std::optional<QString> screenshotContext;
};

QString backendCode(const TextTransformCoordinatorResult& result)
{
    // A result without a backend path is logged as a screen summary, so the log line and the
    // memory event have a backend name in either case.
    return result.backendPath ? TextTransforms::rawValue(*result.backendPath) : QStringLiteral("screen_summary");
}

void logProcessingPath(const PendingTextTransform& pending, const QString& backend, const QString& result)
{
    LogLine(QStringLiteral("[PROCESSING_PATH]"), QStringLiteral("🧭"))
        .text(QStringLiteral("source=fnctrl_text_transform intent_ops=%1 sourceType=%2 delivery=%3 backend=%4 result=%5")
                  .arg(pending.operations, TextTransforms::rawValue(pending.source), TextTransforms::rawValue(pending.deliveryTarget), backend,
                       result));
}

// The pending transform of the gathered sources, the spoken brief and the delivery proposal.
std::optional<PendingTextTransform> resolvedTransform(const TextTransformBranch::Operations& ops, const PostTranscriptionTaskRequest& request,
                                                      const ComposedTextCommandIntent& intent, const Sources& sources, bool aboutTheScreen)
{
    const CompletionHandOffs::CommandRouting& routing = request.routing;
    const TextTransformKind kind = TextTransformCommand::kind(intent, routing.hasMessageIntent);
    // The routed command text is preferred, and the whole transcript stands in when routing left
    // it empty.
    const QString& said = routing.intentCommandText.isEmpty() ? request.text : routing.intentCommandText;
    const std::optional<TextTransformCommand::SpokenSource> spoken =
        TextTransformCommand::spokenSource(said, intent, routing.messageRecipient, routing.messageBody);
    // Only a selection counts as strong evidence. On the screen path the selection has been
    // cleared by now, so the delivery proposal is made without it.
    const bool strongSelectionEvidence = sources.selection && sources.selection->hasUsableText();
    TextTransformCommand::ResolutionInput input;
    input.selectionSnapshot = sources.selection;
    input.focusedSnapshot = sources.focused;
    input.screenTextSnapshot = sources.screenText;
    input.windowScreenshotContext = sources.screenshotContext;
    input.kind = kind;
    // A recipient found in the spoken words wins over the one from routing.
    input.recipientHint = spoken && spoken->recipientHint ? spoken->recipientHint : routing.messageRecipient;
    input.proposedDeliveryTarget = ops.resolveDeliveryTarget(request.autoInject, strongSelectionEvidence);
    input.instantSelectedTextRewriteEnabled = ops.instantSelectedTextRewriteEnabled();
    input.operations = TextTransformCommand::operationsDescription(intent, TextTransformCommand::intentTone(intent));
    // A command about the screen names the screen ("summarize my screen"): the words after the
    // command are not the content, so a screen too thin to read never turns them into a summary
    // typed where the user works; the window's picture is the last resort instead.
    if (spoken && !aboutTheScreen)
        input.spokenSource = spoken->text;
    std::optional<PendingTextTransform> pending = TextTransformCommand::resolve(input);
    // With no source the caller decides what the user sees; here it is only logged.
    if (!pending)
        logBranch(QStringLiteral("⚠️"), QStringLiteral("Text transform has no source kind=%1").arg(TextTransforms::rawValue(kind)));
    return pending;
}

}  // namespace

// Builds the panel for a screen that could not be read. The metadata may be absent, as it is when
// only this application's own window was in view.
ScreenSummaryDocument TextTransformBranch::incompleteScreenCaptureDocument(ScreenSummaryMode mode,
                                                                          const std::optional<CapturedTextSnapshot>& captureMetadata,
                                                                          const QString& failureMessage)
{
    return ResearchSummaryService::incompleteScreenCaptureDocument(mode, QStringLiteral("automatic"), QStringLiteral("automatic"), captureMetadata,
                                                                    failureMessage);
}

void TextTransformBranch::logTextTransformTiming(const QString& stage, TextTransformKind kind, TextTransformSource source,
                                                 const Date& startedAt, const Date& now)
{
    // From 10.25 s to 11.5 s this gives 1250; a clock set back in between gives 0 instead of a
    // negative time.
    const qint64 elapsed = std::max<qint64>(0, static_cast<qint64>((now.secondsSinceReferenceDate() - startedAt.secondsSinceReferenceDate()) * 1000.0));
    LogLine(QStringLiteral("[Ploxen][TextTransform]"), QStringLiteral("⚡"))
        .kv(QStringLiteral("kind"), TextTransforms::rawValue(kind))
        .kv(QStringLiteral("source"), TextTransforms::rawValue(source))
        .kv(QStringLiteral("stage"), stage)
        .kv(QStringLiteral("elapsedMs"), elapsed);
}

// The returned author is that of the transformed text, or the fixed rules' author when only the
// unreadable-screen panel was shown. None is returned when the command was dropped, had no source
// or failed.
QCoro::Task<std::optional<TextAuthor>> TextTransformBranch::run(PostTranscriptionTaskRequest request) const
{
    // The panel that says the screen could not be read is a fixed text.
    const std::optional<TextAuthor> fixedText = TextAuthor::bySource(DictationProcessingTrace::kWrittenByRules);
    // The operations are copied into the coroutine's frame, so the steps after a wait do not read
    // the member of an object that may be gone by then.
    const Operations ops = ops_;
    const DictationCycleID cycle = request.cycleID;
    const CompletionHandOffs::CommandRouting routing = request.routing;
    const ComposedTextCommandIntent intent = routing.composedTextCommand.value_or(ComposedTextCommandIntent{});
    // Taken before any capture, so the first timing line includes the time spent reading the
    // sources.
    const Date transformStartedAt = ops.now();
    const bool capturesVisibleContent = TextTransformRequestAssembly::shouldCaptureVisibleContent(intent, routing.mentionsVisibleContent);

    Sources sources;
    sources.selection = request.capturedSelectionSnapshot;
    // The snapshot's normalised text is preferred over the plain captured string. This value only
    // decides whether to read the selection again; it is not itself a source.
    std::optional<QString> selectedText;
    if (request.capturedSelectionSnapshot)
        selectedText = request.capturedSelectionSnapshot->normalizedText();
    else if (request.capturedSelection)
        selectedText = TextTools::trimmed(*request.capturedSelection);

    bool screenPath = capturesVisibleContent;
    if (!selectedText || selectedText->isEmpty()) {
        // Nothing was selected at the key press: read the selection again in the work application.
        co_await ops.reactivatePreviousWorkApp();
        {
            // The cycle is bound in a block of its own after each wait. A coroutine's locals live
            // on across a suspension, so without the block the binding would still be in force
            // while other work runs.
            DictationCycleTaskContext::Binding bound(cycle);
            if (!branchStillWanted(ops, request, "selection_capture"))
                co_return std::nullopt;
        }
        QCoro::Task<std::optional<CapturedTextSnapshot>> reading = ops.captureSelectionSnapshot();
        const std::optional<CapturedTextSnapshot> fresh = co_await std::move(reading);
        {
            DictationCycleTaskContext::Binding bound(cycle);
            // Checked again because the user may have cancelled while the selection was being
            // read.
            if (!branchStillWanted(ops, request, "selection_captured"))
                co_return std::nullopt;
        }
        // A failed reading leaves the original snapshot in place, and a screen command drops the
        // new selection because it works on the screen.
        if (fresh && !capturesVisibleContent)
            sources.selection = fresh;
    }
    if (screenPath) {
        // A command about the screen works on the screen, whatever is selected.
        sources.selection.reset();
        co_await ops.reactivatePreviousWorkApp();
        bool needsScreenText = true;
        {
            DictationCycleTaskContext::Binding bound(cycle);
            if (!branchStillWanted(ops, request, "screen_capture"))
                co_return std::nullopt;
            // The picture is taken once the work application has been brought back and the
            // dictation is known to be wanted, before the wait for the focused text gives the
            // screen more time to change.
            sources.screenshot = ops.captureWindowScreenshot();
        }
        QCoro::Task<std::optional<CapturedTextSnapshot>> readingFocused = ops.captureFocusedTextSnapshot();
        sources.focused = co_await std::move(readingFocused);
        {
            DictationCycleTaskContext::Binding bound(cycle);
            if (!branchStillWanted(ops, request, "focused_text"))
                co_return std::nullopt;
            // Own text has to go before the decision below; otherwise it could pass for the user's
            // content and spare the screen reading.
            if (ownSnapshot(sources.focused))
                sources.focused.reset();
            if (sources.screenshot)
                sources.screenshotContext = sources.screenshot->contextLine();
            // Focused text makes the screen reading unnecessary only if it is usable and does not
            // ask for an OCR supplement. No focused text, or usable text that prefers the
            // supplement, both lead to a reading.
            needsScreenText = !(sources.focused && sources.focused->hasUsableText() && !sources.focused->prefersOCRSupplementForScreenSummary());
        }
        if (needsScreenText) {
            // The window and its text are in: the dictation is moving while the screen is read.
            ops.noteProgress();
            QCoro::Task<Result<CapturedTextSnapshot, QString>> reading = ops.captureScreenText();
            const Result<CapturedTextSnapshot, QString> read = co_await std::move(reading);
            // This binding may last to the end of the block, because nothing after it waits.
            DictationCycleTaskContext::Binding bound(cycle);
            if (!branchStillWanted(ops, request, "screen_text"))
                co_return std::nullopt;
            const ScreenSummaryMode mode = intent.wantsAnalyze ? ScreenSummaryMode::analyze : ScreenSummaryMode::summarize;
            if (!read.ok()) {
                logBranch(QStringLiteral("⚠️"), QStringLiteral("Screen text capture failed: ") + read.error());
                // The user reads why at once; the panel then says what could not be done.
                if (ops.showTransientInfo)
                    ops.showTransientInfo(read.error(), kScreenTextFailureSeconds);
                ops.presentIncompleteCapture(incompleteScreenCaptureDocument(mode, sources.focused, read.error()), cycle);
                co_return fixedText;
            }
            sources.screenText = read.value();
            // A reading can succeed and still hold too little text. Any one of the three is enough
            // to go on, so with a screenshot the command continues even if both texts are
            // unusable.
            const bool usable = sources.screenshot || (sources.focused && sources.focused->hasUsableText()) || sources.screenText->hasUsableText();
            if (!usable) {
                ops.presentIncompleteCapture(
                    incompleteScreenCaptureDocument(mode, sources.focused ? sources.focused : sources.screenText, kUnreadableScreenMessage), cycle);
                co_return fixedText;
            }
        }
    } else {
        sources.focused.reset();
        sources.screenshot.reset();
        sources.screenshotContext.reset();
    }
    // This application's own text is never a transform's source.
    if (ownSnapshot(sources.selection))
        sources.selection.reset();

    std::optional<PendingTextTransform> resolved;
    {
        // The binding covers the resolving and its panels, and is released at the end of the
        // block, before the transform is awaited.
        DictationCycleTaskContext::Binding bound(cycle);
        if (!branchStillWanted(ops, request, "request_assembly"))
            co_return std::nullopt;
        resolved = resolvedTransform(ops, request, intent, sources, screenPath);
        // Both empty outcomes end the cycle's work here, but differently: a screen command shows a
        // panel and reports its author, while any other command shows a short failure and reports
        // none.
        if (!resolved && screenPath) {
            // What was on screen was this application's own (its window in front, none of the
            // user's beneath): the panel says in words that nothing could be read, instead of a
            // failure that names no reason.
            const ScreenSummaryMode mode = intent.wantsAnalyze ? ScreenSummaryMode::analyze : ScreenSummaryMode::summarize;
            ops.presentIncompleteCapture(incompleteScreenCaptureDocument(mode, std::nullopt, kUnreadableScreenMessage), cycle);
            co_return fixedText;
        }
        if (!resolved) {
            // Every command that reaches this branch needs a text to work on; with none, nothing
            // happened, and the pill says what is missing rather than showing a success.
            ops.completeCompactFailure(kNoSourceMessage, 3.0, cycle);
            co_return std::nullopt;
        }
        ops.logTiming(QStringLiteral("intent_resolved"), resolved->kind, resolved->source, transformStartedAt);
        // The status is left alone when the notch already shows the research status, so the two do
        // not compete.
        if (!request.notchOwnsResearchStatus)
            ops.showProcessingStatus(TextTransformPresentationAssembly::processingStatus(resolved->kind));
    }
    const PendingTextTransform pending = *resolved;
    // A second clock start: the backend timing covers the transform alone, without the captures
    // before it.
    const Date executeStartedAt = ops.now();
    const TextTransformCoordinator coordinator(ops.summarizeScreenshot, ops.summarizeScreenText);
    TextTransformCoordinatorRequest coordinated;
    coordinated.pendingTransform = pending;
    coordinated.windowScreenshot = sources.screenshot;
    coordinated.languageHint = request.result.language;
    coordinated.screenSummaryStructure = intent.screenSummaryStructure;
    coordinated.screenSummaryDetailLevel = intent.screenSummaryDetailLevel;
    // The coordinator and the command run both get the full transcript, not the routed command
    // text used to find the spoken source.
    coordinated.userRequest = request.text;
    TextTransformCommand::Run job;
    job.pending = pending;
    job.intent = intent;
    job.rawCommandText = request.text;
    job.languageHint = request.result.language;
    // Asked once here and carried in the job, so a setting changed during the run does not affect
    // it.
    job.useLocalLLM = ops.useLocalLLM();
    // A coroutine lambda reads its captures from the closure object and not from its own frame, so
    // the closure must stay alive until its task ends. It captures copies and is moved into the
    // coordinator, which leaves it independent of this function's locals.
    auto fallback = [runCommand = ops.runCommand, job]() -> QCoro::Task<Result<TextTransformResult, TextCommandError>> {
        co_return co_await runCommand(job);
    };
    QCoro::Task<TextTransformOutcome> executing = coordinator.execute(std::move(coordinated), std::move(fallback));
    const TextTransformOutcome outcome = co_await std::move(executing);

    // Nothing below waits, so this one binding and check cover the delivery, the records and the
    // ending of the cycle.
    DictationCycleTaskContext::Binding after(cycle);
    if (!branchStillWanted(ops, request, "transform_done"))
        co_return std::nullopt;
    if (!outcome.ok()) {
        logBranch(QStringLiteral("⚠️"), QStringLiteral("Fn+Control transform failed: ") + outcome.error().description);
        logProcessingPath(pending, QStringLiteral("failed"), QStringLiteral("fail"));
        if (!TextTools::trimmed(outcome.error().description).isEmpty())
            logBranch(QStringLiteral("⚠️"), QStringLiteral("Fn+Control transform user-facing failure hidden detail: ") + outcome.error().description);
        // The user gets a message chosen by the kind of transform; the error's own description
        // stays in the log.
        ops.completeCompactFailure(TextTransformPresentationAssembly::failureMessage(pending.kind), 3.0, cycle);
        co_return std::nullopt;
    }
    const TextTransformCoordinatorResult& result = outcome.value();
    const QString backend = backendCode(result);
    ops.logTiming(result.backendPath ? QStringLiteral("backend_") + backend : QStringLiteral("backend_screen_summary"), pending.kind,
                  pending.source, executeStartedAt);
    const QString panelLanguage = TextTransformPresentationAssembly::panelLanguage(pending.kind, intent.targetLanguage, request.result.language);
    const Date presentationStartedAt = ops.now();
    // Applying the first effect may give back a receipt, which stands for text the host still has
    // to deliver. Without one the effect was complete in itself, and the delivery result remains a
    // success.
    const TextTransformEffectPresenter presenter(ops.presenter);
    const TextTransformEffectPresenter::Receipt receipt =
        presenter.apply(TextTransformPresentationAssembly::initialEffect(result, pending, panelLanguage));
    QString deliveryResult = QStringLiteral("success");
    bool deliveryPending = false;
    if (receipt) {
        // The host's answer is reduced to three cases: typed in, still being verified, or in need
        // of a panel.
        const TextDeliveryDisposition disposition = ops.deliver(*receipt);
        const TextTransformHostDeliveryResolution resolution = TextTransformPresentationAssembly::hostDeliveryResolution(disposition);
        switch (resolution.kind) {
        case TextTransformHostDeliveryResolution::Kind::completeInjection:
            logBranch(QStringLiteral("🧭"), QStringLiteral("Text transform delivery succeeded: ") + ploxen::toString(disposition));
            // The successful injection ends the cycle here, so the general ending further down
            // must not run for it.
            ops.completeAfterInjection(QStringLiteral("fnctrl-transform"));
            break;
        case TextTransformHostDeliveryResolution::Kind::awaitExternalDelivery:
            logBranch(QStringLiteral("🧭"), QStringLiteral("Text transform delivery awaiting target verification"));
            // The flag keeps the cycle open: the result text still says success at this point, so
            // that text alone could not tell a pending paste from a finished one.
            deliveryPending = true;
            break;
        case TextTransformHostDeliveryResolution::Kind::presentFallback: {
            // A fallback resolution must carry a disposition, since it is read here without a
            // check.
            const TextTransformFallbackDisposition fallbackDisposition = *resolution.disposition;
            logBranch(QStringLiteral("🧭"),
                      fallbackDisposition == TextTransformFallbackDisposition::fallbackToPanel  ? QStringLiteral("Text transform delivery rerouted to panel")
                      : fallbackDisposition == TextTransformFallbackDisposition::panelPresented ? QStringLiteral("Text transform delivery presented in panel")
                                                                                                 : QStringLiteral("Text transform delivery failed"));
            // The second effect is built from the first one's receipt, so the panel can show the
            // text already produced without running the transform again.
            presenter.apply(TextTransformPresentationAssembly::injectionFallbackEffect(*receipt, fallbackDisposition));
            // The text was not typed in: the log says where it went instead of a plain success.
            deliveryResult = fallbackDisposition == TextTransformFallbackDisposition::failed ? QStringLiteral("delivery_failed_panel_shown")
                                                                                             : QStringLiteral("panel_fallback");
            break;
        }
        }
    }
    // The stage names the planned target. An injection rerouted to a panel is still timed under
    // the injection target, and the result field of the next log line tells the difference.
    ops.logTiming(QStringLiteral("delivery_") + TextTransforms::rawValue(pending.deliveryTarget), pending.kind, pending.source,
                  presentationStartedAt);
    logProcessingPath(pending, backend, deliveryResult);
    // The transformed text is recorded only if this dictation allows its transcript to be kept;
    // the log lines above do not carry the result text.
    if (request.allowsTranscriptPersistence) {
        ops.recordMemoryEvent(QStringLiteral("fnctrl_transform"), QStringLiteral("Text transformed"), result.text,
                              {{QStringLiteral("operations"), pending.operations},
                               {QStringLiteral("source"), TextTransforms::rawValue(pending.source)},
                               {QStringLiteral("delivery"), TextTransforms::rawValue(pending.deliveryTarget)},
                               {QStringLiteral("backend"), backend}});
    }
    ops.noteProgress();
    // A panel shows the result: the cycle ends as completed. An injection that ended in a panel
    // is ended the same way in case the panel's own ending was refused; a refused second ending
    // is harmless. A paste still on its way ends the cycle itself.
    if (!deliveryPending && (pending.deliveryTarget == TextCommandDeliveryTarget::panel || deliveryResult != QLatin1String("success")))
        ops.completeWithoutInjection(true, cycle);
    // The author is reported even if the delivery was rerouted or is still pending, because the
    // text itself was produced.
    co_return result.author;
}

}  // namespace ploxen
