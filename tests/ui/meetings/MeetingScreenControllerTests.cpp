// The meeting screen over a real meeting controller (recorder on an in-memory microphone, the
// transcriber's calls faked): the shortcut, Escape and Space, the dock's insight controls, a
// saved meeting asked for while one records, the connector requests and the rows.

#include "ui/meetings/MeetingScreenController.h"

#include "meetings/MeetingViewModelHarness.h"
#include "records/AppNotifications.h"
#include "settings/ShortcutBindingsPolicy.h"
#include "settings/ShortcutCaptions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

class MeetingScreenControllerTest : public test::MeetingViewModelTest {
protected:
    MeetingScreenController& screen(bool floating = false)
    {
        MeetingScreenController::Services services{*viewModel, *store, t.h.notifications, time().scheduler()};
        services.selectedSessionId = [this] { return selected; };
        services.clearSelectedSessionId = [this] { selected.reset(); };
        if (floating)
            services.onCloseRequested = [this] { ++closes; };
        services.dateText = [](Date) { return QStringLiteral("Dec 17, 2026 at 3:05 PM"); };
        services.makeConnectorSheet = [this](const MeetingConnectorActionRequest& request, std::function<void()> dismiss, QObject* parent) {
            sheetRequests.append(request);
            dismissers.append(std::move(dismiss));
            return new QObject(parent);
        };
        page = std::make_unique<MeetingScreenController>(std::move(services));
        page->appeared();
        return *page;
    }

    void post(QLatin1StringView name) { AppNotifications::post(t.h.notifications, name); }

    std::unique_ptr<MeetingScreenController> page;
    std::optional<QUuid> selected;
    int closes = 0;
    QList<MeetingConnectorActionRequest> sheetRequests;
    QList<std::function<void()>> dismissers;
};

}  // namespace

TEST_F(MeetingScreenControllerTest, TheShortcutStartsAndStopsAndEscapeStopsBeforeItCloses)
{
    QObject window;
    screen(true).setHostWindow(&window);
    post(AppNotifications::meetingHotkeyToggleRecording);
    time().settle();
    ASSERT_TRUE(viewModel->isRecording());
    speak(2);

    AppNotifications::postMeetingEscape(t.h.notifications, &window);
    EXPECT_FALSE(viewModel->isRecording());
    EXPECT_EQ(closes, 0);
    time().settle();
    AppNotifications::postMeetingEscape(t.h.notifications, &window);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(viewModel->isRecording());
}

// Only an Escape that went unclaimed in the window the screen shows in is the meeting's: one of
// another window of ours, one without a window (another application's), or one after the page
// left its window, leaves the meeting recording and the window open.
TEST_F(MeetingScreenControllerTest, AnEscapeOfAnotherWindowOrApplicationLeavesTheMeetingRecording)
{
    QObject window;
    QObject otherWindow;
    MeetingScreenController& page = screen(true);
    page.setHostWindow(&window);
    post(AppNotifications::meetingHotkeyToggleRecording);
    time().settle();
    ASSERT_TRUE(viewModel->isRecording());
    speak(2);

    struct Row {
        const char* name;
        std::function<void()> escape;
    };
    const Row rows[] = {
        {"another window of ours", [&] { AppNotifications::postMeetingEscape(t.h.notifications, &otherWindow); }},
        {"another application", [&] { post(AppNotifications::meetingEscapeAction); }},
        {"the page gone from its window",
         [&] {
             page.setHostWindow(nullptr);
             AppNotifications::postMeetingEscape(t.h.notifications, &window);
         }},
    };
    for (const Row& row : rows) {
        row.escape();
        time().settle();
        EXPECT_TRUE(viewModel->isRecording()) << row.name;
        EXPECT_EQ(closes, 0) << row.name;
    }
}

// The start hint names the keys of the user's meeting shortcut in this desktop's key names.
TEST_F(MeetingScreenControllerTest, TheStartHintNamesTheUsersMeetingShortcut)
{
    screen(true);
    ShortcutBindings bindings = ShortcutBindingsPolicy::defaultShortcutBindings();
    bindings[ShortcutAction::meetingMode] = ShortcutBinding{HotkeyType::option, true, false, false, false};
    ShortcutCaptions::setCurrentBindings(bindings);
    EXPECT_EQ(page->meetingShortcutKeys(), (QStringList{QStringLiteral("Alt"), QStringLiteral("Shift")}));
    ShortcutCaptions::setCurrentBindings(ShortcutBindingsPolicy::defaultShortcutBindings());
}

TEST_F(MeetingScreenControllerTest, SpaceStartsPausesAndResumes)
{
    MeetingScreenController& s = screen();
    s.spacePressed();
    time().settle();
    ASSERT_TRUE(viewModel->isRecording());
    s.spacePressed();
    EXPECT_TRUE(viewModel->isPaused());
    EXPECT_EQ(s.dockPrimary().value(QStringLiteral("roundAction")), QStringLiteral("resume"));
    s.spacePressed();
    EXPECT_FALSE(viewModel->isPaused());
    EXPECT_TRUE(viewModel->isRecording());
}

