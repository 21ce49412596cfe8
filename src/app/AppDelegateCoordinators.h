#pragma once

// The coordinators and detectors the delegate keeps for the dictation completion, each built once
// in its default (live) form and held for the process's life. Only the delegate's own files
// include this, so the delegate's header stays light.

#include "agent/AgentCommandCoordinator.h"
#include "commands/CountdownTimerIntentDetector.h"
#include "commands/ReminderIntentDetector.h"
#include "commands/TimerIntentDetector.h"
#include "commands/TranslateIntentDetector.h"
#include "dictation/completion/DictationCompletionFinalizer.h"
#include "dictation/DictationPostProcessingCoordinator.h"
#include "research/ResearchExecutionCoordinator.h"
#include "research/ResearchIntentDetector.h"

namespace ploxen {

struct AppDelegateCoordinators {
    AgentCommandCoordinator agentCommandCoordinator;
    ResearchExecutionCoordinator researchExecutionCoordinator;
    // No processing service and no operations: its defaults.
    DictationPostProcessingCoordinator dictationPostProcessingCoordinator;
    // No operations; its clock is the current date.
    DictationCompletionFinalizer dictationCompletionFinalizer;

    // The shared instances.
    const TranslateIntentDetector& translateIntentDetector = TranslateIntentDetector::shared();
    ResearchIntentDetector& researchIntentDetector = ResearchIntentDetector::shared();
    const CountdownTimerIntentDetector& countdownIntentDetector = CountdownTimerIntentDetector::shared();
    ReminderIntentDetector& reminderIntentDetector = ReminderIntentDetector::shared();
    const TimerIntentDetector& timerIntentDetector = TimerIntentDetector::shared();
};

}  // namespace ploxen
