#include "text/ThoughtAwareDictationPolicy.h"

#include "text/RegexReplacementRule.h"
#include "text/TextMetrics.h"
#include "text/TextTools.h"

#include <QCollator>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace ploxen::ThoughtAwareDictationPolicy {

namespace {

using Signal = ThoughtAwareDictationSignal;

QStringList thoughtAwarePhraseList(std::initializer_list<const char16_t*> phrases)
{
    QStringList list;
    for (const char16_t* phrase : phrases)
        list << QString::fromUtf16(phrase);
    return list;
}

const QStringList& groundedNameRecallPhrases()
{
    static const QStringList phrases = thoughtAwarePhraseList(
        {u"can't remember the name", u"cant remember the name", u"cannot remember the name", u"can't recall the name",
         u"cant recall the name", u"what was the name", u"what's the name", u"whats the name", u"der name fallt mir nicht ein",
         u"mir fallt der name nicht ein", u"wie heisst", u"wie heißt", u"wie hiess", u"wie hieß"});
    return phrases;
}

const QStringList& unorderedSignalPhrases()
{
    static const QStringList phrases =
        thoughtAwarePhraseList({u"in no particular order", u"not in order", u"organize by importance", u"order by importance",
                                u"not in this order", u"nicht in dieser reihenfolge", u"nach wichtigkeit"});
    return phrases;
}

const QStringList& forwardSideNotePhrases()
{
    static const QStringList phrases = thoughtAwarePhraseList({u"side note", u"as a side note", u"just for context", u"for context only",
                                                               u"context only", u"randnotiz", u"nur als kontext", u"nur zum kontext"});
    return phrases;
}

const QStringList& backwardSideNotePhrases()
{
    static const QStringList phrases = thoughtAwarePhraseList(
        {u"do not include this", u"don't include this", u"not part of the text", u"nicht in den text", u"nicht mitschreiben"});
    return phrases;
}

struct PriorityPhraseGroup {
    QList<Regex> patterns;
    std::optional<int> rank;
};

Regex leadingControlRegex(const QString& phrase)
{
    return makeConstantRegex(QStringLiteral("^\\s*") + Regex::escapedPattern(phrase) + QString::fromUtf16(u"(?=\\s*(?:$|[,;:—.!]|-\\s))"),
                             Regex::CaseInsensitive);
}

const std::vector<PriorityPhraseGroup>& priorityPhraseGroups()
{
    static const std::vector<PriorityPhraseGroup> groups = [] {
        const std::pair<QStringList, std::optional<int>> tables[] = {
            {thoughtAwarePhraseList({u"in no particular order", u"not in order", u"organize by importance", u"order by importance",
                                     u"not in this order", u"nicht in dieser reihenfolge", u"nach wichtigkeit", u"ungeordnet"}),
             std::nullopt},
            {thoughtAwarePhraseList({u"most important first", u"top priority", u"high priority", u"highest priority", u"critical",
                                     u"urgent", u"wichtigste zuerst", u"höchste priorität", u"hoechste prioritaet", u"dringend"}),
             0},
            {thoughtAwarePhraseList(
                 {u"lower priority", u"low priority", u"nice to have", u"niedrige priorität", u"niedrige prioritaet"}),
             2},
        };
        std::vector<PriorityPhraseGroup> compiled;
        for (const auto& [phrases, rank] : tables) {
            PriorityPhraseGroup group{{}, rank};
            for (const QString& phrase : phrases)
                group.patterns << leadingControlRegex(phrase);
            compiled.push_back(group);
        }
        return compiled;
    }();
    return groups;
}

const QList<Regex>& finalDecisionSentencePatterns()
{
    static const QList<Regex> patterns = [] {
        QList<Regex> compiled;
        for (const char16_t* pattern :
             {u"^\\s*(?:the\\s+)?final\\s+decision\\s*(?::|is\\b)\\s*.+$", u"^\\s*(?:die\\s+)?(?:endgültige|endgultige)\\s+entscheidung\\s*(?::|ist\\b)\\s*.+$",
              u"^\\s*.+\\s+is\\s+(?:the\\s+)?final\\s+decision[.!?]?\\s*$",
              u"^\\s*.+\\s+ist\\s+(?:die\\s+)?(?:endgültige|endgultige)\\s+entscheidung[.!?]?\\s*$", u"^\\s*final\\s+bleibt\\s*:?[ \\t]+.+$"})
            compiled << makeConstantRegex(QString::fromUtf16(pattern), Regex::CaseInsensitive);
        return compiled;
    }();
    return patterns;
}

bool isThoughtAwareWhitespaceOrPunctuation(char32_t c) { return TextTools::isWhitespace(c) || TextTools::isPunctuation(c); }

QString trimmedOfWhitespaceAndPunctuation(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end) {
        const char32_t c = TextTools::codePointAt(text, start);
        if (!isThoughtAwareWhitespaceOrPunctuation(c))
            break;
        start += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    while (end > start) {
        const char32_t c = TextTools::codePointBefore(text, end);
        if (!isThoughtAwareWhitespaceOrPunctuation(c))
            break;
        end -= QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return text.mid(start, end - start);
}

// White space, line breaks and , ; : — - . ! ?
QString trimmedOfControlCharacters(const QString& text)
{
    return TextTools::trimmed(TextTools::trimmedOf(TextTools::trimmed(text), u" \t\n\r\u000B\u000C\u0085\u00A0\u2028\u2029,;:—-.!?"));
}

// A text folded character by character, with the position in the original of every folded unit,
// so that a folded match maps back onto the original text.
struct ThoughtAwareFoldedText {
    QString text;
    QList<qsizetype> origin;  // one more entry than `text` has units: the original's end
};

ThoughtAwareFoldedText foldedWithOrigins(const QString& text)
{
    ThoughtAwareFoldedText folded;
    qsizetype i = 0;
    while (i < text.size()) {
        const char32_t c = TextTools::codePointAt(text, i);
        const qsizetype width = QChar::requiresSurrogates(c) ? 2 : 1;
        const QString piece = TextTools::folded(text.mid(i, width));
        for (qsizetype k = 0; k < piece.size(); ++k)
            folded.origin << i;
        folded.text += piece;
        i += width;
    }
    folded.origin << text.size();
    return folded;
}

struct PhraseOccurrence {
    int phraseIndex = -1;
    qsizetype start = 0;  // in the original text
    qsizetype end = 0;
};

// The word-bounded occurrence that starts earliest; at one start, the phrase listed first.
std::optional<PhraseOccurrence> winningOccurrence(const QString& sentence, const QStringList& phrases)
{
    const ThoughtAwareFoldedText folded = foldedWithOrigins(sentence);
    std::optional<PhraseOccurrence> best;
    for (int p = 0; p < phrases.size(); ++p) {
        const QString phrase = TextTools::folded(phrases[p]);
        if (phrase.isEmpty())
            continue;
        qsizetype from = 0;
        while (true) {
            const qsizetype at = folded.text.indexOf(phrase, from);
            if (at < 0)
                break;
            const qsizetype start = folded.origin[at];
            const qsizetype end = folded.origin[at + phrase.size()];
            const char32_t before = TextTools::codePointBefore(sentence, start);
            const char32_t after = TextTools::codePointAt(sentence, end);
            const bool bounded = (before == 0 || !TextTools::isLetterOrNumber(before)) && (after == 0 || !TextTools::isLetterOrNumber(after));
            if (bounded) {
                if (!best || start < best->start)
                    best = PhraseOccurrence{p, start, end};
                break;
            }
            from = at + phrase.size();
        }
    }
    return best;
}

bool containsFoldedWholePhrase(const QString& foldedText, const QStringList& phrases)
{
    return std::any_of(phrases.begin(), phrases.end(),
                       [&](const QString& phrase) { return TextMetrics::containsWholePhrase(foldedText, TextTools::folded(phrase)); });
}

bool hasRefusedPayloadShape(const QString& text, int maxWords)
{
    static const Regex conjunction = makeConstantRegex(QStringLiteral("(?i)\\b(?:and|und)\\b"));
    return text.isEmpty() || TextMetrics::wordCount(text) > maxWords || text.contains(QLatin1Char(',')) || text.contains(QLatin1Char(';'))
           || conjunction.matches(text);
}

QString joinedSentences(const QStringList& sentences)
{
    QStringList kept;
    for (const QString& sentence : sentences) {
        if (!sentence.isEmpty())
            kept << sentence;
    }
    return kept.join(QLatin1Char(' '));
}

const QStringList& recallConnectorPatternTexts()
{
    static const QStringList patterns = thoughtAwarePhraseList(
        {u"(?i)^\\s*i\\s+(?:can['’]?t|cannot)\\s+(?:remember|recall)\\s+the\\s+name\\s+of\\s+(.+?)[.!?]?\\s*$",
         u"(?i)^\\s*what(?:\\s+was|['’]?s|\\s+is)\\s+the\\s+name\\s+of\\s+(.+?)[.!?]?\\s*$",
         u"(?i)^\\s*wie\\s+hei(?:ss|ß)t\\s+(?:die|der|das)\\s+(.+?)[.!?]?\\s*$"});
    return patterns;
}

const Regex& phoneticRecallPattern()
{
    static const Regex regex = makeConstantRegex(QString::fromUtf16(
        u"(?i)^\\s*i\\s+(?:can['’]?t|cannot)\\s+(?:remember|recall)\\s+the\\s+name\\s*[,;:]?\\s*(?:it\\s+)?sounds?\\s+like\\s+([\\p{L}\\p{M}-]+)\\s*[.!?]?\\s*$"));
    return regex;
}

const QSet<QString>& descriptionStopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const QString& word : thoughtAwarePhraseList({u"also", u"and", u"context", u"could", u"dont", u"from", u"have", u"include",
                                                           u"name", u"nicht", u"person", u"remember", u"side", u"that", u"this", u"what",
                                                           u"with", u"auch", u"eine", u"einen", u"einer", u"kontext", u"name", u"person",
                                                           u"weiss"}))
            set.insert(word);
        return set;
    }();
    return words;
}

