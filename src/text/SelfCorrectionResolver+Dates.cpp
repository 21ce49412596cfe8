#include "text/SelfCorrectionResolver.h"

#include "text/NumeralNormalizer.h"
#include "text/SelfCorrectionResolverTables.h"
#include "text/TextTools.h"

#include <QSet>

#include <vector>

// Corrections of a date that say again only its day ("am dritten März, nein, am vierten", "on May
// three, sorry, five", "the third of March, no, the fifth"): the corrected day takes the place of
// the first one, and the month and year said with the first stay, as they do when the speaker
// says the whole date again. A day corrected with a month of its own is the other rules'.

namespace ploxen::SelfCorrectionResolver {

namespace {

QString datesLiteral(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

const QString& germanMonths()
{
    static const QString months =
        datesLiteral(u"januar|jänner|februar|märz|maerz|april|mai|juni|juli|august|september|oktober|november|dezember");
    return months;
}

const QString& englishMonths()
{
    static const QString months = QStringLiteral("january|february|march|april|may|june|july|august|september|october|november|december");
    return months;
}

// A German day of the month: "3." or an ordinal word with its ending ("dritten", "einundzwanzigsten").
const QString& germanDay()
{
    static const QString day = datesLiteral(
        u"(?:(?:[12]?\\d|3[01])\\.|(?:erst|zweit|dritt|viert|fünft|fuenft|sechst|siebt|acht|neunt|zehnt|elft|zwölft|zwoelft|"
        u"(?:drei|vier|fünf|fuenf|sech|sieb|acht|neun)zehnt|(?:(?:ein|zwei|drei|vier|fünf|fuenf|sechs|sieben|acht|neun)und)?"
        u"zwanzigst|dreißigst|dreissigst|einunddreißigst|einunddreissigst)e[nrs]?)");
    return day;
}

// An English day of the month: a number or an ordinal, in digits or words; "thirty" never alone
// where "thirty first" was said.
const QString& englishDay()
{
    static const QString day = QStringLiteral(
        "(?:(?:[12]?\\d|3[01])(?:st|nd|rd|th)?|(?:twenty|thirty)[-\\s](?:first|second|third|fourth|fifth|sixth|seventh|eighth|"
        "ninth|one|two|three|four|five|six|seven|eight|nine)|first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|"
        "eleventh|twelfth|thirteenth|fourteenth|fifteenth|sixteenth|seventeenth|eighteenth|nineteenth|twentieth|thirtieth|"
        "one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|"
        "nineteen|(?:twenty|thirty)(?![-\\s]+(?:first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|one|two|three|four|five|six|"
        "seven|eight|nine)(?![\\p{L}\\p{N}])))");
    return day;
}

const QString& year()
{
    static const QString year = QStringLiteral("(?:,?[ \\t]+(?:19|20)\\d\\d)");
    return year;
}

const QString& datePrepositions()
{
    static const QString prepositions =
        datesLiteral(u"(?:am|vom|zum|bis\\s+zum|ab\\s+dem|für\\s+den|den|dem|on|for|by|until|till|from|of)");
    return prepositions;
}

// What may not follow the corrected day: a month of its own, or more of a date.
QString noMonthAfter()
{
    return QStringLiteral("(?![ \\t]*\\.?[ \\t]*(?:of[ \\t]+)?(?:") + germanMonths() + QLatin1Char('|') + englishMonths()
           + QStringLiteral(")(?![\\p{L}\\p{N}]))(?![\\p{L}\\p{N}])");
}

// The three shapes of a date said first, each with the corrected day after the marker. Groups:
// preposition, then the first date's parts, then the correction's preposition, "the" and day.
enum class DateShape { dayMonth, monthDay, dayOfMonth };

struct DateRule {
    DateShape shape;
    Regex regex;
};

const std::vector<DateRule>& dateRules()
{
    static const std::vector<DateRule> rules = [] {
        const QString prep = QStringLiteral("(?:(") + datePrepositions() + QStringLiteral(")\\s+)?");
        const QString marker = QStringLiteral("\\s*,?\\s*") + canonicalMarkerPattern() + QStringLiteral("\\s*,?\\s*");
        const QString start = QStringLiteral("(?<![\\p{L}\\p{N}])");
        const auto rule = [&](DateShape shape, const QString& first, const QString& day) {
            return DateRule{shape, makeConstantRegex(start + prep + first + marker + prep + QStringLiteral("(the\\s+)?(") + day
                                                         + QStringLiteral(")") + noMonthAfter() + closingCommaOfCorrection(),
                                                     Regex::CaseInsensitive)};
        };
        // Groups 2 to 4: the day, the month and the year of the first date ("dritten März 2027").
        const QString dayMonth = QStringLiteral("(") + germanDay() + QStringLiteral("|") + englishDay() + QStringLiteral(")\\s+(")
                                 + germanMonths() + QStringLiteral(")(") + year() + QStringLiteral(")?");
        // Groups 2 to 4: the month, the day and the year ("May three", "March 3rd, 2027").
        const QString monthDay = QStringLiteral("(") + englishMonths() + QStringLiteral(")\\s+(?:the\\s+)?(") + englishDay()
                                 + QStringLiteral(")(") + year() + QStringLiteral(")?");
        // Groups 2 to 4: the day, the month and the year ("the third of March").
        const QString dayOfMonth = QStringLiteral("(?:the\\s+)?(") + englishDay() + QStringLiteral(")\\s+of\\s+(") + englishMonths()
                                   + QStringLiteral(")(") + year() + QStringLiteral(")?");
        return std::vector<DateRule>{rule(DateShape::dayMonth, dayMonth, germanDay() + QLatin1Char('|') + englishDay()),
                                     rule(DateShape::monthDay, monthDay, englishDay()),
                                     rule(DateShape::dayOfMonth, dayOfMonth, englishDay())};
    }();
    return rules;
}

// The full stop of a German day said at the end of a sentence ("am 31.") ends the sentence too.
bool fullStopEndsSentence(const RegexMatch& match, const QString& day)
{
    if (!day.endsWith(QLatin1Char('.')))
        return false;
    const QString rest = match.subject.mid(match.end());
    const QString after = TextTools::trimmed(rest);
    return after.isEmpty() || (rest.size() > after.size() && after.at(0).isUpper());
}

// Whether the corrected number goes on with a thing it counts ("on May three, sorry, five people"):
// then it is no day of the month.
bool goesOnWithAThing(const RegexMatch& match)
{
    static const Regex nextWord(QStringLiteral("^[ \\t]+(\\p{L}+)"));
    const std::optional<RegexMatch> next = nextWord.firstMatch(match.subject.mid(match.end()));
    if (!next)
        return false;
    const QString token = correctionToken(next->captured(1));
    static const QSet<QString> goOn{QStringLiteral("please"), QStringLiteral("bitte"), QStringLiteral("then"), QStringLiteral("dann"),
                                    QStringLiteral("instead"), QStringLiteral("stattdessen"), QStringLiteral("at"), QStringLiteral("um")};
    return !opensOwnPhrase(token) && !goOn.contains(token);
}

std::optional<QString> correctedDate(DateShape shape, const RegexMatch& match)
{
    if (match.groupCount() != 7)
        qFatal("The date correction pattern has %d groups instead of 7", match.groupCount());
    // An ordinal ("am fünften los", "the fifth for Rome") counts nothing.
    static const Regex ordinal(QStringLiteral("(?:\\.|\\p{L}{2,}te[nrs]?|st|nd|rd|th)$"), Regex::CaseInsensitive);
    if (!ordinal.firstMatch(match.captured(7)) && goesOnWithAThing(match))
        return std::nullopt;
    const QString prep = match.hasGroup(5) ? match.captured(5) : match.captured(1);
    const QString the = match.captured(6);
    QString day = match.captured(7);
    const QString yearSaid = match.captured(4);
    QString end;
    if (fullStopEndsSentence(match, day))
        end = QStringLiteral(".");
    // A day in digits takes the full stop a German date writes after it.
    if (shape == DateShape::dayMonth && day.at(0).isDigit() && !day.endsWith(QLatin1Char('.'))
        && match.captured(2).endsWith(QLatin1Char('.')))
        day += QLatin1Char('.');
    QString date;
    switch (shape) {
    case DateShape::dayMonth:
        date = day + QLatin1Char(' ') + match.captured(3) + yearSaid;
        break;
    case DateShape::monthDay:
        date = match.captured(2) + QLatin1Char(' ') + day + yearSaid;
        break;
    case DateShape::dayOfMonth:
        date = (the.isEmpty() ? QStringLiteral("the ") : the) + day + QStringLiteral(" of ") + match.captured(3) + yearSaid;
        break;
    }
    // A first date the text already writes in digits ("am 3. März") has the corrected one written
    // so too, as the stage that wrote it will not see this one.
    if (shape == DateShape::dayMonth && match.captured(2).at(0).isDigit())
        date = NumeralNormalizer::normalizeOrdinalDates(date);
    return (prep.isEmpty() ? QString() : prep + QLatin1Char(' ')) + date + end;
}

// A German or English weekday.
const QString& weekdays()
{
    static const QString days = QStringLiteral(
        "montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonnabend|sonntag|monday|tuesday|wednesday|thursday|friday|saturday|sunday");
    return days;
}

// A clock time in digits or number words, with the unit or the half it was said with: "um 9 Uhr",
// "at nine thirty", "um halb zehn", "at quarter past 5 pm". Group: the unit.
// An hour or minutes, in digits or number words.
const QString& clockNumber()
{
    static const QString number = datesLiteral(
        u"(?:\\d{1,2}(?:[:.]\\d{2})?|(?:one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|"
        u"sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|eins|ein|zwei|drei|vier|fünf|fuenf|sechs|sieben|acht|neun|"
        u"zehn|elf|zwölf|zwoelf|\\p{L}+zehn|zwanzig|dreißig|dreissig|vierzig|fünfzig|fuenfzig|\\p{L}+und(?:zwanzig|dreißig|dreissig|"
        u"vierzig|fünfzig|fuenfzig))(?![\\p{L}\\p{N}]))");
    return number;
}

QString clockTime(const QString& unitGroup)
{
    const QString& number = clockNumber();
    return QStringLiteral("(?:(?:halb|viertel\\s+(?:vor|nach)|half\\s+past|(?:a\\s+)?quarter\\s+(?:past|to))\\s+)?") + number
           + QStringLiteral("(?:\\s+") + number + QStringLiteral(")?(?:\\s*(") + unitGroup + QStringLiteral("))?");
}

// The kinds of value a correction may name again after words that went on past the first one.
struct AcrossRule {
    Regex regex;
    // The corrected value says no unit, the first one did ("um neun Uhr, nein, um zehn"): the
    // first one's unit goes with it.
    bool carriesUnit;
    // The corrected value is a whole date ("from March thirty first, I mean April second") or one
    // with its own preposition ("am dritten Mai, nein, im Juni"), and replaces the first one
    // whole, with the first one's preposition where it says none: no rule after this one would.
    bool replacesWhole = false;
};

const std::vector<AcrossRule>& acrossRules()
{
    static const std::vector<AcrossRule> rules = [] {
        const QString start = QStringLiteral("(?<![\\p{L}\\p{N}])");
        const QString marker = QStringLiteral("([ \\t]*,?[ \\t]*") + canonicalMarkerPattern() + QStringLiteral("[ \\t]*,?[ \\t]*)");
        // The new value closes the clause: what went on after the first value was said once.
        const QString closes = QStringLiteral("(?![\\p{L}\\p{N}])(?=[ \\t]*(?:[.!?;,:]|$))");
        const auto between = [](const QString& sameKind, int fewest = 1) {
            return QStringLiteral("((?:[ \\t]+(?!") + canonicalMarkerPattern() + QStringLiteral(")(?!(?:") + sameKind
                   + QStringLiteral(")(?![\\p{L}\\p{N}]))[\\p{L}\\p{M}\\p{N}'\u2019-]+){") + QString::number(fewest) + QStringLiteral(",6})");
        };
        const QString prep = QStringLiteral("(?:") + datePrepositions() + QStringLiteral(")\\s+");
        const QString months = germanMonths() + QLatin1Char('|') + englishMonths();
        const QString day = germanDay() + QLatin1Char('|') + englishDay();
        // Groups: 1 the first value and 2 its unit, 3 the words after it, 4 the marker, 5 the new
        // value and 6 its unit (a clock time's; empty for the other kinds).
        const QString date = QStringLiteral("(?:") + prep + QStringLiteral(")?(?:(?:the\\s+)?(?:") + day + QStringLiteral(")\\s+(?:of\\s+)?(?:")
                             + months + QStringLiteral(")|(?:") + englishMonths() + QStringLiteral(")\\s+(?:the\\s+)?(?:") + englishDay()
                             + QStringLiteral("))(?:") + year() + QStringLiteral(")?");
        const QString newDate = QStringLiteral("(?:") + prep + QStringLiteral(")?(?:the\\s+)?(?:(?:") + day + QStringLiteral(")(?:\\s+(?:of\\s+)?(?:")
                                + months + QStringLiteral("))?|(?:") + months + QStringLiteral(")(?:\\s+(?:the\\s+)?(?:") + englishDay()
                                + QStringLiteral("))?)(?:") + year() + QStringLiteral(")?");
        const QString weekday = QStringLiteral("(?:") + prep + QStringLiteral(")?(?:(?:this|next|coming|nächsten|naechsten|kommenden|diesen)\\s+)?(?:")
                                + weekdays() + QStringLiteral(")");
        const QString clockPrep = QStringLiteral("(?:um|gegen|at|by|around)\\s+");
        const QString unit = QStringLiteral("uhr|o'?clock|a\\.?\\s?m\\.?|p\\.?\\s?m\\.?");
        // Among the words said between, a bare "am" is the German one of a place or a day ("um
        // sieben Uhr am Bahnhof ab"); only its dotted form is the English part of the day.
        const QString unitBetween = QStringLiteral("uhr|o'?clock|a\\.\\s?m\\.?|p\\.?\\s?m\\.?");
        const auto rule = [&](const QString& first, const QString& sameKind, const QString& corrected, bool carriesUnit,
                              bool replacesWhole = false, int fewestBetween = 1) {
            return AcrossRule{makeConstantRegex(start + QStringLiteral("(") + first + QStringLiteral(")") + between(sameKind, fewestBetween)
                                                    + marker + QStringLiteral("(") + corrected + QStringLiteral(")") + closes,
                                                Regex::CaseInsensitive),
                              carriesUnit, replacesWhole};
        };
        const QString englishDate = QStringLiteral("(?:") + prep + QStringLiteral(")?(?:(?:the\\s+)?(?:") + englishDay() + QStringLiteral(")\\s+of\\s+(?:")
                                    + englishMonths() + QStringLiteral(")|(?:") + englishMonths() + QStringLiteral(")\\s+(?:the\\s+)?(?:") + englishDay()
                                    + QStringLiteral("))(?:") + year() + QStringLiteral(")?");
        const QString monthWithItsOwnPreposition = QStringLiteral("(?:im|in)\\s+(?:") + months + QStringLiteral(")(?:") + year() + QStringLiteral(")?()");
        const QString wholeDate = QStringLiteral("(?:") + prep + QStringLiteral(")?(?:(?:the\\s+)?(?:") + day + QStringLiteral(")\\s+(?:of\\s+)?(?:")
                                  + months + QStringLiteral(")|(?:") + englishMonths() + QStringLiteral(")\\s+(?:the\\s+)?(?:") + englishDay()
                                  + QStringLiteral("))(?:") + year() + QStringLiteral(")?()");
        return std::vector<AcrossRule>{
            // Said right after the first date too: no other rule takes a month with its own preposition.
            rule(date + QStringLiteral("()"), months, monthWithItsOwnPreposition, false, true, 0),
            rule(date + QStringLiteral("()"), months, wholeDate, false, true),
            // An English date said again whole right after the first one: the date rows take the
            // day of "March thirty first" for "thirty" alone.
            rule(englishDate + QStringLiteral("()"), months, wholeDate, false, true, 0),
            rule(date + QStringLiteral("()"), months, newDate + QStringLiteral("()"), false),
            rule(weekday + QStringLiteral("()"), weekdays(), weekday + QStringLiteral("()"), false),
            rule(clockPrep + clockTime(unit), unitBetween + QStringLiteral("|halb|viertel|half|quarter|past|nach|vor|to|") + clockNumber(), QStringLiteral("(?:") + clockPrep + QStringLiteral(")?") + clockTime(unit), true),
        };
    }();
    return rules;
}

}  // namespace

QString moveWordsBetweenAfterCorrection(const QString& text)
{
    QString result = text;
    for (const AcrossRule& rule : acrossRules()) {
        result = TextTools::replaceEachMatch(rule.regex, result, [&rule](const RegexMatch& match) -> std::optional<QString> {
            if (match.groupCount() != 6)
                qFatal("The pattern of a correction after words between has %d groups instead of 6", match.groupCount());
            if (rule.replacesWhole) {
                static const Regex leadingPreposition(QStringLiteral("^(") + datePrepositions() + QStringLiteral(")\\s+"), Regex::CaseInsensitive);
                static const Regex inTheMonth(QStringLiteral("^(?:im|in)\\s+"), Regex::CaseInsensitive);
                const bool own = leadingPreposition.firstMatch(match.captured(5)) || inTheMonth.firstMatch(match.captured(5));
                const std::optional<RegexMatch> first = leadingPreposition.firstMatch(match.captured(1));
                return (own || !first ? QString() : first->captured(1) + QLatin1Char(' ')) + match.captured(5) + match.captured(3);
            }
            QString corrected = match.captured(5);
            if (rule.carriesUnit && match.hasGroup(2) && !match.hasGroup(6))
                corrected += QLatin1Char(' ') + match.captured(2);
            return match.captured(1) + match.captured(4) + corrected + match.captured(3);
        });
    }
    return result;
}

QString applySpokenDateCorrections(const QString& text)
{
    QString result = text;
    for (const DateRule& rule : dateRules()) {
        result = TextTools::replaceEachMatch(rule.regex, result,
                                             [&rule](const RegexMatch& match) { return correctedDate(rule.shape, match); });
    }
    return result;
}

}  // namespace ploxen::SelfCorrectionResolver
