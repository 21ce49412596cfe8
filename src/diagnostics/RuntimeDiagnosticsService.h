#pragma once

// The runtime diagnostics log and the runtime health file with its guards, as the shell drives
// them. Without the diagnostics subsystem every call does nothing.

#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class RuntimeDiagnosticsService {
public:
    virtual ~RuntimeDiagnosticsService() = default;
    virtual void bump(const QString& /*event*/, const std::optional<QString>& /*reason*/,
                      const std::optional<QString>& /*extra*/)
    {
    }
    // The on-device language model's last warm-up decision, with the memory figures it saw.
    virtual void recordWarmupDecision(const QString& /*reason*/, const QString& /*model*/, bool /*allowed*/,
                                      const QString& /*detail*/, qint64 /*appRSSMB*/, qint64 /*sidecarRSSMB*/,
                                      int /*loadedModels*/, int /*inFlightLoads*/, int /*cacheLimitMB*/)
    {
    }
    virtual void startSnapshotTimerIfNeeded() {}
    virtual void emitSnapshotNow(const QString& /*trigger*/) {}
};

class RuntimeHealthService {
public:
    virtual ~RuntimeHealthService() = default;
    // Replaces any running timer with a repeating 15 s timer calling `periodic`.
    virtual void start(std::function<void()> /*periodic*/) {}
    virtual void stop() {}
    // Rewrites the runtime health file with the application's current state.
    virtual void updateRuntimeHealthFile(const QString& /*trigger*/) {}
    virtual void runPlainFnDispatchWatchdogIfNeeded() {}
    virtual void runRecordingReleaseRecoveryGuardIfNeeded() {}
    virtual void runAIUIRecoveryGuardIfNeeded() {}
};

}  // namespace ploxen
