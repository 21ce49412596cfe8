/*
 * Turns spoken or rewritten text back into well-formed lists, working on plain strings and holding
 * no state but one shared set of compiled patterns. Each repair is a chain of checks that gives up
 * at the first one that fails, handing back its text untouched or, for the action list, nullopt.
 * The framing repair compares two texts: it reads the list's frame from the input, looks for that
 * frame in the output, and passes it to the ordered renderer when it is gone. The other repairs
 * look at a single text and rebuild it line by line.
 */
#include "text/SpokenListFormatting.h"

#include "text/RegexReplacementRule.h"
#include "text/SpokenListFormattingSupport.h"
#include "text/TextMetrics.h"
#include "text/TextTools.h"

#include <algorithm>

// Repairs of ordered lists after a text was cleaned or rewritten: repeated action phrases as a task
// list, the framing sentence a rewrite dropped, a task whose single item still holds a spoken
// enumeration, a task list made from a misheard time span; and the renderer of an ordered frame.

namespace ploxen::SpokenListFormatting {

namespace {

const QString kActionLead = QString::fromUtf16(
    uR"re((?:(?:wir\s+müssen)|(?:wir\s+muessen)|(?:we\s+need\s+to)|(?:i\s+need\s+to)|(?:we\s+must)|(?:i\s+must)))re");

// The fields are filled by position in repairRegexes(). They all have the same type, so a field
// moved here without moving its pattern there still compiles and silently swaps two patterns.
struct RepairRegexes {
    Regex actionItem;
    Regex taskHeadingLine;
    Regex taskHeadingInText;
    Regex numberedFragmentLine;
    Regex firstNumberedLine;
    Regex firstItemBody;
    Regex numberedThreeToNine;
    Regex spokenOrdinal;
    Regex continuation;
    Regex framingNonWordRuns;
    Regex leadLineEnd;
    Regex finalSentenceMark;
};

const RepairRegexes& repairRegexes()
{
    // Built once, on the first call. The action pattern only looks ahead at the next lead and the
    // mark before it: the next match needs that mark for its own start, so consuming it would skip
    // every second item.
    static const RepairRegexes r{
        makeConstantRegex(QStringLiteral("(?i)(?:^|[.!?:;]\\s+)") + kActionLead + QStringLiteral("\\s+(.+?)(?=(?:[.!?:;]\\s+")
                          + kActionLead + QStringLiteral("\\s+)|[.!?]\\s*$|$)")),
        makeConstantRegex(QString::fromUtf16(uR"re((?i)^(aufgaben|tasks|t[aâ]ches|tareas):$)re")),
        makeConstantRegex(QString::fromUtf16(uR"re((?im)^(aufgaben|tasks|t[aâ]ches|tareas):\s*$)re")),
        makeConstantRegex(QStringLiteral("^\\d+\\.\\s+(.+)$")),
        makeConstantRegex(QStringLiteral("(?m)^\\s*1\\.\\s+\\S")),
        makeConstantRegex(QStringLiteral("(?s)^1\\.\\s+(.+)$")),
        makeConstantRegex(QStringLiteral("(?m)^\\s*[3-9]\\.\\s+")),
        makeConstantRegex(QString::fromUtf16(
            uR"re((?i)(?:^|[\s,.;:])(?:erstens|zweitens|drittens|viertens|fünftens|fuenftens|first(?:ly|s)?|second(?:ly|s)?|swiddens?|third(?:ly|s)?|fourth(?:ly|s)?|fifth(?:ly|s)?|premi[eè]rement|deuxi[eè]mement|troisi[eè]mement|quatri[eè]mement|cinqui[eè]mement|primero|segundo|tercero|cuarto|quinto)\s*[,.:;-]*\s+)re")),
        makeConstantRegex(QStringLiteral("(?is)\\s*\\n\\s*2\\.\\s+((?:even|also|including|in|for|when|while|and|und|auch|selbst|sogar)\\b.+)$")),
        makeConstantRegex(QString::fromUtf16(uR"re([^a-z0-9äöüß\s]+)re")),
        makeConstantRegex(QStringLiteral("\\s*[.:]+\\s*$")),
        makeConstantRegex(QStringLiteral("[.!?]\\s*$")),
    };
    return r;
}

QStringList normalizedFramingTokens(const QString& text)
{
    // Folding has to come first: the pattern's class lists lower-case letters only, so a capital
    // left in the text would be replaced by a space and split its word.
    const QString folded = repairRegexes().framingNonWordRuns.replace(TextTools::folded(text), QStringLiteral(" "));
    QStringList tokens;
    for (const QString& token : TextTools::words(folded)) {
        if (token.size() >= 2)
            tokens << token;
    }
    return tokens;
}

// Looks for the framing's first four tokens, or three if there are no more, as one run in the
// candidate. "Today we must finish three things" is searched as "today we must finish", so a
// rewrite may change what follows. Framing of two tokens or fewer is never reported as found.
bool containsFramingAnchor(const QString& framing, const QString& candidate)
{
    const QStringList framingTokens = normalizedFramingTokens(framing);
    const QString candidateText = normalizedFramingTokens(candidate).join(QLatin1Char(' '));
    if (framingTokens.size() <= 2 || candidateText.isEmpty())
        return false;
    return candidateText.contains(framingTokens.mid(0, std::min<qsizetype>(4, framingTokens.size())).join(QLatin1Char(' ')));
}

}  // namespace

std::optional<QString> renderRepeatedActionItemListIfNeeded(const QString& text, const Environment& env)
{
    if (TextMetrics::countWholeRegexMatches(text, kActionLead) < 2)
        return std::nullopt;
    QStringList lines;
    for (const RegexMatch& match : repairRegexes().actionItem.allMatches(text)) {
        const QString item = cleanExplicitListItem(match.captured(1), ListLanguageFamily::unknown, env);
        if (item.isEmpty())
            continue;
        lines << QStringLiteral("- ") + linePolish(item, env);
    }
    // Counted again because the first count takes a lead anywhere, while an item needs its lead at
    // the start or after a punctuation mark, and cleaning may leave an item empty. "We must call
    // Anna. We must book a room." gives two items, "call Anna" and "book a room".
    if (lines.size() < 2)
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

QString renderOrderedDictationFrame(const OrderedListContext& context, const Environment& env)
{
    QStringList lines;
    if (context.prefix && !context.prefix->isEmpty()) {
        // A closing sentence mark becomes the colon; the check below adds one where the prefix
        // ended without a mark and avoids doubling one already there.
        QString framing = repairRegexes().finalSentenceMark.replace(linePolish(*context.prefix, env), QStringLiteral(":"));
        if (!framing.endsWith(QLatin1Char(':')))
            framing += QLatin1Char(':');
        lines << framing;
    }
    for (qsizetype k = 0; k < context.items.size(); ++k) {
        // The bridge stands on a line of its own without a number. Numbers come from the item's
        // index, so the last of three items is still "3." after it.
        if (k == context.items.size() - 1 && context.bridgeBeforeLastItem && !context.bridgeBeforeLastItem->isEmpty())
            lines << *context.bridgeBeforeLastItem;
        lines << QString::number(k + 1) + QStringLiteral(". ") + linePolish(context.items[k], env);
    }
    if (context.suffix && !context.suffix->isEmpty())
        lines << linePolish(*context.suffix, env);
    return lines.join(QLatin1Char('\n'));
}

QString repairEnumeratedDictationFraming(const QString& input, const QString& output, const Environment& env)
{
    const auto context = extractOrderedListContext(input, env);
    if (!context || !context->prefix || context->prefix->isEmpty())
        return output;
    if (!repairRegexes().firstNumberedLine.matches(output))
        return output;
    bool survives = containsFramingAnchor(*context->prefix, output);
    if (survives && context->suffix)
        survives = containsFramingAnchor(*context->suffix, output);
    // A rebuilt list takes its items from the input as well as its frame, so the rewrite's wording
    // is dropped as a whole, not merged.
    return survives ? output : renderOrderedDictationFrame(*context, env);
}

QString repairAccidentalNumberedFragmentList(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() < 3)
        return text;
    const RepairRegexes& r = repairRegexes();
    if (!r.taskHeadingLine.matches(TextTools::trimmed(lines.first())))
        return text;
    QStringList fragments;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = TextTools::trimmed(lines[i]);
        if (line.isEmpty())
            continue;
        const auto match = r.numberedFragmentLine.firstMatch(line);
        // One line without a number is enough to keep the text as it is; blank lines are skipped.
        // When all checks pass, the heading and the numbers go and the fragments are joined into
        // one line.
        if (!match)
            return text;
        fragments << match->captured(1);
    }
    if (!isKnownAccidentalMeasurementFragmentPair(fragments))
        return text;
    return fragments.join(QLatin1Char(' '));
}

