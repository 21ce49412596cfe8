#pragma once

// A compiled pattern with its replacement template, and the one way rule tables are applied: each
// row once, in order, every match of the row replaced on the text the previous row left.

#include "platform/Regex.h"
#include "text/TextTools.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ploxen {

struct RegexReplacementRule {
    Regex regex;
    // ICU template: "$1" inserts a group (empty when it did not take part); "\" escapes.
    QString replacement;
    // A cheap test of the lower-cased text (`TextTools::loweredForLiteralGates`) that must pass before the pattern runs at all (a word
    // the pattern needs); unset, the pattern always runs. It never changes a result, only skips a
    // search that cannot match.
    std::function<bool(const QString& lowerText)> applies = {};
    // For a pattern that looks at nothing before its match (no look-behind, no \b or ^ at its
    // start): the first position where a match can begin, or -1 when none can. The search starts
    // there; the text before it is kept as it is.
    std::function<qsizetype(const QString& text)> searchStart = {};

    QString apply(const QString& text) const;
};

// A gate for `applies`: the lower-cased text contains one of the words (lower case, "ss" for "ß";
// a blank stands for any run of white space, as "\s+" in the pattern would).
std::function<bool(const QString&)> containsAnyOf(std::initializer_list<const char*> words);
// The same test for a pattern run on its own, on the text itself.
bool mayContainAnyOf(const QString& text, const QStringList& words);

using RegexReplacementRules = std::vector<RegexReplacementRule>;

// Every row once, in order; a row that finds nothing leaves the text as it was.
QString applyRuleTable(const QString& text, const RegexReplacementRules& rules);

// Builds a table of constant rows. A constant pattern that does not compile is a defect of the
// table, not an input condition: the process stops at first use.
RegexReplacementRules makeRuleTable(std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows,
                                    Regex::Options options = {});
Regex makeConstantRegex(const QString& pattern, Regex::Options options = {});

}  // namespace ploxen
