/*
 * Decides what the compact pill at the notch shows and when it leaves, for AI commands, timers and
 * reminders, and meetings that compete for the one place. A request is checked against the present
 * kind and state; if it may take the notch, it sets currentKind_ and state_, stores what a click
 * will need, and hands a model to the compact panel. Larger cards open through the callbacks in
 * s_, and their close handlers lead back here. Retractions run in two steps: state_ becomes
 * retracting while the pill leaves, then a scheduled step makes it hidden, unless a newer request
 * has cancelled it.
 */
#include "ui/notch/NotchPresentationCoordinator.h"

#include "platform/LocaleDateText.h"

#include "notes/timers/TimerDuration.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "ui/notch/NotchCompactPanel.h"
#include "ui/notch/NotchLaunchIntroController.h"
#include "ui/overlay/CommandHintBanner.h"

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

// Shared by the pill put up when a countdown ends and by restoreTimerCompact, so a pill brought
// back later reads the same.
const QString kFinishedCountdownTitle = QStringLiteral("Countdown Finished");

LogLine aiLine()
{
    return LogLine(QStringLiteral("[Ploxen][AI_UI]"), QStringLiteral("🧭"));
}

// Logs a call that was turned away because of a meeting, under a tag of its own, so that these
// refusals can be told from the ordinary AI lines.
void meetingSkip(const QString& operation)
{
    LogLine(QStringLiteral("[Ploxen][MEETING_UI]"), QStringLiteral("🧭"))
        .text(operation + QStringLiteral(" skipped while meeting owns notch"));
}

// Cuts the fraction off instead of rounding: 1.2349 s gives 1234 ms.
qint64 wholeMilliseconds(double seconds)
{
    return static_cast<qint64>(seconds * 1000);
}

// Kinds not listed, such as reminder and meeting, count as no AI command, so
// dismissTransientAICompactIfVisible leaves their pills alone. A new AI kind has to be added here
// to be dismissed with the others.
bool isAIKind(NotchCommandKind kind)
{
    switch (kind) {
    case NotchCommandKind::research:
    case NotchCommandKind::howTo:
    case NotchCommandKind::summary:
    case NotchCommandKind::rephrase:
    case NotchCommandKind::translate:
        return true;
    default:
        return false;
    }
}

// Retracting counts as shown because the pill can still be on screen then: a new command may reuse
// it and a dismissal may cut it short.
bool isShownCompactState(NotchPresentationState state)
{
    return state == NotchPresentationState::compactIdle || state == NotchPresentationState::compactProgress
           || state == NotchPresentationState::retracting;
}

}  // namespace

QString toString(NotchPresentationState state)
{
    switch (state) {
    case NotchPresentationState::hidden:
        return QStringLiteral("hidden");
    case NotchPresentationState::compactIdle:
        return QStringLiteral("compactIdle");
    case NotchPresentationState::compactProgress:
        return QStringLiteral("compactProgress");
    case NotchPresentationState::expanded:
        return QStringLiteral("expanded");
    case NotchPresentationState::retracting:
        return QStringLiteral("retracting");
    // Leaves the switch for the return below, which gives the function a result for a value
    // outside the enum too.
    case NotchPresentationState::minimalDetached:
        break;
    }
    return QStringLiteral("minimalDetached");
}

// The timer and reminder pills that build their model by hand repeat the names "bell", "timer" and
// "hourglass"; a symbol changed here has to be changed there as well, or a restored pill would
// differ from a ticking one.
QString notchLeadingSymbol(NotchCommandKind kind)
{
    switch (kind) {
    case NotchCommandKind::research:
        return QStringLiteral("magnifyingglass");
    case NotchCommandKind::howTo:
        return QStringLiteral("list.bullet.rectangle.portrait");
    case NotchCommandKind::reminder:
        return QStringLiteral("bell");
    case NotchCommandKind::summary:
        return QStringLiteral("text.alignleft");
    case NotchCommandKind::rephrase:
        return QStringLiteral("wand.and.rays");
    case NotchCommandKind::translate:
        return QStringLiteral("globe");
    case NotchCommandKind::meeting:
        return QStringLiteral("waveform");
    case NotchCommandKind::workTimer:
        return QStringLiteral("timer");
    case NotchCommandKind::countdown:
        break;
    }
    return QStringLiteral("hourglass");
}

// self_ holds a shared cell with a plain pointer to this object. Callbacks given to panels and to
// the scheduler keep a weak reference to that cell, so they can outlive the coordinator.
NotchPresentationCoordinator::NotchPresentationCoordinator(Services services)
    : s_(std::move(services))
    , self_(std::make_shared<NotchPresentationCoordinator*>(this))
{
    // Has to come before the clock is read below, which goes through this pointer.
    if (!s_.scheduler)
        s_.scheduler = &Scheduler::main();
    phaseStartTime_ = s_.scheduler->clock().now();
}

// The cell is cleared before anything else goes, so a callback that already holds a lock on it
// finds null and does nothing.
NotchPresentationCoordinator::~NotchPresentationCoordinator()
{
    *self_ = nullptr;
    if (pendingHiddenStateWork_)
        pendingHiddenStateWork_->cancel();
}

// Wraps a member function as an action that does nothing once the coordinator is gone. The compact
// panel keeps such actions for its clicks, which can come at a later time.
NotchPresentationCoordinator::Action NotchPresentationCoordinator::weakly(void (NotchPresentationCoordinator::*step)())
{
    std::weak_ptr<NotchPresentationCoordinator*> weak = self_;
    return [weak, step] {
        // The lock keeps the cell alive, not the coordinator, so the pointer inside has to be
        // tested too.
        if (const auto self = weak.lock(); self && *self)
            ((*self)->*step)();
    };
}

bool NotchPresentationCoordinator::isCompactVisible() const
{
    return s_.compact && s_.compact->isVisible();
}

// Counts research alone, not the other AI kinds. A pin or a stored result is enough even when
// state_ is hidden, since the results can still be open or be opened again.
bool NotchPresentationCoordinator::ownsAIPresentation() const
{
    return currentKind_ == NotchCommandKind::research
           && (state_ != NotchPresentationState::hidden || pinned_ || expandedPayload_.has_value());
}

// Asks the surfaces themselves and not state_. The research and timer cards are not asked, so with
// one of them open and the pill gone this can be true while state_ is expanded.
bool NotchPresentationCoordinator::isNotchPresentationHidden() const
{
    return !isCompactVisible() && !(s_.agentPanelVisible && s_.agentPanelVisible()) && !(s_.intro && s_.intro->isVisible());
}

