/*
 * Rewrites dictated text with regular expressions and literal scans, without asking a model. One
 * set of read-only tables is built on first use and shared by the passes, and most of them return
 * or skip a row early when a literal word it needs is absent. Symbol conversion hides words that
 * are only mentioned behind placeholders, runs its tables from cleanup to compaction, and then
 * restores the hidden words. The last-chance repairs alternate these tables with the slot repairs
 * of SelfCorrectionResolver, and each step works on the text the previous one left, so their order
 * is part of the result.
 */
#include "text/TextPolisher.h"

#include "text/DictationRepairMarkerPolicy.h"
#include "text/SelfCorrectionResolver.h"
#include "text/SpokenSymbolWordUse.h"
#include "text/TextTools.h"

#include <QSet>

// The polisher's fixed rewriting knowledge: spoken symbols, recurring misrecognitions, last-chance
// repairs of spoken corrections, e-mail local parts, natural phrasing of German dates and times,
// German conversational commas. Each table is built once; rows run once, in order.

namespace ploxen {

namespace {

// Whether a lower-cased text reads as German: two German function words at least.
bool looksGerman(const QString& lower)
{
    // The set is looked up with whole lower-case words, so the caller must lower the text first:
    // "Und" would not be found.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char16_t* word : {u"und", u"der", u"das", u"ist", u"ich", u"wir", u"nicht", u"mit", u"für", u"eine",
                                     u"ein", u"auf", u"sie", u"es", u"zu", u"den", u"dem", u"auch", u"sind", u"wie",
                                     u"noch", u"dass", u"aber", u"oder", u"diese", u"alle", u"unsere", u"meine"})
            set.insert(QString::fromUtf16(word));
        return set;
    }();
    int hits = 0;
    qsizetype i = 0;
    // Walks over runs of letters by hand, which avoids a regular expression and a word list and
    // allows stopping at the second hit.
    while (i < lower.size()) {
        while (i < lower.size() && !lower.at(i).isLetter())
            ++i;
        const qsizetype start = i;
        while (i < lower.size() && lower.at(i).isLetter())
            ++i;
        // i equals start when only non-letters were left at the end of the text. The same word
        // counts again on each occurrence, so "der Plan und der Termin" passes at "und".
        if (i > start && words.contains(lower.mid(start, i - start)) && ++hits >= 2)
            return true;
    }
    return false;
}

