#pragma once

// Where the legacy transcription manager reports (the application delegate), kept apart from the
// manager so that the delegate's header stays light.

#include "speech/PloxenTranscriptionResult.h"
#include "speech/ProviderError.h"

#include <QString>

#include <optional>

namespace ploxen {

enum class TranscriptionError { serverError, cloudError, invalidInput, noProviderAvailable, emptyResult };

class TranscriptionManagerDelegate {
public:
    virtual ~TranscriptionManagerDelegate() = default;
    virtual void transcriptionCompleted(const PloxenTranscriptionResult& result) = 0;
    // Either a TranscriptionError or the registry's error.
    virtual void transcriptionFailed(const std::optional<TranscriptionError>& error, const std::optional<SpeechError>& providerError) = 0;
    virtual void transcriptionPartialResult(const QString& text, float progress) = 0;
};

}  // namespace ploxen
