/*
 * Tests the tray menu at three levels: the menu model alone, the controller that owns it, and the
 * mapping from transcription state to the speech model line. The controller tests share one
 * fixture whose fakes stand in for the host, the tray item, the popover and the clock. Input
 * arrives through posted notifications, direct controller calls or the handlers the controller
 * installed on the fake item. Results are read back from the recorded host calls, the attached
 * menu, the popover state and the captured log. Handlers exist only after the menu is set up, so
 * tests run that first and change host state before or after it depending on which reading of that
 * state they check.
 */
#include "app/shell/MenuBarController.h"

#include "speech/TranscriptionSnapshots.h"

#include "MenuBarFakes.h"
#include "records/AppNotifications.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace ploxen {
namespace {

// One row of the expected menu. The rows are filled by position, so a reordered field here would
// shift the values in the table below.
struct ExpectedEntry {
    const char* title;  // nullptr for a separator
    const char* key;
    StatusMenuAction action;
    bool enabled;
};

// Pins the whole menu as it stands before any state is applied. The pause and stop entries start
// enabled here, and the speech model entry already carries its retry action although it is
// disabled.
TEST(StatusMenuModel, EntriesAtCreationInOrder)
{
    using A = StatusMenuAction;
    // Position matters: the row index is the entry index that other tests use. Counting from zero,
    // recording is 0, the speech model 1, the timer entries 3 to 5, the version 14 and the update
    // entry 15.
    const ExpectedEntry expected[] = {
        {"Start Recording", "r", A::toggleRecording, true},
        {"Speech model not downloaded yet", "", A::retrySpeechModelSetup, false},
        {nullptr, "", A::none, false},
        {"Work Timer: Inactive", "", A::none, false},
        {"Pause Timer", "", A::togglePauseResumeWorkTimer, true},
        {"Stop Timer", "", A::stopWorkTimerFromMenu, true},
        {"Open Work Timer", "", A::openWorkTimerFromMenu, true},
        {nullptr, "", A::none, false},
        {"Give Feedback", "", A::giveFeedback, true},
        {"Account...", "", A::openAccount, true},
        {"Open Ploxen Home", "", A::openPloxenHome, true},
        {nullptr, "", A::none, false},
        {"Settings...", ",", A::openSettingsAction, true},
        {nullptr, "", A::none, false},
        {"Ploxen 0.1.0", "", A::none, false},
        {"Check for Updates…", "", A::checkForUpdates, true},
        {nullptr, "", A::none, false},
        {"Quit Ploxen", "q", A::quitApp, true},
    };
    const StatusMenuModel model(QStringLiteral("Ploxen 0.1.0"), QStringLiteral("Check for Updates…"));
    // Fatal on purpose: the loop runs over the model's size and indexes the table with it, so a
    // model with more entries than rows would read past the end of the array.
    ASSERT_EQ(model.entries().size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < model.entries().size(); ++i) {
        // Counts from 1, so a failure names the entry by its place in the menu, separators
        // included.
        SCOPED_TRACE(i + 1);
        const StatusMenuEntry& entry = model.entries()[i];
        const ExpectedEntry& want = expected[i];
        EXPECT_EQ(entry.isSeparator, want.title == nullptr);
        // A separator's title and enabled flag are left unchecked. Its key, action and check mark
        // are still compared below, so it must carry no shortcut and no action.
        if (want.title) {
            // The table holds UTF-8 bytes, and titles such as the update entry contain a non-ASCII
            // ellipsis, so the conversion has to be explicit.
            EXPECT_EQ(entry.title, QString::fromUtf8(want.title));
            EXPECT_EQ(entry.enabled, want.enabled);
        }
        EXPECT_EQ(entry.keyEquivalent, QString::fromUtf8(want.key));
        EXPECT_EQ(entry.action, want.action);
        EXPECT_FALSE(entry.checked);
    }
}

// The entries that change with the application's state, for each state the menu shows.
struct MenuStateCase {
    const char* name;
    bool recording;
    // Both the input passed to the model and the source of the expected values: the test compares
    // the timer entries with these same fields, so no separate expected timer titles are needed.
    WorkTimerMenuState timer;
    const char* version;
    const char* update;
    const char* wantRecordingTitle;
};

class StatusMenuModelStates : public ::testing::TestWithParam<MenuStateCase> {};

// Applies one state through the four setters and then checks two things: the entries tied to that
// state show it, and the remaining entries are the same as in a new model.
TEST_P(StatusMenuModelStates, SlotsFollowTheState)
{
    const MenuStateCase& c = GetParam();
    // Starts with titles that no case uses, so a setter that left its entry alone would fail the
    // title checks instead of passing by coincidence.
    StatusMenuModel model(QStringLiteral("old version"), QStringLiteral("old update"));
    model.setRecording(c.recording);
    model.applyWorkTimer(c.timer);
    model.setVersionTitle(QString::fromUtf8(c.version));
    model.setUpdateTitle(QString::fromUtf8(c.update));

    using S = StatusMenuModel::Slot;
    EXPECT_EQ(model.entry(S::recording).title, QString::fromUtf8(c.wantRecordingTitle));
    EXPECT_EQ(model.entry(S::workTimerStatus).title, c.timer.statusTitle);
    // Only a finished countdown's status line can be chosen: it shows the countdown's card.
    EXPECT_EQ(model.entry(S::workTimerStatus).enabled, c.timer.statusShowsFinishedCountdown);
    // The action switches together with the enabled flag. In the countdownFinished case the status
    // line gets showFinishedCountdown; in the other cases it goes back to none.
    EXPECT_EQ(model.entry(S::workTimerStatus).action,
              c.timer.statusShowsFinishedCountdown ? StatusMenuAction::showFinishedCountdown : StatusMenuAction::none);
    EXPECT_EQ(model.entry(S::workTimerPauseResume).title, c.timer.pauseResumeTitle);
    EXPECT_EQ(model.entry(S::workTimerPauseResume).enabled, c.timer.pauseResumeEnabled);
    EXPECT_EQ(model.entry(S::workTimerStop).enabled, c.timer.stopEnabled);
    EXPECT_EQ(model.entry(S::version).title, QString::fromUtf8(c.version));
    EXPECT_FALSE(model.entry(S::version).enabled);
    EXPECT_EQ(model.entry(S::update).title, QString::fromUtf8(c.update));
    EXPECT_TRUE(model.entry(S::update).enabled) << "the update entry stays enabled in every state";
    // Nothing else moves.
    const StatusMenuModel fresh;
    // These twelve indexes are the 18 entries minus 0, 3, 4, 5, 14 and 15, which the setters above
    // may change. Adding or moving a menu entry means updating this list as well as the table of
    // expected entries.
    for (int i : {1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17})
        EXPECT_EQ(model.entries()[i], fresh.entries()[i]) << "entry " << i + 1;
}

// Each row becomes its own test, named by the lambda at the end. GoogleTest accepts only letters,
// digits and underscores in such names and needs them to be unique, hence the camel-case names
// without spaces. Only the countdownFinished row gives the timer a fifth value; the others leave
// the finished-countdown flag at its default.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusMenuModelStates,
    ::testing::Values(
        MenuStateCase{"idle", false, {"Work Timer: Inactive", "Pause Timer", false, false}, "Ploxen 1.0 (12)",
                      "Check for Updates", "Start Recording"},
        MenuStateCase{"recording", true, {"Work Timer: Inactive", "Pause Timer", false, false}, "Ploxen 1.0 (12)",
                      "Check for Updates", "Stop Recording"},
        MenuStateCase{"timerRunning", false, {"Work Timer: 00:12:04 · Writing", "Pause Timer", true, true},
                      "Ploxen 1.0 (12)", "Check for Updates", "Start Recording"},
        MenuStateCase{"timerPausedWhileRecording", true, {"Work Timer: Paused 00:12:04", "Resume Timer", true, true},
                      "Ploxen 1.0 (12)", "Checking…", "Stop Recording"},
        MenuStateCase{"countdownFinished", false, {"Timer: Finished (Tea)", "Pause Timer", false, true, true},
                      "Ploxen 1.0 (12)", "Check for Updates", "Start Recording"},
        MenuStateCase{"updateAvailable", false, {"Work Timer: Inactive", "Pause Timer", false, false}, "Ploxen 1.0 (12)",
                      "Update to 1.1", "Start Recording"}),
    [](const auto& info) { return std::string(info.param.name); });

