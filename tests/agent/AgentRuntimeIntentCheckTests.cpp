/*
 * Feeds hand-built lists of agent steps to runtimeIntentCheckFailure, and raw tool output to
 * extractedToolErrorDetail, and compares the answers with expected values. A row of the verdict
 * table either expects no refusal or names the suggestion that the returned ActionResult must
 * carry beside one fixed title. The steps are filled in directly, so the cases need no runtime and
 * no network.
 */
#include "agent/AgentRuntimeIntentCheck.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace AgentRuntimeIntentCheck;

// The defaults name an unrelated tool and leave the error flag unset, so a row that passes just
// content is judged by the intentCheck object in it. Rows about a failed intent tool pass the name
// and the flag as well.
AgentStep intentCheckStep(AgentStepKind kind, std::optional<QString> content, std::optional<QString> tool = QStringLiteral("open_file"),
                          std::optional<bool> isError = std::nullopt)
{
    AgentStep step = AgentStep::make(kind);
    step.toolName = std::move(tool);
    step.toolResultContent = std::move(content);
    step.toolResultIsError = isError;
    return step;
}

// Expected when a failed intent tool returned no content, so that there is no text to quote.
const QString kDefault = QStringLiteral("The requested action did not match the approved plan.");

TEST(AgentRuntimeIntentCheck, VerdictsFromToolResults)
{
    struct IntentCase {
        const char* name;
        QList<AgentStep> steps;
        std::optional<QString> suggestion;  // none: no refusal
    };
    using K = AgentStepKind;
    // A verdict may be a boolean, a number or a word: false, 0 and "no" refuse, "YES" passes. The
    // suggestion is the trimmed reason or the message; with neither, it is the whole content, as
    // in the row with success "no". A no_match of "yes" cancels the refusal although passed is
    // false.
    const QList<IntentCase> cases{
        {"failed with a reason", {intentCheckStep(K::toolResult, R"({"intentCheck":{"passed":false,"reason":"  wrong folder "}})")},
         QStringLiteral("wrong folder")},
        {"no match is no refusal", {intentCheckStep(K::toolResult, R"({"intentCheck":{"passed":false,"no_match":"yes"}})")}, std::nullopt},
        {"success given as no", {intentCheckStep(K::toolResult, R"({"intentCheck":{"success":"no"}})")}, QStringLiteral(R"({"intentCheck":{"success":"no"}})")},
        {"passed as YES", {intentCheckStep(K::toolResult, R"({"intentCheck":{"passed":"YES"}})")}, std::nullopt},
        {"no verdict at all", {intentCheckStep(K::toolResult, R"({"intentCheck":{}})")}, std::nullopt},
        {"nested when the top one is no object",
         {intentCheckStep(K::toolResult, R"({"intentCheck":3,"structuredContent":{"intentCheck":{"passed":0,"message":"m"}}})")},
         QStringLiteral("m")},
        {"a tool call is ignored", {intentCheckStep(K::toolCall, R"({"intentCheck":{"passed":false}})")}, std::nullopt},
        {"failed intent tool, plain text", {intentCheckStep(K::toolResult, QStringLiteral("not allowed "), QStringLiteral("Runtime_Intent_Check"), true)},
         QStringLiteral("not allowed ")},
        {"failed intent tool, no content", {intentCheckStep(K::toolResult, std::nullopt, QStringLiteral("intentcheck"), true)}, kDefault},
        {"successful intent tool", {intentCheckStep(K::toolResult, QStringLiteral("ok"), QStringLiteral("intentCheck"), false)}, std::nullopt},
        {"a structured refusal wins over an earlier failed tool",
         {intentCheckStep(K::toolResult, QStringLiteral("tool said no"), QStringLiteral("intent_check"), true),
          intentCheckStep(K::toolResult, R"({"intentCheck":{"passed":false,"message":"plan says no"}})")},
         QStringLiteral("plan says no")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = runtimeIntentCheckFailure(c.steps);
        // Rows without a suggestion must leave here, because the comparison below reads both
        // optionals.
        if (!c.suggestion) {
            EXPECT_FALSE(failure);
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, ActionResult::failure(QStringLiteral("The runtime blocked this action."), *c.suggestion));
    }
}

TEST(AgentRuntimeIntentCheck, ToolErrorDetail)
{
    // Plain text comes back with its spaces kept.
    EXPECT_EQ(extractedToolErrorDetail(QStringLiteral("  plain ")), QStringLiteral("  plain "));
    // An empty error does not count as a detail, so the search goes on to message.
    EXPECT_EQ(extractedToolErrorDetail(QStringLiteral(R"({"error":"","message":"the message"})")), QStringLiteral("the message"));
    EXPECT_EQ(extractedToolErrorDetail(QStringLiteral(R"({"structuredContent":{"error":"deep"}})")), QStringLiteral("deep"));
    // Valid JSON that is not an object is returned as the text it was.
    EXPECT_EQ(extractedToolErrorDetail(QStringLiteral(R"(["a"])")), QStringLiteral(R"(["a"])"));
    EXPECT_EQ(extractedToolErrorDetail(QStringLiteral(" \n ")), std::nullopt);
    EXPECT_EQ(extractedToolErrorDetail(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace ploxen
