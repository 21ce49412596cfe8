#pragma once

// The one object that ties the running application together: it is built by the process entry,
// lives on the main thread until the process ends, brings every long-lived service up in a fixed
// order once launching has finished, reacts to activation, reopening and termination, and answers
// the trigger-key gestures. Its state is AppDelegateState; the services around it come in through
// AppDelegateServices.

#include "app/AccountDataScope.h"
#include "app/AppDelegateServices.h"
#include "app/AppDelegateState.h"
#include "app/AppDelegateTypes.h"
#include "app/CommandHotkeyLifecycleCoordinator.h"
#include "audio/AudioEngineDelegate.h"
#include "dictation/RecordingSessionCoordinator.h"
#include "input/HotkeyManagerDelegate.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;

namespace ploxen {

class SettingsStore;

class AppDelegate : public QObject, public HotkeyManagerDelegate, public AudioEngineDelegate {
    Q_OBJECT
public:
    // Application-wide notification names declared by the start-up (each string equals its name).
    static const QString showPillComponentPreview;
    static const QString transcriptionRetryRequested;
    static const QString transientProcessingInfoRequested;
    // Posted by the cloud backend client when its managed credentials change.
    static const QString proxyAuthStateChanged;

    // Timing of the start-up.
    static constexpr Duration summaryWorkspacePrewarmDelay = std::chrono::milliseconds(1200);
    static constexpr Duration settingsWindowPrewarmDelay = std::chrono::milliseconds(2500);
    static constexpr Duration launchPromptDeferralWithIntro = std::chrono::milliseconds(4800);
    static constexpr Duration launchPromptDeferral = std::chrono::milliseconds(1200);
    static constexpr Duration notchIntroStartDelay = std::chrono::milliseconds(900);
    static constexpr Duration didBecomeActiveFocusSyncDelay = std::chrono::milliseconds(200);
    static constexpr Duration settingsCloseCheckDelay = std::chrono::milliseconds(100);
    static constexpr Duration eventTapHintInterval = std::chrono::seconds(300);

    // The product's home page, opened from the menu.
    static const QUrl homePageURL;

    struct Options {
        // The process's environment (automation switches).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The process runs under a test host: the start-up stops at once.
        bool isTestHost = false;
        // Asks the application to quit when another instance runs (posted); true then.
        std::function<bool()> shouldTerminateAsDuplicateInstance;
        // The announcement, model-cache set-up and init marker of the construction.
        std::function<void()> constructionSteps;
    };

    AppDelegate(SettingsStore& settings, AccountDataScope& accountScope, NotificationCenter& notifications,
                Scheduler& scheduler, AppDelegateServices services, Options options, QObject* parent = nullptr);
    ~AppDelegate() override;

    // --- Start-up ------------------------------------------------------------------------
    void applicationDidFinishLaunching();
    void scheduleDeferredLaunchPrompts();
    void scheduleLaunchNotchIntroIfNeeded();
    void suppressStartupVisualNoiseForUserInteraction(const QString& reason);

    // --- Activation, reopen and termination ------------------------------------------------
    void appDidResignActive();
    void appDidBecomeActive();
    // Maps the application's state changes onto becoming active and resigning active.
    void handleApplicationStateChanged(Qt::ApplicationState state);
    // A click on the launcher icon while running: opens the main window.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Runs once, at the end of the process.
    void applicationWillTerminate();
    void quitApp();
    void toggleRecording();
    void handleCountdownCompleted();
    void handleProxyAuthStateChanged();
    void settingsWindowWillClose();
    void menuWillOpen();
    void openPloxenHome();
    // The debug-panel shortcut (Ctrl+Shift+D, the platform's Command+Shift+D): true when the
    // event was the shortcut and is swallowed.
    bool handleDebugPanelShortcut(const QKeyEvent& event);

    // --- State and coordinators --------------------------------------------------------------
    const AppDelegateState& state() const { return state_; }
    AppDelegateState& mutableStateForTesting() { return state_; }
    OverlaySurface* overlayWindow() const { return overlayWindow_.get(); }
    std::optional<QUuid> currentDictationCycleID() const { return state_.currentDictationCycleID; }
    RecordingSessionCoordinator<InputMode, RecordingTriggerSource>& recordingSessionCoordinator()
    {
        return recordingSessionCoordinator_;
    }
    CommandHotkeyLifecycleCoordinator& commandHotkeyLifecycle() { return commandHotkeyLifecycle_; }
    bool isTerminated() const { return terminated_; }

    // Cancels the running transcription attempt, if any, and clears its fields.
    void cancelActiveSTTTask();
    // The research session the presentation follows (the active one, else the last begun) is
    // presented on the overlay only.
    bool isCurrentResearchLifecycleOverlayOnly() const;
    bool shouldShowResearchNotchProgress() const;