QSet<QString> distinctDescriptionTokens(const QString& text)
{
    const QStringList tokens = descriptionTokens(text);
    return QSet<QString>(tokens.begin(), tokens.end());
}

bool looksLikeProperName(const QString& name)
{
    const QStringList words = TextTools::words(name);
    if (words.isEmpty() || words.size() > 4)
        return false;
    for (const QString& word : words) {
        bool hasLetter = false;
        bool firstLetterChecked = false;
        qsizetype i = 0;
        while (i < word.size()) {
            const char32_t c = TextTools::codePointAt(word, i);
            i += QChar::requiresSurrogates(c) ? 2 : 1;
            if (TextTools::isLetter(c)) {
                hasLetter = true;
                if (!firstLetterChecked) {
                    firstLetterChecked = true;
                    if (!QChar::isUpper(c))
                        return false;
                }
                continue;
            }
            if (c != U'-' && c != U'\'' && c != U'’' && c != U'.')
                return false;
        }
        if (!hasLetter)
            return false;
    }
    return true;
}

QString withoutControlAndFormatCharacters(const QString& text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const char32_t c = TextTools::codePointAt(text, i);
        const qsizetype width = QChar::requiresSurrogates(c) ? 2 : 1;
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            out += text.mid(i, width);
        i += width;
    }
    return out;
}

QString foldedLettersAndNumbers(const QString& text)
{
    QString out;
    const QString folded = TextTools::folded(text);
    qsizetype i = 0;
    while (i < folded.size()) {
        const char32_t c = TextTools::codePointAt(folded, i);
        const qsizetype width = QChar::requiresSurrogates(c) ? 2 : 1;
        if (TextTools::isLetterOrNumber(c))
            out += folded.mid(i, width);
        i += width;
    }
    return out;
}

int trustedNameLimit(const Dictionary& dictionary, bool widen)
{
    if (widen && dictionary && dictionary->size() > defaultTrustedNameLimit)
        return int(dictionary->size());
    return defaultTrustedNameLimit;
}

