#include "commands/ReminderIntentDetector.h"

#include "commands/ReminderCommandTable.h"
#include "commands/ReminderSpokenTimes.h"
#include "commands/SpokenDuration.h"
#include "platform/IcuTimeZone.h"
#include "platform/Regex.h"

#include <QByteArray>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace ploxen {

namespace {

constexpr double kReminderIntentDetectorDefaultDelaySeconds = 300;
constexpr double kTodaySeconds = 5400;
constexpr double kTomorrowSeconds = 86400;

// MARK: - Normalisation

struct NumberWord {
    const char16_t* word;
    const char16_t* digits;
};

// "six" is both English and French, so it appears once.
constexpr std::array<NumberWord, 43> kNumberWords = {{
    {u"one", u"1"},     {u"two", u"2"},     {u"three", u"3"},  {u"four", u"4"},   {u"five", u"5"},
    {u"six", u"6"},     {u"seven", u"7"},   {u"eight", u"8"},  {u"nine", u"9"},   {u"ten", u"10"},
    {u"eins", u"1"},    {u"eine", u"1"},    {u"zwei", u"2"},   {u"drei", u"3"},   {u"vier", u"4"},
    {u"funf", u"5"},    {u"fünf", u"5"},    {u"sechs", u"6"},  {u"sieben", u"7"}, {u"acht", u"8"},
    {u"neun", u"9"},    {u"zehn", u"10"},   {u"un", u"1"},     {u"une", u"1"},    {u"deux", u"2"},
    {u"trois", u"3"},   {u"quatre", u"4"},  {u"cinq", u"5"},   {u"sept", u"7"},   {u"huit", u"8"},
    {u"neuf", u"9"},    {u"dix", u"10"},    {u"uno", u"1"},    {u"una", u"1"},    {u"dos", u"2"},
    {u"tres", u"3"},    {u"cuatro", u"4"},  {u"cinco", u"5"},  {u"seis", u"6"},   {u"siete", u"7"},
    {u"ocho", u"8"},    {u"nueve", u"9"},   {u"diez", u"10"},
}};

struct NumberWordPattern {
    Regex pattern;
    QString digits;
};

const std::vector<NumberWordPattern>& numberWordPatterns()
{
    static const std::vector<NumberWordPattern> patterns = [] {
        std::vector<NumberWordPattern> list;
        list.reserve(kNumberWords.size());
        for (const NumberWord& pair : kNumberWords) {
            const QString word = QString::fromUtf16(pair.word);
            list.push_back({Regex(QStringLiteral("(?i)\\b") + Regex::escapedPattern(word) + QStringLiteral("\\b")),
                            QString::fromUtf16(pair.digits)});
        }
        return list;
    }();
    return patterns;
}

// MARK: - Units

enum class UnitLanguage { english, german, french, spanish };

double reminderIntentDetectorSecondsPerUnit(const QString& unitText, UnitLanguage language)
{
    const QString unit = unitText.toLower();
    switch (language) {
    case UnitLanguage::english:
        if (unit.startsWith(u'h'))
            return 3600;
        if (unit.startsWith(u's'))
            return 1;
        return 60;
    case UnitLanguage::german:
        if (unit.contains(QStringLiteral("st")))
            return 3600;
        if (unit.contains(QStringLiteral("sek")))
            return 1;
        return 60;
    case UnitLanguage::french:
        if (unit.startsWith(QStringLiteral("heure")))
            return 3600;
        if (unit.startsWith(QStringLiteral("second")))
            return 1;
        return 60;
    case UnitLanguage::spanish:
        if (unit.startsWith(QStringLiteral("hora")))
            return 3600;
        if (unit.startsWith(QStringLiteral("segundo")))
            return 1;
        return 60;
    }
    return 60;
}

// MARK: - Rules

enum class DueKind {
    relative,      // now + count × unit
    defaultDelay,  // now + 300 s
    tomorrowAt,    // a clock time on the next calendar day
    dayWord,       // now + one of two delays, chosen by the day word
};

struct Rule {
    DueKind kind;
    const char16_t* pattern;
    int text = 0;
    // relative
    int count = 0;
    int unit = 0;
    UnitLanguage language = UnitLanguage::english;
    // tomorrowAt; minute and am/pm are optional (0 means the rule has none)
    int hour = 0;
    int minute = 0;
    int ampm = 0;
    // dayWord: `matchingDelay` when the lower-cased word equals `word`, else `otherDelay`
    int day = 0;
    const char16_t* word = nullptr;
    double matchingDelay = 0;
    double otherDelay = 0;
};

Rule relative(const char16_t* pattern, UnitLanguage language, int count, int unit, int text)
{
    return Rule{.kind = DueKind::relative, .pattern = pattern, .text = text, .count = count, .unit = unit,
                .language = language};
}

Rule bare(const char16_t* pattern)
{
    return Rule{.kind = DueKind::defaultDelay, .pattern = pattern, .text = 1};
}

Rule tomorrowAt(const char16_t* pattern, int hour, int minute, int ampm, int text)
{
    return Rule{.kind = DueKind::tomorrowAt, .pattern = pattern, .text = text, .hour = hour, .minute = minute,
                .ampm = ampm};
}

Rule dayWord(const char16_t* pattern, const char16_t* word, double matchingDelay, double otherDelay)
{
    return Rule{.kind = DueKind::dayWord, .pattern = pattern, .text = 1, .day = 2, .word = word,
                .matchingDelay = matchingDelay, .otherDelay = otherDelay};
}

// The German units also take the singular "minute" and "stunde" ("in 1 stunde"), which would
// otherwise leave the delay inside the wording of the bare rule.
#define PLOXEN_EN_UNITS u"(seconds?|secs?|minutes?|mins?|hours?|hrs?)"
#define PLOXEN_DE_UNITS u"(sekunden?|sek|minuten?|min|stunden?|std)"

// Tried in this order; the first that matches with all its groups readable wins. A rule with a
// count and unit always comes before the bare rule with the same opening words.
const std::vector<Rule>& ruleTable()
{
    using L = UnitLanguage;
    static const std::vector<Rule> rules = {
        relative(u"(?i)^\\s*set\\s+a\\s+reminder\\s+in\\s+(\\d+)\\s*" PLOXEN_EN_UNITS
                 u"\\s+(?:to\\s+)?(.+?)\\s*$",
                 L::english, 1, 2, 3),
        bare(u"(?i)^\\s*set\\s+a\\s+reminder\\s+(?:to\\s+)?(.+?)\\s*$"),
        relative(u"(?i)^\\s*remind\\s+me\\s+in\\s+(\\d+)\\s*" PLOXEN_EN_UNITS u"\\s+to\\s+(.+?)\\s*$", L::english, 1,
                 2, 3),
        relative(u"(?i)^\\s*remind\\s+me\\s+in\\s+(\\d+)\\s*" PLOXEN_EN_UNITS u"\\s+(.+?)\\s*$", L::english, 1, 2, 3),
        relative(u"(?i)^\\s*remind\\s+me\\s+to\\s+(.+?)\\s+in\\s+(\\d+)\\s*" PLOXEN_EN_UNITS u"\\s*$", L::english, 2,
                 3, 1),
        relative(u"(?i)^\\s*reminder\\s+for\\s+(.+?)\\s+in\\s+(\\d+)\\s*" PLOXEN_EN_UNITS u"\\s*$", L::english, 2, 3,
                 1),
        bare(u"(?i)^\\s*reminder\\s+for\\s+(.+?)\\s*$"),
        bare(u"(?i)^\\s*reminder\\s+to\\s+(.+?)\\s*$"),
        bare(u"(?i)^\\s*remind\\s+me\\s+to\\s+(.+?)\\s*$"),
        relative(u"(?i)^\\s*erinnere\\s+mich\\s+an\\s+(.+?)\\s+in\\s+(\\d+)\\s*" PLOXEN_DE_UNITS u"\\s*$", L::german,
                 2, 3, 1),
        bare(u"(?i)^\\s*erinnere\\s+mich\\s+an\\s+(.+?)\\s*$"),
        bare(u"(?i)^\\s*erinnerung\\s+an\\s+(.+?)\\s*$"),
        bare(u"(?i)^\\s*erinnere\\s+mich\\s+daran\\s+(.+?)\\s*$"),
        bare(u"(?i)^\\s*erinnere\\s+dich\\s+(?:an|daran)\\s+(.+?)\\s*$"),
        bare(u"(?i)^\\s*remember\\s+to\\s+(.+?)\\s*$"),
        tomorrowAt(u"(?i)^\\s*remind\\s+me\\s+tomorrow\\s+at\\s+(\\d{1,2})(?::(\\d{2}))?\\s*(am|pm)?\\s+to\\s+(.+?)\\s*$",
                   1, 2, 3, 4),
        relative(u"(?i)^\\s*rappelle(?:-|\\s)?moi\\s+dans\\s+(\\d+)\\s*(secondes?|minutes?|heures?)\\s+(?:de\\s+)?(.+?)"
                 u"\\s*$",
                 L::french, 1, 2, 3),
        tomorrowAt(u"(?i)^\\s*rappelle(?:-|\\s)?moi\\s+(?:de\\s+)?(.+?)\\s+demain\\s+(?:a|à)\\s+(\\d{1,2})(?::(\\d{2}))?"
                   u"(?:h)?\\s*$",
                   2, 3, 0, 1),
        dayWord(u"(?i)^\\s*rappelle(?:-|\\s)?moi\\s+(?:de\\s+)?(.+?)\\s+(demain|aujourd'hui)\\s*$", u"demain",
                kTomorrowSeconds, kTodaySeconds),
        bare(u"(?i)^\\s*rappelle(?:-|\\s)?moi\\s+(?:de\\s+)?(.+?)\\s*$"),
        bare(u"(?i)^\\s*rappel\\s+(?:pour|de)\\s+(.+?)\\s*$"),
        relative(u"(?i)^\\s*recu(?:e|é)rdame\\s+en\\s+(\\d+)\\s*(segundos?|minutos?|horas?)\\s+(?:que\\s+)?(.+?)\\s*$",
                 L::spanish, 1, 2, 3),
        tomorrowAt(u"(?i)^\\s*recu(?:e|é)rdame\\s+(.+?)\\s+ma(?:n|ñ)ana\\s+a\\s+las\\s+(\\d{1,2})(?::(\\d{2}))?\\s*$", 2,
                   3, 0, 1),
        dayWord(u"(?i)^\\s*recu(?:e|é)rdame\\s+(.+?)\\s+(ma(?:n|ñ)ana|hoy)\\s*$", u"hoy", kTodaySeconds,
                kTomorrowSeconds),
        bare(u"(?i)^\\s*recu(?:e|é)rdame\\s+(?:que\\s+)?(.+?)\\s*$"),
        bare(u"(?i)^\\s*recordatorio\\s+(?:para|de)\\s+(.+?)\\s*$"),
        relative(u"(?i)^\\s*erinnere\\s+mich\\s+in\\s+(\\d+)\\s*" PLOXEN_DE_UNITS u"\\s+(?:daran\\s+)?(.+?)\\s*$",
                 L::german, 1, 2, 3),
        // Normalisation has already turned the article "eine" into "1".
        relative(u"(?i)^\\s*stell\\s+1\\s+erinnerung\\s+in\\s+(\\d+)\\s*" PLOXEN_DE_UNITS
                 u"\\s+(?:f(?:u|ü)r\\s+|daran\\s+)?(.+?)\\s*$",
                 L::german, 1, 2, 3),
        bare(u"(?i)^\\s*stell\\s+1\\s+erinnerung\\s+(?:f(?:u|ü)r\\s+|daran\\s+)?(.+?)"
             u"\\s*$"),
        tomorrowAt(u"(?i)^\\s*erinnere\\s+mich\\s+morgen\\s+um\\s+(\\d{1,2})(?::(\\d{2}))?\\s*uhr\\s+daran\\s+(.+?)\\s*$",
                   1, 2, 0, 3),
    };
    return rules;
}

#undef PLOXEN_EN_UNITS
#undef PLOXEN_DE_UNITS

// The compiled patterns, in the order of the table.
const std::vector<Regex>& rulePatterns()
{
    static const std::vector<Regex> patterns = [] {
        std::vector<Regex> list;
        list.reserve(ruleTable().size());
        for (const Rule& rule : ruleTable())
            list.emplace_back(QString::fromUtf16(rule.pattern));
        return list;
    }();
    return patterns;
}

// A wording that is nothing but a delay ("set a reminder in 2 hours") names no task: the bare rule
// would otherwise set a reminder called "in 2 hours" due in five minutes.
bool isOnlyADelay(const QString& wording)
{
    static const Regex delay(QStringLiteral(
        "(?i)^(?:in|dans|en)\\s+\\d+\\s*(?:seconds?|secs?|minutes?|mins?|hours?|hrs?|sekunden?|sek|minuten?|min|"
        "stunden?|std|secondes?|heures?|segundos?|minutos?|horas?)$"));
    return delay.matches(wording);
}

// MARK: - Calendar

// The calendar's zone; without a valid zone, the process's default one.
std::unique_ptr<icu::TimeZone> reminderCalendarZone(const QTimeZone& zone, Date at)
{
    if (!zone.isValid())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    return icuTimeZone(zone, at);
}

// A Gregorian calendar in `zone` set to `now` rounded down to the millisecond (the calendar's
// resolution); the cut-off fraction is handed back so that a caller can add it again.
std::unique_ptr<icu::Calendar> calendarAt(Date now, const QLocale& locale, const QTimeZone& zone, double& fractionMs)
{
    if (!now.isFinite())
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.bcp47Name().toUtf8().constData());
    auto calendar = std::make_unique<icu::GregorianCalendar>(reminderCalendarZone(zone, now).release(), icuLocale, status);
    const double unixMs = now.unixSeconds() * 1000.0;
    const double wholeMs = std::floor(unixMs);
    fractionMs = unixMs - wholeMs;
    calendar->setTime(wholeMs, status);
    if (U_FAILURE(status))
        return nullptr;
    return calendar;
}

