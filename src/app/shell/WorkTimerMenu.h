#pragma once

// The status menu's timer entries over the countdown and the work timer: the titles and enabled
// states they show, and what pausing, resuming and stopping from the menu do. The countdown comes
// first, then the work timer; with neither active the entries say so and cannot be chosen. Each
// action ends with a toast of its outcome's message and a refresh of the timer presentation.
// Main thread only.

#include "app/shell/StatusMenuModel.h"
#include "platform/Date.h"

#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class CountdownTimerEngine;
class WorkTimerEngine;

class WorkTimerMenu {
public:
    struct Services {
        // The engines the application owns; either may be missing (nothing to show of it).
        std::function<CountdownTimerEngine*()> countdown;
        std::function<WorkTimerEngine*()> work;
        std::function<Date()> now;
        // The label of a finished countdown whose alert the user has not answered yet, if any.
        std::function<std::optional<QString>()> pendingCountdownAlertLabel;
        // Clears that alert and hides its popup.
        std::function<void()> clearPendingCountdownAlert;
        // Shows that alert's card again, answerable.
        std::function<void()> showPendingCountdownAlert;
        // Silences the timers' alarm (a finished countdown's; a due reminder's is the reminder's).
        std::function<void()> stopAlarms;
        std::function<void(const QString& message)> toast;
        // Redraws every timer surface (menu entries, notch pill).
        std::function<void()> refresh;
    };

    explicit WorkTimerMenu(Services services);

    WorkTimerMenuState menuState() const;
    void togglePauseResume();
    void stop();
    // The status line of a finished countdown chosen: its card, not an idle timer.
    void showFinishedCountdown();

private:
    Services s_;
};

}  // namespace ploxen
