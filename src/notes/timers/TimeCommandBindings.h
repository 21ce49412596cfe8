#pragma once

// The application's time-command operations over its timer engines. The engines are reached
// through an accessor each call: nothing means the application's delegate, which owns them, is
// gone, and the operation then answers with its fallback text and touches nothing.

#include "platform/Date.h"
#include "notes/timers/TimeCommandCoordinator.h"

#include <functional>

namespace ploxen {

class CountdownTimerEngine;
class WorkTimerEngine;

namespace TimeCommandBindings {

// countdownState, startCountdown, pauseCountdown, resumeCountdown, stopCountdown and
// countdownStatus, each with `now` read at the call.
void bindCountdown(TimeCommandCoordinator::Operations& operations, std::function<CountdownTimerEngine*()> engine,
                   std::function<Date()> now);

// startWorkTimer (with no project and no category), pauseWorkTimer, resumeWorkTimer,
// stopWorkTimer and workTimerStatus, each with `now` read at the call.
void bindWorkTimer(TimeCommandCoordinator::Operations& operations, std::function<WorkTimerEngine*()> engine,
                   std::function<Date()> now);

}  // namespace TimeCommandBindings

}  // namespace ploxen