// Member order is part of the design. The controller is built from the host, clock and
// notification centre and its factories point at the fake states, so it is declared last: it is
// constructed after all of them and destroyed before them.
class MenuBarControllerTest : public ::testing::Test {
protected:
    // Time moves only when a test advances it, which lets delays be checked to within a few
    // milliseconds without waiting.
    test::VirtualTime time;
    NotificationCenter center;
    test::FakeMenuBarHost host;
    test::FakeStatusItemState item;
    test::FakePopoverState popover;
    bool makeItem = true;
    test::LogCapture logs;
    // The two factories capture the fixture and hand out fakes that write into its item and
    // popover members. Tests can therefore inspect or alter that state even though the controller
    // owns the objects.
    std::unique_ptr<MenuBarController> controller = std::make_unique<MenuBarController>(
        host, time.scheduler(), center,
        [this]() -> std::unique_ptr<StatusItem> {
            return makeItem ? std::make_unique<test::FakeStatusItem>(&item) : nullptr;
        },
        [this] { return std::make_unique<test::FakeWelcomePopover>(&popover); });

    // Observing is a separate step from building the menu. Without it the notifications posted by
    // the tests would not reach the controller. Tests that need a state to be known before the
    // menu exists set it ahead of this call.
    void setUpMenu()
    {
        controller->observeNotifications();
        controller->setupMenuBar();
    }
    // Posts without a sender. The tests assert right after this returns, so they depend on
    // observers having run by then, with no event loop in between.
    void post(QLatin1StringView name, const QVariantMap& info = {}) { center.post(QString(name), nullptr, info); }
};

