/*
 * Drives PressTimeCapture over an in-memory desktop with a clock the test moves by hand, and
 * checks which application, window and selection a press leaves behind. start() makes the object
 * follow activations, savePreviousApp() fixes the target of a press, and the delivery and
 * activation calls later choose from those two sources. A selection is read at once, deferred
 * until asked for, or read elsewhere against a time budget, and it stays stored until it is
 * consumed or reset. Outcomes are read from the stored values, the log lines, the recorded traces
 * and the activation requests of the workspace.
 */
#include "input/capture/PressTimeCapture.h"
#include "input/capture/SelectionCaptureFixture.h"

namespace ploxen {
namespace {

// One call of the trace service, appended in the order of the calls, so a test can tell the start
// of a capture from its end by index.
struct TraceLine {
    QString event;
    std::optional<QUuid> token;
    QMap<QString, QString> details;
};

// The recording lists are declared before the object under test, and so outlive it: its callbacks
// capture this and append to them.
class PressTimeCaptureTest : public test::SelectionCaptureTestBase {
public:
    PressTimeCaptureTest()
    {
        // The default member initialisers have run by now, so the second application exists and
        // can be listed as running. The liveness callback below asks the workspace about process
        // ids, so an application missing from that list could not count as a target.
        workspace.addRunningApplication(other);
        ax.node(field).selection = {6, 5};  // "brave"
    }

