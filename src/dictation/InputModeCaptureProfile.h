#pragma once

#include "audio/AudioEngine.h"
#include "dictation/InputMode.h"

namespace ploxen {

// The capture profile a recording of `mode` starts with: the command profile for AI and agent
// commands, the dictation profile otherwise.
AudioEngine::CaptureProfile captureProfile(InputMode mode);

}  // namespace ploxen
