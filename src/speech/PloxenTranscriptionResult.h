#pragma once

#include "speech/STTTranscriptionResult.h"

#include <QString>

#include <optional>

namespace ploxen {

// One recognized transcript on its way to the completion router.
struct PloxenTranscriptionResult {
    QString text;
    std::optional<QString> language;
    int latencyMs = 0;
    bool isLocal = false;
    std::optional<QString> provider;
    std::optional<QString> model;
    std::optional<TranscriptionLatencyDiagnostics> latencyDiagnostics;
    double recordingDurationSeconds = 0;
    // What was heard where `text` holds the marks and symbols written for spoken words (see
    // STTTranscriptionResult): History keeps it as the dictation's original.
    std::optional<QString> heardText {};

    bool operator==(const PloxenTranscriptionResult&) const = default;
};

}  // namespace ploxen