// Takes a zero-terminated UTF-16 literal, which carries umlauts and marks such as the ellipsis
// unchanged into a pattern.
QString polisherLiteral(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

// polisherTables fills this aggregate by position. A field added, removed or moved here needs the
// same change in the initialiser, and two neighbours of the same type would trade places without a
// compile error.
struct PolisherTables {
    // The cheap gate of convertSpokenSymbols: a text without a match comes back unchanged.
    Regex spokenSymbolCandidate;
    // Phrases that talk about a symbol, such as "ohne Komma" or "the word comma". Their matches
    // are hidden before any symbol row runs.
    std::vector<Regex> spokenSymbolMentions;
    RegexReplacementRules spokenSymbolASRPunctuationCleanup;
    // Longer sequences come first. If "colon slash" ran before "colon slash slash", the result
    // would be ":/ slash" and the second slash would be converted separately.
    RegexReplacementRules spokenSymbolMultiWord;
    RegexReplacementRules spokenSymbolSingleWord;
    RegexReplacementRules spokenSymbolContextCompaction;
    // The rows for "specific locations" and "spezifische locations" stand before the one for plain
    // "locations", which would otherwise translate the noun and leave the adjective row nothing to
    // match.
    RegexReplacementRules quibboStyleReplacements;
    Regex germanWorkDictation;
    Regex cleanupWord;
    // Keeps the later of two times after "at". The first row accepts noon, midday or midnight with
    // or without a marker, the second demands a marker, and the third takes two times that stand
    // side by side.
    RegexReplacementRules lastChanceClockRepairs;
    RegexReplacementRules restartedClauseRepairs;
    RegexReplacementRules genericProperNounRepairs;
    // Covers three literal German markers, so "für den Bericht, nein den Plan" becomes "für den
    // Plan".
    RegexReplacementRules lastChanceDirectNouns;
    Regex lastChanceNoun;
    RegexReplacementRule possessiveShoppingList;
    // Replaces a symbol word that was glued into the part before the "@": "jobsplusnews" becomes
    // "jobs+news".
    RegexReplacementRules emailLocalPartReplacements;
    // Reorders German dates and adds the missing words. "am 5. Mai, am Montag 14:30 Uhr" first
    // becomes "am Montag, den 5. Mai 14:30 Uhr", and a later row then inserts ", um" before the
    // time. That later row expects the weekday-first form, so the reordering rows must come before
    // it.
    RegexReplacementRules naturalPhrasingReplacements;
    Regex switchInto;
    RegexReplacementRules naturalPhrasingWhitespace;
    // The second row is case-sensitive and asks for a capitalised word of at least three letters
    // before the relative pronoun: "der Plan den wir haben" becomes "der Plan, den wir haben".
    RegexReplacementRules germanConversationalCommas;
    Regex germanNeedEnumeration;
    Regex wholeWordUnd;
    // "parenthesis" is first unified to "parentheses", the form the following row looks for. The
    // look-arounds of the first row keep an already quoted "quotes" from being quoted again.
    RegexReplacementRules literalPunctuationCues;
    RegexReplacementRules spellOutTerms;
};

// Builds the rows first and then attaches the literal gates by index. A new row therefore needs
// its gate word at the same position in the matching array, because those loops run to the number
// of rows and not to the length of the array.
const PolisherTables& polisherTables()
{
    static const PolisherTables t = [] {
        // This call runs inside the initialiser of t, so the marker and resolver functions used
        // while building must not lead back to polisherTables: re-entering the initialisation of a
        // local static is undefined behaviour.
        const QString marker = TextPolisher::lastChanceMarkerPattern();
        const QString strong = DictationRepairMarkerPolicy::markerBoundaryPattern(
            DictationRepairMarkerPolicy::strongSelfCorrectionMarkerAlternationPattern());
        // The clock and marker fragments must contain no capturing groups of their own. The
        // replacements count by number; "$1 $3" means "at" and the second time only while nothing
        // between them captures.
        const QString clock = DictationRepairMarkerPolicy::explicitTimeExpression();
        // A name corrected to a name: real capitals (the pattern is case-insensitive only for the
        // marker) and a marker set off by a comma, so that "Please wait here" or "Peter Anders
        // Müller" keep their words while "Berlin, nein, Hamburg" gives "Hamburg". A correction
        // that goes on past the name ("Anna, I mean Anna and Ben") is the resolver's.
        const QString oneName = QStringLiteral("(?!\\s+(?:and|or|und|oder|et|ou|y|e|o|en)\\b)");
        const QString strongSetOff = SelfCorrectionResolver::setOffMarkerSeparator(strong);
        // The German and English lists both hold slash, backslash and hashtag, since those words
        // are spoken in both languages. Each list is paired with the function words of its own
        // language in the mention patterns.
        const QString symbolWords = QStringLiteral(
            "(?:punkt|komma|doppelpunkt|ausrufezeichen|fragezeichen|gedankenstrich|bindestrich|unterstrich|slash|backslash|hashtag|semikolon)");
        const QString englishSymbolWords = QStringLiteral(
            "(?:period|full\\s+stop|comma|colon|exclamation\\s+mark|question\\s+mark|dash|hyphen|underscore|slash|backslash|hashtag|semicolon)");
        // A run of marks, possibly empty, that speech recognition may have put around a spoken
        // symbol.
        const QString mark = QString::fromUtf16(u"[,.;:!?…]*");
        // Swallows the marks on both sides of a symbol word. The row turns "Hallo, Punkt." into
        // "Hallo Punkt ", and the later row makes a single "." of it; without this step the comma
        // and the full stop would remain beside the new mark. It also unifies spellings, so "full
        // stop" continues as "period".
        auto cleanupRow = [&](const QString& word, const QString& replacement) {
            return RegexReplacementRule{makeConstantRegex(QStringLiteral("(?i)") + mark + QStringLiteral("\\s*\\b") + word
                                                          + QStringLiteral("\\b\\s*") + mark),
                                        QLatin1Char(' ') + replacement + QLatin1Char(' ')};
        };
        // The values follow the field order of PolisherTables. Several rows depend on their place
        // in their own list, both for the result and for the gates attached below.
        PolisherTables x{
            makeConstantRegex(polisherLiteral(
                uR"re((?i)(?:punkt|period|full\s+stop|komma|comma|doppelpunkt|colon|slash|ausrufezeichen|exclamation\s+mark|fragezeichen|question\s+mark|gedankenstrich|dash|bindestrich|hyphen|unterstrich|underscore|backslash|hashtag|semikolon|semicolon|at\s*(?:sign|zeichen)|equals|(?<=\w)\s+at\s+(?=\w+\.\w)|\b(?:https?|ftp)\b|@))re")),
            {
                makeConstantRegex(QStringLiteral("(?i)\\b(?:mit|ohne|über|von|für)\\s+(?:(?:ein(?:em|en|er)?|dem|der|den)\\s+)?") + symbolWords
                                  + QStringLiteral("\\b")),
                makeConstantRegex(QStringLiteral("(?i)\\b(?:das|der)\\s+(?:wort|begriff|zeichen)\\s+") + symbolWords + QStringLiteral("\\b")),
                makeConstantRegex(QStringLiteral("(?i)\\b") + symbolWords
                                  + polisherLiteral(uR"re(\s+(?:erkannt|erwähnt|genannt|geschrieben|bedeutet)\b)re")),
                makeConstantRegex(QStringLiteral("(?i)\\b(?:with|without|about)\\s+(?:(?:a|an|the)\\s+)?") + englishSymbolWords
                                  + QStringLiteral("\\b")),
                makeConstantRegex(QStringLiteral("(?i)\\b(?:the\\s+)?(?:word|phrase|term|symbol)\\s+") + englishSymbolWords
                                  + QStringLiteral("\\b")),
                makeConstantRegex(QStringLiteral("(?i)\\b") + englishSymbolWords
                                  + QStringLiteral("\\s+(?:appears|means|is\\s+(?:mentioned|written|called))\\b")),
            },
            {
                cleanupRow(QStringLiteral("punkt"), QStringLiteral("Punkt")),
                cleanupRow(QStringLiteral("(?:period|full\\s+stop)"), QStringLiteral("period")),
                cleanupRow(QStringLiteral("komma"), QStringLiteral("Komma")),
                cleanupRow(QStringLiteral("comma"), QStringLiteral("comma")),
                cleanupRow(QStringLiteral("doppelpunkt"), QStringLiteral("Doppelpunkt")),
                cleanupRow(QStringLiteral("colon"), QStringLiteral("colon")),
                cleanupRow(QStringLiteral("ausrufezeichen"), QStringLiteral("Ausrufezeichen")),
                cleanupRow(QStringLiteral("exclamation\\s+mark"), QStringLiteral("exclamation mark")),
                cleanupRow(QStringLiteral("fragezeichen"), QStringLiteral("Fragezeichen")),
                cleanupRow(QStringLiteral("question\\s+mark"), QStringLiteral("question mark")),
            },
            makeRuleTable({
                {uR"re((?i)\bdoppelpunkt\s*slash\s*slash\b)re", u"://"},
                {uR"re((?i)\bcolon\s*slash\s*slash\b)re", u"://"},
                {uR"re((?i)\bdoppelpunkt\s*slash\b)re", u":/"},
                {uR"re((?i)\bcolon\s*slash\b)re", u":/"},
                {uR"re((?i)\bslash\s*slash\b)re", u"//"},
                {uR"re((?i)\bat\s*sign\b)re", u"@"},
                {uR"re((?i)\bat\s*zeichen\b)re", u"@"},
            }),
            makeRuleTable({
                {uR"re((?i)\bpunkt\b)re", u"."},
                {uR"re((?i)\b(?:period|full\s+stop)\b)re", u"."},
                {uR"re((?i)\bkomma\b)re", u","},
                {uR"re((?i)\bcomma\b)re", u","},
                {uR"re((?i)\bdoppelpunkt\b)re", u":"},
                {uR"re((?i)\bcolon\b)re", u":"},
                {uR"re((?i)\bausrufezeichen\b)re", u"!"},
                {uR"re((?i)\bexclamation\s+mark\b)re", u"!"},
                {uR"re((?i)\bfragezeichen\b)re", u"?"},
                {uR"re((?i)\bquestion\s+mark\b)re", u"?"},
                {uR"re((?i)\bgedankenstrich\b)re", u"—"},
                {uR"re((?i)\bdash\b)re", u"—"},
                {uR"re((?i)\bbindestrich\b)re", u"-"},
                {uR"re((?i)\bhyphen\b)re", u"-"},
                {uR"re((?i)\bunterstrich\b)re", u"_"},
                {uR"re((?i)\bunderscore\b)re", u"_"},
                {uR"re((?i)\bslash\b)re", u"/"},
                {uR"re((?i)\bbackslash\b)re", uR"(\\)"},
                {uR"re((?i)\bhashtag\b)re", u"#"},
                {uR"re((?i)\bsemikolon\b)re", u";"},
                {uR"re((?i)\bsemicolon\b)re", u";"},
                // "at" between a word and a domain whose last label is letters: "anna at example.com";
                // "at 3.30" is a time.
                {uR"re((?i)(?<=\w)\s+at\s+(?=[\w-]+(?:\.[\w-]+)*\.\p{L}{2,}\b))re", u"@"},
            }),
            makeRuleTable({
                {uR"re((?i)\b(https?|ftp)\s*:\s*/{1,2}\s*)re", u"$1://"},
                {uR"re((?i)([?&])\s*([A-Z][A-Z0-9_-]*)\s+equals\s+([A-Z0-9._%-]+))re", u"$1$2=$3"},
                {uR"re((?i)(https?://[A-Z0-9.-]+\.[A-Z]{2,})\s*/\s*)re", u"$1/"},
                {uR"re((?i)(https?://[^\s]+)\s*/\s*([A-Z0-9._~%-]+))re", u"$1/$2"},
                {uR"re((?i)(https?://[^\s]+)\s*\?\s*([A-Z0-9_-]+))re", u"$1?$2"},
                {uR"re((?i)([A-Z0-9._%+-]+)\s*@\s*([A-Z0-9.-]+\.[A-Z]{2,}))re", u"$1@$2"},
            }),
            makeRuleTable({
                {uR"re((?i)\bdektierung\b)re", u"Diktierung"},
                {uR"re((?i)\bdiktatierung\b)re", u"Diktierung"},
                {uR"re((?i)\bfunktionalitung\b)re", u"Funktionalität"},
                // Only where the plural cannot stand: after a singular determiner.
                {uR"re((?i)\b(eine|einer|jede|jeder)\s+funktionalitäten\b)re", u"$1 Funktionalität"},
                {uR"re((?i)\btranskribierungsfunktionen\b)re", u"Transkriptionsfunktionen"},
                {uR"re((?i)\btranskribierungsfunktion(en)?\b)re", u"Transkriptionsfunktion$1"},
                {uR"re((?i)\bpost\s*processing\b)re", u"Post-Processing"},
                {uR"re((?i)\bpostprocessing\b)re", u"Post-Processing"},
                {uR"re((?i)\btranskribierungen\b)re", u"Transkriptionen"},
                {uR"re((?i)\btranskribierung\b)re", u"Transkription"},
                {uR"re((?i)\btierfunktion\b)re", u"Diktierfunktion"},
                // Only after a feminine determiner: "das Diktieren nimmt Zeit" is German as it stands.
                {uR"re((?i)\b(die|der|eine|einer|meine|meiner|deine|unsere|ihre|seine|diese|dieser)\s+diktieren\s+nimmt\b)re",
                 u"$1 Diktierfunktion"},
                {uR"re((?i)\babendet\b)re", u"anpasst"},
                {uR"re((?i)\bquib\s+bo\b)re", u"Quibbo"},
                {uR"re((?i)\bkwib\s+oh\b)re", u"Quibbo"},
                {uR"re((?i)\bquibbo\b)re", u"Quibbo"},
                {uR"re((?i)\btuskle\b)re", u"Ploxen"},
                {uR"re((?i)\btaskel\b)re", u"Ploxen"},
                {uR"re((?i)\btuscal\b)re", u"Ploxen"},
                {uR"re((?i)\btuskel\b)re", u"Ploxen"},
                {uR"re((?i)\bdara\s+auf\b)re", u"darauf"},
                {uR"re((?i)\binteraktive\s+map\b)re", u"interaktive Karte"},
                {uR"re((?i)\bdiese\s+map\b)re", u"diese Karte"},
                {uR"re((?i)\bmap\s+pins\b)re", u"Karte Pins"},
                {uR"re((?i)\bspecific\s+locations\b)re", u"spezifische Standorte"},
                {uR"re((?i)\bspezifische\s+locations\b)re", u"spezifische Standorte"},
                {uR"re((?i)\blocations\b)re", u"Standorte"},
                {uR"re((?i)\beine\s+neue\s+Datei,\s+die\s+ein\s+Experiment\s+sein\s+soll\b)re", u"eine neue Datei, die als Experiment dient"},
                {uR"re((?i)\banpasst\s+auch\s+wenn\b)re", u"anpasst, auch wenn"},
                {uR"re((?i)\bmein\s+text\s+anpasst\b)re", u"meinen Text anpasst"},
                {uR"re((?i)\bdie\s+meinen\s+text\s+transkribiert\b)re", u"meinen Text transkribiert"},
                // Only before "Text": "die meinen es ernst" keeps its subject.
                {uR"re((?i)\bdie\s+meinen(?=\s+text\b))re", u"meinen"},
                {uR"re((?i)\bmein\s+text\b)re", u"mein Text"},
                {uR"re((?i)\beinen\s+identifizierten\s+pass\s+für\s+Ploxen\b)re", u"einen dedizierten Pass für Ploxen"},
                {uR"re((?i)\b(wie\s+Quibbo\s+meinen?\s+Text\s+anpasst)\s*,?\s*auch\s+wenn\s+\1\s*,?\s*auch\s+wenn\b)re", u"$1, auch wenn"},
            }),
            makeConstantRegex(polisherLiteral(
                uR"re(\b(?:der|die|das|diese|dieser|dieses|ich|wir|mein|meine|mich|damit|funktion|transkription|bereinigung|diktierung|prüfen|testen|ziel)\b)re"),
                              Regex::CaseInsensitive),
            makeConstantRegex(QStringLiteral("(?i)\\bcleanup\\b")),
            {
                {makeConstantRegex(QStringLiteral("(?i)\\b(at)\\s+(?:noon|midday|midnight)\\s*[,.;:]?\\s*(?:") + marker
                                   + QStringLiteral("\\s*[,.;:]?\\s*)?(") + clock + QStringLiteral(")\\b")
                                   + SelfCorrectionResolver::closingCommaOfCorrection()),
                 QStringLiteral("$1 $2")},
                {makeConstantRegex(QStringLiteral("(?i)\\b(at)\\s+(") + clock + QStringLiteral(")\\s*,?\\s*") + marker
                                   + QStringLiteral("\\s*,?\\s*(") + clock + QStringLiteral(")\\b")
                                   + SelfCorrectionResolver::closingCommaOfCorrection()),
                 QStringLiteral("$1 $3")},
                {makeConstantRegex(QStringLiteral("(?i)\\b(at)\\s+(") + clock + QStringLiteral(")\\s+(") + clock + QStringLiteral(")\\b")),
                 QStringLiteral("$1 $3")},
            },
            {
                {makeConstantRegex(QStringLiteral("(?i)\\b(ich\\s+[\\p{L}\\p{M}-]+\\s+[\\p{L}\\p{M}-]+)[^.!?\\n]{0,80}?") + strong
                                   + QStringLiteral("\\s*,?\\s+(\\1\\b[^.!?\\n]*)")),
                 QStringLiteral("$2")},
                {makeConstantRegex(QStringLiteral("(?i)\\b(i\\s+[\\p{L}\\p{M}-]+)[^.!?\\n]{0,80}?") + strong
                                   + QStringLiteral("\\s*,?\\s+(\\1\\b[^.!?\\n]*)")),
                 QStringLiteral("$2")},
                {makeConstantRegex(QStringLiteral("(?i)\\b(wir\\s+[\\p{L}\\p{M}-]+|we\\s+[\\p{L}\\p{M}-]+|je\\s+[\\p{L}\\p{M}-]+|yo\\s+[\\p{L}\\p{M}-]+|eu\\s+[\\p{L}\\p{M}-]+|ik\\s+[\\p{L}\\p{M}-]+)[^.!?\\n]{0,80}?")
                                   + strong + QStringLiteral("\\s*,?\\s+(\\1\\b[^.!?\\n]*)")),
                 QStringLiteral("$2")},
            },
            {
                {makeConstantRegex(QStringLiteral("(?i)\\b((?-i:\\p{Lu})[\\p{L}\\p{M}-]{2,})") + strongSetOff
                                   + QStringLiteral("((?-i:\\p{Lu})[\\p{L}\\p{M}-]{2,})\\b") + oneName
                                   + SelfCorrectionResolver::closingCommaOfCorrection()),
                 QStringLiteral("$2")},
                {makeConstantRegex(QStringLiteral("(?i)\\b((?-i:[A-Z])[A-Za-z-]{2,})") + strongSetOff
                                   + QStringLiteral("((?-i:[A-Z])[A-Za-z-]{2,})\\b") + oneName
                                   + SelfCorrectionResolver::closingCommaOfCorrection()),
                 QStringLiteral("$2")},
            },
            makeRuleTable({
                {uR"re((?i)\bden\s+[^,.;!?]+?\s*,?\s*nein\s+den\s+([\p{L}\p{M}-]+))re", u"den $1"},
                {uR"re((?i)\bden\s+[^,.;!?]+?\s*,?\s*nee\s+den\s+([\p{L}\p{M}-]+))re", u"den $1"},
                {uR"re((?i)\bden\s+[^,.;!?]+?\s*,?\s*ich\s+meine\s+den\s+([\p{L}\p{M}-]+))re", u"den $1"},
            }),
            // The markers keep their word boundaries here, so "ohne" never reads as the marker "ne".
            makeConstantRegex(QStringLiteral("(?i)(den\\s+)[^,.;!?]+?\\s*,?\\s*") + marker
                              + QStringLiteral("\\s*,?\\s*den\\s+([\\p{L}\\p{M}-]+)")),
            {makeConstantRegex(polisherLiteral(uR"re((?i)\b(their|our|my|your|his|her|its)\.\s+shopping\s+list\s*:)re")),
             QStringLiteral("$1 shopping list:")},
            makeRuleTable({
                {uR"re((?i)\b([A-Z0-9._%+-]{1,64})plus([A-Z0-9._%+-]{1,64})@([A-Z0-9.-]+\.[A-Z]{2,})\b)re", u"$1+$2@$3"},
                {uR"re((?i)\b([A-Z0-9._%+-]{1,64})underscore([A-Z0-9._%+-]{1,64})@([A-Z0-9.-]+\.[A-Z]{2,})\b)re", u"$1_$2@$3"},
                {uR"re((?i)\b([A-Z0-9._%+-]{1,64})(?:hyphen|dash|minus)([A-Z0-9._%+-]{1,64})@([A-Z0-9.-]+\.[A-Z]{2,})\b)re", u"$1-$2@$3"},
            }),
            makeRuleTable({
                {uR"re((?im)^(wow|hey|oh|krass|unglaublich|unfassbar)\s+(?=\p{L}))re", u"$1, "},
                {uR"re((?i)\ban einem\s+(montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)\b)re", u"am $1"},
                {uR"re((?i)\bam\s+(\d{1,2}\.\s*[A-Za-zÄÖÜäöü]+),\s*am\s+(montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)\b)re", u"am $2, den $1"},
                {uR"re((?i)\b(den|dem)\s+(\d{1,2}\.\s*[A-Za-zÄÖÜäöü]+),\s*am\s+(montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)\b)re", u"am $3, den $2"},
                {uR"re((?i)\bder\s+(den|dem)\s+(\d{1,2}\.\s*[A-Za-zÄÖÜäöü]+),\s*am\s+(montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)\b)re", u"der am $3, den $2"},
                {uR"re((?i)\bder\s+am\s+\d{1,2}\.\s+am\s+(montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag),\s*den\s+(\d{1,2}\.\s*[A-Za-zÄÖÜäöü]+)\b)re", u"der am $1, den $2"},
                {uR"re((?i)\b(am\s+(montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)),?\s*(den|dem)?\s*(\d{1,2}\.\s*[A-Za-zÄÖÜäöü]+)\b)re", u"$1, den $4"},
                {uR"re((?i)\b(am\s+(?:montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag),\s+den\s+\d{1,2}\.\s*[A-Za-zÄÖÜäöü]+)\s+(\d{1,2}:\d{2}\s*uhr)\b)re", u"$1, um $2"},
                {uR"re((?i)\b((?:heute|morgen|übermorgen|uebermorgen)\s+)(\d{1,2}:\d{2}\s*uhr)\b)re", u"$1um $2"},
                {uR"re((?i)\bum\s+\d{1,2}:\d{2}\s*uhr\.\s*(\d{1,2})[\.:](\d{2})\s*uhr\s+([^.!?\n]+))re", u"um $1:$2 Uhr $3"},
                {uR"re((?i)\b(\d{1,2})\s+Uhr\s+(nachts|abends|pm|p\.m\.)\s+morgens\b)re", u"$1 Uhr $2"},
                {uR"re((?i)\b(\d{1,2})\s+Uhr\s+morgens\s+(nachts|abends|pm|p\.m\.)\b)re", u"$1 Uhr $2"},
                {uR"re((?i)\bIt\s+is\s+late\s+(\d{1,2}:[0-5]\d\s+[ap]\.m\.)\s+and\b)re", u"It is late, $1, and"},
                {uR"re((?i)\bTheir\.\s+Shopping\s+list\s*:)re", u"Their shopping list:"},
            }),
            makeConstantRegex(QStringLiteral("(?i)\\bI can switch into\\b")),
            makeRuleTable({
                {uR"re(\s+, )re", u", "},
                {uR"re(\s{2,})re", u" "},
            }),
            makeRuleTable({
                {uR"re((?m)(^|[.!?]\s+)(Okay|Ok|Naja|Na ja|Tja)\s+(?=(?:aber|doch|jedoch|allerdings)\b))re", u"$1$2, "},
                {uR"re((\p{Lu}[\p{L}]{2,})\s+(die|der|das|dem|den|denen|deren|dessen)\s+(ich|du|er|sie|es|wir|ihr|man)\b)re", u"$1, $2 $3"},
            }),
            // Only the lead words are case-insensitive: the listed words must really be capitalised
            // nouns, so "Ich brauche noch etwas Zeit" stays a sentence.
            makeConstantRegex(polisherLiteral(
                uR"re(\b((?i:ich)\s+(?i:brauche)|(?i:wir)\s+(?i:brauchen))\s+((?:\p{Lu}[\p{L}]+)(?:\s+\p{Lu}[\p{L}]+){2,})(?=[.!?]|$))re")),
            makeConstantRegex(QStringLiteral("(?i)\\bund\\b")),
            makeRuleTable({
                {uR"re((?i)(?<!")\bquotes?\b(?!"))re", u"\"quotes\""},
                {uR"re((?i)\bparenthes(?:is|es)\b)re", u"parentheses"},
                {uR"re((?i)\bparentheses,\s*this\b)re", u"parentheses (like this)"},
                {uR"re((?i)\b(?:a\s+)?dash\b)re", u"—"},
                {uR"re((?i)\band a -\b)re", u"and a dash —"},
            }),
            makeRuleTable({
                {uR"re((?i)\bconscious\b)re", u"conscientious"},
                {uR"re((?i)\bnaive\b)re", u"naïve"},
            }),
        };
        // Each row runs only when the text holds the word it repairs: these tables run on every
        // dictation and on every list item.
        const char* const quibboWords[] = {
            "dektierung", "diktatierung", "funktionalitung", "funktionalität", "transkribierungsfunktionen",
            "transkribierungsfunktion", "processing", "postprocessing", "transkribierungen", "transkribierung",
            "tierfunktion", "diktieren", "abendet", "quib", "kwib", "quibbo", "tuskle", "taskel", "tuscal", "tuskel",
            "dara", "map", "map", "map", "locations", "locations", "locations", "experiment", "anpasst", "anpasst",
            "transkribiert", "meinen", "text", "identifizierten", "anpasst"};
        // The array runs parallel to the rows, which is why "map", "locations" and "anpasst"
        // appear several times. A gate decides only whether the expression is worth running; the
        // expression still decides what changes.
        for (std::size_t i = 0; i < x.quibboStyleReplacements.size(); ++i)
            x.quibboStyleReplacements[i].applies = containsAnyOf({quibboWords[i]});
        // English words turned German only inside German dictation: "all locations" in an English
        // sentence stays English.
        for (std::size_t i = 0; i < x.quibboStyleReplacements.size(); ++i) {
            // These rows are recognised by the text of their pattern, so rewording one here means
            // adjusting this test too, or it loses its German condition. The last comparison is an
            // equality because other rows contain "locations" as well.
            const QString pattern = x.quibboStyleReplacements[i].regex.pattern();
            if (pattern.contains(QLatin1String("map\\s+pins")) || pattern.contains(QLatin1String("bspecific"))
                || pattern == QLatin1String("(?i)\\blocations\\b")) {
                // Copied by value, since the member is overwritten on the next line and the new
                // function lives as long as the tables.
                const auto wordGate = x.quibboStyleReplacements[i].applies;
                x.quibboStyleReplacements[i].applies = [wordGate](const QString& lower) {
                    // The literal test comes first, so the word scan of looksGerman runs only for
                    // texts that hold the English word.
                    return wordGate(lower) && looksGerman(lower);
                };
            }
        }
        // One list per row, in row order; one hit within a list is enough. Rows that share a word,
        // such as the five for "uhr", repeat it.
        const std::initializer_list<const char*> naturalWords[] = {
            {"wow", "hey", "oh", "krass", "unglaublich", "unfassbar"},
            {"an einem"},
            {"am "},
            {"den", "dem"},
            {"der "},
            {"der am"},
            {"am "},
            {"uhr"},
            {"uhr"},
            {"uhr"},
            {"uhr"},
            {"uhr"},
            {"late"},
            {"shopping"},
        };
        for (std::size_t i = 0; i < x.naturalPhrasingReplacements.size(); ++i)
            x.naturalPhrasingReplacements[i].applies = containsAnyOf(naturalWords[i]);
        // The spoken-symbol rows run on every dictation that names any symbol; each needs its word.
        const std::initializer_list<const char*> asrPunctuationWords[] = {
            {"punkt"}, {"period", "full"}, {"komma"}, {"comma"}, {"doppelpunkt"}, {"colon"}, {"ausrufezeichen"},
            {"exclamation"}, {"fragezeichen"}, {"question"}};
        // "full" stands for "full stop", because the literal gate could miss the phrase when more
        // than one blank separates its words.
        for (std::size_t i = 0; i < x.spokenSymbolASRPunctuationCleanup.size(); ++i)
            x.spokenSymbolASRPunctuationCleanup[i].applies = containsAnyOf(asrPunctuationWords[i]);
        const std::initializer_list<const char*> multiWordSymbolWords[] = {
            {"slash"}, {"slash"}, {"slash"}, {"slash"}, {"slash"}, {"sign"}, {"zeichen"}};
        for (std::size_t i = 0; i < x.spokenSymbolMultiWord.size(); ++i)
            x.spokenSymbolMultiWord[i].applies = containsAnyOf(multiWordSymbolWords[i]);
        const std::initializer_list<const char*> singleWordSymbolWords[] = {
            {"punkt"}, {"period", "full"}, {"komma"}, {"comma"}, {"doppelpunkt"}, {"colon"}, {"ausrufezeichen"},
            {"exclamation"}, {"fragezeichen"}, {"question"}, {"gedankenstrich"}, {"dash"}, {"bindestrich"}, {"hyphen"},
            {"unterstrich"}, {"underscore"}, {"slash"}, {"backslash"}, {"hashtag"}, {"semikolon"}, {"semicolon"}, {"at"}};
        // "slash" also opens its gate for "backslash", but the row's word boundaries then reject
        // it. The last row needs only "at", which occurs inside many words, so there the
        // expression does most of the deciding.
        for (std::size_t i = 0; i < x.spokenSymbolSingleWord.size(); ++i)
            x.spokenSymbolSingleWord[i].applies = containsAnyOf(singleWordSymbolWords[i]);
        const std::initializer_list<const char*> compactionWords[] = {
            {"http", "ftp"}, {"equals"}, {"http"}, {"http"}, {"http"}, {"@"}};
        for (std::size_t i = 0; i < x.spokenSymbolContextCompaction.size(); ++i)
            x.spokenSymbolContextCompaction[i].applies = containsAnyOf(compactionWords[i]);
        // An address match begins with the name run before the first "@" (and its blanks): the
        // pattern tries every position of a long text otherwise.
        x.spokenSymbolContextCompaction.back().searchStart = [](const QString& text) -> qsizetype {
            qsizetype at = text.indexOf(QLatin1Char('@'));
            if (at < 0)
                return -1;
            while (at > 0 && text.at(at - 1).isSpace())
                --at;
            // These are the non-alphanumeric characters the row's pattern accepts before the "@".
            // A character added to the pattern must be added here too, or the search would start
            // in the middle of a name. Accepting more letters than the pattern does is harmless:
            // the search just starts earlier.
            static const QString nameMarks = QStringLiteral("._%+-");
            while (at > 0 && (text.at(at - 1).isLetterOrNumber() || nameMarks.contains(text.at(at - 1))))
                --at;
            return at;
        };
        // Each local-part row needs its spoken symbol word; most addresses hold none of them.
        const std::initializer_list<const char*> localPartWords[] = {{"plus"}, {"underscore"}, {"hyphen", "dash", "minus"}};
        // The third row has three words because its pattern accepts hyphen, dash and minus alike
        // and writes "-" for each.
        for (std::size_t i = 0; i < x.emailLocalPartReplacements.size(); ++i)
            x.emailLocalPartReplacements[i].applies = containsAnyOf(localPartWords[i]);
        x.possessiveShoppingList.applies = containsAnyOf({"shopping"});
        // Only the first clock row has fixed words to test for. The other two begin with "at" and
        // a time expression, so no literal gate is attached to them here.
        x.lastChanceClockRepairs[0].applies = containsAnyOf({"noon", "midday", "midnight"});
        return x;
    }();
    return t;
}

}  // namespace

