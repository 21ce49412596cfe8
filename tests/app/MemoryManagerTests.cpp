/*
 * Checks the memory manager against made-up readings, and the /proc parsers and the PSI monitor
 * that can feed it. The fixture builds a manager whose memory figures come from its fields and
 * whose operations write their names into a log, so a test sets a reading, moves virtual time on
 * and counts the names. Polling and idle time run on that virtual clock. Notices from another
 * thread reach the manager through the main thread's event loop instead, so those tests wait for
 * real events. The manager holds callbacks into the fixture and must be gone before it.
 */
#include "app/MemoryManager.h"

#include "platform/MainThread.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// 64 bits wide, because the larger readings do not fit in 32: 6000 * MiB is 6,291,456,000.
constexpr quint64 MiB = 1024 * 1024;

TEST(ProcMemoryTests, ResidentBytesFromStatm)
{
    struct Case {
        QByteArray text;
        std::optional<quint64> bytes;
    };
    // The second field counts pages, so 2560 pages of 4096 bytes give 10,485,760. A plain 0 is a
    // valid reading, unlike a missing field or one with a sign, which give no value. In the
    // overflow row the count itself still fits in 64 bits; multiplying it by 4096 does not.
    const Case cases[] = {
        {"123456 2560 700 1 0 900 0\n", 2560ull * 4096},
        {"1 0 0 0 0 0 0", 0ull},
        {"123456", std::nullopt},
        {"123456 -5 1", std::nullopt},
        {"123456 +5 1", std::nullopt},
        {"123456 9999999999999999999 1", std::nullopt},  // overflows bytes
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcMemory::residentBytesFromStatm(c.text, 4096), c.bytes) << c.text.constData();
}

