/*
 * Checks three ways of taking the markup out of Markdown: blocks gives headings and paragraphs,
 * plainText gives lines, and oneLine gives one line. Markers go only where they work as markup, so
 * the rows mix real markers with look-alikes such as "snake_case", "C#" and "5 * 3", which must
 * survive.
 */
#include "text/MarkdownPlainText.h"

#include <gtest/gtest.h>

#include <QList>

using namespace ploxen;

namespace {

TEST(MarkdownPlainText, MarkdownBecomesPlainTextOnOneLine)
{
    struct Case {
        QString markdown;
        QString oneLine;
    };
    // Pieces are joined by a dash unless the one before ends in a full stop or colon, where a
    // space is enough: "Key points:" runs straight into "Pier closed", which then gets a dash
    // before "Ferry delayed". A table's cells are joined by commas, its rows by dashes, and its
    // separator row leaves nothing.
    const QList<Case> cases = {
        {QStringLiteral("# Harbour report\n\n## Executive Overview\n- The pier reopens in May.\n- Ferries run **twice** a day."),
         QStringLiteral("Harbour report — Executive Overview — The pier reopens in May. Ferries run twice a day.")},
        {QStringLiteral("Key points:\n1. Pier closed\n2) Ferry *delayed*\n* [x] Office informed"),
         QStringLiteral("Key points: Pier closed — Ferry delayed — Office informed")},
        {QStringLiteral("> A quoted line.\n\n---\n```\nrun_this `now`\n```\nSee [the timetable](https://example.org/t) and ![map](m.png)."),
         QStringLiteral("A quoted line. run_this now — See the timetable and map.")},
        {QStringLiteral("| Day | Boats |\n|---|---|\n| Monday | 2 |"), QStringLiteral("Day, Boats — Monday, 2")},
        {QStringLiteral("snake_case stays, _this_ and __that__ do not,\r\nand 5 * 3 * 2 stays"),
         QStringLiteral("snake_case stays, this and that do not, and 5 * 3 * 2 stays")},
        {QStringLiteral("Already   one line."), QStringLiteral("Already one line.")},
        {QStringLiteral("\n\n"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkdownPlainText::oneLine(c.markdown), c.oneLine) << c.markdown.toStdString();
}

TEST(MarkdownPlainText, MarkdownBecomesHeadingsAndParagraphsOfPlainWords)
{
    using Block = MarkdownPlainText::Block;
    struct Case {
        QString markdown;
        QList<Block> blocks;
    };
    // Wrapped lines of a paragraph join with a space, but list items keep their own lines inside
    // the block they follow. A block written without its second value expects a paragraph. An
    // emphasis mark that is never closed is dropped, and a heading with no words makes no block.
    const QList<Case> cases = {
        {QStringLiteral("## Summary\nThe team ships the **beta**. Hiring stays *frozen*.\n\nThe offsite moves."),
         {{QStringLiteral("Summary"), true}, {QStringLiteral("The team ships the beta. Hiring stays frozen.")}, {QStringLiteral("The offsite moves.")}}},
        {QStringLiteral("Outcomes:\n- one\n* two\n+ three\n1. four\n2) five"), {{QStringLiteral("Outcomes:\none\ntwo\nthree\nfour\nfive")}}},
        {QStringLiteral("See [the plan](https://example.org/plan) and [notes][1], run `make test`.\n---\n```\nmake install\n```"),
         {{QStringLiteral("See the plan and notes, run make test.")}, {QStringLiteral("make install")}}},
        {QStringLiteral("# **Bold** heading #\n> quoted ~~old~~ new\n- [ ] open task"),
         {{QStringLiteral("Bold heading"), true}, {QStringLiteral("quoted old new\nopen task")}}},
        {QStringLiteral("C# and issue #42 stay, snake_case stays, 5 * 3 stays, **an open mark"),
         {{QStringLiteral("C# and issue #42 stay, snake_case stays, 5 * 3 stays, an open mark")}}},
        {QStringLiteral("  \n## \n\n---\n"), {}},
    };
    for (const Case& c : cases) {
        const QList<Block> blocks = MarkdownPlainText::blocks(c.markdown);
        // This has to be an ASSERT: the loop below indexes the expected list by the size of the
        // actual one, and would read past its end if the sizes differed.
        ASSERT_EQ(blocks.size(), c.blocks.size()) << c.markdown.toStdString();
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].text, c.blocks[i].text) << c.markdown.toStdString();
            EXPECT_EQ(blocks[i].isHeading, c.blocks[i].isHeading) << c.markdown.toStdString();
        }
    }
    // Blocks are set apart by a single newline, so the blank line after the heading does not
    // survive.
    EXPECT_EQ(MarkdownPlainText::plainText(QStringLiteral("## Summary\n\nShip the **beta**.\n- Freeze hiring")),
              QStringLiteral("Summary\nShip the beta.\nFreeze hiring"));
}

}  // namespace