const QString& TextPolisher::lastChanceMarkerPattern()
{
    // The resolver's own: its cached slot tables serve the last-chance repairs.
    return SelfCorrectionResolver::canonicalMarkerPattern();
}

// One listed word anywhere in the text is enough, in upper or lower case. That is looser than
// looksGerman, which asks for two hits. It serves the "cleanup" replacement and is also passed to
// the resolver as a test.
bool TextPolisher::looksLikeGermanWorkDictation(const QString& text)
{
    return polisherTables().germanWorkDictation.matches(text);
}

namespace {

// Where the spoken-symbol candidate pattern can first match, or nothing when it cannot match at
// all: every match holds one of the pattern's words, so the search starts at the first of them
// (before the blanks of " at "). `lower` is the text's gate form; when its length differs from the
// text's, positions do not carry over and the search starts at the beginning.
std::optional<qsizetype> spokenSymbolCandidateSearchStart(const QString& text, const QString& lower)
{
    // Each alternative of the candidate pattern must be represented here by a literal that occurs
    // in it, or texts with that alternative would be skipped. "http" also covers "https", and "at"
    // covers "at sign", "at zeichen" and the bare " at ".
    static const QStringList words{
        QStringLiteral("punkt"),       QStringLiteral("period"),     QStringLiteral("full"),
        QStringLiteral("komma"),       QStringLiteral("comma"),      QStringLiteral("doppelpunkt"),
        QStringLiteral("colon"),       QStringLiteral("slash"),      QStringLiteral("ausrufezeichen"),
        QStringLiteral("exclamation"), QStringLiteral("fragezeichen"), QStringLiteral("question"),
        QStringLiteral("gedankenstrich"), QStringLiteral("dash"),     QStringLiteral("bindestrich"),
        QStringLiteral("hyphen"),      QStringLiteral("unterstrich"), QStringLiteral("underscore"),
        QStringLiteral("backslash"),   QStringLiteral("hashtag"),    QStringLiteral("semikolon"),
        QStringLiteral("semicolon"),   QStringLiteral("equals"),     QStringLiteral("http"),
        QStringLiteral("ftp"),         QStringLiteral("@"),          QStringLiteral("at")};
    qsizetype first = -1;
    for (const QString& word : words) {
        const qsizetype at = lower.indexOf(word);
        // Keeps the smallest position over the whole list. A hit inside a longer word, such as
        // "at" in "Datei", makes the search begin too early, which costs time but loses no match.
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    if (first < 0)
        return std::nullopt;
    if (lower.size() != text.size())
        return 0;
    // "(?<=\w)\s+at" starts at the blanks before "at" (QChar::isSpace covers ICU's \s).
    while (first > 0 && text.at(first - 1).isSpace())
        --first;
    return first;
}

}  // namespace

// Turns spoken symbol words into marks while leaving words that are only talked about. "Hallo
// Komma Welt" becomes "Hallo , Welt" if the noun test lets the word through, whereas "mit Komma"
// is hidden at the start and comes back as it was. The blanks around an ordinary mark are left as
// they are.
QString TextPolisher::convertSpokenSymbols(const QString& text)
{
    const PolisherTables& t = polisherTables();
    const QString lower = TextTools::loweredForLiteralGates(text);
    const std::optional<qsizetype> from = spokenSymbolCandidateSearchStart(text, lower);
    // The optional is tested for presence, not for its number, because 0 is a valid start.
    if (!from || !t.spokenSymbolCandidate.matches(text, *from))
        return text;
    QString result = text;
    std::vector<std::pair<QString, QString>> hidden;
    // The counter runs on through both hiding loops, so every placeholder is unique. The closing
    // TOKEN keeps number 1 from being found inside number 10 when the words are restored.
    int counter = 0;
    // The mention patterns and the noun test below all need a symbol word; hiding mentions only
    // takes words away.
    static const QStringList symbolWords{
        QStringLiteral("punkt"),      QStringLiteral("period"),        QStringLiteral("full"),
        QStringLiteral("exclamation"), QStringLiteral("question"),     QStringLiteral("komma"),
        QStringLiteral("comma"),      QStringLiteral("doppelpunkt"),   QStringLiteral("colon"),
        QStringLiteral("ausrufezeichen"), QStringLiteral("fragezeichen"), QStringLiteral("semikolon"),
        QStringLiteral("semicolon"),  QStringLiteral("gedankenstrich"), QStringLiteral("dash"),
        QStringLiteral("bindestrich"), QStringLiteral("hyphen"),       QStringLiteral("unterstrich"),
        QStringLiteral("underscore"), QStringLiteral("slash"),         QStringLiteral("hashtag")};
    // A text can pass the candidate test through "@", "equals" or "http" alone. In that case both
    // hiding steps are skipped. "backslash" needs no entry, since "slash" is part of it.
    const bool holdsSymbolWord = std::any_of(symbolWords.begin(), symbolWords.end(),
                                             [&](const QString& word) { return TextTools::containsLiteral(lower, word); });
    // A named constant lets the conditional in the loop yield a reference, so the mention patterns
    // are not copied on each call.
    static const std::vector<Regex> noPatterns;
    for (const Regex& mention : holdsSymbolWord ? t.spokenSymbolMentions : noPatterns) {
        // Each pattern searches the text as the previous one left it, since the placeholders have
        // shifted the positions.
        const QList<RegexMatch> matches = mention.allMatches(result);
        // Replacing from the back keeps the positions of the matches further left valid, even
        // though a placeholder differs in length from the words it hides.
        for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
            const QString placeholder = QStringLiteral("TUSKELSYMBOLMENTION%1TOKEN").arg(counter++);
            hidden.emplace_back(placeholder, it->captured(0));
            result.replace(it->start(), it->length(), placeholder);
        }
    }
    // A symbol word used as a noun ("der wichtigste Punkt", "the trial period", "ein Komma") or a
    // sentence mark with nothing before it on its line is a word, not a dictated mark.
    static const Regex symbolWord = makeConstantRegex(QStringLiteral(
        "(?i)\\b(?:(full\\s+stop|exclamation\\s+mark|question\\s+mark|punkt|period|komma|comma|doppelpunkt|colon|"
        "ausrufezeichen|fragezeichen|semikolon|semicolon)|gedankenstrich|dash|bindestrich|hyphen|unterstrich|underscore|"
        "slash|backslash|hashtag)\\b"));
    // Group 1 marks the sentence marks, such as full stop or colon, as opposed to dashes, slashes
    // and the like; isNounUse is told which kind it is judging.
    const QList<RegexMatch> symbols = holdsSymbolWord ? symbolWord.allMatches(result) : QList<RegexMatch>{};
    for (auto it = symbols.crbegin(); it != symbols.crend(); ++it) {
        // The text right of this match may already hold placeholders, but the match's own
        // positions still fit because the loop runs backwards.
        if (!SpokenSymbolWordUse::isNounUse(result, it->start(), it->end(), it->hasGroup(1)))
            continue;
        const QString placeholder = QStringLiteral("TUSKELSYMBOLMENTION%1TOKEN").arg(counter++);
        hidden.emplace_back(placeholder, it->captured(0));
        result.replace(it->start(), it->length(), placeholder);
    }
    // The order matters. Cleanup removes stray marks around the words, sequences such as "colon
    // slash slash" must be read before the single words they consist of, and compaction needs the
    // marks both have produced.
    result = applyRuleTable(result, t.spokenSymbolASRPunctuationCleanup);
    result = applyRuleTable(result, t.spokenSymbolMultiWord);
    result = applyRuleTable(result, t.spokenSymbolSingleWord);
    result = applyRuleTable(result, t.spokenSymbolContextCompaction);
    // Restoring comes last, so no symbol row sees the hidden words. The placeholders are unbroken
    // runs of letters and digits, in which the word-bounded symbol patterns find nothing.
    for (const auto& [placeholder, original] : hidden)
        result.replace(placeholder, original);
    return result;
}

