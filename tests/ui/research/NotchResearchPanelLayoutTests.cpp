/*
 * Checks the sizing, placing and text rules of the research panel and its clarification card by
 * calling the layout functions directly. Most tests walk a table of inputs and expected results
 * under a trace that tells which case failed. Small builders make guides and answers of a wanted
 * size. Expected heights are mostly written as sums, so a changed layout number has to be carried
 * into each sum that contains it.
 */
#include "ui/research/NotchResearchPanelLayout.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace PanelLayout = NotchResearchPanelLayout;

HowToGuide layoutGuide(int steps)
{
    HowToGuide guide;
    for (int i = 0; i < steps; ++i)
        guide.steps.append(HowToStep(QStringLiteral("step %1").arg(i)));
    return guide;
}

// The text is one letter repeated, so only its length can matter. The sources differ only in their
// first field, the running number.
FactualAnswer layoutAnswer(int characters, int sources)
{
    FactualAnswer answer;
    answer.answer = QString(characters, QLatin1Char('a'));
    for (int i = 0; i < sources; ++i)
        answer.sources.append(PaperResult{QString::number(i), QStringLiteral("t"), {}, {}, {}, QUrl(), {}, ResearchSource::web});
    return answer;
}

// Empty steps or an empty answer mean that the outcome carries no guide or no answer, which
// panelHeight has to accept.
struct PanelHeightCase {
    ResearchDisplayMode mode;
    int results;
    std::optional<int> steps;
    std::optional<std::pair<int, int>> answer;  // characters, sources
    bool map;
    double height;  // on a notch 38 high
};

TEST(NotchResearchPanelLayout, PanelHeightsFollowTheOutcome)
{
    using M = ResearchDisplayMode;
    // From two results to four each one adds 138 (398, 536, 674); seven would reach 674 + 3 * 138
    // = 1088 but stop at 720. A fourth step adds 74; twelve would reach 434 + 8 * 74 = 1026 but
    // stop at 680. No answer at all is as high as a short one without sources.
    const PanelHeightCase cases[] = {
        {M::resultsList, 1, {}, {}, false, 320 + 38 + 12},
        {M::resultsList, 0, {}, {}, false, 320 + 38 + 12},
        {M::resultsList, 2, {}, {}, false, 398 + 38 + 18},
        {M::resultsList, 3, {}, {}, false, 536 + 38 + 18},
        {M::resultsList, 4, {}, {}, false, 674 + 38 + 18},
        {M::resultsList, 7, {}, {}, false, 720 + 38 + 18},
        {M::howToSteps, 0, 2, {}, false, 332 + 38 + 16},
        {M::howToSteps, 0, 3, {}, false, 360 + 38 + 24},
        {M::howToSteps, 0, 4, {}, false, 434 + 38 + 24},
        {M::howToSteps, 1, 12, {}, false, 680 + 38 + 24},
        {M::factualAnswer, 0, {}, std::pair{500, 3}, false, 620 + 38 + 16},
        {M::factualAnswer, 0, {}, std::pair{500, 3}, true, 680 + 38 + 16},
        {M::factualAnswer, 0, {}, std::pair{100, 0}, false, 286 + 38 + 10},
        {M::factualAnswer, 0, {}, std::pair{2000, 0}, false, 408 + 38 + 10},
        {M::factualAnswer, 0, {}, std::pair{176, 9}, false, 680 + 38 + 16},
        {M::factualAnswer, 0, {}, {}, false, 286 + 38 + 10},
    };
    for (const PanelHeightCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " results " << c.results << " steps " << c.steps.value_or(-1));
        std::optional<HowToGuide> guide;
        if (c.steps)
            guide = layoutGuide(*c.steps);
        std::optional<FactualAnswer> answer;
        if (c.answer)
            answer = layoutAnswer(c.answer->first, c.answer->second);
        EXPECT_DOUBLE_EQ(PanelLayout::panelHeight(c.mode, c.results, guide, answer, c.map, 38), c.height);
    }
}

TEST(NotchResearchPanelLayout, OnlyWebAddressesAreOpened)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/a?b=c", true}, {"http://example.org", true},     {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},      {"tuskel://qa/run", false},       {"ploxen://auth?code=x", false},
        {"javascript:alert(1)", false},     {"https://", false},              {"", false},
    };
    for (const auto& [text, openable] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PanelLayout::isOpenableLink(QUrl(QString::fromUtf8(text))), openable);
    }
}

