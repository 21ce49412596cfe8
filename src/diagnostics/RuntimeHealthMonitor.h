#pragma once

// The runtime health service the application delegate drives: the heartbeat, the health file and
// the periodic guards. What goes into a snapshot is read by `snapshot`, which the application
// wires to its live state; the guards read and act through their own operations.

#include "diagnostics/RuntimeDiagnosticsService.h"
#include "diagnostics/RuntimeHealthGuards.h"
#include "diagnostics/RuntimeHealthReporter.h"

#include <QDateTime>

#include <functional>

namespace ploxen {

class RuntimeHealthMonitor final : public RuntimeHealthService {
public:
    struct Dependencies {
        RuntimeHealthReporter::Dependencies reporter;
        const Clock& clock;
        // The whole document as of `now` (wall clock), read on the main thread.
        std::function<RuntimeHealthPayload(const QDateTime& now)> snapshot;
        std::function<bool()> isQAAutorunHost = [] { return false; };
        RuntimeHealthGuards::Operations guards;
    };

    explicit RuntimeHealthMonitor(Dependencies dependencies);
    ~RuntimeHealthMonitor() override;

    void start(std::function<void()> periodic) override;
    void stop() override;
    void updateRuntimeHealthFile(const QString& trigger) override;
    void runPlainFnDispatchWatchdogIfNeeded() override { guards_.runPlainFnDispatchWatchdogIfNeeded(); }
    void runRecordingReleaseRecoveryGuardIfNeeded() override { guards_.runRecordingReleaseRecoveryGuardIfNeeded(); }
    void runAIUIRecoveryGuardIfNeeded() override { guards_.runAIUIRecoveryGuardIfNeeded(); }

    RuntimeHealthReporter& reporter() { return reporter_; }

private:
    Dependencies d_;
    RuntimeHealthReporter reporter_;
    RuntimeHealthGuards guards_;
};

}  // namespace ploxen
