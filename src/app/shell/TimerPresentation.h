#pragma once

// Ties the two timers to what the user sees outside the main window: the tray menu's timer
// entries, the timer pill at the notch and the countdown-finished card. One refresh brings them up
// to date; a one-second pulse repeats it while a timer runs or a finished countdown waits for an
// answer; every timer action refreshes after acting. A finished countdown is announced once per
// completion token; answered on its card (Done, its close button, Escape on the card holding the
// keyboard) its alert ends, while a card put away any other way (a press elsewhere, an Escape in
// another application, the window manager's close, a panel over it) leaves it pending at the
// notch and in the menu, where choosing it shows that card again, with the keyboard. Unanswered, it
// also waits across the end of the process: the countdown engine keeps it, and the next start
// announces it as one that finished while the application was closed. It also belongs to the
// account that had it: another account signing in (or nobody) puts it away, and it is back when
// its account signs in again; an answer is always that account's. Each finished countdown waits
// for its own answer: one that finishes while another waits takes the card, with its alarm, and
// the other comes back on it, ringing, once that one is answered; stopping a timer at the notch
// answers none of them. Main thread only.

#include "notes/timers/TimerPresentationService.h"
#include "platform/Date.h"
#include "platform/Scheduler.h"
#include "ui/timers/CountdownDuePopup.h"

#include <QObject>
#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class CountdownTimerEngine;
class SoundLoopService;
class TimerNotch;
class WorkTimerEngine;

class TimerPresentation final : public QObject, public TimerPresentationService {
    Q_OBJECT
public:
    static constexpr Duration kPulseInterval = std::chrono::seconds(1);

    struct Services {
        // The engines; either may be missing.
        std::function<CountdownTimerEngine*()> countdown;
        std::function<WorkTimerEngine*()> work;
        Scheduler* scheduler = nullptr;
        std::function<Date()> now;
        // May be absent: nothing is shown there.
        CountdownDuePopup* popup = nullptr;
        TimerNotch* notch = nullptr;
        SoundLoopService* sounds = nullptr;
        // A short text on the recording pill.
        std::function<void(const QString& message)> toast;
        std::function<bool()> isRecording;
        // The "enableWorkTimer" preference: off, the notch shows no timer (the menu still does).
        std::function<bool()> workTimerEnabled;
        // Writes the tray menu's timer entries.
        std::function<void()> updateMenuItems;
    };

    explicit TimerPresentation(Services services, QObject* parent = nullptr);
    ~TimerPresentation() override;

    void startWorkTimerPulseTimer() override;
    void refreshWorkTimerUI() override;
    void presentCountdownCompletionAlert(bool playSound) override;
    void hideCountdownPopup() override;
    void clearCountdownCompletionAlert(bool hidePopup, bool silence) override;
    void showPendingCountdownAlert() override;
    // The newest finished countdown waiting for its answer: the one its card, the notch and the
    // menu show.
    std::optional<QString> pendingCountdownCompletionLabel() const override;
    // How many finished countdowns wait for their answers.
    int waitingCountdownCount() const { return int(waiting_.size()); }

    // Refreshes, after the call that made it, whenever a timer starts, pauses, resumes or ends
    // anywhere (the work timer page, the assistant), not only through the actions here.
    void observe(CountdownTimerEngine& countdown, WorkTimerEngine& work);

    bool shouldRunWorkTimerPulseTimer() const;
    bool isPulseRunning() const { return pulse_.isValid(); }

private:
    void updateWorkTimerPulseTimerState();
    void schedulePulse();
    void updateNotch();
    // The finished countdown's card, with the pending label (after the current call returns).
    void showFinishedCard(bool playSound, DueAlertOpening opening);
    // The account changed: the alert waiting goes with the account that had it (its engine keeps
    // it there), off the notch, out of the menu, its card put away and silenced.
    void putAwayWithItsAccount();
    // The card of the completion `token` was answered (Done, its close button, Escape on it).
    void answerCard(const std::optional<QUuid>& token, bool hidePopup);
    // The waiting finished countdown `token` is answered: the engine forgets it, and the next one
    // still waiting takes the card, with its alarm (else the card goes, when `hidePopup`).
    void answerWaiting(const QUuid& token, bool hidePopup, bool silence);
    void silenceFinishedCountdown();
    // Runs `work` after the current call returns, unless this object is gone by then.
    void later(std::function<void()> work);
    void toast(const QString& message);
    void timerStateMayHaveChanged();

    struct Waiting {
        QUuid token;
        QString label;
    };
    Services s_;
    // The finished countdowns of the current account announced and not answered, oldest first.
    QList<Waiting> waiting_;
    // Every completion announced: none is announced twice.
    QSet<QUuid> handled_;
    TimerHandle pulse_;
    // The timers' states at the last look (countdown, work timer).
    std::pair<int, int> seenStates_{-1, -1};
};

}  // namespace ploxen
