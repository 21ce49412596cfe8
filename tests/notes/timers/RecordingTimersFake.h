/*
 * Builds a coordinator whose operations are lambdas over one struct: the fields a test sets decide
 * the answers, while calls and storedReminders collect what was asked. The lambdas keep a pointer
 * to the struct, so it has to stay at its address for as long as a coordinator taken from it is
 * used. Fields are read when an operation runs, so a test may still change them after the
 * coordinator is built.
 */
#pragma once

// Timer operations of the time-command coordinator that record each call ("pauseWorkTimer",
// "startCountdown 90 Tea") and answer with a message naming the operation, so a test sees which
// one produced the final text, and keep the reminders they were asked to store.

#include "notes/timers/TimeCommandCoordinator.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace ploxen::test {

struct RecordingTimers {
    QStringList calls;
    CountdownTimerState countdown = CountdownTimerState::idle;
    WorkTimerState workTimerState = WorkTimerState::idle;
    // A finished countdown waits for its answer: the stop's preparation ends it and says so.
    bool finishedCountdownWaits = false;
    // When set, createReminder returns this failure and stores nothing, though the call is still
    // recorded.
    std::optional<ReminderCreationFailure> refuseReminders;
    // False lets createReminder succeed and keep the intent, and makes the later remindersWritten
    // answer false.
    bool remindersReachDisk = true;
    QList<ReminderIntent> storedReminders;
    // Has to lie before the due time of a reminder that a test expects to be set.
    Date now = Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(7, 0), QTimeZone::utc()));

    TimeCommandCoordinator coordinator()
    {
        TimeCommandCoordinator::Operations ops;
        ops.countdownState = [this] {
            calls.append("countdownState");
            return countdown;
        };
        ops.startCountdown = [this](double seconds, const std::optional<QString>& label) {
            calls.append(QStringLiteral("startCountdown %1 %2").arg(seconds).arg(label.value_or("<none>")));
            return QStringLiteral("countdown started");
        };
        // Keeps the bare pointer it is given, which works because string literals are passed.
        const auto simple = [this](const char* name) {
            return [this, name] {
                calls.append(name);
                return QStringLiteral("%1 message").arg(name);
            };
        };
        ops.pauseCountdown = simple("pauseCountdown");
        ops.resumeCountdown = simple("resumeCountdown");
        ops.stopCountdown = simple("stopCountdown");
        ops.countdownStatus = simple("countdownStatus");
        ops.startWorkTimer = [this](const QString& task) {
            calls.append(QStringLiteral("startWorkTimer [%1]").arg(task));
            return QStringLiteral("work timer started");
        };
        ops.pauseWorkTimer = simple("pauseWorkTimer");
        ops.resumeWorkTimer = simple("resumeWorkTimer");
        ops.stopWorkTimer = simple("stopWorkTimer");
        ops.workTimerStatus = simple("workTimerStatus");
        ops.createReminder = [this](const ReminderIntent& intent) -> Result<void, ReminderCreationFailure> {
            calls.append("createReminder");
            if (refuseReminders)
                return failure(*refuseReminders);
            storedReminders.append(intent);
            return {};
        };
        // The captured pointer lives in the lambda and not in the coroutine frame, so the
        // operation must exist until its task has finished.
        ops.remindersWritten = [this]() -> QCoro::Task<bool> {
            calls.append("remindersWritten");
            co_return remindersReachDisk;
        };
        ops.prepareForStop = [this]() -> std::optional<QString> {
            calls.append("prepareForStop");
            return finishedCountdownWaits ? std::optional<QString>(QStringLiteral("Countdown alert dismissed")) : std::nullopt;
        };
        // This and now leave no entry in calls, so expected lists omit them.
        ops.workTimerState = [this] { return workTimerState; };
        ops.now = [this] { return now; };
        return TimeCommandCoordinator(std::move(ops));
    }
};

}  // namespace ploxen::test
