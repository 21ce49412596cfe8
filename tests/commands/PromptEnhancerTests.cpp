// Prompt enhancement's plain cloud route: the configured provider's answer when it gives one, the
// managed cloud when no provider is configured (as in this build) or the configured one fails,
// and nothing sent on once the caller has called the completion off.

#include "commands/PromptEnhancer.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Answer = PromptEnhancer::Answer;
using CompletionResult = TextPolisher::CloudTextCompletionResult;

CompletionResult promptEnhancerResult(const QString& text, const QString& backend)
{
    return {text, backend, QStringLiteral("openai"), QStringLiteral("gpt-4.1-mini"), QStringLiteral("direct_openai")};
}

// A configured rung that answers as scripted (nothing: no target), after `delay` of virtual time.
class ScriptedPromptEnhancer final : public PromptEnhancer {
public:
    // The scheduler is kept by reference, so it must outlive the enhancer. The tests see to this
    // by declaring the fixture that owns the virtual time first, which makes it the last to be
    // destroyed.
    ScriptedPromptEnhancer(TextPolisher::PromptEnhanceCloudRoute managed, Scheduler& scheduler)
        : PromptEnhancer(std::move(managed)), scheduler_(scheduler)
    {
    }

    // A plain function that returns a task, not a coroutine itself: the count and the copy of the
    // completion are made at the call, before the task is awaited. A call that is cancelled later
    // is therefore still counted.
    QCoro::Task<std::optional<Answer>> completeWithConfiguredCloud(Completion completion, CancellationToken token) override
    {
        ++configuredCalls;
        lastCompletion = completion;
        return reply(scheduler_, delay, configured, token);
    }

    std::optional<Answer> configured;
    Duration delay{0};
    int configuredCalls = 0;
    std::optional<Completion> lastCompletion;

private:
    // Static and by value: the coroutine's frame holds its own copies of the delay and the answer,
    // so it does not touch the enhancer once it is suspended, and a later change to `configured`
    // does not alter a reply already under way. Only the scheduler is a reference.
    static QCoro::Task<std::optional<Answer>> reply(Scheduler& scheduler, Duration delay, std::optional<Answer> answer,
                                                    CancellationToken token)
    {
        // Without a delay the reply ends without the virtual clock moving. With one, the scripted
        // answer is returned when the sleep ends; the token is handed to the sleep and not looked
        // at again here.
        if (delay.count() > 0)
            co_await sleepFor(scheduler, delay, token);
        co_return answer;
    }

    Scheduler& scheduler_;
};

// Plays the managed cloud and records what it was asked. managedRoute() hands out a function that
// captures this fixture, so the fixture must stay in place, neither moved nor destroyed, while an
// enhancer holds the route.
struct PromptEnhancerFixture {
    test::VirtualTime time;
    int managedCalls = 0;
    std::optional<TextPolisher::PromptEnhanceCompletion> managedCompletion;
    Answer managedAnswer = Answer(promptEnhancerResult(QStringLiteral("managed text"), QStringLiteral("managed_cloud_fallback")));

    TextPolisher::PromptEnhanceCloudRoute managedRoute()
    {
        return [this](TextPolisher::PromptEnhanceCompletion completion, CancellationToken) {
            ++managedCalls;
            managedCompletion = completion;
            return answerNow(managedAnswer);
        };
    }
    static QCoro::Task<Answer> answerNow(Answer answer) { co_return answer; }

    static TextPolisher::PromptEnhanceCompletion completion()
    {
        // In order: system prompt, user prompt, temperature, token limit and time limit in
        // milliseconds. The first test reads these same values back from the rungs, so a change
        // here needs the same change there.
        return {QStringLiteral("Clean up the dictation."), QStringLiteral("hello there"), 0.0, 84, 1800};
    }
};