std::optional<Date> dateOf(const icu::Calendar& calendar, double fractionMs)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = calendar.getTime(status);
    if (U_FAILURE(status) || !std::isfinite(time))
        return std::nullopt;
    return Date::fromUnixSeconds((time + fractionMs) / 1000.0);
}

}  // namespace

// MARK: - Construction

ReminderIntentDetector::Operations ReminderIntentDetector::Operations::live()
{
    Operations operations;
    operations.now = [] { return Date::fromDateTime(QDateTime::currentDateTimeUtc()); };
    operations.currentLocale = [] { return QLocale(); };
    operations.currentTimeZone = [] { return QTimeZone::systemTimeZone(); };
    operations.connectStages();
    return operations;
}

void ReminderIntentDetector::Operations::connectStages()
{
    parseRecurring = [](const QString& normalized, Date now) {
        return ReminderIntentDetector::parseRecurring(normalized, now);
    };
    parseContextualFollowUp = [zone = currentTimeZone](const QString& original, const QString& normalized, Date now,
                                                       const QLocale& locale) {
        return ReminderIntentDetector::parseContextualFollowUp(original, normalized, now, locale,
                                                               zone ? zone() : QTimeZone::systemTimeZone());
    };
}

ReminderIntentDetector::ReminderIntentDetector() : ReminderIntentDetector(Operations::live()) {}