bool NotchPresentationCoordinator::showsAIPresentation() const
{
    // The agent panel and the intro are answered first, since the kind of the compact says nothing
    // about them.
    if ((s_.agentPanelVisible && s_.agentPanelVisible()) || (s_.intro && s_.intro->isVisible()))
        return true;
    if (!isCompactVisible())
        return false;
    // The compact of a meeting, a timer or a due reminder (whose payload it keeps) shows no command.
    const bool timerOrMeeting = currentKind_ == NotchCommandKind::meeting || currentKind_ == NotchCommandKind::workTimer
                                || currentKind_ == NotchCommandKind::countdown
                                || (currentKind_ == NotchCommandKind::reminder && timerPayload_.has_value());
    return !timerOrMeeting;
}

// Without an intro the handler is dropped without being called, so a caller must not make later
// work depend on it.
void NotchPresentationCoordinator::setLaunchIntroOnHide(std::function<void()> onHide)
{
    if (s_.intro)
        s_.intro->setOnHide(std::move(onHide));
}

void NotchPresentationCoordinator::showLaunchIntroIfNeeded()
{
    if (s_.intro)
        s_.intro->showIfNeeded();
    else
        aiLine().text(QStringLiteral("launch intro unavailable: no notch panel in this process"));
}

void NotchPresentationCoordinator::hideLaunchIntroIfVisible(bool immediately)
{
    if (s_.intro)
        s_.intro->hideIfVisible(immediately);
}

// Both parts are needed. The kind stays meeting after the meeting's pill has gone, and the lock is
// released as soon as an outcome is shown, so a command may take the notch while that outcome is
// still on screen.
bool NotchPresentationCoordinator::underMeetingLock() const
{
    return currentKind_ == NotchCommandKind::meeting && meetingLocked_;
}

// Takes its symbol from currentKind_, so a caller has to set the new kind before it builds the
// model.
NotchCompactModel NotchPresentationCoordinator::model(double wave, const QString& text,
                                                      const std::optional<NotchProgressPhase>& phase,
                                                      const std::optional<QString>& hover, qint64 elapsedMs,
                                                      bool expandable, bool cancelable) const
{
    return NotchCompactModel{notchLeadingSymbol(currentKind_), wave, text, phase, hover, elapsedMs, expandable, cancelable};
}

// Counts from the last command that started afresh, not from the last progress phase. A reused
// pill does not restart it, so its next progress update carries the time since the first start.
qint64 NotchPresentationCoordinator::elapsedMsSincePhaseStart() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(s_.scheduler->clock().now() - phaseStartTime_).count();
}

// --- Shared steps -------------------------------------------------------------------------------------

void NotchPresentationCoordinator::makeRoomAtTheNotch()
{
    // The launch intro plays only while the notch is free: whatever comes first takes it.
    if (s_.intro && s_.intro->isVisible())
        s_.intro->hideIfVisible(true);
}

// Puts up a pill afresh, where updateCompact changes the one there. s_.compact is used without a
// test here and in the hide calls, so it must be set before a request comes in.
void NotchPresentationCoordinator::showCompact(const NotchCompactModel& model, bool animated, Action onOpenExpanded,
                                               Action onCancelTimer)
{
    makeRoomAtTheNotch();
    s_.compact->show(model, animated, std::move(onOpenExpanded), std::move(onCancelTimer));
}

// The intro is cleared on updates as well, because the timer and meeting pills come up through
// this method and not through showCompact.
void NotchPresentationCoordinator::updateCompact(const NotchCompactModel& model, bool animated, Action onOpenExpanded,
                                                 Action onCancelTimer)
{
    makeRoomAtTheNotch();
    s_.compact->update(model, animated, std::move(onOpenExpanded), std::move(onCancelTimer));
}

// The number goes up even when nothing is pending. A step scheduled earlier carries the old
// number, so it stands down if it still runs after the cancel.
void NotchPresentationCoordinator::cancelPendingHiddenStateTransition()
{
    ++hiddenTransitionGeneration_;
    if (pendingHiddenStateWork_) {
        pendingHiddenStateWork_->cancel();
        pendingHiddenStateWork_.reset();
    }
}

// Second half of a retraction: once the pill has had time to leave, state_ goes to hidden and the
// notch is free for the kinds that wait for that. One step is pending at a time. Scheduled under
// number 5, it is stale once beginAICommand has raised the number to 6.
void NotchPresentationCoordinator::scheduleHiddenStateTransition(double afterSeconds)
{
    cancelPendingHiddenStateTransition();
    const quint64 generation = hiddenTransitionGeneration_;
    std::weak_ptr<NotchPresentationCoordinator*> weak = self_;
    pendingHiddenStateWork_ = std::make_unique<TimerHandle>(
        s_.scheduler->schedule(secondsToDuration(std::max(0.0, afterSeconds)), [weak, generation] {
            const auto self = weak.lock();
            if (!self || !*self)
                return;
            NotchPresentationCoordinator& c = **self;
            if (generation != c.hiddenTransitionGeneration_) {
                aiLine()
                    .text(QStringLiteral("notch hidden transition skipped (stale)"))
                    .kv(QStringLiteral("generation"), static_cast<qint64>(generation))
                    .kv(QStringLiteral("active"), static_cast<qint64>(c.hiddenTransitionGeneration_));
                return;
            }
            // A timer tick can bring its pill back during a retraction without cancelling this
            // step. The state is then compactProgress and has to stay so; setting it to hidden
            // here would lose a pill that is on screen.
            const bool hid = c.state_ == NotchPresentationState::retracting;
            if (hid)
                c.state_ = NotchPresentationState::hidden;
            // Released before the reminder is restored, so that what follows starts with no step
            // pending.
            c.pendingHiddenStateWork_.reset();
            if (hid)
                c.restoreReminderAfterTheMeeting();
        }));
}

// Clearing the time of the last update also lifts the rate limit in updateProgress, so the first
// step of the next command shows at once.
void NotchPresentationCoordinator::resetAgentProgressTrail()
{
    lastProgressPhase_.reset();
    lastProgressText_.reset();
    lastProgressUpdateAt_.reset();
    agentSteps_.clear();
}

// --- AI commands and research ---------------------------------------------------------------------------

