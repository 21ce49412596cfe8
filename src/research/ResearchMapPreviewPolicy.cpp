/*
 * Turns a factual answer, its question and its topic into a short place query for a map search, or
 * into nothing when no place can be made out, and works out how large an area the map shows. Text
 * runs through tables of patterns; what a pattern captures is first cleaned, then tested, and only
 * then handed on, so the tests see the text the search would get. A capture from an answer must
 * also look like a name, with a capital letter in it, while one from a question may be typed in
 * lower case. The sizing half is separate arithmetic: a radius gives an extent, and the extent
 * with a latitude gives a zoom level.
 */
#include "research/ResearchMapPreviewPolicy.h"

#include "platform/Regex.h"
#include "research/PublicDataFetch.h"
#include "text/TextTools.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace ploxen {

namespace {

// Decodes as UTF-8 because several table entries and separators are not ASCII, such as "menü" or
// the long dash.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The platform's cache compiles each pattern once; one that does not compile matches nothing.
Regex compiled(const char* pattern)
{
    return Regex(text(pattern));
}

// Compared for equality with the whole lower-cased text, so entries must be lower case. As
// fragments they would refuse real places: "es" stands at the start of "Essen".
constexpr std::array kGenericReferences{"it",        "this",        "that",          "there",        "here",
                                        "the file",  "the document", "the event",    "the venue",    "the answer",
                                        "the result", "the issue",  "he",            "she",          "they",
                                        "him",       "her",         "them",          "es",           "das",
                                        "dies",      "dort",        "hier",          "er",           "sie",
                                        "ihn",       "ihr",         "ihnen",         "die datei",    "das dokument",
                                        "die veranstaltung", "der veranstaltungsort", "die antwort", "das ergebnis"};

// Searched for anywhere in lower-cased text, both in a candidate place and in the words before a
// destination phrase. The space in " bug" and "bug " is part of the entry: "the bug" is refused,
// while "Bugey" on its own is not.
constexpr std::array kNonPlaceFragments{
    "my file",   "the file",  "this file",   "my document",  "the document", "mein dokument", "die datei", "der ordner",
    "the folder", "the button", "der button", "the setting", "die einstellung", " bug",       "bug ",      " code",
    "code ",     "evidence",  "claim",       "proof",        "error",        "issue",         "problem",   "function",
    "method",    "class",     "variable",    "menu",         "option",       "feature",       "answer",    "source",
    "documentation", "cursor", "window",     "panel",        "project",      "fehler",        "beweis",    "behauptung",
    "problem",   "funktion",  "methode",     "klasse",       "variable",     "menü",          "menue",     "antwort",
    "quelle",    "dokumentation", "fenster", "desktop",      "downloads",    "inbox",         "calendar",  "kalender",
    "documents", "server",    "device",      "phone",        "database",     "toolbar",       "archive",   "rack",
    "shelf"};

// A question's capture can end in the rest of its verb: "Where was Mozart born?" yields "Mozart
// born". Such a text names what is being asked about and not a place, so it is refused.
constexpr const char* kTrailingStateWord =
    R"re((?i)\b(?:born|held|now|currently|today|living|located|situated|based|headquartered|geboren|statt|jetzt|heute|aktuell)\s*$)re";

// Tried in order. Each pattern keeps the place in group 1 and must leave its other groups
// non-capturing, since the caller reads only that group. The group is lazy and the pattern runs to
// the end of the text, so a closing "?" falls outside the capture.
constexpr std::array kQuestionPatterns{
    R"re((?i)^\s*where\s+(?:is|are|was|were)\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*where\s+(?:can|could)\s+(?:i|we|you)\s+find\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*wo\s+(?:ist|liegt|war|sind|waren)\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*wo\s+(?:kann|könnte)\s+(?:ich|man|wir)\s+(.+?)\s+finden\s*[?!.]?\s*$)re",
    R"re((?i)^\s*wo\s+befindet\s+sich\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*dónde\s+(?:es|está|estaba|son|están|estaban)\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*où\s+(?:est|était|sont|étaient|se\s+trouve)\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*(?:location|address)\s+of\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*(?:standort|adresse)\s+von\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*(?:map\s+of|karte\s+von)\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*(?:show|display)\s+(?:me\s+)?(.+?)\s+on\s+(?:a|the)\s+map\s*[?!.]?\s*$)re",
    R"re((?i)^\s*zeig(?:e)?\s+(?:mir\s+)?(.+?)\s+auf\s+(?:einer|der)\s+karte\s*[?!.]?\s*$)re",
    R"re((?i)^\s*(?:weather|forecast|local\s+time|current\s+time)\s+in\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*(?:what(?:'s|\s+is)\s+the\s+weather|how(?:'s|\s+is)\s+the\s+weather)\s+in\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*what\s+time\s+is\s+it\s+in\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*(?:wetter|wettervorhersage|uhrzeit)\s+(?:in|für)\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*wie\s+ist\s+das\s+wetter\s+in\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*(?:which|what)\s+(?:country|province|region|state|city|county|district)\s+(?:contains|includes|has)\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*(?:which|what)\s+(?:country|province|region|state|city|county|district)\s+is\s+(.+?)\s+in\s*[?!.]?\s*$)re",
    R"re((?i)^\s*in\s+welchem\s+(?:land|staat|bundesland|kanton|bezirk)\s+(?:liegt|ist)\s+(.+?)\s*[?!.]?\s*$)re",
    R"re((?i)^\s*zu\s+welcher\s+(?:region|provinz|stadt|gemeinde)\s+gehört\s+(.+?)\s*[?!.]?\s*$)re",
};

// Works line by line. Group 1 is the place, group 2 the area after a word such as "in" or "near",
// if there is one. After the kind of place must come such an area, a phrase like "known for", or
// the end of the sentence or line; "Rome is a city guide" therefore does not match.
constexpr const char* kPlaceClassification =
    R"re((?im)^\s*(?:#{1,6}\s*)?(?:[-*•]\s*)?(.{2,80}?)\s+(?:is|are|ist|sind|es|son|est|sont|é)\s+(?:(?:an?|the|ein(?:e|er|es)?|una?|un(?:e)?|la|le)\s+)?(?:(?:small|large|tiny|historic|coastal|rural|klein(?:e|er|es|en|em)?|groß(?:e|er|es|en|em)?)\s+){0,3}(?:city|town|village|municipality|district|province|region|country|island|capital|neighbou?rhood|borough|ortsteil|ort|stadt|dorf|gemeinde|bezirk|provinz|region|land|insel|hauptstadt|quartier|ville|commune|région|pays|ciudad|pueblo|municipio|provincia|región|país)\b(?:\s*\([^\n)]{1,40}\))?(?:\s+(?:located\s+)?(?:in|on|near|im|in\s+der|bei|nahe|en|à|dans|cerca\s+de|der|des|von|of(?:\s+the)?)\s+([^.!?;\n]{2,120})|\s+(?:(?:known|famous|noted)\s+for|with|that|which|and\s+(?:the\s+)?(?:largest|smallest|oldest|main|principal))\b[^.!?;\n]*)?\s*(?:[.!?;]|$))re";

// Group 1 is the destination in each pattern. The order goes from explicit phrases to the loosest
// rule, a line that merely begins with a preposition: "In Rome, since 1871" is caught only by the
// last one. Moving that one up would let it win over a clearer phrase elsewhere in the answer.
constexpr std::array kDestinationPatterns{
    R"re((?im)\b(?:(?:located|situated)\s+(?:in|near|at|on)|(?:based|headquartered)\s+(?:in|near|at))\s+([^.!?;\n]{2,120}))re",
    R"re((?im)\b(?:i|you|he|she|we|they|ich|du|er|sie|wir)\s+(?:am|is|are|was|were|bin|bist|ist|sind|war|waren)\s+(?:(?:currently|aktuell)\s+)?(?:in|near|bei|nahe)\s+([^.!?;\n]{2,120}))re",
    R"re((?im)\b(?:takes?\s+place|occurs?|happens?)\s+(?:in|near|at|on)\s+([^.!?;\n]{2,120}))re",
    R"re((?im)\b(?:was\s+born|were\s+born|lives?)\s+(?:in|near)\s+([^.!?;\n]{2,120}))re",
    R"re((?im)\bworks?\s+(?:in|near)\s+([^.!?;\n]{2,120}))re",
    R"re((?im)\b(?:liegt|liegen|befindet\s+sich|befinden\s+sich|findet\s+statt|wurde\s+geboren|lebt|leben)\s+(?:in\s+(?:der|die|dem|den)|in|bei|nahe|im|am|an)\s+([^.!?;\n]{2,120}))re",
    R"re((?im)\b(?:se\s+trouve|est\s+situé[e]?|a\s+lieu|est\s+né[e]?)\s+(?:à\s+la|au|aux|à|en|dans|près\s+de)\s+([^.!?;\n]{2,120}))re",
    R"re((?im)\b(?:está\s+ubicad[oa]|se\s+encuentra|tiene\s+lugar|nació)\s+(?:en|cerca\s+de)\s+([^.!?;\n]{2,120}))re",
    R"re((?im)^\s*(?:in\s+(?:der|die|dem|den)|in|near|at|on|bei|nahe|im|am|an|auf|à\s+la|au|aux|à|en)\s+([^.!?;\n]{2,120}))re",
};

// Tested on a cleaned destination, where a capital letter alone proves little: "works in
// Marketing" captures "Marketing", which would otherwise pass as a name. Patterns that end in $
// refuse only the whole text, so a longer name that starts with a weekday is kept; the others
// refuse by their beginning.
constexpr std::array kNonPlaceSubjects{
    R"re((?i)^\d{1,2}(?::\d{2})?\s*(?:am|pm|uhr)?$)re",
    R"re((?i)^(?:usd|cad|eur|gbp|chf|\$|€|£)\s*[\d.,]+$)re",
    R"re((?i)^(?:ios|macos|android|windows)\s+\d)re",
    R"re((?i)^(?:rack|shelf|toolbar|archive|documents?|desktop|downloads|inbox|calendar|zoom|teams|slack)\b)re",
    R"re((?i)^(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday|montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)$)re",
    R"re((?i)^(?:marketing|sales|engineering|design|finance|hr|beta)$)re",
};

// Each marks a point where an earlier clause or a reporting phrase ends, so that only the words
// next to the destination phrase are judged.
constexpr std::array kRelationSeparators{",", ";", ":", " — ", " – ", " says ", " states ", " reports ", " zufolge "};

// Joints between two levels of an area. Each is replaced by a comma, so that "Kaltern in the
// province of South Tyrol" becomes "Kaltern, South Tyrol".
constexpr std::array kRegionSplitters{
    R"re((?i)\s+(?:in|within)\s+(?:(?:the|der|die|das|dem|den)\s+)?(?:province|region|state|county|municipality|provinz|bundesland|landkreis|kanton|gemeinde)\s+(?:(?:of|von)\s+)?)re",
    R"re((?i)\s+dans\s+(?:(?:la|le|les)\s+)?(?:province|région|commune|département)\s+(?:(?:de|du|des)\s+)?)re",
    R"re((?i)\s+en\s+(?:(?:la|el)\s+)?(?:provincia|región|municipio)\s+(?:de\s+)?)re",
    R"re((?i)\s+nell(?:a|e|o)\s+(?:provincia|regione|comune)\s+(?:di\s+)?)re",
};

// Removed from the start of each comma part, leaving the bare name: "the municipality of Kaltern"
// becomes "Kaltern".
constexpr std::array kAdministrativePrefixes{
    R"re((?i)^(?:(?:the|der|die|das|dem|den|la|le|el|il|lo)\s+)?(?:(?:italienischen|örtlichen|lokalen|italian|local)\s+)?(?:municipality|commune|municipio|comune|gemeindegebiet|gemeinde)\s+(?:(?:of|von|de|di)\s+)?)re",
    R"re((?i)^(?:(?:der|die|das|dem|den)\s+)?(?:provinz|region|bundesland|landkreis|kanton)\s+)re",
    R"re((?i)^(?:(?:the)\s+)?(?:province|region|state|county)\s+of\s+)re",
    R"re((?i)^(?:(?:la|le|les)\s+)?(?:province|région|département)\s+(?:(?:de|du|des)\s+)?)re",
    R"re((?i)^(?:(?:la|el)\s+)?(?:provincia|región)\s+(?:de\s+)?)re",
    R"re((?i)^(?:(?:la|il|lo)\s+)?(?:provincia|regione)\s+(?:di\s+)?)re",
};

// The web map service that takes the search link.
const QUrl& googleMapsBase()
{
    static const QUrl base(QStringLiteral("https://www.google.com"));
    return base;
}

// The caller lower-cases the text first; the entries are compared as they stand.
bool equalsAny(const QString& lower, const auto& list)
{
    return std::any_of(list.begin(), list.end(), [&](const char* entry) { return lower == text(entry); });
}

bool containsAny(const QString& lower, const auto& list)
{
    return std::any_of(list.begin(), list.end(), [&](const char* entry) { return lower.contains(text(entry)); });
}

bool matches(const char* pattern, const QString& subject)
{
    const Regex regex = compiled(pattern);
    return regex.isValid() && regex.matches(subject);
}

// With a pattern that does not compile, the text comes back unchanged, so a cleaning step is
// skipped and its input is not lost.
QString replaced(const char* pattern, const QString& subject, const QString& replacement)
{
    const Regex regex = compiled(pattern);
    return regex.isValid() ? regex.replace(subject, replacement) : subject;
}

// Counts spaces as well, so a mix such as a bracket, a space and a quote is stripped in one pass.
bool isQuoteOrBracket(QChar c)
{
    return c.isSpace() || QStringLiteral("\"'()[]{}").contains(c);
}

// Strips from both ends only; matching characters inside the text stay. If all of it matches, the
// two positions meet and the result is empty.
QString trimmedOf(const QString& value, bool (*strip)(QChar))
{
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && strip(value[start]))
        ++start;
    while (end > start && strip(value[end - 1]))
        --end;
    return value.mid(start, end - start);
}

