/*
 * Runs the window coordinator, and the navigation layer that decides when to use it, against real
 * windows on Qt's offscreen platform. WindowTest holds one coordinator and records the
 * notifications posted to the shared center; NavigationTest adds a fake host whose flags describe
 * what the application is doing. Navigation reads those flags, schedules its work on the virtual
 * clock and shows windows through the coordinator. Window events, QML loading and keyboard focus
 * need the real event loop instead, so some tests advance virtual time and others process events.
 * Captured log lines show how often something really happened, such as a window being created once
 * and shown twice.
 */
#include "app/shell/AppWindowCoordinator.h"
#include "ui/window/MainWindowController.h"
#include "app/shell/AppWindowNavigation.h"

#include "records/AppNotifications.h"
#include "platform/UserDefaults.h"
#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QAbstractAnimation>
#include <QGuiApplication>
#include <QScreen>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace ploxen {
namespace {

using Presentation = AppWindowCoordinator::SettingsPresentation;

// One notification as an observer received it, copied so that a test can read it after the post
// has ended.
struct Posted {
    QString name;
    QVariantMap info;
};

class WindowTest : public ::testing::Test {
protected:
    // Observes the four names the tests check and appends what arrives to posted in order. The
    // members, coordinator included, are already built when this body runs, so a post made during
    // their construction would not be recorded.
    WindowTest()
    {
        for (QLatin1StringView name : {AppNotifications::meetingWindowVisibilityChanged, AppNotifications::showNotes,
                                       AppNotifications::showReminders, AppNotifications::showAssistantTab}) {
            tokens.push_back(center.addObserver(QString(name), nullptr,
                                                [this](const Notification& n) { posted.push_back({n.name, n.userInfo}); }));
        }
    }

    test::LogCapture logs;
    test::VirtualTime time;
    NotificationCenter center;
    std::vector<NotificationCenter::Token> tokens;
    std::vector<Posted> posted;
    // Declared last because it needs a built center, and because it is then destroyed first, while
    // the center, the recorder and the log capture still exist.
    AppWindowCoordinator coordinator{center};
};

TEST_F(WindowTest, TheMainWindowIsMadeOnceHiddenAtItsSizeAndKept)
{
    // Constructing the coordinator makes no window; it appears with the first ensure or show.
    EXPECT_FALSE(coordinator.hasSettingsWindow());
    EXPECT_FALSE(coordinator.isSettingsVisible());
    coordinator.ensureSettingsWindowCreated();
    QWindow* window = coordinator.settingsWindow();
    ASSERT_NE(window, nullptr) << logs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(window->isVisible());
    // Its designed size, within the screen's available area (the test screen is smaller).
    const QRect available = window->screen()->availableGeometry();
    // boundedTo takes the lesser width and the lesser height separately. With 1100 x 700
    // available, the expected size is 1100 x 700 and the expected minimum 1040 x 700.
    EXPECT_EQ(window->size(), QSize(1200, 800).boundedTo(available.size()));
    EXPECT_EQ(window->minimumSize(), QSize(1040, 720).boundedTo(available.size()));
    EXPECT_TRUE(available.contains(window->geometry())) << "the whole window is on the screen";
    EXPECT_EQ(window->title(), QStringLiteral("Ploxen"));

    coordinator.showSettings(Presentation::standard);
    EXPECT_TRUE(coordinator.isSettingsVisible());
    EXPECT_DOUBLE_EQ(window->opacity(), 1.0);
    coordinator.hideSettings();
    EXPECT_FALSE(coordinator.isSettingsVisible());
    coordinator.showSettings(Presentation::standard);
    EXPECT_EQ(coordinator.settingsWindow(), window) << "closing never releases the window";
    // One ensure and two shows ran above, so the creation lines appear once and the shown line
    // twice. A window rebuilt on the second show would raise the first two counts.
    EXPECT_EQ(logs.count({QStringLiteral("🔧 [Ploxen] Creating new settings window")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("✅ [Ploxen] Settings window created (keyable)")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("✅ [Ploxen] Settings window shown")}), 2);
}

TEST_F(WindowTest, TheMainWindowsQmlLoadsInTheBackgroundAheadOfTheWindow)
{
    coordinator.prepareSettingsWindow();
    EXPECT_FALSE(coordinator.isSettingsWindowPrepared()) << "loaded without blocking the caller";
    EXPECT_FALSE(coordinator.hasSettingsWindow());
    // Loading goes on in the event loop, which the virtual clock does not drive, so this waits in
    // real time for up to 20 s.
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.isSettingsWindowPrepared(); }, 20s));
    coordinator.ensureSettingsWindowCreated();
    ASSERT_NE(coordinator.settingsWindow(), nullptr) << logs.texts().join(QLatin1Char('\n')).toStdString();
    // Preparing again once the window exists must do nothing, so the log line stays at one.
    coordinator.prepareSettingsWindow();
    EXPECT_EQ(logs.count({QStringLiteral("Preparing the settings window")}), 1);

    // A window of the caller's own factory is the caller's to prepare.
    AppWindowCoordinator own(center, [] { return std::make_unique<QWindow>(); });
    own.prepareSettingsWindow();
    EXPECT_FALSE(own.isSettingsWindowPrepared());
    // The log is shared by both coordinators, so a count still at 1 means that the second one
    // started no load.
    EXPECT_EQ(logs.count({QStringLiteral("Preparing the settings window")}), 1);
}

