#include "app/CommandHotkeyLifecycleCoordinator.h"

namespace ploxen {

CommandHotkeyLifecycleCoordinator::CommandHotkeyLifecycleCoordinator(Scheduler& scheduler)
    : scheduler_(scheduler)
{
}

CommandHotkeyLifecycleCoordinator::~CommandHotkeyLifecycleCoordinator()
{
    cancelAll();
}

void CommandHotkeyLifecycleCoordinator::armStart(Mode mode, Duration delay, std::function<void()> onActivated)
{
    cancelPendingStart(mode);
    const QUuid token = QUuid::createUuid();
    // The scheduled call checks the token, so a start re-armed in the meantime never fires twice.
    TimerHandle timer = scheduler_.schedule(delay, [this, mode, token, onActivated = std::move(onActivated)] {
        const auto it = pendingStarts_.find(mode);
        if (it == pendingStarts_.end() || it->second.token != token)
            return;
        pendingStarts_.erase(it);
        onActivated();
    });
    pendingStarts_[mode] = Pending{token, timer};
}

bool CommandHotkeyLifecycleCoordinator::cancelPendingStart(Mode mode)
{
    const auto it = pendingStarts_.find(mode);
    if (it == pendingStarts_.end())
        return false;
    it->second.timer.cancel();
    pendingStarts_.erase(it);
    return true;
}

bool CommandHotkeyLifecycleCoordinator::hasPendingStart(Mode mode) const
{
    return pendingStarts_.count(mode) > 0;
}

bool CommandHotkeyLifecycleCoordinator::hasAnyPendingStart(std::initializer_list<Mode> modes) const
{
    for (Mode mode : modes) {
        if (hasPendingStart(mode))
            return true;
    }
    return false;
}

void CommandHotkeyLifecycleCoordinator::scheduleReleaseStop(Mode mode, Duration delay, std::function<bool()> shouldStop,
                                                            std::function<void()> onStop)
{
    cancelReleaseStop(mode);
    releaseStops_[mode] = scheduler_.schedule(delay, [this, mode, shouldStop = std::move(shouldStop), onStop = std::move(onStop)] {
        releaseStops_.erase(mode);
        if (shouldStop())
            onStop();
    });
}

void CommandHotkeyLifecycleCoordinator::cancelReleaseStop(Mode mode)
{
    const auto it = releaseStops_.find(mode);
    if (it == releaseStops_.end())
        return;
    it->second.cancel();
    releaseStops_.erase(it);
}

bool CommandHotkeyLifecycleCoordinator::hasReleaseStop(Mode mode) const
{
    return releaseStops_.count(mode) > 0;
}

void CommandHotkeyLifecycleCoordinator::cancelAll()
{
    for (auto& [mode, pending] : pendingStarts_)
        pending.timer.cancel();
    pendingStarts_.clear();
    for (auto& [mode, timer] : releaseStops_)
        timer.cancel();
    releaseStops_.clear();
}

CommandHotkeyLifecycleCoordinator::ReleaseDecision CommandHotkeyLifecycleCoordinator::releaseDecision(
    Mode mode, const ReleaseContext& context) const
{
    if (hasPendingStart(mode))
        return ReleaseDecision::cancelPendingStart;
    if (context.hasPendingRecordingStart && !context.isRecording)
        return ReleaseDecision::cancelPendingRecordingStart;
    if (!context.hasPendingRecordingStart && !context.isRecording && !context.hasInteractionToken)
        return ReleaseDecision::ignoreInactiveCycle;
    if (context.isLockedRecording)
        return ReleaseDecision::keepLockedRecording;
    return ReleaseDecision::scheduleStop;
}

}  // namespace ploxen
