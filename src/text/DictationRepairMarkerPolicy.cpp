/*
 * Finds spoken self-corrections in a transcript by combining marker lists with the context around
 * each marker. The lists per language are merged, sorted and split into strong markers, which
 * count on their own, and weak ones, which are also ordinary words and need a comma or a pronoun
 * nearby. From them come both the regular expressions and the first-character index that
 * findMarkers scans with. Each table is a function-local static that asks for the ones it depends
 * on, so the first caller triggers the whole chain in the right order.
 */
#include "text/DictationRepairMarkerPolicy.h"

#include "platform/Regex.h"
#include "text/RegexReplacementRule.h"
#include "text/TextTools.h"

#include <QHash>

#include <algorithm>

namespace ploxen::DictationRepairMarkerPolicy {

namespace {

QStringList fromLiterals(std::initializer_list<const char16_t*> literals)
{
    QStringList out;
    for (const char16_t* literal : literals)
        out << QString::fromUtf16(literal);
    return out;
}

// Longest first; equal lengths keep their earlier order.
QStringList longestFirst(QStringList phrases)
{
    // The sort matters to the expressions as well as to the scan: an alternation takes the first
    // alternative that fits, so "no" placed before "no wait" would cut the longer marker short.
    std::stable_sort(phrases.begin(), phrases.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return phrases;
}

QString alternationOf(const QStringList& phrases)
{
    QStringList escaped;
    escaped.reserve(phrases.size());
    for (const QString& phrase : phrases)
        escaped << Regex::escapedPattern(phrase);
    return escaped.join(QLatin1Char('|'));
}

struct CompiledMarkerExpressions {
    // A weak marker counts when a comma and a first-person pronoun follow it.
    Regex commaAndPronoun;
    // A weak marker after a comma or semicolon, followed by a word.
    Regex weakAfterComma;
    // Alternative shapes of a corrected time; one match among them is enough.
    std::vector<Regex> timeRepair;
};

// A marker must not touch a letter, a combining mark, a digit or a hyphen.
bool bindsMarker(char32_t c)
{
    // Zero stands for no neighbour, so the edge of the text does not bind a marker. The rest
    // mirrors the character class in markerBoundaryPattern, and both must change together or the
    // scan and the expressions will disagree.
    if (c == 0)
        return false;
    if (c == u'-' || TextTools::isLetterOrNumber(c))
        return true;
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
}

// The markers of one strength grouped by their lower-case first character, longest first within
// each group, as the alternation tries them.
struct MarkerIndex {
    QHash<QChar, QStringList> byFirstCharacter;
};

// Files each marker under the lower-case and the upper-case form of its first character, so the
// scan can look up a character of the text as it stands. Markers must not be empty, since the
// first character is read unchecked. The order of the input list is kept within each group, so it
// has to arrive longest first.
MarkerIndex indexOf(const QStringList& markers)
{
    MarkerIndex index;
    for (const QString& marker : markers) {
        const QChar first = marker.at(0).toLower();
        index.byFirstCharacter[first] << marker;
        const QChar upper = marker.at(0).toUpper();
        // A first character without a separate upper-case form would otherwise enter its marker
        // twice.
        if (upper != first)
            index.byFirstCharacter[upper] << marker;
    }
    return index;
}

const MarkerIndex& markerIndex(MarkerStrength strength)
{
    static const MarkerIndex all = indexOf(correctionMarkers());
    static const MarkerIndex strong = indexOf(strongCorrectionMarkers());
    // A QSet has no fixed iteration order, so the weak markers are sorted here, by length and then
    // alphabetically, to give the same index in every run.
    static const MarkerIndex weak = [] {
        QStringList markers = weakStandaloneMarkers().values();
        std::stable_sort(markers.begin(), markers.end(), [](const QString& a, const QString& b) {
            return a.size() != b.size() ? a.size() > b.size() : a < b;
        });
        return indexOf(markers);
    }();
    switch (strength) {
    case MarkerStrength::strong:
        return strong;
    case MarkerStrength::weak:
        return weak;
    case MarkerStrength::any:
        break;
    }
    return all;
}

const CompiledMarkerExpressions& compiled()
{
    static const CompiledMarkerExpressions expressions = [] {
        const QString strong = markerBoundaryPattern(strongSelfCorrectionMarkerAlternationPattern());
        const QString weak = markerBoundaryPattern(weakSelfCorrectionMarkerAlternationPattern());
        const QString all = markerBoundaryPattern(selfCorrectionMarkerAlternationPattern());
        const QString time = explicitTimeExpression();
        CompiledMarkerExpressions e{
            makeConstantRegex(QStringLiteral("^\\s*,\\s*(?:ich|i|we|wir|je|yo|eu|ik)\\b"), Regex::CaseInsensitive),
            makeConstantRegex(QStringLiteral("[,;]\\s*") + weak + QStringLiteral("\\s*,?\\s+\\S+"), Regex::CaseInsensitive),
            {},
        };
        // A time, a marker of either strength and a second time, with at most 36 characters in
        // each gap: "10 uhr nein 11 uhr". The time expression is a bare alternation, so it needs
        // the group around it; otherwise its "|" would split the whole pattern.
        e.timeRepair.push_back(makeConstantRegex(QStringLiteral("(?:") + time + QStringLiteral(").{0,36}") + all
                                                     + QStringLiteral(".{0,36}(?:") + time + QStringLiteral(")"),
                                                 Regex::CaseInsensitive));
        // A strong marker needs no earlier time: "nein 11 uhr" is enough.
        e.timeRepair.push_back(
            makeConstantRegex(strong + QStringLiteral(".{0,36}(?:") + time + QStringLiteral(")"), Regex::CaseInsensitive));
        // A weak marker must follow a comma, semicolon or colon, and the time must come sooner, as
        // in "um drei, eigentlich vier uhr".
        e.timeRepair.push_back(makeConstantRegex(QStringLiteral("[,;:]\\s*") + weak + QStringLiteral("\\s*,?\\s+.{0,24}(?:")
                                                     + time + QStringLiteral(")"),
                                                 Regex::CaseInsensitive));
        return e;
    }();
    return expressions;
}

}  // namespace

const std::vector<QStringList>& correctionMarkersByLanguage()
{
    static const std::vector<QStringList> lists{
        fromLiterals({u"no wait", u"i mean", u"actually", u"wait", u"sorry", u"rather", u"instead", u"scratch that",
                      u"correction", u"no"}),
        fromLiterals({u"ne ich glaube", u"ehe ich meinte", u"äh ich meinte", u"ich meinte", u"ich meine", u"warte",
                      u"nee", u"nein", u"quatsch", u"doch", u"eigentlich", u"anders", u"stattdessen", u"ne"}),
        fromLiterals({u"je veux dire", u"en fait", u"attends", u"pardon", u"plutôt", u"au lieu de", u"non"}),
        fromLiterals({u"quiero decir", u"en realidad", u"espera", u"perdón", u"mejor dicho", u"más bien", u"no"}),
        fromLiterals({u"voglio dire", u"in realtà", u"aspetta", u"scusa", u"anzi", u"piuttosto", u"no"}),
        fromLiterals({u"quero dizer", u"na verdade", u"espera", u"desculpa", u"melhor dizendo", u"em vez disso", u"não"}),
        fromLiterals({u"ik bedoel", u"eigenlijk", u"wacht", u"sorry", u"liever", u"in plaats daarvan", u"nee"}),
    };
    return lists;
}

const QSet<QString>& weakStandaloneMarkers()
{
    static const QSet<QString> set = [] {
        const QStringList list =
            fromLiterals({u"no", u"non", u"não", u"ne", u"eigentlich", u"doch", u"actually", u"eigenlijk"});
        return QSet<QString>(list.begin(), list.end());
    }();
    return set;
}

const QStringList& correctionMarkers()
{
    // Some markers belong to several languages, such as "no", "sorry" and "espera"; only the first
    // occurrence is kept, and the sort leaves markers of equal length in language order.
    static const QStringList markers = [] {
        QStringList all;
        for (const QStringList& language : correctionMarkersByLanguage()) {
            for (const QString& marker : language) {
                if (!all.contains(marker))
                    all << marker;
            }
        }
        return longestFirst(all);
    }();
    return markers;
}

const QStringList& strongCorrectionMarkers()
{
    // Only a marker that equals a weak one after folding is dropped. "no wait" stays strong
    // although it begins with the weak "no".
    static const QStringList markers = [] {
        QSet<QString> weakFolded;
        for (const QString& weak : weakStandaloneMarkers())
            weakFolded.insert(TextTools::folded(weak));
        QStringList strong;
        for (const QString& marker : correctionMarkers()) {
            if (!weakFolded.contains(TextTools::folded(marker)))
                strong << marker;
        }
        return strong;
    }();
    return markers;
}

const QString& selfCorrectionMarkerAlternationPattern()
{
    static const QString pattern = alternationOf(correctionMarkers());
    return pattern;
}

const QString& strongSelfCorrectionMarkerAlternationPattern()
{
    static const QString pattern = alternationOf(strongCorrectionMarkers());
    return pattern;
}

const QString& weakSelfCorrectionMarkerAlternationPattern()
{
    // Holds the same eight words as weakStandaloneMarkers, written out so that the order of
    // equally long ones is fixed. A new weak marker has to be added in both places.
    static const QString pattern = alternationOf(longestFirst(
        fromLiterals({u"eigentlich", u"eigenlijk", u"actually", u"doch", u"non", u"não", u"no", u"ne"})));
    return pattern;
}

const QString& explicitTimeExpression()
{
    // A bare "10" or "zehn" is not a time; the number needs minutes or a suffix, as in "10.30" or
    // "zehn uhr". Words such as "noon" stand alone.
    static const QString expression = QString::fromUtf16(
        uR"re((?:[01]?\d|2[0-3])(?:[\.:]\d{1,2})?\s*(?:uhr|am|pm)|(?:[01]?\d|2[0-3])[\.:]\d{1,2}|(?:noon|midday|midnight|midi|minuit|mediod[ií]a|mezzogiorno|meia-noite|middag|middernacht)|(?:eins|zwei|drei|vier|fuenf|fünf|sechs|sieben|acht|neun|zehn|elf|zwoelf|zwölf|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|un|une|deux|trois|quatre|cinq|six|sept|huit|neuf|dix|uno|dos|tres|cuatro|cinco|seis|siete|ocho|nueve|diez|due|tre|quattro|otto|nove|dez|dois|duas|sete|oito|een|twee|drie|vier|vijf|zes|zeven|acht|negen|tien)\s*(?:uhr|am|pm))re");
    return expression;
}

QString markerBoundaryPattern(const QString& alternation)
{
    // The group makes the boundaries apply to every alternative, not just the outer two. The
    // hyphen is excluded explicitly because a plain word boundary would find "no" in "no-go".
    return QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}-])(?:") + alternation + QStringLiteral(")(?![\\p{L}\\p{M}\\p{N}-])");
}

