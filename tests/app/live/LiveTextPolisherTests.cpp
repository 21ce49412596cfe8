// The running application's polisher reports its timed steps to the latency recorder: each step
// keeps its length, measured on the recorder's own clock, whether it comes alone or in a list and
// from whichever thread the polisher ran on. Its rephrase reaches the text command runner; its
// prompt enhancement's configured rung reads a key the locked keyring keeps when it first needs it.

#include "app/live/LiveTextPolisher.h"
#include "commands/TextCommandRunner.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LocalFeedbackSink.h"
#include "platform/UserDefaults.h"
#include "platform/Scheduler.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/LockedKeyring.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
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

namespace {

// The agent on Anthropic with the user's own key, which a login keyring locked at launch keeps.
// The launch reads nothing; the first enhancement asks the keyring once; unlocked, the request
// carries the key; left locked, the rung fails as without a key (nothing is sent, the next rung's
// text is the answer); the next enhancement asks no more.
class LiveTextPolisherLockedKeyringTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (const QString reason = test::FakeHttpServer::tlsUnavailableReason(); !reason.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << reason.toStdString();
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        http.setSslConfiguration(test::FakeHttpServer::clientSslConfiguration());
        server.route("POST", "/v1/messages",
                     test::FakeHttpServer::Response::json(200, QByteArray(R"({"content":[{"type":"text","text":"Enhanced"}]})")));
        keyring.emplace(harness, std::vector{std::pair{QStringLiteral("proModeAnthropicApiKey"), kOwnKey}});
        harness.standard()->setBool(QStringLiteral("useOwnApiKey"), true);
        harness.standard()->setString(QStringLiteral("proModeLLMProvider"), QStringLiteral("anthropic"));
        harness.standard()->setString(QStringLiteral("proModeLLMModel"), QStringLiteral("claude-sonnet-4-20250514"));
        harness.make();
    }
    // The store reads through the keyring: it goes first.
    void TearDown() override { harness.store.reset(); }

    ConfiguredCloudPromptEnhancer enhancer()
    {
        ConfiguredCloudPromptEnhancer::Services services = LiveTextPolisher::configuredCloudServices(*harness.store);
        services.http = &http;
        services.anthropicBaseURL = server.url(QStringLiteral("/")).toString();
        return ConfiguredCloudPromptEnhancer(services, [](TextPolisher::PromptEnhanceCompletion, CancellationToken) -> QCoro::Task<PromptEnhancer::Answer> {
            co_return PromptEnhancer::Answer(TextPolisher::CloudTextCompletionResult{
                QStringLiteral("Next rung"), QStringLiteral("managed_cloud_fallback"), QStringLiteral("groq"),
                QStringLiteral("openai/gpt-oss-120b"), QStringLiteral("managed_proxy")});
        });
    }

    const QString kOwnKey = QStringLiteral("sk-ant-own-key-in-the-keyring");
    QtScheduler scheduler;
    HttpClient http{scheduler};
    test::FakeHttpServer server{test::FakeHttpServer::Scheme::Https};
    test::SettingsStoreHarness harness;
    std::optional<test::LockedKeyring> keyring;
};

}  // namespace

TEST_P(LiveTextPolisherLockedKeyringTest, TheFirstEnhancementAsksTheKeyringOnceAndCarriesTheKey)
{
    const bool unlocks = GetParam();
    // What the launch asks.
    harness.store->hydrateApiKeysFromKeychainIfNeeded(false);
    harness.settle();
    EXPECT_EQ(keyring->windowsShown(), 0u) << "the keyring was asked before an enhancement needed the key";

    keyring->userAnswers(unlocks);
    ConfiguredCloudPromptEnhancer rung = enhancer();
    for (int enhancement = 1; enhancement <= 2; ++enhancement) {
        SCOPED_TRACE(enhancement);
        std::optional<PromptEnhancer::Answer> answer;
        auto collector = test::storeResult(rung.completeWithPromptEnhanceCloudRoute(
                                               {QStringLiteral("SYSTEM"), QStringLiteral("make this better"), 0.15, 2400, 1500}),
                                           &answer);
        // The settings' own queue (the key read from the keyring) runs as the enhancement waits.
        ASSERT_TRUE(test::waitUntil([&] {
            harness.settle();
            return answer.has_value();
        }));
        EXPECT_EQ(keyring->windowsShown(), 1u) << "the enhancement did not ask the keyring once in the run";
        ASSERT_TRUE(answer->ok());
        if (unlocks) {
            EXPECT_EQ(answer->value().text, QStringLiteral("Enhanced"));
            ASSERT_EQ(server.requests().size(), enhancement);
            EXPECT_EQ(server.requests().back().header("x-api-key"), kOwnKey.toUtf8());
        } else {
            EXPECT_EQ(answer->value().text, QStringLiteral("Next rung"));
            EXPECT_TRUE(server.requests().isEmpty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UnlockedOrLeftLocked, LiveTextPolisherLockedKeyringTest, ::testing::Bool());
