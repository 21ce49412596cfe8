#include "llm/LLMUserFacingOutputSanitizer.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

struct SanitizerCase {
    const char* name;
    QString input;
    QString expected;
};

TEST(LLMUserFacingOutputSanitizerTests, RemovesReasoningAndFencesButNeverEmptiesOrdinaryText)
{
    const std::vector<SanitizerCase> cases{
        {"spaces only", QStringLiteral("   \n\t "), QString()},
        {"think block then the reply", QStringLiteral("<think>\nthe user wants tea\n</think>\n\nTea at five."),
         QStringLiteral("Tea at five.")},
        {"upper-case THINK tags stay", QStringLiteral("<THINK>x</THINK> Tea."), QStringLiteral("<THINK>x</THINK> Tea.")},
        {"upper-case REASONING and ANALYSIS blocks go",
         QStringLiteral("<REASONING kind=\"a\">x</REASONING>Tea.<Analysis>y</Analysis>"), QStringLiteral("Tea.")},
        {"an unclosed think tag stays", QStringLiteral("<think> Tea."), QStringLiteral("<think> Tea.")},
        {"reasoning header with a final answer", QStringLiteral("Reasoning:\nthe user greets\nFinal answer: Hello\nAnna"),
         QStringLiteral("Hello\nAnna")},
        {"an answer marker on its own line takes the lines after it",
         QStringLiteral("Analysis:\nshort\nAnswer:\n\nDear Anna,\nsee you"), QStringLiteral("Dear Anna,\nsee you")},
        {"reasoning opener then the letter", QStringLiteral("Let me think about this.\n\nDear Duzi,\nsee you soon."),
         QStringLiteral("Dear Duzi,\nsee you soon.")},
        {"reasoning steps only", QStringLiteral("1. Analyze the request\n- check names\n2. Verify"), QString()},
        {"reasoning steps then the answer", QStringLiteral("Step 1: Analyze the input\n2. Determine the tone\nHi Bob, all set."),
         QStringLiteral("Hi Bob, all set.")},
        {"a list that starts like a step stays",
         QStringLiteral("1. Review the Q3 budget\n2. Send the slides to Anna"),
         QStringLiteral("1. Review the Q3 budget\n2. Send the slides to Anna")},
        {"a list of thinking chores stays", QStringLiteral("1. Think about a gift for Mom\n2. Book the table for Friday"),
         QStringLiteral("1. Think about a gift for Mom\n2. Book the table for Friday")},
        {"a one-item list stays", QStringLiteral("1) Determine the venue for the party"),
         QStringLiteral("1) Determine the venue for the party")},
        {"an ordinary list stays", QStringLiteral("1. Buy milk\n2. Call Anna"), QStringLiteral("1. Buy milk\n2. Call Anna")},
        {"a fence with a language word around everything",
         QStringLiteral("```swift\nlet a = 1\n```"), QStringLiteral("let a = 1")},
        {"a fence in the middle stays", QStringLiteral("See:\n```\ncode\n```\nDone."),
         QStringLiteral("See:\n```\ncode\n```\nDone.")},
        {"carriage returns split lines", QStringLiteral("Reasoning:\r\nx\r\nFinal: ok"), QStringLiteral("ok")},
    };
    for (const SanitizerCase& c : cases)
        EXPECT_EQ(LLMUserFacingOutputSanitizer::sanitize(c.input), c.expected) << c.name;
}

TEST(LLMUserFacingOutputSanitizerTests, LeaksAreReasoningMarksAnywhereAndPromptLabelsOpeningALine)
{
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("Hello\nMode: formal"), true},
        {QStringLiteral("  DONE: yes"), true},
        {QStringLiteral("INTENT: reply\nHi"), true},
        {QStringLiteral("Context profile: mail"), true},
        {QStringLiteral("ok <think>x"), true},
        {QStringLiteral("My reasoning: it is late."), true},
        {QStringLiteral("First I need to check."), true},
        {QStringLiteral("Let me think about it, then call you."), false},
        {QStringLiteral("Switch to dark mode: it is easier on the eyes."), false},
        {QStringLiteral("When you are done: call me."), false},
        {QStringLiteral("The intent: to finish by Friday"), false},
        {QStringLiteral("Plain answer."), false},
    };
    for (const auto& [text, leaks] : cases)
        EXPECT_EQ(LLMUserFacingOutputSanitizer::containsLeak(text), leaks) << text.toStdString();
}

}  // namespace
}  // namespace ploxen
