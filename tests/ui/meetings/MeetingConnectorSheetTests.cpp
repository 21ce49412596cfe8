// The meeting's connector sheet: its words and first event, the payload taken when the chip was
// pressed, green only for a delivered result, and the close 0.8 s after delivery belonging to
// its own sheet.

#include "ui/meetings/MeetingConnectorSheet.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "ui/notes/ConnectorSheetFakes.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// Sheets are built from a fixed meeting request over fake connectors and virtual time, and make()
// returns them already told that they have appeared. A test sets which providers are connected and
// what the next delivery answers, then submits and advances the time. The `dismissed` count is
// shared by all sheets of one harness, so a late close from an earlier sheet shows up as an extra
// count.
struct MeetingSheetHarness {
    test::VirtualTime time;
    test::FakeConnectors connectors;
    int dismissed = 0;

    std::unique_ptr<NoteConnectorActionSheetModel> make(MeetingConnectorActionKind kind, const QString& title = QStringLiteral("Launch sync"))
    {
        const MeetingConnectorActionRequest request{QUuid::createUuid(), kind, title, QStringLiteral("# Summary\n\nShip Friday.")};
        // No parent is passed, so the returned pointer is the sheet's only owner. The dismiss
        // callback captures the harness, which must therefore outlive the sheets it makes.
        std::unique_ptr<NoteConnectorActionSheetModel> sheet(
            makeMeetingConnectorSheet(request, connectors.operations(), time.scheduler(), [this] { ++dismissed; }, nullptr));
        sheet->appeared();
        return sheet;
    }
};

}  // namespace

TEST(MeetingConnectorSheet, SpeaksForTheMeetingAndSendsTheRequestAsMade)
{
    MeetingSheetHarness h;
    h.connectors.connected = {AssistantConnectorProvider::notion, AssistantConnectorProvider::googleCalendar};
    const auto notion = h.make(MeetingConnectorActionKind::notion);
    EXPECT_EQ(notion->headerTitle(), QStringLiteral("Send summary to Notion"));
    EXPECT_EQ(notion->subtitle(), QStringLiteral("Launch sync"));
    EXPECT_EQ(notion->tint(), QStringLiteral("cyan"));
    EXPECT_EQ(notion->notionHint(), QStringLiteral("Ploxen asks every time so summaries go to the right place."));
    notion->chooseOption(QStringLiteral("p1"));
    notion->submit();
    // The chosen option "p1" ends up as page-1, and the title and the Markdown body arrive
    // unchanged.
    EXPECT_EQ(h.connectors.calls.last(), QStringLiteral("notion 'Launch sync' '# Summary\n\nShip Friday.' to page-1"));

    // An empty meeting title must not give an empty event title, so a fixed wording stands in.
    const auto calendar = h.make(MeetingConnectorActionKind::calendar, QString());
    EXPECT_EQ(calendar->headerTitle(), QStringLiteral("Schedule follow-up"));
    EXPECT_EQ(calendar->eventTitle(), QStringLiteral("Meeting follow-up"));
    // The follow-up is proposed 86400 s ahead, exactly 24 hours. Equality holds because the
    // virtual clock has not moved since the sheet was made.
    EXPECT_EQ(h.time.scheduler().clock().wallNow().secsTo(calendar->eventStart()), 86400);
    // Slack is not among the connected providers here, yet the header has its words.
    EXPECT_EQ(h.make(MeetingConnectorActionKind::slack)->headerTitle(), QStringLiteral("Share to Slack"));
}

TEST(MeetingConnectorSheet, OnlyADeliveryReadsGreenAndClosesItsOwnSheet)
{
    MeetingSheetHarness h;
    h.connectors.connected = {AssistantConnectorProvider::googleCalendar};
    h.connectors.delivery = {ConnectorDeliveryResult::Kind::delivered, QStringLiteral("Google Calendar event synced.")};
    auto sheet = h.make(MeetingConnectorActionKind::calendar);
    sheet->submit();
    EXPECT_TRUE(sheet->statusIsSuccess());
    // 799 ms leaves the sheet open and one more closes it, which pins the delay at exactly 800 ms.
    h.time.advance(799ms);
    EXPECT_EQ(h.dismissed, 0);
    h.time.advance(1ms);
    EXPECT_EQ(h.dismissed, 1);

    // A failure whose words hold "sent" stays in the secondary colour and the sheet stays open.
    h.connectors.delivery = {ConnectorDeliveryResult::Kind::failed, QStringLiteral("Consent was not sent; Google Calendar could not complete that request.")};
    sheet = h.make(MeetingConnectorActionKind::calendar);
    sheet->submit();
    EXPECT_FALSE(sheet->statusIsSuccess());
    // Two seconds is well past the closing delay, so the count of 1 is still the first sheet's.
    h.time.advance(2s);
    EXPECT_EQ(h.dismissed, 1);

    // A sheet closed before its delivery's close comes closes nothing later.
    h.connectors.delivery = {ConnectorDeliveryResult::Kind::delivered, QStringLiteral("Google Calendar event synced.")};
    sheet = h.make(MeetingConnectorActionKind::calendar);
    sheet->submit();
    // The sheet is destroyed while its close is pending; running that close later would raise the
    // count to 2.
    sheet.reset();
    h.time.advance(2s);
    EXPECT_EQ(h.dismissed, 1);
}