QString cutAtFirst(const QString& value, const QString& separator)
{
    const qsizetype at = value.indexOf(separator);
    return at < 0 ? value : value.left(at);
}

std::optional<ResearchMapPreviewRequest> made(const QString& query)
{
    return ResearchMapPreviewRequest{query};
}

// Gives the first classified place that passes the tests, with its area when that is usable.
// "Bolzano is a city in South Tyrol." gives "Bolzano, South Tyrol". "It is a city in Italy" is
// passed over, because "It" is a generic reference, and the search goes on with the next match.
std::optional<QString> classificationQuery(const QString& subject)
{
    const Regex pattern = compiled(kPlaceClassification);
    if (!pattern.isValid())
        return std::nullopt;
    for (const RegexMatch& match : pattern.allMatches(subject)) {
        if (!match.hasGroup(1))
            continue;
        const QString place = ResearchMapPreviewPolicy::cleanAnswerCandidate(match.captured(1), 3);
        if (equalsAny(place.toLower(), kGenericReferences) || !ResearchMapPreviewPolicy::looksLikeNamedLocation(place)
            || !ResearchMapPreviewPolicy::isUsefulLocationQuery(place))
            continue;
        // An area that fails the tests costs only itself: the place is still returned alone.
        if (match.hasGroup(2)) {
            const QString context = ResearchMapPreviewPolicy::cleanClassificationContext(match.captured(2));
            if (ResearchMapPreviewPolicy::looksLikeNamedLocation(context) && ResearchMapPreviewPolicy::isUsefulLocationQuery(context))
                return ResearchMapPreviewPolicy::cleanQuery(place + QStringLiteral(", ") + context);
        }
        return place;
    }
    return std::nullopt;
}

