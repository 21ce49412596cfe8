#pragma once

// Where a due reminder is shown inside the application: the reminder view of the notch and the
// floating due-alert panel. Main thread only; the actions handed over are called on it.

#include "notes/AlertCardDeparture.h"
#include "platform/Date.h"

#include <QString>

#include <functional>

namespace ploxen {

class ReminderNotchView {
public:
    virtual ~ReminderNotchView() = default;
    // The text, the seconds left (0 or more) and when it is due, with snooze and done.
    virtual void showReminderCompact(const QString& text, double remainingSeconds, Date dueAt, std::function<void()> onSnooze,
                                     std::function<void()> onDone) = 0;
    virtual void hideReminderCompact(bool animated) = 0;
};

class ReminderDueAlertPanel {
public:
    virtual ~ReminderDueAlertPanel() = default;
    // With `playSound`, the looping reminder alarm starts and runs until the loop is stopped.
    // `onWentAway` hears how the panel went without an answer (the alarm already stopped).
    virtual void showDueAlert(const QString& text, Date dueAt, bool playSound, std::function<void()> onDone,
                              std::function<void()> onSnooze, std::function<void()> onDismiss,
                              std::function<void(AlertCardDeparture)> onWentAway) = 0;
    // Stops the reminder alarm and closes the panel, telling nobody; nothing when none shows.
    virtual void hide() = 0;
};

}  // namespace ploxen
