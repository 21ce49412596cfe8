#pragma once

#include "app/shell/ShellNotifications.h"
#include "app/shell/StatusMenuModel.h"

#include <QString>
#include <QUuid>

#include <functional>

namespace ploxen {

enum class UpdateRefresh {
    ifNeeded,  // only when the last check is old enough
    forced,
};

// What the menu bar needs from the application delegate and the services it holds: the menu's
// actions, the work-timer and update state it shows, and the state that decides whether the
// welcome popover may appear.
class MenuBarHost {
public:
    virtual ~MenuBarHost() = default;

    // Menu actions.
    virtual void toggleRecording() = 0;
    virtual void togglePauseResumeWorkTimer() = 0;
    virtual void stopWorkTimerFromMenu() = 0;
    // Shows the card of the finished countdown the menu's status line tells of.
    virtual void showFinishedCountdownFromMenu() = 0;
    virtual void openWorkTimerFromMenu() = 0;
    virtual void giveFeedback() = 0;
    // Opens the account popover beside the tray icon.
    virtual void openAccount() = 0;
    virtual void openPloxenHome() = 0;
    // Opens the main window in the standard presentation.
    virtual void openSettings() = 0;
    virtual void quitApp() = 0;
    // Prepares the on-device speech model again after its setup failed.
    virtual void retrySpeechModelSetup() = 0;

    virtual WorkTimerMenuState workTimerMenuState() const = 0;

    // Release information and updates.
    virtual QString releaseMenuBarText() const = 0;
    virtual QString updateButtonTitle() const = 0;
    // Checks for updates and calls `done` on the main thread when the check has ended, whatever
    // its outcome.
    virtual void refreshUpdates(UpdateRefresh kind, std::function<void()> done) = 0;
    virtual void openUpdateDestination() = 0;

    // Welcome popover.
    virtual bool isApplicationActive() const = 0;
    virtual bool hasCompletedOnboarding() const = 0;
    virtual bool hasSeenMenuBarWelcomePopover() const = 0;
    virtual void setHasSeenMenuBarWelcomePopover() = 0;
    virtual bool isOnboardingPromptOwnerActive() const = 0;
    // Whether an account is signed in: dictation records nothing before.
    virtual bool isSignedIn() const = 0;

    // Notifications handled by the menu bar.
    virtual void retryTranscription(const QUuid& dictationId) = 0;
    virtual void showTransientProcessingInfo(const QString& text, double seconds, OverlayHintPillStyle style) = 0;
    virtual bool isPillComponentPreviewEnabled() const = 0;
    virtual void showPillComponentPreviewWindow() = 0;
    virtual void hidePillComponentPreviewWindow() = 0;
};

}  // namespace ploxen
