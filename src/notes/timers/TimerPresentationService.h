#pragma once

// Work timer and countdown presentation, as the delegate drives it: the menu entries and the
// notch pill brought up to date, the one-second refresh while a timer lives, and the alert of a
// finished countdown. The defaults present nothing.

#include <QString>

#include <optional>

namespace ploxen {

class TimerPresentationService {
public:
    virtual ~TimerPresentationService() = default;
    virtual void startWorkTimerPulseTimer() {}
    virtual void refreshWorkTimerUI() {}
    // Raises the alert of a countdown that finished since the last one announced, if any.
    virtual void presentCountdownCompletionAlert(bool /*playSound*/) {}
    virtual void hideCountdownPopup() {}
    // Forgets the finished countdown's alert; `hidePopup` fades its card out (after the current
    // call returns), `silence` stops the countdown's alarm.
    virtual void clearCountdownCompletionAlert(bool /*hidePopup*/, bool /*silence*/) {}
    // Shows again the card of a finished countdown whose alert waits for an answer (the user
    // chose it at the notch or in the menu): the alarm's own card, answerable; nothing without one.
    virtual void showPendingCountdownAlert() {}
    // The label of a finished countdown whose alert the user has not answered yet.
    virtual std::optional<QString> pendingCountdownCompletionLabel() const { return std::nullopt; }
};

}  // namespace ploxen