TEST_F(MeetingScreenControllerTest, SummaryOnlyOpensAnExistingSummaryWhileKeyPointsAreAlwaysAskedFor)
{
    MeetingScreenController& s = screen();
    viewModel->loadSession(MeetingSession{.transcript = QStringLiteral("We agreed to ship on Friday. Kim sends the notes."),
                                        .summary = QStringLiteral("Ship on Friday.")});
    s.setShowSidePanel(false);
    s.setSelectedSideTab(QStringLiteral("info"));
    s.dock(QStringLiteral("summary"));
    EXPECT_TRUE(s.showSidePanel());
    EXPECT_EQ(s.selectedSideTab(), QStringLiteral("summary"));
    time().settle();
    EXPECT_EQ(viewModel->statusMessage(), QStringLiteral("Loaded meeting"));

    s.dock(QStringLiteral("keyPoints"));
    EXPECT_EQ(s.selectedSideTab(), QStringLiteral("keyPoints"));
    // The request follows on the next turn.
    EXPECT_EQ(viewModel->postProcessingState(), MeetingPostProcessingState::idle);
    time().settle();
    EXPECT_NE(viewModel->statusMessage(), QStringLiteral("Loaded meeting"));

    s.setShowSidePanel(false);
    s.dock(QStringLiteral("recent"));
    EXPECT_TRUE(s.showSidePanel());
    EXPECT_EQ(s.selectedSideTab(), QStringLiteral("recent"));
}

TEST_F(MeetingScreenControllerTest, ASavedMeetingAskedForDuringARecordingOpensOnlyOnceThatMeetingIsSaved)
{
    const MeetingSession earlier{.transcript = QStringLiteral("Earlier meeting words.")};
    store->saveMeetingSession(earlier);
    MeetingScreenController& s = screen();
    s.dock(QStringLiteral("start"));
    time().settle();
    ASSERT_TRUE(viewModel->isRecording());
    speak(5);

    selected = earlier.id;
    s.openSelectedSession();
    EXPECT_TRUE(viewModel->isRecording());
    EXPECT_EQ(selected, earlier.id);

    s.dock(QStringLiteral("stop"));
    time().settle();
    ASSERT_EQ(store->meetingSessions().size(), 2);
    EXPECT_EQ(store->meetingSessions().first().transcript, QStringLiteral("Chunk 0."));
    EXPECT_EQ(viewModel->currentSessionId(), earlier.id);
    EXPECT_EQ(viewModel->transcript(), earlier.transcript);
    EXPECT_EQ(selected, std::nullopt);
}

TEST_F(MeetingScreenControllerTest, AnUnknownMeetingIsIgnoredAndStaysAskedFor)
{
    MeetingScreenController& s = screen();
    selected = QUuid::createUuid();
    s.setSelectedSideTab(QStringLiteral("info"));
    s.openSelectedSession();
    EXPECT_TRUE(selected.has_value());
    EXPECT_EQ(s.selectedSideTab(), QStringLiteral("info"));
}

TEST_F(MeetingScreenControllerTest, EachChipPressMakesItsOwnRequestAndOnlyTheLatestSheetClosesIt)
{
    MeetingScreenController& s = screen();
    s.connectorAction(QStringLiteral("notion"));
    EXPECT_TRUE(sheetRequests.isEmpty());  // nothing to send yet

    viewModel->loadSession(MeetingSession{.transcript = QStringLiteral("  Words to send. "), .summary = QStringLiteral("Summary text")});
    EXPECT_TRUE(s.insights().value(QStringLiteral("canUseConnectorActions")).toBool());
    s.connectorAction(QStringLiteral("slack"));
    s.connectorAction(QStringLiteral("slack"));
    ASSERT_EQ(sheetRequests.size(), 2);
    EXPECT_NE(sheetRequests[0].id, sheetRequests[1].id);
    EXPECT_EQ(sheetRequests[1].kind, MeetingConnectorActionKind::slack);
    EXPECT_EQ(sheetRequests[1].title, QStringLiteral("Meeting summary"));
    EXPECT_EQ(sheetRequests[1].body, QStringLiteral("Summary text"));
    // The first sheet's late close leaves the second open.
    dismissers[0]();
    EXPECT_NE(s.connectorSheet(), nullptr);
    dismissers[1]();
    EXPECT_EQ(s.connectorSheet(), nullptr);
    EXPECT_FALSE(s.connectorRequest().has_value());
}

TEST_F(MeetingScreenControllerTest, RowsFollowTheSegmentsNotTheClock)
{
    MeetingScreenController& s = screen();
    int rows = 0;
    QObject::connect(&s, &MeetingScreenController::rowsChanged, [&rows] { ++rows; });
    s.dock(QStringLiteral("start"));
    time().settle();
    speak(3);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(s.transcriptContent(), QStringLiteral("orbHint"));
    speak(28);
    time().settle();
    ASSERT_EQ(s.segmentCount(), 1);
    EXPECT_EQ(rows, 1);
    const QVariantMap row = s.segmentRows().first().toMap();
    EXPECT_EQ(row.value(QStringLiteral("time")), QStringLiteral("00:00:00"));
    EXPECT_EQ(row.value(QStringLiteral("text")), QStringLiteral("Chunk 0."));
    EXPECT_TRUE(row.value(QStringLiteral("isLast")).toBool());
    EXPECT_EQ(s.transcriptContent(), QStringLiteral("rows"));
}
