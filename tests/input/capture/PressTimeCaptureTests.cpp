#include "input/capture/PressTimeCapture.h"
#include "input/capture/SelectionCaptureFixture.h"

namespace ploxen {
namespace {

struct TraceLine {
    QString event;
    std::optional<QUuid> token;
    QMap<QString, QString> details;
};

class PressTimeCaptureTest : public test::SelectionCaptureTestBase {
public:
    PressTimeCaptureTest()
    {
        workspace.addRunningApplication(other);
        ax.node(field).selection = {6, 5};  // "brave"
    }

    RunningApplicationInfo other = test::app(QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), 300);
    QList<TraceLine> traces;
    QList<Duration> activationWaits;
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
    press.start();
    EXPECT_EQ(press.lastKnownExternalApp(), editor);  // "startup"
    workspace.userActivates(own);
    EXPECT_EQ(press.lastKnownExternalApp(), editor);  // this process is never tracked
    press.savePreviousApp();
    EXPECT_EQ(press.previousApp(), editor);
    EXPECT_EQ(logs.count({QStringLiteral("[HotkeyManager] Saved fallback previous app: Editor")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("[HotkeyManager] Tracking external app: Editor | reason=startup")}), 1);

    workspace.userActivates(other);
    EXPECT_EQ(logs.count({QStringLiteral("Tracking external app: Mail | reason=workspaceDidActivate")}), 1);
    press.savePreviousApp();
    EXPECT_EQ(press.previousApp(), other);
    EXPECT_EQ(logs.count({QStringLiteral("[HotkeyManager] Saved previous app: Mail")}), 1);

    press.stop();
    EXPECT_EQ(workspace.observerCount(), 0);
}

// The summary workspace's window is drawn by a process of the application's own, under the
// application's id: it is one of the application's windows, never a delivery target.
TEST_F(PressTimeCaptureTest, AWindowOfTheApplicationsOwnViewProcessIsNoDeliveryTarget)
{
    const RunningApplicationInfo view = test::app(SelectionCapture::ownApplicationId(), QStringLiteral("Ploxen"), 2);
    workspace.addRunningApplication(view);
    press.start();
    workspace.userActivates(view);
    EXPECT_EQ(press.lastKnownExternalApp(), editor);
    press.savePreviousApp();
    EXPECT_EQ(press.previousApp(), editor);
    EXPECT_EQ(press.preferredExternalAppForInjection(), editor);
}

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

TEST_F(PressTimeCaptureTest, DeliveryTargetSkipsApplicationsThatQuit)
{
    press.savePreviousApp();                   // editor
    workspace.userActivates(other);
    press.updateLastKnownExternalApp(other, QStringLiteral("test"));
    workspace.setFrontmost(own);
    EXPECT_EQ(press.preferredExternalAppForInjection(), editor);
    workspace.removeRunningApplication(100);
    EXPECT_EQ(press.preferredExternalAppForInjection(), other);
    workspace.removeRunningApplication(300);
    EXPECT_EQ(press.preferredExternalAppForInjection(), std::nullopt);
}

TEST_F(PressTimeCaptureTest, ActivationOnlyWhenNotAlreadyFrontmost)
{
    press.savePreviousApp();
    EXPECT_EQ(press.activatePreferredExternalApp(), editor);
    EXPECT_TRUE(workspace.activationRequests().empty());
    EXPECT_EQ(logs.count({QStringLiteral("Preferred external app already frontmost: Editor")}), 1);

    workspace.setFrontmost(own);
    EXPECT_EQ(press.activatePreferredExternalApp(), editor);
    EXPECT_EQ(workspace.activationRequests(), std::vector<qint64>{100});
    EXPECT_EQ(activationWaits, QList<Duration>{PressTimeCapture::activationSettleDelay});

    press.activatePreviousApp();
    EXPECT_EQ(workspace.activationRequests(), (std::vector<qint64>{100, 100}));
    EXPECT_EQ(logs.count({QStringLiteral("[HotkeyManager] Activating previous app: Editor")}), 1);
}

TEST_F(PressTimeCaptureTest, DeferredCaptureCollectsOnlyTheLatestPress)
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    press.setCurrentFnPillLatencyToken(first);
    press.deferSelectionCaptureAtPress(QStringLiteral("fn_hold"));
    press.setCurrentFnPillLatencyToken(second);
    press.deferSelectionCaptureAtPress(QStringLiteral("fn_tap_toggle"));
    EXPECT_TRUE(ax.textsRead.isEmpty());  // nothing read at the press

    const auto pending = press.consumePendingDeferredSelectionCapture();
    ASSERT_TRUE(pending);
    EXPECT_EQ(*pending, (PressTimeCapture::PendingCapture{QStringLiteral("fn_tap_toggle"), second}));
    EXPECT_EQ(press.consumePendingDeferredSelectionCapture(), std::nullopt);
    ASSERT_EQ(traces.size(), 2);
    EXPECT_EQ(traces.at(1).event, QStringLiteral("selection_deferred"));
    EXPECT_EQ(traces.at(1).details.value(QStringLiteral("chord")), QStringLiteral("fn_tap_toggle"));

    const auto captured = press.captureDeferredSelectionAtPress(pending->chord, pending->token);
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->text, QStringLiteral("brave"));
    ax.node(field).selection = {0, 5};
    EXPECT_EQ(press.captureDeferredSelectionAtPress(pending->chord, pending->token)->text, QStringLiteral("Hello"));
    EXPECT_EQ(press.capturedSelectionAtPress()->text, QStringLiteral("Hello"));  // kept until consumed
    EXPECT_EQ(press.consumeCapturedSelection(), QStringLiteral("Hello"));
    EXPECT_EQ(press.consumeCapturedSelectionSnapshot(), std::nullopt);
}

TEST_F(PressTimeCaptureTest, FastCaptureNeverTouchesTheClipboardAndTraces)
{
    ax.node(field).selection = {0, 0};
    clipboard.setText(QStringLiteral("mine"));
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
    EXPECT_EQ(traces.at(1).details.value(QStringLiteral("elapsed_ms")), QStringLiteral("0"));

    ax.node(field).selection = {6, 5};
    press.captureSelectionSnapshotAtPress();
    EXPECT_EQ(press.capturedSelectionAtPress()->text, QStringLiteral("brave"));
    press.deferSelectionCaptureAtPress(QStringLiteral("fn_hold"));
    press.clearPressTimeCapture();
    EXPECT_EQ(press.capturedSelectionAtPress(), std::nullopt);
    EXPECT_EQ(press.consumePendingDeferredSelectionCapture(), std::nullopt);
}

}  // namespace
}  // namespace ploxen
