#pragma once

// The tray item and its menu, the welcome popover and the pill preview window, as the delegate
// drives them.

#include <QString>

namespace ploxen {

struct Notification;

class MenuBarService {
public:
    virtual ~MenuBarService() = default;
    virtual void setupMenuBar() {}
    // Retitles the version and update entries.
    virtual void refreshUpdateMenuItems() {}
    virtual void setRecordingMenuItemTitle(const QString& /*title*/) {}
    virtual void hidePillComponentPreview() {}
    virtual void handleShowPillComponentPreview() {}
    virtual void handleTranscriptionRetryRequested(const Notification& /*notification*/) {}
    virtual void handleTransientProcessingInfoRequested(const Notification& /*notification*/) {}
    virtual void handleOnboardingDidComplete() {}
    virtual void tryPresentPendingMenuBarWelcomePopover(const QString& /*trigger*/) {}
    virtual void dismissMenuBarWelcomePopover(bool /*markSeen*/) {}
};

}  // namespace ploxen
