#include "app/shell/TimerPresentation.h"

#include "audio/SoundLoopService.h"
#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/WorkTimerEngine.h"
#include "platform/Log.h"
#include "ui/notch/TimerNotch.h"
#include "ui/timers/CountdownDuePopup.h"

#include <QPointer>

#include <algorithm>

namespace ploxen {

namespace {

const QString kDefaultCountdownLabel = QStringLiteral("Countdown");

template <typename T>
T* timerPresentationEngine(const std::function<T*()>& get)
{
    return get ? get() : nullptr;
}

}  // namespace

TimerPresentation::TimerPresentation(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    Q_ASSERT(s_.scheduler);
}

TimerPresentation::~TimerPresentation()
{
    pulse_.cancel();
}

void TimerPresentation::later(std::function<void()> work)
{
    QPointer<TimerPresentation> self(this);
    s_.scheduler->schedule(Duration::zero(), [self, work = std::move(work)] {
        if (self)
            work();
    });
}

void TimerPresentation::toast(const QString& message)
{
    if (s_.toast)
        s_.toast(message);
}

void TimerPresentation::silenceFinishedCountdown()
{
    // The countdown's own alarm only: a reminder's rings on until the reminder is answered.
    if (s_.sounds)
        s_.sounds->stopLoop(SoundLoopService::LoopOwner::countdownDue);
}

void TimerPresentation::observe(CountdownTimerEngine& countdown, WorkTimerEngine& work)
{
    // Engines tell every assignment of their state, each tick's included: only a change counts.
    connect(&countdown, &CountdownTimerEngine::stateChanged, this, &TimerPresentation::timerStateMayHaveChanged, Qt::QueuedConnection);
    connect(&work, &WorkTimerEngine::stateChanged, this, &TimerPresentation::timerStateMayHaveChanged, Qt::QueuedConnection);
    seenStates_ = {int(countdown.state()), int(work.state())};
    // At once, before the new account's own finished countdown (if any) is announced.
    connect(&countdown, &CountdownTimerEngine::lastCompletionTokenChanged, this, [this](const std::optional<QUuid>& token) {
        if (!token)
            putAwayWithItsAccount();
    });
}

void TimerPresentation::timerStateMayHaveChanged()
{
    const CountdownTimerEngine* countdown = timerPresentationEngine(s_.countdown);
    const WorkTimerEngine* work = timerPresentationEngine(s_.work);
    const std::pair<int, int> states{countdown ? int(countdown->state()) : -1, work ? int(work->state()) : -1};
    if (states == seenStates_)
        return;
    seenStates_ = states;
    refreshWorkTimerUI();
}

// --- The finished countdown's alert --------------------------------------------------------------

std::optional<QString> TimerPresentation::pendingCountdownCompletionLabel() const
{
    if (waiting_.isEmpty())
        return std::nullopt;
    return waiting_.last().label;
}

void TimerPresentation::clearCountdownCompletionAlert(bool hidePopup, bool silence)
{
    // The one its card, the notch and the menu show: the newest.
    if (!waiting_.isEmpty()) {
        answerWaiting(waiting_.last().token, hidePopup, silence);
        return;
    }
    if (hidePopup)
        hideCountdownPopup();
    if (silence)
        silenceFinishedCountdown();
}

void TimerPresentation::answerWaiting(const QUuid& token, bool hidePopup, bool silence)
{
    waiting_.removeIf([&](const Waiting& w) { return w.token == token; });
    // Answered: the next start of the application does not bring it back.
    if (CountdownTimerEngine* countdown = timerPresentationEngine(s_.countdown))
        countdown->answerCompletion(token);
    if (silence)
        silenceFinishedCountdown();
    if (!waiting_.isEmpty()) {
        // Another finished countdown still waits for its own answer: its card, with its alarm.
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⏱️"))
            .text(QStringLiteral("Another finished countdown still waits"))
            .kv(QStringLiteral("waiting"), qint64(waiting_.size()));
        showFinishedCard(true, DueAlertOpening::byItself);
        return;
    }
    if (hidePopup)
        hideCountdownPopup();
}

void TimerPresentation::putAwayWithItsAccount()
{
    if (waiting_.isEmpty())
        return;
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⏱️")).text(QStringLiteral("Finished countdown kept for the account that had it"));
    waiting_.clear();
    silenceFinishedCountdown();
    // Unless the next account's own waiting one is up by then: it takes the same card.
    later([this] {
        if (s_.popup && waiting_.isEmpty())
            s_.popup->hide();
    });
    refreshWorkTimerUI();
}

void TimerPresentation::answerCard(const std::optional<QUuid>& token, bool hidePopup)
{
    if (!token) {
        clearCountdownCompletionAlert(hidePopup, true);
        refreshWorkTimerUI();
        return;
    }
    if (std::any_of(waiting_.cbegin(), waiting_.cend(), [&](const Waiting& w) { return w.token == *token; })) {
        answerWaiting(*token, hidePopup, true);
        refreshWorkTimerUI();
        return;
    }
    // The card of one an account change put away, answered as it went: the answer is the
    // account's that had it, and changes nothing of what waits now.
    if (CountdownTimerEngine* engine = timerPresentationEngine(s_.countdown))
        engine->answerCompletion(*token);
}

void TimerPresentation::hideCountdownPopup()
{
    later([this] {
        if (s_.popup)
            s_.popup->hide();
    });
}

void TimerPresentation::presentCountdownCompletionAlert(bool playSound)
{
    const CountdownTimerEngine* countdown = timerPresentationEngine(s_.countdown);
    bool announced = false;
    for (const WaitingCountdownCompletion& completion : countdown ? countdown->waitingCompletions() : QList<WaitingCountdownCompletion>()) {
        if (handled_.contains(completion.token))
            continue;
        handled_.insert(completion.token);
        const QString label = completion.label.value_or(QString()).trimmed();
        waiting_.append(Waiting{completion.token, label.isEmpty() ? kDefaultCountdownLabel : label});
        announced = true;
    }
    // The newest takes the card, the others waiting behind it. One left unanswered by an earlier
    // run comes back ringing, as it rang before: it waits for its answer, whatever ended the run.
    if (announced)
        showFinishedCard(playSound, DueAlertOpening::byItself);
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⏱️")).text(QStringLiteral("Countdown completed - refreshing notch UI"));
    refreshWorkTimerUI();
}

void TimerPresentation::showPendingCountdownAlert()
{
    if (waiting_.isEmpty())
        return;
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⏱️")).text(QStringLiteral("Finished countdown shown again"));
    // Silent: the user came to it; its alarm rang when it finished. Chosen by the user, it takes
    // the keyboard, so that its keys (Escape, Tab to its buttons) answer it at once.
    showFinishedCard(false, DueAlertOpening::byTheUser);
}

void TimerPresentation::showFinishedCard(bool playSound, DueAlertOpening opening)
{
    later([this, playSound, opening] {
        // The newest waiting at that moment; none left, nothing to show.
        if (!s_.popup || waiting_.isEmpty())
            return;
        QPointer<TimerPresentation> self(this);
        // The completion the card is of: its answer is that one's, whoever is signed in by then.
        const std::optional<QUuid> token = waiting_.last().token;
        s_.popup->showDueAlert(
            waiting_.last().label, playSound, opening,
            [self] {
                if (self)
                    self->silenceFinishedCountdown();
            },
            [self, token] {
                if (self)
                    self->answerCard(token, true);
            },
            [self, token](AlertCardDeparture departure) {
                if (!self)
                    return;
                // Escape on the card the user turned to closes it as its close button does: the
                // finished countdown is over. Every other way it goes (a press elsewhere, on
                // another of our cards too; an Escape meant for another window; the window
                // manager; a panel over it) is no answer: silenced, it stays pending at the notch
                // and in the menu, where choosing it shows this card again.
                const bool answered = departure == AlertCardDeparture::escape;
                LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⏱️"))
                    .text(QStringLiteral("Countdown alert put away without an answer"))
                    .kv(QStringLiteral("way"), toString(departure))
                    .kv(QStringLiteral("pending"), answered ? "no" : "yes");
                if (answered) {
                    self->answerCard(token, false);
                    return;
                }
                self->silenceFinishedCountdown();
                self->refreshWorkTimerUI();
            });
    });
}

// --- The pulse -----------------------------------------------------------------------------------

bool TimerPresentation::shouldRunWorkTimerPulseTimer() const
{
    if (!waiting_.isEmpty())
        return true;
    const CountdownTimerEngine* countdown = timerPresentationEngine(s_.countdown);
    if (countdown && countdown->activeSnapshot() && countdown->state() != CountdownTimerState::idle)
        return true;
    const WorkTimerEngine* work = timerPresentationEngine(s_.work);
    return work && work->activeSnapshot() && work->state() != WorkTimerState::idle;
}

void TimerPresentation::startWorkTimerPulseTimer()
{
    if (pulse_.isValid() || !shouldRunWorkTimerPulseTimer())
        return;
    schedulePulse();
}

void TimerPresentation::updateWorkTimerPulseTimerState()
{
    if (!shouldRunWorkTimerPulseTimer()) {
        pulse_.cancel();
        pulse_ = TimerHandle();
        return;
    }
    if (!pulse_.isValid())
        schedulePulse();
}

void TimerPresentation::schedulePulse()
{
    QPointer<TimerPresentation> self(this);
    pulse_ = s_.scheduler->schedule(kPulseInterval, [self] {
        if (!self)
            return;
        // Repeats: the next beat is due a second after this one, unless this refresh ends it.
        self->pulse_ = TimerHandle();
        self->schedulePulse();
        self->refreshWorkTimerUI();
    });
}

// --- The refresh ---------------------------------------------------------------------------------

void TimerPresentation::refreshWorkTimerUI()
{
    if (s_.updateMenuItems)
        s_.updateMenuItems();
    updateWorkTimerPulseTimerState();
    later([this] { updateNotch(); });
}

void TimerPresentation::updateNotch()
{
    TimerNotch* notch = s_.notch;
    if (!notch)
        return;
    if ((s_.workTimerEnabled && !s_.workTimerEnabled()) || (s_.isRecording && s_.isRecording())) {
        notch->hideWorkTimerCompact(true);
        return;
    }
    QPointer<TimerPresentation> self(this);
    const auto now = [self] { return self && self->s_.now ? self->s_.now() : Date(); };
    CountdownTimerEngine* countdown = timerPresentationEngine(s_.countdown);
    if (countdown && countdown->activeSnapshot() && countdown->state() != CountdownTimerState::idle) {
        const auto act = [self](auto action) {
            return [self, action] {
                if (!self)
                    return;
                if (CountdownTimerEngine* engine = timerPresentationEngine(self->s_.countdown))
                    self->toast(action(*engine));
                self->refreshWorkTimerUI();
            };
        };
        notch->showCountdownCompact(
            countdown->activeSnapshot()->label,
            countdown->state() == CountdownTimerState::paused ? WorkTimerState::paused : WorkTimerState::running,
            countdown->remainingSeconds(), act([now](CountdownTimerEngine& e) { return e.pause(now()).message; }),
            act([now](CountdownTimerEngine& e) { return e.resume(now()).message; }), [self] {
                if (!self)
                    return;
                // The running countdown's own stop: a finished one waiting beside it waits on for
                // its own answer, its alarm with it.
                CountdownTimerEngine* engine = timerPresentationEngine(self->s_.countdown);
                const QString message = engine ? engine->stop().message : QStringLiteral("No active countdown");
                self->toast(message);
                self->refreshWorkTimerUI();
            });
        return;
    }
    if (!waiting_.isEmpty()) {
        notch->showFinishedCountdownCompact(waiting_.last().label, [self] {
            if (self)
                self->showPendingCountdownAlert();
        }, [self] {
            if (!self)
                return;
            self->clearCountdownCompletionAlert(true, true);
            self->toast(QStringLiteral("Countdown alert dismissed"));
            self->refreshWorkTimerUI();
        });
        return;
    }
    WorkTimerEngine* work = timerPresentationEngine(s_.work);
    if (work && work->activeSnapshot() && work->state() != WorkTimerState::idle) {
        const auto act = [self](auto action) {
            return [self, action] {
                if (!self)
                    return;
                if (WorkTimerEngine* engine = timerPresentationEngine(self->s_.work))
                    self->toast(action(*engine));
                self->refreshWorkTimerUI();
            };
        };
        notch->showWorkTimerCompact(
            work->activeSnapshot()->taskName, work->state(), work->elapsedSeconds(),
            act([now](WorkTimerEngine& e) { return e.pause(now()).message; }),
            act([now](WorkTimerEngine& e) { return e.resume(now()).message; }), [self, now] {
                if (!self)
                    return;
                // The work timer's own stop: a finished countdown waits on for its own answer.
                WorkTimerEngine* engine = timerPresentationEngine(self->s_.work);
                const QString message = engine ? engine->stop(now()).message : QStringLiteral("No active timer");
                self->toast(message);
                self->refreshWorkTimerUI();
            });
        return;
    }
    notch->hideWorkTimerCompact(true);
}

}  // namespace ploxen
