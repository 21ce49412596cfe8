/*
 * Carries a finished dictation on to what it asks for: a command route, an assistant answer, a
 * translation, an agent command, a calendar event, a to-do or a note move. commandPreflight and
 * routeCommand read the words first, and postRouteDisposition then reuses the request that
 * routeCommand stored. The handlers return at once with whether they took the request, and much of
 * the work runs in detached coroutines that end the overlay for their cycle. Several handlers need
 * the delegate, so attach() has to come before them.
 */
#include "app/live/LiveCompletionHandOffs.h"

#include "app/live/LiveAgentHandOff.h"
#include "app/live/LiveAgentRuntime.h"

#include "agent/AgentExecutionCoordinator.h"
#include "agent/AgentProgress.h"
#include "agent/AgentRequestRouting.h"

#include "app/AppDelegate.h"
#include "app/live/LiveAnswerPanel.h"
#include "app/live/LiveAssistantActions.h"
#include "app/live/LiveAssistantMemory.h"
#include "agent/AssistantActionRouter.h"
#include "app/live/LiveNativeTools.h"
#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantResponseSanitizer.h"
#include "app/live/LiveTextDelivery.h"
#include "commands/GeneralAssistantRequestJob.h"
#include "commands/TextCommandRunner.h"
#include "dictation/DictationCycle.h"
#include "dictation/completion/GeneralAssistantFallback.h"
#include "dictation/RecordingCyclePresentation.h"
#include "commands/AICommandClarificationPolicy.h"
#include "commands/CommandParser.h"
#include "commands/TuskelIntentRouter.h"
#include "commands/CountdownTimerIntentDetector.h"
#include "commands/TimerIntentDetector.h"
#include "commands/TranscriptionCommandRouting.h"
#include "delivery/TextDelivery.h"
#include "platform/Unbound.h"
#include "platform/Async.h"
#include "platform/FileSelection.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "records/DictationProcessingRecord.h"
#include "records/NoteEntry.h"
#include "research/ResearchAnswerPresentationFormatter.h"
#include "research/ResearchConversationContext.h"
#include "research/ResearchHistoryStore.h"
#include "research/ResearchPresentationPolicy.h"
#include "research/SummaryWorkspaceController.h"
#include "research/UniversalAICommandAnswer.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "ui/overlay/OverlayHintPillStyle.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/overlay/ProcessingStatusService.h"

#include <QMap>

#include <algorithm>

