// The main window's pages and layers as a user reaches them, checked for how they look and how
// the keyboard moves through them (see support/PageCheck.h), on both screen sizes, light and dark,
// and once drawn with OpenGL.

#include "support/PageCheck.h"
#include "support/RealHome.h"

#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Names allowed to be cut short while a history list is showing. The trailing star makes each
// entry a pattern: "historyRow*" takes in historyRowText, "meeting*" takes in meetingTitle. The
// pages that open or filter the list pass it, from "history" to "history-meetings". "history-menu"
// does not, so a row elided behind that menu has no allowance there.
const QStringList kHistoryElisions{QStringLiteral("historyRow*"), QStringLiteral("meeting*")};
// For the pages where home stands in its live layout, including those with a menu or popover open
// over it, since the rows and figures behind stay in the picture. Once "home-classic" has switched
// the layout, kLayoutElisions takes over, until "home-live-again" switches back.
const QStringList kHomeElisions{QStringLiteral("recentRow*"), QStringLiteral("overviewMetricTitle"), QStringLiteral("quickActionSubtitle")};

// One list for the four other home layouts, so a page may carry names its layout never draws. The
// prefixes do not follow the layouts' names: the compact layout is checked by miniRowText, while
// compactRowText is what the dashboard page must show. These entries have no star, so a renamed or
// new row text needs its own entry here.
const QStringList kLayoutElisions{QStringLiteral("classicRowText"), QStringLiteral("miniRowText"), QStringLiteral("professionalRowText"),
                                  QStringLiteral("compactRowText"), QStringLiteral("compactMicrophoneName"), QStringLiteral("lastTranscriptText"),
                                  QStringLiteral("undoMessage")};

