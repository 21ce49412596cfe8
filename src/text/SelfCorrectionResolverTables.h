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

}  // namespace ploxen::SelfCorrectionResolver
