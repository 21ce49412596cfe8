#pragma once

// Dictation formatting rules shared by the clean-up passes: the fixed rule texts every clean-up
// prompt is assembled from, and the one rule enforced without a model. Pure; the texts are built
// once, on first use.

#include "records/DictationContextProfile.h"

#include <QString>

namespace ploxen::DictationFormattingContract {

const QString& preservationRules();
const QString& multilingualFormattingRules();
const QString& plainTextSafetyRules();
// Preservation, formatting and safety rules with the meaning-preserving line after them.
const QString& localCompactRules();
const QString& contextualCompactRules();
const QString& thoughtAwareCompactRules();
// The local compact rules, two line breaks, the profile's compact contract.
QString localContextPrompt(const DictationContextProfile& contextProfile);

// A dictated reference to a letter in a name gets quotation marks: "Das s in ulsine" gives
// "Das \"S\" in \"Ulsine\"", "the r of tarvo" gives "the \"R\" of \"Tarvo\"".
QString repairObviousLetterNameQuoteReferences(const QString& text);
// The quoted name of such a reference: trimmed, and a name without capitals gets a capital first
// letter; a name with any capital keeps its case.
QString canonicalQuotedReferenceTarget(const QString& name);

}  // namespace ploxen::DictationFormattingContract
