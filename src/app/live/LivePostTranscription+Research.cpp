// Research commands of the running application. This build has no research flow, follow-up
// coordinator or clarification panel yet: a research command is answered as by a research service
// that is unavailable (the dictation ends without a success, the pill saying so, nothing pasted, the
// research session ended as failed), and the log says the service is not part of this build.

#include "app/live/LivePostTranscription.h"

#include "account/AuthManager.h"
#include "app/AppDelegate.h"
#include "app/live/LiveTextDelivery.h"
#include "commands/TranscriptionCommandRouting.h"
#include "delivery/TextDelivery.h"
#include "delivery/TextDeliveryService.h"
#include "dictation/RecordingCyclePresentation.h"
#include "input/capture/SelectionCapture.h"
#include "llm/GroqChatClient.h"
#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "research/ResearchIntentDetector.h"
#include "research/ResearchPresentationService.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "ui/overlay/OverlayHintPillStyle.h"
#include "ui/overlay/OverlaySurface.h"

namespace ploxen {

namespace {

void logResearchUnavailable(const QString& what)
{
    LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("ℹ️")).text(what + QStringLiteral(" unavailable: not part of this build"));
}

QString researchUnavailableMessage()
{
    return PostTranscriptionTask::unavailableMessage(PostTranscriptionTask::Branch::research);
}

// A research document as the text of the generated-text panel, which stands in for the summary
// panel in this build.
QString documentPanelText(const ResearchSummaryDocument& document)
{
    return QStringLiteral("## ") + document.title + QStringLiteral("\n\n") + document.body;
}

QString howToPanelText(const QString& topic, const HowToGuide& guide)
{
    QStringList lines{QStringLiteral("## ") + (guide.title.isEmpty() ? topic : guide.title)};
    if (!guide.prep.isEmpty())
        lines << QString() << guide.prep;
    lines << QString();
    int number = 0;
    for (const HowToStep& step : guide.steps)
        lines << QStringLiteral("%1. %2").arg(++number).arg(step.text);
    if (!guide.caveats.isEmpty())
        lines << QString() << guide.caveats;
    return lines.join(QLatin1Char('\n'));
}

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

ResearchBranch::Operations LivePostTranscription::researchOperations(const DictationCycleID& cycle)
{
    ResearchBranch::Operations ops;
    LiveTextDelivery* delivery = &d_.delivery;
    AccountDataScope* scope = d_.accountScope;
    ops.canApplyEffect = [this](const DictationCycleID& cycle) { return delegate_ && delegate_->apply([] {}, cycle); };
    ops.isLeaseCurrent = [scope](const AccountDataLease& lease) { return scope && scope->isCurrent(lease); };
    ops.hasResearchCloudAccess = [] { return AuthManager::shared().isSignedIn(); };
    ops.signedInUserID = []() -> std::optional<QString> {
        if (const std::optional<AuthUser>& user = AuthManager::shared().user())
            return user->id.toString(QUuid::WithoutBraces);
        return std::nullopt;
    };
    // An own key serves research when the own-key switch is on and a Brave or Groq key is saved.
    ops.usingOwnResearchKey = [] {
        SettingsStore& settings = SettingsStore::shared();
        if (!settings.useOwnApiKey())
            return false;
        settings.hydrateApiKeysFromKeychainIfNeeded(false, ApiKeyPreferences::KeyHydrationEffect::readOnly);
        return !settings.proModeBraveApiKey().trimmed().isEmpty()
               || !GroqChatClient::shared().resolvedApiKey(std::nullopt).trimmed().isEmpty();
    };

    // --- Primary research: the unavailable service -------------------------------------------
    ops.startResearchStatus = [this](const ResearchIntent& intent, const std::optional<QUuid>&, bool notchOwnsResearchStatus) {
        if (!delegate_ || notchOwnsResearchStatus)
            return;
        delegate_->recordingCyclePresentation().presentAICommandProcessingStatus(
            intent.intentKind == ResearchIntentKind::howTo ? QStringLiteral("Finding...") : QStringLiteral("Researching..."),
            QStringLiteral("research_begin"));
    };
    ops.executePrimary = [](ResearchPrimaryFlowRequest request,
                            std::function<void(const ResearchPrimaryFlowProgress&)>) -> QCoro::Task<ResearchPrimaryFlowOutcome> {
        logResearchUnavailable(QStringLiteral("Research"));
        ResearchPrimaryFlowOutcome outcome;
        outcome.kind = ResearchPrimaryFlowOutcome::Kind::failed;
        outcome.intent = request.intent;
        outcome.reason = ResearchFailurePolicy::Reason::managedCloudUnavailable;
        outcome.message = researchUnavailableMessage();
        co_return outcome;
    };
    ops.showPrimaryProgress = [this](const ResearchPrimaryFlowProgress& progress, ResearchIntentKind kind, bool notchOwns,
                                     const std::optional<QUuid>& session) {
        if (delegate_)
            delegate_->makeResearchPrimaryFlowProgress(kind, notchOwns, session, false)(progress);
    };
    ops.shouldShowResearchNotchProgress = [] { return false; };
    // Only failures reach this presenter in this build: the dictation ends with the failure's
    // message on the pill, nothing pasted.
    ops.applyPrimaryEffect = [delivery, cycle](ResearchPrimaryPresentationEffect effect,
                                               ResearchPrimaryEffectPresenterContext) -> QCoro::Task<ResearchPrimaryEffectReceipt> {
        if (effect.kind != ResearchPrimaryPresentationEffect::Kind::presentFailure
            && effect.kind != ResearchPrimaryPresentationEffect::Kind::showErrorToast) {
            logResearchUnavailable(QStringLiteral("Research presentation"));
            effect.message = researchUnavailableMessage();
        }
        delivery->completeOverlayWithoutInjection(false, effect.message, false, cycle.rawValue());
        co_return ResearchPrimaryEffectReceipt{ResearchPrimaryEffectReceipt::Kind::failedWithoutFallback};
    };
    ops.applyPrimaryDeferredPresentation = [](const ResearchPrimaryEffectReceipt&, const ResearchPrimaryEffectPresenterContext&) {};
    ops.markResearchPresenting = [this](const QUuid& session) {
        if (delegate_)
            delegate_->researchPresentation().markResearchPresenting(session);
    };
    ops.finishResearchUISession = [this](const QUuid& session, bool failed, bool forceFinish) {
        if (delegate_)
            delegate_->researchPresentation().finishResearchUISession(session, failed, forceFinish);
    };
    ops.forceFinalizeResearchCycle = [](bool failed, const QString& reason) {
        LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("🧭"))
            .text(QStringLiteral("Research cycle finalisation left to the task"))
            .kv(QStringLiteral("reason"), reason)
            .kv(QStringLiteral("failed"), failed ? QStringLiteral("true") : QStringLiteral("false"));
    };

