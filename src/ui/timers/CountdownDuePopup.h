#pragma once

// The card that says a countdown has finished, as the timer presentation uses it.

#include <QString>

#include <functional>

namespace ploxen {

class CountdownDuePopup {
public:
    virtual ~CountdownDuePopup() = default;
    // Shows (or re-shows) the card for `label`, looping the alarm when `playSound`. "Stop Sound"
    // silences the alarm and then calls `onStopSound`; "Done" and the close button silence it and
    // then call `onDismiss`.
    virtual void showDueAlert(const QString& label, bool playSound, std::function<void()> onStopSound,
                              std::function<void()> onDismiss) = 0;
    // Silences the alarm and fades the card out, telling nobody; nothing when it is hidden.
    virtual void hide() = 0;
};

}  // namespace ploxen
