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

// An English day of the month: a number or an ordinal, in digits or words.
const QString& englishDay()
{
    static const QString day = QStringLiteral(
        "(?:(?:[12]?\\d|3[01])(?:st|nd|rd|th)?|(?:twenty|thirty)[-\\s](?:first|second|third|fourth|fifth|sixth|seventh|eighth|"
        "ninth|one|two|three|four|five|six|seven|eight|nine)|first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|"
        "eleventh|twelfth|thirteenth|fourteenth|fifteenth|sixteenth|seventeenth|eighteenth|nineteenth|twentieth|thirtieth|"
        "one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|"
        "nineteen|twenty|thirty)");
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
    if (goesOnWithAThing(match))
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

}  // namespace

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
