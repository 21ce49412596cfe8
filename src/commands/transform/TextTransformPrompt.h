#pragma once

// The system prompt of a spoken text transform that runs as a general text command: a fixed frame
// of rule lines, each chosen by the transform kind and the wishes of the spoken command, so the
// model does what was asked and nothing more (no translation, summary, analysis or fresh draft
// unless asked; facts kept). A content draft gets writing guidance for its platform. Pure.

#include "commands/transform/TextTransformModel.h"
#include "records/RephraseTonality.h"
#include "text/ComposedTextCommandIntent.h"

#include <QString>

#include <optional>

namespace ploxen::TextTransformPrompt {

QString buildTextTransformPrompt(const ComposedTextCommandIntent& intent, const QString& rawCommandText,
                                 const std::optional<QString>& languageHint, const std::optional<RephraseTonality>& tone,
                                 bool strictRetry, const std::optional<QString>& recipientHint, TextTransformKind kind);

}  // namespace ploxen::TextTransformPrompt
