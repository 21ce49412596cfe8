// Prompt enhancement as a whole: which text is enhanced, what the instruction text says about it,
// and the ladder of rungs (configured provider, managed cloud, on-device model, template), each
// model's brief counting only through the gate.

#include "commands/PromptEnhancer.h"
#include "commands/promptenhance/PromptEnhanceFallbacks.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(PromptEnhancerSource, BodiesSelectionAndCapture)
{
    const QString selection100(100, QLatin1Char('s'));
    const QString selection70(70, QLatin1Char('s'));
    const QString selection200 = QString(100, QLatin1Char('a')) + QString(100, QLatin1Char('b'));
    const QString inside150 = QString(50, QLatin1Char('a')) + QString(100, QLatin1Char('b'));  // a substring of selection200
    const QString inside160 = QString(60, QLatin1Char('a')) + QString(100, QLatin1Char('b'));
    const QString outside150(150, QLatin1Char('z'));
    const struct {
        const char* name;
        QList<std::optional<QString>> bodies;
        std::optional<QString> selected;
        std::optional<QString> captured;
        std::optional<QString> expected;
    } cases[] = {
        {"longest body", {QStringLiteral("fix the tab order"), std::nullopt, QStringLiteral("fix the tab order please")}, std::nullopt,
         QStringLiteral("captured"), QStringLiteral("fix the tab order please")},
        {"equal length: the first", {QStringLiteral("aaaa"), QStringLiteral("  bbbb ")}, std::nullopt, std::nullopt, QStringLiteral("aaaa")},
        {"blank bodies ignored", {QStringLiteral("  \n")}, std::nullopt, QStringLiteral(" captured "), QStringLiteral("captured")},
        {"short body loses to a long selection", {QString(40, QLatin1Char('b'))}, selection100, std::nullopt, selection100},
        {"body over the threshold wins", {QString(60, QLatin1Char('b'))}, selection70, std::nullopt, QString(60, QLatin1Char('b'))},
        {"60 of 200 loses", {QString(60, QLatin1Char('z'))}, selection200, std::nullopt, selection200},
        {"fragment of the selection loses", {inside150}, selection200, std::nullopt, selection200},
        {"unrelated long body wins", {outside150}, selection200, std::nullopt, outside150},
        {"contained but close in length wins", {inside160}, selection200, std::nullopt, inside160},
        {"selection before capture", {}, QStringLiteral("sel"), QStringLiteral("cap"), QStringLiteral("sel")},
        {"nothing", {}, QStringLiteral("   "), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PromptEnhancer::preferredPromptSource(c.bodies, c.selected, c.captured), c.expected) << c.name;
}

TEST(PromptEnhancerStructure, PurposeTopicsReferencesAndLanguage)
{
    EXPECT_EQ(PromptEnhancer::detectStructure(QStringLiteral("How do I fix the login bug?")).purpose, QStringLiteral("bug fix request"));
    EXPECT_EQ(PromptEnhancer::detectStructure(QStringLiteral("Please rebuild the settings page")).purpose,
              QStringLiteral("implementation request"));
    EXPECT_EQ(PromptEnhancer::detectStructure(QStringLiteral("show the list")).purpose, QStringLiteral("question"));
    EXPECT_EQ(PromptEnhancer::detectStructure(QStringLiteral("colours")).purpose, QStringLiteral("mixed product request"));
    EXPECT_EQ(PromptEnhancer::detectStructure(QStringLiteral("Fix login. Add tests! Why? Now\nmore. Six. Seven")).topics,
              (QStringList{QStringLiteral("Fix login"), QStringLiteral("Add tests"), QStringLiteral("Why"), QStringLiteral("Now"),
                           QStringLiteral("more")}));
    EXPECT_TRUE(PromptEnhancer::detectStructure(QStringLiteral(".!?\n")).topics.isEmpty());
    EXPECT_TRUE(PromptEnhancer::detectStructure(QStringLiteral("It breaks when I click this button")).hasAmbiguousRefs);
    EXPECT_FALSE(PromptEnhancer::detectStructure(QStringLiteral("Make it")).hasAmbiguousRefs);

    const struct {
        const char* text;
        std::optional<QString> hint;
        const char* expected;
    } languages[] = {
        {"x", QStringLiteral(" EN-GB "), "English"},
        {"c'est pour demain", QStringLiteral("fr-fr"), "French"},
        {"bitte mach die liste und the tests", std::nullopt, "German"},
        {"word", std::nullopt, "English"},
        {"the app", QStringLiteral("pt"), "Portuguese"},
        {"hola para todos", QStringLiteral("deutsch"), "Spanish"},
    };
    for (const auto& c : languages)
        EXPECT_EQ(PromptEnhancer::resolveOutputLanguage(QString::fromUtf8(c.text), c.hint), QString::fromLatin1(c.expected)) << c.text;
}

TEST(PromptEnhancerStructure, InstructionText)
{
    const QString text = PromptEnhancer::instructionText({QStringLiteral("question"), {}, false}, QStringLiteral("German"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 35);
    EXPECT_EQ(lines[8], QStringLiteral("- Write in German."));
    EXPECT_EQ(lines[11], QStringLiteral("  ## Role"));
    EXPECT_EQ(lines[20], QStringLiteral("  ## Assumptions"));
    EXPECT_EQ(lines[28], QStringLiteral("- question"));
    EXPECT_EQ(lines[31], QStringLiteral("- No short topic summary available."));
    EXPECT_EQ(lines[34], QStringLiteral("- No major ambiguous references detected."));
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    const QStringList withTopics =
        PromptEnhancer::instructionText({QStringLiteral("question"), {QStringLiteral("a"), QStringLiteral("b")}, true}, QStringLiteral("English"))
            .split(QLatin1Char('\n'));
    EXPECT_EQ(withTopics[31], QStringLiteral("- a"));
    EXPECT_EQ(withTopics[32], QStringLiteral("- b"));
    EXPECT_EQ(withTopics.last(), QStringLiteral("- Yes. Resolve pronouns into concrete references when the source makes that possible."));
}

// An enhancer whose configured rung answers as scripted and counts its calls.
class LadderEnhancer final : public PromptEnhancer {
public:
    LadderEnhancer() : PromptEnhancer({}) {}
    QCoro::Task<std::optional<PromptEnhancementResult>> rewriteViaConfiguredCloud(QString cleaned, QString systemPrompt, CancellationToken) override
    {
        ++configuredCalls;
        lastCleaned = cleaned;
        lastSystemPrompt = systemPrompt;
        co_return configured;
    }
    std::optional<PromptEnhancementResult> configured;
    int configuredCalls = 0;
    QString lastCleaned;
    QString lastSystemPrompt;
};

struct LadderFixture {
    test::VirtualTime time;
    int managedCalls = 0;
    QStringList localModes;
    QString managedReply;  // empty: the managed completion fails
    QString localReply;    // empty: the on-device model fails

    std::shared_ptr<const PromptEnhanceFallbacks::Services> services()
    {
        auto services = std::make_shared<PromptEnhanceFallbacks::Services>();
        services->scheduler = &time.scheduler();
        services->managedCompletion = [this](QString, QList<GroqChatClient::Message>, double, int, int) {
            ++managedCalls;
            return managed(managedReply);
        };
        services->localPolish = [this](LocalLLMPolishRequest request, CancellationToken) {
            localModes << (request.reasoningMode == LocalLLMReasoningMode::fast ? QStringLiteral("fast") : QStringLiteral("thinking"));
            return local(localReply);
        };
        return services;
    }
    static QCoro::Task<GroqChatClient::ChatResult<GroqChatClient::CompletionPayload>> managed(QString reply)
    {
        using Payload = GroqChatClient::ChatResult<GroqChatClient::CompletionPayload>;
        if (reply.isEmpty())
            co_return Payload(failure(GroqChatClient::Error{GroqChatClient::Error::Kind::client, 401, QStringLiteral("Not signed in"), {}}));
        co_return Payload(GroqChatClient::CompletionPayload{reply, {QStringLiteral("openai/gpt-oss-120b"), QStringLiteral("managed_proxy")}});
    }
    static QCoro::Task<Result<QString, LocalLLMError>> local(QString reply)
    {
        if (reply.isEmpty())
            co_return Result<QString, LocalLLMError>(failure(LocalLLMError{LocalLLMError::Kind::modelNotLoaded, {}}));
        co_return Result<QString, LocalLLMError>(reply);
    }
};

TEST(PromptEnhancerLadder, FirstRungWithAnAcceptedBriefWins)
{
    const QString brief = PromptEnhanceFallbacks::heuristicRewrite(QStringLiteral("a model's brief"), QStringLiteral("English"));
    const struct {
        const char* name;
        bool configured;
        QString managed;
        QString local;
        PromptEnhancer::ExecutionPolicy policy;
        const char* backend;
        int configuredCalls, managedCalls;
        QStringList localModes;
    } cases[] = {
        {"configured", true, brief, brief, {}, "pro_configured_cloud", 1, 0, {}},
        {"managed", false, brief, brief, {}, "managed_cloud_fallback", 1, 1, {}},
        {"managed brief rejected", false, QStringLiteral("Sure, here you go."), brief, {}, "local_fallback_fast", 1, 1, {QStringLiteral("fast")}},
        {"nothing answers", false, QString(), QString(), {}, "heuristic_fallback", 1, 1, {QStringLiteral("fast"), QStringLiteral("thinking")}},
        {"template only", true, brief, brief, PromptEnhancer::ExecutionPolicy::heuristicOnly(), "heuristic_fallback", 0, 0, {}},
    };
    for (const auto& c : cases) {
        LadderFixture f;
        f.managedReply = c.managed;
        f.localReply = c.local;
        LadderEnhancer enhancer;
        enhancer.setFallbackServices(f.services());
        if (c.configured)
            enhancer.configured = PromptEnhancementResult{brief, {QStringLiteral("pro_configured_cloud"), QStringLiteral("openai"),
                                                                   QStringLiteral("gpt"), QStringLiteral("direct_openai")}};
        const auto result = test::finishOn(f.time, enhancer.enhance(QStringLiteral("  make the settings page remember the last tab \n"),
                                                                    QStringLiteral("de"), c.policy));
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result.value().metadata.backend, QString::fromLatin1(c.backend)) << c.name;
        EXPECT_EQ(enhancer.configuredCalls, c.configuredCalls) << c.name;
        EXPECT_EQ(f.managedCalls, c.managedCalls) << c.name;
        EXPECT_EQ(f.localModes, c.localModes) << c.name;
        if (QLatin1String(c.backend) == QLatin1String("heuristic_fallback")) {
            EXPECT_TRUE(result.value().text.startsWith(QStringLiteral("## Role"))) << c.name;
            EXPECT_TRUE(result.value().text.contains(QStringLiteral("brief in German."))) << c.name;
        }
    }
}

TEST(PromptEnhancerLadder, TheConfiguredRungGetsTheCleanedSourceAndTheInstructionText)
{
    LadderFixture f;
    LadderEnhancer enhancer;
    enhancer.setFallbackServices(f.services());
    test::finishOn(f.time, enhancer.enhance(QStringLiteral(" the login should fail. the login should retry \n"), std::nullopt));
    EXPECT_FALSE(enhancer.lastCleaned.startsWith(QLatin1Char(' ')));
    EXPECT_TRUE(enhancer.lastCleaned.contains(QStringLiteral("login should retry")));
    EXPECT_TRUE(enhancer.lastSystemPrompt.contains(QStringLiteral("- Write in English.")));
    EXPECT_TRUE(enhancer.lastSystemPrompt.contains(QStringLiteral("Top source topics:\n- ")));
}

TEST(PromptEnhancerLadder, ABlankSourceFailsWithoutTouchingAnyRung)
{
    LadderFixture f;
    LadderEnhancer enhancer;
    enhancer.setFallbackServices(f.services());
    const auto result = test::finishOn(f.time, enhancer.enhance(QStringLiteral(" \n\t "), std::nullopt));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), QStringLiteral("No prompt text to enhance"));
    EXPECT_EQ(enhancer.configuredCalls, 0);
    EXPECT_EQ(f.managedCalls, 0);
    EXPECT_TRUE(f.localModes.isEmpty());
}

}  // namespace
}  // namespace ploxen