void NotchPresentationCoordinator::setAIPresentationPinned(bool pinned, const QString& reason)
{
    if (pinned_ == pinned)
        return;
    pinned_ = pinned;
    // A pin taken during a retraction stops the step to hidden. Taking the pin off schedules
    // nothing in its place: hiding then needs a call of its own.
    if (pinned)
        cancelPendingHiddenStateTransition();
    aiLine().text(QStringLiteral("notch pin=%1").arg(pinned ? 1 : 0)).kv(QStringLiteral("reason"), reason);
}

// Starts the pill for a command, or reuses the one there. With a research pill still retracting, a
// new research command updates it in place and keeps its stored result and start time; a summary
// command at that moment clears the result, restarts the clock and shows a fresh pill.
void NotchPresentationCoordinator::beginAICommand(NotchCommandKind mode, const std::optional<QString>& sourceHint)
{
    if (underMeetingLock()) {
        meetingSkip(QStringLiteral("beginAICommand"));
        return;
    }
    // Without this the retraction of the previous command could set the state to hidden under the
    // new pill.
    cancelPendingHiddenStateTransition();
    resetAgentProgressTrail();
    // Read before currentKind_ is overwritten below, since afterwards nothing tells that the notch
    // belonged to a due reminder.
    const bool keepTimer = currentKind_ == NotchCommandKind::reminder && timerPayload_.has_value();
    const QString hint = sourceHint.value_or(QStringLiteral("Listening"));
    if (isCompactVisible() && isShownCompactState(state_) && currentKind_ == mode) {
        state_ = NotchPresentationState::compactIdle;
        // The pill can be expanded just when a result is stored; its click then opens that result
        // again.
        updateCompact(model(0.25, hint, std::nullopt, std::nullopt, 0, expandedPayload_.has_value()), true,
                           weakly(&NotchPresentationCoordinator::openPendingExpandedIfAvailable), nullptr);
        aiLine()
            .text(QStringLiteral("notch beginAICommand reused"))
            .kv(QStringLiteral("kind"), toString(mode))
            .kv(QStringLiteral("state"), toString(state_));
        return;
    }
    // Set before model() is called further down, which picks the symbol by kind.
    currentKind_ = mode;
    phaseStartTime_ = s_.scheduler->clock().now();
    state_ = NotchPresentationState::compactIdle;
    expandedPayload_.reset();
    aiLine().text(QStringLiteral("notch beginAICommand")).kv(QStringLiteral("kind"), toString(mode)).kv(QStringLiteral("state"), toString(state_));
    // A reminder still due comes back after the command; a timer's compact comes back on its tick.
    if (!keepTimer)
        timerPayload_.reset();
    showCompact(model(0.25, hint), true, weakly(&NotchPresentationCoordinator::openPendingExpandedIfAvailable), nullptr);
}

void NotchPresentationCoordinator::updateProgress(const NotchProgressPhase& phase, const std::optional<QString>& text)
{
    if (underMeetingLock()) {
        meetingSkip(QStringLiteral("updateProgress"));
        return;
    }
    // An update that arrives after the pill was hidden must not bring it back.
    if (state_ == NotchPresentationState::hidden)
        return;
    const QString label = text.value_or(phase.defaultLabel());
    const auto now = s_.scheduler->clock().now();
    // The last step of a command skips the rate limit and leaves state_ and a pending retraction
    // as they are. If the last step shown was "Reading", a first ready keeps "Reading" on the pill
    // but stores its own label, so a second ready would show that label.
    if (phase.kind == NotchProgressPhase::Kind::ready) {
        // The compact keeps the wording of the last step it showed.
        const QString shown = lastProgressText_ && !lastProgressText_->isEmpty() ? *lastProgressText_ : label;
        updateCompact(model(0.24, shown, std::nullopt, std::nullopt, elapsedMsSincePhaseStart(), expandedPayload_.has_value()),
                           false, nullptr, nullptr);
        lastProgressPhase_ = phase;
        lastProgressText_ = label;
        agentSteps_.clear();
        lastProgressUpdateAt_ = now;
        return;
    }
    // Comes before the rate limit on purpose of order: an update that is too early to be drawn
    // still shows that work goes on, and so keeps the pill from being hidden.
    cancelPendingHiddenStateTransition();
    const bool repeated = lastProgressPhase_ && *lastProgressPhase_ == phase && lastProgressText_ == label;
    // A repeat of the same phase and label waits 0.6 s, a change 0.35 s. After a step drawn at 0
    // s, a different one at 0.2 s is dropped and one at 0.4 s is drawn. A dropped update is not
    // queued, does not enter the hover list and does not move the time the gap is measured from.
    const Duration gap = secondsToDuration(repeated ? 0.6 : 0.35);
    if (lastProgressUpdateAt_ && now - *lastProgressUpdateAt_ < gap)
        return;
    state_ = NotchPresentationState::compactProgress;
    double wave = 0.35;
    std::optional<QString> step;
    // Picks the height of the wave and, for the agent phases, a line for the hover list. The marks
    // tell a running step from a finished or failed one with the same label.
    switch (phase.kind) {
    case NotchProgressPhase::Kind::agentToolCall:
        wave = 0.55;
        step = QStringLiteral("▸ ") + label;
        break;
    case NotchProgressPhase::Kind::agentToolResult:
        // A failed tool lowers the wave to 0.2, where a good result gives 0.45.
        wave = phase.isError ? 0.2 : 0.45;
        step = (phase.isError ? QStringLiteral("✗ ") : QStringLiteral("✓ ")) + label;
        break;
    // This phase and the next two add no line of their own and clear the list, so steps of an
    // earlier agent run do not stay in the hover text.
    case NotchProgressPhase::Kind::finding:
        wave = 0.32;
        agentSteps_.clear();
        break;
    case NotchProgressPhase::Kind::collecting:
        wave = 0.48;
        agentSteps_.clear();
        break;
    case NotchProgressPhase::Kind::structuring:
        wave = 0.4;
        agentSteps_.clear();
        break;
    case NotchProgressPhase::Kind::agentThinking:
        wave = 0.35;
        step = QStringLiteral("▸ ") + label;
        break;
    case NotchProgressPhase::Kind::agentStreaming:
        wave = 0.5;
        step = QStringLiteral("▸ ") + label;
        break;
    // Has already returned above; it stands here so that the switch names it.
    case NotchProgressPhase::Kind::ready:
        break;
    }
    // A line equal to the last one is left out: a tool call and a thinking phase with the same
    // label both give the same "▸" line, which is listed once. The "✓" line that follows differs
    // and is added.
    if (step && (agentSteps_.isEmpty() || agentSteps_.last() != *step))
        agentSteps_.append(*step);
    std::optional<QString> hover;
    // One step would just repeat the pill's own text, so the hover starts at two. It shows the
    // last four: with six steps mid(2) gives the third to the sixth, and with three the start is
    // held at 0 and gives them all.
    if (agentSteps_.size() >= 2)
        hover = agentSteps_.mid(std::max<qsizetype>(0, agentSteps_.size() - 4)).join(QLatin1Char('\n'));
    updateCompact(model(wave, label, phase, hover, elapsedMsSincePhaseStart(), expandedPayload_.has_value()), false,
                       nullptr, nullptr);
    lastProgressPhase_ = phase;
    lastProgressText_ = label;
    lastProgressUpdateAt_ = now;
}