TEST_F(MenuBarControllerTest, SetupBuildsAndAttachesTheMenuAndAsksForUpdateStateOnce)
{
    // Set before the menu is built, so finding this title in the attached menu shows that setup
    // reads the timer state from the host.
    host.workTimer = {QStringLiteral("Work Timer: 00:01:00"), QStringLiteral("Pause Timer"), true, true};
    setUpMenu();

    ASSERT_TRUE(item.menu.has_value());
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::workTimerStatus).title, QStringLiteral("Work Timer: 00:01:00"));
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::version).title, host.releaseText);
    EXPECT_TRUE(item.iconSet);
    EXPECT_EQ(logs.count({QStringLiteral("✅ [Ploxen] Loaded menu bar icon from: :/icons/ploxen-menubar-icon.png")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("✅ [Ploxen] Set menu bar icon (size: 24 x 20 pt - max for menu bar)")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("[Ploxen] statusItem created: success")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("Menu created and attached to status item")}), 1);

    // Each recorded request is a pair: how hard to check, and a completion for the test to call.
    // The size is asserted first because the next lines index the list.
    ASSERT_EQ(host.updateRequests.size(), 1u);
    EXPECT_EQ(host.updateRequests[0].first, UpdateRefresh::ifNeeded);
    host.updateTitle = QStringLiteral("Update to 2.0");
    host.releaseText = QStringLiteral("Ploxen 1.9");
    // Running the completion plays the end of the update check. The controller then reads both
    // titles from the host again, which is how the values changed just above reach the menu.
    host.updateRequests[0].second();
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::update).title, QStringLiteral("Update to 2.0"));
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::version).title, QStringLiteral("Ploxen 1.9"));
    // The check made at setup must only retitle. Opening the update destination is reserved for a
    // check the user asked for.
    EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(QLatin1Char(',')).toStdString();
}

