/*
 * Runs the delayed starts and stops of the command chords as detached coroutines that share one
 * state object with the coordinator. Arming or scheduling first cancels the mode's earlier task,
 * then records the new one in the state and launches it. After its sleep a task looks itself up
 * there, by token for a start and by serial for a stop, and clears its own entry before calling
 * back. The release decision only reads the pending starts and the caller's context; acting on it
 * is left to the caller.
 */
#include "dictation/CommandHotkeyLifecycleCoordinator.h"

#include "platform/Async.h"

#include <algorithm>

namespace ploxen {

namespace {

Duration fromNanoseconds(std::uint64_t nanoseconds)
{
    // Delays beyond the range of a signed count are clamped instead of wrapping to the past.
    constexpr auto maxCount = static_cast<std::uint64_t>(Duration::max().count());
    // The minimum is taken while both values are unsigned; casting first could turn a huge delay
    // negative.
    return Duration(static_cast<Duration::rep>(std::min(nanoseconds, maxCount)));
}

}  // namespace

CommandHotkeyLifecycleCoordinator::CommandHotkeyLifecycleCoordinator(Scheduler& scheduler)
    : scheduler_(scheduler), state_(std::make_shared<State>())
{
}

// Cancels nothing: the tasks hold the state weakly and end without effect once it is gone.
CommandHotkeyLifecycleCoordinator::~CommandHotkeyLifecycleCoordinator() = default;

void CommandHotkeyLifecycleCoordinator::armStart(Mode mode, std::uint64_t delayNanoseconds, std::function<void()> onActivated)
{
    // Must precede the two stores below, or it would remove the start being armed.
    cancelPendingStart(mode);
    const QUuid token = QUuid::createUuid();
    const Task task{CancellationToken(), state_->nextSerial++};
    state_->pendingStartTokens[mode] = token;
    state_->pendingStartTasks[mode] = task;

    // The lambda captures nothing on purpose: parameters are kept in the coroutine frame, while
    // captures would die with the lambda object when armStart returns. The scheduler is passed by
    // reference and so has to outlive the sleeping tasks.
    auto run = [](std::weak_ptr<State> weak, Scheduler& scheduler, Mode mode, QUuid token, Duration delay,
                  CancellationToken cancellation, std::function<void()> onActivated) -> QCoro::Task<void> {
        if (!co_await sleepFor(scheduler, delay, cancellation))
            co_return;
        // The strong reference keeps the state alive to the end of the task, even if the callback
        // destroys the coordinator.
        const std::shared_ptr<State> state = weak.lock();
        if (!state || cancellation.isCancelled())
            co_return;
        // A start that woke before its replacement was observed finds a foreign token.
        const auto it = state->pendingStartTokens.find(mode);
        if (it == state->pendingStartTokens.end() || it->second != token)
            co_return;
        // Both entries go before the callback, so that it sees no pending start and may arm the
        // same mode again without its new entries being erased afterwards.
        state->pendingStartTokens.erase(it);
        state->pendingStartTasks.erase(mode);
        onActivated();
    };
    startDetached(run(state_, scheduler_, mode, token, fromNanoseconds(delayNanoseconds), task.cancellation, std::move(onActivated)),
                  QStringLiteral("command hotkey start"));
}

bool CommandHotkeyLifecycleCoordinator::hasPendingStart(Mode mode) const
{
    return state_->pendingStartTokens.count(mode) > 0;
}

std::optional<QUuid> CommandHotkeyLifecycleCoordinator::pendingStartToken(Mode mode) const
{
    const auto it = state_->pendingStartTokens.find(mode);
    if (it == state_->pendingStartTokens.end())
        return std::nullopt;
    return it->second;
}

bool CommandHotkeyLifecycleCoordinator::hasAnyPendingStart(std::initializer_list<Mode> modes) const
{
    for (Mode mode : modes) {
        if (hasPendingStart(mode))
            return true;
    }
    return false;
}

bool CommandHotkeyLifecycleCoordinator::cancelPendingStart(Mode mode)
{
    // Erasing the token is enough to stop a start that has already woken but not yet checked it;
    // the task is cancelled separately below.
    const bool hadToken = state_->pendingStartTokens.erase(mode) > 0;
    bool hadTask = false;
    const auto it = state_->pendingStartTasks.find(mode);
    if (it != state_->pendingStartTasks.end()) {
        // Taken out of the map before cancelling: a cancelled task resumes at once.
        const Task task = it->second;
        state_->pendingStartTasks.erase(it);
        task.cancellation.cancel();
        hadTask = true;
    }
    return hadToken || hadTask;
}

CommandHotkeyLifecycleCoordinator::ReleaseDecision CommandHotkeyLifecycleCoordinator::releaseDecision(
    Mode mode, const ReleaseContext& context) const
{
    // The order of these checks matters. If a press armed a 200 ms start and the release comes
    // after 80 ms, the token is still there and the start is cancelled, whatever the context says
    // about a recording.
    if (hasPendingStart(mode))
        return ReleaseDecision::cancelPendingStart;
    if (context.hasPendingRecordingStart && !context.isRecording)
        return ReleaseDecision::cancelPendingRecordingStart;
    // With no queued start, no recording and no interaction token, nothing is left for this
    // release to end.
    if (!context.hasPendingRecordingStart && !context.isRecording && !context.hasInteractionToken)
        return ReleaseDecision::ignoreInactiveCycle;
    // Asked only after the inactive case, so a lock flag alone, with nothing running, does not
    // keep anything.
    if (context.isLockedRecording)
        return ReleaseDecision::keepLockedRecording;
    return ReleaseDecision::scheduleStop;
}

void CommandHotkeyLifecycleCoordinator::scheduleReleaseStop(Mode mode, std::uint64_t delayNanoseconds,
                                                            std::function<bool()> shouldStop, std::function<void()> onStop)
{
    cancelReleaseStop(mode);
    const Task task{CancellationToken(), state_->nextSerial++};
    state_->releaseStopTasks[mode] = task;

    auto run = [](std::weak_ptr<State> weak, Scheduler& scheduler, Mode mode, std::uint64_t serial, Duration delay,
                  CancellationToken cancellation, std::function<bool()> shouldStop,
                  std::function<void()> onStop) -> QCoro::Task<void> {
        if (!co_await sleepFor(scheduler, delay, cancellation))
            co_return;
        const std::shared_ptr<State> state = weak.lock();
        if (!state || cancellation.isCancelled())
            co_return;
        const auto it = state->releaseStopTasks.find(mode);
        // If serial 4 was replaced by serial 5, the entry belongs to the later stop and must stay,
        // or that stop could no longer be found and cancelled.
        if (it != state->releaseStopTasks.end() && it->second.serial == serial)
            state->releaseStopTasks.erase(it);
        // The condition is evaluated after the delay, so it reflects the state at that moment and
        // not at the release. The task's own entry is already gone, so either callback may
        // schedule a new stop.
        if (shouldStop())
            onStop();
    };
    startDetached(run(state_, scheduler_, mode, task.serial, fromNanoseconds(delayNanoseconds), task.cancellation,
                      std::move(shouldStop), std::move(onStop)),
                  QStringLiteral("command hotkey release stop"));
}

void CommandHotkeyLifecycleCoordinator::cancelReleaseStop(Mode mode)
{
    const auto it = state_->releaseStopTasks.find(mode);
    if (it == state_->releaseStopTasks.end())
        return;
    const Task task = it->second;
    // Erased before cancelling for the same reason as a pending start: the task may resume inside
    // cancel, and the iterator must not be needed after that.
    state_->releaseStopTasks.erase(it);
    task.cancellation.cancel();
}

bool CommandHotkeyLifecycleCoordinator::hasReleaseStop(Mode mode) const
{
    return state_->releaseStopTasks.count(mode) > 0;
}

void CommandHotkeyLifecycleCoordinator::cancelAllPendingStarts()
{
    for (Mode mode : allModes)
        cancelPendingStart(mode);
}

void CommandHotkeyLifecycleCoordinator::cancelAllReleaseStops()
{
    for (Mode mode : allModes)
        cancelReleaseStop(mode);
}

void CommandHotkeyLifecycleCoordinator::cancelAll()
{
    cancelAllPendingStarts();
    cancelAllReleaseStops();
}

}  // namespace ploxen
