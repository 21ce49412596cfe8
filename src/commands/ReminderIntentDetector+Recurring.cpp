// The repeating stage of the reminder parser: repeat adverbs ("daily reminder to drink water",
// "remind me daily to take my pills") and repeat phrases after a cue ("remind me every 2 hours to
// stretch", "erinnere mich jeden Tag an die Tabletten").

#include "commands/ReminderIntentDetector.h"

#include "platform/Regex.h"
#include "text/Diacritics.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <vector>

namespace ploxen {

namespace {

// Lower case without diacritics ("Stündlich" gives "stundlich", "días" gives "dias"). The quoted
// words need no language-specific case rules, so the fold is the same in every locale.
QString reminderIntentDetectorRecurringFolded(const QString& text)
{
    return withoutDiacritics(text.toLower());
}

qint64 adverbIntervalMinutes(const QString& adverb)
{
    const QString word = reminderIntentDetectorRecurringFolded(adverb);
    if (word == u"hourly" || word == u"stundlich" || word == u"stuendlich")
        return 60;
    return 1440;
}

// The interval in minutes for a count of a unit; nothing when it would not fit, counted in seconds,
// a signed 64-bit integer (a due moment one interval ahead must still be computable).
std::optional<qint64> phraseMinutes(qint64 count, const QString& unitText)
{
    const QString unit = reminderIntentDetectorRecurringFolded(unitText);
    qint64 perUnit = 1;
    if (unit.startsWith(u"day") || unit.startsWith(u"tag") || unit.startsWith(u"jour") || unit.startsWith(u"dia"))
        perUnit = 1440;
    else if (unit.startsWith(u'h') || unit.startsWith(u"stunde") || unit == u"std")
        perUnit = 60;
    qint64 minutes = 0;
    qint64 seconds = 0;
    if (__builtin_mul_overflow(count, perUnit, &minutes) || __builtin_mul_overflow(minutes, qint64 {60}, &seconds))
        return std::nullopt;
    return minutes;
}

ReminderIntent repeatingIntent(const QString& text, Date now, const ReminderRecurrence& recurrence)
{
    return ReminderIntent{text, now.addingSeconds(static_cast<double>(recurrence.intervalMinutes()) * 60.0),
                          recurrence};
}

struct AdverbRule {
    Regex pattern;
    int adverb;
    int wording;
};

// Reminders that open with the adverb.
const std::array<AdverbRule, 4>& adverbLedRules()
{
    static const std::array<AdverbRule, 4> rules = {{
        {Regex(QStringLiteral("(?i)^\\s*(daily|hourly)\\s+reminder\\s+(?:to\\s+|for\\s+)?(.+?)\\s*$")), 1, 2},
        {Regex(QStringLiteral(
             "(?i)^\\s*(täglich|taeglich|stündlich|stuendlich)\\s+(?:erinnerung\\s+)?(?:daran\\s+|an\\s+)?(.+?)\\s*$")),
         1, 2},
        {Regex(QStringLiteral("(?i)^\\s*(?:(diario|diariamente)\\s+(?:recordatorio\\s+)?(?:para\\s+|de\\s+|que\\s+)?|"
                              "recordatorio\\s+(diario|diariamente)\\s+(?:para\\s+|de\\s+|que\\s+)?)(.+?)\\s*$")),
         1, 3},
        {Regex(QStringLiteral("(?i)^\\s*(?:(quotidien|quotidiennement)\\s+(?:rappel\\s+)?(?:pour\\s+|de\\s+)?|"
                              "rappel\\s+(quotidien|quotidiennement)\\s+(?:pour\\s+|de\\s+)?)(.+?)\\s*$")),
         1, 3},
    }};
    return rules;
}

// The adverb opening the wording that follows a cue ("remind me daily to ...").
const std::array<Regex, 4>& adverbBodyRules()
{
    static const std::array<Regex, 4> rules = {{
        Regex(QStringLiteral("(?i)^\\s*(daily|hourly)\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*(täglich|taeglich|stündlich|stuendlich)\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*(diario|diariamente)\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*(quotidien|quotidiennement)\\s+(.+?)\\s*$")),
    }};
    return rules;
}

// Group 1 is the wording after the cue.
const std::array<Regex, 10>& recurringCues()
{
    static const std::array<Regex, 10> cues = {{
        Regex(QStringLiteral("(?i)^\\s*(?:please\\s+)?remind\\s+me\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*(?:set|create|add)\\s+(?:a\\s+)?(?:recurring\\s+)?reminder\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*reminder\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*erinnere\\s+mich\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*erinnere\\s+dich\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*erinnerung\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*rappelle(?:-|\\s)?moi\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*rappel\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*recu(?:e|é)rdame\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*recordatorio\\s+(.+?)\\s*$")),
    }};
    return cues;
}

// Group 1 is the optional count, group 2 the unit.
const std::array<Regex, 5>& repeatPhrases()
{
    static const std::array<Regex, 5> phrases = {{
        Regex(QStringLiteral("(?i)\\b(?:every|each)\\s+(\\d+)?\\s*(minutes?|mins?|hours?|hrs?|days?)\\b")),
        Regex(QStringLiteral("(?i)\\b(?:alle|jede|jeden)\\s+(\\d+)?\\s*(minuten?|mins?|stunden?|std|tage?)\\b")),
        Regex(QStringLiteral("(?i)\\bcada\\s+(\\d+)?\\s*(minutos?|horas?|d[ií]as?)\\b")),
        Regex(QStringLiteral("(?i)\\bchaque\\s+(\\d+)?\\s*(minutes?|heures?|jours?)\\b")),
        Regex(QStringLiteral("(?i)\\b(?:tous|toutes)\\s+les\\s+(\\d+)?\\s*(minutes?|heures?|jours?)\\b")),
    }};
    return phrases;
}

// The wording after the first cue that matches; nothing when no cue does.
std::optional<QString> wordingAfterFirstCue(const QString& normalized)
{
    for (const Regex& cue : recurringCues()) {
        const std::optional<RegexMatch> match = cue.firstMatch(normalized);
        if (match && match->hasGroup(1))
            return ReminderIntentDetector::cleanup(match->captured(1));
    }
    return std::nullopt;
}

// The result of an adverb rule's match, or nothing when its adverb or wording is missing.
std::optional<ReminderIntent> adverbResult(const RegexMatch& match, int adverbGroup, int wordingGroup, Date now)
{
    int adverb = adverbGroup;
    if (!match.hasGroup(adverb))
        adverb = adverbGroup + 1;
    if (adverb == wordingGroup || !match.hasGroup(adverb) || !match.hasGroup(wordingGroup))
        return std::nullopt;
    const QString text = ReminderIntentDetector::cleanupRecurringBody(match.captured(wordingGroup));
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<ReminderRecurrence> recurrence =
        ReminderRecurrence::make(adverbIntervalMinutes(match.captured(adverb)));
    if (!recurrence)
        return std::nullopt;
    return repeatingIntent(text, now, *recurrence);
}

}  // namespace

std::optional<ReminderIntent> ReminderIntentDetector::parseRecurring(const QString& normalized, Date now)
{
    if (auto adverb = parseAdverbRecurring(normalized, now))
        return adverb;

    // Only the first cue that matches is looked at.
    const std::optional<QString> wording = wordingAfterFirstCue(normalized);
    if (!wording)
        return std::nullopt;
    const std::optional<RecurrencePhrase> phrase = firstRecurrencePhrase(*wording);
    if (!phrase)
        return std::nullopt;
    // "every 2 hours to stretch" keeps what follows the phrase, "to stretch every hour" what precedes it.
    QString text = cleanupRecurringBody(wording->mid(phrase->end));
    if (text.isEmpty())
        text = cleanupRecurringBody(wording->left(phrase->start));
    if (text.isEmpty())
        return std::nullopt;
    return repeatingIntent(text, now, phrase->recurrence);
}

std::optional<ReminderIntent> ReminderIntentDetector::parseAdverbRecurring(const QString& normalized, Date now)
{
    for (const AdverbRule& rule : adverbLedRules()) {
        const std::optional<RegexMatch> match = rule.pattern.firstMatch(normalized);
        if (!match)
            continue;
        if (auto result = adverbResult(*match, rule.adverb, rule.wording, now))
            return result;
    }

    const std::optional<QString> wording = wordingAfterFirstCue(normalized);
    if (!wording)
        return std::nullopt;
    for (const Regex& rule : adverbBodyRules()) {
        const std::optional<RegexMatch> match = rule.firstMatch(*wording);
        if (!match)
            continue;
        if (auto result = adverbResult(*match, 1, 2, now))
            return result;
    }
    return std::nullopt;
}

std::optional<ReminderIntentDetector::RecurrencePhrase> ReminderIntentDetector::firstRecurrencePhrase(
    const QString& text)
{
    std::vector<RecurrencePhrase> found;
    for (const Regex& pattern : repeatPhrases()) {
        for (const RegexMatch& match : pattern.allMatches(text)) {
            if (!match.hasGroup(2))
                continue;
            // An absent count means one ("every hour"); one too long to read is no phrase rather
            // than one.
            qint64 count = 1;
            if (match.hasGroup(1)) {
                const std::optional<qint64> read = readInt(match, 1);
                if (!read)
                    continue;
                count = *read;
            }
            if (count < 1)
                continue;
            const std::optional<qint64> minutes = phraseMinutes(count, match.captured(2));
            if (!minutes)
                continue;
            const std::optional<ReminderRecurrence> recurrence = ReminderRecurrence::make(*minutes);
            if (!recurrence)
                continue;
            found.push_back(RecurrencePhrase{.start = match.start(), .end = match.end(), .recurrence = *recurrence});
        }
    }
    // Of two phrases at the same place, the one of the earlier pattern wins.
    std::stable_sort(found.begin(), found.end(),
                     [](const RecurrencePhrase& a, const RecurrencePhrase& b) { return a.start < b.start; });
    if (found.empty())
        return std::nullopt;
    return found.front();
}

QString ReminderIntentDetector::cleanupRecurringBody(const QString& text)
{
    static const Regex connector(
        QStringLiteral("(?i)^(?:to|for|that|daran|an|f(?:u|ü)r|de|pour|que|para)\\s+"));
    static const Regex edges(QStringLiteral("^[\\.,:;!?\\-\\s]+|[\\.,:;!?\\-\\s]+$"));

    QString result = cleanup(text);
    if (result.isEmpty())
        return result;
    // "to for that ..." loses every connector, one per pass.
    while (true) {
        QString next = connector.replaceFirst(result, QString());
        next = edges.replace(next.trimmed(), QString());
        if (next == result)
            return result;
        result = next;
    }
}

}  // namespace ploxen
