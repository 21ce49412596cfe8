#include "text/SelfCorrectionResolver.h"

#include "text/DictationRepairMarkerPolicy.h"
#include "text/SelfCorrectionResolverTables.h"

#include <algorithm>

// The slot rules of spoken corrections in English and German: marker-led pairs, English repairs
// without a marker, and the chain slot rules. Each row runs once, in order; the order is behaviour.

namespace ploxen::SelfCorrectionResolver {

namespace {

QString slotLiteral(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

const QString kSlotWeekdays = QStringLiteral("monday|tuesday|wednesday|thursday|friday|saturday|sunday");
const QString kSlotGermanWeekdays = QStringLiteral("montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag");
const QString kSlotCountWords = QStringLiteral("one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve");
const QString kSlotPeople = QStringLiteral("people|persons|guests|guest|person");
// A correction that opens with an article corrects a thing said before the recipient ("send the
// contract to Ben, sorry, the invoice"), not the recipient.
const QString kSlotNotAnArticle =
    QStringLiteral("(?!(?:(?:to|with|for)\\s+)?(?:the|a|an|my|your|his|her|its|our|their|this|that|these|those)(?![\\p{L}\\p{M}'-]))");

// Cheap searches that start at a full stop: what rows 7 and 10 need before they can match.
const Regex kSlotSentenceThenWith = makeConstantRegex(QStringLiteral("\\.\\s+with\\s"), Regex::CaseInsensitive);
const Regex kSlotSentenceThenRecipient =
    makeConstantRegex(QStringLiteral("\\.\\s+(?:to|with|for)\\s"), Regex::CaseInsensitive);

QString slotTime()
{
    return DictationRepairMarkerPolicy::explicitTimeExpression();
}

QString slotGermanTime()
{
    return QStringLiteral("(?:(?:[01]?\\d|2[0-3])(?::|\\.|,)?(?:[0-5]\\d)?\\s*Uhr)");
}

QString slotAlternation()
{
    return QStringLiteral("(?:(?:the\\s+day\\s+after\\s+tomorrow|day\\s+after\\s+tomorrow|after\\s+tomorrow|tomorrow\\s+night|"
                          "tomorrow\\s+morning|tomorrow\\s+afternoon|tomorrow\\s+evening|tonight|tomorrow|today|yesterday|"
                          "(?:this|next)\\s+(?:")
        + kSlotWeekdays + QStringLiteral("|week|month))(?:\\s+at\\s+(?:") + slotTime() + QStringLiteral("))?)");
}

RegexReplacementRule slotRule(const QString& pattern, const QString& replacement)
{
    return {makeConstantRegex(pattern), replacement};
}

}  // namespace

QString setOffMarkerSeparator(const QString& markerPattern)
{
    if (markerPattern == canonicalMarkerPattern()) {
        // A strong marker needs a comma or semicolon on one side; a weak one, which is also an
        // ordinary word ("doch", "no"), on both ("Marketing, no, Sales").
        const QString strong = DictationRepairMarkerPolicy::markerBoundaryPattern(
            DictationRepairMarkerPolicy::strongSelfCorrectionMarkerAlternationPattern());
        const QString weak = DictationRepairMarkerPolicy::markerBoundaryPattern(
            DictationRepairMarkerPolicy::weakSelfCorrectionMarkerAlternationPattern());
        const QString& lead = markerRunLead();
        return QStringLiteral("\\s*(?:[,;]\\s*") + lead + strong + QStringLiteral("\\s*,?|") + strong
            + QStringLiteral("\\s*[,;]|[,;]\\s*") + lead + weak + QStringLiteral("\\s*[,;])") + markerRunTail() + QStringLiteral("\\s*,?\\s*");
    }
    return QStringLiteral("\\s*(?:[,;]\\s*") + markerPattern + QStringLiteral("\\s*,?|") + markerPattern
        + QStringLiteral("\\s*[,;])\\s*");
}

RegexReplacementRules makeEnglishIntentSlotRules(const QString& m)
{
    const QString sep = QStringLiteral("\\s*,?\\s*");
    return {
        slotRule(slotLiteral(uR"((?i)\bfor\s+tonight\s*,?\s*)") + m + sep + slotLiteral(uR"(for\s+(tomorrow\s+night)\b)"), QStringLiteral("for $1")),
        slotRule(slotLiteral(uR"((?i)\bnext\s+week\s*,?\s*)") + m + sep + QStringLiteral("(this\\s+(?:") + kSlotWeekdays
                 + QStringLiteral(")(?:\\s+at\\s+(?:") + slotTime() + QStringLiteral("))?)\\b"),
             QStringLiteral("$1")),
        slotRule(slotLiteral(uR"((?i)\b(to|with|for)\s+([\p{L}\p{M}'-]{2,}))") + setOffMarkerSeparator(m)
                 + kSlotNotAnArticle + QStringLiteral("(?:(?:to|with|for)\\s+)?") + slotLiteral(uR"(([\p{L}\p{M}'-]{2,})\b)")
                 + closingCommaOfCorrection(),
             QStringLiteral("$1 $3")),
        slotRule(QStringLiteral("(?i)\\bfor\\s+(?:") + kSlotCountWords + QStringLiteral("|\\d+)\\s+(?:") + kSlotPeople
                 + QStringLiteral(")\\s*,?\\s*") + m + sep + QStringLiteral("((?:") + kSlotCountWords
                 + QStringLiteral("|\\d+)\\s+(?:") + kSlotPeople + QStringLiteral("))\\b") + closingCommaOfCorrection(),
             QStringLiteral("for $1")),
        slotRule(QStringLiteral("(?i)\\b(tomorrow\\s+night|tonight|tomorrow),\\s+for\\s+(") + kSlotCountWords
                 + QStringLiteral("|\\d+\\s+(?:") + kSlotPeople + QStringLiteral("))\\b"),
             QStringLiteral("$1 for $2")),
    };
}

RegexReplacementRules makeGermanIntentSlotRules(const QString& m)
{
    const QString sep = QStringLiteral("\\s*,?\\s*");
    const QString counts =
        slotLiteral(u"eins|ein|eine|einen|zwei|drei|vier|fünf|funf|sechs|sieben|acht|neun|zehn|elf|zwölf|zwoelf|\\d+");
    return {
        slotRule(slotLiteral(uR"((?i)\bmorgen\s*,?\s*)") + m + sep + slotLiteral(uR"(übermorgen\b)"), slotLiteral(u"übermorgen")),
        slotRule(QStringLiteral("(?i)\\b(am)\\s+(?:") + kSlotGermanWeekdays + QStringLiteral(")\\s*,?\\s*") + m + sep
                 + QStringLiteral("(?:am\\s+)?(") + kSlotGermanWeekdays + QStringLiteral(")\\b"),
             QStringLiteral("$1 $2")),
        slotRule(slotLiteral(uR"((?i)\b(für)\s+(?:heute\s+Abend|heute|tonight)\s*,?\s*)") + m + sep
                 + slotLiteral(uR"((?:für\s+)?(morgen\s+Abend|morgen)\b)"),
             QStringLiteral("$1 $2")),
        slotRule(slotLiteral(uR"((?i)\b(für)\s+(?:)") + counts + slotLiteral(uR"()\s+Personen\s*,?\s*)") + m + sep + slotLiteral(uR"((?:(?:für\s+)?()")
                 + counts + slotLiteral(uR"()\s+)?Personen\b)") + closingCommaOfCorrection(),
             QStringLiteral("$1 $2 Personen")),
        slotRule(slotLiteral(uR"((?i)\b(an|mit|für)\s+([\p{L}\p{M}'-]{2,}))") + setOffMarkerSeparator(m)
                 + slotLiteral(uR"((?:(?:an|mit|für)\s+)?([\p{L}\p{M}'-]{2,})\b)"),
             QStringLiteral("$1 $3")),
        slotRule(slotLiteral(uR"((?i)\bnächste\s+Woche\s*,?\s*)") + m + sep + QStringLiteral("(diesen\\s+Freitag(?:\\s+um\\s+")
                 + slotGermanTime() + QStringLiteral(")?)\\b"),
             QStringLiteral("$1")),
        slotRule(slotLiteral(uR"((?i)\b(am\s+)\d{1,2}\.\s*,?\s*)") + m + sep + slotLiteral(uR"((?:am\s+)?(\d{1,2}\.)\b)"), QStringLiteral("$1$2")),
        slotRule(QStringLiteral("(?i)\\b(um)\\s+") + slotGermanTime() + QStringLiteral("\\s*,?\\s*") + m + sep
                 + QStringLiteral("(?:um\\s+)?(") + slotGermanTime() + QStringLiteral(")\\b") + closingCommaOfCorrection(),
             QStringLiteral("$1 $2")),
    };
}

namespace {

RegexReplacementRules makeEnglishMarkerlessRules()
{
    const QString t = slotTime();
    const QString counts = QStringLiteral("(") + kSlotCountWords + QStringLiteral("|\\d+\\s+(?:") + kSlotPeople + QStringLiteral("))");
    const QString countWordOrNumber = QStringLiteral("(?:") + kSlotCountWords + QStringLiteral("|\\d+)");
    RegexReplacementRules rules{
        slotRule(slotLiteral(uR"((?i)\b(at)\s+([01]?\d|2[0-3])\.{1,3}(?!\d)\s*(?:at\s+)?()") + t + QStringLiteral(")\\b"),
             QStringLiteral("$1 $3")),
        slotRule(slotLiteral(uR"((?i)\btomorrow\.\s+after\s+tomorrow\.\s+with\s+)"), QStringLiteral("after tomorrow, with ")),
        slotRule(slotLiteral(uR"((?i)\bfor\s+(?:tonight|today)\.\s*for\s+(tomorrow\s+night|tomorrow)\b)"), QStringLiteral("for $1")),
        slotRule(slotLiteral(uR"((?i)\b(tomorrow\s+night|tomorrow)\.\s*for\s+)") + counts + QStringLiteral("\\b"),
             QStringLiteral("$1 for $2")),
        slotRule(QStringLiteral("(?i)\\bfor\\s+") + countWordOrNumber + QStringLiteral("\\s+(?:") + kSlotPeople
                 + QStringLiteral(")\\s*,\\s*(?:for\\s+)?") + counts + QStringLiteral("\\b"),
             QStringLiteral("for $1")),
        slotRule(QStringLiteral("(?i)\\bfor\\s+") + countWordOrNumber + QStringLiteral("\\s+(?:") + kSlotPeople
                 + QStringLiteral(")\\.\\s+") + counts + QStringLiteral("\\b"),
             QStringLiteral("for $1")),
        slotRule(QStringLiteral("(?i)\\b(on|for)\\s+(?:") + kSlotWeekdays + QStringLiteral(")\\.\\s+(") + kSlotWeekdays
                 + QStringLiteral(")\\.\\s+with\\s+"),
             QStringLiteral("$1 $2 with ")),
        slotRule(slotLiteral(uR"((?i)\b(to|with|for)\s+([A-Z][A-Za-z'-]+)\s+(?:next\s+(?:week|month))\.\s*((?:this|next)\s+(?:)") + kSlotWeekdays
                 + QStringLiteral(")(?:\\s+at\\s+") + t + QStringLiteral(")?)\\b"),
             QStringLiteral("$1 $2 $3")),
        slotRule(slotLiteral(uR"((?i)\b(to|with|for)\s+([A-Z][A-Za-z'-]+)\s+(?:no|ngo|know)\s+(?:(?:to|with|for)\s+)([A-Z][A-Za-z'-]+)\b)"),
             QStringLiteral("$1 $3")),
        slotRule(slotLiteral(uR"((?i)\b(to|with|for)\s+([A-Z][A-Za-z'-]+)\.\s+(?:to|with|for)\s+([A-Z][A-Za-z'-]+)\b)"),
             QStringLiteral("$1 $3")),
        slotRule(slotLiteral(uR"((?i)\b(on\s+the\s+)\d{1,2}(?:st|nd|rd|th)?\.\s*(?:the\s+)?(\d{1,2}(?:st|nd|rd|th))\.\s*at\s+)"),
             QStringLiteral("$1$2 at ")),
        slotRule(QStringLiteral("(?i)\\b(") + t + QStringLiteral(")\\s+schedule\\b"), QStringLiteral("$1. Schedule")),
        slotRule(QStringLiteral("(?i)\\b(") + t + QStringLiteral(")\\s+book\\b"), QStringLiteral("$1. Book")),
        slotRule(QStringLiteral("(?i)\\b(") + t + QStringLiteral(")\\s+remind\\b"), QStringLiteral("$1. Remind")),
        slotRule(QStringLiteral("(?i)\\b(") + t + QStringLiteral(")\\s+create\\b"), QStringLiteral("$1. Create")),
    };
    // Each row runs only on texts holding a word it needs: the table runs several times per
    // dictation, and the clock-time rows are costly to search.
    const std::function<bool(const QString&)> gates[] = {
        [](const QString& text) {
            for (qsizetype i = 0; i + 1 < text.size(); ++i) {
                if (text.at(i).isDigit() && text.at(i + 1) == QLatin1Char('.'))
                    return true;
            }
            return false;
        },
        containsAnyOf({"tomorrow"}),
        containsAnyOf({"tonight", "today"}),
        containsAnyOf({"tomorrow"}),
        containsAnyOf({"people", "person", "guest"}),
        containsAnyOf({"people", "person", "guest"}),
        [](const QString& text) { return kSlotSentenceThenWith.matches(text); },
        containsAnyOf({"next"}),
        containsAnyOf({" no ", " ngo ", " know "}),
        [](const QString& text) { return kSlotSentenceThenRecipient.matches(text); },
        containsAnyOf({"on the"}),
        containsAnyOf({"schedule"}),
        containsAnyOf({"book"}),
        containsAnyOf({"remind"}),
        containsAnyOf({"create"}),
    };
    for (std::size_t i = 0; i < rules.size(); ++i)
        rules[i].applies = gates[i];
    return rules;
}

// How many places of the gate text could begin a clock time of the chain rows: each run of digits,
// each noon or midnight word, and each "uhr", "am" or "pm" after a spoken hour. Counting too many
// is harmless: a row that corrects one time into another needs two such places.
int chainClockTimeStarts(const QString& lower)
{
    int count = 0;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        if (lower.at(i).isDigit() && (i == 0 || !lower.at(i - 1).isDigit()))
            ++count;
    }
    static const QStringList noonWords{QStringLiteral("noon"),       QStringLiteral("midday"), QStringLiteral("midnight"),
                                       QStringLiteral("midi"),       QStringLiteral("minuit"), QStringLiteral("mediod"),
                                       QStringLiteral("mezzogiorno"), QStringLiteral("meia-noite"), QStringLiteral("middag"),
                                       QStringLiteral("middernacht")};
    for (const QString& word : noonWords) {
        for (qsizetype at = lower.indexOf(word); at >= 0; at = lower.indexOf(word, at + 1))
            ++count;
    }
    static const QStringList hourWords = QStringLiteral(
        "eins|zwei|drei|vier|fuenf|fünf|sechs|sieben|acht|neun|zehn|elf|zwoelf|zwölf|one|two|three|four|five|six|seven|eight|"
        "nine|ten|eleven|twelve|un|une|deux|trois|quatre|cinq|six|sept|huit|neuf|dix|uno|dos|tres|cuatro|cinco|seis|siete|ocho|"
        "nueve|diez|due|tre|quattro|otto|nove|dez|dois|duas|sete|oito|een|twee|drie|vier|vijf|zes|zeven|acht|negen|tien")
                                             .split(QLatin1Char('|'));
    for (const QString& unit : {QStringLiteral("uhr"), QStringLiteral("am"), QStringLiteral("pm")}) {
        for (qsizetype at = lower.indexOf(unit); at >= 0; at = lower.indexOf(unit, at + 1)) {
            qsizetype end = at;
            while (end > 0 && lower.at(end - 1).isSpace())
                --end;
            const QStringView before = QStringView(lower).left(end);
            if (std::any_of(hourWords.begin(), hourWords.end(), [&](const QString& word) { return before.endsWith(word); }))
                ++count;
        }
    }
    return count;
}

RegexReplacementRules makeChainSlotRules(const QString& m)
{
    const QString sep = QStringLiteral("\\s*,?\\s*");
    const QString t = slotTime();
    const QString s = slotAlternation();
    const QString setOff = setOffMarkerSeparator(m);
    const QString morning = QStringLiteral("(?:(?:[01]?\\d|2[0-3])[\\.:][0-5]\\d\\s+in\\s+the\\s+(?:morning|afternoon|evening))");
    const QString clockWord = QStringLiteral("(?:at|um|à|a|alle|às)");
    const QString wasLead = QStringLiteral("(?:(?:it|that|das|es)\\s+(?:was|war)\\s+)?");
    RegexReplacementRules rules{
        // 1 weekday after "for" or "on"
        slotRule(QStringLiteral("(?i)\\b(for|on)\\s+(") + kSlotWeekdays + QStringLiteral(")\\s*,\\s*") + m + sep + QStringLiteral("(")
                 + kSlotWeekdays + QStringLiteral(")\\b") + closingCommaOfCorrection(),
             QStringLiteral("$1 $3")),
        // 2 "morgen" corrected to "übermorgen"
        slotRule(slotLiteral(uR"((?i)\bmorgen\s*,+\s*)") + m + sep + slotLiteral(uR"(übermorgen\b)"), slotLiteral(u"übermorgen")),
        // 3 "tomorrow" corrected to "the day after tomorrow"
        slotRule(slotLiteral(uR"((?i)\btomorrow\s*,?\s*)") + m + sep + slotLiteral(uR"((?:the\s+day\s+after\s+tomorrow|day\s+after\s+tomorrow)\b)"),
             QStringLiteral("the day after tomorrow")),
        // 4
        slotRule(slotLiteral(uR"((?i)\btomorrow\s*,\s*after\s+tomorrow\b)"), QStringLiteral("after tomorrow")),
        // 5 and 6 English relative days, weekdays and weeks
        slotRule(QStringLiteral("(?i)\\b(for|on)\\s+(") + s + QStringLiteral(")\\s*,?\\s*") + m + sep
                 + QStringLiteral("(?:(?:for|on)\\s+)?(") + s + QStringLiteral(")\\b") + closingCommaOfCorrection(),
             QStringLiteral("$1 $3")),
        slotRule(QStringLiteral("(?i)\\b(") + s + QStringLiteral(")\\s*,?\\s*") + m + sep + QStringLiteral("(") + s
                 + QStringLiteral(")\\b") + closingCommaOfCorrection(),
             QStringLiteral("$2")),
        // 7 ordinal dates after "on the"
        slotRule(slotLiteral(uR"((?i)\b(on\s+the\s+)(\d{1,2}(?:st|nd|rd|th))\s*,?\s*)") + m + sep + slotLiteral(uR"((?:the\s+)?(\d{1,2}(?:st|nd|rd|th))\b)"),
             QStringLiteral("$1$3")),
        // 8 a German date phrase with the weekday
        slotRule(slotLiteral(uR"((?i)\bder\s+am\s+(\d{1,2}\.\s*[A-Za-zÄÖÜäöü]+)\s*,\s*)") + m + sep
                 + slotLiteral(uR"((?:den|dem)\s+(\d{1,2}\.\s*[A-Za-zÄÖÜäöü]+)\s*,\s*an einem\s+()") + kSlotGermanWeekdays
                 + QStringLiteral(")\\b"),
             QStringLiteral("der am $3, den $2")),
        // 9 and 10 clock times
        slotRule(slotLiteral(uR"((?i)\b((?:[01]?\d|2[0-3])(?:[\.:]\d{1,2})?\s*(?:uhr|am|pm))\s*,?\s*)") + m + sep
                 + slotLiteral(uR"(((?:[01]?\d|2[0-3])(?:[\.:]\d{1,2})?\s*(?:uhr|am|pm))\b)") + closingCommaOfCorrection(),
             QStringLiteral("$2")),
        slotRule(QStringLiteral("(?i)\\b(") + t + QStringLiteral(")\\s*,?\\s*") + m + sep
                 + QStringLiteral("(?:(?:es|das)\\s+war\\s+|ich\\s+meine\\s+|doch\\s+|quatsch\\s+)?(") + t + QStringLiteral(")\\b")
                 + closingCommaOfCorrection(),
             QStringLiteral("$2")),
        // 11 to 13 times after "at", "um", "à", "a", "alle" or "às"
        slotRule(QStringLiteral("(?i)\\b") + QStringLiteral("(at|um|à|a|alle|às)") + QStringLiteral("\\s+(") + t
                 + QStringLiteral(")\\s*,?\\s*") + m + sep + wasLead + QStringLiteral("(") + t + QStringLiteral(")\\b") + closingCommaOfCorrection(),
             QStringLiteral("$1 $3")),
        slotRule(QStringLiteral("(?i)\\b(at|um|à|a|alle|às)\\s+([01]?\\d|2[0-3])\\s*,?\\s*") + m + sep + QStringLiteral("(?:") + m
                 + QStringLiteral("\\s*,?\\s*)?") + wasLead + QStringLiteral("(?:") + clockWord + QStringLiteral("\\s+)?(") + t
                 + QStringLiteral(")\\b") + closingCommaOfCorrection(),
             QStringLiteral("$1 $3")),
        slotRule(QStringLiteral("(?i)\\b(at|um|à|a|alle|às)\\s+([01]?\\d|2[0-3])\\s*,?\\s*") + m + sep + QStringLiteral("(?:") + m
                 + QStringLiteral("\\s*,?\\s*)?") + wasLead + QStringLiteral("(?:") + clockWord + QStringLiteral("\\s+)?(") + morning
                 + QStringLiteral(")\\b") + closingCommaOfCorrection(),
             QStringLiteral("$1 $3")),
        // 14 to 16 "in the morning", "in the afternoon", "Uhr am"
        slotRule(slotLiteral(uR"((?i)\b([01]?\d|2[0-3])([\.:])([0-5]\d)\s+in\s+the\s+morning\b)"), QStringLiteral("$1$2$3am")),
        slotRule(slotLiteral(uR"((?i)\b([01]?\d|2[0-3])([\.:])([0-5]\d)\s+in\s+the\s+(?:afternoon|evening)\b)"), QStringLiteral("$1$2$3pm")),
        // "am" folds only where it ends what was said of the time: before a word it is the German
        // "am" of a place or a part of the day ("um 7:30 Uhr am Bahnhof", "am Abend").
        slotRule(slotLiteral(uR"((?i)\b([01]?\d|2[0-3])([\.:])([0-5]\d)\s*uhr\s+am\b(?![ \t]+[\p{L}\p{N}]))"), QStringLiteral("$1$2$3 Uhr")),
        // 17 "bzw." between two places keeps the nearby place
        slotRule(slotLiteral(uR"((?i)\b((?:im|in|am|bei)\s+[^,.;!?]+?)\s+bzw\.\s+(in der nähe\s+(?:von|vom|des|der)\s+[^,.;!?]+))"),
             QStringLiteral("$2")),
        // 18 German place phrases
        slotRule(slotLiteral(uR"((?i)\b((?:im|in der|in den|in die|bei)\s+[A-Za-zÄÖÜäöüß][A-Za-zÄÖÜäöüß -]{0,32})\s*,?\s*)") + m + sep
                 + slotLiteral(uR"((?:ich\s+glaube\s+)?(?:das\s+war\s+)?((?:im|in der|in den|in die|am|bei)\s+[A-Za-zÄÖÜäöüß][A-Za-zÄÖÜäöüß -]{0,40})(?=\s+(?:[01]?\d|2[0-3])(?:[\.:]\d{1,2})?\s*(?:uhr|am|pm)|[,.!?]|$))"),
             QStringLiteral("$2")),
        // 19 and 20 German accusative nouns after "den"
        slotRule(slotLiteral(uR"((?i)(den\s+)[^,.;!?]+?)") + setOff + slotLiteral(uR"(den\s+([\p{L}\p{M}-]+))"), QStringLiteral("den $2")),
        slotRule(slotLiteral(uR"((?i)\bden\s+([\p{Lu}][\p{L}\p{M}-]+))") + setOff + slotLiteral(uR"(den\s+([\p{Lu}][\p{L}\p{M}-]+)\b)"),
             QStringLiteral("den $2")),
        // 21 recipients after "to", "with" or "for"
        slotRule(slotLiteral(uR"((?i)\b(to|with|for)\s+([A-Z][A-Za-z'-]+))") + setOff + kSlotNotAnArticle
                     + QStringLiteral("(?:(?:to|with|for)\\s+)?") + slotLiteral(uR"(([A-Z][A-Za-z'-]+)\b)")
                     + closingCommaOfCorrection(),
             QStringLiteral("$1 $3")),
        // 22 English people counts
        slotRule(QStringLiteral("(?i)\\b(for\\s+)(") + kSlotCountWords + QStringLiteral("|\\d+)\\s+(") + kSlotPeople
                 + QStringLiteral(")\\s*,?\\s*") + m + sep + QStringLiteral("(?:(?:for\\s+)?(") + kSlotCountWords
                 + QStringLiteral("|\\d+)\\s+)?(") + kSlotPeople + QStringLiteral(")\\b") + closingCommaOfCorrection(),
             QStringLiteral("$1$4 $5")),
        // 23 and 24 stray commas
        slotRule(QStringLiteral("(?i)\\b(") + s + QStringLiteral("),\\s+for\\s+(") + kSlotCountWords + QStringLiteral("|\\d+\\s+(?:")
                 + kSlotPeople + QStringLiteral("))\\b"),
             QStringLiteral("$1 for $2")),
        slotRule(QStringLiteral("(?i)\\b(on\\s+(?:") + kSlotWeekdays + QStringLiteral("|the\\s+\\d{1,2}(?:st|nd|rd|th))),\\s+(with|at)\\b"),
             QStringLiteral("$1 $2")),
        // 25 "darauf" phrases
        slotRule(slotLiteral(uR"((?i)\b(darauf)\s+[A-Za-zÄÖÜäöüß-]+\s*,?\s*)") + m + sep + slotLiteral(uR"((darauf\s+[A-Za-zÄÖÜäöüß-]+))"),
             QStringLiteral("$2")),
        // 26 a German date with a broken time, corrected after a full stop
        slotRule(QStringLiteral("(?i)\\b(am\\s+(?:") + kSlotGermanWeekdays
                 + slotLiteral(uR"(),\s+den\s+\d{1,2}\.\s*[A-Za-zÄÖÜäöü]+)\s+(?:[01]?\d|2[0-3])\s*uhr\s+[0-5]?\d\s*uhr\.\s*)") + m + sep
                 + slotLiteral(uR"(([01]?\d|2[0-3])(?:[\.:]|\s+)([0-5]?\d)\s*uhr\s+([^.!?\n]+)([.!?]?))"),
             QStringLiteral("$1, um $2:$3 Uhr $4$5")),
    };
    // As in the markerless table, each row runs only on windows holding what it needs; the chain
    // runs in every marker window, and its clock-time rows are costly to search.
    const auto hasDigit = [](const QString& text) { return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }); };
    // Rows 9 to 13 correct one clock time into another: two places where a time can begin.
    const std::function<bool(const QString&)> timeGate = [](const QString& text) { return chainClockTimeStarts(text) >= 2; };
    const std::function<bool(const QString&)> englishWeekday =
        containsAnyOf({"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"});
    const std::function<bool(const QString&)> relativeDay = containsAnyOf({"tomorrow", "tonight", "today", "yesterday", "this", "next"});
    const std::function<bool(const QString&)> people = containsAnyOf({"people", "person", "guest"});
    const std::function<bool(const QString&)> gates[] = {
        englishWeekday,                                                                              // 1
        containsAnyOf({"übermorgen"}),                                                               // 2
        containsAnyOf({"tomorrow"}),                                                                 // 3
        containsAnyOf({"tomorrow"}),                                                                 // 4
        relativeDay,                                                                                 // 5
        relativeDay,                                                                                 // 6
        [hasDigit](const QString& text) { return hasDigit(text) && TextTools::containsLiteral(text, u"the"); },  // 7
        containsAnyOf({"montag", "dienstag", "mittwoch", "donnerstag", "freitag", "samstag", "sonntag"}),         // 8
        timeGate,                                                                                    // 9
        timeGate,                                                                                    // 10
        timeGate,                                                                                    // 11
        timeGate,                                                                                    // 12
        timeGate,                                                                                    // 13
        hasDigit,                                                                                    // 14
        hasDigit,                                                                                    // 15
        hasDigit,                                                                                    // 16
        containsAnyOf({"bzw"}),                                                                      // 17
        {},                                                                                          // 18
        containsAnyOf({"den"}),                                                                      // 19
        containsAnyOf({"den"}),                                                                      // 20
        {},                                                                                          // 21
        people,                                                                                      // 22
        relativeDay,                                                                                 // 23
        [hasDigit, englishWeekday](const QString& text) {                                            // 24
            return text.contains(QLatin1Char(',')) && (hasDigit(text) || englishWeekday(text));
        },
        containsAnyOf({"darauf"}),                                                                   // 25
        [hasDigit](const QString& text) { return hasDigit(text) && TextTools::containsLiteral(text, u"uhr"); },  // 26
    };
    static_assert(std::size(gates) == 26);
    if (rules.size() != std::size(gates))
        qFatal("Chain slot rules and their gates differ in number");
    for (std::size_t i = 0; i < rules.size(); ++i)
        rules[i].applies = gates[i];
    return rules;
}

}  // namespace

