// The last stage of the reminder parser: a cue whose wording stands apart from it, either in the
// sentence before ("Call the plumber tomorrow at 9. Remind me an hour earlier.") or before it in the
// same sentence ("call mom, remind me").

#include "commands/ReminderIntentDetector.h"

#include "platform/Regex.h"

#include <array>

namespace ploxen {

namespace {

// Seconds from now when the text names no day: "call mom, remind me" is due five minutes after it
// is read.
constexpr double kReminderIntentDetectorContextualDefaultDelaySeconds = 300;
// Used only where the calendar cannot add a day. It is a flat 24 hours, so across a clock change
// it lands on another hour of the day.
constexpr double kOneDaySeconds = 86400;
constexpr double kHourEarlierSeconds = 3600;

// Without one of these anywhere, the text asks for no reminder.
constexpr std::array<const char16_t*, 13> kGuardPhrases = {
    u"remind me",     u"reminder to",    u"set reminder", u"erinnere mich", u"erinnere dich",
    u"erinnerung an", u"remember to",    u"rappelle moi", u"rappelle-moi",  u"rappel pour",
    u"recuerdame",    u"recuérdame",     u"recordatorio para",
};

// A sentence is the cue when its normalised form opens with one of these...
constexpr std::array<const char16_t*, 12> kCueOpenings = {
    u"remind me",   u"reminder",     u"erinnere mich", u"erinnere dich", u"erinnerung an", u"remember to",
    u"rappelle moi", u"rappelle-moi", u"rappel pour",   u"recuerdame",    u"recuérdame",    u"recordatorio para",
};

// ...or holds one of these after a space.
constexpr std::array<const char16_t*, 8> kCueInsides = {
    u" remind me",    u" erinnere mich", u" erinnere dich", u" remember to",
    u" rappelle moi", u" rappelle-moi",  u" recuerdame",    u" recuérdame",
};

// Plain substring search, with no word boundaries and with case respected. The phrases are lower
// case, so callers pass normalised text.
template <std::size_t N>
bool reminderIntentDetectorContextualContainsAny(const QString& text, const std::array<const char16_t*, N>& phrases)
{
    for (const char16_t* phrase : phrases) {
        if (text.contains(QString::fromUtf16(phrase)))
            return true;
    }
    return false;
}

template <std::size_t N>
bool reminderIntentDetectorContextualStartsWithAny(const QString& text, const std::array<const char16_t*, N>& phrases)
{
    for (const char16_t* phrase : phrases) {
        if (text.startsWith(QString::fromUtf16(phrase)))
            return true;
    }
    return false;
}

// Only the two ends are trimmed; marks between words stay. A piece made of nothing but marks comes
// back empty, which sentencesOf relies on to drop it.
QString trimmedOfEdgePunctuation(const QString& text)
{
    static const Regex edges(QStringLiteral("^[\\.,:;!?\\-\\s]+|[\\.,:;!?\\-\\s]+$"));
    return edges.replace(text.trimmed(), QString());
}

// The pieces of the untouched text between ".", "!" and "?", trimmed; empty ones dropped.
QStringList sentencesOf(const QString& original)
{
    QStringList sentences;
    qsizetype start = 0;
    // The index runs one past the last character, so the end of the text closes a piece just as a
    // full stop does. Without that step a last sentence with no mark after it would be lost. The
    // size check comes first in the condition below because there is no character to read at that
    // index.
    for (qsizetype index = 0; index <= original.size(); ++index) {
        if (index < original.size() && original[index] != u'.' && original[index] != u'!' && original[index] != u'?')
            continue;
        const QString piece = trimmedOfEdgePunctuation(original.mid(start, index - start));
        if (!piece.isEmpty())
            sentences.append(piece);
        start = index + 1;
    }
    return sentences;
}

// Normalises the sentence itself, since sentences are cut from the untouched text. "Set reminder
// to ..." is no cue here although the guard lets it through; parseContextualFollowUp then reads it
// from the whole text.
bool isCueSentence(const QString& sentence)
{
    const QString normalized = ReminderIntentDetector::normalize(sentence);
    return reminderIntentDetectorContextualStartsWithAny(normalized, kCueOpenings) || reminderIntentDetectorContextualContainsAny(normalized, kCueInsides);
}

// Group 1 is the wording.
const std::array<Regex, 12>& cueSegmentPatterns()
{
    // The first three patterns take the wording before a cue that ends the text, the others the
    // wording after a cue that opens it. The lazy group leaves the comma outside: "call mom,
    // remind me" gives "call mom". A new pattern must keep its wording in group 1, the only one
    // extractBodyFromCueSegment reads.
    static const std::array<Regex, 12> patterns = {{
        Regex(QStringLiteral("(?i)^\\s*(.+?)\\s*,?\\s*remind\\s+me(?:\\s+(?:an|one|1)\\s+hour\\s+earlier)?\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*(.+?)\\s*,?\\s*erinnere\\s+mich(?:\\s+daran)?(?:\\s+(?:1|eine)\\s+stunde\\s+"
                             "fr(?:u|ü)her)?\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*(.+?)\\s*,?\\s*erinnere\\s+dich(?:\\s+daran)?(?:\\s+(?:1|eine)\\s+stunde\\s+"
                             "fr(?:u|ü)her)?\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*(?:set\\s+)?reminder\\s+(?:to|for)\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*erinnerung\\s+an\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*erinnere\\s+mich\\s+daran\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*erinnere\\s+dich\\s+(?:an|daran)\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*remember\\s+to\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*rappelle(?:-|\\s)?moi\\s+(?:de\\s+)?(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*rappel\\s+(?:pour|de)\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*recu(?:e|é)rdame\\s+(?:que\\s+)?(.+?)\\s*$")),
        Regex(QStringLiteral("(?i)^\\s*recordatorio\\s+(?:para|de)\\s+(.+?)\\s*$")),
    }};
    return patterns;
}

// A clock time on the next day, with the minute optional and am/pm where the language has it.
std::optional<Date> nextDayClockTime(const Regex& pattern, int ampmGroup, const QString& normalized, Date now,
                                     const QLocale& locale, const QTimeZone& zone)
{
    const std::optional<RegexMatch> match = pattern.firstMatch(normalized);
    if (!match)
        return std::nullopt;
    const std::optional<qint64> hour = ReminderIntentDetector::readInt(*match, 1);
    if (!hour)
        return std::nullopt;
    // "tomorrow at 9" has no minute group and means the full hour. A minute that is there but
    // cannot be read gives up the whole match instead of falling back to zero.
    qint64 minute = 0;
    if (match->hasGroup(2)) {
        const std::optional<qint64> readMinute = ReminderIntentDetector::readInt(*match, 2);
        if (!readMinute)
            return std::nullopt;
        minute = *readMinute;
    }
    // An ampmGroup of 0 marks a pattern without such a group. Left unset, the choice of the half
    // of the day is tomorrowDate's.
    std::optional<QString> ampm;
    if (ampmGroup != 0 && match->hasGroup(ampmGroup))
        ampm = match->captured(ampmGroup).toLower();
    return ReminderIntentDetector::tomorrowDate(*hour, minute, ampm, now, locale, zone);
}

}  // namespace

// Takes the text in both forms: the original for its sentence marks and spelling, the normalised
// one for the guard and the time. The time is searched in the whole text, so it may stand in the
// cue's sentence or in another.
std::optional<ReminderIntent> ReminderIntentDetector::parseContextualFollowUp(const QString& original,
                                                                              const QString& normalized, Date now,
                                                                              const QLocale& locale,
                                                                              const QTimeZone& zone)
{
    if (!reminderIntentDetectorContextualContainsAny(normalized, kGuardPhrases))
        return std::nullopt;

    const QStringList sentences = sentencesOf(original);
    // Stays -1 when no sentence is a cue. The first cue counts, and later ones are ignored.
    qsizetype cue = -1;
    for (qsizetype index = 0; index < sentences.size(); ++index) {
        if (isCueSentence(sentences[index])) {
            cue = index;
            break;
        }
    }

    std::optional<QString> wording;
    if (cue > 0)
        wording = sentences[cue - 1];
    else if (cue == 0)
        wording = extractBodyFromCueSegment(sentences[0]);
    // Reached without a cue sentence, or when the cue's sentence yields nothing. "Set reminder to
    // call Bob" gets its wording here, from the fourth pattern.
    if (!wording || wording->isEmpty())
        wording = extractBodyFromCueSegment(original);
    if (!wording)
        return std::nullopt;

    // The filler must be a whole word: "Ohio" and "Okra" keep their first letters.
    static const Regex filler(
        QStringLiteral("(?i)^\\s*(?:ah+|ach+|oh+|hey+|okay|ok|well|also|äh+|uh+|hm+)\\b\\s*,?\\s*"));
    // Cleaned before the filler is cut, because the pattern is anchored at the start, and again
    // for what the cut exposes. "Okay. Remind me." leaves no wording and so makes no reminder.
    const QString text = cleanup(filler.replaceFirst(cleanup(*wording), QString()));
    if (text.isEmpty())
        return std::nullopt;

    ContextualDue due = contextualDueAt(normalized, now, locale, zone);
    static const Regex hourEarlier(
        QStringLiteral("(?i)\\b(?:an|one|1|eine)\\s+(?:hour|stunde)\\s+(?:earlier|fr(?:u|ü)her)\\b"));
    // Only a named time moves: "an hour earlier" than the default delay would be in the past.
    if (due.isExplicit && hourEarlier.matches(normalized))
        due.dueAt = due.dueAt.addingSeconds(-kHourEarlierSeconds);
    return ReminderIntent{text, due.dueAt, std::nullopt};
}

// Goes from the most exact reading to the least. The clock patterns must come first, since
// "tomorrow at 9" also contains the bare "tomorrow" and would lose its hour. isExplicit tells the
// caller whether the text named the time or the default filled it in.
ReminderIntentDetector::ContextualDue ReminderIntentDetector::contextualDueAt(const QString& normalized, Date now,
                                                                              const QLocale& locale,
                                                                              const QTimeZone& zone)
{
    // nextDayClockTime counts on this group order: hour, minute, then am/pm. "tomorrow at 9:30 pm"
    // gives 9, 30 and "pm".
    static const Regex englishClock(
        QStringLiteral("(?i)\\btomorrow\\s+at\\s+(\\d{1,2})(?::(\\d{2}))?\\s*(am|pm)?\\b"));
    static const Regex germanClock(QStringLiteral("(?i)\\bmorgen\\s+um\\s+(\\d{1,2})(?::(\\d{2}))?\\s*(?:uhr)?\\b"));

    if (auto due = nextDayClockTime(englishClock, 3, normalized, now, locale, zone))
        return {*due, true};
    if (auto due = nextDayClockTime(germanClock, 0, normalized, now, locale, zone))
        return {*due, true};

    const bool namesNextDay = normalized.contains(u"tomorrow") || normalized.contains(u"morgen") ||
                              normalized.contains(u"demain") || normalized.contains(u"manana") ||
                              normalized.contains(u"mañana");
    if (namesNextDay) {
        // A calendar day, not 86400 seconds: a day on which the clocks change has 23 or 25 hours.
        const Date tomorrow = nextCalendarDay(now, locale, zone);
        // nextCalendarDay gives `now` back only when the calendar could not add the day.
        return {tomorrow == now ? now.addingSeconds(kOneDaySeconds) : tomorrow, true};
    }
    // The false matters for "an hour earlier": 300 less 3600 seconds would be 55 minutes ago.
    return {now.addingSeconds(kReminderIntentDetectorContextualDefaultDelaySeconds), false};
}

// The first pattern that matches decides, so their order counts. The result is normalised text and
// may be empty after cleanup, which the caller checks apart from none.
std::optional<QString> ReminderIntentDetector::extractBodyFromCueSegment(const QString& text)
{
    const QString normalized = normalize(text);
    for (const Regex& pattern : cueSegmentPatterns()) {
        const std::optional<RegexMatch> match = pattern.firstMatch(normalized);
        if (match && match->hasGroup(1))
            return cleanup(match->captured(1));
    }
    return std::nullopt;
}

}  // namespace ploxen
