/*
 * Drives StartupWarmupCoordinator through launches on virtual time, against a host whose answers
 * the tests change between time steps. The coordinator asks the host about provider, model and
 * pill, and calls it back to show, prepare and complete; the host writes those effects to one
 * ordered list of strings, which the tests compare or count. Moving the clock runs the queued
 * preparation and the hint's polls, 0.9 s apart, so a change made between two polls takes effect
 * at the next one.
 */
#include "app/StartupWarmupCoordinator.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// Speech provider and local model whose readiness the test sets; every effect is journalled.
struct WarmupHostFake : StartupWarmupHost {
    // With these defaults a start has something to show: set up, on the on-device route, pill
    // free, provider still preparing. A test changes just the answer it is about.
    bool onboarded = true;
    bool onDevice = true;
    bool cloudFallback = false;
    bool recording = false;
    bool canPresent = true;
    // In these tests {true, false} stands for still preparing, {false, true} for ready, and
    // {false, false} for a preparation that has stopped without success.
    ProviderStatus provider{true, false};
    bool modelPreparing = false;
    QStringList calls;

    bool hasCompletedOnboarding() const override { return onboarded; }
    bool isOnDeviceProviderSelected() const override { return onDevice; }
    bool temporaryCloudTranscriptionFallback() const override { return cloudFallback; }
    void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason) override { calls << QStringLiteral("prepareSpeech ") + reason; }
    ProviderStatus effectiveProviderStatus() const override { return provider; }
    bool localModelIsPreparing() const override { return modelPreparing; }
    // Bumps without a reason are left out of the journal, so the tests that compare the whole list
    // do not depend on them.
    void bumpDiagnostics(const QString& name, const QString& reason) override
    {
        if (!reason.isEmpty())
            calls << QStringLiteral("bump ") + name + QLatin1Char(' ') + reason;
    }
    void updateRuntimeHealthFile(const QString& trigger) override { calls << QStringLiteral("health ") + trigger; }
    bool isRecording() const override { return recording; }
    bool canPresentStartupWarmupStatus() const override { return canPresent; }
    void showProcessingPill(const QString& text) override { calls << QStringLiteral("pill ") + text; }
    void setOverlayMini() override { calls << QStringLiteral("mini"); }
    // Journals and nothing more: it leaves statusActive alone, so that flag falls only through
    // setStartupWarmupStatusActive(false).
    void completeStartupWarmupStatusFlow(bool showReadyState) override { calls << QStringLiteral("complete ready=%1").arg(int(showReadyState)); }
    bool startupWarmupStatusActive() const override { return statusActive; }
    void setStartupWarmupStatusActive(bool active) override { statusActive = active; }
    bool statusActive = false;

    // Matches whole entries, so the reason or flag must be part of the string asked for; tests
    // that want any completion filter on "complete" instead.
    int count(const QString& call) const { return int(calls.count(call)); }
};

// The coordinator works on the host and scheduler given to it, so it is declared last: it is built
// after them and destroyed before them. The log capture is in place before the first start too.
class StartupWarmupTest : public ::testing::Test {
protected:
    test::VirtualTime time;
    test::LogCapture log;
    WarmupHostFake host;
    StartupWarmupCoordinator warmup{host, time.scheduler()};
};

TEST_F(StartupWarmupTest, LoadingStateEndsWithReadyOnceEverythingIsReady)
{
    warmup.startStartupWarmupIfNeeded();
    warmup.startStartupWarmupIfNeeded();  // one warm-up at a time
    EXPECT_TRUE(warmup.startupWarmupStatusActive());
    // The pill is shown within the start call itself; preparation and the health file wait for the
    // scheduler, which has not run yet.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("pill Ploxen Loading")});
    time.settle();
    EXPECT_EQ(host.count(QStringLiteral("prepareSpeech app_launch")), 1);
    // This entry was not there before settle(), so it comes from the queued work meeting the hint
    // already under way, not from the second start call.
    EXPECT_EQ(host.count(QStringLiteral("bump presentStartupWarmupHintIfNeeded alreadyInFlight")), 1);
    EXPECT_EQ(host.count(QStringLiteral("health startupWarmupQueued")), 1);
    EXPECT_EQ(host.count(QStringLiteral("mini")), 0);  // the loading state owns the pill
    // The queued preparation and the polling hint are separate tasks: the first has ended here
    // while the second goes on until completion.
    EXPECT_FALSE(warmup.hasStartupWarmupTask());
    EXPECT_EQ(log.count({QStringLiteral("🔥 [Ploxen] Starting startup preparation for local transcription")}), 1);

    // Provider usable at 2 s, but the local model still prepares until 3 s.
    time.advance(2s);
    host.provider = {false, true};
    // The poll at 2.7 s finds a ready provider but a preparing model, and must not complete.
    host.modelPreparing = true;
    time.advance(1s);
    host.modelPreparing = false;
    EXPECT_EQ(host.count(QStringLiteral("complete ready=1")), 0);
    time.advance(600ms);  // polls at 0, 0.9, 1.8, 2.7, 3.6 s
    EXPECT_EQ(host.count(QStringLiteral("complete ready=1")), 1);
    EXPECT_FALSE(warmup.startupWarmupStatusActive());
    EXPECT_FALSE(warmup.hasStartupWarmupHintTask());
    // Runs well past the 5 s deadline, to show that a hint which ended with ready is not completed
    // a second time.
    time.advance(10s);
    EXPECT_EQ(host.count(QStringLiteral("complete ready=0")), 0);
}