TEST_F(WindowTest, TheMainWindowKeepsItsSizeAcrossLaunches)
{
    // This one store is shared by all the coordinators below, each of which plays a separate
    // launch of the application.
    InMemoryDefaultsDomain domain;
    const auto defaults = domain.standard();
    const QString key = QStringLiteral("PloxenSettingsWindow");
    {
        AppWindowCoordinator first(center);
        // Handed over before the window is made, so that a saved size can be applied at creation.
        first.setFrameAutosaveDefaults(defaults);
        first.showSettings(Presentation::standard);
        ASSERT_NE(first.settingsWindow(), nullptr);
        first.settingsWindow()->resize(1300, 900);
        first.hideSettings();
        // Read right after the hide, while the coordinator is still alive: the frame is saved by
        // hiding, without waiting for destruction. Only the end of the string is compared, as the
        // size stands last and the numbers before it are left open.
        const auto saved = defaults->stringValue(key);
        ASSERT_TRUE(saved.has_value());
        EXPECT_TRUE(saved->endsWith(QStringLiteral(" 1300 900"))) << saved->toStdString();
    }
    AppWindowCoordinator second(center);
    second.setFrameAutosaveDefaults(defaults);
    second.ensureSettingsWindowCreated();
    ASSERT_NE(second.settingsWindow(), nullptr);
    EXPECT_EQ(second.settingsWindow()->size(), QSize(1300, 900));

    // Each value is unusable in its own way: no numbers at all, a size under the 1040 x 720
    // minimum, three parts instead of four, a width of 99999, and four parts that are not numbers.
    // All of them must give the default 1200 x 800.
    for (const char* bad : {"garbage", "0 0 800 600", "0 0 1300", "1 2 99999 900", "a b c d"}) {
        defaults->setString(key, QString::fromUtf8(bad));
        AppWindowCoordinator third(center);
        third.setFrameAutosaveDefaults(defaults);
        third.ensureSettingsWindowCreated();
        ASSERT_NE(third.settingsWindow(), nullptr);
        EXPECT_EQ(third.settingsWindow()->size(), QSize(1200, 800)) << bad;
        // The log gathers lines from every round, so the rejected text is part of the search and
        // ties the single line to this value.
        EXPECT_EQ(logs.count({QStringLiteral("Saved settings window frame ignored"), QString::fromUtf8(bad)}), 1) << bad;
    }
}

