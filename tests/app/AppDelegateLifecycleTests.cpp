/*
 * Drives an AppDelegate through activation, resignation, termination, credential changes, window
 * closing and a debug shortcut, and checks what it asked of its fake services. The harness hands
 * out a started delegate from h.launched(), and the fakes write their calls as strings into one
 * shared journal, so a comparison with the whole list checks order as well as content. Tests clear
 * the journal to separate the step under test from what came before. Clock time moves by
 * h.advance(), and h.settle() comes before checks on work that may not be done when the call
 * returns. Settings a launch depends on must be set before h.launched().
 */
#include "app/AppDelegateFakes.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

// Losing focus ends a key press that can no longer be followed, but a locked recording goes on
// without a held key, so its key state is left alone. In all three cases the text input focus is
// forgotten.
TEST(AppDelegateLifecycle, ResigningActiveResetsTheKeyOnlyInAnUnlockedRecording)
{
    struct Case {
        bool recording;
        bool locked;
        bool resets;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
        AppDelegateHarness h;
        AppDelegate& delegate = h.launched();
        AppDelegateState& state = delegate.mutableStateForTesting();
        state.isRecording = c.recording;
        state.isLockedRecording = c.locked;
        // Both focus fields are filled by hand first, since empty ones would let the last two
        // expectations pass without the delegate clearing anything.
        state.activePloxenTextInputTarget = PloxenTextInputTarget::noteEditor;
        state.lastPloxenTextInputFocusAt = h.settingsHarness.time.clock().now();
        delegate.appDidResignActive();
        // The list is compared whole, so in the case {true, false} the key reset must also come
        // before the focus sync, and in the other two the sync must be the sole call.
        QStringList expected;
        if (c.resets)
            expected << QStringLiteral("Hotkeys.resetState");
        expected << QStringLiteral("Cycle.syncPassiveInputFocusState(didResignActive)");
        EXPECT_EQ(h.journal.calls, expected) << c.recording << c.locked;
        EXPECT_FALSE(delegate.state().activePloxenTextInputTarget);
        EXPECT_FALSE(delegate.state().lastPloxenTextInputFocusAt);
    }
}

// Three activations are traced against the cooldown: the first warms up, the second at 29.25 s is
// skipped, the third at 31.25 s warms up again.
TEST(AppDelegateLifecycle, BecomingActiveRefreshesEverythingAndWarmsUpAtMostOnceIn30Seconds)
{
    AppDelegateHarness h;
    h.settings.hasCompletedOnboarding = true;
    h.settings.selectedProvider = STTProviderType::sonvaleParakeet;
    AppDelegate& delegate = h.launched();
    // Ten seconds let the deferred start-up work run out, and the clear then removes its calls;
    // otherwise they would mix with the exact list expected below.
    h.advance(10s);
    h.journal.clear();

    delegate.appDidBecomeActive();
    // The second focus sync, marked didBecomeActiveDelayed, is not part of the immediate work, so
    // the clock has to move before it can appear as the last entry.
    h.advance(250ms);
    EXPECT_EQ(h.journal.calls, (QStringList{
                                   QStringLiteral("Diagnostics.bump(appDidBecomeActive)"),
                                   QStringLiteral("Hotkeys.evaluateHotkeyHealth(didBecomeActive)"),
                                   QStringLiteral("Speech.updateWakeWordListeningState(didBecomeActive)"),
                                   QStringLiteral("Speech.startBackgroundLocalTranscriptionPreparationIfNeeded(didBecomeActive)"),
                                   QStringLiteral("Health.updateRuntimeHealthFile(didBecomeActive)"),
                                   QStringLiteral("MenuBar.tryPresentPendingMenuBarWelcomePopover(didBecomeActive)"),
                                   QStringLiteral("Cycle.syncPassiveInputFocusState(didBecomeActive)"),
                                   QStringLiteral("Updates.refreshIfNeeded(false)"),
                                   QStringLiteral("Cycle.syncPassiveInputFocusState(didBecomeActiveDelayed)"),
                               }));

    h.journal.clear();
    // With the 250 ms already spent, this activation comes 29.25 s after the first one, just
    // inside the 30 seconds.
    h.advance(29s);
    delegate.appDidBecomeActive();
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Diagnostics.bump(appDidBecomeActive,warmupCooldownSkipped)")));
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Speech.startBackground")).isEmpty());

    h.journal.clear();
    // This is 31.25 s after the warm-up but 2 s after the skipped attempt. A skip that restarted
    // the cooldown would block this activation too.
    h.advance(2s);
    delegate.appDidBecomeActive();
    EXPECT_EQ(h.journal.matching(QStringLiteral("Speech.startBackground")).size(), 1);
}

