/*
 * Tests plain functions over values: some send an answer or an agent's output to the summary
 * workspace by length, structure and wording, others merge and order the sources. Several cases
 * come in near pairs, such as eleven lines and twelve, so that one condition tips the result. Two
 * builders make the sources; their fixed contents let the tests read the order back from titles or
 * addresses.
 */
#include "research/ResearchPresentationPolicy.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
namespace Policy = ploxen::ResearchPresentationPolicy;

namespace {

// The address is also the title, so a test can read back which copy of a source survived, with its
// capitals as given.
PaperResult policySource(const QString& url, const QString& snippet = {}, double published = 0)
{
    PaperResult result;
    result.title = url;
    result.url = QUrl(url);
    result.snippet = snippet;
    result.publishedAt = Date(published);
    return result;
}

QList<PaperResult> policySources(int count)
{
    QList<PaperResult> out;
    for (int i = 0; i < count; ++i)
        out << policySource(QStringLiteral("https://s%1.example").arg(i));
    return out;
}

struct RouteCase {
    const char* name;
    QString topic;
    QString text;
    int sourceCount;
    FactualAnswer::Style style;
    bool workspace;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class AnswerRouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(AnswerRouteTest, LongOrStructuredAnswersGoToTheWorkspace)
{
    const RouteCase& c = GetParam();
    const FactualAnswer answer{c.topic, c.text, policySources(c.sourceCount), c.style};
    EXPECT_EQ(Policy::shouldRouteFactualAnswerToSummaryWorkspace(c.topic, answer), c.workspace);
}

// Twelve lines with text and eleven that hold one space. The blank-line case repeats a like pair
// eleven times without the last line, so it has eleven that count and stays, while this one goes.
const QString kTwelvePolicyLines = QStringLiteral("line\n \n").repeated(11) + QStringLiteral("line");

// Weather and time topics need more before they leave: 800 characters with a heading stay, where
// 600 with a heading are enough for espresso. "battery lifetime" falls under the same rule because
// it contains "time", so its 700 characters with a heading stay. The warning has 2000 characters
// and the blank text five sources, and both stay all the same.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerRouteTest,
    ::testing::Values(
        RouteCase{"long_warning_stays", QStringLiteral("espresso"), QString(2000, QLatin1Char('a')), 0, FactualAnswer::Style::warning, false},
        RouteCase{"long_weather_answer_goes", QStringLiteral("weather in Berlin"), QString(1200, QLatin1Char('a')), 1,
                  FactualAnswer::Style::standard, true},
        RouteCase{"short_weather_answer_stays", QStringLiteral("weather in Berlin"), QString(800, QLatin1Char('a')) + QStringLiteral("\n## x"), 1,
                  FactualAnswer::Style::standard, false},
        RouteCase{"time_inside_lifetime_counts", QStringLiteral("battery lifetime"), QStringLiteral("## Head\n") + QString(700, QLatin1Char('a')),
                  0, FactualAnswer::Style::standard, false},
        RouteCase{"structured_600_goes", QStringLiteral("espresso"), QStringLiteral("## Head\n") + QString(600, QLatin1Char('a')), 0,
                  FactualAnswer::Style::standard, true},
        RouteCase{"plain_600_stays", QStringLiteral("espresso"), QString(600, QLatin1Char('a')), 2, FactualAnswer::Style::standard, false},
        RouteCase{"twelve_lines_go", QStringLiteral("espresso"), kTwelvePolicyLines, 0, FactualAnswer::Style::standard, true},
        RouteCase{"blank_lines_do_not_count", QStringLiteral("espresso"), QStringLiteral("line\n  \n").repeated(11), 0,
                  FactualAnswer::Style::standard, false},
        RouteCase{"three_sources_700_go", QStringLiteral("espresso"), QString(700, QLatin1Char('a')), 3, FactualAnswer::Style::standard, true},
        RouteCase{"blank_stays", QStringLiteral("espresso"), QStringLiteral(" \r\n "), 5, FactualAnswer::Style::standard, false}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST(ResearchPresentationPolicy, AgentOutputGoesToTheWorkspaceForSummaryVerbsToolsOrLength)
{
    const QString message = QStringLiteral("Done.");
    // The verb is found in spite of its accent, and the tool name in the next case in spite of its
    // capitals.
    EXPECT_TRUE(Policy::shouldRouteAgentWorkflowOutputToSummaryWorkspace(QStringLiteral("Please analysé this"), {}, message, false));
    EXPECT_TRUE(Policy::shouldRouteAgentWorkflowOutputToSummaryWorkspace(QStringLiteral("do it"), {QStringLiteral("Selected-Text-Rewrite")}, message, false));
    EXPECT_TRUE(Policy::shouldRouteAgentWorkflowOutputToSummaryWorkspace(QStringLiteral("do it"), {}, message, true));
    // Blank output stays, though the verb and the flag both speak for the workspace.
    EXPECT_FALSE(Policy::shouldRouteAgentWorkflowOutputToSummaryWorkspace(QStringLiteral("summarize"), {}, QStringLiteral(" \n"), true));
    EXPECT_FALSE(Policy::shouldRouteAgentWorkflowOutputToSummaryWorkspace(QStringLiteral("do it"), {QStringLiteral("web_search")}, message, false));
    EXPECT_TRUE(Policy::shouldRouteAgentWorkflowOutputToSummaryWorkspace(QStringLiteral("do it"), {}, QString(1100, QLatin1Char('a')), false));
}

TEST(ResearchPresentationPolicy, UtilityAnswersAreKnownByTheirSourceOrQuestion)
{
    PaperResult math;
    math.title = QStringLiteral("On-device math result");
    PaperResult local;
    local.venue = QStringLiteral("Local evaluator");
    EXPECT_TRUE(Policy::isDeterministicUtilityAnswer(FactualAnswer{QStringLiteral("2+2"), {}, {math}, {}}));
    EXPECT_TRUE(Policy::isDeterministicUtilityAnswer(FactualAnswer{QStringLiteral("x"), {}, {local}, {}}));
    // The question is enough without a source, and its capitals do not matter.
    EXPECT_TRUE(Policy::isDeterministicUtilityAnswer(FactualAnswer{QStringLiteral("Bitcoin Price now"), {}, {}, {}}));
    EXPECT_FALSE(Policy::isDeterministicUtilityAnswer(FactualAnswer{QStringLiteral("espresso grinders"), {}, {policySource(QStringLiteral("https://a"))}, {}}));
}

TEST(ResearchPresentationPolicy, AQuestionAlignsWithItsTopicAfterNormalisation)
{
    // Capitals, punctuation and doubled spaces go before the comparison, so "Time in  Tokyo?"
    // equals "time in tokyo". After that one text may contain the other if it is long enough. "?!"
    // leaves nothing, and two empty texts do not align even though the originals were equal.
    const std::vector<std::tuple<QString, QString, bool>> cases{
        {QStringLiteral("Time in  Tokyo?"), QStringLiteral("time in tokyo"), true},
        {QStringLiteral("what is the time in tokyo right now"), QStringLiteral("the time in tokyo"), true},
        {QStringLiteral("time"), QStringLiteral("time in tokyo"), false},  // too short to contain
        {QStringLiteral("it's"), QStringLiteral("it s"), true},              // an apostrophe splits the word
        {QStringLiteral("?!"), QStringLiteral("?!"), false},
    };
    for (const auto& [topic, question, aligned] : cases)
        EXPECT_EQ(Policy::isAnswerQuestionAlignedWithTopic(topic, question), aligned) << topic.toStdString();
}

TEST(ResearchPresentationPolicy, MergingKeepsTheFirstOfEachAddressUpToTheLimit)
{
    const QList<PaperResult> merged = Policy::mergeSources({policySource(QStringLiteral("https://A.example/x")), policySource(QStringLiteral("https://b.example"))},
                                                           {policySource(QStringLiteral("https://a.example/X")), policySource(QStringLiteral("https://c.example")),
                                                            policySource(QStringLiteral("https://d.example"))},
                                                           3);
    QStringList titles;
    for (const PaperResult& result : merged)
        titles << result.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("https://A.example/x"), QStringLiteral("https://b.example"), QStringLiteral("https://c.example")}));
}

