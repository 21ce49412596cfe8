#include "text/RegexReplacementRule.h"

#include <QtGlobal>

namespace ploxen {

QString applyRuleTable(const QString& text, const RegexReplacementRules& rules)
{
    QString result = text;
    for (const RegexReplacementRule& rule : rules) {
        if (result.isEmpty())
            break;
        result = rule.apply(result);
    }
    return result;
}

Regex makeConstantRegex(const QString& pattern, Regex::Options options)
{
    Regex regex(pattern, options);
    if (!regex.isValid())
        qFatal("Constant text pattern does not compile (%s): %s", qPrintable(regex.errorString()),
               qPrintable(pattern.left(120)));
    return regex;
}

RegexReplacementRules makeRuleTable(std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows,
                                    Regex::Options options)
{
    RegexReplacementRules rules;
    rules.reserve(rows.size());
    for (const auto& [pattern, replacement] : rows)
        rules.push_back({makeConstantRegex(QString::fromUtf16(pattern), options), QString::fromUtf16(replacement)});
    return rules;
}

}  // namespace ploxen
