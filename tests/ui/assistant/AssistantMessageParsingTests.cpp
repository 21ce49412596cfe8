// A reply's lines sorted into paragraphs, lists and checklist items, bold heading lines, and a
// summary of reminders with their done and open marks.

#include "ui/assistant/AssistantMessageParsing.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::AssistantBubble;

// Each test feeds fixed text to one pure parsing function and compares the whole result with a
// table row or named fields. parseAssistantMessage sorts the lines into four lists, and every row
// states all four, so a line landing in the wrong list fails twice. sectionHeading and
// parseReminderSummary return an optional, where no value means the text is ordinary. The failure
// message prints the input, which tells the rows apart.
TEST(AssistantMessageParsing, LinesGoToTheFirstListThatTakesThem)
{
    struct AssistantMessageParseCase {
        const char* text;
        QStringList paragraphs;
        QStringList numbered;
        QStringList bullets;
        QList<ParsedChecklistItem> checklist;
    };
    const AssistantMessageParseCase cases[] = {
        {"Hello", {"Hello"}, {}, {}, {}},
        {"", {""}, {}, {}, {}},
        {" \n\n ", {" \n\n "}, {}, {}, {}},
        {"- [ ] Buy milk\n- [x] Call mom\n- Note this",
         {}, {}, {"Note this"}, {{"todo-0", "Buy milk", false}, {"todo-1", "Call mom", true}}},
        {"\n- [ ] Buy milk\n- [X] Call mom", {}, {}, {}, {{"todo-1", "Buy milk", false}, {"todo-2", "Call mom", true}}},
        // "\r\n" is two line ends, as every newline character is one.
        {"a\r\n- [ ] b", {"a"}, {}, {}, {{"todo-2", "b", false}}},
        {"3) Book the room\n12. Send invite\n3)Book", {"3)Book"}, {"Book the room", "Send invite"}, {}, {}},
        // Trimming takes the space after an empty box, so it is a bullet; a bare marker is text.
        {"- [ ] \n-  ", {"-"}, {}, {"[ ]"}, {}},
        {"  First line  \nSecond", {"First line", "Second"}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const ParsedAssistantMessage parsed = parseAssistantMessage(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.paragraphs, c.paragraphs) << c.text;
        EXPECT_EQ(parsed.numberedItems, c.numbered) << c.text;
        EXPECT_EQ(parsed.bulletItems, c.bullets) << c.text;
        EXPECT_EQ(parsed.checklistItems, c.checklist) << c.text;
    }
}

TEST(AssistantMessageParsing, BoldLinesAreHeadings)
{
    // The bold run must open the line and either fill it or be followed by a colon outside the
    // markers. The result loses the markers and the outer spaces.
    struct AssistantHeadingCase {
        const char* line;
        std::optional<QString> heading;
    };
    const AssistantHeadingCase cases[] = {
        {"**Next steps**", QStringLiteral("Next steps")},
        {"  **Note**: bring the keys  ", QStringLiteral("Note: bring the keys")},
        {"**Note:** inside the markers", std::nullopt},
        {"**Bold** start of a sentence", std::nullopt},
        {"****", std::nullopt},
        {"Plain", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sectionHeading(QString::fromUtf8(c.line)), c.heading) << c.line;
}

TEST(AssistantMessageParsing, AReminderSummaryNeedsATitleAndMarkedItems)
{
    // Two items are expected: the bare mark, the unmarked line and the last line add none. The
    // list marker, the "Reminder:" label and the state mark are cut from the text.
    const auto summary = parseReminderSummary(
        QStringLiteral("Your reminders:\n1. Reminder: Call mom (open)\n- Pay rent (Done)\n(done)\nUnmarked line\n"
                       "\u2022 note : Water plants ( open )"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->title, QStringLiteral("Your reminders:"));
    ASSERT_EQ(summary->items.size(), 2);
    EXPECT_EQ(summary->items[0].text, QStringLiteral("Call mom"));
    EXPECT_FALSE(summary->items[0].isDone);
    EXPECT_EQ(summary->items[1].text, QStringLiteral("Pay rent"));
    EXPECT_TRUE(summary->items[1].isDone);

    // The same reminder parsed again gets another id, so ids cannot match items across two parses.
    const auto again = parseReminderSummary(QStringLiteral("Your reminders:\n- Pay rent (done)"));
    ASSERT_TRUE(again);
    EXPECT_NE(again->items[0].id, summary->items[1].id);

    for (const char* text : {"", "Your tasks:\n- Pay rent (done)", "Reminders\n- Pay rent\n- Call", "Reminders\n(done)"})
        EXPECT_FALSE(parseReminderSummary(QString::fromUtf8(text))) << text;
}
