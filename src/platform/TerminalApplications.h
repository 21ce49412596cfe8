#pragma once

// Which applications are terminals, by application id (desktop-file id or window class, compared
// without letter case: "XTerm" and "xterm" are one terminal). A terminal hands Ctrl+C, Ctrl+V and
// the like to the program running in it (Ctrl+C interrupts that program), so a synthetic copy or
// paste there takes the terminal's own shortcut: Ctrl+Shift+C and Ctrl+Shift+V for the terminals
// of today; the classic X terminals (xterm, rxvt) have no copy key at all (a selection there is
// the primary selection) and paste the primary selection with Shift+Insert.

#include <QString>

#include <optional>

namespace ploxen {

enum class TerminalKind {
    none,              // not a terminal
    clipboardKeys,     // Ctrl+Shift+C copies, Ctrl+Shift+V pastes
    primarySelection,  // no copy key; Shift+Insert pastes the primary selection
};

TerminalKind terminalKind(const std::optional<QString>& applicationId);

// Whether a program in a terminal that process `terminalProcess` runs is reading a secret now:
// a terminal device it reads whole lines from with echo off, as sudo, ssh and passwd set it for a
// password. A full-screen program turns line reading off as well and is no prompt. The devices
// looked at are those of the terminal's shells (its child processes) and, beneath them, those of
// the layers the user works through: a program in the foreground that runs a terminal of its own
// (`script`, a `screen` attached there), and a multiplexer's server that took the terminal over
// (tmux, screen), down to the pane the terminal shows (tmux is asked which; where it cannot say,
// every pane of that server counts). False when nothing can be read (another user's processes,
// no child with a terminal).
bool terminalReadsSecret(qint64 terminalProcess);

}  // namespace ploxen
