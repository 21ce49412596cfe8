#include "app/live/LiveHotkeyService.h"

#include "app/AppDelegate.h"
#include "settings/SettingsStore.h"
#include "input/HotkeyManagerDelegate.h"
#include "platform/Log.h"
#include "platform/ModifierProbe.h"
#include "diagnostics/RuntimeDiagnosticsService.h"

namespace ploxen {

LiveHotkeyService::LiveHotkeyService(Scheduler& scheduler, SettingsStore& settings, Platform platform,
                                     std::function<AppDelegateServices()> services)
    : scheduler_(scheduler)
    , settings_(settings)
    , platform_(std::move(platform))
    , services_(std::move(services))
    , deliveryQueue_(QStringLiteral("app.ploxen.hotkey.delivery"), scheduler)
    , fnSystemActionWarning_(scheduler, platform_.fnSystemActionReader)
{
    if (!platform_.listener || !platform_.modifierProbe || !platform_.workspace || !platform_.keyEventMonitor
        || !platform_.pressCapture || !platform_.accessibilityTrust || !platform_.microphone || !platform_.latencyTrace)
        qFatal("LiveHotkeyService needs every platform form");

    debugPanel_ = std::make_unique<HotkeyDebugPanel>(scheduler.clock(), *platform_.keyEventMonitor);

    AccessibilityTrust* trust = platform_.accessibilityTrust;
    HotkeyEngineServices engine;
    engine.scheduler = &scheduler;
    engine.capturedEventDeliveryQueue = &deliveryQueue_;
    engine.listener = platform_.listener;
    engine.keyEventMonitor = platform_.keyEventMonitor;
    engine.modifierProbe = platform_.modifierProbe;
    engine.workspace = platform_.workspace;
    engine.pressCapture = platform_.pressCapture;
    engine.debugEventLog = debugPanel_.get();
    engine.latencyTrace = platform_.latencyTrace;
    engine.isAccessibilityTrusted = [trust] { return trust->isTrusted(); };
    engine.updateLastKnownExternalApp = platform_.updateLastKnownExternalApp;
    engine_ = std::make_unique<HotkeyEngine>(engine);
    debugPanel_->setHotkeyManager(&engine_->manager());

    // The trigger key and bindings the user chose.
    engine_->manager().setHotkey(settings_.hotkey());
    engine_->manager().setShortcutBindings(settings_.shortcutBindings());
    hotkeyObserver_ = settings_.hotkey.observe([this](const HotkeyType& hotkey) { manager().setHotkey(hotkey); });
    // The key standing for fn, as chosen on the Keyboard page: the listener hears it and the
    // probe reads it, so a held press of the chosen key is not taken for a released one.
    if (!settings_.fnKeysymName().isEmpty())
        useFnKeysymName(settings_.fnKeysymName());
    fnKeyObserver_ = settings_.fnKeysymName.observe([this](const QString& name) { useFnKeysymName(name); });
    bindingsObserver_ =
        settings_.shortcutBindings.observe([this](const ShortcutBindings& bindings) { manager().setShortcutBindings(bindings); });

    promptGate_ = std::make_unique<PermissionPromptGate>(scheduler.clock(), *trust, *platform_.microphone);

    HotkeyHealthMonitor::Operations ops;
    ops.isRecording = [this] { return delegate_ && delegate_->state().isRecording; };
    // The chord arming lives inside the delegate; the restart that follows resets the key state.
    ops.cancelArmedChords = [this] {
        if (!delegate_)
            return;
        using Mode = CommandHotkeyLifecycleCoordinator::Mode;
        CommandHotkeyLifecycleCoordinator& chords = delegate_->commandHotkeyLifecycle();
        if (chords.hasAnyPendingStart({Mode::translate, Mode::aiCommand, Mode::agentCommand}))
            LogLine("[HotkeyManager]", QStringLiteral("🧭")).text(QStringLiteral("Armed chord start cancelled for a hotkey restart"));
        chords.cancelAll();
    };
    ops.isAccessibilityTrusted = [trust] { return trust->isTrusted(); };
    ops.inputState = [this] { return manager().inputState()(); };
    ops.isRunning = [this] { return manager().isRunning(); };
    ops.eventTapCreated = [this] { return manager().eventTapCreated()(); };
    MicrophonePermissionCoordinator* microphone = platform_.microphone;
    ops.microphoneAuthorizationStatus = [microphone] { return static_cast<int>(microphone->currentStatus()); };
    ops.restartHotkeyManager = [this] { engine_->tap().restart(); };
    ops.refreshInputState = [this, trust] { manager().refreshInputState(trust->isTrusted()); };
    ops.requestAccessibilityPermissions = [this](bool prompt, const QString& trigger) {
        promptGate_->requestAccessibilityPermissionsIfNeeded(prompt, trigger);
    };
    ops.hasCompletedOnboarding = [this] { return settings_.hasCompletedOnboarding(); };
    ops.isOnboardingPromptOwnerActive = [this] { return promptGate_->isOnboardingPromptOwnerActive(); };
    ops.showPermissionHint = [this](PermissionIssueKind issue, const std::optional<QString>& detail) { showPermissionHint(issue, detail); };
    ops.updateRuntimeHealthFile = [this](const QString& trigger) {
        if (const AppDelegateServices s = services_(); s.health)
            s.health->updateRuntimeHealthFile(trigger);
    };
    health_ = std::make_unique<HotkeyHealthMonitor>(scheduler, std::move(ops));
    delegateRelay_.health = health_.get();
    // The running listener's keys count as soon as the accessibility switch turns on (and stop
    // counting once it turns off), not at the health monitor's next look seconds later: the setup
    // tells the user right after "Grant Accessibility" that the trigger key works.
    trust->observeChanges(alive_, [this](bool trusted) {
        if (manager().isRunning())
            manager().refreshInputState(trusted);
    });
}

LiveHotkeyService::~LiveHotkeyService()
{
    // The panel logs for the manager: it lets go of it before the engine goes.
    settings_.hotkey.removeObserver(hotkeyObserver_);
    settings_.fnKeysymName.removeObserver(fnKeyObserver_);
    settings_.shortcutBindings.removeObserver(bindingsObserver_);
    debugPanel_->setHotkeyManager(nullptr);
    manager().setDelegate(nullptr);
    delegateRelay_.health = nullptr;
    health_.reset();
    engine_.reset();
}

void LiveHotkeyService::attach(AppDelegate* delegate)
{
    delegate_ = delegate;
}

void LiveHotkeyService::showPermissionHint(PermissionIssueKind issue, const std::optional<QString>& detail)
{
    if (delegate_ && delegate_->overlayWindow())
        delegate_->overlayWindow()->showPermissionHint(issue, detail);
}

void LiveHotkeyService::HealthNotingDelegate::hotkeyPressed()
{
    if (health)
        health->hotkeyPressed();
    forward(&HotkeyManagerDelegate::hotkeyPressed);
}

void LiveHotkeyService::HealthNotingDelegate::hotkeyReleased()
{
    forward(&HotkeyManagerDelegate::hotkeyReleased);
    if (health)
        health->hotkeyReleased();
}

void LiveHotkeyService::setDelegate(HotkeyManagerDelegate* delegate)
{
    delegateRelay_.target = HotkeyManagerDelegateRef(delegate);
    manager().setDelegate(delegate ? &delegateRelay_ : nullptr);
}

bool LiveHotkeyService::hasDelegate() const
{
    return delegateRelay_.target.get() != nullptr;
}

void LiveHotkeyService::setCanOverrideProcessingBlock(std::function<bool()> check)
{
    manager().setCanOverrideProcessingBlock(std::move(check));
}

void LiveHotkeyService::setProcessingOnlyWaitsForTheUser(std::function<bool()> check)
{
    manager().setProcessingOnlyWaitsForTheUser(std::move(check));
}

void LiveHotkeyService::setOnProcessingLockedAttempt(std::function<void()> handler)
{
    engine_->dispatch().onProcessingLockedAttempt = std::move(handler);
}

void LiveHotkeyService::start()
{
    engine_->tap().start();
}

void LiveHotkeyService::stop()
{
    engine_->tap().stop();
}

bool LiveHotkeyService::isRunning() const
{
    return manager().isRunning();
}

HotkeyInputState LiveHotkeyService::inputState() const
{
    return manager().inputState()();
}

void LiveHotkeyService::ensureEventTapAlive()
{
    engine_->tap().ensureEventTapAlive();
}

void LiveHotkeyService::resetState()
{
    manager().resetGestureState();
}

bool LiveHotkeyService::holdsAPress() const
{
    return manager().isHotkeyDown() || manager().isAnyChordActive();
}

bool LiveHotkeyService::holdsAChord() const
{
    return manager().isAnyChordActive() || manager().chordHoldsThePress();
}

bool LiveHotkeyService::isHotkeyDown() const
{
    return manager().isHotkeyDown();
}

bool LiveHotkeyService::isProcessing() const
{
    return manager().isProcessing();
}

void LiveHotkeyService::setProcessing(bool processing)
{
    manager().setProcessing(processing);
}

void LiveHotkeyService::enterLockedMode()
{
    engine_->dispatch().enterLockedMode();
}

void LiveHotkeyService::stopLockedRecording()
{
    engine_->dispatch().stopLockedRecording();
}

bool LiveHotkeyService::consumeNextHotkeyPressLocked(bool defaultValue)
{
    return manager().consumeNextHotkeyPressLocked(defaultValue);
}

void LiveHotkeyService::useFnKeysymName(const QString& name)
{
    platform_.listener->setFnKeysymName(name);
    platform_.modifierProbe->setFnKeysymName(name);
}

bool LiveHotkeyService::isLocked() const
{
    return manager().isLocked();
}

HotkeyType LiveHotkeyService::currentHotkey() const
{
    return manager().currentHotkey();
}

std::optional<SteadyTime> LiveHotkeyService::handledKeyEventTime() const
{
    const std::optional<double> seconds = manager().handledEventTime();
    if (!seconds)
        return std::nullopt;
    return SteadyTime(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(*seconds)));
}