    RunningApplicationInfo other = test::app(QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), 300);
    QList<TraceLine> traces;
    // Waits are noted instead of slept, which keeps the tests fast and lets them compare the exact
    // duration asked for.
    QList<Duration> activationWaits;
    // The services are given by position, so their order has to match the struct. The reader for
    // selections elsewhere and the scheduler are left unset here, and this object therefore reads
    // a selection within the call itself.
    PressTimeCapture press{PressTimeCapture::Services{
        &workspace, &capture, &time.clock(), own.processIdentifier,
        [this](qint64 pid) { return workspace.isRunning(pid); },
        [this](Duration d) { activationWaits << d; },
        [this](const QString& event, const std::optional<QUuid>& token, const QMap<QString, QString>& details) {
            traces << TraceLine{event, token, details};
        }}};
};

TEST_F(PressTimeCaptureTest, PressInThisApplicationFallsBackToTheLastExternalApplication)
{
    // The editor is in front at this moment, and start() takes it as the first external
    // application without waiting for an activation.
    press.start();
    EXPECT_EQ(press.lastKnownExternalApp(), editor);  // "startup"
    workspace.userActivates(own);
    EXPECT_EQ(press.lastKnownExternalApp(), editor);  // this process is never tracked
    // This process is in front now, so the press saves the editor from the tracked value, which
    // the word "fallback" in the log line tells apart from a direct save.
    press.savePreviousApp();
    EXPECT_EQ(press.previousApp(), editor);
    EXPECT_EQ(logs.count({QStringLiteral("[HotkeyManager] Saved fallback previous app: Editor")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("[HotkeyManager] Tracking external app: Editor | reason=startup")}), 1);

    workspace.userActivates(other);
    EXPECT_EQ(logs.count({QStringLiteral("Tracking external app: Mail | reason=workspaceDidActivate")}), 1);
    // Mail is external and in front, so it is saved directly and replaces the editor.
    press.savePreviousApp();
    EXPECT_EQ(press.previousApp(), other);
    EXPECT_EQ(logs.count({QStringLiteral("[HotkeyManager] Saved previous app: Mail")}), 1);

    press.stop();
    // stop() has to undo the registration made by start(); an observer left behind would still be
    // called after tracking has ended.
    EXPECT_EQ(workspace.observerCount(), 0);
}

// The summary workspace's window is drawn by a process of the application's own, under the
// application's id: it is one of the application's windows, never a delivery target.
TEST_F(PressTimeCaptureTest, AWindowOfTheApplicationsOwnViewProcessIsNoDeliveryTarget)
{
    // Shares the application id but is a process of its own, so a comparison of process ids alone
    // would not keep it out.
    const RunningApplicationInfo view = test::app(SelectionCapture::ownApplicationId(), QStringLiteral("Ploxen"), 2);
    workspace.addRunningApplication(view);
    press.start();
    workspace.userActivates(view);
    EXPECT_EQ(press.lastKnownExternalApp(), editor);
    press.savePreviousApp();
    EXPECT_EQ(press.previousApp(), editor);
    // The view process is still in front here, yet delivery goes to the editor.
    EXPECT_EQ(press.preferredExternalAppForInjection(), editor);
}

// The press remembers the very window it was made over, as long as that window is the saved
// application's; a fallback application comes without a window.
TEST_F(PressTimeCaptureTest, APressRemembersTheWindowItWasMadeOver)
{
    // The window names Mail as its owner, which is what ties it to the application saved by the
    // press.
    const DesktopWindow mailWindow{0x4000002, other, QStringLiteral("Inbox")};
    workspace.addWindow(mailWindow);
    workspace.setFrontmostWindow(mailWindow);
    press.savePreviousApp();
    EXPECT_EQ(press.previousApp(), other);
    EXPECT_EQ(press.previousWindow(), mailWindow);

    // This application in front: the last external one is saved, with no window of its own.
    workspace.setFrontmost(own);
    workspace.setFrontmostWindow(std::nullopt);
    // Tracking starts only here, with this application in front, so no activation of Mail has been
    // observed; Mail is known from the press above.
    press.start();
    press.savePreviousApp();
    EXPECT_EQ(press.previousApp(), other);
    EXPECT_EQ(press.previousWindow(), std::nullopt);

    // A window in front that is not the front application's is no window of the press.
    workspace.setFrontmostWindow(DesktopWindow{0x4000009, editor, QStringLiteral("Draft.txt")});
    // The application is set after the window, so Mail is in front while the front window belongs
    // to the editor. The owner differs from the saved application and the window is not kept;
    // otherwise a later step could act on Mail's behalf in an editor window.
    workspace.setFrontmost(other);
    press.savePreviousApp();
    EXPECT_EQ(press.previousApp(), other);
    EXPECT_EQ(press.previousWindow(), std::nullopt);
    press.stop();
}

// With this application in front and no external one seen yet, both sources are empty. Saving,
// choosing and activating must each cope with that: they log or return nothing, and no activation
// request goes out.
TEST_F(PressTimeCaptureTest, NoCandidateLeavesPreviousAppAlone)
{
    workspace.setFrontmost(own);
    press.savePreviousApp();
    EXPECT_EQ(press.previousApp(), std::nullopt);
    EXPECT_EQ(logs.count({QStringLiteral("No external app candidate to save as previous app")}), 1);
    EXPECT_EQ(press.preferredExternalAppForInjection(), std::nullopt);
    EXPECT_EQ(press.activatePreferredExternalApp(), std::nullopt);
    press.activatePreviousApp();
    EXPECT_EQ(logs.count({QStringLiteral("[HotkeyManager] No previous app to activate")}), 1);
    EXPECT_TRUE(workspace.activationRequests().empty());
}

// The application a press was made over that has quit since is no previous application: nothing
// reads, pictures or brings back its windows, which are gone; the next one the user works in is
// brought back instead, or none.
TEST_F(PressTimeCaptureTest, AnApplicationThatQuitSinceThePressIsNoPreviousApplication)
{
    press.start();
    press.savePreviousApp();  // the editor, in front
    ASSERT_EQ(press.previousApp(), editor);
    // The saved value turns empty without another press. The editor was also the last external
    // application, so nothing is left to fall back on and the activation below asks for nothing.
    workspace.removeRunningApplication(editor.processIdentifier);
    workspace.setFrontmost(own);
    EXPECT_EQ(press.previousApp(), std::nullopt);
    press.activatePreviousApp();
    EXPECT_TRUE(workspace.activationRequests().empty());

    workspace.userActivates(other);
    workspace.setFrontmost(own);
    // Mail was tracked by the activation above, as start() is in effect. Activating with the saved
    // application gone takes Mail in its place, and previousApp() reports Mail afterwards although
    // no new press was made.
    press.activatePreviousApp();
    EXPECT_EQ(press.previousApp(), other);
    EXPECT_EQ(workspace.activationRequests().size(), 1u);
    press.stop();
}

TEST_F(PressTimeCaptureTest, DeliveryTargetSkipsApplicationsThatQuit)
{
    press.savePreviousApp();                   // editor
    workspace.userActivates(other);
    // start() is not called in this test, so the last external application is handed over
    // directly. The saved one is now the editor (100) and the last external one is Mail (300).
    press.updateLastKnownExternalApp(other, QStringLiteral("test"));
    workspace.setFrontmost(own);
    // The application of the press goes first, even though Mail was used more recently. Once 100
    // has quit the choice moves to 300, and once that has quit too there is none.
    EXPECT_EQ(press.preferredExternalAppForInjection(), editor);
    workspace.removeRunningApplication(100);
    EXPECT_EQ(press.preferredExternalAppForInjection(), other);
    workspace.removeRunningApplication(300);
    EXPECT_EQ(press.preferredExternalAppForInjection(), std::nullopt);
}

TEST_F(PressTimeCaptureTest, ActivationOnlyWhenNotAlreadyFrontmost)
{
    press.savePreviousApp();
    // The target is returned although nothing had to be done, so a caller can't read the result as
    // a sign that an activation took place.
    EXPECT_EQ(press.activatePreferredExternalApp(), editor);
    EXPECT_TRUE(workspace.activationRequests().empty());
    EXPECT_EQ(logs.count({QStringLiteral("Preferred external app already frontmost: Editor")}), 1);

    workspace.setFrontmost(own);
    EXPECT_EQ(press.activatePreferredExternalApp(), editor);
    EXPECT_EQ(workspace.activationRequests(), std::vector<qint64>{100});
    // One wait for the one activation: the call for the application already in front added none,
    // since there was no change of focus to settle.
    EXPECT_EQ(activationWaits, QList<Duration>{PressTimeCapture::activationSettleDelay});

    press.activatePreviousApp();
    // The requests add up over the test, so the second 100 belongs to the call just made.
    EXPECT_EQ(workspace.activationRequests(), (std::vector<qint64>{100, 100}));
    EXPECT_EQ(logs.count({QStringLiteral("[HotkeyManager] Activating previous app: Editor")}), 1);
}

TEST_F(PressTimeCaptureTest, DeferredCaptureCollectsOnlyTheLatestPress)
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    // The token is set before each deferral because the deferral takes the current one along; set
    // afterwards, it would miss its own press.
    press.setCurrentFnPillLatencyToken(first);
    press.deferSelectionCaptureAtPress(QStringLiteral("fn_hold"));
    press.setCurrentFnPillLatencyToken(second);
    press.deferSelectionCaptureAtPress(QStringLiteral("fn_tap_toggle"));
    EXPECT_TRUE(ax.textsRead.isEmpty());  // nothing read at the press

