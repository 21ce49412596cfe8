#pragma once

// How an alert card (a due reminder's, a finished countdown's) went away without one of its own
// buttons being pressed. The card tells its owner each of these; the owner decides what follows
// (a reminder left unanswered comes back; a finished countdown is over where Escape was pressed on
// the card itself, and stays pending every other way).

#include "platform/RawValues.h"

#include <QString>

#include <array>
#include <utility>

namespace ploxen {

enum class AlertCardDeparture {
    // A press of the mouse anywhere outside the card, on another of the application's windows too.
    clickOutside,
    // Escape while the card has the keyboard: the user turned to it and closed it, as its close
    // button does.
    escape,
    // Escape pressed in another application while the card shows without the keyboard, handed to
    // the card: meant for whichever of our windows came up last, not an answer to this one.
    escapeElsewhere,
    // The window manager closed it (its close action, a close request from another program).
    windowManagerClose,
    // Another of the application's panels came to the front over it.
    covered,
};

inline constexpr std::array<std::pair<AlertCardDeparture, const char*>, 5> kAlertCardDepartures{{
    {AlertCardDeparture::clickOutside, "click_outside"},
    {AlertCardDeparture::escape, "escape"},
    {AlertCardDeparture::escapeElsewhere, "escape_elsewhere"},
    {AlertCardDeparture::windowManagerClose, "window_manager_close"},
    {AlertCardDeparture::covered, "covered"},
}};

// The name the log uses.
inline QString toString(AlertCardDeparture departure) { return rawValue(kAlertCardDepartures, departure); }

}  // namespace ploxen