// Runs the misrecognition rows and then translates "cleanup", but only if the repaired text holds
// a German work word: "Cleanup testen" becomes "Bereinigung testen", while an English sentence
// keeps its word.
QString TextPolisher::applyQuibboStyleDictationRepairs(const QString& text)
{
    const PolisherTables& t = polisherTables();
    const QString result = applyRuleTable(text, t.quibboStyleReplacements);
    if (!result.contains(QLatin1String("cleanup"), Qt::CaseInsensitive) || !t.germanWorkDictation.matches(result))
        return result;
    return t.cleanupWord.replace(result, QStringLiteral("Bereinigung"));
}

// Resolves "den X nein den Y" to "den Y" by plain search. In "nimm den Bus nein den Zug" the
// marker is found, the nearest "den " before it marks the start, and everything up to the end of
// "Zug" is replaced, which gives "nimm den Zug".
QString TextPolisher::applyDirectGermanDenRepair(const QString& text)
{
    // The trailing blank is part of the marker, so the corrected noun begins directly behind it.
    // Wider spacing is left to the lastChanceDirectNouns rows, which run later.
    static const QString markers[] = {QStringLiteral("nein den "), QStringLiteral("nee den "), QStringLiteral("ich meine den ")};
    QString result = text;
    for (const QString& marker : markers) {
        // Repeats because a speaker may correct more than once: "den A nein den B nein den C"
        // becomes "den B nein den C" and then "den C". The limit of four bounds the work per
        // marker.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const qsizetype at = result.indexOf(marker, 0, Qt::CaseInsensitive);
            if (at < 0)
                break;
            // Searches only the text left of the marker, so the marker's own "den " cannot be
            // taken for the start of the replaced part.
            const qsizetype den = result.left(at).lastIndexOf(QLatin1String("den "), -1, Qt::CaseInsensitive);
            // Without an earlier "den " there is nothing to replace. Going on would find the same
            // occurrence again, so the loop leaves this marker.
            if (den < 0)
                break;
            const qsizetype wordStart = at + marker.size();
            qsizetype wordEnd = wordStart;
            // The noun ends at the first blank or punctuation mark, which stays in the text behind
            // the replacement.
            while (wordEnd < result.size()) {
                const QChar c = result.at(wordEnd);
                if (TextTools::isWhitespace(c.unicode()) || TextTools::isPunctuation(c.unicode()))
                    break;
                ++wordEnd;
            }
            // A marker followed by no word gives no correction, so the text before it is kept.
            if (wordEnd == wordStart)
                break;
            result.replace(den, wordEnd - den, QStringLiteral("den ") + result.mid(wordStart, wordEnd - wordStart));
        }
    }
    return result;
}

