/*
 * Checks how raw model answers are turned into display text. Each table row feeds one input
 * through the formatter and compares both results, the canonical Markdown and the compact plain
 * text, so a change to one cleaning step shows up in both forms. A separate test covers the whole
 * answer object.
 */
#include "research/ResearchAnswerPresentationFormatter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
namespace Formatter = ploxen::ResearchAnswerPresentationFormatter;

namespace {

// The canonical form keeps heading marks and writes bullets as "- "; the compact form drops the
// marks and writes "• ". The name becomes part of the test's name, so it must be unique and use
// only letters, digits and underscores.
struct FormatCase {
    const char* name;
    QString input;
    QString canonical;
    QString compact;
};

// GoogleTest finds this by argument type and prints the name on a failure, instead of the bytes of
// the struct.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class AnswerFormatterTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AnswerFormatterTest, GivesBothFormsOfTheAnswer)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(Formatter::canonicalMarkdown(c.input), c.canonical);
    EXPECT_EQ(Formatter::compactPlainText(c.input), c.compact);
    // The general entry point must agree with the direct call for the compact mode.
    EXPECT_EQ(Formatter::format(c.input, Formatter::Mode::compactPlainText), c.compact);
}

// Some rows fix the order or limits of steps. "&amp;lt;" is decoded twice to "<", while
// "&amp;quot;" stops at "&quot;". "&#xD800;" is a lone surrogate and "&#99999999999;" is beyond
// Unicode, so both vanish, but "&#X41;" with a capital X stays as text. A Sources section goes
// only if list items follow it. "#### Summary" is a known heading and becomes level two, while
// "#### Notes" keeps its level.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerFormatterTest,
    ::testing::Values(
        FormatCase{"blank", QStringLiteral(" \r\n\t\r "), {}, {}},
        FormatCase{"paragraph_tags", QStringLiteral("<p>One</p><p>Two</p>"), QStringLiteral("One\n\nTwo"), QStringLiteral("One\n\nTwo")},
        FormatCase{"list_tags", QStringLiteral("<ul><li>A</li><li>B</li></ul>"), QStringLiteral("- A\n\n- B"), QStringLiteral("• A\n\n• B")},
        FormatCase{"entities", QStringLiteral("Salt &amp; Pepper&#x21; caf&#233;"), QStringLiteral("Salt & Pepper! café"),
                   QStringLiteral("Salt & Pepper! café")},
        FormatCase{"double_escaped_entities", QStringLiteral("a &amp;lt; b &amp;quot;"), QStringLiteral("a < b &quot;"),
                   QStringLiteral("a < b &quot;")},
        FormatCase{"bad_and_capital_x_entities", QStringLiteral("x&#xD800;y &#X41; &#99999999999;z"), QStringLiteral("xy &#X41; z"),
                   QStringLiteral("xy &#X41; z")},
        FormatCase{"source_list_dropped", QStringLiteral("Paris is the capital.\n\nSources:\n- a\n- b"), QStringLiteral("Paris is the capital."),
                   QStringLiteral("Paris is the capital.")},
        FormatCase{"source_section_of_prose_stays", QStringLiteral("Read it.\nSources:\nsee the manual"),
                   QStringLiteral("Read it.\nSources:\nsee the manual"), QStringLiteral("Read it.\nSources:\nsee the manual")},
        FormatCase{"lone_sources_heading_stays", QStringLiteral("Read it.\nSources:"), QStringLiteral("Read it.\nSources:"),
                   QStringLiteral("Read it.\nSources:")},
        FormatCase{"metadata_links_emphasis_backticks", QStringLiteral("See [title: Foo | url: x][Foo](link) **bold** __too__ `x`"),
                   QStringLiteral("See Foo bold too x"), QStringLiteral("See Foo bold too x")},
        FormatCase{"lead_label", QStringLiteral("\nFinal answer: Paris\nAnswer: stays"), QStringLiteral("Paris\nAnswer: stays"),
                   QStringLiteral("Paris\nAnswer: stays")},
        FormatCase{"lone_label_line_removed", QStringLiteral("## Final answer\nParis"), QStringLiteral("Paris"), QStringLiteral("Paris")},
        FormatCase{"bullets_and_numbers", QStringLiteral("* item\n• dot\n1. item"), QStringLiteral("- item\n- dot\n1. item"),
                   QStringLiteral("• item\n• dot\n1. item")},
        FormatCase{"headings", QStringLiteral("#### Summary\nKEY POINTS\n#### Notes"), QStringLiteral("## Summary\n## Key Points\n#### Notes"),
                   QStringLiteral("Summary\nKey Points\nNotes")},
        FormatCase{"blank_runs_and_indentation", QStringLiteral("  One\n\n\n\n    Two  words"), QStringLiteral("One\n\nTwo words"),
                   QStringLiteral("One\n\nTwo words")},
        FormatCase{"invisible_characters", QStringLiteral("a\u00A0b\u200Bc\uFEFF\u200Dd"), QStringLiteral("a bcd"), QStringLiteral("a bcd")},
        FormatCase{"code_fences_and_math", QStringLiteral("```swift\nlet x = \\(1\\)\n```"), QStringLiteral("let x = (1)"),
                   QStringLiteral("let x = (1)")}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(AnswerFormatter, AFormattedAnswerKeepsEverythingButItsText)
{
    FactualAnswer answer{QStringLiteral("q"), QStringLiteral("Answer: **42**"), {PaperResult{}}, FactualAnswer::Style::warning};
    const FactualAnswer formatted = Formatter::formattedAnswer(answer);
    // The formatted copy was made before this line. Setting the expected text on the original and
    // comparing whole objects proves that question, sources and style came through unchanged.
    answer.answer = QStringLiteral("42");
    EXPECT_EQ(formatted, answer);
}

}  // namespace
