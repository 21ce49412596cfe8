#pragma once

// The completion router as the recording cycle hands it a transcript (the preflight's silent-loss
// decision, which the cycle also asks itself, comes with it). Without completion nothing takes the
// transcript: the cycle logs the hand-off (never the text) and ends the dictation without
// delivering anything.

#include "dictation/DictationCycle.h"
#include "dictation/completion/TranscriptionCompletionCoordinator.h"
#include "speech/PloxenTranscriptionResult.h"

namespace ploxen {

class TranscriptionCompletionService {
public:
    virtual ~TranscriptionCompletionService() = default;
    // Takes the transcript of `cycle`; from then on completion ends the cycle itself, passing each
    // of its steps through the cycle's guards. False when there is no completion to take it.
    virtual bool transcriptionCompleted(const PloxenTranscriptionResult& /*result*/, const DictationCycleContext& /*cycle*/)
    {
        return false;
    }
};

}  // namespace ploxen
