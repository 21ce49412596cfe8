// A user of the mouse on the pages of a home of a while (support/RealHome.h): every button they
// click, and the control the focus comes back to once what a button opened has closed with a
// click, shows no focus ring or outline afterwards, as the screen shows it (see
// support/PageCheck.h); the keyboard's look is the keyboard's alone.

#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealHome.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const QList<test::PageSpec> kClickedPages{
    // The dock, the header and the side panel; a recent meeting reopened, whose connector chips
    // open a sheet that its close button shuts.
    {.name = QStringLiteral("meetings-clicked"), .reach = {test::click(QStringLiteral("Meetings"))},
     .mustShow = {QStringLiteral("meetingRecordButton")}, .checkTab = false,
     .mouseClicks = {{QStringLiteral("meetingInsightsToggle")},
                     {QStringLiteral("meetingInsightsToggle")},
                     {QStringLiteral("meetingTab_recent")},
                     {QStringLiteral("meetingRecentCard0")},
                     {QStringLiteral("meetingDock_summary")},
                     {QStringLiteral("meetingChip_notion"), {test::click(QStringLiteral("connectorSheetClose"))}},
                     {QStringLiteral("meetingChip_slack"), {test::click(QStringLiteral("connectorSheetClose"))}}}},
    // An answer's detail: its sources, each opened in the browser.
    {.name = QStringLiteral("research-clicked"),
     .reach = {test::click(QStringLiteral("AI Research")), test::click(QStringLiteral("researchHistoryCard"))},
     .mustShow = {QStringLiteral("researchHistoryDetail"), QStringLiteral("researchHistorySourceCard")}, .checkTab = false,
     .mouseClicks = {{QStringLiteral("researchHistorySourceCard")}, {QStringLiteral("researchHistoryDetailClose")}}},
    // A new reminder's chips.
    {.name = QStringLiteral("reminders-clicked"),
     .reach = {test::click(QStringLiteral("Reminders")), test::click(QStringLiteral("createReminderButton"))},
     .mustShow = {QStringLiteral("reminderTextField")}, .checkTab = false,
     .mouseClicks = {{QStringLiteral("delay15")}, {QStringLiteral("repeat_daily")}}},
};

TEST(ClickedButtonsPages, ButtonsClickedWithTheMouseLeaveNoFocusRing)
{
    test::PageCheck check(test::pageLooks().first());
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop, {.researchAnswers = 2}); };
    const QStringList faults = check.run(kClickedPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
