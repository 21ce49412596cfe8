// Prompt enhancement's fallback rungs: the managed completion and the on-device rewrite count only
// through the gate, an on-device attempt ends at its own limit, and the template always answers.

#include "commands/promptenhance/PromptEnhanceFallbacks.h"

#include "platform/Async.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Payload = GroqChatClient::ChatResult<GroqChatClient::CompletionPayload>;

TEST(PromptEnhanceFallbacks, TheTemplate)
{
    const QString brief = PromptEnhanceFallbacks::heuristicRewrite(QStringLiteral("fix the login flow. add tests!"), QStringLiteral("German"));
    EXPECT_TRUE(brief.contains(QStringLiteral("## Current Context\n- fix the login flow\n- add tests\n\n## Requested Changes")));
    EXPECT_TRUE(brief.contains(QStringLiteral("engineering brief in German.\n")));
    EXPECT_TRUE(PromptEnhanceFallbacks::heuristicRewrite(QStringLiteral("..."), QStringLiteral("English"))
                    .contains(QStringLiteral("## Current Context\n- ...\n")));
    EXPECT_TRUE(EnhancedPromptChecks::hasRequiredSections(brief));
    const PromptEnhancementResult result = PromptEnhanceFallbacks::templateResult(QStringLiteral("x"), QStringLiteral("English"));
    EXPECT_EQ(result.metadata.backend, QStringLiteral("heuristic_fallback"));
    // No model wrote the template's brief.
    EXPECT_EQ(result.metadata.author(), TextAuthor::bySource(QStringLiteral("rules")));
    EXPECT_TRUE(result.text.startsWith(QStringLiteral("## Role")));
    EXPECT_EQ(PromptEnhanceFallbacks::timeoutMs(QString(700, QLatin1Char('a'))), 16000);
    EXPECT_EQ(PromptEnhanceFallbacks::timeoutMs(QString(701, QLatin1Char('a'))), 20000);
}

QCoro::Task<Payload> managedAnswer(Payload payload)
{
    co_return payload;
}

QCoro::Task<Result<QString, LocalLLMError>> localAnswer(Scheduler& scheduler, LocalLLMPolishRequest request, QStringList* modes,
                                                        QString fastAnswer, QString thinkingAnswer)
{
    const bool fast = request.reasoningMode == LocalLLMReasoningMode::fast;
    modes->append(fast ? QStringLiteral("fast") : QStringLiteral("thinking"));
    const QString answer = fast ? fastAnswer : thinkingAnswer;
    if (answer == QLatin1String("hang")) {
        // A stuck model: it never looks at its token.
        co_await sleepFor(scheduler, std::chrono::hours(1));
    }
    co_return Result<QString, LocalLLMError>(answer);
}

TEST(PromptEnhanceFallbacks, ModelRungsCountOnlyThroughTheGateAndWithinTheirLimit)
{
    const QString good = PromptEnhanceFallbacks::heuristicRewrite(QStringLiteral("make the button blue"), QStringLiteral("English"));
    test::VirtualTime time;
    QStringList modes;
    PromptEnhanceFallbacks::Services services;
    services.scheduler = &time.scheduler();
    QString fastAnswer = QStringLiteral("## Role\nonly a role");
    QString thinkingAnswer = good;
    services.localPolish = [&](LocalLLMPolishRequest request, CancellationToken) {
        return localAnswer(time.scheduler(), request, &modes, fastAnswer, thinkingAnswer);
    };
    services.localModelName = [] { return std::optional<QString>(QStringLiteral("qwen3.5-2b")); };
    const auto thinking = test::finishOn(time, PromptEnhanceFallbacks::rewriteViaLocalFallback(services, QStringLiteral("make the button blue"), QStringLiteral("I")));
    ASSERT_TRUE(thinking.has_value());
    EXPECT_EQ(thinking->metadata.backend, QStringLiteral("local_fallback_thinking"));
    // The on-device rung names the model that generated, on this computer.
    EXPECT_EQ(thinking->metadata.author(), TextAuthor::byModel({QStringLiteral("qwen3.5-2b"), true}));
    EXPECT_EQ(modes, (QStringList{QStringLiteral("fast"), QStringLiteral("thinking")}));

    // Stuck attempts end at 16 s each, and the rung gives up.
    fastAnswer = thinkingAnswer = QStringLiteral("hang");
    test::LogCapture log;
    std::optional<std::optional<PromptEnhancementResult>> stuck;
    auto collector = test::storeResult(PromptEnhanceFallbacks::rewriteViaLocalFallback(services, QStringLiteral("make the button blue"), QStringLiteral("I")), &stuck);
    time.settle();
    time.advance(std::chrono::milliseconds(16000));
    time.settle();
    time.advance(std::chrono::milliseconds(16000));
    time.settle();
    ASSERT_TRUE(stuck.has_value()) << "a stuck on-device rewrite held the enhancement";
    EXPECT_FALSE(stuck->has_value());
    EXPECT_TRUE(log.contains(QStringLiteral("Local rewrite failed task=complex mode=thinking: Timed out after 16000ms")));
    // The stuck attempts end in their own time, before the test does.
    time.advance(std::chrono::hours(1));

    services.managedCompletion = [&](QString, QList<GroqChatClient::Message>, double, int, int) {
        return managedAnswer(Payload(GroqChatClient::CompletionPayload{QStringLiteral("Sure:\n") + good, {QStringLiteral("openai/gpt-oss-120b"),
                                                                                                          QStringLiteral("managed_proxy")}}));
    };
    const auto managed = test::finishOn(time, PromptEnhanceFallbacks::rewriteViaManagedCloudFallback(services, QStringLiteral("make the button blue"), QStringLiteral("I")));
    ASSERT_TRUE(managed.has_value());
    EXPECT_EQ(managed->metadata, (PromptEnhanceExecutionMetadata{QStringLiteral("managed_cloud_fallback"), QStringLiteral("groq"),
                                                                 QStringLiteral("openai/gpt-oss-120b"), QStringLiteral("managed_proxy")}));
    EXPECT_EQ(managed->metadata.author(), TextAuthor::byModel({QStringLiteral("openai/gpt-oss-120b"), false}));
}

}  // namespace
}  // namespace ploxen
