#pragma once

// Work timer and countdown presentation, as the delegate drives it.

namespace ploxen {

class TimerPresentationService {
public:
    virtual ~TimerPresentationService() = default;
    virtual void startWorkTimerPulseTimer() {}
    virtual void refreshWorkTimerUI() {}
    virtual void presentCountdownCompletionAlert(bool /*playSound*/) {}
    virtual void hideCountdownPopup() {}
};

}  // namespace ploxen
