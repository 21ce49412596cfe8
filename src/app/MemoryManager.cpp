#include "app/MemoryManager.h"

#include "platform/LoaderTables.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <QElapsedTimer>

#include <malloc.h>

namespace ploxen {

namespace {

constexpr quint64 kMebibyte = 1024 * 1024;

LogLine memoryLog(const QString& emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[MemoryManager]"), emoji, level);
}

// The raw values of the system's pressure events, as the event log has always printed them.
unsigned long rawEventBits(SystemMemoryPressure pressure)
{
    switch (pressure) {
    case SystemMemoryPressure::normal:
        return 0x1;
    case SystemMemoryPressure::warning:
        return 0x2;
    case SystemMemoryPressure::critical:
        return 0x4;
    }
    return 0;
}

}  // namespace

std::optional<QString> RuntimePressureSnapshot::backgroundPrewarmRefusalReason() const
{
    if (systemMemoryPressure == SystemMemoryPressure::warning)
        return QStringLiteral("system-memory-warning");
    if (systemMemoryPressure == SystemMemoryPressure::critical)
        return QStringLiteral("system-memory-critical");
    if (familyRSSMB() >= backgroundPrewarmFamilyLimitMB)
        return QStringLiteral("family-rss-above-prewarm-budget");
    return std::nullopt;
}

MemoryManagerEnvironment MemoryManagerEnvironment::live()
{
    // The monitor's own thread: reading /proc never waits on the main thread, and back.
    static ThreadSerialQueue pressureQueue(QStringLiteral("com.ploxen.memory-pressure"));
    MemoryManagerEnvironment env;
    env.scheduler = &Scheduler::main();
    env.pressureSource = std::make_shared<PsiMemoryPressureMonitor>(pressureQueue);
    return env;
}

MemoryManager::MemoryManager(MemoryManagerEnvironment environment)
    : env_(std::move(environment))
    , scheduler_(*env_.scheduler)
    , lastActivityTime_(scheduler_.clock().now())
{
    if (!env_.residentBytes)
        env_.residentBytes = [] { return ProcMemory::readResidentBytes(); };
    scheduleCleanupTimer();
    scheduleCeilingTimer();
    if (env_.pressureSource) {
        // The handler may run on any thread; the work belongs to the main thread, where the
        // manager and everything it relieves live. A change that arrives after the manager is gone
        // is dropped.
        std::weak_ptr<bool> alive = alive_;
        env_.pressureSource->start([this, alive](SystemMemoryPressure pressure) {
            postToMainThread([this, alive, pressure] {
                if (alive.lock())
                    handleSystemMemoryPressure(pressure);
            });
        });
    }
}

MemoryManager::~MemoryManager()
{
    cleanupTimer_.cancel();
    ceilingTimer_.cancel();
    if (env_.pressureSource)
        env_.pressureSource->stop();
    alive_.reset();
}

void MemoryManager::scheduleCleanupTimer()
{
    cleanupTimer_ = scheduler_.schedule(cleanupInterval, [this] {
        scheduleCleanupTimer();
        backgroundCleanupTask();
    });
}

void MemoryManager::scheduleCeilingTimer()
{
    ceilingTimer_ = scheduler_.schedule(ceilingCheckInterval, [this] {
        scheduleCeilingTimer();
        enforceHardCeilingIfNeeded();
    });
}

quint64 MemoryManager::getCurrentMemoryUsage() const
{
    return env_.residentBytes();
}

qint64 MemoryManager::getMemoryUsageMB() const
{
    return qint64(getCurrentMemoryUsage() / kMebibyte);
}

QString MemoryManager::getFormattedMemoryUsage() const
{
    return ResidentMemory::formatted(getCurrentMemoryUsage());
}

qint64 MemoryManager::getTuskelFamilyMemoryMB() const
{
    return runtimePressureSnapshot().familyRSSMB();
}

bool MemoryManager::isMemoryHealthy() const
{
    const quint64 bytes = getCurrentMemoryUsage();
    return bytes == 0 || qint64(bytes / kMebibyte) < warningThresholdMB;
}

MemoryStatus MemoryManager::getMemoryStatus() const
{
    return MemoryStatus::forResidentBytes(getCurrentMemoryUsage());
}

RuntimePressureSnapshot MemoryManager::runtimePressureSnapshot(Duration sidecarRefreshInterval) const
{
    RuntimePressureSnapshot snapshot;
    const quint64 bytes = getCurrentMemoryUsage();
    snapshot.appRSSMB = qint64(bytes / kMebibyte);
    snapshot.memoryLevel = MemoryStatus::forResidentBytes(bytes).level;
    if (env_.sidecarSample) {
        const SidecarMemorySample sample = env_.sidecarSample(sidecarRefreshInterval);
        snapshot.sidecarRSSMB = sample.rssMB;
        snapshot.sidecarProcessCount = sample.processCount;
    }
    snapshot.systemMemoryPressure = systemMemoryPressure_.load();
    snapshot.backgroundPrewarmFamilyLimitMB = backgroundLocalLLMPrewarmFamilyLimitMB;
    return snapshot;
}

void MemoryManager::markActivity()
{
    lastActivityTime_ = scheduler_.clock().now();
}

bool MemoryManager::isIdle() const
{
    return scheduler_.clock().now() - lastActivityTime_ > idleThreshold;
}

void MemoryManager::performCleanup(bool aggressive)
{
    assertMainThread("MemoryManager::performCleanup");
    const MemoryReliefOperations& ops = env_.operations;
    if (ops.clearURLCache)
        ops.clearURLCache();
    if (ops.removeUnusedRecordings)
        ops.removeUnusedRecordings();
    // No array-library GPU buffer cache exists on this platform.
    if (aggressive && isIdle()) {
        if (ops.unloadUnselectedLocalModels)
            ops.unloadUnselectedLocalModels(QStringLiteral("routine_cleanup"));
        if (ops.pruneObsoleteSpeechModelCache)
            ops.pruneObsoleteSpeechModelCache();
        memoryLog(QStringLiteral("🧹")).text(QStringLiteral("Pruned unselected local LLM runtimes after extended inactivity"));
    }
    // Hands freed heap pages back to the system, as draining a pool of released objects would.
    ::malloc_trim(0);
}

void MemoryManager::relieveAtRest()
{
    assertMainThread("MemoryManager::relieveAtRest");
    const qint64 beforeMB = getMemoryUsageMB();
    QElapsedTimer elapsed;
    elapsed.start();
    const MemoryReliefOperations& ops = env_.operations;
    const std::size_t patterns = ops.releaseCompiledTextPatterns ? ops.releaseCompiledTextPatterns() : 0;
    const int cards = ops.releaseHiddenCards ? ops.releaseHiddenCards() : 0;
    const std::size_t engines = ops.trimQmlEngineCaches ? ops.trimQmlEngineCaches() : 0;
    ::malloc_trim(0);
    // The core's symbol and relocation tables (some 2.8 MB) stayed resident after start-up, when
    // the loader read them whole; a call bound later reads back the few pages it needs.
    const std::size_t loaderTables = releaseOwnLoaderTables();
    // So do the pages of its code (some 17 MB), most of which ran only at start, as a window first
    // showed or in the dictation: the code that runs later, at rest or in the next dictation, reads
    // its pages back from the library's file (all of them, from the page cache, in about 1 ms).
    const std::size_t code = releaseOwnCode();
    memoryLog(QStringLiteral("🧹"))
        .text(QStringLiteral("At rest: let go of the compiled text patterns and hidden cards"))
        .kv(QStringLiteral("patterns"), static_cast<qint64>(patterns))
        .kv(QStringLiteral("cards"), static_cast<qint64>(cards))
        .kv(QStringLiteral("qmlEngines"), static_cast<qint64>(engines))
        .kv(QStringLiteral("loaderTablesKB"), static_cast<qint64>(loaderTables / 1024))
        .kv(QStringLiteral("codeKB"), static_cast<qint64>(code / 1024))
        .kv(QStringLiteral("durationMs"), elapsed.elapsed())
        .kv(QStringLiteral("residentBeforeMB"), beforeMB)
        .kv(QStringLiteral("residentAfterMB"), getMemoryUsageMB());
}

void MemoryManager::backgroundCleanupTask()
{
    const quint64 bytes = getCurrentMemoryUsage();
    const qint64 mb = qint64(bytes / kMebibyte);
    if (mb > warningThresholdMB) {
        performCleanup(mb > criticalThresholdMB);
        return;
    }
    if (isIdle())
        performCleanup(mb > criticalThresholdMB);
}

void MemoryManager::enforceHardCeilingIfNeeded()
{
    const RuntimePressureSnapshot snapshot = runtimePressureSnapshot(std::chrono::seconds(60));
    if (snapshot.familyRSSMB() < hardCeilingMB)
        return;
    const SteadyTime now = scheduler_.clock().now();
    if (lastEmergencyEvictionAt_ && now - *lastEmergencyEvictionAt_ < emergencyEvictionCooldown)
        return;
    lastEmergencyEvictionAt_ = now;
    memoryLog(QStringLiteral("🚨"), LogLevel::Error)
        .text(QStringLiteral("Hard memory ceiling reached: family=%1MB app=%2MB sidecars=%3MB count=%4 ≥ %5MB — performing emergency eviction")
                  .arg(snapshot.familyRSSMB())
                  .arg(snapshot.appRSSMB)
                  .arg(snapshot.sidecarRSSMB)
                  .arg(snapshot.sidecarProcessCount)
                  .arg(hardCeilingMB));
    const MemoryReliefOperations& ops = env_.operations;
    if (ops.unloadAllLocalModels)
        ops.unloadAllLocalModels();
    if (shouldEvictLocalTranscriptionRuntime(LocalTranscriptionEvictionReason::hardCeiling) && ops.forceUnloadLocalTranscription)
        ops.forceUnloadLocalTranscription();
    if (ops.stopAgentRuntime)
        ops.stopAgentRuntime();
    if (ops.clearURLCache)
        ops.clearURLCache();
    if (ops.removeUnusedRecordings)
        ops.removeUnusedRecordings();
    ::malloc_trim(0);
}

void MemoryManager::handleSystemMemoryPressure(SystemMemoryPressure pressure)
{
    assertMainThread("MemoryManager::handleSystemMemoryPressure");
    systemMemoryPressure_.store(pressure);
    memoryLog(QStringLiteral("⚠️"), LogLevel::Error)
        .text(QStringLiteral("Memory pressure event (kernel PSI): %1").arg(rawEventBits(pressure)));
    switch (pressure) {
    case SystemMemoryPressure::critical: {
        performCleanup(true);
        const MemoryReliefOperations& ops = env_.operations;
        if (ops.unloadAllLocalModels)
            ops.unloadAllLocalModels();
        if (shouldEvictLocalTranscriptionRuntime(LocalTranscriptionEvictionReason::criticalSystemMemoryPressure)
            && ops.forceUnloadLocalTranscription)
            ops.forceUnloadLocalTranscription();
        break;
    }
    case SystemMemoryPressure::warning:
        performCleanup(false);
        break;
    case SystemMemoryPressure::normal:
        break;
    }
}

}  // namespace ploxen
