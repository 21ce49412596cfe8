#include "ui/timers/NotchTimerPanelViewModel.h"

#include "notes/timers/TimerDuration.h"

#include <QVariantMap>

namespace ploxen {

namespace {

// A reminder this close to its time is due.
constexpr double kReminderDueThresholdSeconds = 0.5;

QVariantMap notchTimerButton(const QString& title, const QString& symbol, const QString& tint, const QString& action)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("tint"), tint},
            {QStringLiteral("action"), action}};
}

void callIfSet(const std::function<void()>& action)
{
    if (action)
        action();
}

}  // namespace

void NotchTimerPanelViewModel::setContent(const QString& taskName, NotchTimerMode mode, WorkTimerState state,
                                          double elapsedSeconds, Action onPause, Action onResume, Action onStop)
{
    taskName_ = taskName;
    mode_ = mode;
    state_ = state;
    elapsedSeconds_ = elapsedSeconds;
    onPause_ = std::move(onPause);
    onResume_ = std::move(onResume);
    onStop_ = std::move(onStop);
    Q_EMIT contentChanged();
}

QString NotchTimerPanelViewModel::title() const
{
    switch (mode_) {
    case NotchTimerMode::work:
        return QStringLiteral("Work Timer");
    case NotchTimerMode::countdown:
        return QStringLiteral("Countdown Timer");
    case NotchTimerMode::reminder:
        break;
    }
    return QStringLiteral("Reminder");
}

bool NotchTimerPanelViewModel::showsTimeIsUp() const
{
    return mode_ == NotchTimerMode::reminder && elapsedSeconds_ <= kReminderDueThresholdSeconds;
}

QString NotchTimerPanelViewModel::dueDetailText() const
{
    const QString text = taskName_.trimmed();
    return text.isEmpty() ? QStringLiteral("Reminder is due.") : QStringLiteral("Reminder: ") + text;
}

QString NotchTimerPanelViewModel::timeText() const
{
    return TimerDuration::formatDuration(elapsedSeconds_);
}

QString NotchTimerPanelViewModel::stateLabel() const
{
    switch (state_) {
    case WorkTimerState::running:
        return QStringLiteral("Running");
    case WorkTimerState::paused:
        return QStringLiteral("Paused");
    case WorkTimerState::idle:
        break;
    }
    return QStringLiteral("Idle");
}

QVariantList NotchTimerPanelViewModel::buttons() const
{
    if (mode_ == NotchTimerMode::reminder)
        return {notchTimerButton(QStringLiteral("Snooze 10m"), QStringLiteral("clock.arrow.circlepath"), QStringLiteral("blue"),
                                 QStringLiteral("snooze")),
                notchTimerButton(QStringLiteral("Done"), QStringLiteral("checkmark.circle.fill"), QStringLiteral("green"),
                                 QStringLiteral("done"))};
    const QVariantMap stop = notchTimerButton(mode_ == NotchTimerMode::countdown ? QStringLiteral("Cancel") : QStringLiteral("Stop"),
                                              QStringLiteral("stop.fill"), QStringLiteral("red"), QStringLiteral("stop"));
    switch (state_) {
    case WorkTimerState::running:
        return {notchTimerButton(QStringLiteral("Pause"), QStringLiteral("pause.fill"), QStringLiteral("blue"), QStringLiteral("pause")),
                stop};
    case WorkTimerState::paused:
        return {notchTimerButton(QStringLiteral("Resume"), QStringLiteral("play.fill"), QStringLiteral("green"), QStringLiteral("resume")),
                stop};
    case WorkTimerState::idle:
        break;
    }
    return {stop};
}

void NotchTimerPanelViewModel::trigger(const QString& action)
{
    // Copies: an action may replace this model's content or close the card that owns it.
    const Action onPause = onPause_;
    const Action onResume = onResume_;
    const Action onStop = onStop_;
    const Action onClose = onClose_;
    if (action == QLatin1String("pause")) {
        callIfSet(onPause);
    } else if (action == QLatin1String("resume")) {
        callIfSet(onResume);
    } else if (action == QLatin1String("snooze")) {
        callIfSet(onPause);
        callIfSet(onClose);
    } else if (action == QLatin1String("stop") || action == QLatin1String("done")) {
        callIfSet(onStop);
        callIfSet(onClose);
    } else if (action == QLatin1String("close")) {
        callIfSet(onClose);
    }
}

}  // namespace ploxen
