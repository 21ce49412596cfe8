// The "Meeting Recording" window as a user reaches it, with the meeting chord (the trigger key
// with Shift), which opens the main window's Meetings section, and its "Open in own window":
// signed out, the start is refused and the screen says why, over the meeting glass panel;
// checked for how it looks and how the keyboard moves through it (see support/PageCheck.h), on
// both screen sizes, light and dark.

#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const QList<test::PageSpec> kMeetingPages{
    {.name = QStringLiteral("meeting-window"),
     .reach = {test::meanwhile(QStringLiteral("the meeting chord"), [](test::PloxenOnDesktop& desktop) { return desktop.meetingChord(); }),
               test::click(QStringLiteral("Open in own window"))},
     .mustShow = {QStringLiteral("meetingRecordButton"), QStringLiteral("meetingTranscriptError"), QStringLiteral("meetingTranscriptPanel"),
                  QStringLiteral("Log in")},
     .checkTab = false,
     .window = QStringLiteral("Meeting Recording")},
};

class MeetingWindowPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(MeetingWindowPages, LookRight)
{
    test::PageCheck check(GetParam());
    const QStringList faults = check.run(kMeetingPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, MeetingWindowPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
