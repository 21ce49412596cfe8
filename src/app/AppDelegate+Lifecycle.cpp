// Activation, reopening and termination, and the few windows, menus and notifications the
// delegate reacts to.

#include "app/AppDelegate.h"
#include "app/AppDelegateCoordinators.h"
#include "dictation/completion/DictationProcessingPolicy.h"
#include "platform/Async.h"

#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "platform/Log.h"
#include "records/STTProviderType.h"
#include "agent/AgentRuntimeService.h"
#include "app/UpdateService.h"
#include "app/shell/ApplicationActivity.h"
#include "app/shell/MenuBarService.h"
#include "app/shell/WindowService.h"
#include "audio/SoundLoopService.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "dictation/RecordingCycleService.h"
#include "input/HotkeyService.h"
#include "input/capture/RunningApplicationsService.h"
#include "llm/LocalLLMWarmupService.h"
#include "llm/ManagedCloudCredentialsSource.h"
#include "notes/ReminderService.h"
#include "notes/timers/TimerPresentationService.h"
#include "speech/SpeechService.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace ploxen {

namespace {

void appDelegateLifecycleLog(const QString& emoji, const QString& text)
{
    LogLine("[Ploxen]", emoji).text(text);
}

}  // namespace

void AppDelegate::handleApplicationStateChanged(Qt::ApplicationState applicationState)
{
    if (focusIsOnAPanel())
        return;
    const bool active = applicationState == Qt::ApplicationActive;
    if (active == lastApplicationActive_)
        return;
    lastApplicationActive_ = active;
    if (active)
        appDidBecomeActive();
    else
        appDidResignActive();
}

void AppDelegate::appDidResignActive()
{
    if (state_.isRecording && !state_.isLockedRecording) {
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("App resigned active while recording - resetting state"));
        services_.hotkeys->resetState();
    }
    state_.activePloxenTextInputTarget.reset();
    state_.lastPloxenTextInputFocusAt.reset();
    services_.recordingCycle->syncPassiveInputFocusState(QStringLiteral("didResignActive"));
}

void AppDelegate::appDidBecomeActive()
{
    services_.diagnostics->bump(QStringLiteral("appDidBecomeActive"), std::nullopt, std::nullopt);
    services_.hotkeys->evaluateHotkeyHealth(QStringLiteral("didBecomeActive"));

    QPointer<AppDelegate> self(this);
    const bool onboarded = settings_.hasCompletedOnboarding();
    if (!onboarded) {
        scheduler_.schedule(Duration::zero(), [self] {
            if (self)
                self->services_.windows->scheduleStartupSettingsRevealIfAppropriate();
        });
    }
    services_.speech->updateWakeWordListeningState(QStringLiteral("didBecomeActive"));

    if (onboarded) {
        const auto cooldown = std::chrono::duration<double>(AppDelegateState::didBecomeActiveWarmupCooldown);
        if (state_.lastDidBecomeActiveWarmupAt && now() - *state_.lastDidBecomeActiveWarmupAt < cooldown) {
            services_.diagnostics->bump(QStringLiteral("appDidBecomeActive"), QStringLiteral("warmupCooldownSkipped"), std::nullopt);
        } else if (DictationProcessingPolicy::shouldPrepareLocalTranscriptionInBackground(
                       settings_.selectedProvider() == STTProvider::canonicalLocalProvider,
                       settings_.temporaryCloudTranscriptionFallback())) {
            state_.lastDidBecomeActiveWarmupAt = now();
            services_.speech->startBackgroundLocalTranscriptionPreparationIfNeeded(QStringLiteral("didBecomeActive"));
        }
    }

    services_.health->updateRuntimeHealthFile(QStringLiteral("didBecomeActive"));
    UpdateService* updates = services_.updates;
    scheduler_.schedule(Duration::zero(), [updates] { updates->refreshIfNeeded(false); });
    services_.menuBar->tryPresentPendingMenuBarWelcomePopover(QStringLiteral("didBecomeActive"));
    services_.recordingCycle->syncPassiveInputFocusState(QStringLiteral("didBecomeActive"));
    scheduler_.schedule(didBecomeActiveFocusSyncDelay, [self] {
        if (self)
            self->services_.recordingCycle->syncPassiveInputFocusState(QStringLiteral("didBecomeActiveDelayed"));
    });
}

bool AppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/)
{
    // No dock here: a launcher (or the user) starts Ploxen again, and that launch tells this one.
    appDelegateLifecycleLog(QStringLiteral("🖱️"), QStringLiteral("Opened again while running"));
    services_.windows->openSettings(WindowService::Presentation::standard);
    return false;
}

void AppDelegate::quitApp()
{
    // The application's quit runs the termination steps (aboutToQuit).
    QCoreApplication::quit();
}

void AppDelegate::toggleRecording()
{
    if (state_.isRecording) {
        services_.recordingCycle->stopRecording();
        return;
    }
    // No key is held for a recording started from the menu: it runs hands-free until the user
    // stops it, never taken for a push-to-talk whose key was let go, and its text goes where the
    // user was typing once the menu has given the focus back.
    if (overlayWindow_)
        overlayWindow_->setLockedMode(true);
    services_.recordingCycle->handleToggleRecording();
}