TEST_F(MenuBarControllerTest, WithoutATrayTheMenuIsStillBuiltAndWithoutAnItemNothingBreaks)
{
    // An item without a button means there is nowhere to put the icon. The failure is logged and
    // the icon is skipped, yet the menu must still be attached.
    item.hasButton = false;
    setUpMenu();
    EXPECT_EQ(logs.count({QStringLiteral("❌ [Ploxen] FAILED to get status bar button!")}), 1);
    EXPECT_FALSE(item.iconSet);
    EXPECT_TRUE(item.menu.has_value());

    // A second controller whose factory yields no item at all. With nothing to attach to, the menu
    // can only be inspected through menuModel(), and retitling must still update that model.
    MenuBarController noItem(host, time.scheduler(), center, [] { return nullptr; },
                             [this] { return std::make_unique<test::FakeWelcomePopover>(&popover); });
    noItem.setupMenuBar();
    EXPECT_EQ(logs.count({QStringLiteral("statusItem created: FAILED")}), 1);
    noItem.setRecordingMenuTitle(true);
    ASSERT_TRUE(noItem.menuModel().has_value());
    EXPECT_EQ(noItem.menuModel()->entry(StatusMenuModel::Slot::recording).title, QStringLiteral("Stop Recording"));
}

TEST_F(MenuBarControllerTest, EveryEntryReachesItsAction)
{
    setUpMenu();
    // Most actions map to a host call of the same name, but showFinishedCountdown and
    // openSettingsAction do not. The update check and the speech model retry are left out because
    // they have tests of their own.
    const std::pair<StatusMenuAction, const char*> table[] = {
        {StatusMenuAction::toggleRecording, "toggleRecording"},
        {StatusMenuAction::togglePauseResumeWorkTimer, "togglePauseResumeWorkTimer"},
        {StatusMenuAction::stopWorkTimerFromMenu, "stopWorkTimerFromMenu"},
        {StatusMenuAction::showFinishedCountdown, "showFinishedCountdownFromMenu"},
        {StatusMenuAction::openWorkTimerFromMenu, "openWorkTimerFromMenu"},
        {StatusMenuAction::giveFeedback, "giveFeedback"},
        {StatusMenuAction::openAccount, "openAccount"},
        {StatusMenuAction::openPloxenHome, "openPloxenHome"},
        {StatusMenuAction::openSettingsAction, "openSettings"},
        {StatusMenuAction::quitApp, "quitApp"},
    };
    for (const auto& [action, call] : table) {
        // Cleared for every row so that the comparison proves the action made exactly one call,
        // and not merely that the call is somewhere in the list.
        host.calls.clear();
        item.handlers.action(action);
        EXPECT_EQ(host.calls, QStringList{QString::fromUtf8(call)}) << toString(action).toStdString();
    }
    host.calls.clear();
    // A click on the item itself, as opposed to a menu entry, opens the settings.
    item.handlers.clicked();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("openSettings")});
}

TEST_F(MenuBarControllerTest, CheckForUpdatesForcesACheckThenRetitlesThenOpensTheDestination)
{
    setUpMenu();
    // Drops the request made during setup; otherwise index 0 below would be that ifNeeded request
    // and not the forced one.
    host.updateRequests.clear();
    item.handlers.action(StatusMenuAction::checkForUpdates);
    ASSERT_EQ(host.updateRequests.size(), 1u);
    EXPECT_EQ(host.updateRequests[0].first, UpdateRefresh::forced);
    EXPECT_TRUE(item.menu->entry(StatusMenuModel::Slot::update).enabled);
    EXPECT_FALSE(host.calls.contains(QStringLiteral("openUpdateDestination"))) << "opens only after the check";

    host.updateTitle = QStringLiteral("Up to date");
    // Until this completion runs, the destination stays closed. Once it returns, the entry has its
    // new title and the destination has been opened.
    host.updateRequests[0].second();
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::update).title, QStringLiteral("Up to date"));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("openUpdateDestination")});
}

TEST_F(MenuBarControllerTest, RecordingAndWorkTimerRetitleTheShownMenu)
{
    setUpMenu();
    controller->setRecordingMenuTitle(true);
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::recording).title, QStringLiteral("Stop Recording"));
    controller->setRecordingMenuTitle(false);
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::recording).title, QStringLiteral("Start Recording"));

    host.workTimer = {QStringLiteral("Work Timer: Paused"), QStringLiteral("Resume Timer"), true, true};
    // Nothing tells the controller that the timer changed. It picks up the new state from the host
    // when the menu is about to open, so the entries are current each time they are seen.
    item.handlers.menuWillOpen();
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::workTimerPauseResume).title, QStringLiteral("Resume Timer"));
}