// Order matters: a page starts from the state the ones before it left. "home-classic-language"
// clicks a chip that only the classic layout of the page before offers, and "work-timer-running"
// types with no click first, into the field "work-timer-start" brought up. The typed text then
// names the row: "Write the report" becomes "session:Write the report" after Stop.
// "home-clear-confirm" asks for the confirm button but never clicks it, as later pages still need
// history rows. Layers marked closesOnEscape are gone by the next page, hence
// "feedback-popover-sent" opens its popover anew. Moving, removing or inserting a page means
// rechecking the reach of those after it.
const QList<test::PageSpec> kMainWindowPages{
    {.name = QStringLiteral("home"), .reach = {test::click(QStringLiteral("Home"))},
     .mustShow = {QStringLiteral("recorderOrb"), QStringLiteral("quickSettingsBar"), QStringLiteral("recorderLockHint"),
                  QStringLiteral("recentHistoryTitle"), QStringLiteral("recentRowText"), QStringLiteral("homeStatusPill"),
                  QStringLiteral("overviewWords"), QStringLiteral("overviewMetricValue"), QStringLiteral("overviewCornerPulse"),
                  QStringLiteral("feedbackField"), QStringLiteral("localAICard")},
     .mayElide = kHomeElisions,
     .tabOrder = {QStringLiteral("Start dictation"), QStringLiteral("Dictation language*"), QStringLiteral("Microphone*"),
                  QStringLiteral("View all"), QStringLiteral("Send the quarterly report*"), QStringLiteral("Quick actions"),
                  QStringLiteral("Share quick feedback")}},
    {.name = QStringLiteral("home-feedback"),
     .reach = {test::click(QStringLiteral("Share quick feedback")), test::typeText(QStringLiteral("The orb is lovely")),
               test::click(QStringLiteral("feedbackSend"))},
     .mustShow = {QStringLiteral("feedbackThanks")}, .mayElide = kHomeElisions, .checkTab = false},
    {.name = QStringLiteral("home-quick-actions"), .reach = {test::click(QStringLiteral("Quick actions"))},
     .mustShow = {QStringLiteral("quickActionCloud"), QStringLiteral("quickActionLightMode")}, .mayElide = kHomeElisions, .checkTab = false},
    {.name = QStringLiteral("home-history-open"), .reach = {test::click(QStringLiteral("View all"))},
     .mustShow = {QStringLiteral("Show less")}, .mayElide = kHomeElisions, .checkTab = false},
    {.name = QStringLiteral("home-language"), .reach = {test::click(QStringLiteral("languagePill"))},
     .mustShow = {QStringLiteral("language_de"), QStringLiteral("language_zh")}, .mayElide = kHomeElisions, .closesOnEscape = true,
     .checkTab = false},
    {.name = QStringLiteral("home-layout-menu"), .reach = {test::click(QStringLiteral("homeLayoutButton"))},
     .mustShow = {QStringLiteral("layout_live"), QStringLiteral("layout_dashboard")}, .mayElide = kHomeElisions,
     .tabOrder = {QStringLiteral("Live"), QStringLiteral("Classic"), QStringLiteral("Compact"), QStringLiteral("Professional"), QStringLiteral("Dashboard")},
     .closesOnEscape = true},
    {.name = QStringLiteral("home-classic"), .reach = {test::click(QStringLiteral("homeLayoutButton")), test::click(QStringLiteral("layout_classic"))},
     .mustShow = {QStringLiteral("classicRecordButton"), QStringLiteral("homeDragBar"), QStringLiteral("classicStatusText"), QStringLiteral("classicRowText"),
                  QStringLiteral("classicHistoryToggle"), QStringLiteral("statValue"), QStringLiteral("sendFeedback")},
     .mayElide = kLayoutElisions,
     .tabOrder = {QStringLiteral("footerSettings"), QStringLiteral("Layout"), QStringLiteral("Start recording"), QStringLiteral("Dictation language"),
                  QStringLiteral("classicHistoryToggle"), QStringLiteral("Clear"), QStringLiteral("Transcript feedback")}},
    {.name = QStringLiteral("home-classic-language"), .reach = {test::click(QStringLiteral("classicLanguageChip"))},
     .mustShow = {QStringLiteral("language_ja"), QStringLiteral("language_zh")}, .mayElide = kLayoutElisions, .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("home-clear-confirm"), .reach = {test::click(QStringLiteral("classicHistoryClear"))},
     .mustShow = {QStringLiteral("clearHistoryQuestion"), QStringLiteral("clearHistoryConfirm")}, .mayElide = kLayoutElisions, .closesOnEscape = true,
     .checkTab = false},
    {.name = QStringLiteral("home-compact"), .reach = {test::click(QStringLiteral("homeLayoutButton")), test::click(QStringLiteral("layout_compact"))},
     .mustShow = {QStringLiteral("compactRecordButton"), QStringLiteral("compactStatusText"), QStringLiteral("miniRowText"), QStringLiteral("statValue")},
     .mayElide = kLayoutElisions, .tabOrder = {QStringLiteral("Start recording"), QStringLiteral("Dictation language*"), QStringLiteral("miniHistoryToggle")}},
    {.name = QStringLiteral("home-professional"), .reach = {test::click(QStringLiteral("homeLayoutButton")), test::click(QStringLiteral("layout_professional"))},
     .mustShow = {QStringLiteral("professionalTitle"), QStringLiteral("professionalSectionStatus"), QStringLiteral("professionalRowText"),
                  QStringLiteral("professionalHistoryTotal"), QStringLiteral("statValue")},
     .mayElide = kLayoutElisions, .tabOrder = {QStringLiteral("Start recording"), QStringLiteral("Transcript feedback")}},
    {.name = QStringLiteral("home-dashboard"), .reach = {test::click(QStringLiteral("homeLayoutButton")), test::click(QStringLiteral("layout_dashboard"))},
     .mustShow = {QStringLiteral("areaRecordButton"), QStringLiteral("areaStatusText"), QStringLiteral("areaHint"), QStringLiteral("historyListTitle"),
                  QStringLiteral("compactRowText"), QStringLiteral("historyListToggle")},
     .mayElide = kLayoutElisions, .tabOrder = {QStringLiteral("Start recording"), QStringLiteral("historyListToggle"), QStringLiteral("clear")}},
    {.name = QStringLiteral("home-live-again"), .reach = {test::click(QStringLiteral("homeLayoutButton")), test::click(QStringLiteral("layout_live"))},
     .mustShow = {QStringLiteral("recorderOrb"), QStringLiteral("overviewWords")}, .mayElide = kHomeElisions, .checkTab = false},
    {.name = QStringLiteral("dictionary"), .reach = {test::click(QStringLiteral("Dictionary"))}, .mustShow = {QStringLiteral("nav_dictionary")}},
    {.name = QStringLiteral("history"), .reach = {test::click(QStringLiteral("History"))},
     .mustShow = {QStringLiteral("historySearch"), QStringLiteral("historyRowText")}, .mayElide = kHistoryElisions,
     .tabOrder = {QStringLiteral("Search history"), QStringLiteral("History actions"), QStringLiteral("Keep history: *"), QStringLiteral("historyTabDictations"),
                  QStringLiteral("historyTabNotes"), QStringLiteral("Send the quarterly report*")}},
    {.name = QStringLiteral("history-search"), .reach = {test::click(QStringLiteral("Search history")), test::typeText(QStringLiteral("Meeting"))},
     .mustShow = {QStringLiteral("historyRowText")}, .mayElide = kHistoryElisions, .checkTab = false},
    // Back on the page after another one, the search typed there is still in its field: cleared
    // as a user clears it.
    {.name = QStringLiteral("history-notes"),
     .reach = {test::click(QStringLiteral("Dictionary")), test::click(QStringLiteral("History")), test::click(QStringLiteral("Search history")),
               test::key(QStringLiteral("ctrl+a")), test::key(QStringLiteral("BackSpace")), test::click(QStringLiteral("historyTabNotes"))},
     .mustShow = {QStringLiteral("noteMarker")}, .mayElide = kHistoryElisions, .checkTab = false},
    {.name = QStringLiteral("history-meetings"), .reach = {test::click(QStringLiteral("historyTabMeetings"))},
     .mustShow = {QStringLiteral("meetingTitle")}, .mayElide = kHistoryElisions},
    {.name = QStringLiteral("history-menu"), .reach = {test::click(QStringLiteral("History actions"))}, .mustShow = {QStringLiteral("Export All")},
     .closesOnEscape = true},
    {.name = QStringLiteral("work-timer"), .reach = {test::click(QStringLiteral("Work Timer"))},
     .mustShow = {QStringLiteral("workTimerTitle"), QStringLiteral("weeklySummary"), QStringLiteral("emptySessions")}, .checkTab = false},
    {.name = QStringLiteral("work-timer-how-to"), .reach = {test::click(QStringLiteral("workTimerHowTo"))}, .mustShow = {QStringLiteral("howToPopover")},
     .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("work-timer-start"), .reach = {test::click(QStringLiteral("Start Timer"))},
     .mustShow = {QStringLiteral("taskNameField"), QStringLiteral("categoryTrigger")}, .checkTab = false},
    {.name = QStringLiteral("work-timer-running"), .reach = {test::typeText(QStringLiteral("Write the report")), test::key(QStringLiteral("Return"))},
     .mustShow = {QStringLiteral("activeTimerBanner"), QStringLiteral("activeTaskName")}, .checkTab = false},
    {.name = QStringLiteral("work-timer-session"), .reach = {test::click(QStringLiteral("Stop"))},
     .mustShow = {QStringLiteral("session:Write the report"), QStringLiteral("sessionDuration")}, .checkTab = false},
    {.name = QStringLiteral("sidebar-collapsed"), .reach = {test::click(QStringLiteral("Collapse sidebar"))}, .mustShow = {QStringLiteral("Expand sidebar")}},
    {.name = QStringLiteral("account-popover"), .reach = {test::click(QStringLiteral("Expand sidebar")), test::click(QStringLiteral("Account"))},
     .mustShow = {QStringLiteral("accountPopoverContent"), QStringLiteral("signedIn")}, .closesOnEscape = true},
    {.name = QStringLiteral("feedback-popover"), .reach = {test::click(QStringLiteral("Send Feedback"))},
     .mustShow = {QStringLiteral("feedbackPopoverEditor"), QStringLiteral("feedbackPopoverSend")},
     .mayElide = {QStringLiteral("feedbackPopoverTranscript")}, .closesOnEscape = true},
    {.name = QStringLiteral("feedback-popover-sent"),
     .reach = {test::click(QStringLiteral("Send Feedback")), test::typeText(QStringLiteral("Dictation feels quick")),
               test::click(QStringLiteral("feedbackPopoverSend"))},
     .mustShow = {QStringLiteral("feedbackPopoverBanner")}, .closesOnEscape = true, .checkTab = false},
};

