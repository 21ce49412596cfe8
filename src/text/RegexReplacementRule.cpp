/*
 * Applies regex replacement rows and builds the constant ones. applyRuleTable carries one text
 * from row to row: a row's gate, if set, reads a lower-cased copy, and only when it passes does
 * the pattern run, from the row's search start if it has one. Comparing string buffers first makes
 * a row without a hit cheap to recognise.
 */
#include "text/RegexReplacementRule.h"

#include "text/TextTools.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>

namespace ploxen {

// An upper-case letter or "ß" could not be found in the lowered text, and the row would silently
// never run, so such a word stops the process when the gate is built. A gate without words lets
// nothing pass.
std::function<bool(const QString&)> containsAnyOf(std::initializer_list<const char*> words)
{
    QStringList list;
    for (const char* word : words) {
        list << QString::fromUtf8(word);
        if (list.last() != list.last().toLower() || list.last().contains(QChar(0xDF)))
            qFatal("Literal gate word is not plain lower case: %s", word);
    }
    return [list](const QString& lowerText) {
        for (const QString& word : list) {
            if (TextTools::containsPhrase(lowerText, word))
                return true;
        }
        return false;
    };
}

// Lowers the text itself, unlike the gates, and does not check `words`: the caller must pass them
// in lower case.
bool mayContainAnyOf(const QString& text, const QStringList& words)
{
    const QString lower = TextTools::loweredForLiteralGates(text);
    return std::any_of(words.begin(), words.end(), [&](const QString& word) { return TextTools::containsPhrase(lower, word); });
}

namespace {

// The row's replacement from its search start on; the very text when nothing changed.
QString replaceFromSearchStart(const RegexReplacementRule& rule, const QString& text)
{
    if (!rule.searchStart)
        return rule.regex.replace(text, rule.replacement);
    const qsizetype from = rule.searchStart(text);
    if (from < 0)
        return text;
    if (from == 0)
        return rule.regex.replace(text, rule.replacement);
    // The pattern sees only the tail and takes its first character for the start of the text;
    // hence the limits on patterns that set `searchStart`.
    const QString tail = text.mid(from);
    const QString replaced = rule.regex.replace(tail, rule.replacement);
    if (replaced.constData() == tail.constData() || replaced == tail)
        return text;
    return text.left(from) + replaced;
}

}  // namespace

QString RegexReplacementRule::apply(const QString& text) const
{
    if (applies && !applies(TextTools::loweredForLiteralGates(text)))
        return text;
    return replaceFromSearchStart(*this, text);
}

QString applyRuleTable(const QString& text, const RegexReplacementRules& rules)
{
    QString result = text;
    // The gates read the lower-cased text, made again only after a row changed the text.
    QString lower;
    bool lowerIsCurrent = false;
    for (const RegexReplacementRule& rule : rules) {
        if (result.isEmpty())
            break;
        if (rule.applies) {
            if (!lowerIsCurrent) {
                lower = TextTools::loweredForLiteralGates(result);
                lowerIsCurrent = true;
            }
            if (!rule.applies(lower))
                continue;
        }
        QString next = replaceFromSearchStart(rule, result);
        // A row that found nothing hands back the very same text.
        if (next.constData() != result.constData() && next != result) {
            result = std::move(next);
            // Otherwise a later gate would test the text from before this change and could skip a
            // row that the replacement has just made matchable.
            lowerIsCurrent = false;
        }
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

// The rows get neither gate nor search start, so their patterns always run unless those fields are
// set afterwards.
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
