#pragma once

// What the list formatting files share: the passes of the environment applied safely, trim sets,
// the conjunction patterns and the line polish.

#include "text/SpokenListFormatting.h"

namespace ploxen::SpokenListFormatting {

// The remainder trim set: blanks, line breaks and , . ; : -
inline constexpr char16_t kRemainderTrimSet[] = u" \t\n\r,.;:-";
// The item trim set: the remainder set with the bullet characters.
inline constexpr char16_t kItemTrimSet[] = u" \t\n\r-•·,.;:";

inline QString applyPass(const std::function<QString(const QString&)>& pass, const QString& text)
{
    return pass ? pass(text) : text;
}

const Regex& conjunctionRegex(ListLanguageFamily language);
const Regex& reportedSpeechLeadRegex();

// Trimmed; the polisher's fixed repairs (not in developer dictation mode); spacing; terminal
// punctuation; a leading capital.
QString linePolish(const QString& text, const Environment& env);

}  // namespace ploxen::SpokenListFormatting