    // There is a single slot: the second press has overwritten the first, and consuming empties
    // it, so the same press can't be captured twice.
    const auto pending = press.consumePendingDeferredSelectionCapture();
    ASSERT_TRUE(pending);
    EXPECT_EQ(*pending, (PressTimeCapture::PendingCapture{QStringLiteral("fn_tap_toggle"), second}));
    EXPECT_EQ(press.consumePendingDeferredSelectionCapture(), std::nullopt);
    // Both deferrals are traced, including the one that was replaced, so index 1 is the second
    // press.
    ASSERT_EQ(traces.size(), 2);
    EXPECT_EQ(traces.at(1).event, QStringLiteral("selection_deferred"));
    EXPECT_EQ(traces.at(1).details.value(QStringLiteral("chord")), QStringLiteral("fn_tap_toggle"));

    // The read happens now, with the chord and token of the press. The selection is therefore the
    // one that stands at this moment, as the change to {0, 5} shows: start 0, length 5 gives
    // "Hello", which also replaces the stored "brave".
    const auto captured = press.captureDeferredSelectionAtPress(pending->chord, pending->token);
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->text, QStringLiteral("brave"));
    ax.node(field).selection = {0, 5};
    EXPECT_EQ(press.captureDeferredSelectionAtPress(pending->chord, pending->token)->text, QStringLiteral("Hello"));
    EXPECT_EQ(press.capturedSelectionAtPress()->text, QStringLiteral("Hello"));  // kept until consumed
    EXPECT_EQ(press.consumeCapturedSelection(), QStringLiteral("Hello"));
    // The text and the snapshot are consumed from the same store, so taking one leaves nothing for
    // the other.
    EXPECT_EQ(press.consumeCapturedSelectionSnapshot(), std::nullopt);
}

