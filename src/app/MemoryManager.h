#pragma once

#include "app/MemoryPressure.h"
#include "records/MemoryStatus.h"
#include "settings/SettingsServices.h"
#include "platform/Scheduler.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

// What the model runtime reads before it prewarms a model in the background.
struct RuntimePressureSnapshot {
    qint64 appRSSMB = 0;  // 0 when unreadable
    qint64 sidecarRSSMB = 0;
    int sidecarProcessCount = 0;
    MemoryLevel memoryLevel = MemoryLevel::healthy;
    SystemMemoryPressure systemMemoryPressure = SystemMemoryPressure::normal;
    qint64 backgroundPrewarmFamilyLimitMB = 1536;

    qint64 familyRSSMB() const { return appRSSMB + sidecarRSSMB; }
    bool allowsBackgroundLocalLLMPrewarm() const { return !backgroundPrewarmRefusalReason(); }
    // "system-memory-warning", "system-memory-critical", "family-rss-above-prewarm-budget", or nothing.
    std::optional<QString> backgroundPrewarmRefusalReason() const;

    bool operator==(const RuntimePressureSnapshot&) const = default;
};

// The agent runtime processes' memory, as last sampled.
struct SidecarMemorySample {
    qint64 rssMB = 0;
    int processCount = 0;
};

// The services the memory manager relieves. Each may be left empty: that step is skipped.
// All are called on the main thread.
struct MemoryReliefOperations {
    std::function<void()> clearURLCache;
    // Saved recordings no history entry or retry cache refers to (SavedRecordingsJanitor).
    std::function<void()> removeUnusedRecordings;
    std::function<void()> unloadAllLocalModels;
    // Unloads the on-device speech runtime even when it is the selected provider.
    std::function<void()> forceUnloadLocalTranscription;
    std::function<void(const QString& reason)> unloadUnselectedLocalModels;
    // Speech-model cache folders of versions this build no longer loads.
    std::function<void()> pruneObsoleteSpeechModelCache;
    std::function<void()> stopAgentRuntime;
    // Lets go of the text rules' compiled patterns, which compile again when next used, and arms
    // the text pipeline's warm-up for the next dictation's start; gives how many were let go.
    std::function<std::size_t()> releaseCompiledTextPatterns;
    // Lets go of the windows built only to show a card that none shows now (the pill's note and
    // reminder card); gives how many.
    std::function<int()> releaseHiddenCards;
    // Lets the QML engines collect their script garbage and drop the compiled views nothing shows
    // now; gives how many engines.
    std::function<std::size_t()> trimQmlEngineCaches;
};

struct MemoryManagerEnvironment {
    Scheduler* scheduler = nullptr;  // main-thread timers and the activity clock; required
    std::function<quint64()> residentBytes;  // 0 when unreadable; empty reads /proc/self/statm
    std::shared_ptr<MemoryPressureSource> pressureSource;  // may call from any thread
    std::function<SidecarMemorySample(Duration maximumAge)> sidecarSample;
    MemoryReliefOperations operations;

    // The main scheduler, /proc/self/statm and PSI polled on a thread of its own; no operations.
    static MemoryManagerEnvironment live();
};

enum class LocalTranscriptionEvictionReason { routineCleanup, criticalSystemMemoryPressure, hardCeiling };

// Watches the application's resident memory and that of the agent runtime, reacts to system
// memory pressure, cleans up every 300 s, and evicts models when the family passes a hard ceiling.
// Lives on the main thread: pressure changes arrive from the monitor's thread and are handled
// here after a hop to the main thread.
//
// Clean-up frees memory and nothing the user can still use: recordings go only when no history
// entry or retry cache needs them (see SavedRecordingsJanitor), and downloaded language models are
// never deleted by it (a downloaded model can be selected again at any time, and files on disk do
// not take memory); only speech-model caches of versions this build cannot load are pruned.
class MemoryManager final : public MemoryManagerService {
public:
    static constexpr qint64 idleMemoryTargetMB = 100;
    static constexpr qint64 warningThresholdMB = 150;
    static constexpr qint64 criticalThresholdMB = 200;
    static constexpr qint64 hardCeilingMB = 6144;
    static constexpr Duration emergencyEvictionCooldown = std::chrono::seconds(60);
    static constexpr Duration cleanupInterval = std::chrono::seconds(300);
    static constexpr Duration ceilingCheckInterval = std::chrono::seconds(15);
    static constexpr Duration idleThreshold = std::chrono::seconds(600);
    static constexpr qint64 backgroundLocalLLMPrewarmFamilyLimitMB = 1536;
    static constexpr Duration defaultSidecarRefreshInterval = std::chrono::seconds(5);

    // Starts both timers and the pressure observer.
    explicit MemoryManager(MemoryManagerEnvironment environment);
    ~MemoryManager() override;
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    static bool shouldEvictLocalTranscriptionRuntime(LocalTranscriptionEvictionReason reason)
    {
        return reason != LocalTranscriptionEvictionReason::routineCleanup;
    }

    quint64 getCurrentMemoryUsage() const;
    qint64 getMemoryUsageMB() const;
    QString getFormattedMemoryUsage() const;
    qint64 getTuskelFamilyMemoryMB() const;
    bool isMemoryHealthy() const;
    MemoryStatus getMemoryStatus() const;
    // Any thread.
    RuntimePressureSnapshot runtimePressureSnapshot(Duration sidecarRefreshInterval = defaultSidecarRefreshInterval) const;
    SystemMemoryPressure systemMemoryPressure() const { return systemMemoryPressure_.load(); }

    void markActivity();

    // MemoryManagerService
    QString formattedMemoryUsage() const override { return getFormattedMemoryUsage(); }
    MemoryStatus memoryStatus() const override { return getMemoryStatus(); }
    void performCleanup(bool aggressive) override;
    // The application has come to rest after a dictation (the microphone closed, nothing records
    // or processes): lets go of what the next dictation builds again while the user speaks, and
    // hands the freed heap and the pages of the core's code that ran back to the system.
    void relieveAtRest();

    // The timers' and observer's work, callable directly by tests and the termination sequence.
    void backgroundCleanupTask();
    void enforceHardCeilingIfNeeded();
    void handleSystemMemoryPressure(SystemMemoryPressure pressure);

private:
    void scheduleCleanupTimer();
    void scheduleCeilingTimer();
    bool isIdle() const;

    MemoryManagerEnvironment env_;
    Scheduler& scheduler_;
    std::atomic<SystemMemoryPressure> systemMemoryPressure_{SystemMemoryPressure::normal};
    std::optional<SteadyTime> lastEmergencyEvictionAt_;
    SteadyTime lastActivityTime_;
    TimerHandle cleanupTimer_;
    TimerHandle ceilingTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
