#pragma once

// The text a hint pill shows: the style's default for a blank text, the progress word for a text
// that names a trust state, and otherwise the text itself, cut to 60 user-perceived characters at
// the last white space with "…" appended.

#include "ui/overlay/OverlayHintPillStyle.h"

#include <QString>

namespace ploxen::OverlayHintPillContent {

inline constexpr int kMaximumHintCharacters = 60;

QString displayText(const QString& text, OverlayHintPillStyle style);
QString compactHint(const QString& text);
// "Processing", "Heads up", "Something went wrong", "Done".
QString defaultText(OverlayHintPillStyle style);

}  // namespace ploxen::OverlayHintPillContent