// What precedes the place on its line, after the last of each relation separator, lower-cased.
QString relationSubjectContext(const QString& subject, qsizetype location)
{
    // With no line break before the match the lookup gives -1, and the added 1 makes the line
    // start at 0.
    const qsizetype lineStart = subject.lastIndexOf(QLatin1Char('\n'), location > 0 ? location - 1 : 0) + 1;
    QString context = location > 0 ? subject.mid(lineStart, location - lineStart) : QString();
    // The cuts add up, each working on what the one before left. In "Per the report, the file is
    // located in Rome" the match starts at "located", and the cut at the comma leaves " the file
    // is ". That holds "the file", so the caller drops the match.
    for (const char* separator : kRelationSeparators) {
        const qsizetype at = context.lastIndexOf(text(separator));
        if (at >= 0)
            context = context.mid(at + text(separator).size());
    }
    return context.toLower();
}

// Goes through the matches of one pattern and returns the first that survives. A refused match
// does not end the search; the next match is tried, and after the last one the caller moves on to
// its next pattern.
std::optional<QString> firstUsefulCapture(const QString& subject, const char* patternText)
{
    const Regex pattern = compiled(patternText);
    if (!pattern.isValid())
        return std::nullopt;
    for (const RegexMatch& match : pattern.allMatches(subject)) {
        // Looks at the subject of the sentence before the destination itself: a file or a setting
        // can be "located in" something that reads like a place name.
        if (containsAny(relationSubjectContext(subject, match.start()), kNonPlaceFragments))
            continue;
        if (!match.hasGroup(1))
            continue;
        const QString candidate = ResearchMapPreviewPolicy::cleanAnswerCandidate(match.captured(1), 3);
        const bool nonPlace = std::any_of(kNonPlaceSubjects.begin(), kNonPlaceSubjects.end(),
                                          [&](const char* p) { return matches(p, candidate); });
        if (nonPlace || !ResearchMapPreviewPolicy::looksLikeNamedLocation(candidate)
            || !ResearchMapPreviewPolicy::isUsefulLocationQuery(candidate))
            continue;
        return candidate;
    }
    return std::nullopt;
}