TEST(NotchResearchPanelLayout, HeardTextComesFromTheQuestionsQuotes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Quick clarification for \"bread\"?", "bread"},
        {"I heard: \"make pasta\" and then \"more\"", "make pasta"},
        {"I heard:\"\" ok", ""},
        {"He said \"a\" and \"b\" here", "a\" and \"b"},
        {"  no quotes\nat all ", "no quotes at all"},
        {"Typographic \u201cquotes\u201d only", "Typographic \u201cquotes\u201d only"},
    };
    for (const auto& [question, heard] : cases) {
        SCOPED_TRACE(question);
        EXPECT_EQ(PanelLayout::heardText(QString::fromUtf8(question)), QString::fromUtf8(heard));
    }
}

struct ClarificationHeightCase {
    const char* question;
    QStringList options;
    double visibleHeight;
    double height;
};

TEST(NotchResearchPanelLayout, ClarificationHeightsAndScrolling)
{
    const QString long71(71, QLatin1Char('o'));
    const QString heard200 = QStringLiteral("I heard: \"") + QString(200, QLatin1Char('h')) + QLatin1Char('"');
    const QString heard201 = QString(201, QLatin1Char('h'));
    // A row is 59 high, and 14 more for each extra line of text: 43 characters give 73, 85 give
    // 87. One option sums to 94 + 59 + 30 = 183 and is raised to 282. Five options count as four,
    // 360, which a visible height of 350 lowers to 308.
    const ClarificationHeightCase cases[] = {
        {"\"\"", {"a", "b", "c"}, 800, 94 + 3 * 59 + 30},
        {"\"\"", {"a"}, 800, 282},
        {"\"\"", {"a", "b", "c", "d", "e"}, 800, 94 + 4 * 59 + 30},
        {"\"\"", {"a", "b", "c", "d", "e"}, 350, 308},
        {"\"\"", {QString(43, QLatin1Char('o')), QString(85, QLatin1Char('o')), QString()}, 800, 94 + 73 + 87 + 59 + 30},
        {"x", {"a", "b", "c"}, 800, 76 + 18 + 3 * 59 + 30},
    };
    for (const ClarificationHeightCase& c : cases) {
        SCOPED_TRACE(c.question);
        EXPECT_DOUBLE_EQ(PanelLayout::clarificationHeight(ClarificationPrompt{QString::fromUtf8(c.question), c.options}, c.visibleHeight), c.height);
    }
    EXPECT_DOUBLE_EQ(PanelLayout::clarificationHeight(ClarificationPrompt{heard200, {}}, 800), 282);
    // The long heard text raises the first part from 94 to 148. The sum is then 414, so the limit
    // of 392 applies.
    EXPECT_DOUBLE_EQ(PanelLayout::clarificationHeight(ClarificationPrompt{heard200, {"a", "b", "c", "d"}}, 2000),
                     std::min(148.0 + 4 * 59 + 30, 392.0));
    EXPECT_DOUBLE_EQ(PanelLayout::clarificationHeight(ClarificationPrompt{heard201, {"a"}}, 2000), std::max(148.0 + 59 + 30, 282.0));

    // Either a fourth option or a single option longer than 70 characters is enough to bring the
    // scroll.
    EXPECT_FALSE(PanelLayout::shouldShowScroll({"a", "b", QString(70, QLatin1Char('o'))}));
    EXPECT_TRUE(PanelLayout::shouldShowScroll({"a", "b", "c", "d"}));
    EXPECT_TRUE(PanelLayout::shouldShowScroll({long71}));
    EXPECT_EQ(PanelLayout::displayedOptions({"1", "2", "3", "4", "5"}), (QStringList{"1", "2", "3", "4"}));
}

TEST(NotchResearchPanelLayout, TheClarificationHangsBelowTheNotchInsideTheVisibleArea)
{
    // The notch's centre is 740, so a card 512 wide starts at 484 unless a side margin moves it.
    // On the low screen the bottom margin would ask for 388 - 28 - 308 = 52, above the top
    // margin's 66. On the narrow one the left margin would ask for 628, but the right one's 460
    // wins.
    const QRectF notch(590, 0, 300, 38);
    struct {
        QRectF visible;
        double height;
        QPointF origin;
    } cases[] = {
        // 20 below the notch is inside the top margin of 28.
        {QRectF(0, 38, 1480, 900), 301, QPointF(740 - 256, 66)},
        // Too low a screen: the top margin wins and the bottom one gives way.
        {QRectF(0, 38, 1480, 350), 308, QPointF(484, 66)},
        // The notch near the left edge: 28 from it.
        {QRectF(500, 38, 1480, 900), 301, QPointF(528, 66)},
        // Too narrow: the right margin wins.
        {QRectF(600, 38, 400, 900), 301, QPointF(1000 - 512 - 28, 66)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible.width() << "x" << c.visible.height());
        EXPECT_EQ(PanelLayout::clarificationOrigin(notch, c.visible, c.height), c.origin);
    }
}

}  // namespace
}  // namespace ploxen
