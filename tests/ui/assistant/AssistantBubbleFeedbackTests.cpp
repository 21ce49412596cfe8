// Thumbs on a reply: a click on the active thumb withdraws the vote without a report, the other
// thumb switches it; the reply's facts sent with it; the confirmation line.

#include "ui/assistant/AssistantBubbleFeedback.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::AssistantBubbleFeedback;

TEST(AssistantBubbleFeedback, AClickOnTheActiveThumbWithdrawsTheVoteUnreported)
{
    const struct {
        std::optional<Vote> current;
        Vote clicked;
        Click expected;
    } cases[] = {
        {std::nullopt, Vote::up, {Vote::up, true}},
        {Vote::up, Vote::up, {std::nullopt, false}},
        {Vote::up, Vote::down, {Vote::down, true}},
        {Vote::down, Vote::down, {std::nullopt, false}},
        {std::nullopt, Vote::down, {Vote::down, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(click(c.current, c.clicked), c.expected);
}

TEST(AssistantBubbleFeedback, TheReplysFactsAndTheConfirmation)
{
    AssistantChatMessage plain;
    plain.content = QStringLiteral("Call Ana first, then book the flights.");
    AssistantChatMessage list;  // a list line is a Markdown line: the reply counts as a structured summary
    list.content = QStringLiteral("Here is what to do:\n- [ ] call Ana\n- book the flights");
    AssistantChatMessage structured = plain;
    structured.structuredResult = AssistantStructuredResultPayload{};
    const struct {
        const AssistantChatMessage& message;
        ContextFlags flags;
    } cases[] = {{plain, {false, false, false}}, {list, {true, false, false}}, {structured, {true, false, false}}};
    for (const auto& c : cases)
        EXPECT_EQ(contextFlags(c.message), c.flags) << c.message.content.toStdString();

    EXPECT_EQ(signature(Vote::up, std::nullopt, {false, true, false}), QStringLiteral("up|none|false|true|false"));
    EXPECT_EQ(signature(Vote::down, QStringLiteral("tooVerbose"), {}), QStringLiteral("down|tooVerbose|false|false|false"));
    EXPECT_EQ(confirmation(Vote::down, QStringLiteral("Too long")), QStringLiteral("Saved: Too long. I\u2019ll use that to tune future answers."));
    EXPECT_EQ(confirmation(Vote::up, std::nullopt), QStringLiteral("Saved. This helps Ploxen learn what a good answer looks like."));
    EXPECT_EQ(reasons(Vote::down).size(), 5);
    EXPECT_EQ(reasons(Vote::up).constFirst().title, QStringLiteral("Clear"));
}
