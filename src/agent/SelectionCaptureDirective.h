#pragma once

#include <QString>

namespace ploxen {

// What a selection or screen capture is saved as.
enum class SelectionCaptureDirective { note, todo, remember };
QString toString(SelectionCaptureDirective value);  // "note", "todo", "remember"

}  // namespace ploxen
