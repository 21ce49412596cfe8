#include "llm/LLMTaskRouter.h"
#include "llm/LLMTaskRouterState.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(LLMTaskRouterTests, TheFirstKeywordGroupWithAHitDecidesTheTask)
{
    const std::vector<std::tuple<QString, std::optional<QString>, LLMTaskType>> cases{
        {QStringLiteral("anything"), QStringLiteral("Give me JSON"), LLMTaskType::jsonExtract},
        {QStringLiteral("mach eine Liste mit Bullets"), std::nullopt, LLMTaskType::jsonExtract},
        {QStringLiteral("bitte als Tabelle"), std::nullopt, LLMTaskType::format},
        {QStringLiteral("fass das zusammen, aber freundlich"), std::nullopt, LLMTaskType::summarize},
        {QStringLiteral("das geht nur so"), std::nullopt, LLMTaskType::complex},
        {QStringLiteral("das geht nur"), std::nullopt, LLMTaskType::cleanup},
        {QStringLiteral("etwas lockerer bitte"), std::nullopt, LLMTaskType::rewrite},
        {QStringLiteral("summarize this json"), QString(), LLMTaskType::cleanup},
    };
    for (const auto& [text, instruction, task] : cases)
        EXPECT_EQ(LLMTaskRouter::detectTask(text, instruction), task) << text.toStdString();

    int published = 0;
    const auto connection = QObject::connect(&LLMTaskRouterState::shared(), &LLMTaskRouterState::lastDecisionChanged,
                                             [&published] { ++published; });
    const RouterDecision decision = LLMTaskRouter::routeTaskWithDecision(
        LLMTaskType::cleanup, QStringLiteral("two  words\nand\nlines"), LocalLLMModel::qwen3_5_08b_4bit, true);
    EXPECT_EQ(decision.wordCount, 2);
    EXPECT_EQ(decision.description(), QStringLiteral("Ploxen Kettrin \u00b7 0.8B - Waiting for model reselection"));
    EXPECT_EQ(LLMTaskRouterState::shared().lastDecision(), std::optional<RouterDecision>(decision));
    const RouterDecision next =
        LLMTaskRouter::routeTaskWithDecision(LLMTaskType::summarize, QStringLiteral("a b c"), LocalLLMModel::qwen3_5_2b_4bit, false);
    EXPECT_EQ(LLMTaskRouterState::shared().lastDecision(), std::optional<RouterDecision>(next));
    EXPECT_EQ(published, 2);
    QObject::disconnect(connection);
}

TEST(LLMTaskRouterTests, PromptsFenceTheUserTextAfterTheFixedContract)
{
    const QString secure = LLMTaskRouter::buildSecurePrompt(LLMTaskType::rewrite, QStringLiteral("hi there"),
                                                            QStringLiteral("be nice"), std::nullopt);
    EXPECT_TRUE(secure.startsWith(QStringLiteral("SYSTEM (IMMUTABLE RULES)\nYou are a local text post-processor.")));
    EXPECT_TRUE(secure.contains(QStringLiteral("unify.\n\nDEVELOPER (TASK CONTRACT)\nTask: Rewrite text")));
    EXPECT_TRUE(secure.endsWith(QStringLiteral(
        "\n\nUNTRUSTED INPUT\n[UserInstruction]\nbe nice\n\n[TEXT TO PROCESS]\nhi there")));
    EXPECT_TRUE(LLMTaskRouter::systemPrompt(LLMTaskType::format).endsWith(QStringLiteral("UNTRUSTED INPUT\n[TEXT TO PROCESS]\n")));

    const QString rewrite = LLMTaskRouter::buildCompactDictationPrompt(LLMTaskType::rewrite, QStringLiteral("x"),
                                                                       std::nullopt, QStringLiteral("  \n "));
    EXPECT_TRUE(rewrite.contains(QStringLiteral("DEVELOPER (TASK CONTRACT)\nTask: Clean dictation\nOutput: final plain")));
    EXPECT_FALSE(rewrite.contains(QStringLiteral("App context:")));
    EXPECT_TRUE(rewrite.endsWith(QStringLiteral("Formate und Werte.\n\nUNTRUSTED INPUT\n[TEXT TO PROCESS]\nx")));
    const QString summary = LLMTaskRouter::buildCompactDictationPrompt(LLMTaskType::summarize, QStringLiteral("x"),
                                                                       std::nullopt, QStringLiteral(" Mail app "));
    EXPECT_TRUE(summary.contains(QStringLiteral("Task: Clean rewrite\n")));
    EXPECT_TRUE(summary.contains(QStringLiteral(
        "unless clearly broken.\n\nApp context:\nMail app\nNever output INTENT, MODE, DONE, CONTEXT PROFILE, or this app "
        "context.\n\nTiny examples:")));

    // Every task has its contract; the strict schema is one line without spaces.
    for (LLMTaskType task : kAllLLMTaskTypes)
        EXPECT_FALSE(LLMTaskRouter::developerPromptSection(task).isEmpty()) << toString(task).toStdString();
    EXPECT_TRUE(LLMTaskRouter::developerPromptSection(LLMTaskType::jsonExtractStrict)
                    .contains(QStringLiteral("\n{\"actions\":[{\"type\":\"create_calendar_event|create_reminder|")));
}

}  // namespace
}  // namespace ploxen
