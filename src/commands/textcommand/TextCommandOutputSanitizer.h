#pragma once

// What every text a lane returns passes before the runner accepts it: `sanitize` turns the raw
// model text into the user-facing text (reasoning, fences, translation labels and notes, echoed
// instructions, opening phrases, quotes around the whole answer removed), and `isValid` judges
// the sanitised text usable. The rules depend on the command kind, JSON mode, the source text
// and the sanitising mode (`passthrough` counts as `userFacing` here). Pure functions.

#include "commands/TextCommandRunner.h"

#include <QString>

#include <optional>

namespace ploxen::TextCommandOutputSanitizer {

QString sanitize(const QString& text, TextCommandKind kind, bool jsonMode, const std::optional<QString>& sourceText,
                 TextCommandSanitizationMode mode);
bool isValid(const QString& text, TextCommandKind kind, bool jsonMode, const std::optional<QString>& sourceText,
             TextCommandSanitizationMode mode);

// The pieces, for their own tests.
QString stripMarkdownFences(const QString& text);
std::optional<QString> extractJSONObjectIfPresent(const QString& text);
std::optional<QString> unwrapSingleQuotedPayload(const QString& text);
QString normalizeTranslateOutput(const QString& text, const std::optional<QString>& sourceText);
bool isInstructionLeakLine(const QString& line);
QString stripLeadingMetaParagraph(const QString& text);
QString normalizeContentDraftOutput(const QString& text);

}  // namespace ploxen::TextCommandOutputSanitizer