// Two separate reasons not to prepare the local model, each with its own harness so that no state
// carries over from one to the other.
TEST(AppDelegateLifecycle, BecomingActiveOnTheCloudRouteOrBeforeOnboardingNeverWarmsUp)
{
    {
        AppDelegateHarness h;
        h.settings.hasCompletedOnboarding = true;
        h.settings.selectedProvider = STTProviderType::groqCloud;
        // The fallback has to be off here: with it on, the cloud provider still calls for local
        // preparation, as the route changes in the start-up tests show.
        h.settings.temporaryCloudTranscriptionFallback = false;
        h.launched().appDidBecomeActive();
        h.settle();
        EXPECT_TRUE(h.journal.matching(QStringLiteral("Speech.startBackground")).isEmpty());
        // The comma in the searched text matters. The plain appDidBecomeActive count is recorded
        // on an activation, while the form with a comma carries a warm-up outcome such as
        // warmupCooldownSkipped, and none is expected when no warm-up was considered.
        EXPECT_TRUE(h.journal.matching(QStringLiteral("Diagnostics.bump(appDidBecomeActive,")).isEmpty());
    }
    {
        AppDelegateHarness h;
        h.settings.hasCompletedOnboarding = false;
        h.settings.selectedProvider = STTProviderType::sonvaleParakeet;
        h.launched().appDidBecomeActive();
        h.settle();
        EXPECT_TRUE(h.journal.matching(QStringLiteral("Speech.startBackground")).isEmpty());
        // The activation is not ignored before onboarding: it still schedules the settings window
        // once, and only the warm-up is left out.
        EXPECT_EQ(h.journal.matching(QStringLiteral("Windows.scheduleStartupSettingsRevealIfAppropriate")).size(), 1);
    }
}

// The delegate has to remember whether it was active, because the signal can repeat a state or
// move between two inactive ones.
TEST(AppDelegateLifecycle, TheApplicationStateSignalDrivesActivationOnItsEdgesOnly)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // Whatever the offscreen platform reports now is the starting point.
    delegate.handleApplicationStateChanged(Qt::ApplicationInactive);
    // Starting from a known inactive state makes the next Active a real edge. The clear drops
    // whatever forcing that state recorded, so the counts below belong to the emitted signals.
    h.journal.clear();
    Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);
    Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(h.journal.matching(QStringLiteral("Hotkeys.evaluateHotkeyHealth(didBecomeActive)")).size(), 1);
    // Hidden and Inactive both count as not active, so the step from one to the other is no second
    // resignation.
    Q_EMIT app->applicationStateChanged(Qt::ApplicationHidden);
    Q_EMIT app->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(h.journal.matching(QStringLiteral("Cycle.syncPassiveInputFocusState(didResignActive)")).size(), 1);
}

