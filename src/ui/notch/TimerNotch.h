#pragma once

// The compact timer pill around the notch, as the timer presentation drives it: a countdown or
// the work timer with its time and three actions, or nothing.

#include "notes/timers/WorkTimerState.h"
#include "platform/Date.h"

#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class TimerNotch {
public:
    using Action = std::function<void()>;

    virtual ~TimerNotch() = default;
    // Shows or updates the countdown pill (a label, its state, the seconds left); while the
    // expanded timer card is open the values go to the card instead.
    virtual void showCountdownCompact(const std::optional<QString>& label, WorkTimerState state, double remainingSeconds,
                                      Action onPause, Action onResume, Action onStop) = 0;
    // A finished countdown whose alert waits for an answer: the pill says so ("Countdown Finished"), and
    // opening it calls `onOpen` (which shows the alert's own card) instead of opening a timer card,
    // which would show an idle timer; `onStop` dismisses it. An open timer card closes, unless it
    // shows a reminder.
    virtual void showFinishedCountdownCompact(const QString& label, Action onOpen, Action onStop) = 0;
    // The same for the work timer (its task and the seconds worked).
    virtual void showWorkTimerCompact(const QString& taskName, WorkTimerState state, double elapsedSeconds, Action onPause,
                                      Action onResume, Action onStop) = 0;
    // Hides a timer's pill; a reminder's stays.
    virtual void hideWorkTimerCompact(bool animated) = 0;
    // A due or coming reminder with a bell: its text, the seconds left and the moment it is due
    // (none: unknown), which a due one's pill says as its day and time; while the expanded card is
    // open it goes there (snooze as its pause, done as its stop).
    virtual void showReminderCompact(const QString& text, double remainingSeconds, std::optional<Date> dueAt, Action onSnooze,
                                     Action onDone) = 0;
    // Forgets the reminder shown, if a reminder is what shows, and hides it unless the card is open.
    virtual void hideReminderCompact(bool animated) = 0;
};

}  // namespace ploxen