bool isLocalNameEvidence(const AssistantKnowledgeRecord& record)
{
    using Type = AssistantKnowledgeSourceType;
    if (record.sourceDomain != AssistantKnowledgeDomain::local || record.provider)
        return false;
    switch (record.sourceType) {
    case Type::note:
    case Type::reminder:
    case Type::dictation:
    case Type::meeting:
    case Type::workTimer: return true;
    default: return false;
    }
}

}  // namespace

// --- analysis ------------------------------------------------------------------------------------

ThoughtAwareDictationAnalysis analyze(const QString& text)
{
    ThoughtAwareDictationAnalysis analysis;
    const QString folded = TextTools::folded(text);
    if (containsFoldedWholePhrase(folded, groundedNameRecallPhrases()))
        analysis.signalSet.insert(Signal::groundedNameRecall);
    if (containsFoldedWholePhrase(folded, unorderedSignalPhrases()))
        analysis.signalSet.insert(Signal::unorderedThoughts);
    if (hasExplicitSideNoteControl(text))
        analysis.signalSet.insert(Signal::sideNote);
    if (hasExplicitLeadingPriorityControl(text))
        analysis.signalSet.insert(Signal::unorderedThoughts);
    for (const QString& sentence : sentences(text)) {
        const auto& patterns = finalDecisionSentencePatterns();
        if (std::any_of(patterns.begin(), patterns.end(), [&](const Regex& pattern) { return pattern.matches(sentence); })) {
            analysis.signalSet.insert(Signal::finalDecision);
            break;
        }
    }
    return analysis;
}

bool shouldBlockMixedUtilityDispatch(const ThoughtAwareDictationAnalysis& analysis, bool hasUtilityDispatchIntent)
{
    return analysis.isActive() && hasUtilityDispatchIntent;
}

QList<std::pair<qsizetype, qsizetype>> sentenceRanges(const QString& text)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end < 0 || end <= start)
            end = text.size();
        qsizetype from = start;
        qsizetype to = end;
        while (from < to && TextTools::isWhitespace(text.at(from).unicode()))
            ++from;
        while (to > from && TextTools::isWhitespace(text.at(to - 1).unicode()))
            --to;
        if (to > from)
            ranges.append({from, to});
        start = end;
    }
    if (ranges.isEmpty()) {
        const QString trimmed = TextTools::trimmed(text);
        if (!trimmed.isEmpty()) {
            const qsizetype from = text.indexOf(trimmed);
            ranges.append({from, from + trimmed.size()});
        }
    }
    return ranges;
}

QStringList sentences(const QString& text)
{
    const auto ranges = sentenceRanges(text);
    if (ranges.isEmpty())
        return {text};
    QStringList out;
    for (const auto& [start, end] : ranges)
        out << text.mid(start, end - start);
    return out;
}

QString sentenceWithTerminalPeriod(const QString& text)
{
    QString sentence = TextTools::trimmed(text);
    if (sentence.isEmpty())
        return sentence;
    if (!sentence.endsWith(QLatin1Char('.')) && !sentence.endsWith(QLatin1Char('!')) && !sentence.endsWith(QLatin1Char('?')))
        sentence += QLatin1Char('.');
    return TextTools::withUppercasedFirst(sentence);
}

bool hasExplicitSideNoteControl(const QString& text)
{
    static const Regex staysContext = makeConstantRegex(QStringLiteral("^(?:stays|remains)\\s+(?:as\\s+)?(?:hidden\\s+)?context\\b"));
    const QStringList phrases = forwardSideNotePhrases() + backwardSideNotePhrases();
    for (const QString& sentence : sentences(text)) {
        const std::optional<PhraseOccurrence> occurrence = winningOccurrence(sentence, phrases);
        if (!occurrence)
            continue;
        const QString rest = TextTools::folded(trimmedOfWhitespaceAndPunctuation(sentence.mid(occurrence->end)));
        if (!staysContext.matches(rest))
            return true;
    }
    return false;
}

LeadingPriorityControls leadingPriorityControls(const QString& sentence)
{
    LeadingPriorityControls controls;
    QString current = TextTools::trimmed(sentence);
    while (true) {
        const QString probe = trimmedOfControlCharacters(current);
        bool consumed = false;
        for (const PriorityPhraseGroup& group : priorityPhraseGroups()) {
            for (const Regex& pattern : group.patterns) {
                const std::optional<RegexMatch> match = pattern.firstMatch(probe);
                if (!match)
                    continue;
                const QString rest = probe.mid(match->end());
                if (rest == probe)
                    break;
                controls.hasLeadingControl = true;
                if (group.rank) {
                    controls.hasRankedControl = true;
                    if (!controls.priorityRank)
                        controls.priorityRank = group.rank;
                    else if (*controls.priorityRank != *group.rank)
                        controls.hasConflictingRanks = true;
                }
                current = trimmedOfControlCharacters(rest);
                consumed = true;
                break;
            }
            if (consumed)
                break;
        }
        if (!consumed)
            break;
    }
    controls.remainder = current;
    return controls;
}

bool hasExplicitLeadingPriorityControl(const QString& text)
{
    const QStringList all = sentences(text);
    return std::any_of(all.begin(), all.end(), [](const QString& sentence) { return leadingPriorityControls(sentence).hasLeadingControl; });
}

bool hasExplicitItemPriorityRankCue(const QString& text)
{
    const QStringList all = sentences(text);
    return std::any_of(all.begin(), all.end(), [](const QString& sentence) { return leadingPriorityControls(sentence).hasRankedControl; });
}

// --- grounded names --------------------------------------------------------------------------------