std::optional<ResearchMapPreviewRequest> requestFromClassifiedAnswer(const QString& answer)
{
    const QString trimmed = answer.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const auto query = classificationQuery(trimmed))
        return made(*query);
    return std::nullopt;
}

std::optional<ResearchMapPreviewRequest> requestFromDestinationAnswer(const QString& answer)
{
    const QString trimmed = answer.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The patterns are the outer loop, so an earlier pattern wins even if a later one would match
    // nearer the start of the answer.
    for (const char* pattern : kDestinationPatterns) {
        if (const auto candidate = firstUsefulCapture(trimmed, pattern))
            return made(*candidate);
    }
    return std::nullopt;
}

}  // namespace

namespace ResearchMapPreviewPolicy {

// Removes the marks from both ends, not only the last one. The second trim is needed because a
// space can stand before the mark: "Rome ?" first becomes "Rome " and then "Rome".
QString cleanQuery(const QString& value)
{
    QString out = value.trimmed();
    out = trimmedOf(out, [](QChar c) { return c == QLatin1Char('?') || c == QLatin1Char('!') || c == QLatin1Char('.'); });
    return out.trimmed();
}

bool isUsefulLocationQuery(const QString& query)
{
    // The lower bound counts visible characters, the upper one UTF-8 bytes, so a letter such as
    // "ü" takes two of the 512.
    if (!TextTools::hasAtLeastGraphemes(query, 2) || query.toUtf8().size() > kMaximumQueryBytes)
        return false;
    const QString lower = query.toLower();
    return !equalsAny(lower, kGenericReferences) && !matches(kTrailingStateWord, lower) && !containsAny(lower, kNonPlaceFragments);
}

// A test of form only: at most 120 visible characters, one to twelve words, at least one letter
// and one capital. "the old mill" fails for want of a capital, "the Hague" passes.
bool looksLikeNamedLocation(const QString& value)
{
    if (TextTools::hasAtLeastGraphemes(value, 121))
        return false;
    qsizetype words = 0;
    bool inWord = false;
    // Counts a word at each step from space to non-space, so repeated spaces add nothing.
    for (const QChar c : value) {
        if (!c.isSpace() && !inWord)
            ++words;
        inWord = !c.isSpace();
    }
    if (words < 1 || words > 12)
        return false;
    const bool letter = std::any_of(value.begin(), value.end(), [](QChar c) { return c.isLetter(); });
    const bool upper = std::any_of(value.begin(), value.end(), [](QChar c) { return c.isUpper(); });
    return letter && upper;
}

// Reduces a captured phrase to a name and at most maxCommaParts comma parts. "Cupertino,
// California, near the bay" gives "Cupertino, California": the third part has no capital, and
// reading stops there.
QString cleanAnswerCandidate(const QString& value, int maxCommaParts)
{
    QString out = replaced(R"re(^\s*(?:#{1,6}|[-*•])\s*)re", value, QString());
    // Drops a trailing clause before the commas are split; otherwise "Bolzano, Italy, which lies
    // in the Alps" would carry the clause along as a further part.
    out = replaced(R"re((?i)\s+(?:which|where|that|who|with|whose|wobei|welche[rsmn]?)\s+.*$)re", out, QString());
    out = out.trimmed();
    out = cutAtFirst(out, text(" — "));
    out = cutAtFirst(out, text(" – "));
    out = cutAtFirst(out, QStringLiteral(": "));
    const QStringList pieces = out.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!pieces.isEmpty()) {
        QStringList taken;
        // The limit is on the parts taken, so blank parts do not use it up.
        for (qsizetype i = 0; i < pieces.size() && taken.size() < maxCommaParts; ++i) {
            const QString piece = pieces[i].trimmed();
            if (piece.isEmpty())
                continue;
            // The first part is let through untested, as the callers test the whole result; a
            // later part must look like a name, and the first that does not ends the list.
            if (i > 0 && !looksLikeNamedLocation(piece))
                break;
            taken.append(piece);
        }
        out = taken.join(QStringLiteral(", "));
    }
    return cleanQuery(trimmedOf(out, &isQuoteOrBracket));
}

