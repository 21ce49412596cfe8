#pragma once

// Dictation formatting rules shared by the clean-up passes. Pure.

#include <QString>

namespace ploxen::DictationFormattingContract {

// A dictated reference to a letter in a name gets quotation marks: "Das s in ulsine" gives
// "Das \"S\" in \"Ulsine\"", "the r of tarvo" gives "the \"R\" of \"Tarvo\"".
QString repairObviousLetterNameQuoteReferences(const QString& text);

}  // namespace ploxen::DictationFormattingContract
