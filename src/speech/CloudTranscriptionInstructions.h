#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

// The instruction text sent beside the audio to a cloud transcription engine: natural,
// paste-ready dictation, the spoken language when known, and the user's custom vocabulary.
namespace CloudTranscriptionInstructions {

extern const QString naturalDictationPromptBase;
// Base line; a language line unless the hint is absent, blank or "auto"; a vocabulary line with
// the first 40 terms of 1 to 80 characters (after trimming) when any remain. Joined by line feeds.
QString naturalDictationPrompt(const std::optional<QString>& languageHint, const QStringList& vocabularyHints = {});

}  // namespace CloudTranscriptionInstructions

}  // namespace ploxen
