#pragma once

// The modifier held together with Fn: Control selects the AI command, Command the translation,
// Option the agent command, Shift the meeting.

#include <QString>

#include <optional>

namespace ploxen {

enum class FnComboKind {
    control,  // "control"
    command,  // "command"
    option,  // "option"
    shift,  // "shift"
};

QString toString(FnComboKind value);
// Only the exact raw values (case-sensitive); anything else gives nothing.
std::optional<FnComboKind> fnComboKindFromString(const QString& raw);

}  // namespace ploxen