// A meeting records through a recorder of its own: while it does, the first entry says "Stop
// Recording" and stops the meeting (as the meeting chord does), never starting a dictation.
TEST_F(MenuBarControllerTest, WhileAMeetingRecordsTheFirstEntryStopsIt)
{
    int meetingToggles = 0;
    // Stopping a meeting goes out as a notification and not as a host call, so the test counts the
    // posts itself.
    const NotificationCenter::Token observer = center.addObserver(QString(AppNotifications::meetingHotkeyToggleRecording), nullptr,
                                                                  [&](const Notification&) { ++meetingToggles; });
    // Known before the menu is built, as after a meeting started from the window at launch.
    controller->setMeetingRecording(true);
    // The meeting flag set above has to survive until the model is created, so the very first menu
    // already reads "Stop Recording".
    setUpMenu();
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::recording).title, QStringLiteral("Stop Recording"));
    item.handlers.action(StatusMenuAction::toggleRecording);
    EXPECT_EQ(meetingToggles, 1);
    EXPECT_FALSE(host.calls.contains(QStringLiteral("toggleRecording"))) << host.calls.join(QLatin1Char(',')).toStdString();

    // A dictation running beside it is what the entry stops first.
    controller->setRecordingMenuTitle(true);
    item.handlers.action(StatusMenuAction::toggleRecording);
    // The list was not cleared since the first press, so a single call here also shows that
    // stopping the meeting made no host call of its own.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("toggleRecording")});
    controller->setRecordingMenuTitle(false);
    // The title depends on both flags: it returns to "Start Recording" only when neither a
    // dictation nor a meeting is recording.
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::recording).title, QStringLiteral("Stop Recording"));

    controller->setMeetingRecording(false);
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::recording).title, QStringLiteral("Start Recording"));
    host.calls.clear();
    item.handlers.action(StatusMenuAction::toggleRecording);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("toggleRecording")});
    // Still 1 after three presses: the second went to the running dictation and the third started
    // one, with the meeting already over.
    EXPECT_EQ(meetingToggles, 1);
}

// Brackets the delay: nothing after 540 ms, shown by 560 ms. The later tests count on 550 ms.
TEST_F(MenuBarControllerTest, PopoverAppearsOnceAboutHalfASecondAfterOnboardingAndNeverAfterTheMenuOpened)
{
    setUpMenu();
    post(AppNotifications::tuskelOnboardingDidComplete);
    EXPECT_TRUE(controller->isWelcomePopoverPending());
    time.advance(540ms);
    EXPECT_EQ(popover.shows, 0);
    time.advance(20ms);
    EXPECT_EQ(popover.shows, 1);
    EXPECT_EQ(popover.lastAnchor, *item.anchor);
    EXPECT_TRUE(popover.lastSignedIn);
    EXPECT_FALSE(controller->isWelcomePopoverPending());
    EXPECT_EQ(logs.count({QStringLiteral("🧭 [Ploxen] Presented menu bar welcome popover | trigger=onboardingCompleted")}), 1);

    // Opening the menu closes the visible popover and records it as seen in the host. That record
    // is what keeps the two further triggers below from showing it again.
    item.handlers.menuWillOpen();
    EXPECT_TRUE(host.popoverSeen);
    EXPECT_FALSE(popover.shown);

    post(AppNotifications::tuskelOnboardingDidComplete);
    controller->tryPresentPendingMenuBarWelcomePopover(QStringLiteral("didBecomeActive"));
    time.advance(5s);
    EXPECT_EQ(popover.shows, 1);
    // Checks creation as well as showing, so a late trigger must not even build a second popover.
    EXPECT_EQ(popover.created, 1);
}

// Setup can finish signed out; the hint then must not promise a dictation at the first tap.
TEST_F(MenuBarControllerTest, ThePopoverIsShownWithWhetherAnAccountIsSignedIn)
{
    setUpMenu();
    // Changed after setup, so the popover has to get the current sign-in state and not one
    // remembered from when the menu was built.
    host.signedIn = false;
    post(AppNotifications::tuskelOnboardingDidComplete);
    time.advance(1s);
    ASSERT_EQ(popover.shows, 1);
    EXPECT_FALSE(popover.lastSignedIn);
}

