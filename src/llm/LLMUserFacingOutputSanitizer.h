#pragma once

// What language-model answers pass before users see them, local and cloud alike: reasoning blocks,
// a leading run of visible reasoning and a code fence around the whole answer are removed, and
// `containsLeak` tells whether a text still shows reasoning or prompt labels.
//
// Ordinary text is never emptied: a numbered list counts as reasoning only when every numbered
// line is a step about the request itself ("1. Analyze the request", "2. Verify"), so a to-do list
// that starts with "Review" or "Think" stays; and prompt labels such as "Mode:" or "Done:" count
// only where they open a line, so "in dark mode: tap twice" is no leak.

#include <QString>

namespace ploxen::LLMUserFacingOutputSanitizer {

QString sanitize(const QString& text);
bool containsLeak(const QString& text);
// Whether a prompt label ("mode:", "intent:", ...) opens one of the text's lines (after white
// space, in any letter case).
bool hasLabelLine(const QString& text, const QString& lowerCaseLabel);

}  // namespace ploxen::LLMUserFacingOutputSanitizer
