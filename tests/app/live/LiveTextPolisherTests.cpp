// The running application's polisher reports its timed steps to the latency recorder: each step
// keeps its length, measured on the recorder's own clock, whether it comes alone or in a list and
// from whichever thread the polisher ran on. Its rephrase reaches the text command runner.

#include "app/live/LiveTextPolisher.h"
#include "commands/TextCommandRunner.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LocalFeedbackSink.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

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

namespace {

// A runner whose rephrase answers as scripted and records its arguments.
class LiveTextPolisherScriptedRunner final : public TextCommandRunner {
public:
    QCoro::Task<TextCommandOutcome> rephrase(QString text, RephraseTonality tonality, DeliveryTarget deliveryTarget,
                                             bool allowWarmLocalFirst, CancellationToken) override
    {
        asked = {text, tonality, deliveryTarget, allowWarmLocalFirst};
        return answer(outcome);
    }
    static QCoro::Task<TextCommandOutcome> answer(TextCommandOutcome outcome) { co_return outcome; }

    struct Asked {
        QString text;
        RephraseTonality tonality;
        DeliveryTarget deliveryTarget;
        bool allowWarmLocalFirst;
    };
    std::optional<Asked> asked;
    TextCommandOutcome outcome = TextCommandOutcome(TextCommandResult{QStringLiteral("Please send it."), QStringLiteral("groq-managed"),
                                                                      QStringLiteral("openai/gpt-oss-20b"),
                                                                      DeliveryTarget::replaceSelection, std::nullopt, false});
};

}  // namespace

TEST_F(LiveTextPolisherTest, RephraseReachesTheTextCommandRunnerToReplaceTheSelection)
{
    LiveTextPolisherScriptedRunner runner;
    const auto rephrase = LiveTextPolisher::rephraseRunner(runner);
    const auto answered = test::finishOn(time, rephrase(QStringLiteral("send it"), RephraseTonality::polite, false, {}));
    ASSERT_TRUE(answered.ok());
    EXPECT_EQ(answered.value(), QStringLiteral("Please send it."));
    ASSERT_TRUE(runner.asked.has_value());
    EXPECT_EQ(runner.asked->text, QStringLiteral("send it"));
    EXPECT_EQ(runner.asked->tonality, RephraseTonality::polite);
    EXPECT_EQ(runner.asked->deliveryTarget, DeliveryTarget::replaceSelection);
    EXPECT_FALSE(runner.asked->allowWarmLocalFirst);

    const TextCommandError rejected{QStringLiteral("TextCommandRunner"), 401, QStringLiteral("groq BYOK request failed (401)")};
    runner.outcome = TextCommandOutcome(failure(rejected));
    const auto failed = test::finishOn(time, rephrase(QStringLiteral("send it"), RephraseTonality::polite, true, {}));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), rejected);

    // This build's runner has no lane: the runner's own failure, which the polisher logs and returns.
    TextCommandRunner absent;
    const auto none = test::finishOn(time, LiveTextPolisher::rephraseRunner(absent)(QStringLiteral("send it"), RephraseTonality::neutral, true, {}));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), (TextCommandError{QStringLiteral("TextCommandRunner"), -1, QStringLiteral("No text-command lane succeeded")}));
}
