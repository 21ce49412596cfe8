// The main window's Meetings section as a user of a while reaches it (support/RealHome.h, with
// saved meetings): the empty screen with its dock, the insights tabs, a recent meeting reopened
// with its whole summary, the connector sheet and the floating window; checked for how they look and how the keyboard
// moves through them (see support/PageCheck.h), on both screen sizes, light and dark.

#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealHome.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const QStringList kMeetingElisions{QStringLiteral("meetingRecentTitle*"), QStringLiteral("meetingRecentPreview*"),
                                   QStringLiteral("meetingSummaryParagraph"), QStringLiteral("meetingProcessingMessage")};

const QList<test::PageSpec> kMeetingsSection{
    {.name = QStringLiteral("meetings"), .reach = {test::click(QStringLiteral("Meetings"))},
     .mustShow = {QStringLiteral("meetingRecordButton"), QStringLiteral("meetingHeaderTitle"), QStringLiteral("meetingTranscriptPanel"),
                  QStringLiteral("meetingSidePanel"), QStringLiteral("meetingStartHint"), QStringLiteral("meetingElapsed")},
     .mayElide = kMeetingElisions,
     .tabOrder = {QStringLiteral("How to"), QStringLiteral("Open in own window"), QStringLiteral("Toggle insights panel"), QStringLiteral("Summary")}},
    {.name = QStringLiteral("meetings-recent"), .reach = {test::click(QStringLiteral("meetingTab_recent"))},
     .mustShow = {QStringLiteral("meetingRecentCard0"), QStringLiteral("meetingRecentPreview0")}, .mayElide = kMeetingElisions, .checkTab = false},
    {.name = QStringLiteral("meetings-reopened"), .reach = {test::click(QStringLiteral("meetingRecentCard0"))},
     .mustShow = {QStringLiteral("meetingTranscriptRow0"), QStringLiteral("meetingSummaryPreview"), QStringLiteral("meetingConnectorChips")},
     .mayElide = kMeetingElisions, .checkTab = false},
    {.name = QStringLiteral("meetings-document"), .reach = {test::click(QStringLiteral("meetingOpenSummary"))},
     // The model's Markdown reads as words: no heading marks, asterisks, code marks or link targets.
     .mustShow = {QStringLiteral("meetingDocumentTitle"), QStringLiteral("meetingDocumentSection0"),
                  QStringLiteral("The team agreed to ship the beta on the 14th. Hiring stays frozen until June. The offsite moves to Lisbon."),
                  QStringLiteral("Beta ships on the 14th"), QStringLiteral("Release notes go in CHANGELOG.md"),
                  QStringLiteral("Hiring frozen until June"), QStringLiteral("Offsite moves to Lisbon"),
                  QStringLiteral("Book the venue in Lisbon"), QStringLiteral("compare two hotels"), QStringLiteral("Ana")},
     .mayElide = kMeetingElisions,
     .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("meetings-info"), .reach = {test::click(QStringLiteral("meetingTab_info"))},
     .mustShow = {QStringLiteral("meetingInfoCard"), QStringLiteral("meetingExportButton")}, .mayElide = kMeetingElisions, .checkTab = false},
    // The export's alert: its message in the theme's text colour, and the file manager's button.
    {.name = QStringLiteral("meetings-exported"), .reach = {test::click(QStringLiteral("meetingExportButton"))},
     .mustShow = {QStringLiteral("meetingExportMessage"), QStringLiteral("Show in Files")}, .mayElide = kMeetingElisions,
     .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("meetings-connector"), .reach = {test::click(QStringLiteral("meetingChip_notion"))},
     .mustShow = {QStringLiteral("noteConnectorSheet"), QStringLiteral("Send summary to Notion")}, .mayElide = kMeetingElisions,
     .closesOnEscape = true, .checkTab = false},
    {.name = QStringLiteral("meetings-own-window"), .reach = {test::click(QStringLiteral("Open in own window"))},
     .mustShow = {QStringLiteral("meetingRecordButton"), QStringLiteral("meetingTranscriptRow0")}, .mayElide = kMeetingElisions, .checkTab = false,
     .window = QStringLiteral("Meeting Recording")},
};

// An hour-long meeting in Chinese and Japanese as the account's last one: the rows keep their
// timestamps and speakers, and the dock floats over the transcript.
const QList<test::PageSpec> kLongMeetingSection{
    {.name = QStringLiteral("meetings-long-cjk"), .reach = {test::click(QStringLiteral("Meetings"))},
     .mustShow = {QStringLiteral("meetingTranscriptRow0"), QStringLiteral("meetingRecordButton"), QStringLiteral("meetingSidePanel")},
     .mayElide = kMeetingElisions, .checkTab = false},
    {.name = QStringLiteral("meetings-long-cjk-info"), .reach = {test::click(QStringLiteral("meetingTab_info"))},
     .mustShow = {QStringLiteral("meetingInfoCard"), QStringLiteral("01:00:00")}, .mayElide = kMeetingElisions, .checkTab = false},
};

class MeetingPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(MeetingPages, LookRight)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop); };
    const QStringList faults = check.run(kMeetingsSection);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_P(MeetingPages, AnHourLongMeetingInChineseAndJapaneseLooksRight)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop, {.longCjkLastMeeting = true}); };
    const QStringList faults = check.run(kLongMeetingSection);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, MeetingPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