TEST(ProcMemoryTests, PressureFromPsi)
{
    struct Case {
        QByteArray text;
        std::optional<SystemMemoryPressure> pressure;
    };
    // The ten-second average decides: 9.99 stays normal though avg60 is 50, and 10.00 is already a
    // warning. A full average of 9.00 does not lift that warning to critical. The "some" line is
    // required, while the "full" line may be missing.
    const Case cases[] = {
        {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n",
         SystemMemoryPressure::normal},
        {"some avg10=9.99 avg60=50.00 avg300=0.00 total=1\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n",
         SystemMemoryPressure::normal},
        {"some avg10=10.00 avg60=0.00 avg300=0.00 total=1\nfull avg10=9.00 avg60=0.00 avg300=0.00 total=0\n",
         SystemMemoryPressure::warning},
        {"some avg10=40.00 avg60=0.00 avg300=0.00 total=1\nfull avg10=10.00 avg60=0.00 avg300=0.00 total=0\n",
         SystemMemoryPressure::critical},
        {"some avg10=12.5 avg60=0 avg300=0 total=1\n", SystemMemoryPressure::warning},
        {"full avg10=50.00 avg60=0.00 avg300=0.00 total=0\n", std::nullopt},
        {"some avg10=abc\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcMemory::pressureFromPsi(c.text), c.pressure) << c.text.constData();
}

TEST(ProcMemoryTests, ReadsThisProcessAndGivesZeroForAMissingFile)
{
    // A running process has pages in memory, so zero could only mean a failed read. The next line
    // pins that failure value, which the manager takes as healthy.
    EXPECT_GT(ProcMemory::readResidentBytes(), 0u);
    EXPECT_EQ(ProcMemory::readResidentBytes(QStringLiteral("/nonexistent/statm")), 0u);
}

// A pressure source the test fires from a thread of its own, as the real monitor does.
class ThreadedPressureSource final : public MemoryPressureSource {
public:
    // The handler must be stored here before a notice is fired. stop() leaves it in place and just
    // sets the flag.
    void start(Handler handler) override { handler_ = std::move(handler); }
    void stop() override { stopped = true; }
    void fireFromOtherThread(SystemMemoryPressure pressure)
    {
        // Joining at once means the handler has returned before the caller goes on, so a test can
        // look at the log straight away without a lock.
        std::thread([this, pressure] { handler_(pressure); }).join();
    }
    bool stopped = false;

private:
    Handler handler_;
};

struct Calls {
    std::vector<QString> log;
    bool allOnMainThread = true;
    // Matches the whole entry, so an operation logged with a reason has to be looked up with that
    // reason.
    int count(const QString& name) const { return int(std::count(log.begin(), log.end(), name)); }
};

// Supplies the manager's surroundings from plain fields that a test may change at any moment, also
// after the manager is built.
class MemoryManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<MemoryManager> make()
    {
        MemoryManagerEnvironment env;
        env.scheduler = &time.scheduler();
        // Reads the field at each call, so a later change of resident is seen by a manager that
        // already exists.
        env.residentBytes = [this] { return resident; };
        env.sidecarSample = [this](Duration maximumAge) {
            // Keeps the age each caller accepts: the ceiling check asks for at most 60 s, a
            // pressure snapshot for at most 5 s.
            sidecarAges.push_back(maximumAge);
            return sidecar;
        };
        // Shared with the fixture, so a test can still read the stopped flag after the manager has
        // been destroyed.
        env.pressureSource = pressure;
        auto record = [this](const QString& name) {
            // Copies the name into the inner callback, since the reference ends with this call
            // while the callback lives on in the manager.
            return [this, name] {
                // Once false it stays false, so one call on a wrong thread is not hidden by later
                // ones.
                calls.allOnMainThread = calls.allOnMainThread && isMainThread();
                calls.log.push_back(name);
            };
        };
        env.operations.clearURLCache = record(QStringLiteral("urlCache"));
        env.operations.removeUnusedRecordings = record(QStringLiteral("recordings"));
        env.operations.unloadAllLocalModels = record(QStringLiteral("unloadAll"));
        env.operations.forceUnloadLocalTranscription = record(QStringLiteral("unloadSpeech"));
        // Takes a reason, so it cannot use record(). It logs the reason too, but leaves
        // allOnMainThread alone.
        env.operations.unloadUnselectedLocalModels = [this](const QString& reason) {
            calls.log.push_back(QStringLiteral("unloadUnselected:") + reason);
        };
        env.operations.pruneObsoleteSpeechModelCache = record(QStringLiteral("pruneSpeechCache"));
        env.operations.stopAgentRuntime = record(QStringLiteral("stopAgent"));
        return std::make_unique<MemoryManager>(std::move(env));
    }

    test::VirtualTime time;
    // Low enough that periodic clean-up depends on idle time alone; tests of the memory limits
    // raise it.
    quint64 resident = 50 * MiB;
    // Megabytes first, then the count: {144, 2} is logged as "sidecars=144MB count=2".
    SidecarMemorySample sidecar;
    std::vector<Duration> sidecarAges;
    std::shared_ptr<ThreadedPressureSource> pressure = std::make_shared<ThreadedPressureSource>();
    Calls calls;
};

TEST_F(MemoryManagerTest, PeriodicCleanupStartsAboveOneHundredFiftyMegabytesAndTurnsAggressiveAboveTwoHundred)
{
    struct Case {
        quint64 bytes;
        int cleanupsAtFirstTick;
        bool aggressive;  // prunes once idle
    };
    // Limits are compared in whole megabytes, rounded down: one byte short of 201 MiB counts as
    // 200 and is not above 200.
    const Case cases[] = {
        {150 * MiB, 0, false},  // exactly 150 MB: warning level, but no clean-up
        {151 * MiB, 1, false},
        {200 * MiB + MiB - 1, 1, false},  // still 200 MB
        {201 * MiB, 1, true},
    };
    for (const Case& c : cases) {
        // Each row needs an empty log and a new manager, whose idle time starts afresh; the
        // virtual clock simply runs on.
        calls = {};
        resident = c.bytes;
        auto manager = make();
        time.advance(300s);
        EXPECT_EQ(calls.count(QStringLiteral("urlCache")), c.cleanupsAtFirstTick) << c.bytes;
        // Only 300 s idle at this tick, so even the aggressive row must not prune yet.
        EXPECT_EQ(calls.count(QStringLiteral("unloadUnselected:routine_cleanup")), 0) << c.bytes;
        time.advance(600s);  // ticks at 600 s and 900 s; idle for more than 600 s at the second
        EXPECT_EQ(calls.count(QStringLiteral("unloadUnselected:routine_cleanup")), c.aggressive ? 1 : 0) << c.bytes;
    }
    resident = 300 * MiB;
    // Being above 200 MB changes how clean-up works, not the reported level.
    EXPECT_EQ(make()->getMemoryStatus().level, MemoryLevel::warning);
}

TEST_F(MemoryManagerTest, LowMemoryCleansOnlyAfterTenIdleMinutes)
{
    auto manager = make();
    time.advance(300s);
    EXPECT_EQ(calls.count(QStringLiteral("urlCache")), 0);
    time.advance(300s);  // exactly 600 s idle: not more than the threshold
    EXPECT_EQ(calls.count(QStringLiteral("urlCache")), 0);
    // The tick at 900 s is the first with more than 600 s of idleness.
    time.advance(300s);
    EXPECT_EQ(calls.count(QStringLiteral("urlCache")), 1);
    EXPECT_EQ(calls.count(QStringLiteral("recordings")), 1);
    // Restarts the idle time at 900 s, so the next tick, at 1200 s, sees just 300 s.
    manager->markActivity();
    time.advance(300s);
    EXPECT_EQ(calls.count(QStringLiteral("urlCache")), 1);
}

TEST_F(MemoryManagerTest, AggressiveCleanupPrunesModelsOnlyAfterExtendedInactivity)
{
    auto manager = make();
    time.advance(590s);
    // Called directly at 590 s: the caches go at once, whatever the memory level, but pruning
    // still waits for the idle time.
    manager->performCleanup(true);
    EXPECT_EQ(calls.count(QStringLiteral("urlCache")), 1);
    EXPECT_EQ(calls.count(QStringLiteral("unloadUnselected:routine_cleanup")), 0);
    EXPECT_EQ(calls.count(QStringLiteral("pruneSpeechCache")), 0);

    test::LogCapture logs;
    // Now 601 s idle. The first clean-up must not count as activity, or this would be 11 s and
    // nothing would be pruned.
    time.advance(11s);
    manager->performCleanup(true);
    EXPECT_EQ(calls.count(QStringLiteral("unloadUnselected:routine_cleanup")), 1);
    EXPECT_EQ(calls.count(QStringLiteral("pruneSpeechCache")), 1);
    EXPECT_EQ(logs.count({QStringLiteral("🧹 [MemoryManager] Pruned unselected local LLM runtimes after extended inactivity")}), 1);
    // Memory clean-up never unloads the selected speech model or stops the agent.
    EXPECT_EQ(calls.count(QStringLiteral("unloadSpeech")), 0);
    EXPECT_EQ(calls.count(QStringLiteral("stopAgent")), 0);
}

TEST_F(MemoryManagerTest, HardCeilingEvictsWithASixtySecondCooldown)
{
    resident = 6000 * MiB;
    sidecar = {143, 2};
    test::LogCapture logs;
    auto manager = make();
    time.advance(14s);
    EXPECT_EQ(calls.count(QStringLiteral("unloadAll")), 0);
    time.advance(1s);  // first check, family = 6143 MB
    EXPECT_EQ(calls.count(QStringLiteral("unloadAll")), 0);

    // 6000 + 144 reaches the ceiling exactly, and reaching it is enough. The check at 30 s evicts.
    sidecar = {144, 2};  // family = 6144 MB
    time.advance(15s);
    EXPECT_EQ(calls.count(QStringLiteral("unloadAll")), 1);
    EXPECT_EQ(calls.count(QStringLiteral("unloadSpeech")), 1);
    EXPECT_EQ(calls.count(QStringLiteral("stopAgent")), 1);
    // The first periodic clean-up is due at 300 s, so this one comes from the eviction.
    EXPECT_EQ(calls.count(QStringLiteral("urlCache")), 1);
    EXPECT_EQ(calls.count(QStringLiteral("recordings")), 1);
    EXPECT_EQ(logs.count({QStringLiteral(
                  "🚨 [MemoryManager] Hard memory ceiling reached: family=6144MB app=6000MB sidecars=144MB count=2 ≥ 6144MB — performing emergency eviction")}),
              1);
    EXPECT_EQ(sidecarAges.back(), Duration(60s));

    // The fake readings do not fall after an eviction, so the family stays at the ceiling and the
    // cooldown alone holds back the next one.
    time.advance(45s);  // checks at 45, 60 and 75 s after the eviction at 30 s: 15, 30, 45 s later
    EXPECT_EQ(calls.count(QStringLiteral("unloadAll")), 1);
    time.advance(15s);  // 60 s after: another eviction
    EXPECT_EQ(calls.count(QStringLiteral("unloadAll")), 2);
}

TEST_F(MemoryManagerTest, PrewarmRefusalFollowsSystemPressureThenTheBudget)
{
    resident = 100 * MiB;
    sidecar = {10, 1};
    auto manager = make();
    EXPECT_TRUE(manager->runtimePressureSnapshot().allowsBackgroundLocalLLMPrewarm());
    // Needs the snapshot above to have been taken, since back() on an empty vector is undefined.
    EXPECT_EQ(sidecarAges.back(), Duration(5s));

    manager->handleSystemMemoryPressure(SystemMemoryPressure::warning);
    RuntimePressureSnapshot snapshot = manager->runtimePressureSnapshot();
    EXPECT_FALSE(snapshot.allowsBackgroundLocalLLMPrewarm());
    EXPECT_EQ(snapshot.backgroundPrewarmRefusalReason(), QStringLiteral("system-memory-warning"));
    manager->handleSystemMemoryPressure(SystemMemoryPressure::critical);
    EXPECT_EQ(manager->runtimePressureSnapshot().backgroundPrewarmRefusalReason(), QStringLiteral("system-memory-critical"));

    // The last level stays in force until another notice arrives, so it has to return to normal
    // before the budget can be tested.
    manager->handleSystemMemoryPressure(SystemMemoryPressure::normal);
    // 100 + 1435 = 1535 is still allowed; one megabyte more reaches the budget and is refused.
    sidecar = {1435, 1};  // family 1535 MB
    EXPECT_EQ(manager->runtimePressureSnapshot().backgroundPrewarmRefusalReason(), std::nullopt);
    sidecar = {1436, 1};  // family 1536 MB
    EXPECT_EQ(manager->runtimePressureSnapshot().backgroundPrewarmRefusalReason(),
              QStringLiteral("family-rss-above-prewarm-budget"));
    EXPECT_EQ(manager->getTuskelFamilyMemoryMB(), 1536);
}

TEST_F(MemoryManagerTest, UnreadableMemoryCountsAsHealthy)
{
    resident = 0;
    auto manager = make();
    const RuntimePressureSnapshot snapshot = manager->runtimePressureSnapshot();
    EXPECT_EQ(snapshot.appRSSMB, 0);
    EXPECT_EQ(snapshot.memoryLevel, MemoryLevel::healthy);
    EXPECT_TRUE(manager->isMemoryHealthy());
    EXPECT_EQ(manager->getMemoryStatus().message, QStringLiteral("Memory: 0MB (Excellent)"));
    // The same manager reads again, and exactly 150 MB is no longer healthy.
    resident = 150 * MiB;
    EXPECT_FALSE(manager->isMemoryHealthy());
}

TEST_F(MemoryManagerTest, PressureNoticeFromAnotherThreadIsHandledOnTheMainThread)
{
    test::LogCapture logs;
    auto manager = make();
    pressure->fireFromOtherThread(SystemMemoryPressure::critical);
    // Nothing runs on the notifying thread; the work waits for the main thread.
    EXPECT_TRUE(calls.log.empty());
    ASSERT_TRUE(test::waitUntil([&] { return calls.count(QStringLiteral("unloadSpeech")) == 1; }));
    EXPECT_TRUE(calls.allOnMainThread);
    EXPECT_EQ(calls.count(QStringLiteral("unloadAll")), 1);
    EXPECT_EQ(calls.count(QStringLiteral("urlCache")), 1);
    EXPECT_EQ(manager->systemMemoryPressure(), SystemMemoryPressure::critical);
    EXPECT_EQ(logs.count({QStringLiteral("⚠️ [MemoryManager] Memory pressure event (kernel PSI): 4")}), 1);

    // Starts the counts again: a warning clears caches but leaves the models loaded.
    calls = {};
    pressure->fireFromOtherThread(SystemMemoryPressure::warning);
    ASSERT_TRUE(test::waitUntil([&] { return calls.count(QStringLiteral("urlCache")) == 1; }));
    EXPECT_EQ(calls.count(QStringLiteral("unloadAll")), 0);
    EXPECT_EQ(calls.count(QStringLiteral("unloadSpeech")), 0);
}

TEST_F(MemoryManagerTest, PressureNoticeAfterTheManagerIsGoneIsDropped)
{
    auto manager = make();
    pressure->fireFromOtherThread(SystemMemoryPressure::critical);
    // Destroys the manager while the notice is still waiting for the main thread.
    manager.reset();
    EXPECT_TRUE(pressure->stopped);
    // Gives the waiting notice its chance to run; without this the empty log would prove nothing.
    test::processEvents();
    EXPECT_TRUE(calls.log.empty());
}

TEST(PsiMemoryPressureMonitorTests, ReportsChangesOfLevelOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memory"));
    // Rewrites the whole file and closes it on return, so the next poll reads complete text. It
    // must return void for ASSERT_TRUE to compile.
    auto write = [&](const QByteArray& someAvg10, const QByteArray& fullAvg10) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("some avg10=" + someAvg10 + " avg60=0.00 avg300=0.00 total=1\nfull avg10=" + fullAvg10
                   + " avg60=0.00 avg300=0.00 total=1\n");
    };
    // The file has to exist before polling, because a missing one ends it.
    write("0.00", "0.00");
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("psi"));
    PsiMemoryPressureMonitor monitor(queue, path);
    std::vector<SystemMemoryPressure> seen;
    monitor.start([&](SystemMemoryPressure level) { seen.push_back(level); });
    time.advance(10s);
    EXPECT_TRUE(seen.empty());
    // At rest the file is read every 10 s; once the pressure is up, every 2 s.
    write("20.00", "0.00");
    time.advance(9s);
    EXPECT_TRUE(seen.empty());
    time.advance(1s);
    EXPECT_EQ(seen, std::vector{SystemMemoryPressure::warning});
    // Read at 22 s, this is still a warning and adds nothing to the list. The critical figures are
    // read at 24 s and the normal ones at 26 s.
    write("25.00", "1.00");
    time.advance(2s);
    write("60.00", "30.00");
    time.advance(2s);
    write("0.00", "0.00");
    time.advance(2s);
    EXPECT_EQ(seen, (std::vector{SystemMemoryPressure::warning, SystemMemoryPressure::critical, SystemMemoryPressure::normal}));
    monitor.stop();
    // A poll after stop() would report this as a fourth change.
    write("20.00", "0.00");
    time.advance(10s);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(queue.pendingCount(), 0);
}