// The state signal alone cannot tell a panel from a window, so the delegate must also look at
// which window has the focus. Each panel type goes through panel, window and panel again.
TEST(AppDelegateLifecycle, AMenuOrPanelOfOursTakingTheKeyboardIsNoActivationButAWindowAfterItIs)
{
    // The tray's menu; the account popover at the tray.
    for (const Qt::WindowType panelType : {Qt::Popup, Qt::Tool}) {
        SCOPED_TRACE(int(panelType));
        AppDelegateHarness h;
        // Before onboarding an activation also schedules the settings reveal, which gives a second
        // visible effect to check beside the didBecomeActive calls.
        h.settings.hasCompletedOnboarding = false;
        AppDelegate& delegate = h.launched();
        delegate.handleApplicationStateChanged(Qt::ApplicationInactive);
        h.settle();
        h.journal.clear();

        // The panel takes the focus as it opens; the platform reports the application active.
        QWindow panel;
        panel.setFlags(panelType);
        panel.setGeometry(0, 0, 120, 200);
        panel.show();
        panel.requestActivate();
        // The focus must really be on the panel before the signal is sent, since the delegate's
        // answer depends on the focus window at that moment. This wait is for the window platform,
        // not for the harness clock.
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &panel; }));
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        h.settle();
        EXPECT_TRUE(h.journal.calls.filter(QStringLiteral("didBecomeActive")).isEmpty()) << h.journal.calls.join(QLatin1Char('\n')).toStdString();
        // Before onboarding an activation brings the main window up: not over the panel.
        EXPECT_TRUE(h.journal.matching(QStringLiteral("Windows.scheduleStartupSettingsReveal")).isEmpty());

        // A window of ours taking the focus from it is the application becoming active.
        QWindow window;
        // No flags are set on this one, so it stays an ordinary window, and that is what separates
        // it from the panel.
        window.setGeometry(200, 0, 200, 200);
        window.show();
        window.requestActivate();
        // The test sends no state signal after this point. The focus reaching an ordinary window
        // has to be enough to complete the activation held back above.
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &window; }));
        h.settle();
        EXPECT_EQ(h.journal.matching(QStringLiteral("Hotkeys.evaluateHotkeyHealth(didBecomeActive)")).size(), 1);
        EXPECT_EQ(h.journal.matching(QStringLiteral("Windows.scheduleStartupSettingsReveal")).size(), 1);

        // Back in the panel, the application is still active: no resignation.
        panel.requestActivate();
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &panel; }));
        h.settle();
        // The journal has not been cleared since the panel first opened, so this rules out a
        // resignation at any step of the sequence.
        EXPECT_TRUE(h.journal.calls.filter(QStringLiteral("didResignActive")).isEmpty());
    }
}

// Termination must stop the services, end a running session, cancel an armed start and write
// pending settings, and a second call must do nothing.
TEST(AppDelegateLifecycle, TerminationStopsEveryServiceInOrderAndSavesTheSettingsOnce)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    bool released = false;
    // The callback sets released, so the flag shows later whether the armed start survived
    // termination.
    delegate.commandHotkeyLifecycle().armStart(CommandHotkeyLifecycleCoordinator::Mode::aiCommand, 220'000'000, [&released] { released = true; });
    // A session is put in progress first; without it the idle phase checked below would prove
    // nothing.
    delegate.recordingSessionCoordinator().begin(InputMode::dictation, RecordingTriggerSource::hotkey, false, true, QUuid::createUuid(),
                                                 h.settingsHarness.time.clock().now());
    // A pending preference write must reach the defaults at termination, not after the debounce.
    h.settings.language = QStringLiteral("de");
    // Proves that the write is still waiting. If it had already reached the defaults, the check
    // after termination would pass without termination saving anything.
    ASSERT_FALSE(h.settingsHarness.standard()->stringValue(QStringLiteral("language")).has_value());

    delegate.applicationWillTerminate();
    EXPECT_EQ(h.journal.calls, (QStringList{
                                   QStringLiteral("Health.stop"),
                                   QStringLiteral("AgentRuntime.stop"),
                                   QStringLiteral("Hotkeys.stop"),
                                   QStringLiteral("Speech.stopWakeWordListening"),
                                   QStringLiteral("Sound.stopLoop(countdownDue)"),
                                   QStringLiteral("Sound.stopLoop(reminderDue)"),
                                   QStringLiteral("Timers.hideCountdownPopup"),
                                   QStringLiteral("Reminders.hideReminderPopup"),
                                   QStringLiteral("Memory.performCleanup(true)"),
                                   QStringLiteral("Cycle.removeKeyMonitors"),
                               }));
    EXPECT_EQ(h.settingsHarness.standard()->stringValue(QStringLiteral("language")), std::optional<QString>(QStringLiteral("de")));
    EXPECT_EQ(delegate.recordingSessionCoordinator().phase(), RecordingSessionPhase::idle);
    EXPECT_FALSE(delegate.commandHotkeyLifecycle().hasPendingStart(CommandHotkeyLifecycleCoordinator::Mode::aiCommand));
    // The clock moves on after termination to give a start that was dropped from the books but
    // still scheduled the chance to fire.
    h.advance(1s);
    EXPECT_FALSE(released);

    h.journal.clear();
    delegate.applicationWillTerminate();
    EXPECT_TRUE(h.journal.calls.isEmpty()) << "termination runs once";
}

