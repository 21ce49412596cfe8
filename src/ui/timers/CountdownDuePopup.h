#pragma once

// The card that says a countdown has finished, as the timer presentation uses it.

#include "notes/AlertCardDeparture.h"

#include <QString>

#include <functional>

namespace ploxen {

// Who brought the card up: it came by itself (the countdown finished, the application started),
// leaving the keyboard where it is; or the user chose it (at the notch, in the tray menu), and it
// comes with the keyboard.
enum class DueAlertOpening { byItself, byTheUser };

class CountdownDuePopup {
public:
    virtual ~CountdownDuePopup() = default;
    // Shows (or re-shows) the card for `label`, looping the alarm when `playSound`. "Stop Sound"
    // silences the alarm and then calls `onStopSound`; "Done" and the close button silence it and
    // then call `onDismiss`. Put away without an answer (a press elsewhere, Escape, the window
    // manager's close, another panel over it), the card silences the alarm, goes, and tells
    // `onWentAway` how.
    virtual void showDueAlert(const QString& label, bool playSound, DueAlertOpening opening, std::function<void()> onStopSound,
                              std::function<void()> onDismiss, std::function<void(AlertCardDeparture)> onWentAway) = 0;
    // Silences the alarm and fades the card out, telling nobody; nothing when it is hidden.
    virtual void hide() = 0;
};

}  // namespace ploxen
