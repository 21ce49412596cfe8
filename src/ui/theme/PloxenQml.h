#pragma once

// Makes the shared theme, visuals and controls importable in a QML engine:
//   import Ploxen.Theme      Theme (the singleton of every token), SpringValue, AccessibleChoiceList
//   import Ploxen.Visuals    the painted waveforms, orbs, borders and the pill
//   import Ploxen.Controls   the shared controls (QML files in the application's resources)
//   import Ploxen.Agent      AgentMarkdown (answer text as blocks and checked rich text)
// Every engine that loads a themed view calls `prepareEngine` once before loading.

#include <cstddef>

class QQmlEngine;

namespace ploxen::PloxenQml {

inline constexpr const char* kImportPath = "qrc:/ploxen/imports";

// Registers the C++ types and the secret fields' accessibility (once per process), puts the keyboard's
// focus handling in place for every window (ui/theme/KeyboardFocus.h), adds the
// resource import path to `engine`, gives it the still blurred shapes' pictures
// (image://ploxen-drawn-blur) and keeps its network access to the application's resources and
// local files.
void prepareEngine(QQmlEngine& engine);
// Every prepared engine still alive collects its script garbage and drops the compiled components
// no object uses now (a view loaded later compiles again, from the disk cache); gives how many
// engines were trimmed. Main thread.
std::size_t trimEngineCaches();
void registerTypes();
// The painted items of ui/visuals and ui/overlay, registered under Ploxen.Visuals.
void registerVisualTypes();

}  // namespace ploxen::PloxenQml
