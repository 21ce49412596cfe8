#pragma once

// The timers' table of the command grammar (text/CommandGrammar.h): the phrases that start the
// work timer (for a task, carried as said), and that pause, resume, stop or ask after a countdown
// or the work timer, in English and German, and the names of the timers they act on. Only words: every shape of the command ("kannst du den Timer kurz
// anhalten", "I'd like you to put the countdown on hold", "Timer anhalten", "I'm done with the
// work timer") is the grammar's.

#include "notes/timers/TimeCommandIntents.h"
#include "text/CommandGrammar.h"

#include <optional>

namespace ploxen::TimerCommandTable {

// A phrase's meaning: the control, and the timer it names by itself where it names one ("how long
// have I been working" asks after the work timer). A start is the work timer's; one whose target
// is the work timer takes only the work timer's own names ("start work timer onboarding"), the
// others "the timer" too ("start the timer for the review").
// `startNamed` is a start said as the timer's name first and no verb ("Worktracker!", "Work
// timer: report", "Timer: design review"): the work timer's own names, or any timer's name set off
// by a mark.
enum Control : int { pause = 1, resume = 2, stop = 3, status = 4, start = 5, startNamed = 6 };
inline constexpr int kTargetShift = 4;
// Of a noun's meaning: one of the work timer's own names ("work timer", "Arbeitstimer"), which
// name a start said alone, beside the names of other things people time work with ("work
// session", "Zeiterfassung").
inline constexpr int kOwnName = 1 << 8;
inline constexpr int meaning(Control control, TimerTarget target = TimerTarget::running)
{
    return int(control) | (int(target) << kTargetShift);
}
inline Control controlOf(int meaning)
{
    return Control(meaning & ((1 << kTargetShift) - 1));
}
inline bool starts(int meaning)
{
    return controlOf(meaning) == start || controlOf(meaning) == startNamed;
}
inline TimerTarget targetOf(int meaning)
{
    return TimerTarget((meaning >> kTargetShift) & ((1 << kTargetShift) - 1));
}

const CommandGrammar::Table& table();

// The control the words say, of the timer they name: one named timer, or "the timer" (the one
// that waits or runs); or the start of the work timer, with the task said for it. None when they
// say no control of a timer, name two timers, or start one that is no work timer.
std::optional<TimerIntentAction> control(const QString& said);

}  // namespace ploxen::TimerCommandTable
