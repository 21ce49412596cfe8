#pragma once

// What the text transforms read of a spoken command before they run: whether it speaks of the
// content visible on screen ("summarize this page", "was steht hier"), and so whether the screen
// is the transform's source. Pure functions.

#include "text/ComposedTextCommandIntent.h"

#include <QString>

namespace ploxen::TextTransformRequestAssembly {

// Said with text selected, a command that points only with "this", "that" or "it" ("summarize
// this") is about the selection; one that names the screen, a window or a page is about those.
bool mentionsVisibleContent(const QString& text, bool hasSelection = false);
// A translation, summary or analysis of what is on screen works on the screen, whatever is selected.
bool shouldCaptureVisibleContent(const ComposedTextCommandIntent& intent, bool mentionsVisibleContent);

}  // namespace ploxen::TextTransformRequestAssembly