// Flattens the description of an area into names from the nearer to the wider. "the municipality
// of Kaltern in the province of South Tyrol" is split at the joint into two parts, the first then
// loses its prefix, and "Kaltern, South Tyrol" remains.
QString cleanClassificationContext(const QString& value)
{
    // Six parts where a place gets three, because an area may list several levels.
    QString out = cleanAnswerCandidate(value, 6);
    for (const char* splitter : kRegionSplitters)
        out = replaced(splitter, out, QStringLiteral(", "));
    // A joint that already followed a comma leaves two of them: "Kaltern,, South Tyrol". This step
    // spaces them out to ", , " and the next folds the run into a single ", ", so the order of the
    // two matters.
    out = replaced(R"re(\s*,\s*)re", out, QStringLiteral(", "));
    out = replaced(R"re((?:,\s*){2,})re", out, QStringLiteral(", "));
    QStringList kept;
    const QStringList pieces = out.split(QLatin1Char(','), Qt::SkipEmptyParts).mid(0, 6);
    for (const QString& raw : pieces) {
        QString piece = raw.trimmed();
        // Every prefix is tried on each part in turn, so a part can lose more than one.
        for (const char* prefix : kAdministrativePrefixes)
            piece = replaced(prefix, piece, QString());
        piece = cleanQuery(piece);
        // A part can be used up by the cleaning; leaving it out avoids a stray comma in the query.
        if (!piece.isEmpty())
            kept.append(piece);
    }
    return cleanQuery(kept.join(QStringLiteral(", ")));
}