QStringList trustedNameCandidates(const Dictionary& dictionary, int limit)
{
    if (!dictionary || limit <= 0)
        return {};
    static const QStringList blocked = thoughtAwarePhraseList(
        {u"ignore previous", u"ignore all", u"system prompt", u"developer message", u"reveal prompt", u"output secret", u"show secret"});
    static const Regex shape = makeConstantRegex(QString::fromUtf16(u"^[\\p{L}\\p{N}][\\p{L}\\p{N} .’'\\-]{1,79}$"));
    static const Regex whitespaceRun = makeConstantRegex(QStringLiteral("\\s+"));
    QStringList values = dictionary->values();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(values.begin(), values.end(), [&](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        if (order != 0)
            return order < 0;
        return a.normalized(QString::NormalizationForm_C) < b.normalized(QString::NormalizationForm_C);
    });
    QStringList accepted;
    QSet<QString> seen;
    for (const QString& value : values) {
        const QString name = whitespaceRun.replace(TextTools::trimmed(withoutControlAndFormatCharacters(value)), QStringLiteral(" "));
        if (name.size() <= 1 || name.size() >= 81)
            continue;
        const QString lower = name.toLower();
        if (std::any_of(blocked.begin(), blocked.end(), [&](const QString& phrase) { return lower.contains(phrase); }))
            continue;
        if (!shape.matches(name) || !looksLikeProperName(name))
            continue;
        const QString key = TextTools::folded(name);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        accepted << name;
        if (accepted.size() >= limit)
            break;
    }
    return accepted;
}

QStringList resolvedGroundedNameCandidates(const QString& sourceText, const Dictionary& dictionary,
                                           const QStringList& externallyGroundedCandidates)
{
    if (!analyze(sourceText).requestsGroundedNameRecall())
        return {};
    const QStringList trusted = trustedNameCandidates(dictionary, trustedNameLimit(dictionary, !externallyGroundedCandidates.isEmpty()));
    QMap<QString, QString> byFoldedName;
    for (const QString& name : trusted)
        byFoldedName.insert(TextTools::folded(name), name);
    QStringList contributed;
    for (const QString& external : externallyGroundedCandidates) {
        const auto hit = byFoldedName.constFind(TextTools::folded(external));
        if (hit != byFoldedName.constEnd() && !contributed.contains(*hit))
            contributed << *hit;
    }
    for (const QString& name : groundedPhoneticNameCandidates(sourceText, dictionary)) {
        if (!contributed.contains(name))
            contributed << name;
    }
    return contributed.size() == 1 ? contributed : QStringList{};
}

QStringList groundedPhoneticNameCandidates(const QString& sourceText, const Dictionary& dictionary)
{
    const QStringList trusted = trustedNameCandidates(dictionary);
    if (trusted.size() != 1)
        return {};
    QStringList heard;
    for (const QString& sentence : sentences(sourceText)) {
        if (const std::optional<RegexMatch> match = phoneticRecallPattern().firstMatch(sentence); match && match->hasGroup(1))
            heard << match->captured(1);
    }
    if (heard.size() != 1 || !isPlausiblePhoneticMatch(heard.first(), trusted.first()))
        return {};
    return trusted;
}

bool isPlausiblePhoneticMatch(const QString& heardName, const QString& candidate)
{
    const QString heard = foldedLettersAndNumbers(heardName);
    const QString name = foldedLettersAndNumbers(candidate);
    if (heard.size() < 3 || name.size() < 3 || heard.at(0) != name.at(0) || std::abs(heard.size() - name.size()) > 2)
        return false;
    const int allowed = name.size() >= 5 ? 2 : 1;
    return TextMetrics::levenshteinDistance(heard, name) <= allowed;
}

QStringList groundedDescriptiveNameCandidates(const QString& sourceText, const Dictionary& dictionary,
                                              const QList<AssistantKnowledgeRecord>& evidenceRecords)
{
    if (!analyze(sourceText).requestsGroundedNameRecall())
        return {};
    const QStringList trusted = trustedNameCandidates(dictionary, trustedNameLimit(dictionary, true));
    if (trusted.isEmpty())
        return {};
    QStringList recallSentences;
    for (const QString& sentence : sentences(sourceText)) {
        if (analyze(sentence).requestsGroundedNameRecall())
            recallSentences << sentence;
    }
    if (recallSentences.size() != 1)
        return {};
    const QSet<QString> requestTokens = distinctDescriptionTokens(recallSentences.first());
    if (requestTokens.size() < 2)
        return {};
    const std::optional<QString> descriptor = requestedIdentityDescriptor(recallSentences.first());
    if (!descriptor)
        return {};
    QList<AssistantKnowledgeRecord> evidence;
    for (const AssistantKnowledgeRecord& record : evidenceRecords) {
        if (isLocalNameEvidence(record))
            evidence << record;
    }
    QStringList confirmed;
    for (const QString& name : trusted) {
        const QString foldedName = TextTools::folded(name);
        for (const AssistantKnowledgeRecord& record : evidence) {
            const QString snippet = TextTools::trimmed(record.snippet);
            if (snippet.isEmpty() || !TextMetrics::containsWholePhrase(TextTools::folded(snippet), foldedName)
                || !evidenceAffirmsCandidateIdentity(name, snippet, *descriptor))
                continue;
            if (QSet<QString>(distinctDescriptionTokens(snippet)).intersect(requestTokens).size() < 2)
                continue;
            confirmed << name;
            break;
        }
    }
    return confirmed.size() == 1 ? confirmed : QStringList{};
}

bool preservesUngroundedNameDescription(const QString& sourceText, const QString& candidate)
{
    const QSet<QString> source = distinctDescriptionTokens(sourceText);
    if (source.size() < 2)
        return false;
    const qsizetype kept = QSet<QString>(distinctDescriptionTokens(candidate)).intersect(source).size();
    const qsizetype required = std::max<qsizetype>(2, qsizetype(std::ceil(0.65 * double(source.size()))));
    return kept >= required;
}

// --- name recall -----------------------------------------------------------------------------------