// Normal end of a command. A timer or reminder that is still stored gets the notch back; otherwise
// the pill retracts. A pin stops both.
void NotchPresentationCoordinator::completeAndRetract()
{
    aiLine().text(QStringLiteral("notch completeAndRetract")).kv(QStringLiteral("state"), toString(state_));
    // Tests the kind without the lock, so a meeting's outcome keeps its full time on screen
    // although its lock is already released.
    if (currentKind_ == NotchCommandKind::meeting) {
        meetingSkip(QStringLiteral("completeAndRetract"));
        return;
    }
    if (pinned_) {
        aiLine().text(QStringLiteral("notch completeAndRetract skipped (pinned)"));
        return;
    }
    cancelPendingHiddenStateTransition();
    resetAgentProgressTrail();
    // A reminder answered while the command ran must not come back. Without a hasActiveReminder
    // callback it counts as answered.
    if (timerPayload_ && timerPayload_->timerMode == NotchTimerMode::reminder
        && !(s_.hasActiveReminder && s_.hasActiveReminder()))
        timerPayload_.reset();
    if (timerPayload_) {
        restoreTimerCompact();
        return;
    }
    if (state_ == NotchPresentationState::hidden)
        return;
    // The pill starts to leave after 0.14 s and the state turns hidden at 0.26 s, which leaves
    // 0.12 s for the animation before the notch counts as free.
    state_ = NotchPresentationState::retracting;
    s_.compact->hide(0.14, true);
    expandedPayload_.reset();
    expandedOnDidPresent_ = nullptr;
    scheduleHiddenStateTransition(0.26);
}

// Ends a command early. Without force it respects the pin and a stored timer; with force it
// overrides both and drops the timer's payload. Neither form removes a meeting's pill.
void NotchPresentationCoordinator::cancelAndHide(bool force)
{
    aiLine().text(QStringLiteral("notch cancelAndHide force=%1").arg(force ? 1 : 0)).kv(QStringLiteral("state"), toString(state_));
    // The state is tested too, because the kind stays meeting after that pill has gone, and a
    // finished meeting should not block a cancel.
    if (currentKind_ == NotchCommandKind::meeting && state_ != NotchPresentationState::hidden) {
        meetingSkip(QStringLiteral("cancelAndHide"));
        return;
    }
    if (pinned_ && !force) {
        aiLine().text(QStringLiteral("notch cancelAndHide skipped (pinned)"));
        return;
    }
    cancelPendingHiddenStateTransition();
    if (timerPayload_) {
        if (!force)
            return;
        timerPayload_.reset();
    }
    resetAgentProgressTrail();
    expandedPayload_.reset();
    // Also reached from hidden: the state then passes through retracting for 0.1 s with force or
    // 0.3 s without, before it is hidden again.
    state_ = NotchPresentationState::retracting;
    s_.compact->hide(0, true);
    scheduleHiddenStateTransition(force ? 0.1 : 0.3);
}

// Clears a command's pill at once to make way for the next one. It does not look at the pin, and
// it leaves a stored timer or reminder alone.
void NotchPresentationCoordinator::dismissTransientAICompactIfVisible()
{
    if (!isAIKind(currentKind_) || !isShownCompactState(state_))
        return;
    cancelPendingHiddenStateTransition();
    expandedPayload_.reset();
    expandedOnDidPresent_ = nullptr;
    state_ = NotchPresentationState::retracting;
    s_.compact->hide(0, false);
    // The hide has no animation to wait for, so the delay is short.
    scheduleHiddenStateTransition(0.05);
}

// Takes the pill away while a larger panel shows the command. No step to hidden is scheduled, so
// the state stays expanded until another call changes it, and during an AI command that keeps the
// timers from putting up their pills.
void NotchPresentationCoordinator::suppressCompactForExpandedPanel()
{
    if (currentKind_ == NotchCommandKind::meeting) {
        meetingSkip(QStringLiteral("suppressCompactForExpandedPanel"));
        return;
    }
    cancelPendingHiddenStateTransition();
    state_ = NotchPresentationState::expanded;
    s_.compact->hide(0, false);
}

// The panel goes first: if its close handler runs at once, that handler puts up a "Done" pill, and
// the second call then takes the pill down when the kind is an AI one.
void NotchPresentationCoordinator::dismissResearchPanelForNewCommand()
{
    if (s_.dismissResearchPanel)
        s_.dismissResearchPanel();
    dismissTransientAICompactIfVisible();
}

// Stores the result and opens it straight away. The payload stays in the member so that a click on
// the pill can open it again, and it has to be stored first because the opening step reads it from
// there.
void NotchPresentationCoordinator::showExpandedResearch(const QString& topic, const QList<PaperResult>& results,
                                                        ResearchDisplayMode displayMode,
                                                        const std::optional<HowToGuide>& howToGuide, Action onOpenSearch,
                                                        Action onOpenDocument, Action onDidPresent)
{
    if (underMeetingLock()) {
        meetingSkip(QStringLiteral("showExpandedResearch"));
        return;
    }
    expandedPayload_ = ExpandedPayload{topic, results, displayMode, howToGuide, std::move(onOpenSearch), std::move(onOpenDocument)};
    expandedOnDidPresent_ = std::move(onDidPresent);
    openPendingExpandedIfAvailable();
}