QString repairNestedSpokenOrdinalList(const QString& text, const Environment& env)
{
    const RepairRegexes& r = repairRegexes();
    if (!text.contains(QLatin1Char(':')))
        return text;
    // Cheap test before the regex. Ignoring case does not ignore accents, so "tâches" and "taches"
    // are both listed.
    static const QStringList headingWords{QStringLiteral("aufgaben"), QStringLiteral("tasks"), QString::fromUtf16(u"tâches"),
                                          QStringLiteral("taches"), QStringLiteral("tareas")};
    if (std::none_of(headingWords.begin(), headingWords.end(),
                     [&](const QString& word) { return text.contains(word, Qt::CaseInsensitive); }))
        return text;
    const auto heading = r.taskHeadingInText.firstMatch(text);
    if (!heading)
        return text;
    const QString intro = TextTools::trimmed(text.left(heading->start()));
    const QString headingWord = heading->captured(1);
    const QString body = TextTools::trimmed(text.mid(heading->end()));
    const auto first = r.firstItemBody.firstMatch(body);
    if (!first)
        return text;
    const QString content = first->captured(1);
    const ListLanguageFamily language = detectedListLanguage(content);
    // The first item's body runs to the end of the text, later items included. A line numbered 3
    // to 9 therefore shows a list that already has several items, which is left alone; a "2." may
    // still be a split-off continuation.
    if (r.numberedThreeToNine.matches(content))
        return text;
    const QList<RegexMatch> ordinals = r.spokenOrdinal.allMatches(content);
    if (ordinals.size() < 3)
        return text;
    const QString lead = TextTools::trimmedOf(content.left(ordinals.first().start()), u" \t\n\r,.;:");
    if (TextMetrics::wordCount(lead) < 3)
        return text;
    const QString leadLine = capitalizeLeadingLetter(r.leadLineEnd.replace(lead, QString())) + QLatin1Char(':');
    QStringList items;
    for (qsizetype i = 0; i < ordinals.size(); ++i) {
        // An ordinal's match includes the separators around it, so the text between two matches is
        // the bare item. In "first book, second pack, third leave" the segments are "book", "pack"
        // and "leave".
        const qsizetype start = ordinals[i].end();
        const qsizetype end = i + 1 < ordinals.size() ? ordinals[i + 1].start() : content.size();
        QString segment = content.mid(start, end - start);
        // Only the last segment can reach a following "2." line. If that line opens with a
        // connecting word it is joined back: "leave", then "2. even when it rains", becomes
        // "leave, even when it rains".
        if (i == ordinals.size() - 1)
            segment = r.continuation.replace(segment, QStringLiteral(", $1"));
        const QString item = linePolish(cleanExplicitListItem(segment, language, env), env);
        // An item that cleans to nothing cancels the whole repair, so no partly rebuilt list is
        // returned.
        if (item.isEmpty())
            return text;
        items << item;
    }
    QStringList lines;
    if (!intro.isEmpty())
        lines << intro << QString();
    lines << capitalizeLeadingLetter(headingWord) + QLatin1Char(':');
    lines << QStringLiteral("1. ") + leadLine;
    // Three spaces match the width of "1. ", which places the inner numbers under the text of the
    // outer item.
    for (qsizetype k = 0; k < items.size(); ++k)
        lines << QStringLiteral("   ") + QString::number(k + 1) + QStringLiteral(". ") + items[k];
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ploxen::SpokenListFormatting