TEST(PsiMemoryPressureMonitorTests, StopsPollingWithoutPsi)
{
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("psi"));
    PsiMemoryPressureMonitor monitor(queue, QStringLiteral("/nonexistent/pressure/memory"));
    // A missing file must not be reported as any level, not even normal.
    monitor.start([](SystemMemoryPressure) { ADD_FAILURE(); });
    time.advance(10s);
    EXPECT_EQ(queue.pendingCount(), 0);
}

// The real monitor on its own thread, reading a PSI file that reports a stall: the manager's
// relief runs on the main thread.
TEST_F(MemoryManagerTest, RealMonitorThreadReachesTheMainThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memory"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("some avg10=70.00 avg60=0.00 avg300=0.00 total=9\nfull avg10=35.00 avg60=0.00 avg300=0.00 total=5\n");
    // Flushes the text to disk before the monitor's thread can read it.
    file.close();
    // Declared before the manager, so it is destroyed after the monitor that uses it.
    ThreadSerialQueue queue(QStringLiteral("psi-test"));
    pressure = nullptr;
    auto manager = [&] {
        MemoryManagerEnvironment env;
        // This clock is never advanced here, so no periodic check can cause the unload that the
        // test waits for.
        env.scheduler = &time.scheduler();
        env.residentBytes = [] { return quint64(50 * MiB); };
        env.pressureSource = std::make_shared<PsiMemoryPressureMonitor>(queue, path);
        env.operations.forceUnloadLocalTranscription = [this] {
            calls.allOnMainThread = calls.allOnMainThread && isMainThread();
            calls.log.push_back(QStringLiteral("unloadSpeech"));
        };
        return std::make_unique<MemoryManager>(std::move(env));
    }();
    ASSERT_TRUE(test::waitUntil([&] { return calls.count(QStringLiteral("unloadSpeech")) == 1; }));
    EXPECT_TRUE(calls.allOnMainThread);
    EXPECT_EQ(manager->runtimePressureSnapshot().backgroundPrewarmRefusalReason(), QStringLiteral("system-memory-critical"));
    manager.reset();
    // Waits behind whatever the queue still holds, so no read is under way when the directory is
    // removed.
    queue.sync([] {});
}

}  // namespace