ReminderIntentDetector::ReminderIntentDetector(Operations operations) : operations_(std::move(operations))
{
    // Compile the patterns now rather than on the first transcript.
    rulePatterns();
    numberWordPatterns();
}

ReminderIntentDetector& ReminderIntentDetector::shared()
{
    static ReminderIntentDetector detector;
    return detector;
}

// MARK: - Parsing

std::optional<ReminderIntent> ReminderIntentDetector::parse(const QString& text) const
{
    const Date now = operations_.now ? operations_.now() : Date::fromDateTime(QDateTime::currentDateTimeUtc());
    return parse(text, now);
}

std::optional<ReminderIntent> ReminderIntentDetector::parse(const QString& text, Date now) const
{
    return parse(text, now, operations_.currentLocale ? operations_.currentLocale() : QLocale());
}

std::optional<ReminderIntent> ReminderIntentDetector::parse(const QString& text, Date now, const QLocale& locale) const
{
    // Asked for in any shape ("could you set a reminder up for …", "Kannst du mich … erinnern?"),
    // a reminder is read as its plain request, with the words before the request's clause: they
    // may say when ("Every Wednesday at 9, remind me to …") or what ("Call the plumber at 9. Remind
    // me an hour earlier."). Where that reads nothing, or refuses it, the request is read by itself
    // after its preamble ("Ich geh jetzt ins Meeting, erinner mich bitte in 45 Minuten: …").
    const QString request = ReminderCommandTable::asPlainRequest(text).value_or(text);
    std::optional<ReminderIntent> found = parseNormalized(request, now, locale);
    if (!found || found->isRefused()) {
        if (const std::optional<QString> own = ReminderCommandTable::asPlainRequestAfterItsPreamble(text)) {
            std::optional<ReminderIntent> alone = parseNormalized(*own, now, locale);
            const QString wording = alone ? normalize(alone->text) : QString();
            if (alone && !alone->isRefused() && !reminderSpokenTimes::isOnlyTimeWords(wording)
                && reminderSpokenTimes::leftoverTimeWords(wording) != wording) {
                alone->text = withCasingOf(alone->text, *own);
                return alone;
            }
        }
    }
    // The stages cut the wording from the lower-cased text; a name in it keeps the capitals it was
    // said or typed with ("call Bob", not "call bob").
    if (found)
        found->text = withCasingOf(found->text, request);
    return found;
}