    // --- Follow-ups: the unavailable coordinator, the real presenter --------------------------
    // The dictation ends with the message on the pill, so the outcome reaches no later step.
    ops.executeFollowUp = [delivery, cycle](ResearchFollowUpCoordinatorRequest,
                                            std::function<void()>) -> QCoro::Task<ResearchFollowUpOutcome> {
        logResearchUnavailable(QStringLiteral("Research follow-up"));
        delivery->completeOverlayWithoutInjection(false, researchUnavailableMessage(), false, cycle.rawValue());
        ResearchFollowUpOutcome outcome;
        outcome.kind = ResearchFollowUpOutcome::Kind::unavailable;
        outcome.message = researchUnavailableMessage();
        co_return outcome;
    };
    ops.showResearchingContext = [this] {
        if (delegate_)
            delegate_->makeResearchFollowUpProgress()();
    };
    ops.isFocusedElementEditable = [capture = d_.selectionCapture] { return capture && capture->isFocusedElementEditable(std::nullopt); };
    ops.showToast = [this](const QString& text) {
        if (delegate_ && delegate_->overlayWindow())
            delegate_->overlayWindow()->showToast(text, std::nullopt);
    };
    ResearchFollowUpEffectPresenter::Operations& shown = ops.followUpPresenter;
    shown.showToast = ops.showToast;
    shown.showHint = [this](const QString& text, double seconds) {
        if (delegate_ && delegate_->overlayWindow())
            delegate_->overlayWindow()->showDetachedStatusPill(text, OverlayHintPillStyle::notice, seconds);
    };
    shown.writeClipboard = [clipboard = d_.clipboard](const QString& text) {
        if (clipboard)
            clipboard->setText(text);
    };
    // The summary panel is not part of this build: documents, answers and guides show in the
    // generated-text panel, without an account owner.
    shown.presentDocument = [delivery](const ResearchSummaryDocument& document) {
        delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(documentPanelText(document), QStringLiteral("Research"),
                                                                        QStringLiteral("research-follow-up-document"));
    };
    shown.markOverlaySuccess = [this] {
        if (delegate_)
            delegate_->recordingCyclePresentation().setPillState(RecordingCyclePresentation::PillState::success);
    };
    QPointer<AppDelegate> delegate = delegate_;
    shown.presentAnswer = [delivery, delegate](QString topic, FactualAnswer answer) -> QCoro::Task<void> {
        // The same answer asked for again a moment ago stays as it is on screen; a warning is
        // always shown.
        if (answer.style != FactualAnswer::Style::warning && delegate
            && delegate->shouldSuppressDuplicateAICommandPresentation(topic, QStringLiteral("answer_panel"),
                                                                      delegate->cycleState().aiInteractionToken, false))
            co_return;
        delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(QStringLiteral("## ") + topic + QStringLiteral("\n\n") + answer.answer,
                                                                        QStringLiteral("Research"), QStringLiteral("research-follow-up-answer"));
        co_return;
    };
    shown.presentHowTo = [delivery](const QString& topic, const HowToGuide& guide, const QList<PaperResult>&) {
        delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(howToPanelText(topic, guide), QStringLiteral("Research"),
                                                                        QStringLiteral("research-follow-up-how-to"));
    };
    shown.saveNote = [notes = &d_.settings](const QString& text) { return notes->addNoteReturningId(text).has_value(); };
    shown.showContextualToast = [this](const QString& text) {
        if (delegate_)
            delegate_->showContextualToast(text);
    };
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
        DictationCycleTaskContext::Binding bound(cycle);
        delivery->delivery().completeOverlayAfterFirstInjection(source);
    };

    // --- Clarification: no panel in this build ------------------------------------------------
    ops.clarificationPrompt = [](const ResearchIntent& intent) { return ResearchIntentDetector::clarificationPrompt(intent); };
    ops.showClarifyingStatus = [this](const QUuid& session) {
        if (delegate_ && delegate_->cycleState().activeResearchSessionId == session)
            delegate_->recordingCyclePresentation().presentAICommandProcessingStatus(QStringLiteral("Clarifying…"),
                                                                                     QStringLiteral("research_session_update"));
    };
    ops.resolveClarification = [](ClarificationPrompt, CancellationToken) -> QCoro::Task<std::optional<QString>> {
        // Without the panel the routed topic is researched as it was said.
        logResearchUnavailable(QStringLiteral("Research clarification panel"));
        co_return std::nullopt;
    };
    return ops;
}