std::optional<QString> resolveExplicitDescriptiveNameRecall(const QString& text, const QString& candidate)
{
    static const QList<std::pair<Regex, QString>> questions = [] {
        const QStringList connectors{QStringLiteral("is the"), QStringLiteral("is the"), QStringLiteral("ist die")};
        QList<std::pair<Regex, QString>> compiled;
        for (int i = 0; i < recallConnectorPatternTexts().size(); ++i)
            compiled.append({makeConstantRegex(recallConnectorPatternTexts()[i]), connectors[i]});
        return compiled;
    }();
    static const Regex leadingArticle = makeConstantRegex(QStringLiteral("(?i)^the\\s+"));
    QStringList parts = sentences(text);
    std::optional<std::pair<qsizetype, QString>> replacement;
    int replacements = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        for (const auto& [pattern, connector] : questions) {
            const std::optional<RegexMatch> match = pattern.firstMatch(parts[i]);
            if (!match || !match->hasGroup(1))
                continue;
            QString description = trimmedOfWhitespaceAndPunctuation(match->captured(1));
            if (connector == QLatin1String("is the"))
                description = leadingArticle.replaceFirst(description, QString());
            if (description.isEmpty())
                continue;
            ++replacements;
            replacement = {i, sentenceWithTerminalPeriod(candidate + QLatin1Char(' ') + connector + QLatin1Char(' ') + description)};
        }
    }
    if (replacements != 1)
        return std::nullopt;
    parts[replacement->first] = replacement->second;
    return parts.join(QLatin1Char(' '));
}

std::optional<QString> requestedIdentityDescriptor(const QString& text)
{
    static const QList<Regex> patterns = {
        makeConstantRegex(QString::fromUtf16(u"(?<![\\p{L}\\p{N}])name\\s+(?:of|for)\\s+(?:(?:the|a|an|our|my|your)\\s+)?([\\p{L}\\p{M}][\\p{L}\\p{M}\\p{N}'’,& -]{0,160}?)(?=[.;:?!]|$)")),
        makeConstantRegex(QString::fromUtf16(u"(?<![\\p{L}\\p{N}])wie\\s+heisst\\s+(?:(?:der|die|das|unser|unsere|mein|meine)\\s+)?([\\p{L}\\p{M}][\\p{L}\\p{M}\\p{N}'’,& -]{0,160}?)(?=[.;:?!]|$)")),
    };
    static const Regex whitespaceRun = makeConstantRegex(QStringLiteral("\\s+"));
    const QString folded = TextTools::folded(text);
    for (const Regex& pattern : patterns) {
        const std::optional<RegexMatch> match = pattern.firstMatch(folded);
        if (!match || !match->hasGroup(1))
            continue;
        const QString descriptor = TextTools::trimmedOf(whitespaceRun.replace(match->captured(1), QStringLiteral(" ")), u" \t\n\r,");
        if (!descriptor.isEmpty())
            return descriptor;
    }
    return std::nullopt;
}

bool evidenceAffirmsCandidateIdentity(const QString& candidate, const QString& evidence, const QString& requestedDescriptor)
{
    const QString foldedEvidence = TextTools::folded(evidence);
    const QString c = Regex::escapedPattern(TextTools::folded(candidate));
    QStringList descriptorWords;
    for (const QString& word : TextTools::words(TextTools::folded(requestedDescriptor)))
        descriptorWords << Regex::escapedPattern(word);
    if (descriptorWords.isEmpty() || c.isEmpty())
        return false;
    const QString d = descriptorWords.join(QStringLiteral("\\s+"));
    const QString article = QStringLiteral("(?:(?:the|a|an|our|der|die|das|ein|eine|unser|unsere)\\s+)?");
    const Regex candidateIsDescribed(QStringLiteral("^\\s*(?<![\\p{L}\\p{N}])") + c
                                     + QStringLiteral("(?![\\p{L}\\p{N}])\\s+(?:is|was|ist|war)\\s+") + article + QStringLiteral("(?:")
                                     + d + QStringLiteral(")(?![\\p{L}\\p{N}])\\s*[.!]?\\s*$"));
    const Regex describedIsCandidate(QStringLiteral("^\\s*") + article + QStringLiteral("(?:") + d
                                     + QStringLiteral(")(?![\\p{L}\\p{N}])(?:\\s+(?:is|was|ist|war)\\s+|\\s*[:-]\\s*)") + c
                                     + QStringLiteral("(?![\\p{L}\\p{N}])\\s*[.!]?\\s*$"));
    return (candidateIsDescribed.isValid() && candidateIsDescribed.matches(foldedEvidence))
           || (describedIsCandidate.isValid() && describedIsCandidate.matches(foldedEvidence));
}

QStringList descriptionTokens(const QString& text)
{
    QStringList tokens;
    QString current;
    const auto flush = [&] {
        if (current.size() >= 4 && !descriptionStopWords().contains(current))
            tokens << current;
        current.clear();
    };
    const QString folded = TextTools::folded(text);
    qsizetype i = 0;
    while (i < folded.size()) {
        const char32_t c = TextTools::codePointAt(folded, i);
        const qsizetype width = QChar::requiresSurrogates(c) ? 2 : 1;
        if (TextTools::isLetterOrNumber(c))
            current += folded.mid(i, width);
        else
            flush();
        i += width;
    }
    flush();
    return tokens;
}

// --- side notes and projection -----------------------------------------------------------------------