TEST_F(MenuBarControllerTest, PopoverWaitsWhileOnboardingOwnsThePromptsThenShowsOnRelease)
{
    setUpMenu();
    host.onboardingOwnsPrompts = true;
    post(AppNotifications::tuskelOnboardingDidComplete);
    // Adds up to 1250 ms. The first attempt comes at 550 ms and the retries at 900 and 1250 ms;
    // each finds onboarding still owning the prompts and queues the next one.
    time.advance(550ms + 350ms * 2);
    EXPECT_EQ(popover.shows, 0);
    EXPECT_TRUE(controller->isWelcomePopoverPending());
    EXPECT_TRUE(controller->hasPendingWelcomePopoverWorkItem());
    EXPECT_EQ(time.scheduler().pendingCount(), 1) << "one work item at a time";

    host.onboardingOwnsPrompts = false;
    // A direct call presents at once, without waiting for the queued retry. It must also cancel
    // that retry, which the empty scheduler below confirms.
    controller->tryPresentPendingMenuBarWelcomePopover(QStringLiteral("onboardingPromptOwnerReleased"));
    EXPECT_EQ(popover.shows, 1);
    EXPECT_EQ(logs.count({QStringLiteral("trigger=onboardingPromptOwnerReleased")}), 1);
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
}

TEST_F(MenuBarControllerTest, TheWaitingTriggerGrowsWithEveryRequeue)
{
    setUpMenu();
    host.onboardingOwnsPrompts = true;
    post(AppNotifications::tuskelOnboardingDidComplete);
    // Three attempts are refused, at 550, 900 and 1250 ms, and each adds one
    // "_waitingForOnboarding" to the trigger. The attempt at 1600 ms succeeds, so the logged
    // trigger carries the suffix three times.
    time.advance(550ms + 350ms * 2);
    host.onboardingOwnsPrompts = false;
    time.advance(350ms);
    EXPECT_EQ(popover.shows, 1);
    EXPECT_EQ(logs.count({QStringLiteral(
                  "trigger=onboardingCompleted_waitingForOnboarding_waitingForOnboarding_waitingForOnboarding")}),
              1);
}

TEST_F(MenuBarControllerTest, AnInactiveApplicationKeepsThePopoverPendingUntilItBecomesActive)
{
    setUpMenu();
    host.applicationActive = false;
    post(AppNotifications::tuskelOnboardingDidComplete);
    // Well past the delay, yet the popover is neither shown nor given up. It stays pending and
    // unseen until something tries again with the application active.
    time.advance(2s);
    EXPECT_EQ(popover.shows, 0);
    EXPECT_TRUE(controller->isWelcomePopoverPending());
    EXPECT_FALSE(host.popoverSeen);

    host.applicationActive = true;
    controller->tryPresentPendingMenuBarWelcomePopover(QStringLiteral("didBecomeActive"));
    EXPECT_EQ(popover.shows, 1);
}

TEST_F(MenuBarControllerTest, OpeningTheMenuCancelsAScheduledPresentation)
{
    setUpMenu();
    post(AppNotifications::tuskelOnboardingDidComplete);
    // Stops short of the 550 ms delay, so the menu opens while the popover is still only
    // scheduled. That already counts as seen, and the later advance proves the scheduled attempt
    // is gone.
    time.advance(200ms);
    item.handlers.menuWillOpen();
    EXPECT_TRUE(host.popoverSeen);
    EXPECT_FALSE(controller->isWelcomePopoverPending());
    time.advance(2s);
    EXPECT_EQ(popover.shows, 0);
}

TEST_F(MenuBarControllerTest, APopoverThatClosesOnItsOwnCountsAsSeen)
{
    setUpMenu();
    post(AppNotifications::tuskelOnboardingDidComplete);
    time.advance(1s);
    ASSERT_TRUE(popover.shown);
    // Imitates a popover that goes away without the controller asking: the fake's state changes
    // first, then its closed callback reports it.
    popover.shown = false;
    popover.closed();
    EXPECT_TRUE(host.popoverSeen);
}

