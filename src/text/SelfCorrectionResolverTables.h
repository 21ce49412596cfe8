#pragma once

// The slot rule tables of the self-correction resolver, built once and shared by its files.

#include "text/RegexReplacementRule.h"

#include <QString>

namespace ploxen::SelfCorrectionResolver {

struct SlotRuleTables {
    RegexReplacementRules canonicalEnglishIntentSlotRules;
    RegexReplacementRules canonicalGermanIntentSlotRules;
    RegexReplacementRules englishMarkerlessIntentSlotRules;
    RegexReplacementRules chainSlotRules;
};

const SlotRuleTables& slotRuleTables();

RegexReplacementRules makeEnglishIntentSlotRules(const QString& markerPattern);
RegexReplacementRules makeGermanIntentSlotRules(const QString& markerPattern);

// A word as the resolver compares words: punctuation and symbols trimmed from its ends, folded and
// lower-cased.
QString correctionToken(const QString& word);
// Whether a word opens a phrase of its own (a preposition, an article, a conjunction) rather than
// name a thing counted or corrected before it.
bool opensOwnPhrase(const QString& token);

// Corrections of a clock time or a length of time around a marker, with the first time's unit
// carried to the corrected value that names none; runs before every other slot rule.
QString applySpokenTimeCorrections(const QString& text);
// Corrections of a date that say again only its day, with the month and year said first carried to
// the corrected day; runs before every other slot rule.
QString applySpokenDateCorrections(const QString& text);
// Whether the text holds a time corrected into a time of another kind that no rule may splice
// ("in half an hour, no, 45"): the generic rule leaves such a clause as said.
bool holdsTimeCorrectionLeftAsSaid(const QString& text);

}  // namespace ploxen::SelfCorrectionResolver