// Every managed call that succeeds posts the notification, the agent's own model turns included.
// The runtime is stopped only when the credentials it ran beside are replaced while the agent is
// on: never at the first look at them, nor at the first model turn after the agent was switched on.
TEST(AppDelegateLifecycle, CredentialChangesRestartTheAgentRuntimeOnlyWithTheFeatureOnAndNewCredentials)
{
    AppDelegateHarness h;
    h.settings.proModeEnabled = false;
    AppDelegate& delegate = h.launched();
    // Counts the stops since the journal was last cleared, so the expected numbers below add up
    // across steps: 0, then 1, then still 1.
    const auto stops = [&h] { return h.journal.matching(QStringLiteral("AgentRuntime.stop")).size(); };
    h.managedCloud.device = QStringLiteral("device");
    // Posted through the notification centre, this also covers the observer registered at launch;
    // the later steps call the handler directly. With the agent off, the health file is the only
    // thing touched.
    h.settingsHarness.notifications.post(AppDelegate::proxyAuthStateChanged, nullptr);
    h.settle();
    EXPECT_EQ(h.journal.calls, QStringList{QStringLiteral("Health.updateRuntimeHealthFile(proxyAuthChanged)")});

    // The user switches the agent on; its first model turns go through the managed cloud.
    h.settings.proModeEnabled = true;
    h.journal.clear();
    // The first call is the first look at the credentials with the agent on, the second finds them
    // unchanged. Neither may stop the runtime.
    delegate.handleProxyAuthStateChanged();
    delegate.handleProxyAuthStateChanged();
    h.settle();
    EXPECT_EQ(stops(), 0) << "a model turn of the agent stopped its runtime";
    // The signature is the device followed by a bar, with nothing after it while no session has
    // been set.
    EXPECT_EQ(delegate.state().lastAgentManagedCloudSignature, std::optional<QString>(QStringLiteral("device|")));

    // A new session changes the signature, so the first call stops the runtime and records the new
    // value. The second call then finds no difference, which leaves the count at 1.
    h.managedCloud.session = QStringLiteral("session");
    delegate.handleProxyAuthStateChanged();
    delegate.handleProxyAuthStateChanged();
    h.settle();
    EXPECT_EQ(stops(), 1);

    // Replaced while the agent was off: nothing runs then, and switching it on later stops nothing.
    h.settings.proModeEnabled = false;
    h.managedCloud.device = QStringLiteral("other-device");
    delegate.handleProxyAuthStateChanged();
    h.settings.proModeEnabled = true;
    // The agent is on again and the device differs from the one last seen while it was on, yet the
    // count stays at the 1 from the session change.
    delegate.handleProxyAuthStateChanged();
    h.settle();
    EXPECT_EQ(stops(), 1);
}

