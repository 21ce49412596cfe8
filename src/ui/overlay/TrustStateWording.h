#pragma once

// The seven progress words every status surface shows, and the rule that reduces a free-form
// status text from the pipelines and the agent ("thinking...", "Ploxen Loading", "researching")
// to one of them, so progress reads the same everywhere.

#include "agent/TrustStateLanguage.h"

#include <QString>

#include <optional>

namespace ploxen::TrustStateWording {

// "Listening", "Planning", "Searching", "Acting", "Verifying", "Done", "Error".
QString label(TrustStateLanguage state);
// The label and "..." (three full stops) for the five working states; the plain label for done
// and error.
QString progressLabel(TrustStateLanguage state);

// Classifies a status text: trimmed, "…" read as "...", lower-cased; an exact phrase first; with
// no exact phrase, a text of more than three words has no state; otherwise the first state whose
// fragment the text contains, where a word of a later state is not taken for a shorter word of an
// earlier state inside it ("restart" is acting, not "start"; "blocked" is error, not "lock").
std::optional<TrustStateLanguage> fromRawState(const QString& rawState);

}  // namespace ploxen::TrustStateWording
