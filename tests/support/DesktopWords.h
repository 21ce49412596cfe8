#pragma once

// The words of another desktop that a user here would not understand, as they show in a text:
// its file manager (Finder), its system (Mac, macOS, System Settings), its search and dock, its
// menu bar, the notch of its screens, and the names of its keys in a key chord or a key to hold (Option, Command, Cmd, Fn+).
// Ordinary words that happen to match stay clear ("an option", "Command hints").

#include <QString>

#include <optional>

namespace ploxen::test {

// The first such word in `text`, as it is written there; none when it has none.
std::optional<QString> otherDesktopWord(const QString& text);

}  // namespace ploxen::test
