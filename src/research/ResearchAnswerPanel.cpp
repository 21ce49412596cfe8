/*
 * Takes an answer from arrival to screen: checks that it still belongs to what the user is doing,
 * formats it, picks a surface and closes the presentation it was asked under. show() reads the
 * state once for its decisions and makes one shared copy of the operations, which the panel's
 * callbacks and the watchdog keep after the call has returned. The workspace path finishes the
 * presentation inside show(); the panel path leaves that to the did-present callback, with the
 * watchdog behind it. Callbacks that touch the presentation read the state afresh and compare it
 * with values captured at the start.
 */
#include "research/ResearchAnswerPanel.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "research/ResearchAnswerPresentationFormatter.h"
#include "research/ResearchPresentationPolicy.h"
#include "research/WebSearchLink.h"
#include "text/TextTools.h"

#include <memory>

namespace ploxen {

namespace {

using PanelOps = ResearchAnswerPanel::Operations;
namespace PanelPolicy = ResearchPresentationPolicy;

const QString kAnswerPanelLogTag = QStringLiteral("[Ploxen][AI_UI]");
const QString kAnswerPanelLogEmoji = QStringLiteral("🧭");

// Shortens a token to its first eight hex digits in upper case for log lines: 3f2504e0-4f89-...
// becomes 3F2504E0. An empty token gives "none".
QString answerPanelTokenPrefix(const std::optional<QUuid>& token)
{
    return token ? token->toString(QUuid::WithoutBraces).toUpper().left(8) : QStringLiteral("none");
}

// The log lines and traces here carry this count in place of the topic, so the user's words stay
// out of them.
qint64 answerPanelCharacters(const QString& text)
{
    return TextTools::graphemeCount(text);
}

// The one finish of a shown answer: the research session when there is one, else the notch; then
// the cycle, or the pill when nothing else runs.
void finishAnswerPresentation(const PanelOps& ops, const QString& reason)
{
    ResearchAnswerPanelState state = ops.state();
    if (!state.activeResearchSessionId) {
        if (state.compactNotchPresentation && !state.overlayOnly)
            ops.completeAndRetractNotch();
    } else {
        ops.markResearchPresenting(*state.activeResearchSessionId);
        ops.finishResearchSession(*state.activeResearchSessionId);
    }
    // Read again because the calls above may have ended the session or changed the presentation.
    // Deciding on the first snapshot could finalize a cycle that is already closed.
    state = ops.state();
    if (state.modeIsAICommand || state.presentationState != AICommandPresentationState::idle || state.hasResearchSession()) {
        ops.forceFinalizeResearchCycle(false, reason);
        return;
    }
    // Reached when the state reads idle, with no AI command mode and no research session. The pill
    // is reset if the compact notch is off or the overlay owns the AI UI; when the notch is the
    // owner, the overlay's AI presentation is merely hidden.
    if (!state.compactNotchPresentation || state.aiUIOwner == AIUIOwner::overlay)
        ops.resetPillToMini();
    else
        ops.hideOverlayAIPresentation();
}

// Context, history and memory all receive the formatted text, the same wording that went to the
// panel or workspace. `mode` tells the memory event which of the two surfaces was used.
void storeAnswerExchange(const PanelOps& ops, const QString& topic, const FactualAnswer& formatted, const AccountDataLease& lease, const QString& mode)
{
    ops.setConversationContext(topic, formatted.answer, lease);
    ops.addHistoryEntry(topic, formatted.answer, formatted.sources, lease);
    ops.recordMemoryEvent(topic, formatted.answer, int(formatted.sources.size()), mode);
}

// The first reason goes into the trace, the second to the finalizer, where `true` reports the
// cycle as failed. Callers return false straight afterwards, before anything is shown or stored.
void dropStaleAnswer(const PanelOps& ops, const QString& traceReason, const QString& finalizeReason)
{
    ops.trace(QStringLiteral("panel_drop"), {{QStringLiteral("reason"), traceReason}});
    ops.forceFinalizeResearchCycle(true, finalizeReason);
}

}  // namespace

bool ResearchAnswerPanel::show(const QString& topic, const FactualAnswer& answer, const AccountDataLease& lease) const
{
    assertMainThread("ResearchAnswerPanel::show");
    // The callbacks and the watchdog may run after this object is gone or its public `operations`
    // has been changed, so they share this constant copy instead of capturing `this`.
    const auto ops = std::make_shared<const PanelOps>(operations);
    // A lease that is no longer current ends the call here, with no trace and no finalize.
    if (!ops->isLeaseCurrent(lease))
        return false;
    const ResearchAnswerPanelState start = ops->state();
    const std::uint64_t epoch = start.cancelEpoch;
    const std::optional<QUuid> token = start.token;
    const qint64 topicChars = answerPanelCharacters(topic);

    bool forceWorkspace = false;
    if (PanelPolicy::isDeterministicUtilityAnswer(answer)) {
        // In a quiet state there is no running command for the answer to be stale against, so the
        // question check is skipped.
        if (!start.quiet()) {
            if (!PanelPolicy::isAnswerQuestionAlignedWithTopic(topic, answer.question)) {
                LogLine(kAnswerPanelLogTag, kAnswerPanelLogEmoji).text(QStringLiteral("skip stale deterministic answer panel"))
                    .kv(QStringLiteral("topicChars"), topicChars)
                    .kv(QStringLiteral("answerQuestionChars"), answerPanelCharacters(answer.question));
                dropStaleAnswer(*ops, QStringLiteral("deterministic_question_mismatch"), QStringLiteral("answer_panel_deterministic_question_mismatch"));
                return false;
            }
            ops->trace(QStringLiteral("panel_bypass"), {{QStringLiteral("reason"), QStringLiteral("deterministic_utility")}});
        }
    } else {
        const bool warning = answer.style == FactualAnswer::Style::warning;
        if (!start.quiet()) {
            // A warning must have a token. Any other answer may lack one if it is bound for the
            // workspace or if its own question matches the topic; with no token, no workspace
            // route and a mismatch it is dropped.
            bool missingToken = false;
            if (warning)
                missingToken = !token;
            else if (PanelPolicy::shouldRouteFactualAnswerToSummaryWorkspace(topic, answer))
                forceWorkspace = true;
            else
                missingToken = !token && !PanelPolicy::isAnswerQuestionAlignedWithTopic(topic, answer.question);
            if (missingToken) {
                LogLine(kAnswerPanelLogTag, kAnswerPanelLogEmoji).text(QStringLiteral("skip stale answer panel")).kv(QStringLiteral("reason"), "missing_token").kv(QStringLiteral("topicChars"), topicChars);
                dropStaleAnswer(*ops, QStringLiteral("missing_token"), QStringLiteral("answer_panel_missing_token"));
                return false;
            }
        }
        // Asked last, right before showing: the guard remembers what it lets through as shown, and
        // a dropped answer was not.
        if (!warning && ops->isDuplicate(topic, token))
            return true;
    }

    const FactualAnswer formatted = ResearchAnswerPresentationFormatter::formattedAnswer(answer);
    // The route is asked again on the formatted text, because formatting can change what the
    // policy judges, while an earlier yes holds through forceWorkspace. Map support overrides both
    // and keeps the answer in the panel.
    const bool toWorkspace =
        !ops->mapPreviewSupports(topic, formatted) && (forceWorkspace || PanelPolicy::shouldRouteFactualAnswerToSummaryWorkspace(topic, formatted));
    const std::optional<QUrl> searchLink = WebSearchLink::url(topic);
    if (!start.notchOwnsResearchStatus)
        ops->restoreOverlay();
    if (start.compactNotchPresentation && !start.overlayOnly)
        ops->markNotchReady();
    // The main window stays as the user has it: the panel floats above it, and a window the user
    // had open (a dialog in it) is still there when the panel goes.

    const QString sourceCount = QString::number(formatted.sources.size());
    if (toWorkspace) {
        finishAnswerPresentation(*ops, QStringLiteral("answer_workspace_presented"));
        // Finishing ran several operations since the lease was last checked, so it is checked
        // again before the answer is opened.
        if (ops->isLeaseCurrent(lease))
            ops->showInWorkspace(topic, ResearchAnswerPresentationFormatter::formattedAnswer(formatted), lease);
        ops->trace(QStringLiteral("panel_show"), {{QStringLiteral("surface"), QStringLiteral("workspace")},
                                                  {QStringLiteral("topicChars"), QString::number(topicChars)}});
        storeAnswerExchange(*ops, topic, formatted, lease, QStringLiteral("summary_workspace"));
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("💡"))
            .text(QStringLiteral("Answer opened directly in Summary Workspace"))
            .kv(QStringLiteral("topicChars"), topicChars)
            .kv(QStringLiteral("sources"), sourceCount);
        return true;
    }

