#pragma once

// The research UI session of one research command: whether its progress shows at the notch or in
// the pill, the short status labels of the coordinators' progress reports, the moment the result is
// on screen, and one end that hands the AI presentation back to the overlay. The session lives in
// the delegate's state (ids, phase, presentation state, interaction token, AI owner); after a
// normal finish at the notch the notch retracts at once and the overlay takes the presentation back
// 0.4 s later, unless a new begin, a finish request or a force finalize comes first. Main thread.

#include "dictation/DictationCycle.h"
#include "dictation/DictationCycleState.h"
#include "platform/Scheduler.h"
#include "research/ResearchExecutionProgress.h"
#include "research/ResearchPresentationService.h"

#include <functional>

namespace ploxen {

// The research stages the notch's progress shows.
enum class ResearchNotchStage { finding, collecting, structuring, ready };
QString toString(ResearchNotchStage stage);

class ResearchUISession final : public ResearchPresentationService {
public:
    // Every member must be set; all run on the main thread.
    struct Operations {
        std::function<void(const QString& text, const QString& phase)> presentOverlayStatus;
        std::function<void(ResearchNotchStage stage, const QString& text)> updateNotchProgress;
        std::function<bool()> compactNotchPresentationEnabled;
        std::function<void(bool pinned, const QString& reason)> pinNotchAIPresentation;
        std::function<void()> hideNotch;  // forced
        std::function<void()> completeAndRetractNotch;
        // Hands the presentation to the overlay (`mode` none) or to the notch with its mode, hint
        // and progress text, on a later turn; stale tokens change nothing.
        std::function<void(AIUIOwner owner, const QString& phase, const std::optional<QUuid>& token, std::optional<NotchCommandKind> mode,
                           const QString& progressText)>
            applyAIUIOwner;
        // From any owner to `to`.
        std::function<void(AIUIOwner to, const std::optional<QUuid>& token, const QString& reason)> transitionAIOwner;
        std::function<void()> showOverlayAIPresentation;
        // The overlay at rest: AI presentation shown, badges, hints, partial text and the detached
        // pill cleared, collapsed to the mini pill.
        std::function<void()> resetOverlay;
        // Finishes the running dictation cycle; whether one was finished.
        std::function<bool(const DictationCycleOutcome& outcome)> finishActiveCycleIfPending;
        // Processing stopped, keys and captured targets cleared, the overlay completion finished.
        std::function<void()> resetDictationState;
        std::function<bool()> isRecording;
        std::function<bool()> hotkeyProcessing;
        std::function<void(const QUuid& session, const QString& reason)> scheduleInvariantWatchdog;
        std::function<void(const QString& event, const QList<std::pair<QString, QString>>& details)> trace;
    };

    static constexpr Duration kHandBackDelay = std::chrono::milliseconds(400);

    // `scheduler` must outlive the session. Until a state is attached every step does nothing.
    ResearchUISession(Operations operations, Scheduler& scheduler);
    // The delegate's state the session lives in; it must outlive the session.
    void attach(DictationCycleState* state) { state_ = state; }

    void beginResearchUISession(const QUuid& sessionId, NotchCommandKind mode, const std::optional<QUuid>& token, bool overlayOnly) override;
    void markResearchClarifying(const QUuid& sessionId) override;
    void presentResearchStartStatus(const ResearchIntent& intent, const std::optional<QUuid>& sessionId, bool notchOwnsResearchStatus) override;
    void handleResearchExecutionProgress(const ResearchExecutionProgress& progress, ResearchIntentKind intentKind, bool showOverlayStatus,
                                         const std::optional<QUuid>& researchSessionID, bool structuredNews) override;
    void handleResearchAnswerProgress(const ResearchAnswerProgress& progress, bool notchOwnsResearchStatus) override;
    void markResearchPresenting(const QUuid& sessionId) override;
    void finishResearchUISession(const QUuid& sessionId, bool failed, bool forceFinish) override;
    void forceFinalizeResearchCycleIfNeeded(bool failed, const QString& reason) override;
    void cancelPendingResearchOwnerTransition(const QString& reason) override;

    // Notch progress shows: the compact notch presentation is on and the lifecycle is not
    // overlay-only.
    bool notchProgressAllowed() const;
    bool isOverlayOnly() const;

private:
    bool isActive(const QUuid& sessionId) const;
    // The label of an active session: as overlay status for an overlay-only one, else as notch
    // progress.
    void showSessionLabel(ResearchNotchStage stage, const QString& notchLabel);
    void releaseToken(const std::optional<QUuid>& captured);

    DictationCycleState* state_ = nullptr;
    Operations ops_;
    Scheduler& scheduler_;
    TimerHandle pendingHandBack_;
};

}  // namespace ploxen
