// The answer panel of the running application. An answer shows in the research panel under the
// notch (with a map when it is about a place); its "Open in Workspace" opens the summary
// workspace; long or document-like answers show in the generated-text panel, as do answers where
// no research panel is installed. With the compact notch presentation on, the notch owns the
// research status and gives way to the panel; answers shown are remembered by the assistant memory.

#include "app/live/LiveAnswerPanel.h"

#include "app/AppDelegate.h"
#include "app/live/LiveAssistantMemory.h"
#include "app/live/LiveTextDelivery.h"
#include "delivery/TextDelivery.h"
#include "platform/Log.h"
#include "research/ResearchConversationContext.h"
#include "research/ResearchHistoryStore.h"
#include "research/ResearchPresentationService.h"
#include "research/SummaryWorkspaceController.h"
#include "settings/AccountDataScope.h"
#include "research/ResearchMapPreviewPolicy.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/research/NotchResearchPanelController.h"

#include <QDesktopServices>

namespace ploxen {

namespace {

// Builds the markdown that both text fallbacks below show. With the topic "Rome" and the answer "A
// city." the result is the heading "## Rome", an empty line and then "A city.". The research panel
// does not go through here, as it takes topic and answer as separate fields.
QString answerPanelText(const QString& topic, const FactualAnswer& answer)
{
    return QStringLiteral("## ") + topic + QStringLiteral("\n\n") + answer.answer;
}

}  // namespace

// The operations run long after this function has returned, so what they capture matters. The
// delegate is held as a QPointer, which turns null when the delegate is destroyed, and the
// closures test it before use. `textDelivery` and `scope` are held as plain pointers and must
// outlive the returned panel.
ResearchAnswerPanel liveAnswerPanel(QPointer<AppDelegate> delegate, LiveTextDelivery& textDelivery, AccountDataScope* scope)
{
    ResearchAnswerPanel::Operations ops;
    LiveTextDelivery* delivery = &textDelivery;
    // Looked up again at each use instead of being kept, so a pill made or removed later is seen.
    // A null result, with no delegate or no window, makes the callers below do nothing.
    const auto overlay = [delegate]() -> OverlaySurface* { return delegate ? delegate->overlayWindow() : nullptr; };
    // Without a delegate or a scope no lease counts as current, so an answer whose account cannot
    // be checked is treated like one whose account has gone.
    ops.isLeaseCurrent = [scope, delegate](const AccountDataLease& lease) { return delegate && scope && scope->isCurrent(lease); };
    // Hands out a snapshot by value: a later change in the delegate shows only in the next call.
    // With the delegate gone, the caller gets a default-constructed state.
    ops.state = [delegate] {
        ResearchAnswerPanelState state;
        if (!delegate)
            return state;
        const DictationCycleState& cycle = delegate->cycleState();
        state.cancelEpoch = cycle.aiResearchCancelEpoch;
        state.token = cycle.aiInteractionToken;
        state.cycle = cycle.currentDictationCycleID;
        state.modeIsAICommand = cycle.currentInputMode == InputMode::aiCommand;
        state.presentationState = cycle.aiCommandPresentationState;
        state.activeResearchSessionId = cycle.activeResearchSessionId;
        state.currentResearchSessionId = cycle.currentResearchSessionId;
        state.overlayOnly = delegate->isCurrentResearchLifecycleOverlayOnly();
        state.compactNotchPresentation = delegate->isCompactNotchPresentationEnabled();
        // Must stay below the lines that fill `overlayOnly` and `modeIsAICommand`, because both
        // are passed on from the snapshot here.
        state.notchOwnsResearchStatus =
            delegate->recordingCyclePresentation().currentNotchOwnsResearchStatus(state.overlayOnly, state.modeIsAICommand);
        state.aiUIOwner = cycle.aiUIOwner;
        return state;
    };
    ops.trace = [](const QString& event, const ResearchAnswerPanel::TraceDetails& details) {
        LogLine line(QStringLiteral("[Ploxen][AI_UI]"), QStringLiteral("🧭"));
        line.text(QStringLiteral("trace ") + event);
        for (const auto& [key, value] : details)
            line.kv(key, value);
    };
    ops.forceFinalizeResearchCycle = [delegate](bool failed, const QString& reason) {
        if (delegate)
            delegate->researchPresentation().forceFinalizeResearchCycleIfNeeded(failed, reason);
    };
    // With no delegate left the answer is "not a duplicate". The name "answer_panel" tells the
    // delegate which surface is asking.
    ops.isDuplicate = [delegate](const QString& topic, const std::optional<QUuid>& token) {
        return delegate && delegate->shouldSuppressDuplicateAICommandPresentation(topic, QStringLiteral("answer_panel"), token);
    };
    // The research panel shows a place's map, so such an answer stays in it.
    ops.mapPreviewSupports = [](const QString& topic, const FactualAnswer& answer) {
        // Needs both an installed research panel and an answer the policy makes a map request for.
        // The panel is tested first, so the policy is not asked when nothing could show the map.
        return NotchResearchPanelController::installed() && ResearchMapPreviewPolicy::request(topic, answer).has_value();
    };
    // Undoes what `hideOverlayAIPresentation` set: the hidden flag is lifted first, then the pill
    // shrinks to its mini form.
    ops.restoreOverlay = [overlay] {
        if (OverlaySurface* window = overlay()) {
            window->setAIPresentationHidden(false);
            window->resetToMini(false);
        }
    };
    ops.markNotchReady = [delegate] {
        if (delegate)
            delegate->recordingCyclePresentation().markNotchReadyForExpandedPanel();
    };
    // The summary workspace is the generated-text panel in this process.
    const auto showAnswerText = [delivery](const QString& topic, const FactualAnswer& answer, const char* source) {
        delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(answerPanelText(topic, answer), QStringLiteral("Research"),
                                                                        QString::fromUtf8(source));
    };
    // "Open in Workspace" opens the summary workspace with the answer rendered; only a build
    // without it shows the answer's text in the panel.
    ops.showInWorkspace = [delivery, showAnswerText](const QString& topic, const FactualAnswer& answer, const AccountDataLease& owner) {
        // Asked for at each call, because the workspace is put into the text delivery after that
        // object was made and can still be null. The owner's lease goes to the workspace only; the
        // text fallback takes none.
        SummaryWorkspaceController* workspace = delivery->summaryWorkspace();
        if (workspace && workspace->isAvailable()) {
            workspace->showFactualAnswer(topic, answer, owner);
            return;
        }
        showAnswerText(topic, answer, "research-answer-workspace");
    };
    ops.hideOverlayAIPresentation = [overlay] {
        if (OverlaySurface* window = overlay())
            window->setAIPresentationHidden(true);
    };
    // Shows the answer in the installed research panel, or else as generated text. The panel gets
    // the request's callbacks and calls them itself; the text path has just one event to report
    // and does so here.
    ops.showPanel = [showAnswerText](const ResearchAnswerPanel::PanelRequest& request) {
        if (NotchResearchPanelController* panel = NotchResearchPanelController::installed()) {
            NotchResearchPanelController::Request shown;
            shown.topic = request.topic;
            shown.displayMode = ResearchDisplayMode::factualAnswer;
            shown.factualAnswer = request.answer;
            shown.onOpenSearch = request.onOpenSearch;
            shown.onOpenDocument = request.onOpenDocument;
            shown.onDidPresent = request.onDidPresent;
            shown.onDidClose = request.onDidClose;
            panel->show(std::move(shown));
            return;
        }
        showAnswerText(request.topic, request.answer, "research-answer");
        // The text panel call takes no callback, so the presentation is reported right after it.
        // The test matters because calling an empty std::function throws.
        if (request.onDidPresent)
            request.onDidPresent();
    };
    ops.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    ops.syncOverlayWithNotchOwnership = [delegate](const QString& phase, const std::optional<QUuid>& token) {
        return delegate && delegate->recordingCyclePresentation().syncOverlayWithNotchAIOwnership(phase, token);
    };
    ops.resetPillToMini = [overlay] {
        if (OverlaySurface* window = overlay())
            window->resetToMini(false);
    };
    ops.setConversationContext = [](const QString& question, const QString& answer, const AccountDataLease& lease) {
        ResearchConversationContext::shared().set(question, answer, lease);
    };
    ops.addHistoryEntry = [](const QString& question, const QString& answer, const QList<PaperResult>& sources, const AccountDataLease& lease) {
        ResearchHistoryStore::shared().addEntry(question, answer, sources, lease);
    };
    // The details are stored as text, so a count of 3 sources is kept as "3".
    ops.recordMemoryEvent = [](const QString& topic, const QString& answer, int sources, const QString& mode) {
        LiveAssistantMemory::store().recordEvent(QStringLiteral("ai_research"), topic, answer,
                                                 {{QStringLiteral("sources"), QString::number(sources)}, {QStringLiteral("mode"), mode}});
    };
    ops.markResearchPresenting = [delegate](const QUuid& session) {
        if (delegate)
            delegate->researchPresentation().markResearchPresenting(session);
    };
    ops.finishResearchSession = [delegate](const QUuid& session) {
        if (delegate)
            delegate->researchPresentation().finishResearchUISession(session, false, false);
    };
    ops.completeAndRetractNotch = [delegate] {
        if (delegate)
            delegate->recordingCyclePresentation().completeAndRetractNotch();
    };
    // The operations are moved in, so the panel owns the closures and what they captured, and its
    // timing runs on the main scheduler.
    return ResearchAnswerPanel(std::move(ops), Scheduler::main());
}

}  // namespace ploxen