    ops->hideOverlayAIPresentation();
    PanelRequest request;
    request.topic = topic;
    request.answer = formatted;
    if (searchLink) {
        // The panel can stay open long after this call, so the lease is tested at the click: once
        // it has lapsed, the control does nothing.
        request.onOpenSearch = [ops, lease, url = *searchLink] {
            if (ops->isLeaseCurrent(lease))
                ops->openURL(url);
        };
    }
    request.onOpenDocument = [ops, lease, topic, formatted] {
        if (ops->isLeaseCurrent(lease))
            ops->showInWorkspace(topic, ResearchAnswerPresentationFormatter::formattedAnswer(formatted), lease);
    };
    request.onDidPresent = [ops, lease, epoch, token, topicChars] {
        if (!ops->isLeaseCurrent(lease))
            return;
        const ResearchAnswerPanelState now = ops->state();
        // A cancel between request and presentation shows up as a changed epoch: captured as 4 and
        // now 5, say. The cycle is then finalized as failed instead of taking the normal finish.
        if (now.cancelEpoch != epoch) {
            LogLine(kAnswerPanelLogTag, kAnswerPanelLogEmoji).text(QStringLiteral("ignore stale onDidPresent after cancel")).kv(QStringLiteral("topicChars"), topicChars);
            ops->forceFinalizeResearchCycle(true, QStringLiteral("answer_panel_stale_present_callback"));
            return;
        }
        // A different token means another interaction has taken over, and finishing here would end
        // that one, so the callback just returns. The test does not apply to overlay-only research
        // or to an answer that was shown without a token.
        if (!now.overlayOnly && token && now.token != token) {
            LogLine(kAnswerPanelLogTag, kAnswerPanelLogEmoji).text(QStringLiteral("ignore stale onDidPresent")).kv(QStringLiteral("token"), answerPanelTokenPrefix(token)).kv(QStringLiteral("active"), answerPanelTokenPrefix(now.token));
            return;
        }
        finishAnswerPresentation(*ops, QStringLiteral("answer_panel_presented"));
        ops->hideOverlayAIPresentation();
    };
    request.onDidClose = [ops, lease, epoch] {
        if (!ops->isLeaseCurrent(lease))
            return;
        const ResearchAnswerPanelState now = ops->state();
        if (now.cancelEpoch != epoch)
            return;
        // Uses the token current at closing, not the captured one, because ownership is settled
        // for whatever runs now. The pill is reset only if the notch does not own the overlay.
        if (!ops->syncOverlayWithNotchOwnership(QStringLiteral("answer_panel_close"), now.token))
            ops->resetPillToMini();
    };
    ops->showPanel(request);