void NotchPresentationCoordinator::openPendingExpandedIfAvailable()
{
    if (!expandedPayload_)
        return;
    // A retraction still pending is not cancelled here; its step finds the state expanded and
    // leaves it.
    state_ = NotchPresentationState::expanded;
    // The pill is hidden without animation, and its frame is then passed on as the source of the
    // card. The frame may be missing, so the card has to cope with none.
    s_.compact->hide(0, false);
    const std::optional<QRectF> source = s_.compact->currentFrame();
    std::weak_ptr<NotchPresentationCoordinator*> weak = self_;
    // Runs when the card has closed: a short "Done" pill starts to leave after 0.45 s, and the
    // state is hidden at 0.5 s. The stored result is dropped, so that pill has nothing to open.
    const Action onDidClose = [weak] {
        const auto self = weak.lock();
        if (!self || !*self)
            return;
        NotchPresentationCoordinator& c = **self;
        c.state_ = NotchPresentationState::retracting;
        c.showCompact(c.model(0.15, QStringLiteral("Done")), false, nullptr, nullptr);
        c.s_.compact->hide(0.45, true);
        c.expandedPayload_.reset();
        c.expandedOnDidPresent_ = nullptr;
        c.scheduleHiddenStateTransition(0.5);
    };
    const ExpandedPayload& p = *expandedPayload_;
    const ResearchPanelRequest request{p.topic,        p.results, p.displayMode,          p.howToGuide, p.onOpenSearch,
                                       p.onOpenDocument, source,  expandedOnDidPresent_, onDidClose};
    // A missing callback and one that returns false mean the same: no card was opened.
    if (s_.showResearchPanel && s_.showResearchPanel(request))
        return;
    // Without a panel to open, the notch must not stay expanded over nothing.
    aiLine()
        .text(QStringLiteral("notch research panel unavailable: results go to their other surface"))
        .kv(QStringLiteral("topic"), QString::number(p.topic.size()) + QStringLiteral(" chars"));
    // Has to come last, because it resets expandedPayload_, which p refers to.
    onDidClose();
}

// --- The agent-working panel ---------------------------------------------------------------------------

void NotchPresentationCoordinator::showAgentWorking()
{
    aiLine().text(QStringLiteral("notch showAgentWorking"));
    // Forced, so neither a pin nor a timer keeps the pill beside the agent panel. A meeting's pill
    // does stay, and the agent panel opens all the same.
    cancelAndHide(true);
    if (s_.showAgentPanel)
        s_.showAgentPanel();
}

// Passes the step straight on, without the rate limit or the hover list that updateProgress
// applies to the pill.
void NotchPresentationCoordinator::updateAgentStep(const NotchProgressPhase& phase, const QString& text)
{
    if (s_.updateAgentStep)
        s_.updateAgentStep(phase, text);
}

// Takes the agent panel down; putting up the result is a separate call, such as
// showExpandedResearch.
void NotchPresentationCoordinator::completeAgentAndShowResult()
{
    aiLine().text(QStringLiteral("notch completeAgentAndShowResult"));
    if (s_.hideAgentPanel)
        s_.hideAgentPanel();
}

// --- Timers and reminders ----------------------------------------------------------------------------------

bool NotchPresentationCoordinator::timerEligible() const
{
    // Timers and reminders may replace one another, but have to wait until an AI or meeting pill
    // is hidden. The kind is not cleared when a pill goes, so the state has to be asked as well.
    return currentKind_ == NotchCommandKind::workTimer || currentKind_ == NotchCommandKind::countdown
           || currentKind_ == NotchCommandKind::reminder || state_ == NotchPresentationState::hidden;
}

// Brings a card that is already open up to date, and does not open one: a tick must not bring back
// a card the user has closed.
void NotchPresentationCoordinator::refreshTimerPanel(const TimerPayload& p)
{
    if (s_.timerPanelVisible && s_.timerPanelVisible() && s_.showTimerPanel)
        s_.showTimerPanel(p.taskName, p.timerMode, p.state, p.elapsedSeconds, std::nullopt, p.onPause, p.onResume, p.onStop,
                          nullptr);
}

QString NotchPresentationCoordinator::reminderTitle(double remainingSeconds, std::optional<Date> dueAt, Date now)
{
    // Half a second or less counts as due: the title changes from the time left to the time it was
    // due.
    if (remainingSeconds > 0.5)
        return QStringLiteral("Reminder ") + TimerDuration::formatDuration(remainingSeconds);
    if (!dueAt)
        return QStringLiteral("Reminder");
    // Turned to local time before the date is taken, because the days below are calendar days
    // where the user is. Due at 23:50 and read at 00:10, a reminder is one day old and says
    // "Yesterday".
    const QDateTime due = dueAt->toDateTime().toLocalTime();
    const QString time = localeDateText(*dueAt, LocaleDateStyle::shortTime).value_or(QLocale().toString(due.time(), QStringLiteral("HH:mm")));
    // Short enough for the pill's text (about eighteen characters).
    const qint64 daysAgo = due.date().daysTo(now.toDateTime().toLocalTime().date());
    // A due day after today, as when the clock has been set back, is treated like today.
    if (daysAgo <= 0)
        return QStringLiteral("Reminder ") + time;
    if (daysAgo == 1)
        return QStringLiteral("Yesterday ") + time;
    // Two to six days back a weekday is clear on its own. At seven it would be the name of today's
    // weekday, so from there the month and day are used.
    if (daysAgo < 7)
        return QLocale().toString(due.date(), QStringLiteral("ddd")) + QLatin1Char(' ') + time;
    return QLocale().toString(due.date(), QStringLiteral("MMM d")) + QLatin1Char(' ') + time;
}

void NotchPresentationCoordinator::showReminderCompact(const QString& text, double remainingSeconds, std::optional<Date> dueAt,
                                                       Action onSnooze, Action onDone)
{
    // A reminder uses the timer's slots in its own way: snooze sits in the place of pause, done in
    // that of stop, resume does nothing, and the elapsed seconds hold the time left. The empty
    // slot before dueAt is onOpen, so a click opens the ordinary timer card.
    TimerPayload payload{text, NotchTimerMode::reminder, WorkTimerState::running, remainingSeconds, std::move(onSnooze),
                         [] {}, std::move(onDone), {}, dueAt};
    if (!timerEligible()) {
        // The meeting has the notch while it runs: the reminder's pill waits for it to end.
        if (currentKind_ == NotchCommandKind::meeting && state_ != NotchPresentationState::hidden) {
            // Each call during the meeting replaces the payload, so the reminder comes back with
            // its latest text and time. When an AI command has the notch instead, the call stores
            // nothing.
            timerPayload_ = std::move(payload);
            reminderAfterMeeting_ = true;
        }
        return;
    }
    currentKind_ = NotchCommandKind::reminder;
    state_ = NotchPresentationState::compactProgress;
    timerPayload_ = std::move(payload);
    refreshTimerPanel(*timerPayload_);
    const QString title = reminderTitle(remainingSeconds, dueAt, Date::fromDateTime(s_.scheduler->clock().wallNow()));
    updateCompact(NotchCompactModel{QStringLiteral("bell"), 0.4, title, std::nullopt, QStringLiteral("Reminder: ") + text,
                                         wholeMilliseconds(remainingSeconds), true, false},
                       false, weakly(&NotchPresentationCoordinator::openPendingTimerIfAvailable), nullptr);
}

