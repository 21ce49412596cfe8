#include "app/live/LiveAssistantMemory.h"

#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentRequestRouting.h"
#include "agent/AssistantActionRouter.h"
#include "app/live/LiveAgentHandOff.h"
#include "app/live/LiveAgentRuntime.h"
#include "assistant/AssistantAgentEnvelopes.h"
#include "account/AuthManager.h"
#include "commands/MessageIntentDetector.h"
#include "commands/ReminderIntentDetector.h"
#include "commands/IntentRouter.h"
#include "commands/RephraseIntentDetector.h"
#include "commands/TextCommandRunner.h"
#include "commands/compose/MessageComposer.h"
#include "app/live/LiveTextDelivery.h"
#include "assistant/AssistantChatTextTransforms.h"
#include "delivery/PasteKeystrokePolicy.h"
#include "delivery/TextDeliveryService.h"
#include "input/capture/CaptureReader.h"
#include "input/capture/PressTimeCapture.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Unbound.h"
#include "text/CommandPaddingNormalizer.h"
#include "platform/Async.h"
#include "assistant/AssistantReplyLadder.h"
#include "assistant/AssistantResponseSanitizer.h"
#include "assistant/AssistantStoredContentSummaries.h"
#include "agent/AgentResearchSuggestions.h"
#include "account/AuthManager.h"
#include "app/live/LiveAssistantActions.h"
#include "app/live/LiveAssistantKnowledge.h"
#include "app/live/LiveAssistantReplyLadder.h"
#include "llm/LocalLLMProcessor.h"
#include "platform/LocaleDateText.h"
#include "platform/Log.h"
#include "platform/AppPaths.h"
#include "platform/CancellationToken.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/SystemUserName.h"
#include "research/ResearchHistoryStore.h"
#include "research/ResearchSummaryService.h"
#include "research/ResearchSummaryPanelController.h"
#include "research/SummaryWorkspaceController.h"
#include "research/SummaryWorkspaceDocument.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QPointer>

namespace ploxen::LiveAssistantMemory {

MessageComposer::Services messageComposerServices()
{
    MessageComposer::Services services;
    services.senderSources = [] {
        MessageComposer::SenderSources sources;
        sources.userEmail = AuthManager::shared().userEmail();
        sources.systemFullName = systemUserFullName();
        return sources;
    };
    return services;
}

AssistantMemoryStore& store()
{
    // Made before the store, so it outlives it: the store's last flush runs on it.
    static ThreadSerialQueue saveQueue(QStringLiteral("com.ploxen.assistant.memory.save"));
    static AssistantMemoryStore memory(
        {.scope = AccountDataScope::shared(), .baseFolder = AppPaths::applicationSupport(), .saveQueue = saveQueue, .scheduler = Scheduler::main()});
    static const bool flushesAtQuit = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &memory, &AssistantMemoryStore::flush);
        return true;
    }();
    Q_UNUSED(flushesAtQuit);
    return memory;
}