    // --- Completion flow -----------------------------------------------------------------------
    // The running application a captured text came from: the first the desktop lists with that
    // id; none for no id or an empty one (the desktop is not asked then).
    std::optional<RunningApplicationInfo> runningApplication(const std::optional<QString>& snapshotBundleIdentifier) const;

    // --- Callbacks handed to other parts -------------------------------------------------------
    // The translation target picker's selection of a recording.
    std::function<void(const QString& code)> makeTranslationTargetSelection();
    // The delayed automation dictation of `text` into `targetApp`.
    std::function<void()> makeDelayedQAAutomationDictation(const QString& text, const RunningApplicationInfo& targetApp);
    // The link action of an answer panel: opens `url` only while `lease` is current.
    std::function<void(const QUrl& url)> makeAnswerPanelLinkAction(const AccountDataLease& lease);
    // The dismissal of the countdown completion alert.
    std::function<void()> makeCountdownAlertDismissal();
    // Posts the own-input text injection on the main thread from any thread.
    void postPloxenTextInjectionOnMainThread(const QVariantMap& userInfo);
    // Age in whole seconds of `given` at `captured`, truncated toward zero; never negative.
    static qint64 healthFileAgeSeconds(const QDateTime& captured, const QDateTime& given);

    // --- Trigger-key gestures ------------------------------------------------------------------
    void hotkeyPressed() override;
    void hotkeyReleased() override;
    void hotkeyLockedStopRequested() override;
    void hotkeyDoublePressed() override;
    void hotkeyHeldLong() override;
    void hotkeyFnShiftPressed() override;
    void hotkeyFnControlPressed() override;
    void hotkeyFnControlReleased() override;
    void hotkeyFnCommandPressed() override;
    void hotkeyFnCommandReleased() override;
    void hotkeyFnOptionPressed() override;
    void hotkeyFnOptionReleased() override;
    void hotkeySystemWillSleep() override;
    void hotkeySystemDidWake() override;
    void hotkeyEventTapUnrecoverable() override;

    // --- Microphone results, handed to the recording cycle -------------------------------------
    void audioLevelUpdated(float level) override;
    void recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence& captureEvidence) override;
    void recordingFailed(const RecordingError& error) override;
    void recordingLimitWarning(int secondsRemaining) override;
    void recordingLimitReached() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Start-up steps.
    void startRuntimeHealthMonitoring();
    void createOverlayWindow(bool introExpected);
    void subscribeToSettingsAndUpdates();
    void startHotkeyCapture();
    void addNotificationObservers();
    bool canOverrideProcessingBlock() const;
    void showFnSystemActionWarning(const QString& text);
    void handleLaunchIntroHidden();
    bool launchIntroExpected() const;

    // Overlay callbacks.
    void overlayClicked();

    // Trigger-key helpers.
    void promoteActiveDictationToLockedMode();
    bool promoteActiveHotkeyRecordingToCommandMode(InputMode mode);
    void handleChordPressed(CommandHotkeyLifecycleCoordinator::Mode lifecycleMode, InputMode mode);
    void handleCommandHotkeyRelease(CommandHotkeyLifecycleCoordinator::Mode lifecycleMode, InputMode mode,
                                    const QString& cycleLogName, const QString& pendingRecordingReason);
    void cancelArmedChordStart(CommandHotkeyLifecycleCoordinator::Mode lifecycleMode, const QString& reason);
    void activateArmedCommandStart(InputMode mode);
    void postRecordingStateChanged(bool isRecording, bool isLocked);

    SteadyTime now() const { return scheduler_.clock().now(); }

    SettingsStore& settings_;
    AccountDataScope& accountScope_;
    NotificationCenter& notifications_;
    Scheduler& scheduler_;
    AppDelegateServices services_;
    Options options_;

    AppDelegateState state_;
    RecordingSessionCoordinator<InputMode, RecordingTriggerSource> recordingSessionCoordinator_{
        InputMode::dictation, RecordingTriggerSource::hotkey};
    CommandHotkeyLifecycleCoordinator commandHotkeyLifecycle_;
    AccountDataLease dictationAccountLease_;

    std::unique_ptr<OverlaySurface> overlayWindow_;
    std::vector<NotificationCenter::Token> observers_;
    std::vector<std::shared_ptr<void>> appSubscriptions_;
    std::vector<QMetaObject::Connection> applicationConnections_;
    bool debugKeyMonitorInstalled_ = false;
    bool lastApplicationActive_ = false;
    bool terminated_ = false;

    TimerHandle deferredStartupPromptWorkItem_;
    TimerHandle startupSettingsRevealWorkItem_;
    TimerHandle startupDictationReleaseGraceTask_;
};

}  // namespace ploxen