void NotchPresentationCoordinator::hideReminderCompact(bool animated)
{
    if (currentKind_ != NotchCommandKind::reminder) {
        // Answered while something else has the notch (a meeting held it back): nothing comes back.
        if (timerPayload_ && timerPayload_->timerMode == NotchTimerMode::reminder) {
            timerPayload_.reset();
            reminderAfterMeeting_ = false;
        }
        return;
    }
    timerPayload_.reset();
    // An open card or a running retraction finishes through its own close path; the payload is
    // already gone, so nothing is left to restore.
    if (state_ == NotchPresentationState::expanded || state_ == NotchPresentationState::retracting)
        return;
    // Goes to hidden at once even when the pill fades, so the notch is free for the next request
    // without a scheduled step.
    state_ = NotchPresentationState::hidden;
    s_.compact->hide(0, animated);
}

void NotchPresentationCoordinator::showWorkTimerCompact(const QString& taskName, WorkTimerState state, double elapsedSeconds,
                                                        Action onPause, Action onResume, Action onStop)
{
    if (!timerEligible())
        return;
    currentKind_ = NotchCommandKind::workTimer;
    state_ = NotchPresentationState::compactProgress;
    timerPayload_ = TimerPayload{taskName, NotchTimerMode::work, state, elapsedSeconds, std::move(onPause), std::move(onResume),
                                 std::move(onStop)};
    refreshTimerPanel(*timerPayload_);
    // Serves as both the click and the cancel action: cancel opens the card, where the timer can
    // be stopped, and does not stop it directly.
    const Action open = weakly(&NotchPresentationCoordinator::openPendingTimerIfAvailable);
    updateCompact(NotchCompactModel{QStringLiteral("timer"), state == WorkTimerState::running ? 0.45 : 0.18,
                                         QStringLiteral("Work Timer ") + TimerDuration::formatDuration(elapsedSeconds),
                                         std::nullopt, QStringLiteral("Task: ") + taskName, wholeMilliseconds(elapsedSeconds), true, true},
                       false, open, open);
}

void NotchPresentationCoordinator::showCountdownCompact(const std::optional<QString>& label, WorkTimerState state,
                                                        double remainingSeconds, Action onPause, Action onResume,
                                                        Action onStop)
{
    if (!timerEligible())
        return;
    currentKind_ = NotchCommandKind::countdown;
    state_ = NotchPresentationState::compactProgress;
    // A missing or blank label becomes "Countdown", so the card and the hover text have a name.
    const QString name = label && !label->trimmed().isEmpty() ? *label : QStringLiteral("Countdown");
    timerPayload_ = TimerPayload{name, NotchTimerMode::countdown, state, remainingSeconds, std::move(onPause), std::move(onResume),
                                 std::move(onStop)};
    refreshTimerPanel(*timerPayload_);
    // A state other than idle and running reads as paused. A paused countdown named Tea has
    // "Paused Tea" as its hover text and still shows the time left in its title.
    const QString word = state == WorkTimerState::idle     ? QStringLiteral("Idle")
                         : state == WorkTimerState::running ? QStringLiteral("Timer")
                                                            : QStringLiteral("Paused");
    const QString title = state == WorkTimerState::idle
                              ? QStringLiteral("Countdown")
                              : QStringLiteral("Countdown ") + TimerDuration::formatDuration(remainingSeconds);
    const Action open = weakly(&NotchPresentationCoordinator::openPendingTimerIfAvailable);
    updateCompact(NotchCompactModel{QStringLiteral("hourglass"), state == WorkTimerState::running ? 0.4 : 0.15, title,
                                         std::nullopt, word + QLatin1Char(' ') + name, wholeMilliseconds(remainingSeconds), true, true},
                       false, open, open);
}

void NotchPresentationCoordinator::showFinishedCountdownCompact(const QString& label, Action onOpen, Action onStop)
{
    if (!timerEligible())
        return;
    // A timer card open on a timer would now show a countdown that is over: the alert's own card
    // is the one, so it closes (once: this pill already here closed it). One open on a reminder
    // stays the user's.
    const bool leaveCardOpen = timerPayload_ && (timerPayload_->onOpen || timerPayload_->timerMode == NotchTimerMode::reminder);
    if (s_.timerPanelVisible && s_.timerPanelVisible() && s_.closeTimerPanel && !leaveCardOpen)
        s_.closeTimerPanel(true);
    currentKind_ = NotchCommandKind::countdown;
    // An open card or a running retraction keeps its state. The payload is then stored without
    // drawing a pill, and a later call puts the pill up once the state is hidden.
    if (state_ != NotchPresentationState::expanded && state_ != NotchPresentationState::retracting)
        state_ = NotchPresentationState::compactProgress;
    const QString name = !label.trimmed().isEmpty() ? label : QStringLiteral("Countdown");
    // A set onOpen is what marks a finished countdown: the click, the restored title and the test
    // for closing a card above all go by it, not by the idle state, which an ordinary countdown
    // can have too.
    timerPayload_ = TimerPayload{name, NotchTimerMode::countdown, WorkTimerState::idle, 0, [] {}, [] {}, std::move(onStop),
                                 std::move(onOpen)};
    if (state_ != NotchPresentationState::compactProgress)
        return;
    const Action open = weakly(&NotchPresentationCoordinator::openPendingTimerIfAvailable);
    // It is over, not idle: the pill says so, as its card and the tray menu do.
    updateCompact(NotchCompactModel{QStringLiteral("hourglass"), 0.15, kFinishedCountdownTitle, std::nullopt,
                                    QStringLiteral("Finished ") + name, 0, true, true},
                  false, open, open);
}

