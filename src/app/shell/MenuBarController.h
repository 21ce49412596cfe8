#pragma once

#include "app/shell/MenuBarHost.h"
#include "app/shell/StatusItem.h"
#include "app/shell/StatusMenuModel.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ploxen {

// The application's life in the tray: the status item and its menu, the version and update
// entries, the one-time welcome popover and the notifications that ask for a retry, a transient
// hint or the pill preview. Main thread only.
class MenuBarController final : public QObject {
    Q_OBJECT
public:
    using StatusItemFactory = std::function<std::unique_ptr<StatusItem>()>;
    using PopoverFactory = std::function<std::unique_ptr<WelcomePopover>()>;

    static constexpr Duration kOnboardingCompletedPopoverDelay = std::chrono::milliseconds(550);
    static constexpr Duration kWaitingForOnboardingDelay = std::chrono::milliseconds(350);

    // The factories default to the tray icon and the QML popover. The resource path is where the
    // menu-bar icon is looked up.
    MenuBarController(MenuBarHost& host, Scheduler& scheduler, NotificationCenter& center,
                      StatusItemFactory statusItemFactory = {}, PopoverFactory popoverFactory = {},
                      QObject* parent = nullptr);
    ~MenuBarController() override;

    // Registers the observers of showPillComponentPreview, transcriptionRetryRequested,
    // transientProcessingInfoRequested and tuskelOnboardingDidComplete.
    void observeNotifications();

    void setupMenuBar();
    void menuBarClicked();
    void perform(StatusMenuAction action);
    void checkForUpdates();
    void refreshUpdateMenuItems();
    // The recording cycle retitles the first entry.
    void setRecordingMenuTitle(bool isRecording);
    // A meeting records through a recorder of its own: while it does, the first entry reads "Stop
    // Recording" too, and stops the meeting.
    void setMeetingRecording(bool isRecording);
    void applyWorkTimerMenuState(const WorkTimerMenuState& state);
    // The speech model's line and the icon's tooltip; kept for a menu built later.
    void applySpeechModelState(const SpeechModelMenuState& state);
    // The menu is about to open: records the popover as seen, then refreshes the work-timer entries.
    void menuWillOpen();

    void queueMenuBarWelcomePopover(const QString& trigger, Duration delay);
    void tryPresentPendingMenuBarWelcomePopover(const QString& trigger);
    WelcomePopover& ensureMenuBarWelcomePopover();
    void dismissMenuBarWelcomePopover(bool markSeen);
    void popoverDidClose();
    void handleOnboardingDidComplete();

    void handleTranscriptionRetryRequested(const Notification& notification);
    void handleTransientProcessingInfoRequested(const Notification& notification);
    void showPillComponentPreview();
    void hidePillComponentPreview();
    void handleShowPillComponentPreview();

    // State, for the delegate and tests.
    const std::optional<StatusMenuModel>& menuModel() const { return model_; }
    bool hasStatusItem() const { return statusItem_ != nullptr; }
    StatusItem* statusItem() const { return statusItem_.get(); }
    bool isWelcomePopoverPending() const { return pendingPopover_; }
    bool hasPendingWelcomePopoverWorkItem() const { return pendingPopoverWork_.isValid(); }

    // Where the menu-bar icon is looked up.
    static QString menuBarIconPath();

private:
    void cancelPendingPopoverWork();
    void renderMenu();
    void applyRecordingTitle();

    std::optional<SpeechModelMenuState> speechModel_;
    MenuBarHost& host_;
    Scheduler& scheduler_;
    NotificationCenter& center_;
    StatusItemFactory statusItemFactory_;
    PopoverFactory popoverFactory_;

    std::unique_ptr<StatusItem> statusItem_;
    std::optional<StatusMenuModel> model_;
    std::unique_ptr<WelcomePopover> popover_;
    bool dictationRecording_ = false;
    bool meetingRecording_ = false;
    bool pendingPopover_ = false;
    TimerHandle pendingPopoverWork_;
    std::vector<NotificationCenter::Token> observers_;
};

}  // namespace ploxen