TEST_F(WindowTest, AStartupRevealRisesAndFadesInAHiddenWindow)
{
    coordinator.ensureSettingsWindowCreated();
    QWindow* window = coordinator.settingsWindow();
    ASSERT_NE(window, nullptr);
    // Read before the show, since the reveal moves the window as soon as it starts.
    const int targetY = window->y();

    coordinator.showSettings(Presentation::startupReveal);
    EXPECT_TRUE(window->isVisible());
    EXPECT_DOUBLE_EQ(window->opacity(), 0.0);
    // The reveal starts fully transparent and 18 pixels low: a window resting at y = 40 would
    // start at 58 and rise to 40.
    EXPECT_EQ(window->y(), targetY + 18);
    QAbstractAnimation* reveal = coordinator.revealAnimation();
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->duration(), 220);

    // Sets the animation's clock by hand, so no real time has to pass. At 110 of 220 ms a linear
    // fade would give 0.5, which the next check refuses.
    reveal->setCurrentTime(110);
    EXPECT_GT(window->opacity(), 0.5) << "ease-out: more than half way at half time";
    EXPECT_LT(window->opacity(), 1.0);
    reveal->setCurrentTime(220);
    EXPECT_DOUBLE_EQ(window->opacity(), 1.0);
    // The rise ends where the window was; the offscreen platform may add its frame margin when a
    // shown window moves, so the window's own answer is only close.
    const auto rises = reveal->findChildren<QPropertyAnimation*>();
    const auto rise = std::find_if(rises.begin(), rises.end(), [](auto* a) { return a->propertyName() == "y"; });
    ASSERT_NE(rise, rises.end());
    EXPECT_EQ((*rise)->startValue().toInt(), targetY + 18);
    EXPECT_EQ((*rise)->endValue().toInt(), targetY);
    EXPECT_NEAR(window->y(), targetY, 2);
}

TEST_F(WindowTest, ARevealCutShortByAnotherShowLeavesTheWindowInPlace)
{
    coordinator.ensureSettingsWindowCreated();
    QWindow* window = coordinator.settingsWindow();
    ASSERT_NE(window, nullptr);
    const int targetY = window->y();
    coordinator.showSettings(Presentation::startupReveal);
    // At 150 of 220 ms the window is still below its resting place, which the next line makes sure
    // of; otherwise the second show would have nothing to put right.
    coordinator.revealAnimation()->setCurrentTime(150);
    ASSERT_GT(window->y(), targetY);
    // A plain show has to end the animation and also apply its final values. Stopping alone would
    // leave the window low and partly transparent.
    coordinator.showSettings(Presentation::standard);
    EXPECT_EQ(coordinator.revealAnimation(), nullptr);
    EXPECT_DOUBLE_EQ(window->opacity(), 1.0);
    EXPECT_NEAR(window->y(), targetY, 2);
}

TEST_F(WindowTest, AStartupRevealOfAVisibleWindowOnlyBringsItFront)
{
    coordinator.showSettings(Presentation::standard);
    QWindow* window = coordinator.settingsWindow();
    ASSERT_NE(window, nullptr);
    // The same presentation that animates a hidden window must not do so here: starting it would
    // make a window already in view vanish and jump down 18 pixels.
    coordinator.showSettings(Presentation::startupReveal);
    EXPECT_EQ(coordinator.revealAnimation(), nullptr) << "no rise, no fade";
    EXPECT_DOUBLE_EQ(window->opacity(), 1.0);
    EXPECT_TRUE(window->isVisible());
}

// Brought up by a chord or a command while another application has the keyboard, the main window
// shows in front mapped not to take the keyboard (the offscreen platform gives every window it
// shows the keyboard all the same: the desktop tests see the rest); once one of our windows has
// the keyboard, it goes on with it.
TEST_F(WindowTest, AWindowBroughtUpWithoutTheKeyboardLeavesItWhereItIsUnlessOurWindowHasIt)
{
    // The case depends on none of our windows having the keyboard at the start, because the
    // coordinator behaves differently when one has.
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    coordinator.showSettings(Presentation::withoutTheKeyboard);
    QWindow* window = coordinator.settingsWindow();
    ASSERT_NE(window, nullptr);
    test::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_DOUBLE_EQ(window->opacity(), 1.0);
    EXPECT_EQ(coordinator.revealAnimation(), nullptr);
    // Qt's platform code reads this dynamic property when it shows a window, so it stands for the
    // request not to be activated, whatever the offscreen platform then does.
    EXPECT_TRUE(window->property("_q_showWithoutActivating").toBool()) << "mapped to take the keyboard";
    EXPECT_EQ(logs.count({QStringLiteral("Settings window shown without the keyboard")}), 1);

    // The user's own open gives it the keyboard; a chord then leaves it with it.
    coordinator.showSettings(Presentation::standard);
    // The property stays on the window until changed, so an ordinary open has to clear it or it
    // would also be shown without activation.
    EXPECT_FALSE(window->property("_q_showWithoutActivating").toBool());
    // Focus changes arrive through the event loop, hence the wait. The next show relies on the
    // window really having the keyboard.
    EXPECT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == window; }, 5s));
    coordinator.showSettings(Presentation::withoutTheKeyboard);
    EXPECT_FALSE(window->property("_q_showWithoutActivating").toBool());
    coordinator.hideSettings();
}

