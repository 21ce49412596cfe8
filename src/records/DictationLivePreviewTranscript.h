#pragma once

// What one live-preview transcription of the audio recorded so far gives back, and how it can
// fail.

#include "platform/Result.h"

#include <QString>

#include <optional>

namespace ploxen {

struct DictationLivePreviewTranscript {
    QString text;
    std::optional<QString> language;

    bool operator==(const DictationLivePreviewTranscript&) const = default;
};

// A transcription that did not give a transcript: called off (the preview stopped or the
// recogniser's task was cancelled), or failed with an error of the named type.
struct LivePreviewTranscriptionError {
    bool isCancellation = false;
    QString errorType;

    static LivePreviewTranscriptionError cancelled()
    {
        return {true, QStringLiteral("CancellationError")};
    }
    static LivePreviewTranscriptionError failed(QString errorType) { return {false, std::move(errorType)}; }
};

using LivePreviewTranscription = Result<DictationLivePreviewTranscript, LivePreviewTranscriptionError>;

}  // namespace ploxen