    // The watchdog finishes this answer's command only: a command the user started since (a new
    // cycle or a new interaction) is running or recording, and finalizing would end it.
    scheduler_->schedule(kWatchdogDelay, [ops, epoch, token, cycle = start.cycle, topicChars] {
        const ResearchAnswerPanelState now = ops->state();
        // Any one of these signs means a presentation is still open. If did-present has already
        // finished it and the state is idle with no session, the watchdog has nothing to do.
        const bool stillOpen = now.presentationState == AICommandPresentationState::running
                               || now.presentationState == AICommandPresentationState::presenting || now.hasResearchSession()
                               || now.hotkeyProcessing;
        // After a cancel the epoch differs, and the watchdog leaves even an open presentation
        // alone.
        if (now.cancelEpoch != epoch || !stillOpen)
            return;
        if (now.cycle != cycle || now.token != token) {
            LogLine(kAnswerPanelLogTag, kAnswerPanelLogEmoji).text(QStringLiteral("answer panel watchdog left a newer command alone")).kv(QStringLiteral("topicChars"), topicChars);
            return;
        }
        LogLine(kAnswerPanelLogTag, kAnswerPanelLogEmoji).text(QStringLiteral("forcing research finalizer after answer panel watchdog")).kv(QStringLiteral("topicChars"), topicChars);
        ops->forceFinalizeResearchCycle(false, QStringLiteral("answer_panel_watchdog"));
    });

    // Stored as soon as the panel has been requested, without waiting for did-present, so a late
    // or absent callback does not lose the exchange.
    storeAnswerExchange(*ops, topic, formatted, lease, QStringLiteral("answer_panel"));
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("💡"))
        .text(QStringLiteral("Answer panel shown"))
        .kv(QStringLiteral("topicChars"), topicChars)
        .kv(QStringLiteral("sources"), sourceCount);
    ops->trace(QStringLiteral("panel_show"), {{QStringLiteral("surface"), QStringLiteral("overlay")},
                                              {QStringLiteral("topicChars"), QString::number(topicChars)}});
    return true;
}

namespace {

// Wraps a value that is already known. The argument is evaluated before this coroutine starts, so
// show() has run to its end by then.
QCoro::Task<bool> answerPanelResult(bool shown)
{
    co_return shown;
}

}  // namespace

QCoro::Task<bool> ResearchAnswerPanel::showAnswerPanel(QString topic, FactualAnswer answer, AccountDataLease lease) const
{
    // Decided and shown in one step, before the caller resumes.
    return answerPanelResult(show(topic, answer, lease));
}

QString ResearchAnswerPanel::clarificationText(const QString& rawSnippet, const QStringList& suggestions)
{
    QStringList bullets;
    // mid(0, 3) copes with shorter lists: five suggestions give three bullets, one gives one, and
    // none leads to the plain request to try again below.
    for (const QString& suggestion : suggestions.mid(0, 3))
        bullets << QStringLiteral("• ") + suggestion;
    QString text = QStringLiteral("I heard: \"") + rawSnippet + QStringLiteral("\"\n\n");
    if (!bullets.isEmpty())
        text += QStringLiteral("Try one of these:\n") + bullets.join(QLatin1Char('\n'));
    else
        text += QStringLiteral("Please try again with one short command.");
    return text;
}

}  // namespace ploxen