TEST_F(WindowTest, MeetingWindowShowHideAndCloseRequest)
{
    coordinator.hideMeeting();
    ASSERT_EQ(posted.size(), 1u) << "hiding posts even when the window was never made";
    EXPECT_EQ(posted[0].info, (QVariantMap{{QStringLiteral("isVisible"), false}}));
    EXPECT_EQ(coordinator.meetingRecordingWindow(), nullptr);

    int closeRequests = 0;
    // The callback travels with the show and is what the window's close button will call.
    coordinator.showMeeting([&] { ++closeRequests; });
    QWindow* window = coordinator.meetingRecordingWindow();
    ASSERT_NE(window, nullptr) << logs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(coordinator.isMeetingVisible());
    EXPECT_EQ(window->size(), QSize(900, 700));
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint)) << "the meeting window floats";
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].info, (QVariantMap{{QStringLiteral("isVisible"), true}}));
    EXPECT_EQ(logs.count({QStringLiteral("Meeting recording window shown and made key")}), 1);
    // Drawn without a meeting on it: the readiness, status and buttons over the glass panel, and
    // no QML warning.
    auto* quick = qobject_cast<QQuickWindow*>(window);
    ASSERT_NE(quick, nullptr);
    // Lets pending events run before the grab, so that the picture and the check for QML warnings
    // cover a window that has had its turn.
    test::processEvents();
    const QImage picture = quick->grabWindow();
    EXPECT_FALSE(picture.isNull());
    test::keepScreenshot(picture, QStringLiteral("meeting-window-empty"));
    EXPECT_EQ(logs.count({QStringLiteral("qml")}), 0) << logs.texts().join(QLatin1Char('\n')).toStdString();

    // The window's own close button asks instead of closing.
    window->close();
    test::processEvents();
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(coordinator.isMeetingVisible());

    coordinator.hideMeeting();
    EXPECT_FALSE(coordinator.isMeetingVisible());
    // The second show brings its own callback but reuses the hidden window, so the creation line
    // is still logged once.
    coordinator.showMeeting([] {});
    EXPECT_EQ(coordinator.meetingRecordingWindow(), window);
    EXPECT_EQ(logs.count({QStringLiteral("Creating new meeting recording window")}), 1);
}

// The defaults describe an idle, active application with onboarding done, so a test sets only the
// flags it cares about. Activation is merely counted and does not change active.
class FakeNavigationHost final : public AppWindowNavigationHost {
public:
    bool onboardingComplete = true;
    bool active = true;
    bool recording = false;
    bool pendingStart = false;
    bool hotkeyDown = false;
    bool processing = false;
    int activations = 0;

    bool hasCompletedOnboarding() const override { return onboardingComplete; }
    bool isApplicationActive() const override { return active; }
    void activateApplication() override { ++activations; }
    bool isRecording() const override { return recording; }
    bool hasPendingRecordingStart() const override { return pendingStart; }
    bool isHotkeyDown() const override { return hotkeyDown; }
    bool isProcessingDictation() const override { return processing; }
};

class NavigationTest : public WindowTest {
protected:
    FakeNavigationHost host;
    // Built from host and the inherited coordinator, clock and center, all of which are
    // constructed earlier and destroyed later. It consults the host when asked, so flags changed
    // between calls take effect.
    AppWindowNavigation navigation{host, coordinator, time.scheduler(), center};
};