void NotchPresentationCoordinator::hideWorkTimerCompact(bool animated)
{
    if (underMeetingLock()) {
        meetingSkip(QStringLiteral("hideWorkTimerCompact"));
        return;
    }
    // Only the timer's own compact: a research, meeting or reminder compact is not the timers' to hide.
    if (currentKind_ != NotchCommandKind::workTimer && currentKind_ != NotchCommandKind::countdown)
        return;
    // Dropped even when the pill is left as it is below, so that neither a click nor
    // completeAndRetract brings back a timer that has ended.
    timerPayload_.reset();
    if (state_ == NotchPresentationState::expanded || state_ == NotchPresentationState::retracting)
        return;
    cancelPendingHiddenStateTransition();
    expandedPayload_.reset();
    state_ = NotchPresentationState::hidden;
    s_.compact->hide(0, animated);
}

void NotchPresentationCoordinator::openPendingTimerIfAvailable()
{
    if (!timerPayload_)
        return;
    // A finished countdown's pill opens its alert card, not a timer card.
    if (const Action open = timerPayload_->onOpen) {
        // Runs on a copy, so the callback may replace timerPayload_ while it is running. State and
        // pill are left as they are for the callback to deal with.
        open();
        return;
    }
    state_ = NotchPresentationState::expanded;
    s_.compact->hide(0, false);
    const std::optional<QRectF> source = s_.compact->currentFrame();
    std::weak_ptr<NotchPresentationCoordinator*> weak = self_;
    const TimerPayload& p = *timerPayload_;
    // Copied out, because ticks replace timerPayload_ while the card is open.
    const Action payloadStop = p.onStop;
    const Action onStop = [weak, payloadStop] {
        // The timer is stopped before the coordinator is looked up, so the stop still works if the
        // coordinator has gone, and its payload is dropped just afterwards.
        if (payloadStop)
            payloadStop();
        if (const auto self = weak.lock(); self && *self)
            (*self)->timerPayload_.reset();
    };
    // Closing the card keeps the payload. The kind is still a timer's, so the next tick may put
    // the pill back even before the 0.35 s are over.
    const Action onDidClose = [weak] {
        const auto self = weak.lock();
        if (!self || !*self)
            return;
        NotchPresentationCoordinator& c = **self;
        c.state_ = NotchPresentationState::retracting;
        c.s_.compact->hide(0.3, true);
        c.scheduleHiddenStateTransition(0.35);
    };
    if (s_.showTimerPanel) {
        s_.showTimerPanel(p.taskName, p.timerMode, p.state, p.elapsedSeconds, source, p.onPause, p.onResume, onStop, onDidClose);
        return;
    }
    // With no card to open, the closing steps run at once so that the state does not stay
    // expanded.
    onDidClose();
}

// Puts the pill of the stored timer or reminder back after a command or a meeting. timerPayload_
// must be set. The time shown is the one from the last stored update, and the next tick corrects
// it.
void NotchPresentationCoordinator::restoreTimerCompact()
{
    const TimerPayload& p = *timerPayload_;
    QString base;
    bool bare = false;
    // Sets the kind along with the title, because model() below takes the symbol from it and later
    // ticks are let through by it.
    switch (p.timerMode) {
    case NotchTimerMode::reminder:
        currentKind_ = NotchCommandKind::reminder;
        base = QStringLiteral("Reminder");
        bare = p.elapsedSeconds <= 0.5;
        break;
    case NotchTimerMode::countdown:
        currentKind_ = NotchCommandKind::countdown;
        // A finished countdown's pill (it opens the alert's card) says it is over.
        base = p.onOpen ? kFinishedCountdownTitle : QStringLiteral("Countdown");
        bare = p.state == WorkTimerState::idle;
        break;
    case NotchTimerMode::work:
        currentKind_ = NotchCommandKind::workTimer;
        base = QStringLiteral("Work Timer");
        break;
    }
    state_ = NotchPresentationState::compactProgress;
    // A countdown paused with time left gives "Countdown" and that time; an idle one gives the
    // base alone, which for a finished one is "Countdown Finished".
    const QString title = p.timerMode == NotchTimerMode::reminder
                              ? reminderTitle(p.elapsedSeconds, p.dueAt, Date::fromDateTime(s_.scheduler->clock().wallNow()))
                          : bare ? base
                                 : base + QLatin1Char(' ') + TimerDuration::formatDuration(p.elapsedSeconds);
    const QString hover = p.timerMode == NotchTimerMode::reminder ? QStringLiteral("Reminder: ") + p.taskName : p.taskName;
    updateCompact(model(0.4, title, std::nullopt, hover, wholeMilliseconds(p.elapsedSeconds), true), true,
                       weakly(&NotchPresentationCoordinator::openPendingTimerIfAvailable), nullptr);
}

void NotchPresentationCoordinator::say(const QString& words)
{
    if (s_.announce && !words.trimmed().isEmpty())
        s_.announce(words);
}

// --- Meetings ----------------------------------------------------------------------------------------------------

bool NotchPresentationCoordinator::meetingEligible() const
{
    // A running meeting comes before the timers and a due reminder: their compact gives way to it
    // (the timer card the user opened closes first), and they come back once it ends.
    const bool timerShows = (currentKind_ == NotchCommandKind::workTimer || currentKind_ == NotchCommandKind::countdown
                             || currentKind_ == NotchCommandKind::reminder)
                            && state_ != NotchPresentationState::expanded;
    // An AI command keeps the notch until its pill is hidden; a meeting call that comes before
    // then changes nothing.
    return currentKind_ == NotchCommandKind::meeting || state_ == NotchPresentationState::hidden || timerShows;
}

// Has to run before currentKind_ becomes meeting, since it returns at once after that. A
// reminder's payload is kept and marked to come back; a timer's is dropped, as its own ticks bring
// the pill back.
void NotchPresentationCoordinator::takeTheNotchForTheMeeting()
{
    if (currentKind_ == NotchCommandKind::meeting)
        return;
    if (timerPayload_ && timerPayload_->timerMode == NotchTimerMode::reminder)
        reminderAfterMeeting_ = true;
    else
        timerPayload_.reset();
}

void NotchPresentationCoordinator::restoreReminderAfterTheMeeting()
{
    // The mark is cleared whatever the answer, so a meeting gives one try. The kind must still be
    // meeting: if something else has taken the notch since, the reminder does not push it aside.
    if (!std::exchange(reminderAfterMeeting_, false) || currentKind_ != NotchCommandKind::meeting || !timerPayload_
        || timerPayload_->timerMode != NotchTimerMode::reminder)
        return;
    // The reminder may have been answered during the meeting.
    if (!(s_.hasActiveReminder && s_.hasActiveReminder())) {
        timerPayload_.reset();
        return;
    }
    restoreTimerCompact();
}

