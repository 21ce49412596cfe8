#pragma once

#include "speech/SpeechToTextProvider.h"

namespace ploxen {

// A cloud recognizer whose requests take their configuration per call and tell the caller when
// one goes to the managed backend (the registry turns that into a route event).
class CloudTranscriptionProvider : public SpeechToTextProvider {
public:
    virtual QCoro::Task<TranscriptionOutcome> transcribe(QByteArray audioData, STTProviderConfig requestConfig,
                                                         TranscriptionProgress progress,
                                                         std::function<void()> managedRequestStarted,
                                                         CancellationToken token) = 0;
    using SpeechToTextProvider::transcribe;
};

}  // namespace ploxen
