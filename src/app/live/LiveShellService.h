#pragma once

// The tray item and its menu, the application's windows and the update checks, behind the
// interfaces the application delegate drives. The menu's actions reach the delegate, and its timer
// entries the countdown and the work timer. Main thread only.

#include "app/AppDelegate.h"
#include "app/AppDelegateServices.h"
#include "app/UpdateService.h"
#include "app/shell/MenuBarService.h"
#include "app/shell/WindowService.h"
#include "app/shell/AppWindowCoordinator.h"
#include "app/shell/AppWindowNavigation.h"
#include "app/shell/MenuBarController.h"
#include "app/shell/MenuBarHost.h"
#include "app/shell/WorkTimerMenu.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace ploxen {

class PillComponentPreviewWindow;
class SettingsStore;
class ResearchSummaryPanelController;
class UpdateManager;
class Workspace;

class LiveShellService final : public MenuBarService,
                               public MenuBarHost,
                               public WindowService,
                               public UpdateService,
                               public SettingsWindowDelegate,
                               public AppWindowNavigationHost {
public:
    struct Dependencies {
        Scheduler& scheduler;
        NotificationCenter& notifications;
        SettingsStore& settings;
        UpdateManager& updates;
        std::function<AppDelegateServices()> services;
        // Default to the tray icon and the QML popover and windows.
        MenuBarController::StatusItemFactory statusItemFactory = {};
        MenuBarController::PopoverFactory popoverFactory = {};
        AppWindowCoordinator::SettingsWindowFactory settingsWindowFactory = {};
        AppWindowCoordinator::MeetingWindowFactory meetingWindowFactory = {};
        // Whether onboarding holds the permission prompts.
        std::function<bool()> isOnboardingPromptOwnerActive = [] { return false; };
        // Names the frontmost application in the pill preview's badge; outlives the service.
        Workspace* workspace = nullptr;
    };

    explicit LiveShellService(Dependencies dependencies);
    ~LiveShellService() override;

    void attach(AppDelegate* delegate) { delegate_ = delegate; }
    // What "Give Feedback" opens; until set, the request is only logged.
    void setGiveFeedbackHandler(std::function<void()> handler) { giveFeedback_ = std::move(handler); }
    // What the menu's Quit asks for (a meeting recording is finished first); until set, the
    // delegate quits at once.
    void setQuitRequest(std::function<void()> request) { quitRequest_ = std::move(request); }
    // Whether an account is signed in, for the welcome hint's instruction; until set, nobody is.
    void setSignedIn(std::function<bool()> signedIn) { signedIn_ = std::move(signedIn); }
    // The main window's controller with its pages; set before the window is first made.
    void setMainWindowControllerFactory(AppWindowCoordinator::MainWindowControllerFactory factory) { mainWindow_ = std::move(factory); }

    MenuBarController& menuBarController() { return *menuBar_; }
    // Writes the tray menu's timer entries from the timers as they are now.
    void applyWorkTimerMenu();
    // Whether the main window shows now (false before it is made).
    bool isMainWindowVisible() const { return windows_ && windows_->isSettingsVisible(); }
    AppWindowCoordinator& windowCoordinator();
    AppWindowNavigation& windowNavigation();
    // The pill preview window, made the first time it is shown; none before.
    PillComponentPreviewWindow* pillComponentPreviewWindowIfMade() const { return pillPreview_.get(); }

    // MenuBarService
    void setupMenuBar() override;
    void refreshUpdateMenuItems() override;
    void setRecordingMenuItemTitle(const QString& title) override;
    void hidePillComponentPreview() override;
    void handleShowPillComponentPreview() override;
    void handleTranscriptionRetryRequested(const Notification& notification) override;
    void handleTransientProcessingInfoRequested(const Notification& notification) override;
    void handleOnboardingDidComplete() override;
    void tryPresentPendingMenuBarWelcomePopover(const QString& trigger) override;
    void dismissMenuBarWelcomePopover(bool markSeen) override;

    // MenuBarHost
    void toggleRecording() override;
    void togglePauseResumeWorkTimer() override;
    void stopWorkTimerFromMenu() override;
    void showFinishedCountdownFromMenu() override;
    void openWorkTimerFromMenu() override;
    void giveFeedback() override;
    void openAccount() override;
    void openPloxenHome() override;
    void openSettings() override;
    void quitApp() override;
    void retrySpeechModelSetup() override;
    WorkTimerMenuState workTimerMenuState() const override;
    QString releaseMenuBarText() const override;
    QString updateButtonTitle() const override;
    void refreshUpdates(UpdateRefresh kind, std::function<void()> done) override;
    void openUpdateDestination() override;
    bool isApplicationActive() const override;
    bool hasCompletedOnboarding() const override;
    // AppWindowNavigationHost (with the two above)
    void activateApplication() override;
    bool isRecording() const override;
    bool hasPendingRecordingStart() const override;
    bool isHotkeyDown() const override;
    bool isProcessingDictation() const override;
    bool hasSeenMenuBarWelcomePopover() const override;
    void setHasSeenMenuBarWelcomePopover() override;
    bool isOnboardingPromptOwnerActive() const override;
    bool isSignedIn() const override { return signedIn_ && signedIn_(); }
    void retryTranscription(const QUuid& dictationId) override;
    void showTransientProcessingInfo(const QString& text, double seconds, OverlayHintPillStyle style) override;
    bool isPillComponentPreviewEnabled() const override;
    void showPillComponentPreviewWindow() override;
    void hidePillComponentPreviewWindow() override;

    // WindowService
    void prewarmSummaryWorkspace() override;
    // Through the research summary panel, as a cancelled research closes it.
    void closeSummaryWorkspace() override;
    void setSummaryPanel(ResearchSummaryPanelController* panel) { summaryPanel_ = panel; }
    void prewarmSettingsWindowIfIdle() override;
    void prepareSettingsWindow() override;
    void openSettings(Presentation presentation) override;
    void hideSettings() override;
    void openNotes(const std::optional<QUuid>& noteId) override;
    void openAssistantChat(Presentation presentation) override;
    void scheduleStartupSettingsRevealIfAppropriate() override;
    int visibleWindowCountExcludingOverlay() const override;
    void hideApplication() override;
    bool handEscapeToWindowThatCameUp(QObject* pressedIn) override;
    // The application delegate hears when the main window closes.
    void onSettingsWindowWillClose() override;

    // UpdateService
    [[nodiscard]] std::shared_ptr<void> observeState(std::function<void()> onState) override;
    void refreshIfNeeded(bool force) override;

private:
    WorkTimerMenu::Services workTimerMenuServices();
    void refreshWorkTimerUI();

    Dependencies d_;
    ResearchSummaryPanelController* summaryPanel_ = nullptr;
    QPointer<AppDelegate> delegate_;
    WorkTimerMenu workTimerMenu_;
    std::unique_ptr<MenuBarController> menuBar_;
    std::unique_ptr<AppWindowCoordinator> windows_;
    std::unique_ptr<AppWindowNavigation> navigation_;
    std::unique_ptr<PillComponentPreviewWindow> pillPreview_;
    std::function<void()> giveFeedback_;
    std::function<void()> quitRequest_;
    std::function<bool()> signedIn_;
    AppWindowCoordinator::MainWindowControllerFactory mainWindow_;
};

}  // namespace ploxen