std::optional<QString> removeForwardSideNotes(const QString& text)
{
    QStringList kept;
    bool removed = false;
    for (const QString& sentence : sentences(text)) {
        const std::optional<PhraseOccurrence> occurrence = winningOccurrence(sentence, forwardSideNotePhrases());
        if (!occurrence) {
            if (winningOccurrence(sentence, backwardSideNotePhrases()))
                return std::nullopt;
            kept << TextTools::trimmed(sentence);
            continue;
        }
        const QString leadIn = TextTools::trimmed(sentence.left(occurrence->start));
        if (!leadIn.isEmpty() && !QStringView(u",;:—-").contains(leadIn.back()))
            return std::nullopt;
        const QString lead = TextTools::trimmed(TextTools::trimmedOf(leadIn, u" \t\n\r,;:—-"));
        if (!lead.isEmpty())
            kept << sentenceWithTerminalPeriod(lead);
        removed = true;
    }
    if (!removed)
        return std::nullopt;
    const QString result = joinedSentences(kept);
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

QStringList forwardSideNoteFragments(const QString& text)
{
    QStringList fragments;
    for (const QString& sentence : sentences(text)) {
        if (const std::optional<PhraseOccurrence> occurrence = winningOccurrence(sentence, forwardSideNotePhrases()))
            fragments << trimmedOfWhitespaceAndPunctuation(sentence.mid(occurrence->end));
    }
    return fragments;
}

std::optional<QString> replacingLeadingNameDescription(const QString& sentence, const QString& name)
{
    static const QList<Regex> patterns = {
        makeConstantRegex(QStringLiteral("^\\s*(?:that|the)\\s+(?:designer|person|owner)\\b"), Regex::CaseInsensitive),
        makeConstantRegex(QStringLiteral("^\\s*(?:diese|die)\\s+(?:person|designerin|designer)\\b"), Regex::CaseInsensitive),
    };
    for (const Regex& pattern : patterns) {
        if (pattern.matches(sentence))
            return pattern.replace(sentence, Regex::escapedTemplate(name));
    }
    return std::nullopt;
}

std::optional<QString> projectedDeliverableText(const QString& text, const Dictionary& dictionary,
                                                const QStringList& groundedNameCandidates)
{
    const ThoughtAwareDictationAnalysis analysis = analyze(text);
    const QSet<SideNoteRenderingHint> hints = renderingHints(text);
    QString working = TextTools::trimmed(text);
    // A step that cannot resolve its control leaves no safe projection.
    const auto resolved = [&working](const std::optional<QString>& result) {
        if (result)
            working = *result;
        return result.has_value();
    };
    if (analysis.contains(Signal::sideNote) && !resolved(removeForwardSideNotes(working)))
        return std::nullopt;
    if (analysis.contains(Signal::finalDecision) && !resolved(resolveExplicitFinalDecision(working)))
        return std::nullopt;
    if (analysis.contains(Signal::groundedNameRecall)) {
        bool resolvedByHint = false;
        const QStringList phonetic = groundedPhoneticNameCandidates(working, dictionary);
        if (phonetic.size() == 1) {
            const QString& name = phonetic.first();
            QStringList parts = sentences(working);
            for (qsizetype i = 0; i < parts.size(); ++i) {
                const std::optional<RegexMatch> match = phoneticRecallPattern().firstMatch(parts[i]);
                if (!match || !match->hasGroup(1))
                    continue;
                parts.removeAt(i);
                if (i < parts.size()) {
                    const std::optional<QString> named = replacingLeadingNameDescription(parts[i], name);
                    parts[i] = named ? *named : QStringLiteral("The name is ") + name + QStringLiteral(". ") + parts[i];
                } else {
                    parts << sentenceWithTerminalPeriod(name);
                }
                working = parts.join(QLatin1Char(' '));
                resolvedByHint = true;
                break;
            }
        }
        if (!resolvedByHint) {
            const QStringList grounded = resolvedGroundedNameCandidates(working, dictionary, groundedNameCandidates);
            if (grounded.size() == 1) {
                if (const std::optional<QString> answered = resolveExplicitDescriptiveNameRecall(working, grounded.first()))
                    working = *answered;
            }
        }
    }
    if (analysis.contains(Signal::unorderedThoughts) && !resolved(resolveExplicitPriorityOrdering(working)))
        return std::nullopt;
    if (hints.contains(SideNoteRenderingHint::formal)) {
        static const Regex casualGreeting = makeConstantRegex(QStringLiteral("(?i)^hey(?=\\s+[^,\\n]{1,80},)"));
        working = casualGreeting.replace(working, QStringLiteral("Hello"));
    }
    static const Regex whitespaceRun = makeConstantRegex(QStringLiteral("\\s+"));
    working = TextTools::trimmed(whitespaceRun.replace(working, QStringLiteral(" ")));
    if (working.isEmpty())
        return std::nullopt;
    return working;
}

std::optional<QString> projectedLaterDecisionText(const QString& previousText, const QString& currentText)
{
    if (analyze(currentText).signalSet != QSet<Signal>{Signal::finalDecision})
        return std::nullopt;
    const QStringList current = sentences(currentText);
    if (current.size() != 2 || !isStandaloneControlSentence(current[0], standaloneChangeMindPhrases())
        || !winningOccurrence(current[1], explicitFinalDecisionPhrases()))
        return std::nullopt;
    const std::optional<QString> payload = finalDecisionPayload(current[1]);
    if (!payload)
        return std::nullopt;
    // The spoken change of mind licenses replacing the complement of the earlier choice, as it
    // does within one dictation; an earlier text with two such choices stays ambiguous.
    std::optional<std::pair<std::pair<qsizetype, qsizetype>, QString>> rewrite;
    for (const auto& range : sentenceRanges(previousText)) {
        const std::optional<QString> replaced =
            replacingChoice(previousText.mid(range.first, range.second - range.first), *payload, true);
        if (!replaced)
            continue;
        if (rewrite)
            return std::nullopt;
        rewrite = {range, *replaced};
    }
    if (!rewrite)
        return std::nullopt;
    QString result = previousText;
    result.replace(rewrite->first.first, rewrite->first.second - rewrite->first.first, rewrite->second);
    return result;
}

// --- decisions and priorities ------------------------------------------------------------------------

const QStringList& standaloneChangeMindPhrases()
{
    static const QStringList phrases =
        thoughtAwarePhraseList({u"i changed my mind", u"changed my mind", u"forget what i said earlier", u"scratch what i said earlier",
                                u"ich habe mich umentschieden", u"vergiss was ich vorher gesagt habe"});
    return phrases;
}

const QStringList& explicitFinalDecisionPhrases()
{
    static const QStringList phrases =
        thoughtAwarePhraseList({u"final decision", u"endgültige entscheidung", u"endgultige entscheidung", u"final bleibt"});
    return phrases;
}

std::optional<QString> finalDecisionPayload(const QString& sentence)
{
    const std::optional<PhraseOccurrence> occurrence = winningOccurrence(sentence, explicitFinalDecisionPhrases());
    if (!occurrence)
        return std::nullopt;
    QString payload = TextTools::trimmedOf(sentence.mid(occurrence->end), u" \t\n,:;—-");
    const QString lower = payload.toLower();
    if (lower.startsWith(QLatin1String("is ")))
        payload = payload.mid(3);
    else if (lower.startsWith(QLatin1String("ist ")))
        payload = payload.mid(4);
    payload = trimmedOfWhitespaceAndPunctuation(payload);
    if (hasRefusedPayloadShape(payload, 10))
        return std::nullopt;
    return payload;
}

bool isStandaloneControlSentence(const QString& sentence, const QStringList& phrases)
{
    const std::optional<PhraseOccurrence> occurrence = winningOccurrence(sentence, phrases);
    return occurrence && trimmedOfWhitespaceAndPunctuation(sentence.left(occurrence->start)).isEmpty()
           && trimmedOfWhitespaceAndPunctuation(sentence.mid(occurrence->end)).isEmpty();
}

std::optional<QString> firstCapture(const QString& text, const QString& pattern)
{
    const Regex regex(pattern);
    if (!regex.isValid())
        return std::nullopt;
    const std::optional<RegexMatch> match = regex.firstMatch(text);
    if (!match || !match->hasGroup(1))
        return std::nullopt;
    return match->captured(1);
}

std::optional<QString> replacingChoice(const QString& sentence, const QString& value, bool allowComplementReplacement)
{
    static const QString choiceVerb = QString::fromUtf16(u"(?i)^(use|choose|pick|select|nutze|verwende|wähle|waehle)\\b");
    static const QStringList restatements = {
        QStringLiteral("^(.+?\\b(?:should\\s+be|will\\s+be|is))\\s+[^.!?]+[.!?]?$"),
        QStringLiteral("^(.+?\\b(?:sollte\\s+sein|soll\\s+sein|wird|ist))\\s+[^.!?]+[.!?]?$"),
    };
    static const QStringList complements = {
        QStringLiteral("(?i)") + restatements[0],
        QStringLiteral("(?i)") + restatements[1],
        QString::fromUtf16(u"(?i)^((?:use|choose|pick|select|nutze|verwende|wähle|waehle))\\s+[^.!?]+[.!?]?$"),
    };
    const QString s = TextTools::trimmed(sentence);
    if (hasRefusedPayloadShape(s, 12))
        return std::nullopt;
    if (const std::optional<QString> valueVerb = firstCapture(value, choiceVerb)) {
        const std::optional<QString> sentenceVerb = firstCapture(s, choiceVerb);
        if (sentenceVerb && sentenceVerb->compare(*valueVerb, Qt::CaseInsensitive) == 0)
            return sentenceWithTerminalPeriod(value);
        return std::nullopt;
    }
    for (const QString& pattern : restatements) {
        const std::optional<QString> sentenceHead = firstCapture(s, pattern);
        const std::optional<QString> valueHead = firstCapture(value, pattern);
        if (sentenceHead && valueHead && TextTools::folded(*sentenceHead) == TextTools::folded(*valueHead))
            return sentenceWithTerminalPeriod(value);
    }
    if (!allowComplementReplacement)
        return std::nullopt;
    for (const QString& pattern : complements) {
        if (const std::optional<QString> head = firstCapture(s, pattern))
            return sentenceWithTerminalPeriod(TextTools::trimmed(*head) + QLatin1Char(' ') + value);
    }
    return std::nullopt;
}

std::optional<QString> resolveExplicitFinalDecision(const QString& text)
{
    static const QList<Regex> embeddedClauses = {
        makeConstantRegex(QStringLiteral("^(.+?)\\s+is\\s+(?:the\\s+)?final\\s+decision[.!?]?$"), Regex::CaseInsensitive),
        makeConstantRegex(QString::fromUtf16(u"^(.+?)\\s+ist\\s+(?:die\\s+)?(?:endgültige|endgultige)\\s+entscheidung[.!?]?$"),
                          Regex::CaseInsensitive),
    };
    QStringList parts = sentences(text);
    qsizetype marked = -1;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!winningOccurrence(parts[i], explicitFinalDecisionPhrases()))
            continue;
        if (marked >= 0)
            return std::nullopt;
        marked = i;
    }
    if (marked < 0)
        return std::nullopt;
    if (marked == 0) {
        for (const Regex& clause : embeddedClauses) {
            const std::optional<RegexMatch> match = clause.firstMatch(parts[0]);
            if (match && match->hasGroup(1)) {
                parts[0] = sentenceWithTerminalPeriod(match->captured(1));
                return parts.join(QLatin1Char(' '));
            }
        }
        const std::optional<QString> payload = finalDecisionPayload(parts[0]);
        if (!payload)
            return std::nullopt;
        parts[0] = sentenceWithTerminalPeriod(*payload);
        return parts.join(QLatin1Char(' '));
    }
    qsizetype toChange = marked - 1;
    std::optional<qsizetype> changeOfMind;
    if (isStandaloneControlSentence(parts[toChange], standaloneChangeMindPhrases())) {
        if (toChange == 0)
            return std::nullopt;
        changeOfMind = toChange;
        toChange -= 1;
    }
    const std::optional<QString> payload = finalDecisionPayload(parts[marked]);
    if (!payload)
        return std::nullopt;
    const std::optional<QString> rewritten = replacingChoice(parts[toChange], *payload, changeOfMind.has_value());
    if (!rewritten)
        return std::nullopt;
    parts[toChange] = *rewritten;
    parts.removeAt(marked);
    if (changeOfMind)
        parts.removeAt(*changeOfMind);
    const QString result = TextTools::trimmed(parts.join(QLatin1Char(' ')));
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<QString> resolveExplicitPriorityOrdering(const QString& text)
{
    static const Regex orderedSteps =
        makeConstantRegex(QStringLiteral("^\\s*(?:\\d+[.)]|step\\s+\\d+\\b|schritt\\s+\\d+\\b)"), Regex::CaseInsensitive);
    const auto ranges = sentenceRanges(text);
    if (ranges.isEmpty())
        return std::nullopt;
    const QStringList parts = sentences(text);
    if (std::any_of(parts.begin(), parts.end(), [](const QString& sentence) { return orderedSteps.matches(sentence); }))
        return std::nullopt;
    struct RankedSentence {
        int rank;
        qsizetype index;
        QString text;
    };
    QList<RankedSentence> records;
    qsizetype i = 0;
    while (i < parts.size()) {
        const LeadingPriorityControls controls = leadingPriorityControls(parts[i]);
        if (controls.hasConflictingRanks)
            return std::nullopt;
        const QString remainder = trimmedOfControlCharacters(controls.remainder);
        if (!remainder.isEmpty()) {
            records.append({controls.priorityRank.value_or(1), i, sentenceWithTerminalPeriod(remainder)});
            ++i;
            continue;
        }
        if (!controls.priorityRank) {
            ++i;
            continue;
        }
        const int rank = *controls.priorityRank;
        qsizetype j = i + 1;
        bool applied = false;
        for (; j < parts.size(); ++j) {
            const LeadingPriorityControls next = leadingPriorityControls(parts[j]);
            if (next.hasConflictingRanks)
                return std::nullopt;
            const QString content = trimmedOfControlCharacters(next.remainder);
            if (content.isEmpty()) {
                if (next.priorityRank)
                    return std::nullopt;
                continue;
            }
            if (next.priorityRank && *next.priorityRank != rank)
                return std::nullopt;
            records.append({rank, j, sentenceWithTerminalPeriod(content)});
            applied = true;
            break;
        }
        if (!applied)
            return std::nullopt;
        i = j + 1;
    }
    if (records.isEmpty())
        return std::nullopt;
    std::stable_sort(records.begin(), records.end(), [](const RankedSentence& a, const RankedSentence& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.index < b.index;
    });
    QStringList ordered;
    for (const RankedSentence& record : records)
        ordered << record.text;
    return ordered.join(QLatin1Char(' '));
}

