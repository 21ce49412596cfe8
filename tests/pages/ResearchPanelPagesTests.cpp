// The research views as a user reaches them: signed in with cloud transcription, the user asks a
// question as an AI command and the answer shows in the research panel under the notch; the
// "AI Research" page then lists it, its card opens the detail, whose retry writes a new answer;
// a vague how-to request asks the quick clarification first. The panels come up beside the field
// the user asked from; the user clicks one before its Escape. Checked for how they look (see
// support/PageCheck.h), on both screen sizes, light and dark (the research panel stays dark in both).

#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QList<test::PageSpec> kResearchViewPages{
    {.name = QStringLiteral("research-panel-answer"),
     .reach = {test::meanwhile(QStringLiteral("the user signs in"), [](test::PloxenOnDesktop& desktop) { return desktop.signIn(); }),
               test::meanwhile(QStringLiteral("the user says \"what is the capital of france\" as an AI command"),
                               [](test::PloxenOnDesktop& desktop) { return desktop.sayAsAiCommand(QStringLiteral("what is the capital of france")); })},
     .mustShow = {QStringLiteral("researchAnswerText"), QStringLiteral("Answer"), QStringLiteral("the capital of france")},
     .mayElide = {QStringLiteral("researchPanelTopic")},
     .closesOnEscape = true,
     .checkTab = false,
     .window = QStringLiteral("Ploxen research panel"),
     .turnTo = QStringLiteral("researchPanelTitle"),
     .arrivalLimit = 60s},
    {.name = QStringLiteral("research-history"),
     // The answer put the main window away: the user opens it again from the tray.
     .reach = {test::trayMenu(QStringLiteral("Settings...")), test::click(QStringLiteral("AI Research"))},
     .mustShow = {QStringLiteral("researchHistoryCard"), QStringLiteral("AI Research History"), QStringLiteral("Clear All")},
     .mayElide = {QStringLiteral("researchHistoryPreview"), QStringLiteral("researchHistoryQuestion")}},
    {.name = QStringLiteral("research-history-detail"),
     .reach = {test::click(QStringLiteral("researchHistoryCard"))},
     .mustShow = {QStringLiteral("researchHistoryDetail"), QStringLiteral("Research Details"), QStringLiteral("the capital of france")},
     .mayElide = {QStringLiteral("researchHistoryQuestion"), QStringLiteral("researchHistoryPreview")},
     .closesOnEscape = true},
    {.name = QStringLiteral("research-history-retried"),
     .reach = {test::click(QStringLiteral("researchHistoryCard")), test::click(QStringLiteral("Retry this research"))},
     .mustShow = {QStringLiteral("Paris has been the capital of France since the tenth century."), QStringLiteral("Research Details")},
     .arrivalLimit = 30s},
    {.name = QStringLiteral("research-history-clear-confirm"),
     .reach = {test::click(QStringLiteral("researchHistoryDetailClose")), test::click(QStringLiteral("researchHistoryClearAll"))},
     .mustShow = {QStringLiteral("Clear all research history?"), QStringLiteral("researchHistoryCard")},
     .closesOnEscape = true},
    {.name = QStringLiteral("research-clarification"),
     .reach = {test::meanwhile(QStringLiteral("the user says \"how to bake\" as an AI command"),
                               [](test::PloxenOnDesktop& desktop) { return desktop.sayAsAiCommand(QStringLiteral("how to bake")); })},
     .mustShow = {QStringLiteral("Quick Clarification"), QStringLiteral("Pick what you meant:"), QStringLiteral("clarificationOption")},
     .closesOnEscape = true,
     .checkTab = false,
     .window = QStringLiteral("Ploxen quick clarification"),
     .turnTo = QStringLiteral("clarificationTitle"),
     .arrivalLimit = 60s},
};

class ResearchPanelPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(ResearchPanelPages, TheResearchViewsLookRight)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) {
        // The answer, then the detail's retry.
        desktop.backend().setChatReplies(
            {test::FakeSupabaseBackend::chatReply(QStringLiteral("Paris is the capital of France and its largest city, on the Seine.")),
             test::FakeSupabaseBackend::chatReply(QStringLiteral("Paris has been the capital of France since the tenth century."))});
        return desktop.startTarget()
               && desktop.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
               && desktop.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud"))
               && desktop.prepareSignIn();
    };
    const QStringList faults = check.run(kResearchViewPages);
    // The application's own log says what it made of the keys and clicks that did not arrive.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n"
                                  << (check.desktop() ? check.desktop()->logText().toStdString() : std::string());
}

INSTANTIATE_TEST_SUITE_P(Looks, ResearchPanelPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
