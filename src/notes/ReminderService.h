#pragma once

// Notes and reminders, as the shell starts and hides them.

namespace ploxen {

class ReminderService {
public:
    virtual ~ReminderService() = default;
    virtual void startNoteReminderManager() {}
    virtual void startReminderNotificationScheduler() {}
    virtual void hideReminderPopup() {}
};

}  // namespace ploxen
