#pragma once

// What the text transforms read of a spoken command before they run: whether it speaks of the
// content visible on screen ("summarize this page", "was steht hier"). Pure functions.

#include <QString>

namespace ploxen::TextTransformRequestAssembly {

bool mentionsVisibleContent(const QString& text);

}  // namespace ploxen::TextTransformRequestAssembly
