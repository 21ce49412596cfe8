#pragma once

// The part of a model prompt that carries the user's text, optionally preceded by the user's own
// style preferences, fenced so that the preferences cannot pass for instructions.

#include <QString>

#include <optional>

namespace ploxen::UserInputBuilder {

QString buildUserInputBlock(const QString& text, const std::optional<QString>& customInstructions);

}  // namespace ploxen::UserInputBuilder