TEST_F(NavigationTest, SectionsAreOpenedByALaterNotification)
{
    const QUuid note = QUuid::createUuid();
    navigation.openNotes(note);
    EXPECT_TRUE(coordinator.isSettingsVisible());
    EXPECT_TRUE(posted.empty()) << "posted in a later turn, after the window shows";
    time.settle();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, QStringLiteral("showNotes"));
    // QUuid prints lower-case digits, while the notification carries upper-case ones without
    // braces, so the expected text is converted.
    const QString upper = note.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(posted[0].info, (QVariantMap{{QStringLiteral("noteId"), upper}}));
    // The window's controller follows them; with no notes page registered, Home shows.
    MainWindowController* window = coordinator.mainWindowController();
    ASSERT_NE(window, nullptr);
    // No notes page is there to take the id, so the controller goes on holding it.
    EXPECT_EQ(window->pendingNotesDeepLinkId(), upper);
    EXPECT_EQ(window->currentViewId(), QStringLiteral("home"));

    // The section name is used only in failure messages. The first row also clears the note id
    // left pending above, since opening notes without an id must not lead to the earlier note.
    const struct {
        std::function<void()> open;
        const char* name;
        const char* section;
    } cases[] = {
        {[&] { navigation.openNotes(std::nullopt); }, "showNotes", "notes"},
        {[&] { navigation.openReminders(std::nullopt); }, "showReminders", "reminders"},
        {[&] { navigation.openAssistantChat(); }, "showAssistantTab", "assistant"},
    };
    for (const auto& c : cases) {
        // Emptied before each open, so that exactly one post belongs to this row.
        posted.clear();
        c.open();
        time.settle();
        ASSERT_EQ(posted.size(), 1u) << c.name;
        EXPECT_EQ(posted[0].name, QString::fromUtf8(c.name));
        EXPECT_TRUE(posted[0].info.isEmpty()) << c.name << ": no user info without an id";
        EXPECT_EQ(window->currentViewId(), QStringLiteral("home")) << c.section;
        EXPECT_EQ(window->pendingNotesDeepLinkId(), QString());
    }

    const QUuid reminder = QUuid::createUuid();
    posted.clear();
    navigation.openReminders(reminder);
    time.settle();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].info, (QVariantMap{{QStringLiteral("reminderId"), reminder.toString(QUuid::WithoutBraces).toUpper()}}));
}

// Rows are filled by position: seven inputs, then the expected answer. A field added in between
// would shift the values of every row.
struct RevealCase {
    const char* name;
    bool onboardingComplete, active, mainVisible, meetingVisible, recording, pendingStart, hotkeyDown;
    bool reveal;
};

TEST_F(NavigationTest, WhenTheMainWindowRevealsItselfAfterTheLaunchIntro)
{
    // The first row is the base that reveals. The next six each change one input, so a wrong
    // answer points at a single condition. The last turns every input against the reveal and still
    // expects true, because unfinished onboarding is decided first.
    const RevealCase cases[] = {
        {"idle", true, true, false, false, false, false, false, true},
        {"hotkey held", true, true, false, false, false, false, true, false},
        {"recording", true, true, false, false, true, false, false, false},
        {"start pending", true, true, false, false, false, true, false, false},
        {"meeting visible", true, true, false, true, false, false, false, false},
        {"main visible", true, true, true, false, false, false, false, false},
        {"not active", true, false, false, false, false, false, false, false},
        {"onboarding incomplete beats everything", false, false, true, true, true, true, true, true},
    };
    for (const RevealCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.onboardingComplete = c.onboardingComplete;
        host.active = c.active;
        host.recording = c.recording;
        host.pendingStart = c.pendingStart;
        host.hotkeyDown = c.hotkeyDown;
        // Window visibility comes from the real coordinator and not from the host. The hide
        // branches matter as well: they take down what an earlier row left showing.
        c.mainVisible ? coordinator.showSettings(Presentation::standard) : coordinator.hideSettings();
        c.meetingVisible ? coordinator.showMeeting([] {}) : coordinator.hideMeeting();
        EXPECT_EQ(navigation.shouldRevealSettingsWindowAfterLaunchIntro(), c.reveal);
    }
}

TEST_F(NavigationTest, TheScheduledRevealRunsAfterItsDelayUnlessAnOpenComesFirst)
{
    navigation.scheduleStartupSettingsRevealIfAppropriate();
    // At 150 ms the window has not even been made, and at 160 ms it is visible, so the delay lies
    // between the two.
    time.advance(150ms);
    EXPECT_FALSE(coordinator.hasSettingsWindow());
    time.advance(10ms);
    EXPECT_TRUE(coordinator.isSettingsVisible());
    EXPECT_NE(coordinator.revealAnimation(), nullptr) << "revealed with the startup presentation";
    EXPECT_FALSE(navigation.hasStartupSettingsRevealWorkItem());
    EXPECT_EQ(host.activations, 0);

    // Hidden first, because a visible main window would make a reveal inappropriate and nothing
    // would be scheduled to cancel.
    coordinator.hideSettings();
    navigation.scheduleStartupSettingsRevealIfAppropriate();
    navigation.openSettings(Presentation::standard);
    EXPECT_FALSE(navigation.hasStartupSettingsRevealWorkItem());
    // Hidden once more, so that a reveal still pending would show itself during the following
    // second.
    coordinator.hideSettings();
    time.advance(1s);
    EXPECT_FALSE(coordinator.isSettingsVisible()) << "an explicit open cancels the pending reveal";
}

