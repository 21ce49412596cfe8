// Which form a reply's bubble takes, first match wins, and the list card's title.

#include "ui/assistant/AssistantBubbleContent.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using BubbleKind = AssistantBubbleContent::Kind;

// Only role and text are set, so a form chosen for such a message rests on its text; cases that
// need more set it on the result.
AssistantChatMessage bubbleContentReply(const char* text)
{
    AssistantChatMessage m;
    m.role = AssistantMessageRole::assistant;
    m.content = QString::fromUtf8(text);
    return m;
}

TEST(AssistantBubbleContent, TheFirstFormThatAppliesDecides)
{
    struct BubbleContentCase {
        AssistantChatMessage message;
        BubbleKind kind;
    };
    // The text alone would also suit the thinking form, so this row proves that isPending is
    // looked at first.
    AssistantChatMessage pendingThinking = bubbleContentReply("thinking...");
    pendingThinking.isPending = true;
    // "- a list" is a Markdown line, so the expected structuredResult shows that the payload goes
    // before the text.
    AssistantChatMessage structured = bubbleContentReply("- a list");
    structured.structuredResult = AssistantStructuredResultPayload{QStringLiteral("Notes"), AssistantStructuredResultKind::notes, {}, {}};
    AssistantChatMessage emptyPayload = structured;
    emptyPayload.agentPayload = AssistantAgentRenderPayload{};  // nothing renderable: falls through
    // Later rows have text only. The thinking text matches in any letter case and with spaces
    // around it. "100. first" has a three-digit number, which does not count as a Markdown list,
    // so it ends as parsed, as empty text does.
    const std::vector<BubbleContentCase> cases{
        {pendingThinking, BubbleKind::pending},
        {bubbleContentReply("  THINKING\u2026 "), BubbleKind::thinking},
        {structured, BubbleKind::structuredResult},
        {emptyPayload, BubbleKind::structuredResult},
        {bubbleContentReply("Reminder set for 5 pm."), BubbleKind::status},
        {bubbleContentReply("Here:\n- one\n- two"), BubbleKind::markdown},
        // The Terminal commands reply: its fence opens a code block, never a line of text.
        {bubbleContentReply("Here are terminal commands for the visible files in this workflow.\n\n```bash\nmkdir -p -- '/home/u/Bills'\n"
                            "mv -- '/home/u/a.pdf' '/home/u/Bills'\n```"),
         BubbleKind::markdown},
        {bubbleContentReply("100. first\n101. second"), BubbleKind::parsed},
        {bubbleContentReply(""), BubbleKind::parsed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssistantBubbleContent::kind(c.message), c.kind) << c.message.content.toStdString();
}

TEST(AssistantBubbleContent, PendingTextAndListTitles)
{
    AssistantChatMessage m = bubbleContentReply("Searching");
    // A blank progress text is not the same as none: blank gives "Working…", while an absent one
    // falls back to the content, "Searching".
    m.pendingProgressText = QStringLiteral("  ");
    EXPECT_EQ(AssistantBubbleContent::pendingDisplayText(m), QStringLiteral("Working\u2026"));
    m.pendingProgressText.reset();
    EXPECT_EQ(AssistantBubbleContent::pendingDisplayText(m), QStringLiteral("Searching"));

    // An empty list has its own title. With "Call?" in the list, two or three entries read "Choose
    // next", and a fourth turns it into "Suggested next steps".
    EXPECT_EQ(AssistantBubbleContent::listCardTitle({}), QStringLiteral("Key points"));
    EXPECT_EQ(AssistantBubbleContent::listCardTitle({"Call?", "Write"}), QStringLiteral("Choose next"));
    EXPECT_EQ(AssistantBubbleContent::listCardTitle({"Call?", "Write", "Send"}), QStringLiteral("Choose next"));
    EXPECT_EQ(AssistantBubbleContent::listCardTitle({"Call?", "Write", "Send", "Go"}), QStringLiteral("Suggested next steps"));
    EXPECT_EQ(AssistantBubbleContent::listCardTitle({"Write it"}), QStringLiteral("Suggested next steps"));
}

}  // namespace
}  // namespace ploxen