// Holds no state of its own: it only binds the suite's name to the PageLook parameter, so that
// GetParam() works in the test body. Both instantiations below refer to it by this name, and a
// rename has to reach them and the TEST_P together.
class MainWindowPages : public ::testing::TestWithParam<test::PageLook> {};

// One test walks the whole list for one look, instead of one test per page, because the pages
// build on each other: "account-popover" begins with "Expand sidebar", which is there only after
// "sidebar-collapsed" has run. A single page therefore cannot be picked out with a test filter;
// the filter chooses among looks.
TEST_P(MainWindowPages, LookRightAndWalkWithTheKeyboard)
{
    // Built inside the test body, so each look has a checker of its own and nothing set on it
    // carries over to the next look.
    test::PageCheck check(GetParam());
    // Has to be set before run(), which is given only the list of pages and can learn of the
    // preparation through this member alone. The lambda hands back the result of prepareRealHome,
    // so a home that could not be made ready is reported to the checker instead of being lost. It
    // captures nothing, so it depends on no local of the test.
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop, {.localAIDeferred = true}); };
    // Findings come back as text, one entry per fault, instead of failing where they arise; an
    // empty list is the only passing result.
    const QStringList faults = check.run(kMainWindowPages);
    // The faults are joined one to a line, so a run with three of them fails once with a
    // three-line message. The text is built only when the expectation fails, and goes through
    // toStdString() because GoogleTest's messages take standard strings.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The list is walked in full for each look pageLooks() returns, so a page added above costs its
// time once per look, and once more for the OpenGL run. The prefix is part of the test's name, as
// in Looks/MainWindowPages, and has to differ between the two instantiations of this suite.
// pageLookName supplies the ending, which must be unique among the looks of one instantiation.
INSTANTIATE_TEST_SUITE_P(Looks, MainWindowPages, ::testing::ValuesIn(test::pageLooks()), test::pageLookName<::testing::TestParamInfo<test::PageLook>>);
// Once more under OpenGL, where the shader effects (gradients, blurs) run their own bindings.
INSTANTIATE_TEST_SUITE_P(OpenGL, MainWindowPages, ::testing::Values(test::PageLook{QSize(1280, 800), false, true}),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
