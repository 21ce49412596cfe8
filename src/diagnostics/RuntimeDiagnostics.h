#pragma once

// The application's black-box recorder: named event counters, the last warm-up decision of the
// on-device language model, and periodic snapshots of resident memory and of whether the main
// thread still answers, appended to the rotated runtime diagnostics log. Every operation returns
// at once from any thread; the work runs in call order on the recorder's own serial queue.
//
// Log lines, after "[<UTC time with ms>] ":
//   BUMP <key> count=<n> residentMB=<mb>[ extra=<text>]
//   WARMUP_DECISION allowed=<0|1> reason=… detail=… model=… appRSSMB=… sidecarRSSMB=…
//                   loadedModels=… inFlightLoads=… cacheLimitMB=…
//   SNAPSHOT_TIMER_STARTED mode=boost interval=1s duration=60s
//   SNAPSHOT_TIMER_MODE_CHANGE mode=steady interval=15s
//   SNAPSHOT trigger=<t> residentMB=<mb> counters={<at most 12 key=count, highest first>}[ warmupDecision={…}]
//   SNAPSHOT_AUG loadedModels=<n> inFlightLoads=<n> sonvaleInitInFlight=<0|1>
//   SNAPSHOT_AUG main_thread_unresponsive=1
// Texts from callers are escaped and cleared of secrets (DiagnosticsLogText).

#include "diagnostics/RuntimeDiagnosticsService.h"
#include "platform/Clock.h"
#include "platform/SerialQueue.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class RuntimeDiagnostics final : public RuntimeDiagnosticsService {
public:
    // What the main thread reports for a snapshot.
    struct MainThreadFigures {
        int loadedModels = 0;
        int inFlightLoads = 0;
        bool sonvaleInitInFlight = false;
    };

    struct Dependencies {
        SerialQueue& queue;
        const Clock& clock;
        QString logPath;
        qint64 rotationLimitBytes;
        std::function<quint64()> residentBytes;
        // Runs on the queue: the main thread's figures, or nothing when it did not answer within
        // its time (250 ms in the running application).
        std::function<std::optional<MainThreadFigures>()> probeMainThread;
    };

    static constexpr double boostDurationSeconds = 60;
    static constexpr double boostIntervalSeconds = 1;
    static constexpr double steadyIntervalSeconds = 15;
    static constexpr int snapshotCounterLimit = 12;
    static constexpr int mainThreadProbeMilliseconds = 250;

    explicit RuntimeDiagnostics(Dependencies dependencies);
    ~RuntimeDiagnostics() override;
    RuntimeDiagnostics(const RuntimeDiagnostics&) = delete;
    RuntimeDiagnostics& operator=(const RuntimeDiagnostics&) = delete;

    // The process's recorder over the support folder, on its own thread. Its main-thread probe
    // reads `setMainThreadFigures` (zeros until a subsystem provides them).
    static RuntimeDiagnostics& shared();
    // Main thread only: where the live probe reads its figures.
    static void setMainThreadFigures(std::function<MainThreadFigures()> reader);
    // Posts a read of the figures to the main thread and waits at most `timeoutMs` for it.
    static std::optional<MainThreadFigures> probeMainThreadFor(int timeoutMs);

    // RuntimeDiagnosticsService
    void bump(const QString& event, const std::optional<QString>& reason, const std::optional<QString>& extra) override;
    void startSnapshotTimerIfNeeded() override;
    void emitSnapshotNow(const QString& trigger) override;

    void recordWarmupDecision(const QString& reason, const QString& model, bool allowed, const QString& detail, qint64 appRSSMB,
                              qint64 sidecarRSSMB, int loadedModels, int inFlightLoads, int cacheLimitMB) override;

    // Waits until the queued work has run (tests, shutdown).
    void flush();

private:
    struct State;
    void appendLine(const QString& body);
    void installTimer(double intervalSeconds, bool boost);
    void tick(bool boost);
    void emitSnapshotLocked(const QString& trigger);
    qint64 residentMB() const;

    Dependencies d_;
    std::shared_ptr<State> state_;
};

// A structured debug hook that the dictation road calls at points of interest. It records nothing
// and returns at once: dictated text and selections pass through its callers, and keeping them
// out of every file is worth more than the trace.
namespace DebugLogger {
inline void log(const QString& /*id*/, const QString& /*location*/, const QString& /*message*/) {}
}  // namespace DebugLogger

}  // namespace ploxen