TEST_F(StartupWarmupTest, ModelThatNeverBecomesReadyEndsAtTheDeadlineWithoutReady)
{
    warmup.startStartupWarmupIfNeeded();
    // The last poll in this span is at 4.5 s. The deadline is noticed by a poll, so nothing
    // completes at 5.0 s itself.
    time.advance(5s);
    EXPECT_TRUE(host.calls.filter(QStringLiteral("complete")).isEmpty());
    time.advance(400ms);  // the pass at 5.4 s finds the 5.0 s deadline passed
    EXPECT_EQ(host.calls.filter(QStringLiteral("complete")), QStringList{QStringLiteral("complete ready=0")});
    EXPECT_FALSE(warmup.hasStartupWarmupHintTask());
}

// A preparation that fails stops preparing too: the hint ends at once, and never says ready.
TEST_F(StartupWarmupTest, AFailedPreparationEndsTheHintWithoutReady)
{
    warmup.startStartupWarmupIfNeeded();
    time.advance(1s);
    host.provider = {false, false};
    // The poll at 1.8 s sees the failure, long before the deadline could end the hint.
    time.advance(1s);
    EXPECT_EQ(host.calls.filter(QStringLiteral("complete")), QStringList{QStringLiteral("complete ready=0")});
    EXPECT_FALSE(warmup.startupWarmupStatusActive());
}

// The launch greeting keeps the pill for its first seconds: the hint's 5 s count from the first
// poll at which the pill may show it.
TEST_F(StartupWarmupTest, AHintTheGreetingHeldBackHasItsWholeTimeOnceThePillIsFree)
{
    host.canPresent = false;
    warmup.startStartupWarmupIfNeeded();
    time.advance(7s);  // polls at 0 .. 6.3 s, the pill held all along
    EXPECT_TRUE(host.calls.filter(QStringLiteral("complete")).isEmpty());
    host.canPresent = true;  // free from the poll at 7.2 s: the deadline is 12.2 s
    time.advance(5s);
    EXPECT_TRUE(host.calls.filter(QStringLiteral("complete")).isEmpty());
    time.advance(1s);  // the poll at 12.6 s
    EXPECT_EQ(host.calls.filter(QStringLiteral("complete")), QStringList{QStringLiteral("complete ready=0")});

    // Ready while held back: it ends with ready (which the pill shows only if it may).
    WarmupHostFake held;
    held.canPresent = false;
    // A second coordinator on the same clock, which stands at 13 s: its polls count from its own
    // start, so the provider made ready 3 s in is seen by the one at 3.6 s.
    StartupWarmupCoordinator early(held, time.scheduler());
    early.startStartupWarmupIfNeeded();
    time.advance(3s);
    held.provider = {false, true};
    time.advance(1s);
    EXPECT_EQ(held.calls.filter(QStringLiteral("complete")), QStringList{QStringLiteral("complete ready=1")});
}

TEST_F(StartupWarmupTest, CancelledHintNeverCompletes)
{
    warmup.startStartupWarmupIfNeeded();
    time.advance(1s);
    warmup.cancelStartupWarmupHint();
    // Had a poll survived the cancel, it would find the provider ready at 1.8 s and journal a
    // completion.
    host.provider = {false, true};
    time.advance(10s);
    EXPECT_TRUE(host.calls.filter(QStringLiteral("complete")).isEmpty());
    EXPECT_FALSE(warmup.hasStartupWarmupHintTask());
    EXPECT_FALSE(warmup.startupWarmupStatusActive());
}

TEST_F(StartupWarmupTest, NothingToShowWhenWarmOrOnTheCloudRoute)
{
    host.provider = {false, true};
    warmup.startStartupWarmupIfNeeded();
    time.advance(10s);
    // The whole list in order: speech is still prepared when the provider is ready, but no loading
    // text and no completion appear, and the pill goes to mini because no loading state owns it.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("prepareSpeech app_launch"), QStringLiteral("health startupWarmupQueued"), QStringLiteral("mini")}));

    WarmupHostFake cloud;
    cloud.onDevice = false;
    StartupWarmupCoordinator cloudWarmup(cloud, time.scheduler());
    cloudWarmup.startStartupWarmupIfNeeded();
    time.advance(10s);
    EXPECT_EQ(cloud.count(QStringLiteral("prepareSpeech app_launch")), 0);
    // The log capture is shared with the on-device start above, so a count of 1 also shows that
    // start did not log a skip.
    EXPECT_EQ(log.count({QStringLiteral("⏭️ [Ploxen] Skipping local transcription startup preparation for Cloud route")}), 1);

    WarmupHostFake fresh;
    fresh.onboarded = false;
    StartupWarmupCoordinator onboarding(fresh, time.scheduler());
    onboarding.startStartupWarmupIfNeeded();
    time.advance(10s);
    // Before onboarding is complete not even the health file is touched.
    EXPECT_TRUE(fresh.calls.isEmpty());
}

}  // namespace
