#pragma once

// The running application's reminders: the in-application due alerts (the floating due-alert
// panel, with the reminder alarm) and the reminders' desktop notifications through the session
// bus's notification server, caught up after the system wakes. A due reminder also shows in the
// timer pill at the notch when the application has one.

#include "notes/ReminderService.h"

#include <QDBusConnection>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class AccountDataScope;
class DesktopReminderNotificationCenter;
class FreedesktopNotifications;
class NoteReminderManager;
class GlobalPointerMonitor;
class ReminderAuroraPopupController;
class ReminderNotchView;
class ReminderNotificationCenterClient;
class ReminderNotificationScheduler;
class Scheduler;
class SettingsStore;
class SoundManager;
class TimerNotch;
class Workspace;

class LiveReminderService final : public ReminderService {
public:
    struct Dependencies {
        SettingsStore& settings;
        AccountDataScope& accountScope;
        Scheduler& scheduler;
        SoundManager& sound;
        // Tells when the system woke from sleep.
        Workspace& workspace;
        // None: the session bus.
        std::optional<QDBusConnection> sessionBus = std::nullopt;
        // The timer pill at the notch, which shows a due reminder too; unset or answering none:
        // the panel alone shows it.
        std::function<TimerNotch*()> timerNotch = {};
        // Says words to a screen reader where no window of the reminders stays up (the pill).
        std::function<void(const QString&)> announce = {};
    };

    explicit LiveReminderService(Dependencies dependencies);
    ~LiveReminderService() override;

    void startNoteReminderManager() override;
    void startReminderNotificationScheduler() override;
    void hideReminderPopup() override;

    NoteReminderManager& dueAlerts() { return *dueAlerts_; }
    ReminderNotificationScheduler& notificationScheduler() { return *scheduler_; }
    ReminderAuroraPopupController& panel() { return *panel_; }
    // The desktop notifications' centre, which the agent's reminders are added to as well.
    ReminderNotificationCenterClient& notificationCenter();

private:
    Dependencies d_;
    std::unique_ptr<ReminderNotchView> notch_;
    std::unique_ptr<GlobalPointerMonitor> pointer_;
    std::unique_ptr<ReminderAuroraPopupController> panel_;
    std::unique_ptr<NoteReminderManager> dueAlerts_;
    std::unique_ptr<FreedesktopNotifications> notifications_;
    std::unique_ptr<DesktopReminderNotificationCenter> center_;
    std::unique_ptr<ReminderNotificationScheduler> scheduler_;
    quint64 wakeObserver_ = 0;
};

}  // namespace ploxen