namespace {

// "remind me what …", of a normalised plain request.
bool asksAQuestionOfPlain(const QString& normalized)
{
    static const Regex question(QStringLiteral(
        R"(^\s*(?:remind\s+me(?:\s+once\s+more)?(?:\s+(?:of|about))?|erinnere\s+mich(?:\s+(?:nochmal|noch\s+mal|daran|dran))*))"
        R"(\s+(?:what|what's|whats|when|where|who|who's|whom|whose|how|which)"
        R"(|was|wann|wo|woran|wer|wen|wem|wie|welche|welcher|welches|welchen)\b)"));
    return question.matches(normalized);
}

}  // namespace

bool ReminderIntentDetector::asksAQuestion(const QString& text)
{
    return asksAQuestionOfPlain(normalize(ReminderCommandTable::asPlainRequest(text).value_or(text)));
}

std::optional<ReminderIntent> ReminderIntentDetector::parseNormalized(const QString& text, Date now, const QLocale& locale) const
{
    // "at 6, no, make that 7": every stage reads the time the speaker settled on.
    const QString normalized = withCorrectedTimes(normalize(text));
    if (normalized.isEmpty() || asksAQuestionOfPlain(normalized))
        return std::nullopt;
    const QTimeZone zone = operations_.currentTimeZone ? operations_.currentTimeZone() : QTimeZone::systemTimeZone();
    if (operations_.parseRecurring) {
        // "jeden Montag um 8", "jeden Tag um 9 Uhr": a German series, whose clock time the other
        // stages would leave in its wording.
        if (std::optional<ReminderIntent> series = parseGermanSeries(normalized, now, zone))
            return series;
        // "every Tuesday at 7 pm", "every morning": a series on the days said, at the time said.
        if (std::optional<ReminderIntent> series = parseCalendarSeries(normalized, now, zone))
            return series;
        // "every day at 9 am": a daily series that starts at the clock time said, which leaves the wording.
        if (const std::optional<ClockInSeries> series = clockTimeInSeries(normalized, now, zone)) {
            std::optional<ReminderIntent> daily = operations_.parseRecurring(series->textWithoutTime, now);
            if (daily && daily->recurrence && daily->recurrence->intervalMinutes() % 1440 == 0) {
                daily->dueAt = series->firstDue;
                return daily;
            }
        }
        if (auto recurring = operations_.parseRecurring(normalized, now))
            return recurring;
    }
    if (auto oneShot = parseOneShot(normalized, now, locale))
        return oneShot;
    if (operations_.parseContextualFollowUp) {
        std::optional<ReminderIntent> followUp = operations_.parseContextualFollowUp(text, normalized, now, locale);
        // "set reminder for tomorrow at 9" names its time and nothing to be reminded of.
        if (followUp && reminderSpokenTimes::isOnlyTimeWords(normalize(followUp->text)))
            return std::nullopt;
        return followUp;
    }
    return std::nullopt;
}