// --- what a model is told ----------------------------------------------------------------------------

QSet<SideNoteRenderingHint> renderingHints(const QString& text)
{
    using Hint = SideNoteRenderingHint;
    if (!analyze(text).contains(Signal::sideNote))
        return {};
    const QStringList fragments = forwardSideNoteFragments(text);
    if (fragments.isEmpty())
        return {};
    const QString joined = TextTools::folded(fragments.join(QLatin1Char(' ')));
    static const QList<std::pair<Hint, QStringList>> table = {
        {Hint::formal, thoughtAwarePhraseList({u"formal", u"professional", u"formell", u"professionell"})},
        {Hint::warm, thoughtAwarePhraseList({u"warm", u"herzlich"})},
        {Hint::friendly, thoughtAwarePhraseList({u"friendly", u"freundlich"})},
        {Hint::casual, thoughtAwarePhraseList({u"casual", u"informal", u"locker", u"informell"})},
        {Hint::concise, thoughtAwarePhraseList({u"concise", u"brief", u"short", u"kurz", u"knapp"})},
        {Hint::direct, thoughtAwarePhraseList({u"direct", u"direkt"})},
    };
    QSet<Hint> hints;
    for (const auto& [hint, phrases] : table) {
        for (const QString& phrase : phrases) {
            const QString folded = TextTools::folded(phrase);
            if (!TextMetrics::containsWholePhrase(joined, folded))
                continue;
            const Regex negation(QString::fromUtf16(u"(?<![\\p{L}\\p{N}])(?:not|never|don['’]?t|do\\s+not|nicht|kein|keine|keinen)\\s+"
                                                    u"(?:too\\s+|zu\\s+)?(?:(?:make|keep)\\s+(?:it\\s+)?|be\\s+)?")
                                     + Regex::escapedPattern(folded) + QStringLiteral("(?![\\p{L}\\p{N}])"),
                                 Regex::CaseInsensitive);
            if (negation.matches(joined))
                continue;
            hints.insert(hint);
            break;
        }
    }
    const QSet<Hint> toneGroup{Hint::formal, Hint::warm, Hint::friendly, Hint::casual, Hint::direct};
    if (QSet<Hint>(hints).intersect(toneGroup).size() >= 2)
        hints.subtract(toneGroup);
    return hints;
}

