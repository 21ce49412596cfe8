#pragma once

// How an alert card (a due reminder's, a finished countdown's) went away without one of its own
// buttons being pressed. The card tells its owner each of these; the owner decides what follows
// (a reminder left unanswered comes back, a finished countdown put away is over).

#include "platform/RawValues.h"

#include <QString>

#include <array>
#include <utility>

namespace ploxen {

enum class AlertCardDeparture {
    // A press of the mouse anywhere outside the card.
    clickOutside,
    // Escape while the card has the keyboard.
    escape,
    // The window manager closed it (its close action, a close request from another program).
    windowManagerClose,
    // Another of the application's panels came to the front over it.
    covered,
};

inline constexpr std::array<std::pair<AlertCardDeparture, const char*>, 4> kAlertCardDepartures{{
    {AlertCardDeparture::clickOutside, "click_outside"},
    {AlertCardDeparture::escape, "escape"},
    {AlertCardDeparture::windowManagerClose, "window_manager_close"},
    {AlertCardDeparture::covered, "covered"},
}};

// The name the log uses.
inline QString toString(AlertCardDeparture departure) { return rawValue(kAlertCardDepartures, departure); }

}  // namespace ploxen