TEST(ResearchPresentationPolicy, TheFourBestSnippetsLeadAndTheRestKeepTheirOrder)
{
    const QString sentence = QStringLiteral("A long informative snippet with many words in it for the ranking.");
    // Equal snippets are ordered by date, newest first, so 2 comes before 1. The repeated address
    // appears once and behind the plain snippet, although its second copy has the long sentence.
    // The weak snippets follow in input order, and the 2 in the call does not cut the list: five
    // distinct addresses go in and five come out.
    const QList<PaperResult> input{
        policySource(QStringLiteral("https://short"), QStringLiteral("too short")),
        policySource(QStringLiteral("https://boiler"), QStringLiteral("Click to search the broader topic here today")),
        policySource(QStringLiteral("https://old"), sentence, 1),
        policySource(QStringLiteral("https://new"), sentence, 2),
        policySource(QStringLiteral("https://plain"), QStringLiteral("twenty plus characters here")),
        policySource(QStringLiteral("https://short"), sentence),  // a repeat of the first address
    };
    QStringList order;
    for (const PaperResult& result : Policy::prioritizeContextSources(input, 2))
        order << result.url.toString();
    EXPECT_EQ(order, (QStringList{QStringLiteral("https://new"), QStringLiteral("https://old"), QStringLiteral("https://plain"),
                                  QStringLiteral("https://short"), QStringLiteral("https://boiler")}));
}

}  // namespace
