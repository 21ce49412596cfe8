// The agent panel's text rules: the live preview line, the quick chips' prefixes and Copy All.

#include "ui/agent/AgentConversationPanelText.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct PanelPreviewCase {
    const char* name;
    QString progress;
    QString streamed;
    QString shown;
};

QString panelPreviewRepeat(const QString& piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

}  // namespace

TEST(AgentConversationPanelText, ThePreviewShowsProgressOrTheFirstWordsOfTheAnswer)
{
    const QString sentence40 = QStringLiteral("Sorting invoices by their date and name."); // 40 characters
    ASSERT_EQ(sentence40.size(), 40);
    const QString exactly72 = panelPreviewRepeat(QStringLiteral("abcdefgh "), 8);
    ASSERT_EQ(exactly72.size(), 72);
    const QString words100 = panelPreviewRepeat(QStringLiteral("word "), 20).trimmed() + QStringLiteral("xxxxx");
    ASSERT_EQ(words100.size(), 104);
    const QString emoji72 = panelPreviewRepeat(QStringLiteral("\U0001F4C1"), 72);  // 144 UTF-16 units, 72 characters
    const PanelPreviewCase cases[] = {
        {"progress wins", QStringLiteral("  Searching files \n"), QStringLiteral("Ignored text"), QStringLiteral("Searching files")},
        {"markers come off", QString(), QStringLiteral("\n  \n- 1) Moving files now"), QStringLiteral("Moving files now")},
        {"a line of markers only", QString(), QStringLiteral("- 1.\nMoving files now"), QStringLiteral("Working...")},
        {"nothing yet", QStringLiteral("  "), QStringLiteral(" \n "), QStringLiteral("Working...")},
        {"72 characters stay whole", QString(), QStringLiteral("> ") + exactly72 + QStringLiteral("\nnext"), exactly72.trimmed()},
        {"72 emoji stay whole", QString(), emoji72, emoji72},
        {"a long line gives its first sentence", QString(), sentence40 + QStringLiteral(" ") + panelPreviewRepeat(QStringLiteral("x"), 59),
         sentence40},
        {"a long line without a sentence is cut", QString(), words100, words100.left(72).trimmed() + QChar(0x2026)},
        {"a cut never splits an emoji", QString(), emoji72 + QStringLiteral("\U0001F4C1"), emoji72 + QChar(0x2026)},
    };
    for (const PanelPreviewCase& c : cases) {
        EXPECT_EQ(AgentConversationPanelText::streamingDisplayText(c.progress, c.streamed), c.shown) << c.name;
        EXPECT_EQ(AgentConversationPanelText::hasConcreteStreamingText(c.progress, c.streamed),
                  !c.progress.trimmed().isEmpty() || !c.streamed.trimmed().isEmpty())
            << c.name;
    }
}

TEST(AgentConversationPanelText, AChipPutsItsPrefixInFrontAndTakesItAwayAgain)
{
    const auto& chips = AgentConversationPanelText::quickActions();
    ASSERT_EQ(chips.size(), 4);
    const auto index = [&](const char* label) {
        for (int i = 0; i < chips.size(); ++i)
            if (chips.at(i).label == QLatin1String(label))
                return i;
        return -1;
    };
    EXPECT_EQ(AgentConversationPanelText::activeQuickAction(QStringLiteral("Note: buy milk")), index("Note"));
    EXPECT_EQ(AgentConversationPanelText::activeQuickAction(QStringLiteral("Remind me to call")), index("Reminder"));
    EXPECT_EQ(AgentConversationPanelText::activeQuickAction(QStringLiteral("note: lower case")), std::nullopt);
    const QString task = AgentConversationPanelText::applyQuickAction(QStringLiteral("Note: buy milk"), index("Task"));
    EXPECT_EQ(task, QStringLiteral("Add task: buy milk"));
    EXPECT_EQ(AgentConversationPanelText::applyQuickAction(task, index("Task")), QStringLiteral("buy milk"));
    EXPECT_EQ(AgentConversationPanelText::applyQuickAction(QString(), index("Summarize")), QStringLiteral("Summarize this: "));
}

TEST(AgentConversationPanelText, CopyAllJoinsEveryTurnThatHasText)
{
    AgentDisplayResult first;
    first.rawMarkdown = QStringLiteral("Found **2** PDFs.");
    QList<AgentConversationTurn> turns(3);
    turns[0].displayResult = first;
    turns[1].role = AgentConversationRole::user;
    turns[1].text = QStringLiteral("and the newest?");
    // An answer still without a result adds nothing, not even a rule.
    EXPECT_EQ(AgentConversationPanelText::copyAllText(turns), QStringLiteral("Found **2** PDFs.\n\n---\n\nand the newest?"));
    EXPECT_EQ(AgentConversationPanelText::copyAllText({}), QString());
}