TEST_F(MenuBarControllerTest, NoPopoverBeforeOnboardingAndTheTopRightCornerWithoutAnAnchor)
{
    setUpMenu();
    // The notification alone is not enough: the controller also asks the host whether onboarding
    // is complete and ignores the post if it is not.
    host.onboardingComplete = false;
    post(AppNotifications::tuskelOnboardingDidComplete);
    EXPECT_FALSE(controller->isWelcomePopoverPending());

    // A tray that does not tell where its icon is still gets the hint, placed without an anchor.
    host.onboardingComplete = true;
    item.anchor.reset();
    post(AppNotifications::tuskelOnboardingDidComplete);
    time.advance(1s);
    EXPECT_EQ(popover.shows, 1);
    EXPECT_FALSE(popover.lastAnchor.isValid());
    EXPECT_FALSE(controller->isWelcomePopoverPending());
}

// One notification payload and its outcome. When no hint is expected, the seconds and style are
// not compared, so those rows leave them zero or empty.
struct HintCase {
    const char* name;
    QVariantMap info;
    bool shown;
    double seconds;
    OverlayHintPillStyle style;
};

TEST_F(MenuBarControllerTest, TransientHintNotification)
{
    const QString text(ShellNotifications::Key::text), duration(ShellNotifications::Key::duration),
        style(ShellNotifications::Key::style);
    // A hint needs a non-empty text of string type; the number 42 is rejected even though a
    // QVariant could turn it into text. Bad optional values do not reject the hint but fall back:
    // the duration "3" is a string and becomes 2.4 seconds, and the unknown style "loud" becomes
    // processing.
    const HintCase cases[] = {
        {"empty text", {{text, QString()}}, false, 0, {}},
        {"text not a string", {{text, 42}}, false, 0, {}},
        {"no text", {{duration, 1.0}}, false, 0, {}},
        {"defaults", {{text, QStringLiteral("Saved")}}, true, 2.4, OverlayHintPillStyle::processing},
        {"given", {{text, QStringLiteral("Oops")}, {duration, 5.5}, {style, QStringLiteral("failure")}}, true, 5.5,
         OverlayHintPillStyle::failure},
        {"wrong types",
         {{text, QStringLiteral("Hi")}, {duration, QStringLiteral("3")}, {style, QStringLiteral("loud")}},
         true, 2.4, OverlayHintPillStyle::processing},
    };
    setUpMenu();
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.hints.clear();
        post(ShellNotifications::transientProcessingInfoRequested, c.info);
        ASSERT_EQ(host.hints.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(host.hints[0].text, c.info.value(text).toString());
            EXPECT_DOUBLE_EQ(host.hints[0].seconds, c.seconds);
            EXPECT_EQ(host.hints[0].style, c.style);
        }
    }
}

TEST_F(MenuBarControllerTest, RetryNeedsAUuidAndPillPreviewNeedsTheSetting)
{
    setUpMenu();
    const QUuid id = QUuid::createUuid();
    // The same identifier sent as a string is ignored, as is a post without any payload. Only the
    // payload built by retryInfo reaches the host, so senders should use that helper.
    post(ShellNotifications::transcriptionRetryRequested,
         {{QString(ShellNotifications::Key::object), id.toString(QUuid::WithoutBraces)}});
    post(ShellNotifications::transcriptionRetryRequested);
    EXPECT_TRUE(host.retried.empty());
    post(ShellNotifications::transcriptionRetryRequested, ShellNotifications::retryInfo(id));
    EXPECT_EQ(host.retried, std::vector<QUuid>{id});

    // Ignored while the host has the preview switched off. The flag is set after setup, so it must
    // be read when the notification arrives.
    post(ShellNotifications::showPillComponentPreview);
    EXPECT_TRUE(host.calls.isEmpty());
    host.pillPreviewEnabled = true;
    post(ShellNotifications::showPillComponentPreview);
    controller->hidePillComponentPreview();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("showPillPreview"), QStringLiteral("hidePillPreview")}));
}