// Runs the repairs in stages: slot pairs around markers, markerless English slots, clock times,
// restarted clauses, "den" corrections, then names and nouns. Each stage takes the text of the one
// before. Steps that need a marker see only a window around one, the others see the whole text.
QString TextPolisher::applyLastChanceRepairFragments(const QString& text)
{
    const PolisherTables& t = polisherTables();
    const QString& marker = lastChanceMarkerPattern();
    // Rules led by a marker only look at the sentences around one.
    const auto nearMarkers = [](const QString& text, const std::function<QString(const QString&)>& rules) {
        return SelfCorrectionResolver::applyNearCorrectionMarkers(text, rules);
    };
    // The English table is a pure function of its text and runs three times here; a text it saw
    // before gets the answer it gave before.
    std::optional<std::pair<QString, QString>> markerlessMemo;
    const auto markerless = [&markerlessMemo](const QString& input) {
        if (!markerlessMemo || markerlessMemo->first != input)
            markerlessMemo = std::make_pair(input, SelfCorrectionResolver::applyEnglishMarkerlessIntentSlotRepairs(input));
        return markerlessMemo->second;
    };
    QString result = nearMarkers(text, [&](const QString& window) {
        // A value corrected after words that went on past it is corrected where it stands: the
        // pairs would take those words for the value ("on Monday for Rome, no, Tuesday").
        const QString adjacent = SelfCorrectionResolver::moveWordsBetweenAfterCorrection(window);
        // The German pairs run first, inside the call, and the English pairs then work on their
        // result.
        return SelfCorrectionResolver::applyEnglishIntentSlotRepairPairs(
            SelfCorrectionResolver::applyGermanIntentSlotRepairPairs(adjacent, marker), marker);
    });
    result = markerless(result);
    // Applied to the whole text and not near markers, since the first row works without a marker
    // and the third contains none.
    result = applyRuleTable(result, t.lastChanceClockRepairs);
    result = nearMarkers(result, [&](const QString& window) { return applyRuleTable(window, t.restartedClauseRepairs); });
    // Repeated because the clock and clause rows may have removed words that kept a slot from
    // being recognised before.
    result = markerless(result);
    result = applyDirectGermanDenRepair(result);
    result = nearMarkers(result, [&](const QString& window) {
        QString repaired = applyRuleTable(window, t.genericProperNounRepairs);
        repaired = applyRuleTable(repaired, t.lastChanceDirectNouns);
        // Catches the remaining "den ... den" corrections with any canonical marker, after the
        // rows for the three fixed markers. Group 1 is the first "den" and group 2 the corrected
        // noun, so the result is "den " plus that noun.
        return TextTools::replaceEachMatch(t.lastChanceNoun, repaired, [](const RegexMatch& match) -> std::optional<QString> {
            if (!match.hasGroup(2))
                return std::nullopt;
            return QStringLiteral("den ") + match.captured(2);
        });
    });
    // Markerless German repairs run only on a single line; a text with a line break skips them.
    // The work-dictation test is passed as a function, so the resolver can ask it without knowing
    // these tables.
    if (!result.contains(QLatin1Char('\n')))
        result = SelfCorrectionResolver::applyGermanMarkerlessIntentSlotRepairs(result, &TextPolisher::looksLikeGermanWorkDictation);
    // Removes a full stop that split the phrase, so "Their. Shopping list:" becomes "Their
    // shopping list:".
    result = t.possessiveShoppingList.apply(result);
    return markerless(result);
}