TEST(PromptEnhancer, ConfiguredProviderFirstThenTheManagedCloud)
{
    const Answer configuredText = Answer(promptEnhancerResult(QStringLiteral("configured text"), QStringLiteral("pro_configured_cloud")));
    const Answer configuredFailure = Answer(failure(PolishFailure(TextPolishingBackendError::httpStatus(401))));
    // Differs from the configured failure (a timeout against status 401), so that the last case
    // can tell which of the two errors came back: the managed one, from the rung asked last.
    const Answer managedFailure = Answer(failure(PolishFailure(TextPolishingBackendError::timeout(QStringLiteral("http_timeout"), 408))));
    struct Case {
        const char* name;
        std::optional<Answer> configured;
        std::optional<Answer> managed;
        QString expectedBackend;  // empty: the managed failure comes back
        int expectedManagedCalls;
    };
    const Case cases[] = {
        {"configured answer", configuredText, std::nullopt, QStringLiteral("pro_configured_cloud"), 0},
        {"no configured target", std::nullopt, std::nullopt, QStringLiteral("managed_cloud_fallback"), 1},
        {"configured provider fails", configuredFailure, std::nullopt, QStringLiteral("managed_cloud_fallback"), 1},
        {"both fail", configuredFailure, managedFailure, QString(), 1},
    };
    for (const Case& c : cases) {
        PromptEnhancerFixture f;
        if (c.managed)
            f.managedAnswer = *c.managed;
        ScriptedPromptEnhancer enhancer(f.managedRoute(), f.time.scheduler());
        enhancer.configured = c.configured;
        const Answer answer = test::finishOn(f.time, enhancer.route()(PromptEnhancerFixture::completion(), {}));
        EXPECT_EQ(enhancer.configuredCalls, 1) << c.name;
        EXPECT_EQ(f.managedCalls, c.expectedManagedCalls) << c.name;
        ASSERT_EQ(answer.ok(), !c.expectedBackend.isEmpty()) << c.name;
        if (answer.ok())
            EXPECT_EQ(answer.value().backend, c.expectedBackend) << c.name;
        else
            EXPECT_EQ(describe(answer.error()), describe(managedFailure.error())) << c.name;
        // Both rungs get the caller's prompts, temperature, token limit and time limit.
        ASSERT_TRUE(enhancer.lastCompletion.has_value());
        EXPECT_EQ(enhancer.lastCompletion->userPrompt, QStringLiteral("hello there"));
        // Empty in the first case, where the configured answer is enough and the managed cloud is
        // not asked.
        if (f.managedCompletion) {
            EXPECT_EQ(f.managedCompletion->systemPrompt, QStringLiteral("Clean up the dictation."));
            EXPECT_EQ(f.managedCompletion->maxTokens, 84);
            EXPECT_EQ(f.managedCompletion->timeoutMs, 1800);
        }
    }
}

TEST(PromptEnhancer, WithoutAConfiguredRungTheManagedCloudAnswersAndTheGapIsLogged)
{
    PromptEnhancerFixture f;
    test::LogCapture logs;
    // The base class itself, not the scripted one, so its own completeWithConfiguredCloud is what
    // finds no provider.
    PromptEnhancer enhancer(f.managedRoute());
    const Answer answer = test::finishOn(f.time, enhancer.completeWithPromptEnhanceCloudRoute(PromptEnhancerFixture::completion()));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value().text, QStringLiteral("managed text"));
    EXPECT_EQ(f.managedCalls, 1);
    EXPECT_TRUE(logs.contains({QStringLiteral("[PromptEnhancer]"), QStringLiteral("configured cloud unavailable")}));
    for (const QString& line : logs.texts())
        EXPECT_FALSE(line.contains(QStringLiteral("hello there"))) << line.toStdString();

    // No managed route at all: an invalid configuration, which the clean-up turns into its fallback.
    PromptEnhancer bare({});
    const Answer none = test::finishOn(f.time, bare.completeWithPromptEnhanceCloudRoute(PromptEnhancerFixture::completion()));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(std::get<PolishError>(none.error()), PolishError::invalidConfiguration);
}

TEST(PromptEnhancer, ACancelledCompletionIsNotSentOn)
{
    // Called off before it starts: neither rung is asked.
    {
        PromptEnhancerFixture f;
        ScriptedPromptEnhancer enhancer(f.managedRoute(), f.time.scheduler());
        CancellationToken token;
        token.cancel();
        const Answer answer = test::finishOn(f.time, enhancer.completeWithPromptEnhanceCloudRoute(PromptEnhancerFixture::completion(), token));
        ASSERT_FALSE(answer.ok());
        EXPECT_TRUE(std::get<TextPolishingBackendError>(answer.error()).isCancellation);
        // Neither count can be negative, so a sum of zero means both are zero.
        EXPECT_EQ(enhancer.configuredCalls + f.managedCalls, 0);
    }
    // Called off while the configured provider works, which then fails: the managed cloud never
    // gets the text.
    PromptEnhancerFixture f;
    ScriptedPromptEnhancer enhancer(f.managedRoute(), f.time.scheduler());
    enhancer.configured = Answer(failure(PolishFailure(TextPolishingBackendError::cancelled())));
    // The reply sleeps from 0 to 2 s of virtual time. The cancel at 0.5 s falls inside that sleep,
    // and the further 2 s bring the clock to 2.5 s, past its end, so the task can finish even if
    // the cancel does not wake the sleeper.
    enhancer.delay = std::chrono::seconds(2);
    CancellationToken token;
    std::optional<Answer> answer;
    // Starts the completion without waiting for it, so the test can cancel it half way. The result
    // is written through the pointer later, so `answer` must outlive the run.
    auto running = test::storeResult(enhancer.completeWithPromptEnhanceCloudRoute(PromptEnhancerFixture::completion(), token), &answer);
    f.time.advance(std::chrono::milliseconds(500));
    token.cancel();
    f.time.advance(std::chrono::seconds(2));
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(answer->ok());
    EXPECT_TRUE(std::get<TextPolishingBackendError>(answer->error()).isCancellation);
    EXPECT_EQ(f.managedCalls, 0);
}

}  // namespace
}  // namespace ploxen