namespace ploxen {

namespace {

// Stands in for the alert when there is no delegate to show it. The answer is no, so a change that
// needs confirmation is not confirmed by the absence of a window.
QCoro::Task<bool> nativeToolConfirmationUnavailable()
{
    logUnbound(QStringLiteral("native tool confirmation"));
    co_return false;
}

}  // namespace

namespace {

// The agent command flow with the language-model classifier of native operations over the
// process's text command runner; without a usable lane it finds no plan and the flow goes on with
// its other routes.
AgentCommandCoordinator::Operations agentCoordinatorOperations(AccountDataScope& scope, const FileSelection* selection,
                                                               LiveAgentRuntime* runtime, ReminderNotificationCenterClient* reminders)
{
    AgentCommandCoordinator::Operations ops = LiveAgentHandOff::agentCommandOperations(
        AgentCommandCoordinator::Operations::live(selection, liveNativeTools(reminders)), scope,
        [](QString text, bool hasSelection, std::optional<QString> frontApp) {
            return TuskelIntentRouter::classify(TextCommandRunner::shared(), std::move(text), hasSelection, std::move(frontApp));
        });
    // Without a runtime the readiness check and the workflow keep the operations built above. With
    // one, both callbacks hold a raw pointer to it, so the runtime must outlive every copy of
    // these operations, including the coordinator copies that attach() and
    // agentCommandOperations() hand out.
    if (runtime) {
        ops.ensureReady = [runtime](bool requiresModelProvider, std::function<void()> stepped) {
            return runtime->ensureReady(requiresModelProvider, std::move(stepped));
        };
        ops.executeWorkflow = [runtime](AssistantActionRequest request, QString text, AgentCommandCoordinator::StepHandler onStep) {
            return runtime->executeWorkflow(std::move(request), std::move(text), std::move(onStep));
        };
    }
    return ops;
}

}  // namespace

// The coordinator is built once from the dependencies and later copied into the callbacks that run
// commands, so spoken and typed commands share one set of operations and one sanitizer for the
// text shown to the user.
LiveCompletionHandOffs::LiveCompletionHandOffs(Dependencies dependencies)
    : d_(dependencies),
      agentCommands_(agentCoordinatorOperations(dependencies.accountScope, dependencies.fileSelection, dependencies.agentRuntime,
                                                dependencies.reminderCenter),
                     &AssistantResponseSanitizer::sanitizeForUserFacingOutput)
{
}

// The handler that attach() installs holds a copy of the coordinator, with its pointers to
// services such as the agent runtime. It is replaced by an empty one here so that a command typed
// later does not run through them. The timer preparation holds just a guarded pointer to the
// delegate and answers nothing once that is gone.
LiveCompletionHandOffs::~LiveCompletionHandOffs()
{
    LiveAssistantMemory::useNativeCommands({});
}

// The selection is checked against the command text that AgentRequestRouting takes from the
// question, the same reading that typedAgentCommand uses. Without a file selection service the
// answer is false.
bool LiveCompletionHandOffs::hasFileManagerSelection(const QString& question)
{
    return d_.fileSelection && d_.fileSelection->hasSelection(AgentRequestRouting::commandText(question));
}

namespace {

QCoro::Task<bool> confirmedInTheAlert(QPointer<AppDelegate> delegate, QString prompt)
{
    // The delegate can be gone by the time the flow asks, since the question comes in the middle
    // of a running command. That counts as a refusal.
    if (!delegate)
        co_return false;
    co_return co_await delegate->confirmNativeToolAction(std::move(prompt));
}

// A command typed in the chat, carried through the spoken agent command's flow: its native tool
// asks with the same alert, and only the user's click there confirms the change. The sentence the
// flow ends with is the chat's answer.
QCoro::Task<QString> typedAgentCommand(AgentCommandCoordinator coordinator, QPointer<AppDelegate> delegate, QString text, QString link)
{
    AgentCommandCoordinator::Callbacks callbacks;
    callbacks.confirm = [delegate](QString prompt) { return confirmedInTheAlert(delegate, std::move(prompt)); };
    AgentCommandRequest request;
    request.query = text;
    request.commandText = AgentRequestRouting::commandText(text);
    // The card's id is set only when there is a link, so that the request keeps "no card" apart
    // from "a card with an empty id".
    if (!link.isEmpty())
        request.cardActionId = link;
    // The coordinator is a by-value parameter and so lives in the coroutine frame. Its operations
    // stay available during this wait even if the handler that started the command has been
    // replaced.
    const AgentCommandOutcome outcome = co_await coordinator.run(std::move(request), std::move(callbacks));
    // A native or workflow outcome without its result gives an empty answer and does not fall back
    // to text(). The other kinds leave the switch and use the outcome's own text. There is no
    // default, so compilers that check enum switches can point here when a kind is added.
    switch (outcome.kind()) {
    case AgentCommandOutcome::Kind::native:
        co_return outcome.nativeResult() ? outcome.nativeResult()->response : QString();
    case AgentCommandOutcome::Kind::workflow:
        co_return outcome.workflowOutcome() ? outcome.workflowOutcome()->finalMessage : QString();
    case AgentCommandOutcome::Kind::capabilities:
    case AgentCommandOutcome::Kind::unsupported:
    case AgentCommandOutcome::Kind::notReady:
    case AgentCommandOutcome::Kind::cancelled:
        break;
    }
    co_return outcome.text();
}

}  // namespace

void LiveCompletionHandOffs::attach(AppDelegate& delegate)
{
    // Both handlers below are process-wide and capture a QPointer to the delegate instead of this
    // object. Attaching again replaces delegate_ and installs the handlers anew for the new
    // delegate.
    delegate_ = &delegate;
    // A stop typed in the chat silences a ringing alarm as the same stop said does.
    LiveAssistantActions::useTimerStopPreparation([alerts = QPointer<AppDelegate>(&delegate)]() -> std::optional<QString> {
        if (!alerts)
            return std::nullopt;
        return alerts->timeCommandCoordinator().operations().prepareForStop();
    });
    LiveAssistantMemory::useNativeCommands([coordinator = agentCommands_, alerts = QPointer<AppDelegate>(&delegate)](QString text, QString link) {
        return typedAgentCommand(coordinator, alerts, std::move(text), std::move(link));
    });
}

// --- Command routing ------------------------------------------------------------------------------------

namespace {

// Collects what the router has to know from the raw text, the preflight and the settings. Null
// settings are allowed: timers are then still detected, while the translation language and the
// command mode split keep the request's defaults.
TranscriptionCommandRoutingRequest routingRequestOf(const QString& text, DictationJobInputMode mode,
                                                   const CompletionHandOffs::CommandPreflight& preflight, bool hasSelection,
                                                   const SettingsStore* settings, bool hasActiveResearchSession)
{
    TranscriptionCommandRoutingRequest request;
    request.rawText = text;
    request.inputMode = mode;
    request.hasSelection = hasSelection;
    request.selectionCaptureDirective = preflight.selectionCaptureDirectiveCandidate;
    if (!settings || settings->enableWorkTimer()) {
        // The detectors read the intent text that the preflight worked out and turn to the raw
        // words only when that is empty.
        const QString& command = preflight.intentCommandText.isEmpty() ? text : preflight.intentCommandText;
        request.preflightCountdownIntent = CountdownTimerIntentDetector::shared().parse(command);
        request.preflightTimerIntent = TimerIntentDetector::shared().parse(command);
        // An unread length is looked for only after both detectors found nothing, so a command
        // that was understood never carries one. With the work timer switched off, none of the
        // three fields is set.
        if (!request.preflightCountdownIntent && !request.preflightTimerIntent)
            request.preflightUnreadCountdownLength = TimerIntentDetector::shared().parseUnreadLength(command);
    }
    if (settings) {
        request.savedTranslationTargetLanguage = settings->activeTranslationTargetLanguage().name;
        request.commandModeSplitEnabled = settings->enableCommandModeSplit();
    }
    request.hasActiveResearchSession = hasActiveResearchSession;
    request.mentionsVisibleContent = preflight.mentionsVisibleContent;
    return request;
}

// Gives the action a compact name with its number in brackets: a request to summarize the first 3
// results becomes "summarizeFirst(3)". A missing index or count is written as 0, and a kind
// outside the switch gives an empty string.
QString followUpActionName(const ResearchFollowUpAction& action)
{
    switch (action.kind()) {
    case ResearchFollowUpAction::Kind::summarizeResult: return QStringLiteral("summarizeResult(%1)").arg(action.index().value_or(0));
    case ResearchFollowUpAction::Kind::summarizeFirst: return QStringLiteral("summarizeFirst(%1)").arg(action.count().value_or(0));
    case ResearchFollowUpAction::Kind::howToFromResult: return QStringLiteral("howToFromResult(%1)").arg(action.index().value_or(0));
    case ResearchFollowUpAction::Kind::summarizeAll: return QStringLiteral("summarizeAll");
    case ResearchFollowUpAction::Kind::summarizeSelection: return QStringLiteral("summarizeSelection");
    case ResearchFollowUpAction::Kind::augmentSelectionWithResearch: return QStringLiteral("augmentSelectionWithResearch");
    case ResearchFollowUpAction::Kind::saveAllToNotes: return QStringLiteral("saveAllToNotes");
    }
    return {};
}

// Flattens the router's snapshot into the fields that the completion code reads, and keeps the
// shared snapshot beside them. The copy serves the callers, while postRouteDisposition needs the
// full snapshot to decide, so both travel in one value.
CompletionHandOffs::CommandRouting routingOf(const std::shared_ptr<const TranscriptionCommandRoutingSnapshot>& shared)
{
    const TranscriptionCommandRoutingSnapshot& s = *shared;
    CompletionHandOffs::CommandRouting r;
    r.hasMessageIntent = s.hasMessageIntent();
    r.hasResearchIntent = s.hasResearchIntent();
    r.hasResearchFollowUpIntent = s.hasResearchFollowUpIntent();
    r.hasTranslateIntent = s.hasTranslateIntent();
    r.hasGrammarCorrectIntent = s.hasGrammarCorrectIntent();
    r.canRunRephraseIntent = s.canRunRephraseIntent();
    r.hasPromptEnhanceIntent = s.hasPromptEnhanceIntent;
    r.hasSelectionCaptureDirective = s.hasSelectionCaptureDirective();
    r.selectionCaptureDirective = s.selectionCaptureDirective;
    r.hasReminderIntent = s.hasReminderIntent();
    r.addsSelectionToCalendar = s.addsSelectionToCalendar;
    r.hasCountdownIntent = s.hasCountdownIntent();
    r.hasTimerIntent = s.hasTimerIntent();
    r.hasCodingIntent = s.hasCodingIntent;
    r.hasAnyUtilityIntent = s.hasAnyUtilityIntent();
    r.hasNonCaptureStructuredUtilityIntent = s.hasNonCaptureStructuredUtilityIntent();
    r.initialProcessingStatusText = s.initialProcessingStatusText();
    r.hasMessageRecipient = s.resolvedMessageIntent.recipient.has_value();
    // The two confidences are taken from the one detected intent, so at most one of them is above
    // zero. An intent of category coding with confidence 0.8 gives 0.8 for coding and 0 for
    // message.
    r.messageConfidence = s.detectedIntent.category == IntentCategory::message ? s.detectedIntent.confidence : 0;
    r.codingConfidence = s.detectedIntent.category == IntentCategory::coding ? s.detectedIntent.confidence : 0;
    if (s.hasTranslateIntent())
        r.translateTargetLanguage = s.composedTextCommandIntent.targetLanguage;
    if (s.hasComposedTextUtilityIntent())
        r.composedTextCommand = s.composedTextCommandIntent;
    // Tells where the text to enhance comes from: "body" when the words themselves contained it,
    // otherwise "selection". It is filled even without a prompt enhancement intent, so it has to
    // be read together with hasPromptEnhanceIntent.
    r.promptEnhanceRouteMode = s.promptEnhanceMatch.extractedBody ? QStringLiteral("body") : QStringLiteral("selection");
    r.promptEnhanceAllowsAI = s.allowAICommandRouting;
    r.hasPromptEnhanceKeyword = s.hasPromptEnhanceKeyword;
    // The topic and the command are given here as lengths only; a topic of 20 characters becomes
    // topicChars 20. Without an effective research intent the whole research part stays unset.
    if (const std::optional<ResearchIntent>& intent = s.effectiveResearchIntent()) {
        CompletionHandOffs::CommandRouting::Research research;
        research.source = toString(intent->source);
        research.topicChars = int(intent->topic.size());
        research.commandChars = int(s.normalizedCommandText.size());
        research.limit = intent->limit;
        // True only when the fallback stood alone: a decision with both a primary and a fallback
        // intent gives false.
        research.fromFallbackIntent = !s.researchDecision.primaryIntent && s.researchDecision.fallbackIntent.has_value();
        research.wasRescued = s.researchDecision.wasRescued;
        research.forcedWebSource = s.researchDecision.forcedWebSource;
        r.research = research;
    }
    if (const std::optional<ResearchFollowUpIntent>& followUp = s.researchFollowUpIntent())
        r.researchFollowUpAction = followUpActionName(followUp->action);
    r.composeSuppressesResearch = s.suppressResearchForCompose;
    r.detectedIntentCategory = toString(s.detectedIntent.category);
    r.detectedIntentConfidence = s.detectedIntent.confidence;
    r.allowResearchHotkeyRouting = s.allowResearchHotkeyRouting;
    r.soundsLikeResearchFollowUp = s.soundsLikeResearchFollowUp;
    r.isLikelyAICommandPhrase = s.isLikelyAICommandPhrase;
    r.generalAssistantRequest = s.generalAssistantRequest;
    r.countdownIntent = s.countdownIntent;
    r.reminderIntent = s.reminderIntent;
    r.timerIntent = s.timerIntent;
    r.timeCommandRefusal = s.timeCommandRefusal;
    r.normalizedCommandText = s.normalizedCommandText;
    r.intentCommandText = s.intentCommandText;
    r.promptEnhanceConfidence = s.promptEnhanceMatch.confidence;
    r.promptEnhanceBody = s.promptEnhanceMatch.extractedBody;
    r.messageRecipient = s.resolvedMessageIntent.recipient;
    r.messageBody = s.resolvedMessageIntent.body;
    r.snapshot = shared;
    return r;
}

}  // namespace

CompletionHandOffs::CommandPreflight LiveCompletionHandOffs::commandPreflight(const QString& text, DictationJobInputMode mode,
                                                                              bool externalSelectionAtPress, bool thoughtAwareActive)
{
    TranscriptionCommandPreflightRequest request;
    request.rawText = text;
    request.inputMode = mode;
    request.hasExternalSelectionAtPress = externalSelectionAtPress;
    request.isThoughtAwareAnalysisActive = thoughtAwareActive;
    // Without settings the request keeps its default prefixes. Commands count as allowed without a
    // prefix only when command mode is on and the prefix is not required; command mode on with a
    // required prefix gives false.
    if (d_.settings) {
        request.commandPrefixes = CommandParser::SettingsSnapshot(*d_.settings).prefixes;
        request.commandModeWithoutPrefix = d_.settings->commandModeEnabled() && !d_.settings->commandRequirePrefix();
    }
    const TranscriptionCommandPreflightSnapshot snapshot = TranscriptionCommandRoutingCoordinator::preflight(request);
    // The snapshot is copied field by field into the interface's own type, and routeCommand copies
    // the same fields back. A field added to one copy has to be added to the other, or the router
    // would see its default value.
    CommandPreflight preflight;
    preflight.isPlainFnDictation = snapshot.isPlainFnDictation;
    preflight.normalizedCommandText = snapshot.normalizedCommandText;
    preflight.intentCommandText = snapshot.intentCommandText;
    preflight.mentionsVisibleContent = snapshot.mentionsVisibleContent;
    preflight.selectionCaptureDirectiveCandidate = snapshot.selectionCaptureDirectiveCandidate;
    preflight.hasExplicitDictationUtilityTrigger = snapshot.hasExplicitDictationUtilityTrigger;
    preflight.shouldRunCommandParser = snapshot.shouldRunCommandParser;
    preflight.shouldPreferSelectionCaptureRouting = snapshot.shouldPreferSelectionCaptureRouting;
    return preflight;
}

CompletionHandOffs::CommandRouting LiveCompletionHandOffs::routeCommand(const QString& text, DictationJobInputMode mode,
                                                                        const CommandPreflight& preflight, bool hasSelection)
{
    // The research session callback may be empty, which counts as no active session.
    const TranscriptionCommandRoutingRequest request = routingRequestOf(
        text, mode, preflight, hasSelection, d_.settings, d_.hasActiveResearchSession && d_.hasActiveResearchSession());
    TranscriptionCommandPreflightSnapshot snapshot;
    snapshot.isPlainFnDictation = preflight.isPlainFnDictation;
    snapshot.normalizedCommandText = preflight.normalizedCommandText;
    snapshot.intentCommandText = preflight.intentCommandText;
    snapshot.mentionsVisibleContent = preflight.mentionsVisibleContent;
    snapshot.selectionCaptureDirectiveCandidate = preflight.selectionCaptureDirectiveCandidate;
    snapshot.hasExplicitDictationUtilityTrigger = preflight.hasExplicitDictationUtilityTrigger;
    snapshot.shouldRunCommandParser = preflight.shouldRunCommandParser;
    snapshot.shouldPreferSelectionCaptureRouting = preflight.shouldPreferSelectionCaptureRouting;
    // The snapshot is shared and const because the returned routing keeps it for the later
    // disposition; copies of the routing all point to the same unchanged result.
    auto routed = std::make_shared<const TranscriptionCommandRoutingSnapshot>(
        TranscriptionCommandRoutingCoordinator::route(request, snapshot));
    // Kept for postRouteDisposition, which receives the routing but not the request behind it. One
    // request is remembered, so routing another command replaces it.
    lastRoutingRequest_ = request;
    CommandRouting routing = routingOf(routed);
    // routingOf does not fill this field, since its value comes from the preflight.
    routing.mentionsVisibleContent = preflight.mentionsVisibleContent;
    return routing;
}

CompletionHandOffs::PostRoute LiveCompletionHandOffs::postRouteDisposition(const QString& text, DictationJobInputMode mode,
                                                                           const CommandRouting& routing)
{
    // A routing without a snapshot was not produced by routeCommand, so the base class decides
    // from the plain fields alone.
    if (!routing.snapshot)
        return CompletionHandOffs::postRouteDisposition(text, mode, routing);
    // Starts from the request of the latest routeCommand call, so that call must have been for
    // this same dictation. Text and mode are then replaced by the arguments, while the selection,
    // the detected timers and the settings values stay as they were at routing. Without an earlier
    // call an empty request is used.
    TranscriptionCommandRoutingRequest request = lastRoutingRequest_.value_or(TranscriptionCommandRoutingRequest{});
    request.rawText = text;
    request.inputMode = mode;
    const TranscriptionCommandPostRouteDisposition disposition =
        TranscriptionCommandRoutingCoordinator::postRouteDisposition(request, *routing.snapshot);
    switch (disposition.kind) {
    case TranscriptionCommandPostRouteDisposition::Kind::generalAssistant: return PostRoute::generalAssistant;
    case TranscriptionCommandPostRouteDisposition::Kind::universalFallback: return PostRoute::universalFallback;
    case TranscriptionCommandPostRouteDisposition::Kind::unrecognized: return PostRoute::unrecognized;
    case TranscriptionCommandPostRouteDisposition::Kind::calendarEvent: return PostRoute::calendarEvent;
    case TranscriptionCommandPostRouteDisposition::Kind::continueRouting: break;
    }
    return PostRoute::continueRouting;
}

bool LiveCompletionHandOffs::presentUnrecognizedAICommandSuggestions(const QString& rawTranscription,
                                                                     const QString& normalizedCommandText, const DictationCycleID& cycle)
{
    // The policy has three outcomes. Suggestions are shown only for clarify; empty input and a
    // suppressed suggestion each get a short notice with its own wording. The method returns true
    // in all of them.
    const AICommandClarificationDecision decision = AICommandClarificationPolicy::decision(rawTranscription, normalizedCommandText);
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭"))
        .text(QStringLiteral("AI command clarification"))
        .kv(QStringLiteral("kind"), decision.kind == AICommandClarificationDecision::Kind::clarify      ? QStringLiteral("clarify")
                                    : decision.kind == AICommandClarificationDecision::Kind::suppressed ? QStringLiteral("suppressed")
                                                                                                        : QStringLiteral("emptyInput"))
        .kv(QStringLiteral("suggestions"), int(decision.suggestions.size()));
    if (decision.kind != AICommandClarificationDecision::Kind::clarify) {
        showTransientProcessingInfo(decision.kind == AICommandClarificationDecision::Kind::emptyInput
                                        ? QStringLiteral("I couldn't catch that command. Try again.")
                                        : QStringLiteral("Didn't catch a clear command. Try again."),
                                    kUnrecognizedNoticeSeconds);
        // The notice is the whole answer here, so the cycle ends as a success without text and
        // without a message of its own.
        d_.delivery.completeOverlayWithoutInjection(true, std::nullopt, false, cycle.rawValue());
        return true;
    }
    // Taken as handled even with no delegate. No panel is shown then, and the overlay is not
    // completed on this path.
    if (!delegate_)
        return true;
    // The lease names the account current now, and the panel receives it with the answer, so that
    // the text stays tied to the account whose words led to it.
    const AccountDataLease lease = d_.accountScope.current();
    delegate_->recordingCyclePresentation().presentAICommandProcessingStatus(QStringLiteral("Clarifying…"),
                                                                             QStringLiteral("clarify_unrecognized_command"));
    const QString text = ResearchAnswerPanel::clarificationText(decision.rawSnippet, decision.suggestions);
    liveAnswerPanel(delegate_, d_.delivery, &d_.accountScope)
        .show(QStringLiteral("Command clarification"),
              FactualAnswer{QStringLiteral("Command clarification"), text, {}, FactualAnswer::Style::warning}, lease);
    // The toast is an extra pointer to the panel. A delegate may have no overlay window, and the
    // suggestions are then shown in the panel alone.
    if (OverlaySurface* overlay = delegate_->overlayWindow())
        overlay->showToast(QStringLiteral("Try one of these commands"), std::nullopt);
    // The panel ends nothing of the dictation here: its cycle ends delivered without text.
    d_.delivery.completeOverlayWithoutInjection(true, std::nullopt, false, cycle.rawValue());
    return true;
}

// A short notice on the overlay's detached status pill.
void LiveCompletionHandOffs::showTransientProcessingInfo(const QString& text, double seconds)
{
    // Does nothing without a delegate or an overlay window, so callers can show a notice without
    // checking for either.
    if (OverlaySurface* overlay = delegate_ ? delegate_->overlayWindow() : nullptr)
        overlay->showDetachedStatusPill(text, OverlayHintPillStyle::notice, seconds);
}

// A general assistant request runs as one text command over the process's lanes, with the kind's
// instructions; its answer is typed where the user works or shown in the generated-text panel.
bool LiveCompletionHandOffs::handleGeneralAssistantRequest(const GeneralAssistantRequestIntent& request, const QString& rawPrompt,
                                                           const std::optional<QString>& languageHint, bool autoInject,
                                                           const DictationCycleID& cycle, const std::optional<QUuid>& historyEntry)
{
    // False means that nothing was started. Past this check the method reports true at once; how
    // the request itself ends is reported through the operations.
    if (!delegate_)
        return false;
    GeneralAssistantFallback(generalAssistantOperations())
        .handleGeneralAssistantRequest(request, rawPrompt, languageHint, autoInject, cycle, historyEntry);
    return true;
}

// The universal fallback answers from research: the heuristic picks the strategy, and the answer
// shows in the answer panel under what was said, or where the panel drops it in the summary
// workspace. A request for the agent gets the hand-off answer that names the agent chord.
bool LiveCompletionHandOffs::handleUniversalAICommandFallback(const QString& rawPrompt, const QString& query, const DictationCycleID& cycle,
                                                              const std::optional<QUuid>& historyEntry)
{
    if (!delegate_)
        return false;
    GeneralAssistantFallback::Operations ops = generalAssistantOperations();
    // Shared between the two callbacks below. GeneralAssistantFallback passes on the answer as
    // text, while the panel wants the full FactualAnswer with its style, so runUniversalRequest
    // leaves it here and presentAnswer picks it up.
    auto answered = std::make_shared<std::optional<FactualAnswer>>();
    // The coroutine writes to the captured pointer after its wait. A lambda's captures live in the
    // lambda object and not in the coroutine frame, so that object has to be kept until the
    // coroutine ends, which is what the wrapper is for.
    ops.runUniversalRequest = keepingCaptures([answered](QString raw, QString cleaned) -> QCoro::Task<GeneralAssistantFallback::Answer> {
        ResearchTask<FactualAnswer> answering = UniversalAICommandAnswer::answer(UniversalAICommandAnswer::Operations::live(), raw, cleaned);
        const Result<FactualAnswer, ResearchError> answer = co_await std::move(answering);
        if (!answer.ok())
            co_return GeneralAssistantFallback::Answer(failure(answer.error().description()));
        *answered = answer.value();
        co_return GeneralAssistantFallback::Answer(GeneralAssistantFallback::Answered{answer.value().answer, authorOf(answer.value())});
    });
    QPointer<AppDelegate> delegate = delegate_;
    LiveTextDelivery* delivery = &d_.delivery;
    AccountDataScope* scope = &d_.accountScope;
    ops.presentAnswer = [delegate, delivery, scope, answered, workspace = summaryWorkspace_, rawPrompt](const QString&, const QString& text,
                                                                                                        const DictationCycleID& cycle) {
        DictationCycleTaskContext::Binding bound(cycle);
        // If no full answer was stored, a plain one in the standard style is built from the prompt
        // and the text, so there is still something to show.
        const FactualAnswer answer = answered->value_or(FactualAnswer{rawPrompt, text, {}, FactualAnswer::Style::standard});
        const AccountDataLease lease = scope->current();
        // The workspace is tried only when the panel reports that it did not show the answer, and
        // it gets the formatted version. The overlay is completed below in either case, because
        // the dictation has to end wherever the answer landed.
        if (!liveAnswerPanel(delegate, *delivery, scope).show(rawPrompt, answer, lease) && workspace)
            workspace->showFactualAnswer(rawPrompt, ResearchAnswerPresentationFormatter::formattedAnswer(answer), lease);
        delivery->completeOverlayWithoutInjection(true, std::nullopt, false, cycle.rawValue());
    };
    GeneralAssistantFallback(std::move(ops)).handleUniversalAICommandFallback(rawPrompt, query, cycle, historyEntry);
    return true;
}

// Builds the callbacks for an assistant answer: account checks, staleness checks, the model call,
// delivery and history. They capture the service pointers and a guarded delegate pointer instead
// of this object, because they can be called after the handler that made them has returned. The
// universal fallback starts from the same set and replaces two of them.
GeneralAssistantFallback::Operations LiveCompletionHandOffs::generalAssistantOperations()
{
    GeneralAssistantFallback::Operations ops;
    AccountDataScope* scope = &d_.accountScope;
    LiveTextDelivery* delivery = &d_.delivery;
    ProcessingStatusService* status = &d_.status;
    QPointer<AppDelegate> delegate = delegate_;
    ops.currentAccount = [scope] { return scope->current(); };
    ops.isAccountCurrent = [scope](const AccountDataLease& lease) { return scope->isCurrent(lease); };
    ops.aiInteractionToken = [delegate]() -> std::optional<QUuid> {
        return delegate ? delegate->cycleState().aiInteractionToken : std::nullopt;
    };
    // Without a delegate the epoch reads 0. This does not make a request look current, since the
    // check below also requires the delegate.
    ops.aiResearchCancelEpoch = [delegate]() -> std::uint64_t { return delegate ? delegate->cycleState().aiResearchCancelEpoch : 0; };
    // A request is current only while both the token and the epoch still match the values it was
    // given. If the epoch was 4 at the start and reads 5 now, the answer is stale even though the
    // token is unchanged.
    ops.isCurrentAICommandCycle = [delegate](const std::optional<QUuid>& token, std::uint64_t epoch) {
        return delegate && delegate->cycleState().aiInteractionToken == token && delegate->cycleState().aiResearchCancelEpoch == epoch;
    };
    ops.presentStatus = [status](const QString& text, const QString& phase) { status->presentAICommandProcessingStatus(text, phase); };
    ops.runGeneralAssistantRequest = [](GeneralAssistantRequestIntent intent, QString rawPrompt,
                                        std::optional<QString>) -> QCoro::Task<GeneralAssistantFallback::Answer> {
        // The job receives today's date in local time.
        TextCommandRunner::PromptJob job = GeneralAssistantRequestJob::job(intent, rawPrompt, QDate::currentDate());
        QCoro::Task<TextCommandOutcome> running = TextCommandRunner::shared().runPrompt(std::move(job), nullptr);
        const TextCommandOutcome outcome = co_await std::move(running);
        // The error becomes one word made of its domain and code: domain "net" with code 7 gives
        // "net_7". On success the output is trimmed and goes out together with the model that
        // wrote it, so that recordAnswerAuthor can note the author.
        if (!outcome.ok())
            co_return GeneralAssistantFallback::Answer(failure(outcome.error().domain + QLatin1Char('_') + QString::number(outcome.error().code)));
        co_return GeneralAssistantFallback::Answer(
            GeneralAssistantFallback::Answered{outcome.value().cleanOutput.trimmed(), TextAuthor::byModel(outcome.value().writtenBy)});
    };
    // A placeholder that fails with a fixed reason. handleUniversalAICommandFallback puts the
    // research answer in its place before it uses these operations.
    ops.runUniversalRequest = [](QString, QString) -> QCoro::Task<GeneralAssistantFallback::Answer> {
        co_return GeneralAssistantFallback::Answer(failure(QStringLiteral("no_universal_answer_road")));
    };
    // Shows the answer in the generated-text panel and then ends the overlay as a success. The
    // topic is not used by this panel.
    ops.presentAnswer = [delivery](const QString& topic, const QString& answer, const DictationCycleID& cycle) {
        DictationCycleTaskContext::Binding bound(cycle);
        delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(answer, QStringLiteral("Answer"), QStringLiteral("general-assistant-request"));
        delivery->completeOverlayWithoutInjection(true, std::nullopt, false, cycle.rawValue());
        Q_UNUSED(topic)
    };
    ops.isDuplicatePresentation = [delegate](const QString& topic) {
        return delegate
               && delegate->shouldSuppressDuplicateAICommandPresentation(topic, QStringLiteral("factual_answer_workspace"), std::nullopt);
    };
    // The lambda takes a copy of presentAnswer as it is at this point, so presentAnswer must be
    // assigned before. Replacing it later, as the universal fallback does, does not change where
    // deliverAnswer falls back to.
    ops.deliverAnswer = [delivery, present = ops.presentAnswer](const QString& answer, const DictationCycleID& cycle) {
        DictationCycleTaskContext::Binding bound(cycle);
        TextDeliveryService::Injection injection;
        injection.text = answer;
        injection.externalDeliveryPolicy = ExternalDeliveryPolicy::bestEffortTracked;
        // A model's answer is typed only into a field known to take text, never into a terminal.
        injection.requireConfirmedEditableTarget = true;
        injection.refuseTerminalTargets = true;
        // Text that was typed ends the overlay here. A pending paste must not, as it does so
        // itself and the cycle would otherwise be ended too early. In every other case the answer
        // goes to the panel with an empty topic, so a refused target does not lose the text.
        switch (delivery->service().injectTextRespectingAssistantFocus(injection)) {
        case TextDeliveryDisposition::injectedIntoPloxenInput:
        case TextDeliveryDisposition::injectedIntoExternalApp:
            delivery->delivery().completeOverlayAfterFirstInjection(QStringLiteral("general-assistant-request"));
            return;
        case TextDeliveryDisposition::externalDeliveryPending: return;  // the pending paste ends the dictation
        default: present(QString(), answer, cycle);
        }
    };
    ops.completeWithoutInjection = [delivery](bool success, const std::optional<QString>& message, const DictationCycleID& cycle) {
        return delivery->completeOverlayWithoutInjection(success, message, false, cycle.rawValue());
    };
    ops.updateHistoryText = [settings = d_.settings](const QUuid& id, const QString& text) {
        if (settings)
            settings->updateHistoryEntry(id, text);
    };
    // Adds the author to the record that the entry already has, through a function applied to that
    // record, so the rest of the trace is kept. Without settings there is no history to update.
    ops.recordAnswerAuthor = [settings = d_.settings](const QUuid& id, const TextAuthor& author) {
        if (settings)
            settings->updateHistoryProcessingRecord(id, [author](const DictationProcessingRecord& record) { return record.recordingAuthor(author); });
    };
    return ops;
}

bool LiveCompletionHandOffs::handleTranslateModeTranscription(const QString& text, const std::optional<QString>& sourceLanguageHint,
                                                              const DictationCycleID& cycle)
{
    // translateModeOperations uses the settings without a check of its own, so this test is its
    // precondition as well.
    if (!delegate_ || !d_.settings)
        return false;
    // The lambda captures nothing and receives everything as arguments, since those are moved or
    // copied into the coroutine frame. Captures would be lost with the temporary lambda at the end
    // of this statement, while the translation is still waiting. The other detached handlers below
    // follow the same pattern.
    startDetached(
        [](TranslateMode mode, QString text, std::optional<QString> hint, DictationCycleID cycle) -> QCoro::Task<void> {
            // Delivery and the effects find the cycle they belong to through the binding.
            DictationCycleTaskContext::Binding bound(cycle);
            QCoro::Task<TranslateMode::Outcome> running = mode.handle(std::move(text), std::move(hint));
            const TranslateMode::Outcome outcome = co_await std::move(running);
            LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🌐")).text(QStringLiteral("Translate mode ended: ") + TranslateMode::toString(outcome));
        }(TranslateMode(translateModeOperations(cycle)), text, sourceLanguageHint, cycle),
        QStringLiteral("translate_mode"));
    return true;
}

// Binds the translate flow to one cycle. mayStart and applyEffect check that cycle with the
// delegate, so a translation that returns after its cycle has ended or the delegate is gone can be
// turned away before it changes anything.
TranslateMode::Operations LiveCompletionHandOffs::translateModeOperations(const DictationCycleID& cycle)
{
    TranslateMode::Operations ops;
    QPointer<AppDelegate> delegate = delegate_;
    SettingsStore* settings = d_.settings;
    LiveTextDelivery* delivery = &d_.delivery;
    ops.mayStart = [delegate, cycle] { return delegate && delegate->state().dictationCycleFinalizer.canApplyEffect(cycle); };
    // Takes the language captured at the start of the recording and clears it, so it serves one
    // translation: a second call returns nothing. Without the clearing, a language chosen for one
    // recording would leak into the next.
    ops.takeTargetAtRecordingStart = [delegate]() -> std::optional<TranslationTargetLanguage> {
        if (!delegate)
            return std::nullopt;
        std::optional<TranslationTargetLanguage> captured = delegate->cycleState().translateTargetAtRecordingStart;
        delegate->cycleState().translateTargetAtRecordingStart.reset();
        return captured;
    };
    ops.activeTarget = [settings] { return settings->activeTranslationTargetLanguage(); };
    // The target picker is cleared before the pill turns to processing, so the choice of language
    // does not stay up while the translation runs.
    ops.showProcessing = [delegate](const QString& status) {
        if (!delegate)
            return;
        RecordingCyclePresentation& pill = delegate->recordingCyclePresentation();
        pill.clearTranslationTargetPicker();
        pill.setProcessingStatus(status);
        pill.setPillState(RecordingCyclePresentation::PillState::processing);
    };
    ops.translate = [](QString text, QString target, std::optional<QString> hint) {
        return TextCommandRunner::shared().translate(std::move(text), std::move(target), std::move(hint), DeliveryTarget::assistantChat,
                                                     TranslateMode::requestedTimeoutMs);
    };
    // Returns false without running the effect when the delegate is gone; otherwise the result is
    // the delegate's own decision for this cycle.
    ops.applyEffect = [delegate, cycle](const std::function<void()>& effect) { return delegate && delegate->apply(effect, cycle); };
    ops.noteTranscript = [settings](const QString& translation) {
        settings->lastRecordingSilent.set(false);
        settings->lastTranscriptText.set(translation);
    };
    // The translation may go into another application or into this application's own input, where
    // it is appended to what is already there. Unlike an assistant's answer in deliverAnswer, it
    // is not limited here to a confirmed text field.
    ops.deliver = [delivery, cycle](const QString& translation) {
        DictationCycleTaskContext::Binding bound(cycle);
        TextDeliveryService::Injection injection;
        injection.text = translation;
        injection.allowExternalInjection = true;
        injection.allowPloxenInputInjection = true;
        injection.injectionMode = PloxenTextInjectionMode::append;
        injection.externalDeliveryPolicy = ExternalDeliveryPolicy::bestEffortTracked;
        return delivery->service().injectTextRespectingAssistantFocus(injection);
    };
    ops.completeAfterInjection = [delivery] { delivery->completeOverlayAfterFirstInjection(QStringLiteral("translate-mode"), std::nullopt); };
    ops.showPanel = [delivery](const QString& translation, const QString& target) { delivery->showTranslationResultPanel(translation, target); };
    ops.finishWithoutInjection = [delivery, cycle](bool success, const std::optional<QString>& message) {
        delivery->completeOverlayWithoutInjection(success, message, false, cycle.rawValue());
    };
    ops.playError = d_.playErrorSound;
    return ops;
}

bool LiveCompletionHandOffs::runAgentCommand(const AgentCommandRequest& request, bool recordHistory, const DictationCycleID& cycle,
                                             const DictationProcessingRecord& heard)
{
    // The result is always true because the command is taken as soon as the task starts. Refusals,
    // errors and the end of the overlay are all reported through the operations.
    startDetached(AgentCommandTask::run(agentCommandOperations(), cycle, request, recordHistory, heard), QStringLiteral("agent_command"));
    return true;
}

bool LiveCompletionHandOffs::asksForCalendarEvent(const QString& commandText)
{
    return TranscriptionCommandRoutingCoordinator::calendarEventRequest(commandText).has_value();
}

bool LiveCompletionHandOffs::handleCalendarEventRequest(const QString& rawText, const QString& commandText, const DictationCycleID& cycle,
                                                        const std::optional<QUuid>& historyEntry, const std::optional<QString>& selectedText)
{
    if (!delegate_)
        return false;
    // The event is read from the selected text only when three things hold: there is a selection,
    // it does not look like the spoken command itself, and the command asks to add the selection.
    // Otherwise the spoken words are read. With "add this to my calendar" over a selected
    // invitation, the invitation supplies the event.
    std::optional<AssistantActionRequest> request =
        selectedText && !AssistantActionRouter::selectionCaptureLooksLikeCommandEcho(*selectedText, rawText)
                && CalendarEventIntentDetector::asksToAddTheSelection(commandText)
            ? LiveAssistantActions::selectedCalendarEventRequest(*selectedText)
            : LiveAssistantActions::calendarEventRequest(commandText, rawText);
    if (!request)
        return false;
    // The entry's id travels in the payload, so that the card can find the history entry again
    // later. It has to be inserted before the request is moved into the task below.
    if (historyEntry) {
        request->payload.insert(LiveAssistantActions::kSpokenHistoryEntryKey, historyEntry->toString(QUuid::WithoutBraces));
        // A card waits for the click; a time that did not read is answered at once, and the
        // answer is what the entry says.
        if (request->requiresConfirmation && d_.settings)
            d_.settings->updateHistoryEntry(*historyEntry, LiveAssistantActions::waitingCalendarHistoryText(*request));
    }
    // The user's words enter the chat before the task starts, so they stand above the card or
    // answer that the turn adds.
    LiveAssistantMemory::store().appendUserMessage(rawText, AssistantConversationRoutingMode::explicitAction);
    QPointer<AppDelegate> delegate = delegate_;
    LiveTextDelivery* delivery = &d_.delivery;
    startDetached(
        [](AssistantActionRequest request, QString rawText, QPointer<AppDelegate> delegate, LiveTextDelivery* delivery,
           DictationCycleID cycle) -> QCoro::Task<void> {
            QCoro::Task<QString> handling =
                LiveAssistantMemory::turns().handleActionRequest(std::move(request), rawText, AssistantConversationRoutingMode::explicitAction);
            // The reply's text is not needed here: the turn has put its result into the chat,
            // which is opened next.
            co_await std::move(handling);
            DictationCycleTaskContext::Binding bound(cycle);
            // Checked again after the wait, since the window can have been closed meanwhile. The
            // overlay is completed either way.
            if (delegate)
                delegate->recordingCyclePresentation().openAssistantChat();
            delivery->completeOverlayWithoutInjection(true, std::nullopt, false, cycle.rawValue());
        }(std::move(*request), rawText, delegate, delivery, cycle),
        QStringLiteral("calendar_event_request"));
    return true;
}

bool LiveCompletionHandOffs::asksForToDo(const QString& rawText)
{
    // True for a new to-do as well as for a question about the list, matching the two branches of
    // handleToDoRequest.
    return LiveAssistantActions::toDoRequest(rawText).has_value() || LiveAssistantActions::asksForTheToDoList(rawText);
}

bool LiveCompletionHandOffs::handleToDoRequest(const QString& rawText, const DictationCycleID& cycle, const std::optional<QUuid>& historyEntry,
                                               const std::optional<QString>& selectedText)
{
    std::optional<AssistantActionRequest> request = LiveAssistantActions::toDoRequest(rawText, selectedText);
    // Words that make no to-do may still ask for the list. If they do neither, the result is false
    // and nothing has been written to the chat.
    if (!request)
        return LiveAssistantActions::asksForTheToDoList(rawText) && handleToDoListQuestion(rawText, cycle, historyEntry);
    LiveAssistantMemory::store().appendUserMessage(rawText, AssistantConversationRoutingMode::explicitAction);
    SettingsStore* settings = d_.settings;
    LiveTextDelivery* delivery = &d_.delivery;
    startDetached(
        [](AssistantActionRequest request, QString rawText, SettingsStore* settings, LiveTextDelivery* delivery, DictationCycleID cycle,
           std::optional<QUuid> historyEntry) -> QCoro::Task<void> {
            // The id and the text are copied out first, because the request is moved into the turn
            // two statements later and must not be read after that.
            const QUuid id = request.id;
            const QString toDo = request.payload.value(AssistantActionRouter::kTextKey);
            QCoro::Task<QString> handling =
                LiveAssistantMemory::turns().handleActionRequest(std::move(request), rawText, AssistantConversationRoutingMode::explicitAction);
            const QString reply = co_await std::move(handling);
            DictationCycleTaskContext::Binding bound(cycle);
            // Made when the to-do is in the account's notes now, whatever the reply says.
            const QList<NoteEntry> notes = settings ? settings->notes.get() : QList<NoteEntry>{};
            // The note carries the request's id, so finding that id proves that this very to-do
            // was saved, even when another one has the same words. Without settings the list is
            // empty and the to-do counts as not made.
            const bool made = std::any_of(notes.begin(), notes.end(), [&id](const NoteEntry& note) { return note.id == id; });
            // A saved to-do is recorded with its text in front: "Call the bank" with the reply
            // "Added" becomes "Call the bank: Added". If nothing was saved, the entry holds the
            // reply alone. The overlay then reports success or failure by the same flag.
            if (historyEntry && settings)
                settings->updateHistoryEntry(*historyEntry, made ? toDo + QStringLiteral(": ") + reply : reply);
            delivery->completeOverlayWithoutInjection(made, reply, false, cycle.rawValue());
        }(std::move(*request), rawText, settings, delivery, cycle, historyEntry),
        QStringLiteral("to_do_request"));
    return true;
}

// The to-do list asked for is the chat's turn of the same words, which answers it from the To Do
// drawer; the chat comes up to show it, and the history entry says what it answered.
bool LiveCompletionHandOffs::handleToDoListQuestion(const QString& rawText, const DictationCycleID& cycle, const std::optional<QUuid>& historyEntry)
{
    // The answer appears in the chat, which only the delegate can open, so without it the question
    // is left unhandled.
    if (!delegate_)
        return false;
    QPointer<AppDelegate> delegate = delegate_;
    SettingsStore* settings = d_.settings;
    LiveTextDelivery* delivery = &d_.delivery;
    startDetached(
        [](QString rawText, QPointer<AppDelegate> delegate, SettingsStore* settings, LiveTextDelivery* delivery, DictationCycleID cycle,
           std::optional<QUuid> historyEntry) -> QCoro::Task<void> {
            QCoro::Task<QString> answering = LiveAssistantMemory::turns().processUserInput(rawText);
            const QString reply = co_await std::move(answering);
            DictationCycleTaskContext::Binding bound(cycle);
            // An empty reply leaves the entry as it is, so the words already recorded are not
            // wiped out.
            if (historyEntry && settings && !reply.isEmpty())
                settings->updateHistoryEntry(*historyEntry, reply);
            if (delegate)
                delegate->recordingCyclePresentation().openAssistantChat();
            delivery->completeOverlayWithoutInjection(true, std::nullopt, false, cycle.rawValue());
        }(rawText, delegate, settings, delivery, cycle, historyEntry),
        QStringLiteral("to_do_list_question"));
    return true;
}

bool LiveCompletionHandOffs::asksToMoveANote(const QString& rawText)
{
    // A move counts as asked for when it can be carried out and also when there is just something
    // to tell the user about it; both need an answer.
    const AssistantChatTurns::NoteMove move = LiveAssistantMemory::turns().noteMove(rawText);
    return move.request || move.told;
}

bool LiveCompletionHandOffs::handleNoteMoveRequest(const QString& rawText, const DictationCycleID& cycle, const std::optional<QUuid>& historyEntry)
{
    // The words are tested again before anything is written, so calling this without
    // asksToMoveANote first leaves no stray message in the chat.
    if (!delegate_ || !asksToMoveANote(rawText))
        return false;
    LiveAssistantMemory::store().appendUserMessage(rawText, AssistantConversationRoutingMode::explicitAction);
    QPointer<AppDelegate> delegate = delegate_;
    SettingsStore* settings = d_.settings;
    LiveTextDelivery* delivery = &d_.delivery;
    startDetached(
        [](QString rawText, QPointer<AppDelegate> delegate, SettingsStore* settings, LiveTextDelivery* delivery, DictationCycleID cycle,
           std::optional<QUuid> historyEntry) -> QCoro::Task<void> {
            // The card carries the entry, which it brings up to date when the user runs or
            // dismisses it.
            QMap<QString, QString> payload;
            // Without a history entry the payload stays empty, and the card then has no entry to
            // update.
            if (historyEntry)
                payload.insert(LiveAssistantActions::kSpokenHistoryEntryKey, historyEntry->toString(QUuid::WithoutBraces));
            QCoro::Task<AssistantChatTurns::NoteMove> offering = LiveAssistantMemory::turns().offerNoteMove(rawText, payload);
            const AssistantChatTurns::NoteMove move = co_await std::move(offering);
            // A prepared move puts its waiting text into the history, and a move that could not be
            // prepared puts in what the user was told. With neither, the entry is left unchanged.
            const std::optional<QString> reply = move.request ? std::optional(LiveAssistantActions::waitingNoteMoveHistoryText(*move.request)) : move.told;
            DictationCycleTaskContext::Binding bound(cycle);
            if (historyEntry && settings && reply)
                settings->updateHistoryEntry(*historyEntry, *reply);
            if (delegate)
                delegate->recordingCyclePresentation().openAssistantChat();
            delivery->completeOverlayWithoutInjection(true, std::nullopt, false, cycle.rawValue());
        }(rawText, delegate, settings, delivery, cycle, historyEntry),
        QStringLiteral("note_move_request"));
    return true;
}

std::optional<QString> LiveCompletionHandOffs::frontmostApplicationName()
{
    if (!d_.workspace)
        return std::nullopt;
    const std::optional<RunningApplicationInfo> front = d_.workspace->frontmostApplication();
    // A name made only of spaces counts as no name. The trimming is just for this test: a name
    // with a leading space is returned with it.
    if (!front || front->localizedName.trimmed().isEmpty())
        return std::nullopt;
    return front->localizedName;
}

// Builds the callbacks of one agent command. Several of them capture this object, so it must
// outlive the command that uses them. The account lease is taken during this call, so the
// operations are built anew for each command and are not meant to be kept for the next one.
AgentCommandTask::Operations LiveCompletionHandOffs::agentCommandOperations()
{
    AgentCommandTask::Operations ops;
    // Two questions about the same cycle: this one sends an empty effect through the delegate's
    // apply and returns its verdict, while canApplyEffect below only asks the finalizer. Both are
    // false without a delegate.
    ops.mayApplyEffect = [this](const DictationCycleID& cycle) { return delegate_ && delegate_->apply([] {}, cycle); };
    ops.canApplyEffect = [this](const DictationCycleID& cycle) {
        return delegate_ && delegate_->state().dictationCycleFinalizer.canApplyEffect(cycle);
    };
    ops.makePresenter = [this] {
        ProcessingStatusService* status = &d_.status;
        QPointer<AppDelegate> delegate = delegate_;
        const auto openChat = [delegate] {
            if (delegate)
                delegate->recordingCyclePresentation().openAssistantChat();
        };
        // The finished workflow's answer, titled by what was asked, for the account that asked;
        // where no workspace can show it, the assistant chat opens instead.
        AccountDataScope* scope = &d_.accountScope;
        // The lease is taken when the presenter is made, not when the answer arrives, because the
        // workflow can run long enough for the account to change.
        const AccountDataLease owner = scope->current();
        const auto openSummary = [openChat, workspace = summaryWorkspace_, scope, owner](const QString& query, const QString& finalMessage) {
            // After a change of account neither the summary nor the chat opens, so one account's
            // answer is not shown under another.
            if (!scope->isCurrent(owner))
                return;
            FactualAnswer answer;
            answer.question = query;
            answer.answer = finalMessage;
            if (!workspace || !workspace->showFactualAnswer(query, answer, owner))
                openChat();
        };
        AgentCommandEffectPresenter::ResultReading reading;
        reading.progressLabel = [](const AgentStep& step) -> std::optional<QString> { return AgentResultParser::progressLabel(step); };
        // The tools the run's steps name, duplicates kept, in step order.
        reading.executedToolNames = [](const AssistantAgentExecutionOutcome& outcome) {
            QStringList names;
            // Steps without a tool are skipped. Three steps naming "search", nothing and "search"
            // give the list "search", "search".
            for (const AgentStep& step : outcome.displayResult.steps)
                if (step.toolName)
                    names.append(*step.toolName);
            return names;
        };
        reading.routesWorkflowOutputToSummaryWorkspace = &ResearchPresentationPolicy::shouldRouteAgentWorkflowOutputToSummaryWorkspace;
        return std::make_shared<AgentCommandEffectPresenter>(AgentCommandEffectPresenter::live(
            [status](const QString& text, const QString& phase) { status->presentAICommandProcessingStatus(text, phase); },
            openChat, openSummary, std::move(reading)));
    };
    // The operations own a copy of the coordinator, independent of agentCommands_ itself.
    ops.runCoordinator = [coordinator = agentCommands_](AgentCommandRequest request, AgentCommandCoordinator::Callbacks callbacks) {
        return coordinator.run(std::move(request), std::move(callbacks));
    };
    // The delegate is looked up when the question is asked. If it is gone, the placeholder logs
    // that and answers false, so the tool's change is not confirmed.
    ops.confirmNativeToolAction = [this](QString message) {
        return delegate_ ? delegate_->confirmNativeToolAction(std::move(message)) : nativeToolConfirmationUnavailable();
    };
    // The account of the moment the command is taken, which is its cycle's.
    ops.accountUnchanged = [scope = &d_.accountScope, lease = d_.accountScope.current()] { return scope->isCurrent(lease); };
    // Returns the function that ends the hold. Without a delegate it returns one that does
    // nothing, so the task can call the result without a check. The hold is taken when the outer
    // function is built, and the delegate is tested again when the inner one runs.
    ops.holdProcessingWatchdog = [delegate = delegate_](const DictationCycleID& cycle) -> std::function<void()> {
        if (!delegate)
            return [] {};
        return [delegate, resume = delegate->cycleControl().holdProcessingWatchdog(cycle)] {
            // The state the hold changes goes with the delegate.
            if (delegate)
                resume();
        };
    };
    ops.noteProgress = [delegate = delegate_] {
        if (delegate)
            delegate->cycleControl().stampProgress();
    };
    ops.showNotice = [this](const QString& text) { showTransientProcessingInfo(text, 5.0); };
    ops.addResearchConversationEntry = [](const QString& question, const QString& answer) {
        ResearchConversationContext::shared().addEntry(question, answer);
    };
    // The agent's answer belongs to the account current as it is recorded.
    ops.addResearchHistoryEntry = [scope = &d_.accountScope](const QString& question, const QString& answer) {
        ResearchHistoryStore::shared().addEntry(question, answer, {}, scope->current());
    };
    // Found on the device by a native tool: its trace names what heard the words and that no model
    // wrote the answer.
    ops.addAnswerHistoryEntry = [settings = d_.settings](const QString& words, const std::optional<DictationProcessingRecord>& record) {
        if (settings)
            settings->addHistoryEntry(QUuid::createUuid(), GeneralAssistantFallback::historyText(words), words, 0, true, 0, std::nullopt,
                                      record);
    };
    // What a native tool did, beside the words said: no model wrote it.
    ops.addChangeHistoryEntry = [settings = d_.settings](const QString& words, const QString& outcome,
                                                         const std::optional<DictationProcessingRecord>& record) {
        if (settings)
            settings->addHistoryEntry(QUuid::createUuid(), outcome, words, 0, true, 0, std::nullopt, record);
    };
    // The task names its routing mode as a string; it is turned into the chat's own value here, so
    // that the task does not depend on the chat's type.
    ops.appendUserMessage = [](const QString& text, const QString& routingMode) {
        LiveAssistantMemory::store().appendUserMessage(text, LiveAssistantMemory::routingMode(routingMode));
    };
    ops.appendAssistantMessage = [](const AgentCommandTask::AssistantMessage& message) {
        // The reply starts from the hand-off's reading of the message, and the three fields below
        // are then set from the message itself, overriding what that reading put there. The result
        // of appendAssistantMessage is passed back to the task.
        AssistantReply reply = LiveAgentHandOff::agentReply(message);
        reply.routingMode = LiveAssistantMemory::routingMode(message.routingMode);
        reply.usedLocalContext = message.usedLocalContext;
        reply.heardAlready = message.heardAlready;
        return LiveAssistantMemory::store().appendAssistantMessage(reply);
    };
    ops.registerPendingProposal = [](const AssistantAgentPendingProposalPayload& proposal, const std::optional<QUuid>& sourceMessageId) {
        LiveAssistantMemory::store().registerPendingProposal(proposal, sourceMessageId);
    };
    ops.activeAgentConversationId = [] { return LiveAssistantMemory::store().threadMetadata().activeAgentConversationID; };
    LiveTextDelivery* delivery = &d_.delivery;
    ops.completeOverlayWithoutInjection = [delivery](bool success, const std::optional<QString>& message, const DictationCycleID& cycle) {
        return delivery->completeOverlayWithoutInjection(success, message, false, cycle.rawValue());
    };
    // The state is refreshed only through the delegate's presentation; with the delegate gone the
    // call does nothing.
    ops.updateWakeWordListeningState = [this](const QString& reason) {
        if (delegate_)
            delegate_->recordingCyclePresentation().updateWakeWordListeningState(reason);
    };
    return ops;
}

}  // namespace ploxen
