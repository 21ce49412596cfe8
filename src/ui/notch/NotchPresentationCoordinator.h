#pragma once

// The one presenter at the notch. AI commands, research and agent progress, the work timer, a
// countdown, a due reminder and a meeting all show in the compact capsule through it; it opens the
// research panel and the timer card below the notch and retracts on schedules that a stale timer
// can never apply (every cancellation and every new schedule raises a generation first). A pin
// keeps an AI compact through completion and unforced cancels; while a meeting records or
// processes, it owns the notch (the meeting lock). It is also the command hint banner and the
// timer pill the timers and reminders drive. Delays run on the injected scheduler. Main thread.

#include "agent/CommandHintBannerService.h"
#include "notes/timers/WorkTimerState.h"
#include "platform/Clock.h"
#include "records/NotchCommandKind.h"
#include "records/NotchProgressPhase.h"
#include "research/ResearchRecords.h"
#include "ui/notch/NotchCompactModel.h"
#include "ui/notch/NotchPresentationService.h"
#include "ui/notch/TimerNotch.h"
#include "ui/timers/NotchTimerPanelViewModel.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class CommandHintBanner;
class NotchLaunchIntroController;
class NotchCompactPanel;
class Scheduler;
class TimerHandle;

enum class NotchPresentationState { hidden, compactIdle, compactProgress, expanded, retracting, minimalDetached };
QString toString(NotchPresentationState state);

// The leading symbol every compact of `kind` shows.
QString notchLeadingSymbol(NotchCommandKind kind);

