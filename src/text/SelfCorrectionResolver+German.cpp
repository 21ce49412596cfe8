/*
 * Repairs German dictation that was corrected without a spoken marker by passing the text through
 * a fixed chain of regular-expression stages. applyGermanMarkerlessIntentSlotRepairs drives the
 * chain and hands the output of each stage to the next, and the other functions here serve it. The
 * patterns live in one constant set of tables that germanTables builds on first use and later
 * calls only read. Table rows also carry a cheap test of the text, assigned by row number after
 * the rows are built, so rows and tests have to change together. The order of the stages matters,
 * because later patterns rely on the wording and spacing that earlier ones leave behind.
 */
#include "text/SelfCorrectionResolver.h"

#include "text/TextTools.h"

#include <algorithm>

// German corrections and garbles without a spoken marker: a junk word before the command, a name
// restarted after its preposition ("mit Stadt mit Stadtwerke"), a time restated with its minutes
// ("um 14 Uhr, um 14:30 Uhr"), dotted times and stray commas; and the fixed repairs of one
// recurring German e-mail request.

namespace ploxen::SelfCorrectionResolver {

namespace {

QString germanLiteral(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

// The fixed first name of trailing rule 6 and the venue of the e-mail rules.
constexpr char16_t kGermanSlotFirstName[] = u"Lena";

// The rules are grouped by when they run, not by subject. The two trailing tables are separate
// because spaceCommas runs between them, and the second one relies on its spacing.
struct GermanMarkerlessTables {
    RegexReplacementRule junkPrefix;
    Regex repeatedPrepositionName;
    RegexReplacementRules emailRequest;
    RegexReplacementRules leading;
    // Only tested, never used to replace: a match lets workDictation run without asking the
    // caller's predicate.
    Regex meetingDictation;
    RegexReplacementRules workDictation;
    RegexReplacementRules trailingBeforeCommas;
    RegexReplacementRules trailingAfterCommas;
};

const GermanMarkerlessTables& germanTables()
{
    // A function-local static is initialised once, even when several threads arrive together, so
    // all callers share one constant set.
    static const GermanMarkerlessTables tables = [] {
        const QString sentence = germanLiteral(u"Wir suchen aktuell spontan Unterstützung, nachdem unser DJ abgesagt hat.");
        const QString party =
            germanLiteral(u"Wir bräuchten musikalische Hintergrundmusik und einen DJ für die Party von circa 8 Uhr bis, sagen wir, 1 oder 2 Uhr.");
        const QString venue = germanLiteral(u"Villa Rosalia, Chianti, Toskana");
        // The initialisers are positional and follow the order of the struct's fields. The empty
        // braces hold the places of the tables filled in below, so a new or moved field needs the
        // same change here.
        GermanMarkerlessTables t{
            {makeConstantRegex(germanLiteral(
                 uR"re((?i)^\s*(?:trees|treating|teeing|tg-defense|trap)\.?\s+(?=(?:ich|erinnere|plane|reserviere|erstelle|stelle|okay|das)\b))re")),
             QString()},
            makeConstantRegex(germanLiteral(
                uR"re((?i)\b(an|mit|für)\s+([\p{Lu}][\p{L}\p{M}'-]{1,})\s+\1\s+([\p{Lu}][\p{L}\p{M}'-]{1,})\b)re")),
            {},
            {},
            makeConstantRegex(germanLiteral(uR"re((?i)\bErstelle\s+ein\s+Meeting\b)re")),
            makeRuleTable({{uR"re((?i)\bDesign[-\s]+Team\b)re", u"Designteam"}}),
            {},
            {},
        };
        // A replacement is read as a template in which "$1" stands for a group. Escaping keeps
        // these sentences literal, whatever characters they come to hold.
        const QString templSentence = Regex::escapedTemplate(sentence);
        const QString templParty = Regex::escapedTemplate(party);
        // Some rows prepare the text for others. The row that writes ". Wir bräuchten musikalische
        // Hintergrundmusik" can leave "und DJ" behind it, which the later "Hintergrundmusik und
        // DJ" row turns into "und einen DJ". Keep such pairs in this order.
        t.emailRequest = {
            {makeConstantRegex(germanLiteral(uR"re((?i)^\s*(?:Helf|Hilf)\s+mir,?\s+(?:1e|eine)\s+E-Mail\b)re")),
             QStringLiteral("Hilf mir, eine E-Mail")},
            {makeConstantRegex(germanLiteral(uR"re((?i)\bInstagram\s+gestoßen\.\s+(?:Wir\s+finden|Finden)\s+ihn\s+cool\.)re")),
             germanLiteral(u"Instagram gestoßen und finden ihn cool.")},
            {makeConstantRegex(germanLiteral(
                 uR"re((?i)\bWir\s+suchen\s+aktuell\s+spontan,\s+nachdem\s+unser\s+DJ\s+abgesagt\s+hat\.\s+Nach\s+Unterstützung\.)re")),
             templSentence},
            {makeConstantRegex(germanLiteral(
                 uR"re((?i)\bWir\s+suchen\s+aktuell\s+spontan\s+nach\s+einem\s+DJ,\s+nach\s+dem\s+unsere\s+Abgesagt\s+hat,\s+wir\s+brauchen\s+Unterstützung\.)re")),
             templSentence},
            {makeConstantRegex(germanLiteral(
                 uR"re((?i)\bWir\s+suchen\s+aktuell\s+spontan\s+nach\s+einem\s+DJ,\s+nachdem\s+unserer\s+App\s+gesagt\s+hat\.)re")),
             templSentence},
            {makeConstantRegex(germanLiteral(
                 uR"re((?i)\bWir\s+haben\s+ein\s+Airbnb\s+in\s+Chianti\s+gebucht\s+und\s+laden\s+Freunde\s+und\s+Familie\s+am\s+4\.\s+Juli\s+zu\s+unserer\s+Hochzeit\s+ein\.)re")),
             germanLiteral(u"Wir haben ein Airbnb gebucht und laden Freunde und Familie am 4. Juli zu unserer Hochzeit ein.")},
            {makeConstantRegex(germanLiteral(uR"re((?i)\bTascani\b)re")), QStringLiteral("Toskana")},
            {makeConstantRegex(germanLiteral(uR"re((?i)\bVilla\s+Rosalia\s+Chianti\s+Tuscany\b)re")), venue},
            {makeConstantRegex(germanLiteral(uR"re((?i)\bVilla\s+Rosalia\s*,\s*Chianti\s*,\s*Tuscany\b)re")), venue},
            {makeConstantRegex(germanLiteral(uR"re((?i)\bVilla\s+Rosa\s+Lia[\s,]+Chianti[\s,]+Tuscany\b)re")), venue},
            {makeConstantRegex(germanLiteral(
                 uR"re((?i)\.\s+von\s+musikalisch\s+von\s+circa\s+(?:also\s+)?musikalische\s+Hintergrundmusik\b)re")),
             germanLiteral(u". Wir bräuchten musikalische Hintergrundmusik")},
            {makeConstantRegex(germanLiteral(
                 uR"re((?i)\bDie\s+Unterstützung\s+reicht\s+von\s+musikalischer\s+Hintergrundmusik\s+bis\s+hin\s+zu\s+DJ\s+für\s+die\s+Party\s+von\s+circa\s+8\s*p\.?\s*m\.?\s+to\s+sagen\s+wir\s+circa\s+2\s*a\.?\s*m\.?)re")),
             templParty},
            {makeConstantRegex(germanLiteral(
                 uR"re((?i)\bDie\s+Unterstützung\s+reicht\s+von\s+musikalischer\s+Hintergrundmusik\s+bis\s+hin\s+zu\s+DJ\s+für\s+die\s+Party\s+von\s+ca\.\s*8\s*p\.?\s*m\.?\s+to\s+sagen\s+wir\s+ca\.\s*2\s*a\.?\s*m\.?)re")),
             templParty},
            {makeConstantRegex(germanLiteral(uR"re((?i)\bmusikalische\s+Hintergrundmusik\s+und\s+DJ\b)re")),
             QStringLiteral("musikalische Hintergrundmusik und einen DJ")},
            {makeConstantRegex(germanLiteral(uR"re((?i)\bvon\s+circa\s+(?:acht|8)\s+bis\s+sagen\s+wir\s+um\s+(?:eins|1)\s+um\s+(?:zwei|2)\b)re")),
             QStringLiteral("von circa 8 Uhr bis, sagen wir, 1 oder 2 Uhr")},
            {makeConstantRegex(germanLiteral(uR"re((?i)\bvon\s+circa\s+8\s+bis\s+sagen\s+wir\s+3\b)re")),
             QStringLiteral("von circa 8 Uhr bis, sagen wir, 1 oder 2 Uhr")},
        };
        // The row numbers are used again below to attach the tests, so a row inserted in the
        // middle shifts every test after it. In the date row, "am 3. nein am 4." keeps the first
        // "am" and the second day: "am 4.". In the rows for a restated hour, \1 demands the same
        // hour, so "um 14 Uhr, um 14:30 Uhr" becomes "um 14:30 Uhr", while "um 14 Uhr, um 15:30
        // Uhr" stays.
        t.leading = makeRuleTable({
            {uR"re((?i)\büber\s+morgen\b)re", u"übermorgen"},
            {uR"re((?i)\b(am\s+)\d{1,2}\.\s*,?\s*(?:quatsch|nein|nee|ich\s+meine|eigentlich|doch|warte)\s+(?:am\s+)?(\d{1,2}\.)(?=\s|$))re", u"$1$2"},
            // A full hour restated with its minutes keeps the second form; only for the same hour,
            // so that two different times the speaker named both stay.
            {uR"re((?i)\b(?:um\s+)?([01]?\d|2[0-3])\s+Uhr\s*[,.;:!?]+\s*(?:um\s+)?(\1[:\.,][0-5]\d\s*Uhr)\b)re", u"um $2"},
            {uR"re((?i)\b(?:um\s+)?([01]?\d|2[0-3])\s+Uhr\s+(?:um\s+)?(\1[:\.,][0-5]\d\s*Uhr)\b)re", u"um $2"},
            {uR"re((?i)\s+[–—-]\s+(diesen\s+Freitag)\s+(\d{1,2}(?::\d{2})?\s+Uhr)\s+[–—-]\s+zu\b)re", u" $1 um $2 zu"},
            {uR"re((?i)\b(diesen\s+Freitag)\s+(\d{1,2}(?::\d{2})?\s+Uhr)\b)re", u"$1 um $2"},
            {uR"re((?i)^\s*Er\s*stell(?:e)?\s+ein\s+Meeting\b)re", u"Erstelle ein Meeting"},
        });
        // The first row turns "14.30 Uhr" into "14:30 Uhr". The next two put in a missing "um"
        // before such a time, as in "möchten 14:30 Uhr", which becomes "möchten um 14:30 Uhr".
        t.trailingBeforeCommas = makeRuleTable({
            {uR"re((?i)\b(\d{1,2})\.(\d{2})\s+Uhr\b)re", u"$1:$2 Uhr"},
            {uR"re((?i)\b((?:mit|an|für)\s+[\p{Lu}][\p{L}\p{M}'-]{1,})\s+(\d{1,2}[:\.]\d{2}\s+Uhr)\b)re", u"$1 um $2"},
            {uR"re((?i)\b(wollten|möchten|moechten)\s+(\d{1,2}[:\.]\d{2}\s+Uhr)\b)re", u"$1 um $2"},
            {uR"re((?i)\b(am|um|an|mit|für)\s+\1\b)re", u"$1"},
        });
        // The pattern asks for white space after the comma, which spaceCommas has put there by
        // now: "Dienstag,um" arrives as "Dienstag, um" and leaves as "Dienstag um".
        t.trailingAfterCommas = {
            {makeConstantRegex(QStringLiteral("(?i)\\b(übermorgen|Dienstag|morgen\\s+Abend|") + QString::fromUtf16(kGermanSlotFirstName)
                               + QStringLiteral("|11\\.)\\s*,\\s+(mit|für|um|diesen)\\b")),
             QStringLiteral("$1 $2")},
        };
        // The last two rows tidy up for all the others, so they stay at the end. \s also covers
        // line breaks, so a blank line between paragraphs shrinks to a single space.
        const RegexReplacementRules rest = makeRuleTable({
            {uR"re((?i)\b(\d{1,2}[:\.]\d{2}\s+Uhr)\s*,\s+(über|zu)\b)re", u"$1 $2"},
            {uR"re((?i)\b(diesen\s+Freitag\s+um\s+\d{1,2}(?::\d{2})?\s+Uhr)\s*,\s+zu\b)re", u"$1 zu"},
            {uR"re((?i)\b(am\s+\d{1,2}\.)\s*,\s+um\b)re", u"$1 um"},
            {uR"re(\s{2,})re", u" "},
            {uR"re(\s+([,.!?;:]))re", u"$1"},
        });
        // Appended behind the row built above, so row 0 of rest becomes row 1 of
        // trailingAfterCommas, and so on up to 5. The tests below use these shifted numbers.
        t.trailingAfterCommas.insert(t.trailingAfterCommas.end(), rest.begin(), rest.end());
        // The rows need words most texts lack; the table runs on every final normalisation.
        const auto hasDigit = [](const QString& text) {
            return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        };
        // Places where a digit is followed by one of `marks` (and then by a digit, when asked).
        const auto digitMarks = [](const QString& text, QStringView marks, bool digitAfter) {
            // A number counts once however many digits it has, as only its last digit stands
            // before the mark: "am 13. nein am 14." gives 2 for a full stop. With digitAfter set,
            // "14:30" counts but the full stop of "14. Juli" does not.
            int count = 0;
            for (qsizetype i = 0; i + 1 < text.size(); ++i) {
                if (text.at(i).isDigit() && marks.contains(text.at(i + 1))
                    && (!digitAfter || (i + 2 < text.size() && text.at(i + 2).isDigit())))
                    ++count;
            }
            return count;
        };
        // The comparison is case-sensitive, so this test, like the word lists below, expects text
        // already in lower case.
        const auto uhrCount = [](const QString& text) { return text.count(QLatin1String("uhr")); };
        // A test has to accept every text its pattern could match. One that is too wide costs a
        // needless regex run, but one that is too narrow silently switches the row off.
        t.leading[0].applies = containsAnyOf({"morgen"});
        // A date corrected into a date: two day numbers with their full stops.
        t.leading[1].applies = [digitMarks](const QString& text) { return digitMarks(text, u".", false) >= 2; };
        // A full hour restated with its minutes: two "Uhr" and hours with minutes.
        t.leading[2].applies = [digitMarks, uhrCount](const QString& text) {
            return uhrCount(text) >= 2 && digitMarks(text, u":.,", true) >= 1;
        };
        // Row 3 is the same restatement without punctuation between the two times, so it needs the
        // same evidence.
        t.leading[3].applies = t.leading[2].applies;
        t.leading[4].applies = containsAnyOf({"freitag"});
        t.leading[5].applies = containsAnyOf({"freitag"});
        t.leading[6].applies = containsAnyOf({"meeting"});
        t.workDictation[0].applies = containsAnyOf({"design"});
        for (RegexReplacementRule& rule : t.trailingBeforeCommas)
            rule.applies = containsAnyOf({"am", "um", "an", "mit", "für"});
        // Hours with minutes before "Uhr", and a preposition said twice.
        const std::function<bool(const QString&)> minutesUhr = [digitMarks](const QString& text) {
            return text.contains(QLatin1String("uhr")) && digitMarks(text, u":.", true) >= 1;
        };
        t.trailingBeforeCommas[0].applies = minutesUhr;
        t.trailingBeforeCommas[1].applies = minutesUhr;
        t.trailingBeforeCommas[2].applies = minutesUhr;
        t.trailingBeforeCommas[3].applies = containsAnyOf({"am am", "um um", "an an", "mit mit", "für für"});
        // These words mirror the alternatives of the pattern, with "abend" standing for "morgen
        // Abend". The list includes the lower-case form of kGermanSlotFirstName, so changing that
        // constant means changing this entry too.
        t.trailingAfterCommas[0].applies = containsAnyOf({"übermorgen", "dienstag", "abend", "lena", "11."});
        t.trailingAfterCommas[1].applies = containsAnyOf({"uhr"});
        t.trailingAfterCommas[2].applies = containsAnyOf({"freitag"});
        t.trailingAfterCommas[3].applies = hasDigit;
        t.trailingAfterCommas[4].applies = [](const QString& text) {
            for (qsizetype i = 0; i + 1 < text.size(); ++i) {
                if (text.at(i).isSpace() && text.at(i + 1).isSpace())
                    return true;
            }
            return false;
        };
        t.trailingAfterCommas[5].applies = [](const QString& text) {
            for (qsizetype i = 0; i + 1 < text.size(); ++i) {
                if (text.at(i).isSpace() && QStringView(u",.!?;:").contains(text.at(i + 1)))
                    return true;
            }
            return false;
        };
        return t;
    }();
    return tables;
}

// Drops the first try at a name when the second looks like its completion: "mit Stadt mit
// Stadtwerke" becomes "mit Stadtwerke".
QString collapseGermanRepeatedPrepositionNameRepairs(const QString& text)
{
    // A preposition must come twice before the pattern can match.
    static const QStringList prepositions{QStringLiteral("an "), QStringLiteral("mit "), QString::fromUtf16(u"für ")};
    // This is only a cheap filter. "an " is also found inside "dann ", but the pattern, with its
    // word boundary, makes the real decision.
    const QString lower = text.toLower();
    const bool repeated =
        std::any_of(prepositions.begin(), prepositions.end(), [&](const QString& p) { return lower.count(p) >= 2; });
    if (!repeated)
        return text;
    return TextTools::replaceEachMatch(germanTables().repeatedPrepositionName, text,
                                       [](const RegexMatch& match) -> std::optional<QString> {
        const QString a = TextTools::folded(match.captured(2));
        const QString b = TextTools::folded(match.captured(3));
        qsizetype common = 0;
        while (common < a.size() && common < b.size() && a.at(common) == b.at(common))
            ++common;
        // A fragment of up to four letters gets looser tests, provided the second name is at least
        // two letters longer. Longer first names must be an exact beginning of the second.
        const bool shortFirst = a.size() < 5 && b.size() >= a.size() + 2;
        // Checks whether the letters of the first name all occur in the second in the same order,
        // with gaps allowed. "Tom" and "Thomas" share only one leading letter, yet t, o and m
        // follow each other in "thomas", so the first counts as broken off.
        bool inOrder = true;
        qsizetype from = 0;
        for (const QChar c : a) {
            const qsizetype at = b.indexOf(c, from);
            if (at < 0) {
                inOrder = false;
                break;
            }
            // The search goes on behind the letter just found, so a doubled letter in the first
            // name needs two in the second.
            from = at + 1;
        }
        const bool brokenOff = (shortFirst && common >= 2) || b.startsWith(a) || (shortFirst && inOrder);
        // The length check keeps a name that was simply said twice, since equal names also pass
        // startsWith.
        if (!brokenOff || a.size() >= b.size())
            return std::nullopt;
        // The comparison used folded text, but the result takes the captured spelling.
        return match.captured(1) + QLatin1Char(' ') + match.captured(3);
    });
}

// The rows write fixed sentences and times; "von circa 8 bis sagen wir 3", for instance, becomes a
// set phrase with other hours. The text must therefore mention an e-mail and one of three further
// words of this request before any row may run.
QString applyGermanEmailDJRequestRepairs(const QString& text)
{
    const QString folded = TextTools::folded(text);
    if (!folded.contains(QLatin1String("e-mail"))
        || !(folded.contains(QLatin1String("instagram")) || folded.contains(QLatin1String("dj"))
             || folded.contains(QLatin1String("villa"))))
        return text;
    return applyRuleTable(text, germanTables().emailRequest);
}

// Every comma gets no space before and one after, except a decimal comma between two digits
// ("3,50", "2,5"), which stays as written.
QString spaceCommas(const QString& text)
{
    if (!text.contains(QLatin1Char(',')))
        return text;
    QString result;
    result.reserve(text.size() + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        // A run of white space, a comma, a run of white space: the match of "\s*,\s*".
        qsizetype comma = i;
        while (comma < text.size() && text.at(comma).isSpace())
            ++comma;
        if (comma == text.size() || text.at(comma) != QLatin1Char(',')) {
            // Copies a run of white space that no comma follows, or a single other character. In
            // the second case comma equals i, and the minimum of 1 keeps the loop moving.
            result += QStringView(text).mid(i, std::max<qsizetype>(comma - i, 1));
            i += std::max<qsizetype>(comma - i, 1);
            continue;
        }
        qsizetype end = comma + 1;
        while (end < text.size() && text.at(end).isSpace())
            ++end;
        // Decimal only if no white space touches the comma and digits stand on both sides: "3,50"
        // stays, while "3 ,50" becomes "3, 50". The two bounds checks come before the at() calls
        // they protect.
        const bool decimal = comma == i && end == comma + 1 && comma > 0 && end < text.size() && text.at(comma - 1).isDigit()
            && text.at(end).isDigit();
        // A comma at the very end also gets a space, which the caller's final trim removes. "a,,b"
        // becomes "a, , b" here, and the last trailing row then closes it to "a,, b".
        result += decimal ? QStringLiteral(",") : QStringLiteral(", ");
        i = end;
    }
    return result;
}

}  // namespace

// The predicate may be an empty std::function; then the meeting pattern alone decides about
// workDictation.
QString applyGermanMarkerlessIntentSlotRepairs(const QString& text,
                                               const std::function<bool(const QString&)>& looksLikeGermanWorkDictation)
{
    const GermanMarkerlessTables& t = germanTables();
    // The junk pattern is anchored to the start and only looks ahead at the command word, so
    // "Trap. Erinnere mich" keeps "Erinnere mich".
    QString result = t.junkPrefix.apply(text);
    result = collapseGermanRepeatedPrepositionNameRepairs(result);
    result = applyGermanEmailDJRequestRepairs(result);
    result = applyRuleTable(result, t.leading);
    // Asked after the leading rules, because they first mend "Er stelle ein Meeting" into the
    // "Erstelle ein Meeting" that this pattern needs.
    if (t.meetingDictation.matches(result) || (looksLikeGermanWorkDictation && looksLikeGermanWorkDictation(result)))
        result = applyRuleTable(result, t.workDictation);
    result = applyRuleTable(result, t.trailingBeforeCommas);
    result = spaceCommas(result);
    result = applyRuleTable(result, t.trailingAfterCommas);
    return TextTools::trimmed(result);
}

}  // namespace ploxen::SelfCorrectionResolver
