// Research commands of the running application. A new research command runs the primary research
// flow over the research services this build has, and its effects are applied by the primary
// presenter; its results become the research session that follow-ups address. A follow-up runs the
// follow-up coordinator over that session, the selection, the research sources and the summary
// writer (whose failed summaries give the coordinator's local fallbacks). Documents, articles,
// guides and opened result lists show in the summary workspace (in the generated-text panel where
// this process has none); result lists, guides and answers show in the research panel under the
// notch, an answer about a place with its map. A vague how-to request first asks the quick
// clarification panel which meaning to research.

#include "app/live/LivePostTranscription.h"

#include "account/AuthManager.h"
#include "app/AppDelegate.h"
#include "app/live/LiveAnswerPanel.h"
#include "app/live/LiveAssistantMemory.h"
#include "app/live/LiveResearchArticles.h"
#include "app/live/LiveResearchFollowUp.h"
#include "app/live/LiveTextDelivery.h"
#include "commands/TranscriptionCommandRouting.h"
#include "delivery/TextDelivery.h"
#include "delivery/TextDeliveryService.h"
#include "dictation/RecordingCyclePresentation.h"
#include "input/capture/CaptureReader.h"
#include "input/capture/SelectionCapture.h"
#include "llm/GroqChatClient.h"
#include "llm/LocalLLMProcessor.h"
#include "platform/Unbound.h"
#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "research/ResearchConversationContext.h"
#include "research/ResearchFollowUpCoordinator.h"
#include "research/ResearchHistoryStore.h"
#include "research/ResearchIntentDetector.h"
#include "research/ResearchMapPreviewPolicy.h"
#include "research/ResearchNoteFormatter.h"
#include "research/ResearchPrimaryFlowCoordinator.h"
#include "research/ResearchPresentationService.h"
#include "research/ResearchService.h"
#include "research/ResearchSessionStore.h"
#include "research/ResearchSummaryPanelController.h"
#include "research/ResearchSummaryService.h"
#include "research/SummaryWorkspaceController.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "ui/notch/NotchPresentationCoordinator.h"
#include "ui/overlay/OverlayHintPillStyle.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/research/NotchResearchPanelController.h"
#include "ui/research/ResearchClarificationPanelController.h"
#include "ui/research/ResearchMapPreviewWindow.h"

#include <QDesktopServices>

