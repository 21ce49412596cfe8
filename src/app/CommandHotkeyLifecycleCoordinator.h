#pragma once

// Per command chord (Fn+Command translate, Fn+Control AI command, Fn+Option agent command): the
// delayed start armed by a press and the grace-period stop scheduled by a release. Main thread;
// delays run on the injected scheduler.

#include "platform/Scheduler.h"

#include <QUuid>

#include <functional>
#include <initializer_list>
#include <map>

namespace ploxen {

class CommandHotkeyLifecycleCoordinator {
public:
    enum class Mode { translate, aiCommand, agentCommand };

    struct ReleaseContext {
        bool hasPendingRecordingStart = false;
        bool isRecording = false;
        bool hasInteractionToken = false;
        bool isLockedRecording = false;
    };
    enum class ReleaseDecision { cancelPendingStart, cancelPendingRecordingStart, ignoreInactiveCycle, keepLockedRecording, scheduleStop };

    explicit CommandHotkeyLifecycleCoordinator(Scheduler& scheduler);
    ~CommandHotkeyLifecycleCoordinator();
    CommandHotkeyLifecycleCoordinator(const CommandHotkeyLifecycleCoordinator&) = delete;
    CommandHotkeyLifecycleCoordinator& operator=(const CommandHotkeyLifecycleCoordinator&) = delete;

    // Replaces the mode's armed start; `onActivated` runs after `delay` while it is still armed.
    void armStart(Mode mode, Duration delay, std::function<void()> onActivated);
    // True when a start was armed.
    bool cancelPendingStart(Mode mode);
    bool hasPendingStart(Mode mode) const;
    bool hasAnyPendingStart(std::initializer_list<Mode> modes) const;
    // Replaces the mode's release stop: after `delay`, `onStop` runs when `shouldStop` holds.
    void scheduleReleaseStop(Mode mode, Duration delay, std::function<bool()> shouldStop, std::function<void()> onStop);
    void cancelReleaseStop(Mode mode);
    bool hasReleaseStop(Mode mode) const;
    void cancelAll();
    ReleaseDecision releaseDecision(Mode mode, const ReleaseContext& context) const;

private:
    struct Pending {
        QUuid token;
        TimerHandle timer;
    };

    Scheduler& scheduler_;
    std::map<Mode, Pending> pendingStarts_;
    std::map<Mode, TimerHandle> releaseStops_;
};

}  // namespace ploxen
