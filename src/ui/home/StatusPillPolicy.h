#pragma once

// The decisions of the home status pill and the hint line under it: the word and dot colour for
// the home page's state word, whether the pill shimmers, and what the hint says and when it
// shows. Every rule reads the state trimmed of white space and line breaks and lower-cased.

#include <QString>

namespace ploxen::StatusPillPolicy {

enum class Dot { green, cyan, red, gray };

QString normalized(const QString& appState);

// "Listening", "Planning", ... for a state the progress words know; "Processing" for
// "processing"; otherwise "Idle".
QString statusText(const QString& appState);
Dot dot(const QString& appState);
// While work is under way: "processing", "planning", "searching", "acting", "verifying" or
// "loading" (the words themselves, not their synonyms).
bool shimmers(const QString& appState);

// The line under the pill; over the pill, idle and success states invite a click on the orb.
QString hintText(const QString& appState, bool hovering);
// Shown while hovering, and always in a recording, locked, working, loading or error state.
bool showsHint(const QString& appState, bool hovering);

}  // namespace ploxen::StatusPillPolicy