class NotchPresentationCoordinator final : public NotchPresentationService,
                                           public TimerNotch,
                                           public CommandHintBannerService {
public:
    using Action = std::function<void()>;

    // What the research panel below the notch is asked to show.
    struct ResearchPanelRequest {
        QString topic;
        QList<PaperResult> results;
        ResearchDisplayMode displayMode = ResearchDisplayMode::resultsList;
        std::optional<HowToGuide> howToGuide;
        Action onOpenSearch;
        Action onOpenDocument;
        std::optional<QRectF> sourceFrame;
        Action onDidPresent;
        Action onDidClose;
    };

    struct Services {
        NotchCompactPanel* compact = nullptr;
        Scheduler* scheduler = nullptr;
        // The timer card below the notch.
        std::function<bool()> timerPanelVisible;
        std::function<void(bool animated)> closeTimerPanel;
        std::function<void(const QString& taskName, NotchTimerMode mode, WorkTimerState state, double seconds,
                           std::optional<QRectF> sourceFrame, Action onPause, Action onResume, Action onStop,
                           Action onDidClose)>
            showTimerPanel;
        // Whether the reminder service still has a reminder due.
        std::function<bool()> hasActiveReminder;
        // The research panel: false when there is none to open.
        std::function<bool(const ResearchPanelRequest& request)> showResearchPanel;
        std::function<bool()> researchPanelVisible;
        std::function<void(bool animated)> closeResearchPanel;
        // Removes the panel at once for a new command, keeping the follow-up context.
        std::function<void()> dismissResearchPanel;
        // The agent-working panel.
        std::function<void()> showAgentPanel;
        std::function<void(const NotchProgressPhase& phase, const QString& text)> updateAgentStep;
        std::function<void()> hideAgentPanel;
        std::function<bool()> agentPanelVisible;
        // The command hint banner; none: hints are only logged.
        CommandHintBanner* banner = nullptr;
        // The launch introduction; none: it never plays.
        NotchLaunchIntroController* intro = nullptr;
        // Says words to a screen reader once, whichever window has the keyboard; none: nothing is
        // said. A meeting, which comes to show here by itself, is said in the words it shows: its
        // start, the phase it goes into and its outcome; the clock's ticks say nothing. A timer's
        // start is said by its own notice on the pill.
        std::function<void(const QString& words)> announce;
    };

    explicit NotchPresentationCoordinator(Services services);
    ~NotchPresentationCoordinator() override;

    // The title of a reminder's pill: the time left while it is coming ("Reminder 01:05"); once
    // due, the day and time it was due, seen from `now` in the user's words ("Reminder 9:30 AM"
    // today, "Yesterday 9:30 AM", "Mon 9:30 AM" within the week, "Dec 25 9:30 AM" before that).
    static QString reminderTitle(double remainingSeconds, std::optional<Date> dueAt, Date now);

    NotchPresentationState state() const { return state_; }
    void setState(NotchPresentationState state) { state_ = state; }
    NotchCommandKind currentKind() const { return currentKind_; }
    bool isCompactVisible() const;
    // True only for research: while anything of it shows, it is pinned or a panel can open.
    bool ownsAIPresentation() const override;
    bool isAIPresentationPinned() const { return pinned_; }
    bool isMeetingLifecycleLocked() const { return meetingLocked_; }
    bool hasPendingTimerPayload() const { return timerPayload_.has_value(); }
    bool hasPendingExpandedPayload() const { return expandedPayload_.has_value(); }
    const QStringList& agentStepSummaries() const { return agentSteps_; }

    // --- AI commands and research ---------------------------------------------------------------
    void setAIPresentationPinned(bool pinned, const QString& reason) override;
    void beginAICommand(NotchCommandKind mode, const std::optional<QString>& sourceHint) override;
    // Throttled: at most one change per 0.35 s, 0.6 s for the same phase and text; dropped ones
    // are not retried.
    void updateProgress(const NotchProgressPhase& phase, const std::optional<QString>& text) override;
    void completeAndRetract() override;
    void cancelAndHide(bool force) override;
    void dismissTransientAICompactIfVisible();
    void suppressCompactForExpandedPanel() override;
    void showExpandedResearch(const QString& topic, const QList<PaperResult>& results, ResearchDisplayMode displayMode,
                              const std::optional<HowToGuide>& howToGuide, Action onOpenSearch, Action onOpenDocument,
                              Action onDidPresent);

    // --- The agent-working panel ------------------------------------------------------------------
    void showAgentWorking();
    void updateAgentStep(const NotchProgressPhase& phase, const QString& text);
    void completeAgentAndShowResult();

    // --- Timers, reminders and meetings (TimerNotch) --------------------------------------------
    void showReminderCompact(const QString& text, double remainingSeconds, std::optional<Date> dueAt, Action onSnooze,
                             Action onDone) override;
    void hideReminderCompact(bool animated) override;
    void showWorkTimerCompact(const QString& taskName, WorkTimerState state, double elapsedSeconds, Action onPause,
                              Action onResume, Action onStop) override;
    void showCountdownCompact(const std::optional<QString>& label, WorkTimerState state, double remainingSeconds,
                              Action onPause, Action onResume, Action onStop) override;
    void showFinishedCountdownCompact(const QString& label, Action onOpen, Action onStop) override;
    // Hides the work timer's or countdown's compact only; any other compact stays.
    void hideWorkTimerCompact(bool animated) override;
    void showMeetingRecordingCompact(double elapsedSeconds, double audioLevel, const QString& label);
    void showMeetingProcessingCompact(const QString& text, double progress);
    void showMeetingOutcomeCompact(const QString& text, bool isError, std::optional<double> durationSeconds);
    void hideMeetingCompact(bool animated);

    // --- NotchPresentationService ----------------------------------------------------------------
    bool isNotchPresentationHidden() const override;
    bool showsAIPresentation() const override;
    void setLaunchIntroOnHide(std::function<void()> onHide) override;
    void showLaunchIntroIfNeeded() override;
    void hideLaunchIntroIfVisible(bool immediately) override;
    void dismissResearchPanelForNewCommand() override;
    bool isResearchPanelVisible() const override { return s_.researchPanelVisible && s_.researchPanelVisible(); }
    void closeResearchPanel(bool animated) override
    {
        if (s_.closeResearchPanel)
            s_.closeResearchPanel(animated);
    }
    void showCommandHintBanner(const QString& text, double durationSeconds) override;
    void showCommandHintBannerWithAction(const QString& text, double durationSeconds, const QString& actionTitle,
                                         std::function<void()> action) override;
    // --- CommandHintBannerService ----------------------------------------------------------------
    void show(const QString& text, double durationSeconds) override { showCommandHintBanner(text, durationSeconds); }

private:
    struct ExpandedPayload {
        QString topic;
        QList<PaperResult> results;
        ResearchDisplayMode displayMode = ResearchDisplayMode::resultsList;
        std::optional<HowToGuide> howToGuide;
        Action onOpenSearch;
        Action onOpenDocument;
    };
    struct TimerPayload {
        QString taskName;
        NotchTimerMode timerMode = NotchTimerMode::work;
        WorkTimerState state = WorkTimerState::idle;
        double elapsedSeconds = 0;
        Action onPause;
        Action onResume;
        Action onStop;
        // Set: opening the pill calls it instead of opening the timer card.
        Action onOpen;
        // A reminder's due moment, which its pill says once it is due.
        std::optional<Date> dueAt;
    };

    bool underMeetingLock() const;
    void makeRoomAtTheNotch();
    void showCompact(const NotchCompactModel& model, bool animated, Action onOpenExpanded, Action onCancelTimer);
    void updateCompact(const NotchCompactModel& model, bool animated, Action onOpenExpanded, Action onCancelTimer);
    void cancelPendingHiddenStateTransition();
    void scheduleHiddenStateTransition(double afterSeconds);
    void resetAgentProgressTrail();
    void resetMeetingRecord();
    void openPendingExpandedIfAvailable();
    void openPendingTimerIfAvailable();
    void restoreTimerCompact();
    bool timerEligible() const;
    bool meetingEligible() const;
    // The meeting takes the notch from a timer's or a due reminder's compact: a reminder comes back
    // once the meeting lets it go, a timer's compact on its own tick.
    void takeTheNotchForTheMeeting();
    // Once the meeting has let the notch go: the reminder it held back, if still due.
    void restoreReminderAfterTheMeeting();
    void refreshTimerPanel(const TimerPayload& payload);
    qint64 elapsedMsSincePhaseStart() const;
    NotchCompactModel model(double wave, const QString& text, const std::optional<NotchProgressPhase>& phase = std::nullopt,
                            const std::optional<QString>& hover = std::nullopt, qint64 elapsedMs = 0,
                            bool expandable = false, bool cancelable = false) const;
    Action weakly(void (NotchPresentationCoordinator::*step)());
    void say(const QString& words);

    Services s_;
    std::shared_ptr<NotchPresentationCoordinator*> self_;
    NotchPresentationState state_ = NotchPresentationState::hidden;
    NotchCommandKind currentKind_ = NotchCommandKind::research;
    SteadyTime phaseStartTime_;
    std::optional<ExpandedPayload> expandedPayload_;
    Action expandedOnDidPresent_;
    std::optional<TimerPayload> timerPayload_;
    std::unique_ptr<TimerHandle> pendingHiddenStateWork_;
    quint64 hiddenTransitionGeneration_ = 0;
    bool pinned_ = false;
    std::optional<NotchProgressPhase> lastProgressPhase_;
    std::optional<QString> lastProgressText_;
    std::optional<SteadyTime> lastProgressUpdateAt_;
    bool meetingLocked_ = false;
    int lastMeetingRecordingSecond_ = -1;
    std::optional<QString> lastMeetingRecordingLabel_;
    int lastMeetingProgressBucket_ = -1;
    std::optional<QString> lastMeetingProgressText_;
    // What was said of the meeting since it began showing (its recording's label, then the text
    // of its stop), and whether its stop was said; reset by its outcome.
    std::optional<QString> saidMeeting_;
    bool saidMeetingStop_ = false;
    // A due reminder's pill waits for the meeting holding the notch (its payload kept).
    bool reminderAfterMeeting_ = false;
    QStringList agentSteps_;
};

}  // namespace ploxen