QString TextPolisher::repairEmailLocalPartSymbols(const QString& text)
{
    // The rows all require an "@", so a text without one returns before the tables are touched.
    if (!text.contains(QLatin1Char('@')))
        return text;
    return applyRuleTable(text, polisherTables().emailLocalPartReplacements);
}

// Applies the phrasing rows and tidies the blanks last, as the replacements can leave doubled ones
// or one before a comma. The "switch into" wording changes only if the caller reports that the
// text held a correction marker, because without one the sentence may be meant as spoken.
QString TextPolisher::normalizeNaturalDictationPhrasing(const QString& text, bool textHeldCorrectionMarker)
{
    const PolisherTables& t = polisherTables();
    QString result = applyRuleTable(text, t.naturalPhrasingReplacements);
    if (textHeldCorrectionMarker)
        result = t.switchInto.replace(result, QStringLiteral("I can also switch into"));
    return applyRuleTable(result, t.naturalPhrasingWhitespace);
}

QString TextPolisher::applyLiteralPunctuationCues(const QString& text)
{
    // The lower-cased copy serves the test alone. The rows work on the original text, so its
    // capitals survive outside the replaced words.
    const QString lower = TextTools::lowered(text);
    // One of the two cue phrases must occur. Otherwise a word such as "dash" or "quotes" stays an
    // ordinary word.
    if (!lower.contains(QLatin1String("type exactly what i say")) && !lower.contains(QLatin1String("all matter")))
        return text;
    return applyRuleTable(text, polisherTables().literalPunctuationCues);
}

