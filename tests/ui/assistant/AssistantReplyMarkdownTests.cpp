// The chat page draws a settled reply as Markdown (escaped, web links only) and keeps the user's
// text and a reply in progress plain, without QML warnings.

#include "AssistantChatPageFake.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(AssistantReplyMarkdown, SettledRepliesShowMarkdownAndEverythingElseStaysPlain)
{
    test::AssistantChatOnFakePage chat(QByteArrayLiteral(R"([
        { id: "1", role: "user", kind: "user", content: "**not bold**", pending: false, progressText: "", cards: [] },
        { id: "2", role: "assistant", kind: "markdown", content: "Here is **one** [link](javascript:alert(1)) and <b>raw</b>",
          displayText: "Here is **one** [link](javascript:alert(1)) and <b>raw</b>", pending: false, progressText: "",
          pendingText: "", suggestions: [], cards: [] },
        { id: "3", role: "assistant", kind: "pending", content: "**Working**", displayText: "**Working**", pending: true,
          progressText: "", pendingText: "**Working**", suggestions: [], cards: [] }
    ])"));
    ASSERT_TRUE(chat.page);

    QList<QQuickItem*> shown;
    for (QQuickItem* reply : chat.itemsNamed(QStringLiteral("assistantReplyMarkdown"))) {
        if (reply->isVisible())
            shown << reply;
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->property("text").toString(), QStringLiteral("Here is **one** [link](javascript:alert(1)) and <b>raw</b>"));
    EXPECT_GT(shown[0]->height(), 10);
    // The user's text and the reply in progress are drawn as written.
    const QList<QQuickItem*> plain = chat.itemsNamed(QStringLiteral("assistantBubbleText")) + chat.itemsNamed(QStringLiteral("assistantPendingText"));
    QStringList plainTexts;
    for (QQuickItem* item : plain) {
        if (item->isVisible())
            plainTexts << item->property("text").toString();
    }
    EXPECT_EQ(plainTexts, (QStringList{"**not bold**", "**Working**"}));
    EXPECT_EQ(chat.warnings, QStringList());
}