TEST_F(NavigationTest, BeforeOnboardingTheRevealActivatesTheApplicationFirst)
{
    host.onboardingComplete = false;
    // An inactive application normally blocks the reveal. Before onboarding is done it is
    // activated instead, once, and the window is shown.
    host.active = false;
    navigation.scheduleStartupSettingsRevealIfAppropriate();
    time.advance(160ms);
    EXPECT_EQ(host.activations, 1);
    EXPECT_TRUE(coordinator.isSettingsVisible());
}

TEST_F(NavigationTest, BeforeOnboardingTheRevealWaitsForADictationInFlightInsteadOfTakingItsFocus)
{
    host.onboardingComplete = false;
    host.active = false;
    const struct {
        const char* name;
        // A pointer to member lets one loop body raise and lower a different flag in each round.
        bool FakeNavigationHost::*flag;
    } dictations[] = {{"recording", &FakeNavigationHost::recording},
                      {"start pending", &FakeNavigationHost::pendingStart},
                      {"hotkey held", &FakeNavigationHost::hotkeyDown},
                      {"processing", &FakeNavigationHost::processing}};
    for (const auto& d : dictations) {
        SCOPED_TRACE(d.name);
        // Undoes the round before: the window is hidden and the count restarts, so the checks
        // below speak for this flag alone.
        coordinator.hideSettings();
        host.activations = 0;
        host.*d.flag = true;
        navigation.scheduleStartupSettingsRevealIfAppropriate();
        // Two seconds is far past the usual delay, so the reveal is being held back by the flag
        // and not by the clock.
        time.advance(2s);
        EXPECT_EQ(host.activations, 0);
        EXPECT_FALSE(coordinator.isSettingsVisible());
        host.*d.flag = false;
        // Nothing is scheduled again here. The reveal asked for before the flag was lowered must
        // have been put off, not dropped, and has to come within 160 ms.
        time.advance(160ms);
        EXPECT_EQ(host.activations, 1);
        EXPECT_TRUE(coordinator.isSettingsVisible());
    }
}

TEST_F(NavigationTest, IdlePrewarmMakesTheHiddenWindowOnlyWhenNothingElseIsGoingOn)
{
    const struct {
        const char* name;
        std::function<void(FakeNavigationHost&)> set;
    } blockers[] = {
        {"recording", [](FakeNavigationHost& h) { h.recording = true; }},
        {"start pending", [](FakeNavigationHost& h) { h.pendingStart = true; }},
        {"hotkey held", [](FakeNavigationHost& h) { h.hotkeyDown = true; }},
        {"onboarding incomplete", [](FakeNavigationHost& h) { h.onboardingComplete = false; }},
    };
    // The blocked rounds come first because the coordinator keeps a window once it is made; after
    // a successful prewarm, hasSettingsWindow could no longer show that a blocker worked.
    for (const auto& blocker : blockers) {
        // Assigning a fresh value resets every flag in place, so navigation goes on using the same
        // host object.
        host = FakeNavigationHost();
        blocker.set(host);
        navigation.prewarmSettingsWindowIfIdle();
        EXPECT_FALSE(coordinator.hasSettingsWindow()) << blocker.name;
    }
    host = FakeNavigationHost();
    navigation.prewarmSettingsWindowIfIdle();
    EXPECT_TRUE(coordinator.hasSettingsWindow());
    EXPECT_FALSE(coordinator.isSettingsVisible());
    QWindow* window = coordinator.settingsWindow();
    navigation.prewarmSettingsWindowIfIdle();
    EXPECT_EQ(coordinator.settingsWindow(), window);
    // The count covers the whole test: the blocked rounds and the repeated prewarm logged nothing,
    // only the one that made the window.
    EXPECT_EQ(logs.count({QStringLiteral("🔥 [Ploxen] Prewarming settings window (idle)")}), 1);
}

}  // namespace
}  // namespace ploxen
