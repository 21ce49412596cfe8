#pragma once

// A compiled pattern with its replacement template, and the one way rule tables are applied: each
// row once, in order, every match of the row replaced on the text the previous row left.

#include "platform/Regex.h"

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

namespace ploxen {

struct RegexReplacementRule {
    Regex regex;
    // ICU template: "$1" inserts a group (empty when it did not take part); "\" escapes.
    QString replacement;

    QString apply(const QString& text) const { return regex.replace(text, replacement); }
};

using RegexReplacementRules = std::vector<RegexReplacementRule>;

// Every row once, in order; a row that finds nothing leaves the text as it was.
QString applyRuleTable(const QString& text, const RegexReplacementRules& rules);

// Builds a table of constant rows. A constant pattern that does not compile is a defect of the
// table, not an input condition: the process stops at first use.
RegexReplacementRules makeRuleTable(std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows,
                                    Regex::Options options = {});
Regex makeConstantRegex(const QString& pattern, Regex::Options options = {});

}  // namespace ploxen
