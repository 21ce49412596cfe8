#pragma once

// Text from outside (a model's answer, a feed, the screen) on its way to a place that shows or
// keeps it as written: a notification, a calendar, a prompt. The characters that act instead of
// showing go: the C0 and C1 controls but tab and line feed (a NUL ends a C string and a D-Bus
// string early, an escape starts a terminal sequence), DEL, unpaired surrogates (no UTF-8 for
// them) and the bidirectional embeddings, overrides and isolates (U+202A-U+202E, U+2066-U+2069)
// that reorder what follows them. A carriage return goes too (CR LF is one line feed). Marks
// (U+200E, U+200F) and every other character stay; a text with nothing to take out is returned
// as it is, not copied.

#include <QString>

namespace ploxen {

enum class ControlCharacterLines {
    kept,    // tab and line feed stay
    joined,  // for a one-line place: tab and every line break (also U+2028, U+2029) become a space
};

QString withoutControlCharacters(const QString& text, ControlCharacterLines lines = ControlCharacterLines::kept);

// For a name that must be shown exactly (a file's): each character the filter above would take
// out, and tab and every line break too, written as a visible escape "\uXXXX" (upper-case hex)
// instead of acting, so "a\u202Etxt.exe" shows as written. A backslash stays a backslash.
QString withControlCharactersShown(const QString& text);

}  // namespace ploxen
