// The home page in the one look this platform has: its glass cards (the recorder, the recent
// history, the words card, the figures, the quick actions, the feedback box) drawn flat as the
// other home views are, at rest and with the pointer resting on a figure, on both screen sizes,
// light and dark (see support/PageCheck.h; the tab order is walked by MainWindowPages).

#include "support/PageCheck.h"
#include "support/RealHome.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const QStringList kHomeLookElisions{QStringLiteral("recentRow*"), QStringLiteral("overviewMetricTitle"), QStringLiteral("quickActionSubtitle")};

const QList<test::PageSpec> kHomeLookPages{
    {.name = QStringLiteral("home-flat"), .reach = {test::click(QStringLiteral("Home"))},
     .mustShow = {QStringLiteral("recorderOrb"), QStringLiteral("homeGlassPanelFlat"), QStringLiteral("recentHistoryTitle"),
                  QStringLiteral("overviewWordsCard"), QStringLiteral("overviewMetricValue"), QStringLiteral("feedbackField")},
     .mayElide = kHomeLookElisions, .checkTab = false},
    {.name = QStringLiteral("home-flat-figure-under-the-pointer"), .reach = {test::pointAt(QStringLiteral("overviewMetricValue"))},
     .mustShow = {QStringLiteral("metricHoverBorder"), QStringLiteral("homeGlassPanelFlat")}, .mayElide = kHomeLookElisions,
     .checkTab = false},
};

class HomeLookPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(HomeLookPages, EveryCardTakesTheFlatLook)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop, {.localAIDeferred = true}); };
    const QStringList faults = check.run(kHomeLookPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, HomeLookPages, ::testing::ValuesIn(test::pageLooks()), test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
