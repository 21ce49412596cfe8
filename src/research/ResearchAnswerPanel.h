#pragma once

// Puts one factual answer in front of the user: in the research panel, or for long or
// document-like answers in the summary workspace. It first decides whether the answer is still
// wanted (the user may have cancelled or started something else meanwhile), then shows it, records
// it in the conversation context, the research history and the assistant memory, and finishes the
// research presentation once: at once for the workspace, on the panel's did-present callback or,
// failing that, through a watchdog a second later that belongs to the answer's own command: once
// the user has started another, it does nothing. A stale answer is dropped with one log line, one
// "panel_drop" trace and a failed force-finalize of the research cycle, so no presentation stays
// open. A value type over its operations, main thread only.

#include "dictation/AIUIOwner.h"
#include "dictation/DictationCycleState.h"
#include "platform/Scheduler.h"
#include "research/ResearchRecords.h"
#include "settings/AccountDataScope.h"

#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

namespace ploxen {

// What the answer panel reads of the delegate.
struct ResearchAnswerPanelState {
    std::uint64_t cancelEpoch = 0;
    std::optional<QUuid> token;  // the current AI interaction
    std::optional<DictationCycleID> cycle;  // the current dictation cycle
    bool modeIsAICommand = false;
    AICommandPresentationState presentationState = AICommandPresentationState::idle;
    std::optional<QUuid> activeResearchSessionId;
    std::optional<QUuid> currentResearchSessionId;
    bool overlayOnly = false;              // the research lifecycle shows on the overlay only
    bool notchOwnsResearchStatus = false;
    bool compactNotchPresentation = false; // the compact notch presentation is enabled
    bool hotkeyProcessing = false;
    AIUIOwner aiUIOwner = AIUIOwner::overlay;

    bool hasResearchSession() const { return activeResearchSessionId || currentResearchSessionId; }
    // Nothing else is on screen for AI or research.
    bool quiet() const { return !modeIsAICommand && presentationState == AICommandPresentationState::idle && !hasResearchSession(); }
};

class ResearchAnswerPanel {
public:
    // One answer for the research panel, with its controls.
    struct PanelRequest {
        QString topic;
        FactualAnswer answer;  // formatted
        std::function<void()> onOpenSearch;    // empty: no search link
        std::function<void()> onOpenDocument;
        std::function<void()> onDidPresent;
        std::function<void()> onDidClose;
    };

    using TraceDetails = QList<std::pair<QString, QString>>;

    // Every member must be set; all run on the main thread.
    struct Operations {
        std::function<bool(const AccountDataLease& lease)> isLeaseCurrent;
        std::function<ResearchAnswerPanelState()> state;
        std::function<void(const QString& event, const TraceDetails& details)> trace;
        std::function<void(bool failed, const QString& reason)> forceFinalizeResearchCycle;
        // The same answer was shown a moment ago (logged by the check itself).
        std::function<bool(const QString& topic, const std::optional<QUuid>& token)> isDuplicate;
        // The panel can show a map of the place the answer is about.
        std::function<bool(const QString& topic, const FactualAnswer& answer)> mapPreviewSupports;
        // The overlay back in its mini pill with its AI presentation shown and no badge.
        std::function<void()> restoreOverlay;
        // Notch progress "Ready", the compact view giving way to the expanded panel.
        std::function<void()> markNotchReady;
        std::function<void(const QString& topic, const FactualAnswer& answer, const AccountDataLease& owner)> showInWorkspace;
        std::function<void()> hideOverlayAIPresentation;
        std::function<void(const PanelRequest& request)> showPanel;
        std::function<void(const QUrl& url)> openURL;
        // Syncs the overlay with the notch's AI ownership; true when the notch owns it.
        std::function<bool(const QString& phase, const std::optional<QUuid>& token)> syncOverlayWithNotchOwnership;
        std::function<void()> resetPillToMini;
        std::function<void(const QString& question, const QString& answer, const AccountDataLease& lease)> setConversationContext;
        std::function<void(const QString& question, const QString& answer, const QList<PaperResult>& sources, const AccountDataLease& lease)>
            addHistoryEntry;
        std::function<void(const QString& title, const QString& body, int sourceCount, const QString& mode)> recordMemoryEvent;
        std::function<void(const QUuid& session)> markResearchPresenting;
        // Finishes the session, not failed and not forced.
        std::function<void(const QUuid& session)> finishResearchSession;
        std::function<void()> completeAndRetractNotch;
    };

    static constexpr Duration kWatchdogDelay = std::chrono::seconds(1);

    // `scheduler` runs the watchdog; it must outlive the presentations.
    ResearchAnswerPanel(Operations operations, Scheduler& scheduler) : operations(std::move(operations)), scheduler_(&scheduler) {}

    Operations operations;

    // True when the answer was shown or suppressed as a repeat, false when it was dropped.
    bool show(const QString& topic, const FactualAnswer& answer, const AccountDataLease& lease) const;
    QCoro::Task<bool> showAnswerPanel(QString topic, FactualAnswer answer, AccountDataLease lease) const;

    // The text of the clarification of an unrecognised command: what was heard and up to three
    // suggestions.
    static QString clarificationText(const QString& rawSnippet, const QStringList& suggestions);

private:
    Scheduler* scheduler_;
};

}  // namespace ploxen