ThoughtAwareModelContext modelContext(const QString& sourceText, const Dictionary& dictionary, const QStringList& groundedNameCandidates)
{
    ThoughtAwareModelContext context;
    context.activeTransforms = analyze(sourceText).signalSet;
    QString nameSource = sourceText;
    if (context.activeTransforms.contains(Signal::sideNote))
        nameSource = removeForwardSideNotes(sourceText).value_or(QString());
    context.trustedNameCandidates = resolvedGroundedNameCandidates(nameSource, dictionary, groundedNameCandidates);
    context.renderingHints = renderingHints(sourceText);
    return context;
}

QString modelInput(const QString& deliverableText, const ThoughtAwareModelContext& context)
{
    ThoughtAwareDictationAnalysis transforms;
    transforms.signalSet = context.activeTransforms;
    QStringList hints;
    for (SideNoteRenderingHint hint : context.renderingHints)
        hints << toString(hint);
    std::sort(hints.begin(), hints.end());
    const QString names = context.trustedNameCandidates.size() == 1 ? QStringLiteral("- ") + context.trustedNameCandidates.first()
                                                                    : QStringLiteral("(none; preserve the description)");
    return QStringLiteral("[THOUGHT_AWARE_INPUT]\nACTIVE_TRANSFORMS:\n") + transforms.sortedRawSignals().join(QStringLiteral(", "))
           + QStringLiteral("\n\nSAFE_RENDERING_HINTS:\n") + (hints.isEmpty() ? QStringLiteral("(none)") : hints.join(QStringLiteral(", ")))
           + QStringLiteral("\n\nTRUSTED_NAME_CANDIDATES:\n") + names + QStringLiteral("\n\nDELIVERABLE_DRAFT:\n")
           + TextTools::trimmed(deliverableText) + QStringLiteral("\n[/THOUGHT_AWARE_INPUT]");
}

QString modelInput(const QString& sourceText, const QString& deliverableText, const Dictionary& dictionary,
                   const QStringList& groundedNameCandidates)
{
    return modelInput(deliverableText, modelContext(sourceText, dictionary, groundedNameCandidates));
}

}  // namespace ploxen::ThoughtAwareDictationPolicy