std::optional<ReminderIntentDetector::TimeWithoutWording> ReminderIntentDetector::parseTimeWithoutWording(const QString& text, Date now) const
{
    const QString normalized = withCorrectedTimes(normalize(ReminderCommandTable::asPlainRequest(text).value_or(text)));
    if (normalized.isEmpty() || asksAQuestionOfPlain(normalized))
        return std::nullopt;
    const QTimeZone zone = operations_.currentTimeZone ? operations_.currentTimeZone() : QTimeZone::systemTimeZone();
    std::optional<reminderSpokenTimes::TimeAlone> alone = reminderSpokenTimes::englishTimeAlone(normalized, now, zone);
    if (!alone)
        alone = reminderSpokenTimes::germanTimeAlone(normalized, now, zone);
    if (!alone)
        return std::nullopt;
    return TimeWithoutWording{alone->words, alone->at};
}

std::optional<ReminderIntent> ReminderIntentDetector::parseOneShot(const QString& normalized, Date now,
                                                                   const QLocale& locale) const
{
    const std::vector<Rule>& rules = ruleTable();
    const std::vector<Regex>& patterns = rulePatterns();
    std::optional<ReminderIntent> candidate;
    DueKind candidateKind = DueKind::defaultDelay;
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const Rule& rule = rules[index];
        const std::optional<RegexMatch> match = patterns[index].firstMatch(normalized);
        if (!match || !match->hasGroup(rule.text))
            continue;
        const QString text = cleanup(match->captured(rule.text));
        // A rule that leaves nothing to be reminded of is no reminder.
        if (text.isEmpty())
            continue;

        std::optional<Date> due;
        switch (rule.kind) {
        case DueKind::relative: {
            const std::optional<qint64> count = readInt(*match, rule.count);
            if (!count || !match->hasGroup(rule.unit))
                break;
            due = now.addingSeconds(static_cast<double>(*count) * reminderIntentDetectorSecondsPerUnit(match->captured(rule.unit), rule.language));
            break;
        }
        case DueKind::defaultDelay:
            // Nor does one that is nothing but its time ("set a reminder for tomorrow at 9").
            if (!isOnlyADelay(text) && !reminderSpokenTimes::isOnlyTimeWords(text))
                due = now.addingSeconds(kReminderIntentDetectorDefaultDelaySeconds);
            break;
        case DueKind::tomorrowAt: {
            const std::optional<qint64> hour = readInt(*match, rule.hour);
            if (!hour)
                break;
            qint64 minute = 0;
            if (rule.minute != 0 && match->hasGroup(rule.minute)) {
                // A minute that is there but does not read would silently move the time: no match.
                const std::optional<qint64> readMinute = readInt(*match, rule.minute);
                if (!readMinute)
                    break;
                minute = *readMinute;
            }
            std::optional<QString> ampm;
            if (rule.ampm != 0 && match->hasGroup(rule.ampm))
                ampm = match->captured(rule.ampm).toLower();
            due = tomorrowDate(*hour, minute, ampm, now, locale);
            break;
        }
        case DueKind::dayWord:
            if (!match->hasGroup(rule.day))
                break;
            due = now.addingSeconds(match->captured(rule.day).toLower() == QString::fromUtf16(rule.word)
                                        ? rule.matchingDelay
                                        : rule.otherDelay);
            break;
        }
        if (due) {
            candidate = ReminderIntent{text, *due, std::nullopt};
            candidateKind = rule.kind;
            break;
        }
    }
    // A clock time on the next day is read in full by its rule ("remind me tomorrow at 7 pm to ...").
    if (candidate && candidateKind == DueKind::tomorrowAt)
        return candidate;
    // Otherwise a time the rules leave in the wording ("remind me to call the bank at 5 pm", "remind
    // me in 1 hour and 30 minutes to stretch") or do not read at all ("remind me at 11:45 am to
    // ...") is read here, and a time that does not read is never replaced by the default delay.
    const QTimeZone zone = operations_.currentTimeZone ? operations_.currentTimeZone() : QTimeZone::systemTimeZone();
    if (std::optional<ReminderIntent> spoken = parseSpokenTimes(normalized, now, zone)) {
        if (!spoken->unreadTime || !candidate || candidateKind == DueKind::defaultDelay)
            return spoken;
    }
    // The same in German ("erinnere mich am Freitag um 10 Uhr an ...", "... an den Anruf heute um
    // 15 Uhr"): the rules read a length at one place only, and no day or clock time but tomorrow's.
    if (std::optional<ReminderIntent> spoken = parseGermanSpokenTimes(normalized, now, zone)) {
        if (!spoken->unreadTime || !candidate || candidateKind == DueKind::defaultDelay)
            return spoken;
    }
    return candidate;
}