QString TextPolisher::applyProtectedDictationTerms(const QString& text)
{
    // No fixed test-address repairs are kept: the pass only spells out the two words a user asks
    // to have spelled.
    const QString lower = TextTools::lowered(text);
    // The request may stand anywhere in the text, and the rows then replace the two words
    // throughout, the request sentence included.
    if (!lower.contains(QLatin1String("spell these out")) && !lower.contains(QLatin1String("spell this out")))
        return text;
    return applyRuleTable(text, polisherTables().spellOutTerms);
}

// One pass over four quotes leaves two, so the replacement repeats until no pair of adjacent
// quotes remains. Each pass shortens the text, so the loop ends. An empty quotation, being two
// adjacent quotes, also becomes a single one.
QString TextPolisher::collapseDoubledQuotes(const QString& text)
{
    QString result = text;
    while (result.contains(QLatin1String("\"\"")))
        result.replace(QLatin1String("\"\""), QLatin1String("\""));
    return result;
}

// Sets the commas first and then looks for unpunctuated lists in the result.
QString TextPolisher::applyGermanConversationalCommas(const QString& text)
{
    return repairGermanNeedEnumeration(applyRuleTable(text, polisherTables().germanConversationalCommas));
}

// Punctuates a list of capitalised words after "ich brauche" or "wir brauchen". For "Ich brauche
// Milch Brot Butter" the run is "Milch Brot Butter", the last word is set aside, and the result is
// "Ich brauche Milch, Brot und Butter". The run must have three words or more and reach a sentence
// end or the end of the text.
QString TextPolisher::repairGermanNeedEnumeration(const QString& text)
{
    const PolisherTables& t = polisherTables();
    return TextTools::replaceEachMatch(t.germanNeedEnumeration, text, [&](const RegexMatch& match) -> std::optional<QString> {
        const QString run = match.captured(2);
        // The words of a run begin with a capital, so this finds a capitalised "Und". A list that
        // already has its conjunction is left alone, as a second one would be wrong.
        if (run.contains(QLatin1Char(',')) || t.wholeWordUnd.matches(run))
            return std::nullopt;
        QStringList words = TextTools::words(run);
        // The pattern counts words by its own letter classes and TextTools::words by its rules, so
        // the length is checked again before a word is taken off.
        if (words.size() <= 2)
            return std::nullopt;
        const QString last = words.takeLast();
        // The replacement covers the whole match, so the blanks between the lead words and the
        // list are copied from the input. The positions fit because the match was made on this
        // same text.
        return match.captured(1) + text.mid(match.end(1), match.start(2) - match.end(1)) + words.join(QStringLiteral(", "))
            + QStringLiteral(" und ") + last;
    });
}

}  // namespace ploxen
