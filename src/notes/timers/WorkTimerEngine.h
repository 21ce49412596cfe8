#pragma once

// The single work timer of the signed-in account: a stopwatch for one named task that can be
// paused and resumed any number of times and, when stopped, becomes a finished WorkTimerSession
// in the account's list. The timer is kept in the settings store as a WorkTimerSnapshot, so it
// survives a restart and follows the account.

#include "settings/AccountDataScope.h"
#include "records/TimerRecords.h"
#include "platform/Date.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "notes/timers/WorkTimerState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class SettingsStore;

struct WorkTimerActionOutcome {
    bool didChange = false;
    QString message;
    // Only in the outcome of a successful stop.
    std::optional<WorkTimerSession> session;
};

// Lives on the main thread for the whole process; the application owns the one instance.
class WorkTimerEngine final : public QObject {
    Q_OBJECT
public:
    struct Services {
        SettingsStore* settings = nullptr;
        // Whose timer is current; its change notification makes the engine reload.
        AccountDataScope* accountScope = nullptr;
        // The tick and the current time.
        Scheduler* scheduler = nullptr;
        // The timer-started sound; may be empty.
        std::function<void()> playTimerStarted;
    };

    // Restores the store's work timer of the current account, running or paused.
    explicit WorkTimerEngine(Services services, QObject* parent = nullptr);
    ~WorkTimerEngine() override;

    WorkTimerState state() const { return state_; }
    const std::optional<WorkTimerSnapshot>& activeSnapshot() const { return activeSnapshot_; }
    // Working time as last recomputed (by the last tick or action), never negative; 0 when idle.
    double elapsedSeconds() const { return elapsedSeconds_; }
    bool isTicking() const { return tick_.isValid(); }

    // Names are trimmed; an empty task, project or category gets its default. A timer that
    // already exists, running or paused, is never replaced.
    WorkTimerActionOutcome start(const QString& taskName, const std::optional<QString>& projectName,
                                 const std::optional<QString>& categoryName, Date now);
    WorkTimerActionOutcome pause(Date now);
    WorkTimerActionOutcome resume(Date now);
    // Hands the finished session to the store, first in the account's list.
    WorkTimerActionOutcome stop(Date now);
    // The task name and the working time at `now`; paused or running reads the same.
    QString statusMessage(Date now) const;
    // What a start, pause, resume and stop that changed the timer say.
    static QString startedMessage(const QString& taskName) { return QStringLiteral("Timer started: ") + taskName; }
    static inline const QString pausedMessage = QStringLiteral("Timer paused");
    static inline const QString resumedMessage = QStringLiteral("Timer resumed");
    static QString stoppedMessage(const QString& taskName) { return QStringLiteral("Timer stopped: ") + taskName; }

Q_SIGNALS:
    // Each fires once per assignment of its value, also when the value did not change.
    void stateChanged(ploxen::WorkTimerState state);
    void activeSnapshotChanged(const std::optional<ploxen::WorkTimerSnapshot>& snapshot);
    void elapsedSecondsChanged(double elapsedSeconds);

private:
    Date currentTime() const;
    void recalculate(Date now);
    void updateTickingState();
    void startTicking();
    void replaceAccountSnapshot();
    // Keeps the snapshot in memory and hands it to the store.
    void storeSnapshot(const WorkTimerSnapshot& snapshot);

    void setState(WorkTimerState state);
    void setActiveSnapshot(std::optional<WorkTimerSnapshot> snapshot);
    void setElapsedSeconds(double seconds);

    Services services_;
    WorkTimerState state_ = WorkTimerState::idle;
    std::optional<WorkTimerSnapshot> activeSnapshot_;
    double elapsedSeconds_ = 0;
    TimerHandle tick_;
    NotificationCenter::Token accountObserver_;
    AccountDataLease accountLease_;
};

}  // namespace ploxen