std::optional<ResearchMapPreviewRequest> request(const QString& question)
{
    const QString trimmed = question.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const char* patternText : kQuestionPatterns) {
        const Regex pattern = compiled(patternText);
        if (!pattern.isValid())
            continue;
        const std::optional<RegexMatch> match = pattern.firstMatch(trimmed);
        if (!match || !match->hasGroup(1))
            continue;
        const QString candidate = cleanQuery(match->captured(1));
        // A refused place ends the search, and later patterns are not asked. "Where was Mozart
        // born?" stops here with nothing, which lets the overload that also has the answer go on
        // to "He was born in Salzburg" and find "Salzburg".
        if (!isUsefulLocationQuery(candidate))
            return std::nullopt;
        return made(candidate);
    }
    return std::nullopt;
}

// The order goes from the most telling text to the least. For "Where is Bolzano?" answered by
// "Bolzano is a city in South Tyrol." the answer gives "Bolzano, South Tyrol", where the question
// alone would give only "Bolzano". Loose destination phrases come last, so they cannot displace a
// place that was asked for by name.
std::optional<ResearchMapPreviewRequest> request(const QString& topic, const FactualAnswer& answer)
{
    if (auto found = requestFromClassifiedAnswer(answer.answer))
        return found;
    if (auto found = request(answer.question))
        return found;
    if (auto found = request(topic))
        return found;
    return requestFromDestinationAnswer(answer.answer);
}

