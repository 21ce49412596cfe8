#pragma once

// The spoken time commands that intent detection reads from a finished transcript, as the time
// command coordinator carries them out: a countdown, a reminder, or a timer action. Plain values,
// compared field by field.

#include "records/ReminderEntry.h"
#include "platform/Date.h"

#include <QString>

#include <optional>
#include <utility>

namespace ploxen {

// "Set a timer for five minutes": a countdown of `seconds`, optionally labelled.
struct CountdownTimerIntent {
    double seconds = 0;
    std::optional<QString> label {};

    friend bool operator==(const CountdownTimerIntent&, const CountdownTimerIntent&) = default;
};

// "Remind me in ten minutes to stretch": the wording, the moment it is due and, for a repeating
// reminder, its repeat rule.
struct ReminderIntent {
    QString text {};
    Date dueAt {};
    std::optional<ReminderRecurrence> recurrence {};
    // Set when the text is plainly a reminder but names a time that could not be read ("at 25",
    // "next week"): the words that were not understood. `dueAt` then means nothing, and no reminder
    // may be set from it; the user is told instead.
    std::optional<QString> unreadTime {};
    // Set when the text asks for a repeat that no reminder keeps ("every weekday", "every Monday
    // and Wednesday", "every month"): the words. A reminder repeats at one fixed interval, so
    // nothing may be set from it either; the user is told what can be said instead.
    std::optional<QString> unkeptRepeat {};

    // The text is plainly a reminder that cannot be set as it was said.
    bool isRefused() const { return unreadTime.has_value() || unkeptRepeat.has_value(); }

    friend bool operator==(const ReminderIntent&, const ReminderIntent&) = default;
};

// The timer a pause, resume, stop or status command is for: the one the user named ("stop the
// work timer", "cancel the countdown"), or, named by neither ("pause the timer"), the countdown
// while it runs or is paused and the work timer otherwise; `both` only where both are asked for
// ("stop both timers", "stop the countdown and the work timer").
enum class TimerTarget { running, countdown, workTimer, both };

// What a timer command asks for. Build it with the named constructors:
//   TimerIntentAction::startWork(QStringLiteral("Report")), TimerIntentAction::pause(),
//   TimerIntentAction::stop(TimerTarget::workTimer)
class TimerIntentAction {
public:
    enum class Kind { startWork, startCountdown, openPanel, pause, resume, stop, status };

    static TimerIntentAction startWork(std::optional<QString> task = std::nullopt)
    {
        TimerIntentAction action(Kind::startWork);
        action.task_ = std::move(task);
        return action;
    }
    static TimerIntentAction startCountdown(double seconds, std::optional<QString> label = std::nullopt)
    {
        TimerIntentAction action(Kind::startCountdown);
        action.seconds_ = seconds;
        action.label_ = std::move(label);
        return action;
    }
    static TimerIntentAction openPanel() { return TimerIntentAction(Kind::openPanel); }
    static TimerIntentAction pause(TimerTarget target = TimerTarget::running) { return control(Kind::pause, target); }
    static TimerIntentAction resume(TimerTarget target = TimerTarget::running) { return control(Kind::resume, target); }
    static TimerIntentAction stop(TimerTarget target = TimerTarget::running) { return control(Kind::stop, target); }
    static TimerIntentAction status(TimerTarget target = TimerTarget::running) { return control(Kind::status, target); }

    Kind kind() const { return kind_; }
    // pause, resume, stop and status: the timer named.
    TimerTarget target() const { return target_; }
    // startWork only: the task named, if any.
    const std::optional<QString>& task() const { return task_; }
    // startCountdown only.
    double seconds() const { return seconds_; }
    const std::optional<QString>& label() const { return label_; }

    friend bool operator==(const TimerIntentAction&, const TimerIntentAction&) = default;

private:
    explicit TimerIntentAction(Kind kind) : kind_(kind) {}
    static TimerIntentAction control(Kind kind, TimerTarget target)
    {
        TimerIntentAction action(kind);
        action.target_ = target;
        return action;
    }

    Kind kind_;
    TimerTarget target_ = TimerTarget::running;
    std::optional<QString> task_ {};
    double seconds_ = 0;
    std::optional<QString> label_ {};
};

struct TimerIntent {
    TimerIntentAction action;

    friend bool operator==(const TimerIntent&, const TimerIntent&) = default;
};

// A reminder or a countdown plainly asked for that cannot be set as it was said, and of which the
// readers therefore make no command: "remind me tomorrow at 8" says nothing to be reminded of, "set
// a timer for a few minutes" no length that reads. Nothing is set; the user is told what is missing
// instead of getting an answer to a question nobody asked.
struct TimeCommandRefusal {
    enum class Kind {
        reminderWithoutWording,
        countdownWithoutLength,
    };
    Kind kind = Kind::reminderWithoutWording;
    // What was said in place of what is missing: the reminder's time ("tomorrow at 8"), the
    // countdown's length that did not read ("a few minutes").
    QString words {};

    friend bool operator==(const TimeCommandRefusal&, const TimeCommandRefusal&) = default;
};

}  // namespace ploxen