void AppDelegate::applicationWillTerminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    state_.recordingSessionCoordinator.cancel();
    commandHotkeyLifecycle_.cancelAll();
    services_.health->stop();
    services_.agentRuntime->stop();
    services_.hotkeys->stop();
    services_.speech->stopWakeWordListening();
    services_.localLLM->prepareForProcessTermination();
    services_.soundLoops->stopLoop(SoundLoopService::LoopOwner::countdownDue);
    services_.soundLoops->stopLoop(SoundLoopService::LoopOwner::reminderDue);
    services_.timers->hideCountdownPopup();
    services_.reminders->hideReminderPopup();
    services_.memory->performCleanup(true);
    settings_.forceSave();
    // The debug-panel monitor stays: the process is ending anyway.
    services_.recordingCycle->removeKeyMonitors();
    appDelegateLifecycleLog(QStringLiteral("👋"), QStringLiteral("Termination finished, settings saved"));
}

void AppDelegate::handleCountdownCompleted()
{
    services_.timers->presentCountdownCompletionAlert(true);
}

void AppDelegate::handleProxyAuthStateChanged()
{
    services_.health->updateRuntimeHealthFile(QStringLiteral("proxyAuthChanged"));
    // Every managed call that succeeds posts this, the agent's own model turns included. The
    // credentials are followed while the agent is off too, and the first look at them only records
    // them: a runtime is stopped only when the credentials it ran beside were replaced (a sign-out,
    // another account), never at the first model turn after the agent was switched on, which
    // would end the answer it is working on.
    const QString signature = services_.managedCloud->deviceToken().value_or(QString()) + QLatin1Char('|')
                              + services_.managedCloud->cloudSessionToken().value_or(QString());
    const std::optional<QString> previous = std::exchange(state_.lastAgentManagedCloudSignature, signature);
    if (!settings_.proModeEnabled() || !previous || *previous == signature)
        return;
    LogLine(QStringLiteral("[ploxen-agent]")).text(QStringLiteral("managed cloud credentials changed; stopping the runtime"));
    // A stopped runtime starts again on demand, then with the credentials of that moment.
    AgentRuntimeService* agent = services_.agentRuntime;
    scheduler_.schedule(Duration::zero(), [agent] { agent->stop(); });
}

void AppDelegate::settingsWindowWillClose()
{
    appDelegateLifecycleLog(QStringLiteral("🔧"), QStringLiteral("Settings window closing"));
    services_.hotkeys->resetState();
    QPointer<AppDelegate> self(this);
    scheduler_.schedule(settingsCloseCheckDelay, [self] {
        if (!self || self->services_.windows->visibleWindowCountExcludingOverlay() > 0)
            return;
        appDelegateLifecycleLog(QStringLiteral("🔧"), QStringLiteral("Deactivating app after settings window close"));
        self->services_.windows->hideApplication();
    });
}

void AppDelegate::menuWillOpen()
{
    services_.menuBar->dismissMenuBarWelcomePopover(true);
    services_.timers->refreshWorkTimerUI();
}

void AppDelegate::openPloxenHome()
{
    if (homePageURL.isValid())
        services_.applications->openURL(homePageURL);
}

bool AppDelegate::handleDebugPanelShortcut(const QKeyEvent& event)
{
    // Command+Shift+D on this platform is Ctrl+Shift+D; other modifiers may be held as well.
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (!(modifiers & Qt::ControlModifier) || !(modifiers & Qt::ShiftModifier) || event.key() != Qt::Key_D)
        return false;
    appDelegateLifecycleLog(QStringLiteral("🔍"), QStringLiteral("Debug panel shortcut triggered (Ctrl+Shift+D)"));
    services_.hotkeys->toggleDebugPanel();
    return true;
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses that reach a window of this application; a key press is delivered to the
    // window and then to its focus widget, so the window's copy is the one looked at.
    if (event->type() == QEvent::KeyPress && watched->isWindowType())
        return handleDebugPanelShortcut(*static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

void AppDelegate::processQAAutomationAgentCommand(const QString& text)
{
    const QString command = text.trimmed();
    if (command.isEmpty())
        return;
    using Mode = CommandHotkeyLifecycleCoordinator::Mode;
    if (commandHotkeyLifecycle_.hasPendingStart(Mode::agentCommand))
        LogLine("[Ploxen][AGENT_CYCLE]", QStringLiteral("🧭"))
            .text(QStringLiteral("pending_start_cancel reason=qa_automation_command"));
    commandHotkeyLifecycle_.cancelPendingStart(Mode::agentCommand);
    commandHotkeyLifecycle_.cancelReleaseStop(Mode::agentCommand);

    AgentCommandRequest request;
    request.query = command;
    QPointer<AppDelegate> self(this);
    startDetached(
        [](AgentCommandCoordinator coordinator, AgentCommandRequest request, QPointer<AppDelegate> self) -> QCoro::Task<void> {
            AgentCommandCoordinator::Callbacks callbacks;
            callbacks.isCurrent = [self] { return !self.isNull(); };
            // The same alert as a spoken command: only the user's click on it confirms a change.
            callbacks.confirm = [self](QString prompt) -> QCoro::Task<bool> {
                if (!self)
                    co_return false;
                co_return co_await self->confirmNativeToolAction(std::move(prompt));
            };
            const AgentCommandOutcome outcome = co_await coordinator.run(std::move(request), std::move(callbacks));
            LogLine("[Ploxen]", QStringLiteral("🧪"))
                .text(QStringLiteral("QA agent command ended"))
                .kv(QStringLiteral("outcome"), toString(outcome.kind()));
        }(coordinators_->agentCommandCoordinator, std::move(request), self),
        QStringLiteral("qa_agent_command"));
}

}  // namespace ploxen
