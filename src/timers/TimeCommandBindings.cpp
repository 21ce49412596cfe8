/*
 * Connects the countdown commands to a timer engine that may come and go: each operation asks for
 * the engine at the moment it runs, calls it when there is one, and otherwise gives the default
 * answer.
 */
#include "timers/TimeCommandBindings.h"

#include "timers/CountdownTimerEngine.h"

namespace ploxen::TimeCommandBindings {

void bindCountdown(TimeCommandCoordinator::Operations& operations, std::function<CountdownTimerEngine*()> engine,
                   std::function<Date()> now)
{
    // The fallbacks are the record's own defaults: keep them to answer when the engine is gone.
    const TimeCommandCoordinator::Operations fallback;

    // Each lambda holds its own copies and does not refer back to operations; falling back to
    // operations.countdownState here would call this same lambda again.
    operations.countdownState = [engine, fallback] {
        CountdownTimerEngine* countdown = engine();
        return countdown ? countdown->state() : fallback.countdownState();
    };
    // The clock is read when the command runs, so the countdown starts from the time of the
    // request, not of the binding.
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
    operations.stopCountdown = [engine, fallback] {
        CountdownTimerEngine* countdown = engine();
        return countdown ? countdown->stop().message : fallback.stopCountdown();
    };
    operations.countdownStatus = [engine, fallback] {
        CountdownTimerEngine* countdown = engine();
        return countdown ? countdown->statusMessage() : fallback.countdownStatus();
    };
}

}  // namespace ploxen::TimeCommandBindings