// The selection read elsewhere (a reader answering when the test says): the press never waits
// for it; an answer within the budget is the press's selection, and a read that has no answer by
// then counts as none, its late answer dropped, as is the answer of a press a newer one replaced.
TEST_F(PressTimeCaptureTest, ASelectionReadElsewhereNeverHoldsThePressAndEndsWithItsBudget)
{
    // Keeps the callback of each read so the test can answer whenever it likes. The indexes follow
    // the reads: 0 answered in time, 1 too late, 2 replaced, 3 its replacement, 4 dropped by a
    // reset.
    std::vector<std::function<void(std::optional<CapturedTextSnapshot>)>> answers;
    PressTimeCapture::Services services{&workspace, &capture, &time.clock(), own.processIdentifier,
                                        [this](qint64 pid) { return workspace.isRunning(pid); }, [](Duration) {},
                                        [this](const QString& event, const std::optional<QUuid>& token, const QMap<QString, QString>& details) {
                                            traces << TraceLine{event, token, details};
                                        }};
    std::optional<RunningApplicationInfo> askedFor;
    // The time handed over is ignored, so this reader never gives up by itself and the end of a
    // read at its budget has to come from the object under test.
    services.readSelectionElsewhere = [&](const std::optional<RunningApplicationInfo>& frontmost, SteadyTime,
                                          std::function<void(std::optional<CapturedTextSnapshot>)> done) {
        askedFor = frontmost;
        answers.push_back(std::move(done));
    };
    // The deadline runs on the same time that the test advances, so the budget passes without real
    // waiting.
    services.scheduler = &time.scheduler();
    PressTimeCapture elsewhere(std::move(services));
    const auto selected = [](const QString& text) {
        return CapturedTextSnapshot(text, QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), CapturedTextPath::selection,
                                    CapturedTextMethod::accessibilitySelection, false);
    };
    // Waiters that should run add 1 and those that should never run add 10, so a wrong call would
    // show in the total, which has to end at 2.
    int settled = 0;

    // Answered within the budget.
    const QUuid token = QUuid::createUuid();
    elsewhere.captureSelectionAtPressFast(QStringLiteral("fn_control"), token);
    EXPECT_EQ(ax.totalReads(), 0) << "nothing is read on the pressing thread";
    EXPECT_EQ(askedFor, editor);
    EXPECT_TRUE(elsewhere.isReadingSelection());
    EXPECT_EQ(elsewhere.capturedSelectionAtPress(), std::nullopt);
    EXPECT_TRUE(elsewhere.whenSelectionSettles([&] { ++settled; }));
    // Well inside the 400 ms budget, and the value that the end trace must report as elapsed_ms.
    time.advance(std::chrono::milliseconds(120));
    ASSERT_EQ(answers.size(), 1u);
    answers[0](selected(QStringLiteral("brave")));
    EXPECT_EQ(settled, 1);
    EXPECT_FALSE(elsewhere.isReadingSelection());
    EXPECT_EQ(elsewhere.capturedSelectionAtPress()->text, QStringLiteral("brave"));
    // With no read under way the callback is refused and not run later; a caller that gets false
    // has to carry on by itself.
    EXPECT_FALSE(elsewhere.whenSelectionSettles([&] { ++settled; })) << "no read under way";
    EXPECT_EQ(logs.count({QStringLiteral("[HotkeyManager] ✅ Fast selection captured chars=5")}), 1);
    ASSERT_EQ(traces.size(), 2);
    EXPECT_EQ(traces.at(1).event, QStringLiteral("selection_capture_end"));
    EXPECT_EQ(traces.at(1).token, token);
    EXPECT_EQ(traces.at(1).details.value(QStringLiteral("elapsed_ms")), QStringLiteral("120"));
    EXPECT_EQ(traces.at(1).details.value(QStringLiteral("has_selection")), QStringLiteral("1"));
    // Moves to 1120 ms after the press, beyond the deadline of the read that was answered at 120
    // ms.
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(elsewhere.capturedSelectionAtPress()->text, QStringLiteral("brave")) << "the deadline of an answered read changes nothing";

    // No answer within the budget: none, and the late answer is dropped.
    elsewhere.captureSelectionAtPressFast(QStringLiteral("fn_control"), token);
    EXPECT_TRUE(elsewhere.whenSelectionSettles([&] { ++settled; }));
    // At 399 ms the read is still open and its waiter has not run; the next millisecond reaches
    // 400 and ends it. The waiter runs on a timeout just as on an answer, so whoever waits is not
    // left hanging.
    time.advance(PressTimeCapture::selectionReadBudget - std::chrono::milliseconds(1));
    EXPECT_EQ(settled, 1);
    time.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(settled, 2);
    EXPECT_FALSE(elsewhere.isReadingSelection());
    EXPECT_EQ(elsewhere.capturedSelectionAtPress(), std::nullopt);
    EXPECT_EQ(logs.count({QStringLiteral("Fast selection capture timed out after 400 ms (continuing without a selection)")}), 1);
    answers[1](selected(QStringLiteral("too late")));
    EXPECT_EQ(elsewhere.capturedSelectionAtPress(), std::nullopt);
    EXPECT_EQ(logs.count({QStringLiteral("Late selection capture dropped")}), 1);

    // A newer press replaces the read of an older one, whose waiters go with it; a reset drops
    // the read under way.
    elsewhere.captureSelectionAtPressFast(QStringLiteral("fn_control"), token);
    EXPECT_TRUE(elsewhere.whenSelectionSettles([&] { settled += 10; }));
    elsewhere.captureSelectionAtPressFast(QStringLiteral("fn_command"), token);
    // This answer belongs to the replaced read. It must not end the newer one, which is why the
    // object still reports a read under way.
    answers[2](selected(QStringLiteral("older")));
    EXPECT_TRUE(elsewhere.isReadingSelection());
    answers[3](selected(QStringLiteral("newer")));
    EXPECT_EQ(elsewhere.capturedSelectionAtPress()->text, QStringLiteral("newer"));
    EXPECT_EQ(settled, 2);
    elsewhere.captureSelectionAtPressFast(QStringLiteral("fn_control"), token);
    EXPECT_TRUE(elsewhere.whenSelectionSettles([&] { settled += 10; }));
    elsewhere.clearPressTimeCapture();
    EXPECT_FALSE(elsewhere.isReadingSelection());
    answers[4](selected(QStringLiteral("after the reset")));
    // Passes the deadline of the dropped read as well: neither its answer nor its timeout may
    // store a selection or run the waiter.
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(elsewhere.capturedSelectionAtPress(), std::nullopt);
    EXPECT_EQ(settled, 2);
}