QList<std::pair<qsizetype, qsizetype>> findMarkers(const QString& text, MarkerStrength strength)
{
    const MarkerIndex& index = markerIndex(strength);
    QList<std::pair<qsizetype, qsizetype>> found;
    qsizetype i = 0;
    while (i < text.size()) {
        const auto group = index.byFirstCharacter.constFind(text.at(i));
        if (group == index.byFirstCharacter.constEnd() || bindsMarker(TextTools::codePointBefore(text, i))) {
            ++i;
            continue;
        }
        qsizetype end = -1;
        // The end boundary is tested per candidate, so a longer marker that fails gives way to a
        // shorter one. With all markers, "no waiting" rejects "no wait" because of the "i" after
        // it and then accepts "no" as [0, 2).
        for (const QString& marker : group.value()) {
            if (i + marker.size() > text.size())
                continue;
            if (QStringView(text).mid(i, marker.size()).compare(marker, Qt::CaseInsensitive) != 0)
                continue;
            if (bindsMarker(TextTools::codePointAt(text, i + marker.size())))
                continue;
            end = i + marker.size();
            break;
        }
        if (end < 0) {
            ++i;
            continue;
        }
        found.append({i, end});
        // Scanning resumes behind the match, so "no wait" does not report its "wait" a second
        // time.
        i = end;
    }
    return found;
}

bool containsSelfCorrectionMarker(const QString& text)
{
    if (!findMarkers(text, MarkerStrength::strong).isEmpty())
        return true;
    // An empty alternation would match between any comma and the space after it, turning every ",
    // word" into a repair.
    if (weakSelfCorrectionMarkerAlternationPattern().isEmpty())
        return false;
    const CompiledMarkerExpressions& e = compiled();
    if (e.weakAfterComma.matches(text))
        return true;
    for (const auto& [start, end] : findMarkers(text, MarkerStrength::weak)) {
        if (e.commaAndPronoun.matches(text.mid(end, 24)))
            return true;
    }
    return false;
}

bool containsTimeRepairMarker(const QString& text)
{
    const CompiledMarkerExpressions& e = compiled();
    return std::any_of(e.timeRepair.begin(), e.timeRepair.end(), [&](const Regex& r) { return r.matches(text); });
}

}  // namespace ploxen::DictationRepairMarkerPolicy
