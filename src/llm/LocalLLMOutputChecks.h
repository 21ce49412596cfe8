#pragma once

// Two tests on the output of a local generation that decide whether the run retries: whether the
// answer repeats the prompt's own labels or visible reasoning, and whether the model dropped the
// beginning of the user's text while keeping its end.

#include <QString>

namespace ploxen::LocalLLMOutputChecks {

bool containsPromptScaffoldLeak(const QString& text);

// True when the output lacks the input's first words but keeps its last ones and is much shorter.
// Spoken fillers ("um", "so", "you know", ...) and punctuation are left out of both texts first:
// a clean-up that only dropped fillers kept all the content.
bool looksLikeLeadingContentLoss(const QString& input, const QString& output);

}  // namespace ploxen::LocalLLMOutputChecks