bool LiveHotkeyService::isFnPhysicallyDown() const
{
    bool ok = false;
    const bool held = platform_.modifierProbe->isFnHeld(&ok);
    return ok && held;
}

void LiveHotkeyService::closeHotkeyRecoveryCircuitIfPossible(const QString& trigger)
{
    health_->closeHotkeyRecoveryCircuitIfPossible(trigger);
}

void LiveHotkeyService::updateHotkeyHealthUI(const QString& trigger)
{
    health_->updateHotkeyHealthUI(trigger);
}

void LiveHotkeyService::startAccessibilityRetryTimer()
{
    health_->startAccessibilityRetryTimer();
}

void LiveHotkeyService::evaluateHotkeyHealth(const QString& trigger)
{
    health_->evaluateHotkeyHealth(trigger);
}

void LiveHotkeyService::toggleDebugPanel()
{
    debugPanel_->toggle();
}

void LiveHotkeyService::requestAccessibilityPermissionsIfNeeded(bool prompt, const QString& trigger)
{
    promptGate_->requestAccessibilityPermissionsIfNeeded(prompt, trigger);
}

void LiveHotkeyService::requestMicrophonePermissionsIfNeeded(const QString& trigger)
{
    promptGate_->requestMicrophonePermissionsIfNeeded(trigger);
}

void LiveHotkeyService::handleOnboardingPromptOwnerActivated()
{
    promptGate_->handleOnboardingPromptOwnerActivated();
}

void LiveHotkeyService::handleOnboardingPromptOwnerDeactivated()
{
    promptGate_->handleOnboardingPromptOwnerDeactivated();
}

void LiveHotkeyService::checkFnSystemActionIfNeeded(bool when, std::function<void(const QString&)> showWarning)
{
    fnSystemActionWarning_.checkIfNeeded(when, manager().currentHotkey(), std::move(showWarning));
}

}  // namespace ploxen
