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
// the terminal device of one of its child processes (the shells it started) reads whole lines
// with echo off, as sudo, ssh and passwd set it for a password. A full-screen program turns
// line reading off as well and is no prompt. False when nothing can be read (another user's
// processes, no child with a terminal).
bool terminalReadsSecret(qint64 terminalProcess);

}  // namespace ploxen
