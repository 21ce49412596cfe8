#pragma once

// What the latency recorder keeps of a recognition result: who produced it, where it ran, its own
// latency, and the route with the managed service's timings when the result names them.

#include "diagnostics/DictationLatencyTranscription.h"
#include "speech/PloxenTranscriptionResult.h"

namespace ploxen {

DictationLatencyTranscription dictationLatencyTranscription(const PloxenTranscriptionResult& result);

}  // namespace ploxen
