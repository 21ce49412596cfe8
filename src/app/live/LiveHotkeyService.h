#pragma once

// The trigger-key service of the running application: the hotkey engine over the session's key
// listener, its health monitor, the debug panel, the permission prompts and the Fn system-action
// warning, behind the two interfaces the application delegate drives. Without a display the
// listener cannot be created; the engine then reports local-only capture and the application
// keeps running. Main thread only.

#include "app/AppDelegate.h"
#include "app/AppDelegateServices.h"
#include "app/shell/PermissionPromptService.h"
#include "input/HotkeyService.h"
#include "app/shell/AccessibilityTrust.h"
#include "app/shell/MicrophonePermissionCoordinator.h"
#include "app/shell/PermissionPromptGate.h"
#include "input/FnSystemAction.h"
#include "input/HotkeyDebugPanel.h"
#include "input/HotkeyEngine.h"
#include "input/HotkeyHealthMonitor.h"
#include "input/HotkeyManagerDelegate.h"
#include "platform/MainThreadSerialQueue.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace ploxen {

class AppDelegate;
class FnPillLatencyTrace;
class SettingsStore;

class LiveHotkeyService final : public HotkeyService, public PermissionPromptService {
public:
    // The platform forms it listens and probes through; none owned, all required.
    struct Platform {
        GlobalKeyListener* listener = nullptr;
        ModifierProbe* modifierProbe = nullptr;
        Workspace* workspace = nullptr;
        KeyEventMonitor* keyEventMonitor = nullptr;
        HotkeyPressCapture* pressCapture = nullptr;
        AccessibilityTrust* accessibilityTrust = nullptr;
        MicrophonePermissionCoordinator* microphone = nullptr;
        FnPillLatencyTrace* latencyTrace = nullptr;
        // Press-time capture's record of the application to paste back into.
        std::function<void(const RunningApplicationInfo&, const QString& reason)> updateLastKnownExternalApp;
        // What the desktop does with the trigger key, for the launch warning (none: it is free).
        FnSystemActionLaunchWarningCoordinator::Reader fnSystemActionReader;
    };

    LiveHotkeyService(Scheduler& scheduler, SettingsStore& settings, Platform platform,
                      std::function<AppDelegateServices()> services);
    ~LiveHotkeyService() override;

    // The delegate whose recording state and overlay the health monitor reads.
    void attach(AppDelegate* delegate);

    HotkeyEngine& engine() { return *engine_; }
    HotkeyHealthMonitor& healthMonitor() { return *health_; }
    HotkeyDebugPanel& debugPanel() { return *debugPanel_; }
    PermissionPromptGate& promptGate() { return *promptGate_; }

    // HotkeyService
    void setDelegate(HotkeyManagerDelegate* delegate) override;
    bool hasDelegate() const override;
    void setCanOverrideProcessingBlock(std::function<bool()> check) override;
    void setProcessingOnlyWaitsForTheUser(std::function<bool()> check) override;
    void setOnProcessingLockedAttempt(std::function<void()> handler) override;
    void start() override;
    void stop() override;
    bool isRunning() const override;
    HotkeyInputState inputState() const override;
    void ensureEventTapAlive() override;
    void resetState() override;
    bool holdsAPress() const override;
    bool holdsAChord() const override;
    bool isHotkeyDown() const override;
    bool isProcessing() const override;
    void setProcessing(bool processing) override;
    void enterLockedMode() override;
    void stopLockedRecording() override;
    bool consumeNextHotkeyPressLocked(bool defaultValue) override;
    bool isLocked() const override;
    HotkeyType currentHotkey() const override;
    bool isFnPhysicallyDown() const override;
    std::optional<SteadyTime> handledKeyEventTime() const override;
    void closeHotkeyRecoveryCircuitIfPossible(const QString& trigger) override;
    void updateHotkeyHealthUI(const QString& trigger) override;
    void startAccessibilityRetryTimer() override;
    void evaluateHotkeyHealth(const QString& trigger) override;
    void toggleDebugPanel() override;

