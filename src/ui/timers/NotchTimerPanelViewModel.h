#pragma once

// What the timer card under the notch shows: the work timer, a countdown or a reminder, with its
// name, time and state, and the buttons that act on it. The caller supplies pause, resume and stop;
// the controller supplies close. Pause and resume leave the card open; every other button closes
// it after its action. Main thread only.

#include "notes/timers/WorkTimerState.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace ploxen {

enum class NotchTimerMode { work, countdown, reminder };

class NotchTimerPanelViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString taskName READ taskName NOTIFY contentChanged)
    // "Work Timer", "Countdown Timer" or "Reminder".
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    // A due reminder shows "Time Is Up" and its detail instead of a time.
    Q_PROPERTY(bool showsTimeIsUp READ showsTimeIsUp NOTIFY contentChanged)
    Q_PROPERTY(QString dueDetailText READ dueDetailText NOTIFY contentChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY contentChanged)
    // "Running", "Paused" or "Idle".
    Q_PROPERTY(QString stateLabel READ stateLabel NOTIFY contentChanged)
    // The buttons in order: {title, symbol, tint ("blue", "green" or "red"), action}.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY contentChanged)

public:
    using Action = std::function<void()>;

    explicit NotchTimerPanelViewModel(QObject* parent = nullptr) : QObject(parent) {}

    // Sets the four shown values and the caller's three actions at once.
    void setContent(const QString& taskName, NotchTimerMode mode, WorkTimerState state, double elapsedSeconds, Action onPause,
                    Action onResume, Action onStop);
    void setOnClose(Action onClose) { onClose_ = std::move(onClose); }

    QString taskName() const { return taskName_; }
    NotchTimerMode timerMode() const { return mode_; }
    WorkTimerState timerState() const { return state_; }
    double elapsedSeconds() const { return elapsedSeconds_; }
    QString title() const;
    bool showsTimeIsUp() const;
    QString dueDetailText() const;
    QString timeText() const;
    QString stateLabel() const;
    QVariantList buttons() const;

    // A button of `buttons` or the close button ("close").
    Q_INVOKABLE void trigger(const QString& action);

Q_SIGNALS:
    void contentChanged();

private:
    QString taskName_;
    NotchTimerMode mode_ = NotchTimerMode::work;
    WorkTimerState state_ = WorkTimerState::idle;
    double elapsedSeconds_ = 0;
    Action onPause_;
    Action onResume_;
    Action onStop_;
    Action onClose_;
};

}  // namespace ploxen