// The speech model's line in the tray: what the on-device setup is doing, and a retry only when
// it failed, with the reason in the icon's tooltip.
TEST(SpeechModelMenuState, FollowsTheOnDeviceSetup)
{
    using State = LocalTranscriptionSetupState;
    const QString reason = QStringLiteral("The speech model download failed: the model hub is unreachable (the connection was refused).");
    struct Case {
        const char* name;
        bool cloud;
        State state;
        bool filesOnDisk;
        const char* title;
        bool retry;
        QString toolTip;
    };
    // Cloud use wins over the local state, so even a failed setup shows no retry there. Progress
    // is cut to whole percent, 0.429 giving 42% and not 43%, and left out when unknown. For
    // failures, files on disk decide the wording: present means loading failed, absent means the
    // download failed. An empty reason gets a fallback sentence in the tooltip.
    const std::vector<Case> cases{
        {"cloud", true, State::failed(reason), false, "Transcription in the cloud", false, QStringLiteral("Ploxen")},
        {"not yet", false, State::missingAssets(), false, "Speech model not downloaded yet", false, QStringLiteral("Ploxen")},
        {"downloading", false, State::downloadingAssets(0.429), false, "Downloading speech model… (42%)", false, QStringLiteral("Ploxen")},
        {"download starting", false, State::downloadingAssets(std::nullopt), false, "Downloading speech model…", false, QStringLiteral("Ploxen")},
        {"verifying", false, State::verifyingAssets(0.95), false, "Verifying speech model… (95%)", false, QStringLiteral("Ploxen")},
        {"loading", false, State::initializingRuntime(0.98), true, "Loading speech model… (98%)", false, QStringLiteral("Ploxen")},
        {"ready", false, State::ready(), true, "Speech model ready", false, QStringLiteral("Ploxen")},
        {"download failed", false, State::failed(reason), false, "Speech model download failed – Retry", true,
         QStringLiteral("Ploxen: ") + reason},
        {"load failed", false, State::failed(QStringLiteral("The model set could not be loaded.")), true,
         "Speech model failed to load – Retry", true, QStringLiteral("Ploxen: The model set could not be loaded.")},
        {"failed without a reason", false, State::failed(QString()), false, "Speech model download failed – Retry", true,
         QStringLiteral("Ploxen: Retry local setup to continue using local transcription.")},
    };
    for (const Case& c : cases) {
        EffectiveTranscriptionModeSnapshot mode;
        mode.usesCloud = c.cloud;
        mode.localSetup.state = c.state;
        mode.localSetup.cachePresent = c.filesOnDisk;
        const SpeechModelMenuState state = SpeechModelMenuState::from(mode);
        EXPECT_EQ(state.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(state.retryEnabled, c.retry) << c.name;
        EXPECT_EQ(state.toolTip, c.toolTip) << c.name;
    }
}

TEST_F(MenuBarControllerTest, TheSpeechModelLineIsShownWithItsTooltipAndRetries)
{
    SpeechModelMenuState failed{QStringLiteral("Speech model download failed – Retry"), true, QStringLiteral("Ploxen: the hub refused")};
    // Told before the menu exists: the menu shows it once built.
    controller->applySpeechModelState(failed);
    setUpMenu();
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::speechModel).title, failed.title);
    EXPECT_TRUE(item.menu->entry(StatusMenuModel::Slot::speechModel).enabled);
    // The tooltip belongs to the tray item and not to the menu model, so it is checked separately
    // from the entry; it too must survive from before setup.
    EXPECT_EQ(item.toolTip, failed.toolTip);
    host.calls.clear();
    item.handlers.action(StatusMenuAction::retrySpeechModelSetup);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("retrySpeechModelSetup")});

    // Leaving the failed state has to undo all of it: the entry is disabled again and the tooltip
    // returns to the plain name, so no old failure reason lingers on the icon.
    controller->applySpeechModelState({QStringLiteral("Downloading speech model… (10%)"), false, QStringLiteral("Ploxen")});
    EXPECT_EQ(item.menu->entry(StatusMenuModel::Slot::speechModel).title, QStringLiteral("Downloading speech model… (10%)"));
    EXPECT_FALSE(item.menu->entry(StatusMenuModel::Slot::speechModel).enabled);
    EXPECT_EQ(item.toolTip, QStringLiteral("Ploxen"));
}

}  // namespace
}  // namespace ploxen
