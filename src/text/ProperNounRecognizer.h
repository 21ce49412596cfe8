#pragma once

// Names of people, places and organisations that recognition wrote in lower case get capital
// initials, word by word ("new york" gives "New York"); nothing is lowered. Uses the platform's
// dominant-language recognition and name tagging.

#include "platform/LanguageRecognizer.h"
#include "platform/NameTagger.h"

#include <QString>

namespace ploxen::ProperNounRecognizer {

// An empty or blank text comes back unchanged; any other text comes back trimmed.
QString normalize(const QString& text, const LanguageRecognizer& recognizer = LanguageRecognizer::system(),
                  const NameTagger& tagger = NameTagger::system());

}  // namespace ploxen::ProperNounRecognizer
