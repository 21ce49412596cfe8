/*
 * Fills the countdown and work timer entries of a TimeCommandCoordinator::Operations record with
 * closures that call the engines. Each closure asks the accessor for its engine, checks the
 * pointer and uses it within that one call, so no engine pointer is kept between commands. Actions
 * pass on just the message of the engine's outcome, which the coordinator shows as its answer.
 * Entries outside these two groups, such as createReminder and prepareForStop, stay as the caller
 * set them.
 */
#include "notes/timers/TimeCommandBindings.h"

#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/WorkTimerEngine.h"

namespace ploxen::TimeCommandBindings {

void bindCountdown(TimeCommandCoordinator::Operations& operations, std::function<CountdownTimerEngine*()> engine,
                   std::function<Date()> now)
{
    // The fallbacks are the record's own defaults: keep them to answer when the engine is gone.
    const TimeCommandCoordinator::Operations fallback;

    // The coordinator reads this before it starts a countdown: any state but idle means a
    // replacement, whose toast gets its own duration.
    operations.countdownState = [engine, fallback] {
        CountdownTimerEngine* countdown = engine();
        return countdown ? countdown->state() : fallback.countdownState();
    };
    // The closures hold copies of `engine`, `now` and `fallback`, since they outlive this call and
    // its locals.
    operations.startCountdown = [engine, now, fallback](double seconds, const std::optional<QString>& label) {
        CountdownTimerEngine* countdown = engine();
        return countdown ? countdown->start(seconds, label, now()).message : fallback.startCountdown(seconds, label);
    };
    operations.pauseCountdown = [engine, now, fallback] {
        CountdownTimerEngine* countdown = engine();
        return countdown ? countdown->pause(now()).message : fallback.pauseCountdown();
    };
    operations.resumeCountdown = [engine, now, fallback] {
        CountdownTimerEngine* countdown = engine();
        return countdown ? countdown->resume(now()).message : fallback.resumeCountdown();
    };
    // No `now` here: the countdown's stop() takes no time, while the work timer's does.
    operations.stopCountdown = [engine, fallback] {
        CountdownTimerEngine* countdown = engine();
        return countdown ? countdown->stop().message : fallback.stopCountdown();
    };
    operations.countdownStatus = [engine, fallback] {
        CountdownTimerEngine* countdown = engine();
        return countdown ? countdown->statusMessage() : fallback.countdownStatus();
    };
}

void bindWorkTimer(TimeCommandCoordinator::Operations& operations, std::function<WorkTimerEngine*()> engine,
                   std::function<Date()> now)
{
    // Built fresh rather than copied from `operations`, whose entries may already be bound to an
    // engine.
    const TimeCommandCoordinator::Operations fallback;

    operations.startWorkTimer = [engine, now, fallback](const QString& taskName) {
        WorkTimerEngine* work = engine();
        return work ? work->start(taskName, std::nullopt, std::nullopt, now()).message
                    : fallback.startWorkTimer(taskName);
    };
    operations.pauseWorkTimer = [engine, now, fallback] {
        WorkTimerEngine* work = engine();
        return work ? work->pause(now()).message : fallback.pauseWorkTimer();
    };
    operations.resumeWorkTimer = [engine, now, fallback] {
        WorkTimerEngine* work = engine();
        return work ? work->resume(now()).message : fallback.resumeWorkTimer();
    };
    operations.stopWorkTimer = [engine, now, fallback] {
        WorkTimerEngine* work = engine();
        return work ? work->stop(now()).message : fallback.stopWorkTimer();
    };
    // Without an engine this is idle, so a command for both timers skips the work timer.
    operations.workTimerState = [engine] {
        WorkTimerEngine* work = engine();
        return work ? work->state() : WorkTimerState::idle;
    };
    operations.workTimerStatus = [engine, now, fallback] {
        WorkTimerEngine* work = engine();
        return work ? work->statusMessage(now()) : fallback.workTimerStatus();
    };
}

}  // namespace ploxen::TimeCommandBindings
