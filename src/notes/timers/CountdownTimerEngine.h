#pragma once

// The single countdown of the signed-in account: start, pause, resume, stop and status, a
// one-second tick while it runs, and the announcement of its end. The countdown is kept in the
// settings store as a CountdownTimerSnapshot, so it survives a restart and follows the account;
// once it has finished it is kept there among the finished countdowns until its own alert is
// answered (answerCompletion), so that an alert left waiting is announced again after any ending
// of the process, as one that finished while the application was closed is. A countdown started
// and finished while an earlier one waits waits beside it: each for its own answer.

#include "settings/AccountDataScope.h"
#include "records/TimerRecords.h"
#include "platform/Date.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "notes/timers/CountdownTimerState.h"

#include <QObject>
#include <QString>
#include <QList>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

namespace ploxen {

class SettingsStore;

// A finished countdown whose alert waits for the user's answer.
struct WaitingCountdownCompletion {
    QUuid token;
    std::optional<QString> label;
    // Restored from the store (it finished in an earlier run, or before an account change): its
    // alarm rang then.
    bool restored = false;
};

struct CountdownTimerActionOutcome {
    bool didChange = false;
    QString message;

    friend bool operator==(const CountdownTimerActionOutcome&, const CountdownTimerActionOutcome&) = default;
};

// Lives on the main thread for the whole process; the application owns the one instance.
class CountdownTimerEngine final : public QObject {
    Q_OBJECT
public:
    struct Services {
        SettingsStore* settings = nullptr;
        // Whose countdown is current; its change notification makes the engine reload.
        AccountDataScope* accountScope = nullptr;
        // Where countdownTimerCompleted is posted.
        NotificationCenter* notifications = nullptr;
        // The tick and the current time.
        Scheduler* scheduler = nullptr;
        // The timer-started sound; may be empty.
        std::function<void()> playTimerStarted;
    };

    // Restores the store's countdown of the current account; one whose end passed while the
    // application was closed completes here (see lastCompletionToken), and a finished one whose
    // alert was not answered comes back as that completion (lastCompletionRestored). An account
    // that becomes current later (the session restored at launch, a switch) brings its own back
    // the same way, announced with countdownTimerCompleted.
    explicit CountdownTimerEngine(Services services, QObject* parent = nullptr);
    ~CountdownTimerEngine() override;

    CountdownTimerState state() const { return state_; }
    const std::optional<CountdownTimerSnapshot>& activeSnapshot() const { return activeSnapshot_; }
    // As last recomputed (by the last tick or action), never negative; 0 when idle.
    double remainingSeconds() const { return remainingSeconds_; }
    // Set anew at every completion (and for a finished countdown restored unanswered, at creation
    // or with its account), cleared by an account switch; memory only.
    const std::optional<QUuid>& lastCompletionToken() const { return lastCompletionToken_; }
    const std::optional<QString>& lastCompletionLabel() const { return lastCompletionLabel_; }
    // The last completion is a finished countdown restored from the store, unanswered: its alarm
    // rang when it finished.
    bool lastCompletionRestored() const { return lastCompletionRestored_; }
    // Every finished countdown of the current account whose alert waits for its answer, oldest
    // first (the last completion last); each announced with countdownTimerCompleted.
    QList<WaitingCountdownCompletion> waitingCompletions() const;
    bool isTicking() const { return tick_.isValid(); }

    // A duration that is not a finite number greater than 0 is refused. A countdown already
    // running or paused is replaced without completing; the message then says so, with the time
    // it had left.
    CountdownTimerActionOutcome start(double seconds, const std::optional<QString>& label, Date now);
    CountdownTimerActionOutcome pause(Date now);
    CountdownTimerActionOutcome resume(Date now);
    CountdownTimerActionOutcome stop();
    // The user answered the alert of the completion `token`: its finished countdown is no longer
    // kept for the next start, in the account it belongs to. That is the current account's for a
    // waiting completion; for one an account change put away (its card answered as it went), the
    // account that had it. Any other token changes nothing, and the others wait on.
    void answerCompletion(const QUuid& token);
    QString statusMessage() const;

Q_SIGNALS:
    // Each fires once per assignment of its value, also when the value did not change.
    void stateChanged(ploxen::CountdownTimerState state);
    void activeSnapshotChanged(const std::optional<ploxen::CountdownTimerSnapshot>& snapshot);
    void remainingSecondsChanged(double remainingSeconds);
    void lastCompletionTokenChanged(const std::optional<QUuid>& token);
    void lastCompletionLabelChanged(const std::optional<QString>& label);

private:
    Date currentTime() const;
    void recalculate(Date now);
    void updateTickingState();
    void startTicking();
    void tickFired();
    void completeCountdown(std::optional<QString> label);
    // Sets a new completion token and the label for the finished `snapshot`, which waits.
    void announceCompletion(const CountdownTimerSnapshot& snapshot, bool restored);
    // Keeps the waiting finished countdowns in the store.
    void storeWaiting();
    void replaceAccountSnapshot();
    // Keeps the snapshot in memory and hands it to the store.
    void storeSnapshot(const CountdownTimerSnapshot& snapshot);

    void setState(CountdownTimerState state);
    void setActiveSnapshot(std::optional<CountdownTimerSnapshot> snapshot);
    void setRemainingSeconds(double seconds);

    Services services_;
    CountdownTimerState state_ = CountdownTimerState::idle;
    std::optional<CountdownTimerSnapshot> activeSnapshot_;
    double remainingSeconds_ = 0;
    std::optional<QUuid> lastCompletionToken_;
    std::optional<QString> lastCompletionLabel_;
    bool lastCompletionRestored_ = false;
    TimerHandle tick_;
    NotificationCenter::Token accountObserver_;
    AccountDataLease accountLease_;
    struct Waiting {
        WaitingCountdownCompletion completion;
        CountdownTimerSnapshot snapshot;
    };
    // The current account's finished countdowns waiting for their answers, oldest first.
    QList<Waiting> waiting_;
    // The completions the last account change put away: their countdowns, and the account they
    // belong to.
    struct PutAway {
        QUuid token;
        QUuid snapshotId;
        AccountDataLease lease;
    };
    QList<PutAway> putAway_;
};

}  // namespace ploxen