// The agent was on at launch: the first notification only records the credentials, whichever
// call posts it.
TEST(AppDelegateLifecycle, TheFirstLookAtTheCredentialsStopsNoRuntime)
{
    AppDelegateHarness h;
    h.settings.proModeEnabled = true;
    AppDelegate& delegate = h.launched();
    h.managedCloud.device = QStringLiteral("device");
    // Start-up itself records an AgentRuntime.stop, so the journal must hold nothing from the
    // launch when the search below expects none.
    h.journal.clear();
    delegate.handleProxyAuthStateChanged();
    h.settle();
    EXPECT_TRUE(h.journal.matching(QStringLiteral("AgentRuntime.stop")).isEmpty());
    EXPECT_EQ(delegate.state().lastAgentManagedCloudSignature, std::optional<QString>(QStringLiteral("device|")));
}

TEST(AppDelegateLifecycle, ReopenToggleMenuAndWindowClosing)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    // The return value is false although the delegate does act: the request opens the settings
    // window, which is the first entry in the list below.
    EXPECT_FALSE(delegate.applicationShouldHandleReopen(false));
    delegate.toggleRecording();
    // The fake cycle only records handleToggleRecording and does not start a recording, so the
    // flag is set by hand to make the second toggle take the stop path.
    delegate.mutableStateForTesting().isRecording = true;
    delegate.toggleRecording();
    delegate.menuWillOpen();
    delegate.openPloxenHome();
    EXPECT_EQ(h.journal.calls, (QStringList{QStringLiteral("Windows.openSettings(standard)"),
                                            // Hands-free: no key is held for a recording started from the menu.
                                            QStringLiteral("Overlay.setLockedMode(true)"),
                                            QStringLiteral("Cycle.handleToggleRecording"),
                                            QStringLiteral("Cycle.stopRecording"),
                                            QStringLiteral("MenuBar.dismissMenuBarWelcomePopover(true)"),
                                            QStringLiteral("Timers.refreshWorkTimerUI"),
                                            QStringLiteral("Applications.openURL(%1)").arg(AppDelegate::homePageURL.toString())}));

    // Closing the settings window hides the application only when no other window stays open.
    for (const int visible : {1, 0}) {
        h.journal.clear();
        h.windows.visibleWindows = visible;
        delegate.settingsWindowWillClose();
        // Right after the close only the key state is reset. Whether to hide the application is
        // decided a little later, so this exact list would fail if hiding happened at once.
        EXPECT_EQ(h.journal.calls, QStringList{QStringLiteral("Hotkeys.resetState")});
        h.advance(100ms);
        EXPECT_EQ(h.journal.calls.contains(QStringLiteral("Windows.hideApplication")), visible == 0);
    }
}

TEST(AppDelegateLifecycle, TheDebugShortcutIsCtrlShiftDAndNothingElse)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool swallowed;
    };
    // An added Alt is still accepted, so the rule is that Ctrl and Shift are both held with D, not
    // that they are the only modifiers.
    const std::vector<Case> cases = {
        {"ctrl shift d", Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"with alt as well", Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, true},
        {"ctrl d", Qt::Key_D, Qt::ControlModifier, false},
        {"ctrl shift e", Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"shift d", Qt::Key_D, Qt::ShiftModifier, false},
    };
    for (const Case& c : cases) {
        AppDelegateHarness h;
        AppDelegate& delegate = h.launched();
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // The return value tells the caller whether the key was consumed. It must agree with the
        // debug panel toggle below, so a rejected key has no side effect either.
        EXPECT_EQ(delegate.handleDebugPanelShortcut(event), c.swallowed) << c.name;
        EXPECT_EQ(h.journal.calls.contains(QStringLiteral("Hotkeys.toggleDebugPanel")), c.swallowed) << c.name;
    }
}

}  // namespace
