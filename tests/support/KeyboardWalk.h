#pragma once

// A keyboard user's moves over Ploxen's own windows, read as a screen reader reads them: one key at
// a person's pace, then a look at the control that has the focus as the accessibility bus gives it
// (its role, name, description and states). For the desktop tests (support/PloxenOnDesktop.h).

#include "support/PloxenOnDesktop.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace ploxen::test {

using FocusedControl = PloxenOnDesktop::OwnControl;

// The least time from one key to the next, as a person types: a key whose effect shows sooner is
// followed by a wait for the rest of it.
inline constexpr std::chrono::milliseconds kKeyPace{180};

// Presses `key` (an xdotool name: "Tab", "shift+Tab", "Return", "KP_Enter", "Down", "Menu") at a
// person's pace; false when it could not be pressed.
bool pressAtAPersonsPace(PloxenOnDesktop& desktop, const QString& key);

// Presses `key` at a person's pace and waits until the focus has moved from where it was (for
// `limit` at most): the control that has it then; none when none has it.
std::optional<FocusedControl> pressAndFollowTheFocus(PloxenOnDesktop& desktop, const QString& key,
                                                     std::chrono::milliseconds limit = std::chrono::seconds(3));

// Until a control has the focus and it stands still for a moment (a page still coming in moves it):
// that control; none when none has it within `limit`.
std::optional<FocusedControl> settledFocus(const PloxenOnDesktop& desktop, std::chrono::milliseconds limit = std::chrono::seconds(10));

// `key` until the focus is on the control named `name` with one of `roles` (any role when empty);
// that control, or none after `presses` presses.
std::optional<FocusedControl> pressUntilFocused(PloxenOnDesktop& desktop, const QString& key, const QString& name,
                                                const QStringList& roles = {}, int presses = 40);
// The same with Tab (Shift+Tab when `backwards`).
std::optional<FocusedControl> tabTo(PloxenOnDesktop& desktop, const QString& name, const QStringList& roles = {}, int presses = 40,
                                    bool backwards = false);

// The Tab chain as a keyboard user walks it from where the focus is: Tab until the focus comes
// back to the first control it reached, at most `presses` times; each stop as the bus gave it, a
// Tab after which no control had the focus as a stop with an empty role.
QList<FocusedControl> walkTabChain(PloxenOnDesktop& desktop, int presses = 60);

// "push button “Send” | page tab “Notes”" for messages.
QString describeStops(const QList<FocusedControl>& stops);

}  // namespace ploxen::test