namespace ploxen {

namespace {

// A research document as the text of the generated-text panel, which stands in for the summary
// panel in this build.
QString documentPanelText(const ResearchSummaryDocument& document)
{
    return QStringLiteral("## ") + document.title + QStringLiteral("\n\n") + document.body;
}

// Builds the panel text line by line: heading, prep, numbered steps, caveats. Each optional part
// brings its own blank line before it, so a guide without prep or caveats leaves no double gap.
// With topic "descale a kettle", an empty guide title, no prep and two steps, the result is "##
// descale a kettle", an empty line, "1. ..." and "2. ...".
QString howToPanelText(const QString& topic, const HowToGuide& guide)
{
    QStringList lines{QStringLiteral("## ") + (guide.title.isEmpty() ? topic : guide.title)};
    if (!guide.prep.isEmpty())
        lines << QString() << guide.prep;
    // This blank line is added whether or not there was prep, since the step list needs a gap
    // after either the heading or the prep.
    lines << QString();
    int number = 0;
    for (const HowToStep& step : guide.steps)
        lines << QStringLiteral("%1. %2").arg(++number).arg(step.text);
    if (!guide.caveats.isEmpty())
        lines << QString() << guide.caveats;
    return lines.join(QLatin1Char('\n'));
}

// Lays out a result list as plain text, with the snippet and address indented by three spaces
// under their numbered title. An empty list still gives a readable panel: "## topic", an empty
// line, then "No results."
QString resultsPanelText(const QString& topic, const QList<PaperResult>& results)
{
    QStringList lines{QStringLiteral("## ") + topic, QString()};
    int number = 0;
    for (const PaperResult& result : results) {
        // The number is filled in first and the title last. Text put in by the last arg call is
        // not searched again, so a title that itself contains "%1" or "%2" comes out as it is.
        lines << QStringLiteral("%1. %2").arg(++number).arg(result.title);
        // A snippet of nothing but white space gets no line. For the others, simplified() turns
        // inner line breaks and runs of spaces into single spaces, so the snippet stays on its one
        // indented line.
        if (!result.snippet.trimmed().isEmpty())
            lines << QStringLiteral("   ") + result.snippet.simplified();
        // A result without a usable address keeps its title and snippet and just loses this line.
        // An empty QUrl counts as not valid.
        if (result.url.isValid())
            lines << QStringLiteral("   ") + result.url.toString();
    }
    if (results.isEmpty())
        lines << QStringLiteral("No results.");
    return lines.join(QLatin1Char('\n'));
}

// Runs one follow-up from start to end. The request and the callback are taken by value because
// they must live in the coroutine's frame while it is suspended. The capture pointer is not owned
// and has to stay valid until the task is done.
QCoro::Task<ResearchFollowUpOutcome> runFollowUpFlow(ResearchFollowUpCoordinatorRequest request, CaptureReader* capture,
                                                     std::function<void()> onResearchingContext)
{
    // The coordinator is a local of this coroutine so that it lives until the awaited task below
    // has finished. Returning the task of execute directly would destroy the coordinator while its
    // work is still under way.
    const ResearchFollowUpCoordinator coordinator(liveResearchFollowUpOperations(capture, ResearchSummaryService::shared()));
    // The progress value is dropped: each report, whatever its stage, calls onResearchingContext.
    // The callback is called without a test, so the caller must pass one that is set.
    QCoro::Task<ResearchFollowUpOutcome> running = coordinator.execute(
        std::move(request), [onResearchingContext](ResearchFollowUpProgress) { onResearchingContext(); },
        [] { return ResearchFailurePolicy::cloudAccessWarningMessage(); });
    co_return co_await std::move(running);
}

// The research sources and summary writer this build has, with the article writer over the text
// command runner's lanes.
ResearchExecutionCoordinator liveExecution()
{
    // Starts from the live operations and replaces just composeArticle. The composer is built from
    // ops.summarize, so this has to happen before ops is moved into the coordinator at the end.
    // The lambda keeps its own copy of the composer, which therefore outlives this function.
    ResearchExecutionCoordinator::Operations ops = ResearchExecutionCoordinator::Operations::live();
    const ResearchArticleComposer composer = LiveResearchArticles::composer(ops.summarize);
    ops.composeArticle = [composer](QString topic, QList<PaperResult> sources) {
        return composer.composeArticleOrBrief(std::move(topic), std::move(sources));
    };
    return ResearchExecutionCoordinator(std::move(ops));
}

// Runs the given prompt through the on-device model as a summarize task. The prompt travels as the
// request's text and the instructions as its system prompt. The model is used without a null test,
// so the caller has to make sure there is one, as liveAnswers does.
QCoro::Task<std::optional<QString>> summarizeHintsOnDevice(LocalLLMProcessor* model, QString prompt, QString systemPrompt)
{
    LocalLLMPolishRequest request;
    request.text = std::move(prompt);
    request.task = LLMTaskType::summarize;
    request.systemPrompt = std::move(systemPrompt);
    QCoro::Task<Result<QString, LocalLLMError>> running = model->polish(std::move(request));
    const Result<QString, LocalLLMError> written = co_await std::move(running);
    // An error and a blank reply are treated alike: both give no value, so the caller has a single
    // case to handle. The trimming serves the test alone; a reply with content is returned with
    // its white space intact.
    if (!written || written.value().trimmed().isEmpty())
        co_return std::nullopt;
    co_return written.value();
}

// The answer services, with the web hints written up by the on-device model while it is on.
ResearchAnswerCoordinator liveAnswers(SettingsStore* settings, LocalLLMProcessor* model)
{
    // Without a model the live operations stay untouched, including their own synthesizeWebHints.
    // With one, the setting is passed as a function instead of a value, so a switch flipped after
    // this coordinator was built is still seen when the function is asked.
    ResearchAnswerCoordinator::Operations ops = ResearchAnswerCoordinator::Operations::live();
    if (model) {
        ops.synthesizeWebHints = ResearchAnswerCoordinator::Operations::hintSynthesis(
            [settings] { return settings->useLocalLLM(); },
            [model](QString prompt, QString systemPrompt) { return summarizeHintsOnDevice(model, std::move(prompt), std::move(systemPrompt)); });
    }
    return ResearchAnswerCoordinator(std::move(ops));
}

// Builds the flow anew for each run, with fresh execution and answer coordinators, so nothing held
// in them carries over from one command to the next. The flow sits in this coroutine's frame and
// lives until its task has been awaited. Settings and model are borrowed and must outlive the run;
// the model may be null.
QCoro::Task<ResearchPrimaryFlowOutcome> runPrimaryFlow(ResearchPrimaryFlowRequest request,
                                                       std::function<void(const ResearchPrimaryFlowProgress&)> onProgress,
                                                       SettingsStore* settings, LocalLLMProcessor* model)
{
    const ResearchPrimaryFlowCoordinator flow(ResearchPrimaryFlowCoordinator::Operations::live(
        liveExecution(), liveAnswers(settings, model),
        [](const QString&) { return ResearchFailurePolicy::cloudAccessWarningMessage(); }));
    QCoro::Task<ResearchPrimaryFlowOutcome> running = flow.execute(
        std::move(request), std::move(onProgress), [](const QString& question) { return ResearchFailurePolicy::agentWorkflowHandoffAnswer(question); });
    co_return co_await std::move(running);
}

// A task that is finished as soon as it is made, for an operation that has to return a task
// although its work is already done by then.
QCoro::Task<void> nothingLeft()
{
    co_return;
}

// Reads the two research intents from the routing snapshot. Without a snapshot both keep their
// default values. beginResearchSession and runResearch both go through here, so the status shown
// at the start and the research that runs are based on the same reading of the request.
ResearchBranch::Intents routedResearch(const PostTranscriptionTaskRequest& request)
{
    ResearchBranch::Intents intents;
    if (const auto& snapshot = request.routing.snapshot) {
        intents.research = snapshot->effectiveResearchIntent();
        intents.followUp = snapshot->researchFollowUpIntent();
    }
    return intents;
}

}  // namespace

// Builds the table of operations for one research command. Many entries capture this and look at
// delegate_ when they are called, so they do nothing, or answer false, when there is no delegate.
// The object must outlive the table. The table also fixes the account lease at the moment it is
// built, so it should be made per command and not kept for the next one.
ResearchBranch::Operations LivePostTranscription::researchOperations(const DictationCycleID& cycle)
{
    ResearchBranch::Operations ops;
    LiveTextDelivery* delivery = &d_.delivery;
    AccountDataScope* scope = d_.accountScope;
    // Asks by trying: an empty effect is offered to the delegate for the given cycle, and its
    // result is the answer. The cycle here is the parameter, which hides the one the table was
    // built for.
    ops.canApplyEffect = [this](const DictationCycleID& cycle) { return delegate_ && delegate_->apply([] {}, cycle); };
    // With no account scope there is nothing to check a lease against, and the answer is false, so
    // the lease counts as out of date.
    ops.isLeaseCurrent = [scope](const AccountDataLease& lease) { return scope && scope->isCurrent(lease); };
    ops.hasResearchCloudAccess = [] { return AuthManager::shared().isSignedIn(); };
    // The id is written without braces, as 36 characters of hex digits and hyphens. Code that
    // compares or stores it has to use the same form.
    ops.signedInUserID = []() -> std::optional<QString> {
        if (const std::optional<AuthUser>& user = AuthManager::shared().user())
            return user->id.toString(QUuid::WithoutBraces);
        return std::nullopt;
    };
    // An own key serves research when the own-key switch is on and a Brave or Groq key is saved.
    ops.usingOwnResearchKey = [] {
        // The switch is tested first, so with own keys turned off the function returns before it
        // touches the keychain.
        SettingsStore& settings = SettingsStore::shared();
        if (!settings.useOwnApiKey())
            return false;
        // Loading comes before the tests below so that they look at keys already read in. The
        // tests then run from left to right and stop at the first key found.
        settings.hydrateApiKeysFromKeychainIfNeeded(false, ApiKeyPreferences::KeyHydrationEffect::readOnly);
        // A key the locked keyring keeps counts: the search that spends it reads it.
        return settings.holdsKey(settings.proModeBraveApiKey) || !GroqChatClient::shared().resolvedApiKey(std::nullopt).trimmed().isEmpty()
               || settings.anyKeyWaitsForKeyring({settings.groqApiKey.name(), settings.byokApiKey.name()});
    };

    // --- Primary research: the flow and its presenter ---------------------------------------
    ops.startResearchStatus = [this](const ResearchIntent& intent, const std::optional<QUuid>& session, bool notchOwnsResearchStatus) {
        // Research may end in the summary workspace: its page loads while the sources are read.
        if (summaryWorkspace_)
            summaryWorkspace_->prewarm();
        if (delegate_)
            delegate_->researchPresentation().presentResearchStartStatus(intent, session, notchOwnsResearchStatus);
    };
    // Captures the settings address and the model pointer instead of this, so both are fixed when
    // the table is built. They are borrowed for the length of the run.
    ops.executePrimary = [settings = &d_.settings, model = d_.localModel](ResearchPrimaryFlowRequest request,
                                                                       std::function<void(const ResearchPrimaryFlowProgress&)> onProgress) {
        return runPrimaryFlow(std::move(request), std::move(onProgress), settings, model);
    };
    // makeResearchPrimaryFlowProgress returns a handler, which is called on the spot with this
    // report. A new handler is made for every report, so none is kept here between two of them.
    ops.showPrimaryProgress = [this](const ResearchPrimaryFlowProgress& progress, bool notchOwns, const std::optional<QUuid>& session) {
        if (delegate_)
            delegate_->makeResearchPrimaryFlowProgress(notchOwns, session)(progress);
    };
    // With the compact notch setting on, the notch shows the research of a lifecycle not kept
    // on the pill alone.
    ops.shouldShowResearchNotchProgress = [this] { return delegate_ && delegate_->shouldShowResearchNotchProgress(); };
    // The command's answers, briefs and workspaces belong to the account it started under.
    const AccountDataLease lease = scope ? scope->current() : AccountDataLease{};
    // Makes a presenter on demand, each with the same cycle and lease. The immediate effect and
    // the deferred presentation below are handled by two separate presenters, so whatever the
    // second needs from the first has to travel in the receipt or the context.
    const auto presenter = [this, cycle, lease](ResearchPrimaryEffectPresenterContext context) {
        return ResearchPrimaryEffectPresenter(std::move(context), primaryPresenterOperations(cycle, lease));
    };
    ops.applyPrimaryEffect = [presenter](ResearchPrimaryPresentationEffect effect, ResearchPrimaryEffectPresenterContext context) {
        return presenter(std::move(context)).apply(std::move(effect));
    };
    ops.applyPrimaryDeferredPresentation = [presenter](const ResearchPrimaryEffectReceipt& receipt,
                                                       const ResearchPrimaryEffectPresenterContext& context) {
        presenter(context).applyDeferredPresentation(receipt);
    };
    ops.markResearchPresenting = [this](const QUuid& session) {
        if (delegate_)
            delegate_->researchPresentation().markResearchPresenting(session);
    };
    ops.finishResearchUISession = [this](const QUuid& session, bool failed, bool forceFinish) {
        if (delegate_)
            delegate_->researchPresentation().finishResearchUISession(session, failed, forceFinish);
    };
    ops.forceFinalizeResearchCycle = [this](bool failed, const QString& reason) {
        if (delegate_)
            delegate_->researchPresentation().forceFinalizeResearchCycleIfNeeded(failed, reason);
    };

    // --- Follow-ups: the coordinator over the last research, and its presenter -------------------
    ops.executeFollowUp = [capture = d_.captureReader](ResearchFollowUpCoordinatorRequest request, std::function<void()> onResearchingContext) {
        return runFollowUpFlow(std::move(request), capture, std::move(onResearchingContext));
    };
    ops.showResearchingContext = [this] {
        if (delegate_)
            delegate_->makeResearchFollowUpProgress()();
    };
    // Without a capture reader the result is a default-constructed field, so the caller gets a
    // value to look at and not an error.
    ops.focusedTextField = [reader = d_.captureReader]() -> QCoro::Task<FocusedTextField> {
        if (!reader)
            co_return FocusedTextField{};
        co_return co_await reader->focusedTextField(std::nullopt);
    };
    ops.showToast = [this](const QString& text) {
        if (delegate_ && delegate_->overlayWindow())
            delegate_->overlayWindow()->showToast(text, std::nullopt);
    };
    // A reference into ops, so the assignments below fill the table that is returned.
    ResearchFollowUpEffectPresenter::Operations& shown = ops.followUpPresenter;
    // This copies the function as it is now. ops.showToast therefore has to be assigned above;
    // with the two swapped, the follow-up presenter would hold an empty function.
    shown.showToast = ops.showToast;
    shown.showHint = [this](const QString& text, double seconds) {
        if (delegate_ && delegate_->overlayWindow())
            delegate_->overlayWindow()->showDetachedStatusPill(text, OverlayHintPillStyle::notice, seconds);
    };
    shown.writeClipboard = [clipboard = d_.clipboard](const QString& text) {
        if (clipboard)
            clipboard->setText(text);
    };
    // Documents and guides open in the summary workspace for the account of the moment; answers
    // show in the generated-text panel.
    SummaryWorkspaceController* workspace = summaryWorkspace_;
    // The pointers are taken once, but isAvailable is asked at each call below. A panel or
    // workspace that becomes available or unavailable between two follow-ups is thus treated by
    // its state at that moment.
    ResearchSummaryPanelController* summaryPanel = summaryPanel_;
    shown.presentDocument = [delivery, summaryPanel](const ResearchSummaryDocument& document) {
        if (summaryPanel && summaryPanel->isAvailable()) {
            summaryPanel->show(document, ResearchSummaryPanelPresentation::standard);
            return;
        }
        delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(documentPanelText(document), QStringLiteral("Research"),
                                                                        QStringLiteral("research-follow-up-document"));
    };
    shown.markOverlaySuccess = [this] {
        if (delegate_)
            delegate_->recordingCyclePresentation().setPillState(RecordingCyclePresentation::PillState::success);
    };
    // The follow-up does not look at whether the answer was shown.
    shown.presentAnswer = [this, lease](QString topic, FactualAnswer answer) {
        // The answer goes out under the lease taken when the command began, not under the account
        // signed in by the time the answer arrives.
        answerPanel().show(topic, answer, lease);
        return nothingLeft();
    };
    shown.presentHowTo = [delivery, workspace](const QString& topic, const HowToGuide& guide, const QList<PaperResult>& results) {
        if (workspace && workspace->isAvailable()) {
            workspace->showHowToGuide(topic, guide, results);
            return;
        }
        delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(howToPanelText(topic, guide), QStringLiteral("Research"),
                                                                        QStringLiteral("research-follow-up-how-to"));
    };
    // The store returns the new note's id or nothing; getting an id is what counts as saved.
    shown.saveNote = [notes = &d_.settings](const QString& text) { return notes->addNoteReturningId(text).has_value(); };
    shown.notesWritten = [notes = &d_.settings] { return notes->notesWritten(); };
    shown.showContextualToast = [this](const QString& text) {
        if (delegate_)
            delegate_->showContextualToast(text);
    };
    // Adds the text at the target instead of replacing what is there, and allows both other
    // applications and the application's own inputs as targets. There are two results to keep
    // apart: the value returned here at once, and the one onDelivered receives when an external
    // delivery has completed.
    ops.insertText = [delivery](const QString& text, std::function<void(TextDeliveryResult)> onDelivered) {
        TextDeliveryService::Injection injection;
        injection.text = text;
        injection.allowExternalInjection = true;
        injection.allowPloxenInputInjection = true;
        injection.injectionMode = PloxenTextInjectionMode::append;
        injection.externalDeliveryPolicy = ExternalDeliveryPolicy::terminalResultRequired;
        injection.onExternalDeliveryCompleted = std::move(onDelivered);
        return delivery->service().injectTextRespectingAssistantFocus(injection);
    };
    ops.completeOverlayAfterFirstInjection = [delivery](const QString& source, const DictationCycleID& cycle) {
        // The binding needs a name so that it lives until the call below has returned. As an
        // unnamed temporary it would be gone before that call starts.
        DictationCycleTaskContext::Binding bound(cycle);
        delivery->delivery().completeOverlayAfterFirstInjection(source);
    };

    // --- Clarification: the quick clarification panel --------------------------------------------
    ops.clarificationPrompt = [](const ResearchIntent& intent) { return ResearchIntentDetector::clarificationPrompt(intent); };
    ops.showClarifyingStatus = [this](const QUuid& session) {
        if (delegate_)
            delegate_->researchPresentation().markResearchClarifying(session);
    };
    // Looks for the panel when the question is asked, not when the table is built. No value tells
    // the caller that no meaning was chosen here.
    ops.resolveClarification = [](ClarificationPrompt prompt, CancellationToken token) -> QCoro::Task<std::optional<QString>> {
        ResearchClarificationPanelController* panel = ResearchClarificationPanelController::installed();
        if (!panel) {
            // Without the panel the routed topic is researched as it was said.
            logUnbound(QStringLiteral("research clarification panel"));
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<QString>> asking = panel->resolve(std::move(prompt), std::move(token));
        co_return co_await std::move(asking);
    };
    return ops;
}

ResearchAnswerPanel LivePostTranscription::answerPanel()
{
    return liveAnswerPanel(delegate_, d_.delivery, d_.accountScope);
}

// The window is created at the first request and then reused, so a later place replaces the
// content of the same window. The window belongs to this object and goes away with it.
void LivePostTranscription::showMapPreview(const ResearchMapPreviewRequest& request)
{
    if (!mapPreview_)
        mapPreview_ = std::make_unique<ResearchMapPreviewWindow>([](const QUrl& url) { QDesktopServices::openUrl(url); });
    mapPreview_->show(request);
}

// Builds the operations through which the primary presenter acts on the screen and the stores. It
// runs for each presenter made, so the workspace choice below is fresh for each effect. Most
// entries capture plain pointers and values in place of this, and test them before use because the
// delegate, overlay, notch and workspace can each be absent.
ResearchPrimaryEffectPresenter::Operations LivePostTranscription::primaryPresenterOperations(const DictationCycleID& cycle,
                                                                                           const AccountDataLease& lease)
{
    using Presenter = ResearchPrimaryEffectPresenter;
    Presenter::Operations ops;
    LiveTextDelivery* delivery = &d_.delivery;
    // A QPointer becomes null when the object it points to is deleted. An operation called after
    // the delegate is gone then finds null and skips its work, where a raw pointer would dangle.
    QPointer<AppDelegate> delegate(delegate_);
    const auto overlay = [delegate]() -> OverlaySurface* { return delegate ? delegate->overlayWindow() : nullptr; };
    // Without the research panel (a process that installed none), what it would show opens in the
    // generated-text panel, as does everything meant for the summary workspace where this process
    // has none.
    const auto showPanelText = [delivery](const QString& text, const char* source) {
        delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(text, QStringLiteral("Research"), QString::fromUtf8(source));
    };
    // Folds two cases into one: no workspace, and a workspace that is not available. The
    // operations below need to test just this pointer, and null means the generated-text panel.
    SummaryWorkspaceController* workspace = summaryWorkspace_ && summaryWorkspace_->isAvailable() ? summaryWorkspace_ : nullptr;
    AccountDataScope* scope = d_.accountScope;
    // Checks the lease each time it is called, so an account change during the research is
    // noticed. Without an account scope it answers false, and nothing is opened in the workspace.
    const auto stillCurrent = [scope, lease] { return scope && scope->isCurrent(lease); };
    // The overlay's success and its toast, only once the workspace took the document.
    const auto openedInWorkspace = [delegate, overlay](const QString& toast) {
        if (delegate)
            delegate->recordingCyclePresentation().setPillState(RecordingCyclePresentation::PillState::success);
        if (OverlaySurface* window = overlay())
            window->showToast(toast, std::nullopt);
    };
    ops.setOverlayError = [delegate] {
        if (delegate)
            delegate->recordingCyclePresentation().setPillState(RecordingCyclePresentation::PillState::error);
    };
    ops.showOverlayToast = [overlay](const QString& text) {
        if (OverlaySurface* window = overlay())
            window->showToast(text, std::nullopt);
    };
    ops.resetOverlayToMini = [overlay] {
        if (OverlaySurface* window = overlay())
            window->resetToMini(false);
    };
    ops.hideOverlayAIPresentation = [overlay] {
        if (OverlaySurface* window = overlay())
            window->setAIPresentationHidden(true);
    };
    // The code after the co_await still uses this, and a coroutine lambda reads its captures from
    // the lambda object, not from the coroutine's frame. That object must still exist when the
    // task resumes, so the lambda is passed through keepingCaptures and not assigned bare.
    ops.presentAnswer = keepingCaptures([this, lease](QString topic, FactualAnswer answer) -> QCoro::Task<bool> {
        // An answer about a place gets its map card beside the panel.
        const std::optional<ResearchMapPreviewRequest> place = ResearchMapPreviewPolicy::request(topic, answer);
        // Topic and answer are moved away here, which is why the place is worked out above.
        // Neither may be read after this line.
        QCoro::Task<bool> showing = answerPanel().showAnswerPanel(std::move(topic), std::move(answer), lease);
        const bool shown = co_await std::move(showing);
        // The research panel holds the map itself; without it the card gets its own window.
        if (shown && place && !NotchResearchPanelController::installed())
            showMapPreview(*place);
        co_return shown;
    });
    // What the workspace opened, the assistant can recall later.
    const auto recordOpened = [](const QString& topic, const QString& body, qsizetype sources, const QString& mode) {
        LiveAssistantMemory::store().recordEvent(QStringLiteral("ai_research"), topic, body,
                                                 {{QStringLiteral("sources"), QString::number(sources)}, {QStringLiteral("mode"), mode}});
    };
    // The workspace path has a fixed order: check the account, open the article, and record it and
    // report success once the workspace has accepted it. If the account changed or the workspace
    // refused, there is no memory entry and no success toast.
    ops.presentArticle = [showPanelText, workspace, stillCurrent, openedInWorkspace, recordOpened](const QString& topic, const QString& text,
                                                                                                   const QList<PaperResult>& sources) {
        if (!workspace) {
            showPanelText(QStringLiteral("## ") + topic + QStringLiteral("\n\n") + text, "research-article");
            return;
        }
        if (stillCurrent() && workspace->showArticle(topic, text, sources)) {
            // The article is recorded with the number of sources passed in, whereas the brief
            // below uses the document's own count. The two numbers can differ for the same list.
            recordOpened(topic, text, sources.size(), QStringLiteral("summary_workspace_article"));
            openedInWorkspace(QStringLiteral("Article opened in Summary Workspace"));
        }
    };
    // Asked only while the account holds: a presentation dropped for an account change is not
    // remembered as shown.
    ops.repeatsRecentPresentation = [delegate, stillCurrent](const QString& topic, const QString& source) {
        // The order of the tests matters: the delegate comes last, so after an account change it
        // is not asked at all. The answer is then false, meaning not a repeat.
        return stillCurrent() && delegate && delegate->shouldSuppressDuplicateAICommandPresentation(topic, source, std::nullopt);
    };
    // Returns whether the brief was presented. The text panel path reports true without a further
    // check; the workspace path reports false when the account has changed or the workspace did
    // not take the document, and then nothing is recorded or announced.
    ops.presentBrief = [showPanelText, workspace, stillCurrent, openedInWorkspace, recordOpened](
                           const QString& topic, const ResearchSummaryDocument& document, const QList<PaperResult>& /*sources*/) {
        if (!workspace) {
            showPanelText(documentPanelText(document), "research-brief");
            return true;
        }
        if (!stillCurrent() || !workspace->show(document, ResearchSummaryPanelPresentation::standard))
            return false;
        // The sources the brief's window counts: a result that only points at a search page is none.
        recordOpened(topic, document.body, document.countedSources(), QStringLiteral("summary_workspace_brief"));
        openedInWorkspace(QStringLiteral("Research brief opened in Summary Workspace"));
        return true;
    };
    // Both stores get the lease the command started with, so a late answer is filed under that
    // account. The conversation context receives topic and answer; the sources go to the history
    // entry alone.
    ops.keepAnswer = [lease](const QString& topic, const QString& answer, const QList<PaperResult>& sources) {
        ResearchConversationContext::shared().set(topic, answer, lease);
        ResearchHistoryStore::shared().addEntry(topic, answer, sources, lease);
    };
    ops.presentProcessingStatus = [delegate](const QString& text, const QString& phase) {
        if (delegate)
            delegate->recordingCyclePresentation().presentAICommandProcessingStatus(text, phase);
    };
    // d_.notch is a function that finds the coordinator, and there may be no function or no
    // coordinator. Both cases end up as null and skip the update.
    ops.markNotchReady = [notch = d_.notch] {
        if (NotchPresentationCoordinator* n = notch ? notch() : nullptr)
            n->updateProgress(NotchProgressPhase::ready(), QStringLiteral("Ready"));
    };
    ops.storeResearchSession = [](const ResearchIntent& intent, const QList<PaperResult>& results) {
        ResearchSessionStore::shared().setLatest(intent, results);
    };
    ops.presentPanel = [showPanelText](const Presenter::PanelRequest& request) {
        if (NotchResearchPanelController* panel = NotchResearchPanelController::installed()) {
            panel->show(NotchResearchPanelController::Request::fromOutcome(request));
            return;
        }
        // The step layout needs both the how-to mode and a guide. A request in how-to mode that
        // came without a guide falls back to the numbered result list, and the guide is not
        // dereferenced.
        showPanelText(request.displayMode == ResearchDisplayMode::howToSteps && request.howToGuide
                          ? howToPanelText(request.topic, *request.howToGuide)
                          : resultsPanelText(request.topic, request.results),
                      "research-results");
        // The text panel call takes no completion callback, so the request's own callback is run
        // here by hand, after the text has been handed over. It may be empty.
        if (request.onDidPresent)
            request.onDidPresent();
    };
    // The research panel opens from the notch's compact; without the notch, below it as above.
    ops.presentExpandedResearch = [notch = d_.notch, presentPanel = ops.presentPanel](const Presenter::PanelRequest& request) {
        // The notch is looked up at each call, while presentPanel is a copy made when this table
        // was filled. The assignment of ops.presentPanel must therefore stay above this entry.
        NotchPresentationCoordinator* n = notch ? notch() : nullptr;
        if (!n) {
            presentPanel(request);
            return;
        }
        n->showExpandedResearch(request.topic, request.results, request.displayMode, request.howToGuide, request.onOpenSearch,
                                request.onOpenDocument, request.onDidPresent);
    };
    ops.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // Three outcomes: without a workspace the guide shows as text; with one and the account
    // unchanged it opens there; with one after an account change nothing opens.
    ops.openHowToWorkspace = [showPanelText, workspace, stillCurrent](const QString& topic, const HowToGuide& guide,
                                                                      const QList<PaperResult>& results) {
        if (!workspace)
            showPanelText(howToPanelText(topic, guide), "research-how-to");
        else if (stillCurrent())
            workspace->showHowToGuide(topic, guide, results);
    };
    ops.openResultsWorkspace = [showPanelText, workspace, stillCurrent](const QString& topic, const QList<PaperResult>& results) {
        if (!workspace)
            showPanelText(resultsPanelText(topic, results), "research-results");
        else if (stillCurrent())
            workspace->showResearchResults(topic, results);
    };
    ops.compactPresentationEnabled = [settings = &d_.settings] { return settings->enableNotchCompactPresentation(); };
    ops.cancelNotchPresentation = [cancel = d_.cancelNotch] {
        if (cancel)
            cancel(false);
    };
    // The failure ends the dictation with its message on the pill, nothing pasted.
    ops.showVisibleFailure = [delivery, cycle](const QString& message, double) {
        // The cycle is the one this table was built for, so a failure that arrives late names its
        // own dictation. The double passed by the presenter is not used.
        delivery->completeOverlayWithoutInjection(false, message, false, cycle.rawValue());
    };
    ops.logResearchSuccess = &Presenter::logSuccess;
    ops.logResearchFailure = &Presenter::logFailure;
    ops.researchNotes = &ResearchNoteFormatter::format;
    return ops;
}

// Connects the research part of the post-transcription task: showing a session's start, scheduling
// its finish, and running the research itself. The operations capture this, so the object must
// outlive the task that holds them.
void LivePostTranscription::bindResearch(PostTranscriptionTask::Operations& ops)
{
    ops.beginResearchSession = [this](const QUuid& session, const PostTranscriptionTaskRequest& request, bool overlayOnly) {
        if (!delegate_)
            return;
        const ResearchBranch::Intents intents = routedResearch(request);
        // A follow-up may carry no research intent of its own, and then counts as a lookup. The
        // follow-up flag is passed separately, so such a command yields notchMode(lookup, true)
        // and can still be told from a plain lookup.
        const ResearchIntentKind kind = intents.research ? intents.research->intentKind : ResearchIntentKind::lookup;
        const NotchCommandKind mode = ResearchPresentationPolicy::notchMode(kind, request.routing.hasResearchFollowUpIntent);
        // The first call builds the start action and the second runs it at once. The interaction
        // token is read at this moment, which ties the session to the interaction current when
        // research begins.
        delegate_->makeResearchUISessionStart(session, mode, delegate_->cycleState().aiInteractionToken, overlayOnly)();
    };
    ops.finishResearchSession = [this](const QUuid& session, bool forceFinish) {
        if (delegate_)
            delegate_->scheduleDeferredResearchFinish(session, forceFinish);
    };
    ops.runResearch = keepingCaptures([this](PostTranscriptionTaskRequest request,
                             std::optional<QUuid> session) -> QCoro::Task<std::optional<PostTranscriptionTask::ResearchHandOver>> {
        // The cycle id and the intents are read from the request before it is moved into run.
        // Calling routedResearch(request) inside that argument list instead could read a request
        // already moved from, because the order in which arguments are evaluated is not fixed. The
        // branch is a local so that it lives until its task has been awaited.
        const ResearchBranch branch(researchOperations(request.cycleID));
        const ResearchBranch::Intents intents = routedResearch(request);
        QCoro::Task<std::optional<ResearchBranch::HandOver>> researching = branch.run(std::move(request), intents, session);
        const std::optional<ResearchBranch::HandOver> handOver = co_await std::move(researching);
        // No hand-over stays no hand-over, so the task can tell it from one whose working text is
        // empty.
        if (!handOver)
            co_return std::nullopt;
        // The fields are filled by position and must follow the order of the members in
        // PostTranscriptionTask::ResearchHandOver. Two neighbours of the same type swapped by
        // mistake would still compile.
        co_return PostTranscriptionTask::ResearchHandOver{handOver->workingText,          handOver->didResearch,
                                                          handOver->deliveryOwnsCompletion, handOver->answeredWithoutModel,
                                                          handOver->answerReadFromService, handOver->textModel,
                                                          handOver->presentationEndedCycle};
    });
}

}  // namespace ploxen
