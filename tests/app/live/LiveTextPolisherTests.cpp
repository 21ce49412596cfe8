// The running application's polisher reports its timed steps to the latency recorder: each step
// keeps its length, measured on the recorder's own clock, whether it comes alone or in a list and
// from whichever thread the polisher ran on.

#include "app/live/LiveTextPolisher.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LocalFeedbackSink.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

class LiveTextPolisherFeedback final : public LocalFeedbackSink {
public:
    void submitLocal(const FeedbackSubmission&) override {}
};

class LiveTextPolisherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scope.transition(QUuid::createUuid());
        latency.beginAttempt(QStringLiteral("dictation"), QStringLiteral("hotkey"), QStringLiteral("noncanonical"),
                             QUuid::createUuid());
        polisher.setDevelopmentStepSink(
            LiveTextPolisher::latencyStepSink(time.clock(), [this]() -> DictationLatencyTelemetry& { return latency; }));
    }

    TextPolisher::DevelopmentStep step(const QString& name, qint64 startedMsAgo, qint64 endedMsAgo)
    {
        const QDateTime now = time.clock().wallNow();
        return {name, now.addMSecs(-startedMsAgo), now.addMSecs(-endedMsAgo)};
    }

    QList<DictationLatencyStepMetric> steps() const
    {
        return latency.activeAttempt() ? latency.activeAttempt()->processingSteps : QList<DictationLatencyStepMetric>{};
    }

    test::VirtualTime time;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    LiveTextPolisherFeedback feedback;
    DictationLatencyTelemetry latency{DictationLatencyTelemetry::Dependencies{
        time.clock(), scope, notifications, feedback,
        [] { return DictationLatencyReleaseInfo{QStringLiteral("Open Beta"), QStringLiteral("7")}; }}};
    TextPolisher polisher;
};

}  // namespace

TEST_F(LiveTextPolisherTest, StepsReachTheOpenAttemptWithTheirLengths)
{
    polisher.recordDevelopmentDictationStep(step(QStringLiteral("stage0_fast_path"), 40, 15));
    polisher.recordDevelopmentDictationSteps({step(QStringLiteral("dictionary"), 15, 12), step(QStringLiteral("final"), 12, 0)});
    const QList<DictationLatencyStepMetric> expected{{QStringLiteral("stage0_fast_path"), 25},
                                                     {QStringLiteral("dictionary"), 3},
                                                     {QStringLiteral("final"), 12}};
    EXPECT_EQ(steps(), expected);
}

TEST_F(LiveTextPolisherTest, AStepFromAnotherThreadArrivesOnTheMainThread)
{
    std::thread worker([&] { polisher.recordDevelopmentDictationStep(step(QStringLiteral("long_cleanup"), 900, 100)); });
    worker.join();
    EXPECT_TRUE(steps().isEmpty()) << "the recorder is main-thread state";
    ASSERT_TRUE(test::waitUntil([&] { return !steps().isEmpty(); }));
    EXPECT_EQ(steps(), (QList<DictationLatencyStepMetric>{{QStringLiteral("long_cleanup"), 800}}));
}
