#pragma once

// How the words said after the wake phrase are read for a command: with the AI-command keys' own
// command text and detectors, so that "create a note that says ..." after the phrase is the note
// the keys would take, and a dictation stays one.

#include "speech/WakeInlineRouting.h"

namespace ploxen {

class SettingsStore;

namespace WakeInlineCommands {

// Binds the command text and the detectors of `operations`; the grammar follows the user's
// command settings as they are when it reads.
void bind(WakeInlineRouting::Operations& operations, const SettingsStore& settings);

}  // namespace WakeInlineCommands

}  // namespace ploxen
