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

}  // namespace