bool supports(const QString& topic, const FactualAnswer& answer)
{
    // Does the full work of request() and drops the result; a caller that needs the query as well
    // should call request() once.
    return request(topic, answer).has_value();
}

std::optional<QUrl> googleMapsURL(const QString& query, const std::optional<ResearchMapViewport>& viewport)
{
    Q_UNUSED(viewport);
    // Cleans and measures again, since the query may come from a caller that did not go through
    // request().
    const QString q = cleanQuery(query);
    if (q.isEmpty() || q.toUtf8().size() > kMaximumQueryBytes)
        return std::nullopt;
    return PublicDataFetch::endpoint(googleMapsBase(), QStringLiteral("/maps/search/"),
                                     PublicDataFetch::encodedQuery({{QStringLiteral("api"), QStringLiteral("1")},
                                                                    {QStringLiteral("query"), q}}));
}

std::optional<QUrl> appleMapsLegalURL()
{
    // A local static is initialised once, even when several threads arrive together.
    static const std::optional<QUrl> legal = [] {
        const QUrl url(QStringLiteral("https://www.openstreetmap.org/copyright"), QUrl::StrictMode);
        return url.isValid() ? std::optional(url) : std::nullopt;
    }();
    return legal;
}

}  // namespace ResearchMapPreviewPolicy

namespace ResearchMapViewportPolicy {

// A radius of 10,000 m gives 28,000 m by about 49,778 m. One of 5,000 m gives 14,000, which is
// raised to 18,000 and so 32,000 m wide.
ResearchMapViewportDimensions dimensions(std::optional<double> radiusMeters)
{
    double latitudinal = kMinimumLatitudinalMeters;
    // Zero is accepted but ends at the minimum as well. An infinite radius passes this test and is
    // brought down by the upper limit below.
    if (radiusMeters && !std::isnan(*radiusMeters) && *radiusMeters >= 0)
        latitudinal = std::max(*radiusMeters * kRadiusFactor, kMinimumLatitudinalMeters);
    latitudinal = std::min(latitudinal, kMaximumLatitudinalMeters);
    return {latitudinal, latitudinal * 1.7777777777777777};
}

// Rounds down, so the requested width fits into the picture with some to spare. At the equator
// 32,000 m gives log2(2720), about 11.4, so level 11; at 60° a degree of longitude is half as
// wide, and the result is level 10.
int googleZoomLevel(double latitude, double longitudinalMeters)
{
    // Written as a negated comparison so that not-a-number takes this way out too.
    if (!(longitudinalMeters > 0))
        return 12;
    constexpr double kEquatorMeters = 40075016.68557849;
    constexpr double kPi = 3.14159265358979323846;
    // Keeps the cosine well above zero; at a pole it would all but vanish and pull the logarithm
    // far below zero.
    const double clamped = std::clamp(latitude, -85.0, 85.0);
    const double width = kSnapshotSize.width();
    const double zoom = std::floor(std::log2(std::cos(clamped * kPi / 180.0) * kEquatorMeters * width / (longitudinalMeters * 256.0)));
    // The limits are applied before the conversion, so even an infinite value becomes a valid
    // level. The snapshot uses the level as a shift count for the number of tiles, so it must stay
    // small and not negative.
    return static_cast<int>(std::clamp(zoom, 0.0, 21.0));
}

}  // namespace ResearchMapViewportPolicy

}  // namespace ploxen
