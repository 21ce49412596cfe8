#include "app/shell/WorkTimerMenu.h"

#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/TimerDuration.h"
#include "notes/timers/WorkTimerEngine.h"

namespace ploxen {

namespace {

const QString kNoActiveTimer = QStringLiteral("No active timer");
const QString kPauseTimer = QStringLiteral("Pause Timer");
const QString kResumeTimer = QStringLiteral("Resume Timer");

template <typename T>
T* engine(const std::function<T*()>& get)
{
    return get ? get() : nullptr;
}

std::optional<QString> pendingLabel(const WorkTimerMenu::Services& s)
{
    return s.pendingCountdownAlertLabel ? s.pendingCountdownAlertLabel() : std::nullopt;
}

void callIfSet(const std::function<void()>& f)
{
    if (f)
        f();
}

}  // namespace

WorkTimerMenu::WorkTimerMenu(Services services) : s_(std::move(services)) {}

WorkTimerMenuState WorkTimerMenu::menuState() const
{
    if (const auto label = pendingLabel(s_))
        return {QStringLiteral("Timer: Finished (") + *label + QLatin1Char(')'), kPauseTimer, false, true, true};
    const CountdownTimerEngine* countdown = engine(s_.countdown);
    if (countdown && countdown->state() != CountdownTimerState::idle) {
        QString label = countdown->activeSnapshot() && countdown->activeSnapshot()->label
                            ? countdown->activeSnapshot()->label->trimmed()
                            : QString();
        if (label.isEmpty())
            label = QStringLiteral("Countdown");
        return {QStringLiteral("Timer: ") + label + QLatin1Char(' ') + TimerDuration::formatDuration(countdown->remainingSeconds()),
                countdown->state() == CountdownTimerState::running ? kPauseTimer : kResumeTimer, true, true};
    }
    const WorkTimerEngine* work = engine(s_.work);
    if (!work || work->state() == WorkTimerState::idle)
        return {QStringLiteral("Work Timer: Inactive"), kPauseTimer, false, false};
    const QString task = work->activeSnapshot() ? work->activeSnapshot()->taskName : QStringLiteral("Work");
    if (work->state() == WorkTimerState::running)
        return {QStringLiteral("Work Timer: ") + task + QLatin1Char(' ') + TimerDuration::formatDuration(work->elapsedSeconds()),
                kPauseTimer, true, true};
    return {QStringLiteral("Work Timer: ") + task + QStringLiteral(" (Paused)"), kResumeTimer, true, true};
}

void WorkTimerMenu::togglePauseResume()
{
    QString message = kNoActiveTimer;
    CountdownTimerEngine* countdown = engine(s_.countdown);
    WorkTimerEngine* work = engine(s_.work);
    if (countdown && countdown->state() == CountdownTimerState::running)
        message = countdown->pause(s_.now()).message;
    else if (countdown && countdown->state() == CountdownTimerState::paused)
        message = countdown->resume(s_.now()).message;
    else if (work && work->state() == WorkTimerState::running)
        message = work->pause(s_.now()).message;
    else if (work && work->state() == WorkTimerState::paused)
        message = work->resume(s_.now()).message;
    if (s_.toast)
        s_.toast(message);
    callIfSet(s_.refresh);
}

void WorkTimerMenu::showFinishedCountdown()
{
    if (pendingLabel(s_))
        callIfSet(s_.showPendingCountdownAlert);
}

void WorkTimerMenu::stop()
{
    callIfSet(s_.stopAlarms);
    // The finished countdown its line shows is answered (another waiting takes its place and line).
    // One Stop, one timer: answering the finished countdown is the whole of it, and a timer
    // running beside it runs on for its own Stop.
    std::optional<QString> stopped;
    CountdownTimerEngine* countdown = engine(s_.countdown);
    WorkTimerEngine* work = engine(s_.work);
    if (pendingLabel(s_)) {
        callIfSet(s_.clearPendingCountdownAlert);
        stopped = QStringLiteral("Countdown alert dismissed");
    } else if (countdown && countdown->state() != CountdownTimerState::idle)
        stopped = countdown->stop().message;
    else if (work && work->state() != WorkTimerState::idle)
        stopped = work->stop(s_.now()).message;
    const QString message = stopped.value_or(kNoActiveTimer);
    if (s_.toast)
        s_.toast(message);
    callIfSet(s_.refresh);
}

}  // namespace ploxen