// MARK: - Text operations

QString ReminderIntentDetector::normalize(const QString& text)
{
    static const Regex punctuation(QStringLiteral("(?:[.!,;?]|(?<!\\d):|:(?!\\d))+"));
    static const Regex whiteSpace(QStringLiteral("\\s+"));

    QString result = text.trimmed();
    result = punctuation.replace(result, QStringLiteral(" "));
    result = whiteSpace.replace(result, QStringLiteral(" "));
    result = result.toLower();
    for (const NumberWordPattern& word : numberWordPatterns())
        result = word.pattern.replace(result, word.digits);
    // "forty-five minutes", "at twelve thirty": the larger English numbers become digits as well.
    return SpokenDuration::withEnglishNumbers(result);
}

QString ReminderIntentDetector::withCasingOf(const QString& wording, const QString& original)
{
    static const Regex punctuation(QStringLiteral("(?:[.!,;?]|(?<!\\d):|:(?!\\d))+"));
    static const Regex whiteSpace(QStringLiteral("\\s+"));
    const QStringList heard =
        whiteSpace.replace(punctuation.replace(original, QStringLiteral(" ")), QStringLiteral(" ")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList words = wording.split(QLatin1Char(' '));
    // Matched from the end: the wording follows the cue, whose words ("Remind me to remind Bob")
    // must not lend it their capitals. A word that normalisation changed beyond its case (a
    // number word now digits) stays as the wording has it.
    qsizetype next = heard.size();
    for (qsizetype i = words.size() - 1; i >= 0; --i) {
        const QString& word = words[i];
        if (word.isEmpty() || word != word.toLower())
            continue;
        for (qsizetype k = next - 1; k >= 0; --k) {
            if (heard[k].toLower() == word || normalize(heard[k]).trimmed() == word) {
                if (heard[k].toLower() == word)
                    words[i] = heard[k];
                next = k;
                break;
            }
        }
    }
    return words.join(QLatin1Char(' '));
}

QString ReminderIntentDetector::cleanup(const QString& text)
{
    static const Regex edges(QStringLiteral("^[\\.,:;!?\\-\\s]+|[\\.,:;!?\\-\\s]+$"));
    return edges.replace(text.trimmed(), QString());
}

std::optional<qint64> ReminderIntentDetector::readInt(const RegexMatch& match, int group)
{
    if (group < 0 || group >= match.starts.size() || !match.hasGroup(group))
        return std::nullopt;
    const QString text = match.captured(group);
    if (text.isEmpty())
        return std::nullopt;
    qsizetype index = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        index = 1;
    }
    if (index == text.size())
        return std::nullopt;
    // Accumulated as a negative number so that the smallest 64-bit value reads too.
    qint64 value = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (; index < text.size(); ++index) {
        const char16_t c = text[index].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const qint64 digit = c - u'0';
        if (value < (kMin + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == kMin)
        return std::nullopt;
    return -value;
}

// MARK: - Calendar

Date ReminderIntentDetector::tomorrowDate(qint64 hour, qint64 minute, const std::optional<QString>& ampm, Date now,
                                          const QLocale& locale) const
{
    const QTimeZone zone = operations_.currentTimeZone ? operations_.currentTimeZone() : QTimeZone::systemTimeZone();
    return tomorrowDate(hour, minute, ampm, now, locale, zone);
}

Date ReminderIntentDetector::tomorrowDate(qint64 hour, qint64 minute, const std::optional<QString>& ampm, Date now,
                                          const QLocale& locale, const QTimeZone& zone)
{
    double fractionMs = 0;
    std::unique_ptr<icu::Calendar> calendar = calendarAt(now, locale, zone, fractionMs);
    if (!calendar)
        return now;
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, 1, status);
    if (U_FAILURE(status))
        return now;
    const std::optional<Date> tomorrow = dateOf(*calendar, fractionMs);
    if (!tomorrow)
        return now;

    qint64 clockHour = std::clamp<qint64>(hour, 0, 23);
    if (ampm == QStringLiteral("pm") && hour < 12)
        clockHour += 12;
    if (ampm == QStringLiteral("am") && clockHour == 12)
        clockHour = 0;
    const qint64 clockMinute = std::clamp<qint64>(minute, 0, 59);

    // The day stays as the calendar computed it; only the clock time is replaced.
    calendar->set(UCAL_HOUR_OF_DAY, static_cast<int32_t>(clockHour));
    calendar->set(UCAL_MINUTE, static_cast<int32_t>(clockMinute));
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    return dateOf(*calendar, 0).value_or(*tomorrow);
}

Date ReminderIntentDetector::nextCalendarDay(Date now, const QLocale& locale, const QTimeZone& zone)
{
    double fractionMs = 0;
    std::unique_ptr<icu::Calendar> calendar = calendarAt(now, locale, zone, fractionMs);
    if (!calendar)
        return now;
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, 1, status);
    if (U_FAILURE(status))
        return now;
    return dateOf(*calendar, fractionMs).value_or(now);
}

}  // namespace ploxen