void LivePostTranscription::bindResearch(PostTranscriptionTask::Operations& ops)
{
    ops.beginResearchSession = [this](const QUuid& session, const PostTranscriptionTaskRequest& request, bool overlayOnly) {
        if (!delegate_)
            return;
        const ResearchBranch::Intents intents = routedResearch(request);
        const ResearchIntentKind kind = intents.research ? intents.research->intentKind : ResearchIntentKind::lookup;
        const NotchCommandKind mode = ResearchPresentationPolicy::notchMode(kind, request.routing.hasResearchFollowUpIntent);
        delegate_->makeResearchUISessionStart(session, mode, delegate_->cycleState().aiInteractionToken, overlayOnly)();
    };
    ops.finishResearchSession = [this](const QUuid& session, bool forceFinish) {
        if (delegate_)
            delegate_->scheduleDeferredResearchFinish(session, forceFinish);
    };
    ops.runResearch = [this](PostTranscriptionTaskRequest request,
                             std::optional<QUuid> session) -> QCoro::Task<std::optional<PostTranscriptionTask::ResearchHandOver>> {
        const ResearchBranch branch(researchOperations(request.cycleID));
        const ResearchBranch::Intents intents = routedResearch(request);
        QCoro::Task<std::optional<ResearchBranch::HandOver>> researching = branch.run(std::move(request), intents, session);
        const std::optional<ResearchBranch::HandOver> handOver = co_await std::move(researching);
        if (!handOver)
            co_return std::nullopt;
        co_return PostTranscriptionTask::ResearchHandOver{handOver->workingText, handOver->didResearch, handOver->deliveryOwnsCompletion};
    };
}

}  // namespace ploxen
