#pragma once

// Per command chord (Fn+Command translate, Fn+Control AI command, Fn+Option agent command): the
// delayed start armed by a press, identified by a token, and the delayed stop scheduled by a
// release, each a cancellable task sleeping on the injected scheduler. A chord released at once,
// a press that promotes a running dictation, or a re-press therefore never leaves a recording
// behind. Main thread only; the tasks hold the coordinator weakly, so destroying it cancels
// nothing and its tasks end without effect.

#include "platform/CancellationToken.h"

#include <QUuid>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

namespace ploxen {

class Scheduler;

class CommandHotkeyLifecycleCoordinator {
public:
    enum class Mode { translate, aiCommand, agentCommand };
    static constexpr std::array<Mode, 3> allModes{Mode::translate, Mode::aiCommand, Mode::agentCommand};

    struct ReleaseContext {
        // A recording start is queued until the speech provider is ready.
        bool hasPendingRecordingStart = false;
        bool isRecording = false;
        // The delegate holds an AI interaction token for the running command.
        bool hasInteractionToken = false;
        bool isLockedRecording = false;
    };
    enum class ReleaseDecision { cancelPendingStart, cancelPendingRecordingStart, ignoreInactiveCycle, keepLockedRecording, scheduleStop };

    explicit CommandHotkeyLifecycleCoordinator(Scheduler& scheduler);
    ~CommandHotkeyLifecycleCoordinator();
    CommandHotkeyLifecycleCoordinator(const CommandHotkeyLifecycleCoordinator&) = delete;
    CommandHotkeyLifecycleCoordinator& operator=(const CommandHotkeyLifecycleCoordinator&) = delete;

    // Replaces the mode's armed start with a new token; `onActivated` runs once after the delay
    // unless the start was cancelled or re-armed meanwhile.
    void armStart(Mode mode, std::uint64_t delayNanoseconds, std::function<void()> onActivated);
    bool hasPendingStart(Mode mode) const;
    std::optional<QUuid> pendingStartToken(Mode mode) const;
    bool hasAnyPendingStart(std::initializer_list<Mode> modes) const;
    // Removes the mode's token and cancels its start task. True when a token was removed or,
    // without a token, when a start task existed.
    bool cancelPendingStart(Mode mode);

    // What a release of the chord means; no side effects.
    ReleaseDecision releaseDecision(Mode mode, const ReleaseContext& context) const;

    // Replaces the mode's release stop: after the delay `shouldStop` is asked and, when it holds,
    // `onStop` runs.
    void scheduleReleaseStop(Mode mode, std::uint64_t delayNanoseconds, std::function<bool()> shouldStop,
                             std::function<void()> onStop);
    void cancelReleaseStop(Mode mode);
    bool hasReleaseStop(Mode mode) const;

    void cancelAllPendingStarts();
    void cancelAllReleaseStops();
    void cancelAll();

private:
    struct Task {
        CancellationToken cancellation;
        std::uint64_t serial = 0;
    };
    struct State {
        std::map<Mode, QUuid> pendingStartTokens;
        std::map<Mode, Task> pendingStartTasks;
        std::map<Mode, Task> releaseStopTasks;
        std::uint64_t nextSerial = 1;
    };

    Scheduler& scheduler_;
    std::shared_ptr<State> state_;
};

}  // namespace ploxen