TEST_F(PressTimeCaptureTest, FastCaptureNeverTouchesTheClipboardAndTraces)
{
    // Length 0 is a cursor without a selection, the case in which a clipboard fallback would be
    // tempting.
    ax.node(field).selection = {0, 0};
    clipboard.setText(QStringLiteral("mine"));
    // A copy shortcut would be answered with "copied", so a fallback would show both in the keys
    // sent and in the clipboard text.
    copyAnswers(QStringLiteral("copied"));
    const QUuid token = QUuid::createUuid();
    press.captureSelectionAtPressFast(QStringLiteral("fn_control"), token);
    EXPECT_EQ(press.capturedSelectionAtPress(), std::nullopt);
    EXPECT_TRUE(keys.shortcuts().empty());
    EXPECT_EQ(clipboard.text(), QStringLiteral("mine"));
    EXPECT_EQ(logs.count({QStringLiteral("[HotkeyManager] 📋 Fast selection capture (fn_control, AX-only)")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("Fast selection empty (continuing without clipboard fallback)")}), 1);
    ASSERT_EQ(traces.size(), 2);
    EXPECT_EQ(traces.at(0).event, QStringLiteral("selection_capture_start"));
    EXPECT_EQ(traces.at(0).details.value(QStringLiteral("fallback")), QStringLiteral("false"));
    EXPECT_EQ(traces.at(1).event, QStringLiteral("selection_capture_end"));
    EXPECT_EQ(traces.at(1).token, token);
    EXPECT_EQ(traces.at(1).details.value(QStringLiteral("has_selection")), QStringLiteral("0"));
    // The clock was not advanced, so the time from start to end is exactly 0.
    EXPECT_EQ(traces.at(1).details.value(QStringLiteral("elapsed_ms")), QStringLiteral("0"));

    ax.node(field).selection = {6, 5};
    press.captureSelectionSnapshotAtPress();
    EXPECT_EQ(press.capturedSelectionAtPress()->text, QStringLiteral("brave"));
    press.deferSelectionCaptureAtPress(QStringLiteral("fn_hold"));
    // The reset has to clear two separate things, the selection already captured and the press
    // still waiting to be read.
    press.clearPressTimeCapture();
    EXPECT_EQ(press.capturedSelectionAtPress(), std::nullopt);
    EXPECT_EQ(press.consumePendingDeferredSelectionCapture(), std::nullopt);
}

}  // namespace
}  // namespace ploxen