namespace {

LiveAgentRuntime* agentRuntime = nullptr;
NativeCommandRunner nativeCommands;
// The on-device model runtime the store's model runs on, once the application made it.
QPointer<LocalLLMProcessor> onDeviceModels;
// The chat's running agent turn stops when this is cancelled; each stop leaves a fresh one.
CancellationToken chatAgentRun;

QCoro::Task<UserCommandReadiness> agentReadiness(bool requiresModelProvider)
{
    if (!agentRuntime) {
        logUnbound(QStringLiteral("agent runtime of the assistant chat"));
        co_return UserCommandReadiness::failed(QStringLiteral("The agent could not start."));
    }
    co_return co_await agentRuntime->ensureReady(requiresModelProvider);
}

QCoro::Task<AssistantAgentExecutionOutcome> agentWorkflow(AssistantActionRequest request, QString query,
                                                          std::function<void(const AgentStep&)> onStep)
{
    return runAgentWorkflow(std::move(request), std::move(query), std::move(onStep), chatAgentRun);
}

template <typename T>
std::optional<T> itemWithId(const QList<T>& items, const QUuid& id)
{
    for (const T& item : items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

QString preferredLanguageHint()
{
    const QStringList languages = QLocale::system().uiLanguages();
    const QString first = languages.isEmpty() ? QString() : languages.first();
    return first.isEmpty() || first == QLatin1String("C") ? QStringLiteral("auto") : first;
}

// Whether the chat's writing stays on this computer: the user chose the on-device model.
bool writesOnTheDevice()
{
    return modelChoice(SettingsStore::shared()).chosenOnDevice();
}

// A draft of the message the typed request asks for, over the process's text lanes.
QCoro::Task<Result<QString, QString>> composeMessage(QString text)
{
    const MessageComposer composer(messageComposerServices());
    MessageComposeRequest request = messageComposeRequest(text);
    request.onDeviceOnly = writesOnTheDevice();
    const MessageComposeResult result = co_await composer.compose(std::move(request));
    if (!result)
        co_return failure(result.error().userFacingMessage());
    co_return QString(result.value());
}

// A writing job whose source is in the message, on the process's text lanes, cloud first, or on
// the device alone while the user chose the on-device model.
QCoro::Task<Result<QString, QString>> chatInlineWriting(QString text)
{
    TextCommandRunner::PromptJob job;
    job.onDeviceOnly = writesOnTheDevice();
    job.kind = TextCommandKind::rephrase;
    job.executionPolicy = TextCommandExecutionPolicy::cloudFirstLongForm;
    job.deliveryTarget = DeliveryTarget::assistantChat;
    job.systemPrompt = AssistantActionRouter::inlineWritingOutputRules;
    job.userPrompt = text;
    job.localInputText = text;
    job.localTask = LLMTaskType::rewrite;
    job.temperature = 0;
    job.maxTokens = TextCommandRunner::adaptiveFastTransformTokenLimit(text, 2000, 192);
    job.jsonMode = false;
    job.sanitizationMode = TextCommandSanitizationMode::inlineWriting;
    job.continueOnLengthStops = 0;
    job.allowWarmLocalFirst = false;
    QCoro::Task<TextCommandOutcome> running = TextCommandRunner::shared().runPrompt(std::move(job), {});
    const TextCommandOutcome outcome = co_await std::move(running);
    if (!outcome)
        co_return failure(outcome.error().description);
    co_return QString(outcome.value().cleanOutput);
}

Desktop desktop;
QPointer<SummaryWorkspaceController> summaryWorkspace;
ResearchSummaryPanelController* summaryPanel = nullptr;

// The summary service's report of a research answer, shown in the summary workspace on request.
QCoro::Task<std::optional<AssistantChatTurns::Operations::ReportDraft>> chatReportDraft(QString topic, QString answer,
                                                                                        QList<AssistantSourceReference> sources)
{
    ResearchTask<ResearchSummaryDocument> drafting =
        ResearchSummaryService::shared().createAssistantReport(std::move(topic), std::move(answer), std::move(sources));
    const Result<ResearchSummaryDocument, ResearchError> report = co_await std::move(drafting);
    if (!report)
        co_return std::nullopt;
    const ResearchSummaryDocument document = report.value();
    AssistantChatTurns::Operations::ReportDraft draft;
    draft.title = document.title;
    draft.show = [document]() -> std::optional<QUuid> {
        if (!summaryWorkspace || !summaryPanel) {
            LogLine(QStringLiteral("[Assistant]"), QStringLiteral("ℹ️"))
                .text(QStringLiteral("Summary workspace unavailable: the application made none"));
            return std::nullopt;
        }
        return summaryPanel->show(document, ResearchSummaryPanelPresentation::assistantReport);
    };
    co_return draft;
}

std::optional<AssistantChatTextTransforms::Wish> readTransformWish(const QString& text)
{
    const ComposedTextCommandIntent intent = IntentRouter::shared().detectComposedTextCommand(text, QStringLiteral("English"));
    using Kind = AssistantChatTextTransforms::Kind;
    const std::optional<RephraseTonality> tonality = intent.tonality ? rephraseTonalityFromString(*intent.tonality) : std::nullopt;
    if (intent.wantsTranslate)
        return AssistantChatTextTransforms::Wish{Kind::translation, intent.targetLanguage, tonality};
    if (intent.wantsGrammarCorrect)
        return AssistantChatTextTransforms::Wish{Kind::grammar, intent.targetLanguage, tonality};
    // A tone word alone rewrites only where the words ask for a tone, not in any message that
    // happens to hold one.
    const bool asksToRewrite = RephraseIntentDetector::shared().parse(text).isRephrase;
    if (asksToRewrite || ((intent.wantsRephrase || intent.tonality) && AssistantChatTextTransforms::asksForATone(text)))
        return AssistantChatTextTransforms::Wish{Kind::rewrite, intent.targetLanguage, tonality};
    return std::nullopt;
}

QCoro::Task<Result<QString, QString>> runTransform(AssistantChatTextTransforms::Wish wish, QString text, bool replacesSelection)
{
    const DeliveryTarget target = replacesSelection ? DeliveryTarget::replaceSelection : DeliveryTarget::assistantChat;
    TextCommandRunner& runner = TextCommandRunner::shared();
    const QString hint = preferredLanguageHint();
    // The task is made before it is awaited: no temporary lives inside the awaited expression.
    QCoro::Task<TextCommandOutcome> running = [&] {
        switch (wish.kind) {
        case AssistantChatTextTransforms::Kind::translation:
            return runner.translate(std::move(text), wish.targetLanguage.value_or(QStringLiteral("English")), hint, target, 3200);
        case AssistantChatTextTransforms::Kind::grammar:
            return runner.grammarCorrect(std::move(text), hint, target, false);
        case AssistantChatTextTransforms::Kind::rewrite:
            break;
        }
        return runner.rephrase(std::move(text), wish.tonality.value_or(RephraseTonality::neutral), target, false);
    }();
    const TextCommandOutcome outcome = co_await std::move(running);
    if (!outcome)
        co_return failure(outcome.error().description);
    co_return QString(outcome.value().cleanOutput);
}

// Pastes over the selection in `target`; true once the text is known to have gone in.
QCoro::Task<bool> pasteOverSelection(QString text, RunningApplicationInfo target)
{
    if (!desktop.delivery || !desktop.scheduler)
        co_return false;
    auto delivered = std::make_shared<std::optional<bool>>();
    TextDeliveryService::Injection injection;
    injection.text = std::move(text);
    injection.allowPloxenInputInjection = false;
    injection.requireConfirmedEditableTarget = true;
    injection.hasStrongSelectionEvidence = true;
    injection.preferredExternalAppOverride = target;
    injection.onExternalDeliveryCompleted = [delivered](TextDeliveryResult result) {
        *delivered = result == TextDeliveryResult::pastedVerified || result == TextDeliveryResult::pastedUnverified;
    };
    const TextDeliveryDisposition disposition = desktop.delivery->service().injectTextRespectingAssistantFocus(injection);
    if (disposition == TextDeliveryDisposition::injectedIntoExternalApp)
        co_return true;
    if (disposition != TextDeliveryDisposition::externalDeliveryPending)
        co_return false;
    Scheduler& scheduler = *desktop.scheduler;
    for (int waited = 0; !delivered->has_value() && waited < 5000; waited += 50)
        co_await sleepFor(scheduler, std::chrono::milliseconds(50));
    co_return delivered->value_or(false);
}

QCoro::Task<std::optional<QString>> textTransformReply(QString text, std::function<bool()> accountHolds)
{
    if (!desktop.selection || !desktop.workspace || !desktop.reader) {
        if (readTransformWish(text))
            LogLine(QStringLiteral("[Assistant]"), QStringLiteral("ℹ️")).text(QStringLiteral("Selection transforms unavailable: no desktop yet"));
        co_return std::nullopt;
    }
    AssistantChatTextTransforms::Operations ops;
    SelectionCapture* selection = desktop.selection;
    Workspace* workspace = desktop.workspace;
    PressTimeCapture* press = desktop.press;
    ops.wish = &readTransformWish;
    CaptureReader* reader = desktop.reader;
    ops.captureSelection = [reader]() -> QCoro::Task<std::optional<CapturedTextSnapshot>> { co_return co_await reader->selection(true); };
    ops.frontmostApplication = [workspace] { return workspace->frontmostApplication(); };
    ops.isPloxen = [](const RunningApplicationInfo& app) {
        return SelectionCapture::isPloxen(app.bundleIdentifier) || app.processIdentifier == QCoreApplication::applicationPid();
    };
    ops.activatePreferredExternalApp = [press]() -> std::optional<RunningApplicationInfo> {
        return press ? press->activatePreferredExternalApp() : std::nullopt;
    };
    ops.activatePloxen = [workspace] { workspace->activate(QCoreApplication::applicationPid()); };
    ops.isFocusedElementEditable = [selection](const std::optional<RunningApplicationInfo>& app) {
        return selection->isFocusedElementEditableWithin(app, SelectionCapture::focusedFieldBudget);
    };
    ops.isTerminal = [](const RunningApplicationInfo& app) {
        return PasteKeystrokePolicy::keystroke(app.bundleIdentifier) != PasteKeystroke::standard;
    };
    ops.transform = &runTransform;
    ops.replacesSelectionAtOnce = [] { return SettingsStore::shared().instantSelectedTextRewriteEnabled.get(); };
    ops.paste = &pasteOverSelection;
    ops.scheduler = desktop.scheduler;
    const AssistantChatTextTransforms transforms(std::move(ops));
    QCoro::Task<std::optional<QString>> replying = transforms.replyIfNeeded(std::move(text), std::move(accountHolds));
    co_return co_await std::move(replying);
}

AssistantStoredContentSummaries& storedSummaries()
{
    static AssistantStoredContentSummaries summaries(
        AccountDataScope::shared(),
        storedSummaryOperations({SettingsStore::shared(), store(), LiveAssistantKnowledge::retrieval(), ResearchSummaryService::shared()}));
    return summaries;
}

// The on-device model's summary of the stored items, given the input the service would be given.
QCoro::Task<std::optional<QString>> onDeviceStoredSummary(AssistantMemoryStore* memory, QString text)
{
    if (!memory->localModel())
        co_return std::nullopt;
    LocalLLMPolishRequest request;
    request.text = std::move(text);
    request.task = LLMTaskType::summarize;
    request.systemPrompt = AssistantStoredContentSummaries::kOnDeviceSystemPrompt;
    request.reasoningMode = LocalLLMReasoningMode::thinking;
    const Result<QString, QString> answer = co_await memory->localModel()(std::move(request));
    if (!answer) {
        LogLine(QStringLiteral("[Assistant]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("On-device summary of stored items failed: ") + answer.error());
        co_return std::nullopt;
    }
    const QString summary = AssistantResponseSanitizer::sanitizeForUserFacingOutput(answer.value()).trimmed();
    if (summary.isEmpty())
        co_return std::nullopt;
    co_return summary;
}

AssistantChatTurns::Operations turnOperations(AssistantReplyLadder& ladder)
{
    AssistantChatTurns::Operations ops = routeOperations();
    ops.executeAction = &LiveAssistantActions::execute;
    ops.reviseAction = [](const AssistantActionProposal& card,
                          const QString& adjustment) -> std::optional<Result<AssistantChatTurns::Operations::RevisedCard, QString>> {
        const auto revised = LiveAssistantActions::reviseCard(card, adjustment);
        if (!revised)
            return std::nullopt;
        if (!revised->ok())
            return Result<AssistantChatTurns::Operations::RevisedCard, QString>(failure(revised->error()));
        return Result<AssistantChatTurns::Operations::RevisedCard, QString>(
            AssistantChatTurns::Operations::RevisedCard{card.title, revised->value().details, revised->value().payload});
    };
    ops.actionAlreadyDone = &LiveAssistantActions::actionAlreadyDone;
    ops.whyCardCannotRun = &LiveAssistantActions::whyCardCannotRun;
    ops.keepDirectChange = &LiveAssistantActions::keepDirectChange;
    ops.settleDirectChanges = &LiveAssistantActions::settleDirectChanges;
    ops.ensureAgentReady = &agentReadiness;
    ops.executeAgentWorkflow = &agentWorkflow;
    ops.desktop.openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    ops.desktop.isFolder = [](const QString& path) { return QFileInfo(path).isDir(); };
    ops.generateReply = [&ladder](QString text, AccountDataLease) { return ladder.generateReplyPackage(std::move(text)); };
    ops.composeMessage = &composeMessage;
    ops.writeInline = &chatInlineWriting;
    ops.chosenModelNotThere = [] { return modelChoice(SettingsStore::shared()).notThereReply(); };
    ops.looksLikeArticleRequest = [](const QString& text) {
        return AssistantActionRouter::looksLikeArticleRequest(text, LiveAssistantActions::routingServices());
    };
    ops.reminderDue = [](const QString& prompt) -> std::optional<Date> {
        const std::optional<ReminderIntent> reminder =
            ReminderIntentDetector::shared().parse(prompt, Date::fromDateTime(QDateTime::currentDateTimeUtc()));
        return reminder && !reminder->isRefused() ? std::optional<Date>(reminder->dueAt) : std::nullopt;
    };
    ops.createAssistantReport = &chatReportDraft;
    ops.storedContentSummary = &storedContentSummary;
    ops.reopenWorkspaceDocument = [](const std::optional<QString>& sourceRef) {
        const std::optional<QUuid> id = SummaryWorkspaceDocumentReference::documentID(sourceRef);
        return id && summaryWorkspace && summaryWorkspace->reopenDocument(*id);
    };
    ops.textTransformReply = &textTransformReply;
    ops.dropForgottenKnowledge = [] {
        const AssistantKnowledgeResolver resolver = knowledgeResolver();
        knowledgeIndex().removeRecords(
            [&resolver](const AssistantKnowledgeRecord& record) {
                return record.sourceDomain == AssistantKnowledgeDomain::local && namesGoneLocalItem(record.sourceRef, resolver);
            },
            AccountDataScope::shared().current());
    };
    bindNotes(ops, SettingsStore::shared());
    return ops;
}

}  // namespace

QList<AssistantActionSuggestion> replySuggestions(const QString& question, const QList<AssistantSourceReference>& sourceRefs)
{
    return AssistantActionRouter::suggestInlineActions(question, sourceRefs, LiveAssistantActions::routingServices(),
                                                       &AgentResearchSuggestions::canOfferCreateReportSuggestion);
}

AssistantStoredContentSummaries::Operations storedSummaryOperations(const StoredSummaryParts& parts)
{
    AssistantStoredContentSummaries::Operations ops;
    SettingsStore* settings = &parts.settings;
    AssistantMemoryStore* memory = &parts.memory;
    const ResearchSummaryService* service = &parts.summaries;
    ops.customNoteCategories = [settings] { return settings->customNoteCategories.get(); };
    ops.notes = [settings] { return settings->notes.get(); };
    ops.meetings = [settings] { return settings->meetingSessions.get(); };
    ops.rankedCandidates = LiveAssistantKnowledge::summaryCandidates(parts.retrieval);
    ops.resolve = [resolver = knowledgeResolver(parts.settings, parts.memory)](const AssistantSourceReference& reference) {
        return resolver.resolve(reference);
    };
    ops.summarize = [service](QString text, QString languageHint, bool preferNetwork) -> QCoro::Task<std::optional<QString>> {
        ResearchTask<ResearchSummaryDocument> summarizing = service->summarizeSelection(std::move(text), std::move(languageHint), preferNetwork);
        const Result<ResearchSummaryDocument, ResearchError> summary = co_await std::move(summarizing);
        if (!summary)
            co_return std::nullopt;
        co_return summary.value().body;
    };
    ops.summarizeOnDevice = [memory](QString text) { return onDeviceStoredSummary(memory, std::move(text)); };
    ops.suggest = &replySuggestions;
    ops.languageHint = &preferredLanguageHint;
    ops.modelChoice = [settings] { return modelChoice(*settings); };
    return ops;
}

std::optional<AssistantChatTurns::Operations::StoredSummary> storedContentSummary(const QString& text)
{
    const std::optional<AssistantStoredContentSummaries::Request> request = storedSummaries().parsedRequest(text);
    if (!request)
        return std::nullopt;
    return [request = *request](AccountDataLease lease) { return storedSummaries().summarize(request, std::move(lease)); };
}

AssistantChatTurns::Operations routeOperations()
{
    AssistantChatTurns::Operations ops;
    ops.routeExplicitAction = &LiveAssistantActions::routeExplicitAction;
    ops.timerStatus = &LiveAssistantActions::timerStatus;
    ops.routeResearch = [](const QString& text) {
        return AssistantActionRouter::routeResearchIntentIfNeeded(text, LiveAssistantActions::routingServices());
    };
    ops.routeToAgent = [](const QString& input, bool useAssistant2Canary, const std::function<QStringList()>& recentUserMessages) {
        AssistantActionRouter::VoicePlanContext context = LiveAgentHandOff::voicePlanContext();
        context.recentUserMessages = recentUserMessages;
        return AgentRequestRouting::routeToAgentIfAvailable(input, useAssistant2Canary, LiveAgentHandOff::checks(), context);
    };
    ops.useAssistant2Canary = [] { return SettingsStore::shared().enableAssistant2Canary(); };
    // A copy of files has no tool in the runtime (a run could only answer that nothing moved): it
    // is read by the rule planner and carried out by its native tool, as the spoken command does.
    ops.nativeCommand = [](const QString& input) -> std::optional<AssistantChatTurns::Operations::NativeCommand> {
        if (!nativeCommands)
            return std::nullopt;
        static const QStringList copies{QStringLiteral("copy"), QStringLiteral("copy_file"), QStringLiteral("duplicate"),
                                        QStringLiteral("copy_to_folder")};
        const std::optional<AgentVoiceControlPlan> plan =
            AssistantActionRouter::nativeVoicePlan(AgentRequestRouting::commandText(input), LiveAgentHandOff::voicePlanContext());
        if (!plan || plan->intent != QLatin1String("manageFiles") || !copies.contains(plan->operation.value_or(QString()).toLower()))
            return std::nullopt;
        return [runner = nativeCommands, input](QString link) { return runner(input, std::move(link)); };
    };
    ops.nativeCommandOutcome = &LiveAssistantActions::nativeCommandOutcome;
    // Deleting files is not offered, typed or spoken: the same reading, the same words. Two words
    // after a preamble ("..., so delete report.txt") are a command of their own when they delete.
    // Nothing reads the calendar: a question about what is on it is told so, as the spoken
    // command tells it, instead of a run that could only guess.
    ops.refuseAgentRequest = [](const QString& input) -> std::optional<QString> {
        const auto deletes = &AgentCommandCoordinator::isUnsupportedDestructiveFileCommand;
        if (deletes(AgentRequestRouting::commandText(input)) || deletes(CommandPaddingNormalizer::commandText(input, deletes)))
            return AgentCommandCoordinator::unsupportedDestructiveMessage();
        if (AgentRequestRouting::asksWhatIsOnTheCalendar(input))
            return AgentRequestRouting::calendarNotReadableMessage();
        return std::nullopt;
    };
    return ops;
}

MessageComposeRequest messageComposeRequest(const QString& text)
{
    const MessageIntent intent = MessageIntentDetector::shared().parse(text);
    return MessageComposeRequest{text, intent.recipient, intent.body, preferredLanguageHint(), 6000};
}

void bindNotes(AssistantChatTurns::Operations& ops, SettingsStore& settings)
{
    SettingsStore* store = &settings;
    ops.customNoteCategories = [store] { return store->customNoteCategories.get(); };
    ops.noteExists = [store](const QUuid& id) { return itemWithId(store->notes.get(), id).has_value(); };
    ops.noteText = [store](const QUuid& id) -> std::optional<QString> {
        const std::optional<NoteEntry> note = itemWithId(store->notes.get(), id);
        return note ? std::optional<QString>(note->text) : std::nullopt;
    };
    ops.noteDrawer = [store](const QUuid& id) -> std::optional<QString> {
        const std::optional<NoteEntry> note = itemWithId(store->notes.get(), id);
        return note ? std::optional<QString>(note->categoryName()) : std::nullopt;
    };
    ops.notes = [store] {
        QList<AssistantNamedNotes::Note> notes;
        for (const NoteEntry& note : store->notes.get())
            notes.append({note.id, note.text, note.categoryName()});
        return notes;
    };
    ops.firstNoteId = [store]() -> std::optional<QUuid> {
        const QList<NoteEntry> notes = store->notes.get();
        if (notes.isEmpty())
            return std::nullopt;
        return notes.first().id;
    };
}

AssistantChatTurns& turns()
{
    static AssistantConversationalReplies voice(store(), LiveAssistantReplyLadder::voiceOperations(SettingsStore::shared(), store()));
    static const AssistantUtilityIntentReplies utility(
        LiveAssistantReplyLadder::utilityOperations(LiveAssistantReplyLadder::UtilityServices::live()));
    static AssistantReplyLadder ladder(store(), AccountDataScope::shared(),
                                       LiveAssistantReplyLadder::operations({.settings = SettingsStore::shared(),
                                                                             .memory = store(),
                                                                             .retrieval = LiveAssistantKnowledge::retrieval(),
                                                                             .voice = voice,
                                                                             .utility = utility}));
    static AssistantChatTurns chat(store(), AccountDataScope::shared(), turnOperations(ladder));
    return chat;
}

AssistantModelChoice modelChoice(const SettingsStore& settings)
{
    if (!settings.useLocalLLM())
        return AssistantModelChoice::cloudModel();
    const std::optional<LocalLLMModel> model = settings.resolvedSelectedLLMModel();
    if (!onDeviceModels || !model)
        return AssistantModelChoice::missing();
    if (onDeviceModels->hasDownloadedModel(*model))
        return AssistantModelChoice::onDeviceModel();
    if (onDeviceModels->status(*model).kind == LocalLLMStatus::Kind::loading)
        return AssistantModelChoice::downloading(onDeviceModels->downloadProgress(*model));
    return AssistantModelChoice::missing();
}

void useLocalModel(LocalLLMProcessor& processor)
{
    onDeviceModels = &processor;
    QPointer<LocalLLMProcessor> model(&processor);
    store().setLocalModel([model](LocalLLMPolishRequest request) -> QCoro::Task<Result<QString, QString>> {
        if (!model)
            co_return failure(QStringLiteral("the on-device model is gone"));
        const Result<QString, LocalLLMError> answer = co_await model->polishUsingSelectedModel(std::move(request));
        if (!answer)
            co_return failure(answer.error().description());
        co_return QString(answer.value());
    });
}

QCoro::Task<AssistantAgentExecutionOutcome> runAgentWorkflow(AssistantActionRequest request, QString query,
                                                             std::function<void(const AgentStep&)> onStep, CancellationToken token)
{
    if (!agentRuntime) {
        logUnbound(QStringLiteral("agent runtime of the assistant chat"));
        AssistantAgentExecutionOutcome outcome;
        outcome.request = request;
        outcome.query = query;
        outcome.finalMessage = QStringLiteral("The agent could not start.");
        outcome.actionStatus = AssistantActionResultStatus::unavailable;
        co_return outcome;
    }
    co_return co_await agentRuntime->executeWorkflow(std::move(request), std::move(query), std::move(onStep), std::move(token));
}

void cancelTurn()
{
    LogLine(QStringLiteral("[Assistant]"), QStringLiteral("⏹️")).text(QStringLiteral("Chat turn stopped by the user"));
    const CancellationToken stopping = chatAgentRun;
    chatAgentRun = CancellationToken();
    stopping.cancel();
}

void useNativeCommands(NativeCommandRunner runner)
{
    nativeCommands = std::move(runner);
}

void useAgentRuntime(LiveAgentRuntime* runtime)
{
    agentRuntime = runtime;
}

void useDesktop(const Desktop& d)
{
    desktop = d;
}

void useSummaryWorkspace(SummaryWorkspaceController* workspace, ResearchSummaryPanelController* panel)
{
    summaryWorkspace = workspace;
    summaryPanel = panel;
}

AgentSessionStore::Memory agentConversations()
{
    AgentSessionStore::Memory memory;
    memory.activeConversationId = [] { return store().threadMetadata().activeAgentConversationID; };
    memory.syncConversationId = [](const std::optional<QString>& id) { AssistantAgentEnvelopes::syncAgentConversationID(store(), id); };
    return memory;
}

AssistantLocalMemoryIndex& knowledgeIndex()
{
    static ThreadSerialQueue saveQueue(QStringLiteral("com.ploxen.assistant.memory-index.save"));
    static AssistantLocalMemoryIndex index(
        {.scope = AccountDataScope::shared(), .baseFolder = AppPaths::applicationSupport(), .saveQueue = saveQueue});
    return index;
}

AssistantKnowledgeResolver knowledgeResolver()
{
    return knowledgeResolver(SettingsStore::shared(), store());
}

AssistantKnowledgeResolver knowledgeResolver(SettingsStore& store, AssistantMemoryStore& memory)
{
    AssistantKnowledgeResolver::Sources sources;
    SettingsStore* settings = &store;
    AssistantMemoryStore* chat = &memory;
    sources.note = [settings](const QUuid& id) { return itemWithId(settings->notes.get(), id); };
    sources.reminder = [settings](const QUuid& id) { return itemWithId(settings->reminders.get(), id); };
    sources.meeting = [settings](const QUuid& id) { return itemWithId(settings->meetingSessions.get(), id); };
    sources.dictation = [settings](const QUuid& id) { return itemWithId(settings->history.get(), id); };
    sources.workPeriod = [settings](const QUuid& id) { return itemWithId(settings->workTimerSessions.get(), id); };
    sources.event = [chat](const QUuid& id) { return itemWithId(chat->events(), id); };
    sources.research = [](const QUuid& id) -> std::optional<AssistantKnowledgeResolver::ResearchItem> {
        const auto entry = itemWithId(ResearchHistoryStore::shared().history(), id);
        if (!entry)
            return std::nullopt;
        AssistantKnowledgeResolver::ResearchItem item{entry->question, entry->answer, entry->timestamp, {}};
        for (const ResearchHistorySource& source : entry->sources)
            item.sources.append({source.title, source.url});
        return item;
    };
    sources.formatDate = [](Date when) {
        return localeDateText(when, LocaleDateStyle::mediumDateShortTime).value_or(when.toDateTime().toLocalTime().toString());
    };
    return AssistantKnowledgeResolver(std::move(sources));
}

bool namesGoneLocalItem(const QString& sourceRef, const AssistantKnowledgeResolver& resolver)
{
    static const QSet<QString> localKinds{
        QStringLiteral("note"),   QStringLiteral("note-task"), QStringLiteral("note-suggested-task"), QStringLiteral("meeting"),
        QStringLiteral("dictation"), QStringLiteral("reminder"), QStringLiteral("research"), QStringLiteral("worktimer"),
        QStringLiteral("work-timer"), QStringLiteral("event"),   QStringLiteral("assistant-event"),
    };
    const QStringList parts = sourceRef.trimmed().split(QLatin1Char(':'));
    // A web citation ("research:web:<address>") or a connector's item names no local item.
    if (parts.size() < 2 || !localKinds.contains(parts[0]) || QUuid::fromString(parts[1]).isNull())
        return false;
    return !resolver.resolve(sourceRef, std::nullopt).has_value();
}

KnowledgeSearch knowledgeSearch(AssistantLocalMemoryIndex& index, AccountDataScope& scope, AssistantKnowledgeResolver resolver)
{
    return [&index, &scope, resolver = std::move(resolver)](QString query, int limit) -> QCoro::Task<QList<AssistantKnowledgeRecord>> {
        const AccountDataLease lease = scope.current();
        index.removeRecords(
            [&resolver](const AssistantKnowledgeRecord& record) {
                return record.sourceDomain == AssistantKnowledgeDomain::local && namesGoneLocalItem(record.sourceRef, resolver);
            },
            lease);
        co_return index.search(query, limit, lease);
    };
}

std::optional<AssistantConversationRoutingMode> routingMode(const QString& text)
{
    if (text == QLatin1String("conversationalWithTools"))
        return AssistantConversationRoutingMode::conversationalWithTools;
    if (text == QLatin1String("explicitAction"))
        return AssistantConversationRoutingMode::explicitAction;
    if (text == QLatin1String("researchArticle"))
        return AssistantConversationRoutingMode::researchArticle;
    return caseOfRawValue<AssistantConversationRoutingMode>(text);
}

std::optional<AssistantChatTextTransforms::Wish> chatTransformWish(const QString& text)
{
    return readTransformWish(text);
}

}  // namespace ploxen::LiveAssistantMemory