// The value -1 matches no real second or bucket, so the next meeting call draws the pill instead
// of taking it for a repeat.
void NotchPresentationCoordinator::resetMeetingRecord()
{
    lastMeetingRecordingSecond_ = -1;
    lastMeetingRecordingLabel_.reset();
    lastMeetingProgressBucket_ = -1;
    lastMeetingProgressText_.reset();
}

void NotchPresentationCoordinator::showMeetingRecordingCompact(double elapsedSeconds, double audioLevel, const QString& label)
{
    if (!meetingEligible())
        return;
    takeTheNotchForTheMeeting();
    cancelPendingHiddenStateTransition();
    meetingLocked_ = true;
    currentKind_ = NotchCommandKind::meeting;
    state_ = NotchPresentationState::compactProgress;
    const int second = static_cast<int>(std::floor(elapsedSeconds));
    // Ten steps of loudness are enough for the wave: 0.57 gives 5, and 1.0 would give 10 and is
    // held at 9.
    const int bucket = std::clamp(static_cast<int>(std::floor(audioLevel * 10)), 0, 9);
    // Level updates can come faster than the pill needs to change, so one with the same second,
    // label and step is not drawn. A pill that is no longer visible is drawn in spite of the
    // match.
    if (isCompactVisible() && second == lastMeetingRecordingSecond_ && lastMeetingRecordingLabel_ == label
        && bucket == lastMeetingProgressBucket_)
        return;
    updateCompact(model(std::clamp(audioLevel, 0.1, 0.95), label + QLatin1Char(' ') + TimerDuration::formatDuration(elapsedSeconds),
                             std::nullopt, label, wholeMilliseconds(elapsedSeconds)),
                       false, nullptr, nullptr);
    // Spoken when the label changes and not on each second. It also allows the end of the
    // recording to be said again.
    if (saidMeeting_ != label) {
        say(label + QLatin1Char(' ') + TimerDuration::formatDuration(elapsedSeconds));
        saidMeeting_ = label;
        saidMeetingStop_ = false;
    }
    lastMeetingRecordingSecond_ = second;
    lastMeetingRecordingLabel_ = label;
    lastMeetingProgressBucket_ = bucket;
    // Recording and processing share one bucket field on different scales, so each clears the
    // other's text or label. A bucket of 5 left from one cannot then pass for a repeat in the
    // other.
    lastMeetingProgressText_.reset();
}

void NotchPresentationCoordinator::showMeetingProcessingCompact(const QString& text, double progress)
{
    if (!meetingEligible())
        return;
    takeTheNotchForTheMeeting();
    cancelPendingHiddenStateTransition();
    meetingLocked_ = true;
    currentKind_ = NotchCommandKind::meeting;
    state_ = NotchPresentationState::compactProgress;
    const double q = std::clamp(progress, 0.0, 1.0);
    // Whole percent: 0.5 and 0.505 both give 50, so the second is not drawn again while the text
    // is the same.
    const int bucket = static_cast<int>(std::floor(q * 100));
    if (isCompactVisible() && lastMeetingProgressText_ == text && bucket == lastMeetingProgressBucket_)
        return;
    // The place for elapsed milliseconds carries progress here, in thousandths: 0.5 is passed as
    // 500.
    updateCompact(model(0.34, text, std::nullopt, std::nullopt, static_cast<qint64>(q * 1000)), false, nullptr, nullptr);
    // The recording's end is said as it goes into its last phase; the insight jobs a user asks
    // for later are shown where they were asked for.
    if (saidMeeting_ && !saidMeetingStop_) {
        say(text);
        saidMeetingStop_ = true;
    }
    lastMeetingProgressText_ = text;
    lastMeetingProgressBucket_ = bucket;
    lastMeetingRecordingSecond_ = -1;
    lastMeetingRecordingLabel_.reset();
}

void NotchPresentationCoordinator::showMeetingOutcomeCompact(const QString& text, bool isError,
                                                             std::optional<double> durationSeconds)
{
    if (!meetingEligible())
        return;
    cancelPendingHiddenStateTransition();
    // Released before the outcome is drawn, so a new command need not wait for it to leave.
    meetingLocked_ = false;
    currentKind_ = NotchCommandKind::meeting;
    state_ = NotchPresentationState::compactProgress;
    resetMeetingRecord();
    updateCompact(model(isError ? 0.12 : 0.26, text), true, nullptr, nullptr);
    // Spoken just when a recording was announced before, so the outcome of a job without one stays
    // silent.
    if (saidMeeting_)
        say(text);
    saidMeeting_.reset();
    saidMeetingStop_ = false;
    // Retracting starts now although the pill stays for the whole hold. Unless told otherwise an
    // error holds for 3 s and a success for 3.4 s, and the state is hidden 0.12 s later, at 3.52 s
    // for a success.
    state_ = NotchPresentationState::retracting;
    const double hold = durationSeconds.value_or(isError ? 3.0 : 3.4);
    s_.compact->hide(hold, true);
    scheduleHiddenStateTransition(hold + 0.12);
}

// Takes the meeting's pill down without an outcome. The step scheduled at the end is also what
// brings a waiting reminder back, so it is needed even when the hide is not animated.
void NotchPresentationCoordinator::hideMeetingCompact(bool animated)
{
    if (!meetingEligible())
        return;
    cancelPendingHiddenStateTransition();
    meetingLocked_ = false;
    expandedPayload_.reset();
    resetMeetingRecord();
    state_ = NotchPresentationState::retracting;
    s_.compact->hide(animated ? 0.12 : 0, animated);
    scheduleHiddenStateTransition(animated ? 0.18 : 0.05);
}

// --- The command hint banner -------------------------------------------------------------------------------------

void NotchPresentationCoordinator::showCommandHintBanner(const QString& text, double durationSeconds)
{
    // A banner passed in the services comes before the shared one.
    if (s_.banner)
        s_.banner->show(text, durationSeconds);
    else
        CommandHintBannerService::show(text, durationSeconds);
}

void NotchPresentationCoordinator::showCommandHintBannerWithAction(const QString& text, double durationSeconds,
                                                                   const QString& actionTitle, std::function<void()> action)
{
    // The shared banner is given the text alone: the hint then appears without its button, and the
    // action is dropped without being run.
    if (s_.banner)
        s_.banner->show(text, durationSeconds, actionTitle, std::move(action));
    else
        CommandHintBannerService::show(text, durationSeconds);
}

}  // namespace ploxen
