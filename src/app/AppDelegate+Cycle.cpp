// The identity of the one dictation cycle that is current, its single finish, and the two guards
// every late effect of a cycle passes through, as the delegate's own callers reach them.

#include "app/AppDelegate.h"

namespace ploxen {

void AppDelegate::beginOverlayCompletionCycle()
{
    cycleControl_.beginOverlayCompletionCycle();
}

bool AppDelegate::finishCycle(const DictationCycleOutcome& outcome, const std::optional<DictationCycleID>& cycleID)
{
    return cycleControl_.finishCycle(outcome, cycleID);
}

std::optional<DictationCycleID> AppDelegate::finishActiveCycleIfPending(const DictationCycleOutcome& outcome)
{
    return cycleControl_.finishActiveCycleIfPending(outcome);
}

bool AppDelegate::apply(const std::function<void()>& effect, const DictationCycleID& cycleID, bool taskCancelled)
{
    return cycleControl_.apply(effect, cycleID, taskCancelled);
}

bool AppDelegate::applyPostTerminalEffect(const std::function<void()>& effect, const DictationCycleID& cycleID)
{
    return cycleControl_.applyPostTerminalEffect(effect, cycleID);
}

void AppDelegate::resetPendingDictationProcessingState()
{
    cycleControl_.resetPendingDictationProcessingState();
}

void AppDelegate::cancelProcessingWatchdog()
{
    cycleControl_.cancelProcessingWatchdog();
}

void AppDelegate::showContextualToast(const QString& message)
{
    if (!overlayWindow_)
        return;
    const QString folded = message.trimmed().toLower();
    const bool noteSaved = folded.contains(QStringLiteral("note saved")) || folded.contains(QStringLiteral("saved to notes"));
    overlayWindow_->showToast(message, noteSaved ? 4.0 : 1.15);
}

}  // namespace ploxen