const SlotRuleTables& slotRuleTables()
{
    static const SlotRuleTables tables{
        makeEnglishIntentSlotRules(canonicalMarkerPattern()),
        makeGermanIntentSlotRules(canonicalMarkerPattern()),
        makeEnglishMarkerlessRules(),
        makeChainSlotRules(canonicalMarkerPattern()),
    };
    return tables;
}

QString applyEnglishIntentSlotRepairPairs(const QString& text, const QString& markerPattern)
{
    if (markerPattern == canonicalMarkerPattern())
        return applyRuleTable(text, slotRuleTables().canonicalEnglishIntentSlotRules);
    return applyRuleTable(text, makeEnglishIntentSlotRules(markerPattern));
}

QString applyGermanIntentSlotRepairPairs(const QString& text, const QString& markerPattern)
{
    if (markerPattern == canonicalMarkerPattern())
        return applyRuleTable(text, slotRuleTables().canonicalGermanIntentSlotRules);
    return applyRuleTable(text, makeGermanIntentSlotRules(markerPattern));
}

QString applyEnglishMarkerlessIntentSlotRepairs(const QString& text)
{
    return applyRuleTable(text, slotRuleTables().englishMarkerlessIntentSlotRules);
}

}  // namespace ploxen::SelfCorrectionResolver