    // PermissionPromptService
    void requestAccessibilityPermissionsIfNeeded(bool prompt, const QString& trigger) override;
    void requestMicrophonePermissionsIfNeeded(const QString& trigger) override;
    void handleOnboardingPromptOwnerActivated() override;
    void handleOnboardingPromptOwnerDeactivated() override;
    void checkFnSystemActionIfNeeded(bool when, std::function<void(const QString&)> showWarning) override;

private:
    // Hands the chosen Fn key to the listener and the probe alike.
    void useFnKeysymName(const QString& name);
    // Stands between the manager and the delegate so that the health monitor sees each press and
    // release: a full cycle while the recovery circuit is open closes it.
    class HealthNotingDelegate final : public HotkeyManagerDelegate {
    public:
        HotkeyManagerDelegateRef target;
        HotkeyHealthMonitor* health = nullptr;
        void hotkeyPressed() override;
        void hotkeyReleased() override;
        void hotkeyLockedStopRequested() override { forward(&HotkeyManagerDelegate::hotkeyLockedStopRequested); }
        void hotkeyDoublePressed() override { forward(&HotkeyManagerDelegate::hotkeyDoublePressed); }
        void hotkeyHeldLong() override { forward(&HotkeyManagerDelegate::hotkeyHeldLong); }
        void hotkeyFnShiftPressed() override { forward(&HotkeyManagerDelegate::hotkeyFnShiftPressed); }
        void hotkeyFnControlPressed() override { forward(&HotkeyManagerDelegate::hotkeyFnControlPressed); }
        void hotkeyFnControlReleased() override { forward(&HotkeyManagerDelegate::hotkeyFnControlReleased); }
        void hotkeyFnCommandPressed() override { forward(&HotkeyManagerDelegate::hotkeyFnCommandPressed); }
        void hotkeyFnCommandReleased() override { forward(&HotkeyManagerDelegate::hotkeyFnCommandReleased); }
        void hotkeyFnOptionPressed() override { forward(&HotkeyManagerDelegate::hotkeyFnOptionPressed); }
        void hotkeyFnOptionReleased() override { forward(&HotkeyManagerDelegate::hotkeyFnOptionReleased); }
        void hotkeySystemWillSleep() override { forward(&HotkeyManagerDelegate::hotkeySystemWillSleep); }
        void hotkeySystemDidWake() override { forward(&HotkeyManagerDelegate::hotkeySystemDidWake); }
        void hotkeyEventTapUnrecoverable() override { forward(&HotkeyManagerDelegate::hotkeyEventTapUnrecoverable); }

    private:
        void forward(HotkeyDelegateOperation operation)
        {
            if (HotkeyManagerDelegate* delegate = target.get())
                (delegate->*operation)();
        }
    };

    HotkeyManager& manager() const { return engine_->manager(); }
    void showPermissionHint(PermissionIssueKind issue, const std::optional<QString>& detail);

    Scheduler& scheduler_;
    SettingsStore& settings_;
    Platform platform_;
    std::function<AppDelegateServices()> services_;
    QPointer<AppDelegate> delegate_;

    MainThreadSerialQueue deliveryQueue_;
    std::unique_ptr<HotkeyDebugPanel> debugPanel_;
    std::unique_ptr<HotkeyEngine> engine_;
    std::unique_ptr<PermissionPromptGate> promptGate_;
    std::unique_ptr<HotkeyHealthMonitor> health_;
    FnSystemActionLaunchWarningCoordinator fnSystemActionWarning_;
    HealthNotingDelegate delegateRelay_;
    quint64 hotkeyObserver_ = 0;
    quint64 fnKeyObserver_ = 0;
    quint64 bindingsObserver_ = 0;
    // Lets the accessibility switch's observer know this service is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ploxen
