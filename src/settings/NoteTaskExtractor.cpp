/*
 * Turns free text into tasks with one pass over its lines: extract() cuts the text into
 * candidates, keeps those that hold an action verb or a readable day or time, strips the date
 * words and drops what is then too short or a repeat. Verbs and dates are looked up in a
 * lower-cased copy, while the task text is cut from the line as written. The helpers keep no state
 * besides constant tables and patterns, and the current time is passed in, so equal input gives
 * equal tasks.
 */
#include "settings/NoteTaskExtractor.h"

#include "platform/Regex.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace ploxen::NoteTaskExtractor {

namespace {

// extract() compares these with a lower-cased line, so an entry has to be lower case itself. An
// entry may hold a space, as "follow up" does.
const QStringList kActionVerbs = {
    QStringLiteral("call"),     QStringLiteral("email"),    QStringLiteral("send"),     QStringLiteral("buy"),
    QStringLiteral("book"),     QStringLiteral("review"),   QStringLiteral("finish"),   QStringLiteral("prepare"),
    QStringLiteral("schedule"), QStringLiteral("pay"),      QStringLiteral("write"),    QStringLiteral("message"),
    QStringLiteral("follow up"), QStringLiteral("check"),   QStringLiteral("submit"),   QStringLiteral("contact"),
    QStringLiteral("reach"),    QStringLiteral("share"),    QStringLiteral("update"),   QStringLiteral("anrufen"),
    QStringLiteral("mailen"),   QStringLiteral("senden"),   QStringLiteral("kaufen"),   QStringLiteral("buchen"),
    QStringLiteral("prüfen"),   QStringLiteral("beenden"),  QStringLiteral("vorbereiten"), QStringLiteral("planen"),
    QStringLiteral("bezahlen"), QStringLiteral("schreiben"), QStringLiteral("nachfassen"), QStringLiteral("checken"),
    QStringLiteral("melden"),   QStringLiteral("melde"),    QStringLiteral("meldet"),   QStringLiteral("mitteilen"),
};

// A verb alone scores 0.66, a day or time alone 0.48 + 0.2 = 0.68, and both together 0.66 + 0.2 =
// 0.86. The cap takes effect only if these values are raised.
constexpr double kVerbConfidence = 0.66;
constexpr double kDateOnlyConfidence = 0.48;
constexpr double kDueDateBonus = 0.2;
constexpr double kMaxConfidence = 0.95;
constexpr int kDefaultHour = 9;
// Longer lines holding " and " are read as two tasks.
constexpr qsizetype kSplitAtAndAbove = 42;

// Also closes the gaps that taskText() leaves where it cuts words out of the middle of a line.
QString collapsedAndTrimmed(const QString& text)
{
    static const Regex runs(QStringLiteral("\\s+"));
    return runs.replace(text, QStringLiteral(" ")).trimmed();
}

// List dashes, bullets and numbering at the start; at the end the same without the digits, so
// that a number or a clock time closing the line stays.
QString trimmedOfListMarks(const QString& text)
{
    static const QString leading = QStringLiteral("-•0123456789. ");
    static const QString trailing = QStringLiteral("-•. ");
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (leading.contains(text[start]) || text[start].isSpace()))
        ++start;
    // The bound on start matters for a line of nothing but marks: both ends meet and the result is
    // empty, which the caller drops. "2. Call Anna at 5." becomes "Call Anna at 5".
    while (end > start && (trailing.contains(text[end - 1]) || text[end - 1].isSpace()))
        --end;
    return text.mid(start, end - start);
}

// Bullets and semicolons count as line breaks. The length is measured after white space has been
// collapsed: "Call Anna and Ben" has 17 characters and stays one candidate, while a piece of more
// than 42 is cut at each " and " it holds.
QStringList splitIntoCandidates(const QString& text)
{
    QString marked = text;
    marked.replace(QStringLiteral("•"), QStringLiteral("\n"));
    marked.replace(QLatin1Char(';'), QLatin1Char('\n'));
    QStringList candidates;
    for (const QString& raw : marked.split(QLatin1Char('\n'))) {
        const QString piece = collapsedAndTrimmed(raw);
        const QStringList parts = piece.contains(QStringLiteral(" and ")) && piece.size() > kSplitAtAndAbove
                                      ? piece.split(QStringLiteral(" and "))
                                      : QStringList{piece};
        for (const QString& part : parts) {
            const QString candidate = trimmedOfListMarks(part);
            if (!candidate.isEmpty())
                candidates << candidate;
        }
    }
    return candidates;
}

// The decimal value of a group that took part in the match.
std::optional<int> intGroup(const RegexMatch& match, int group)
{
    if (!match.hasGroup(group))
        return std::nullopt;
    const QString digits = match.captured(group);
    // toInt() would turn text that is no number into 0, which reads as a valid hour; the check
    // makes it "no value" instead.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return digits.toInt();
}

// The defaults stand for 09:00, which parseDueDate() uses for a day named without a time. The
// values are not range-checked here.
struct ClockTime {
    int hour = kDefaultHour;
    int minute = 0;
};

// The patterns are tried in a fixed order and the first match decides, so a line yields at most
// one time. A bare "um 17" is not read as a time: it needs "uhr" or minutes.
std::optional<ClockTime> parseTime(const QString& lower)
{
    static const Regex meridiem(QStringLiteral("\\b(\\d{1,2})(?::(\\d{2}))?\\s?(am|pm)\\b"), Regex::CaseInsensitive);
    static const Regex uhr(QStringLiteral("\\bum\\s*(\\d{1,2})(?::(\\d{2}))?\\s*uhr\\b"), Regex::CaseInsensitive);
    static const Regex atClock(QStringLiteral("\\b(?:at|um)\\s*(\\d{1,2}):(\\d{2})\\b"), Regex::CaseInsensitive);
    if (const auto m = meridiem.firstMatch(lower)) {
        ClockTime time{intGroup(*m, 1).value_or(0), intGroup(*m, 2).value_or(0)};
        const QString half = m->captured(3).toLower();
        // Twelve is the special case of the 12-hour clock: "12 pm" stays 12 and "12 am" becomes 0,
        // while "5:30 pm" becomes 17:30.
        if (half == QStringLiteral("pm") && time.hour < 12)
            time.hour += 12;
        else if (half == QStringLiteral("am") && time.hour == 12)
            time.hour = 0;
        return time;
    }
    if (const auto m = uhr.firstMatch(lower))
        return ClockTime{intGroup(*m, 1).value_or(0), intGroup(*m, 2).value_or(0)};
    if (const auto m = atClock.firstMatch(lower))
        return ClockTime{intGroup(*m, 1).value_or(0), intGroup(*m, 2).value_or(0)};
    return std::nullopt;
}

// The flag lets extract() tell a time that was said from the filled-in 09:00, which the moment
// alone no longer shows.
struct DueDate {
    Date date;
    bool atDefaultHour = false;  // a day was named, but no time
};

std::optional<DueDate> parseDueDate(const QString& lower, const QDateTime& now)
{
    // The branches run from the farthest day to the nearest and the first hit wins, so a line with
    // both "heute" and "morgen" is dated tomorrow.
    std::optional<QDate> day;
    // "übermorgen" holds "morgen" but means the day after tomorrow.
    if (lower.contains(QStringLiteral("übermorgen")))
        day = now.date().addDays(2);
    else if (lower.contains(QStringLiteral("tomorrow")) || lower.contains(QStringLiteral("morgen")))
        day = now.date().addDays(1);
    else if (lower.contains(QStringLiteral("today")) || lower.contains(QStringLiteral("heute")))
        day = now.date();
    const std::optional<ClockTime> time = parseTime(lower);
    if (time && !day)
        day = now.date();
    if (!day)
        return std::nullopt;
    const ClockTime at = time.value_or(ClockTime{});
    // Hours and minutes are added as durations: "25:99" stays a valid moment instead of an
    // invalid clock time.
    const QDateTime midnight(*day, QTime(0, 0), now.timeZone());
    // "17:30" lies 63000 seconds after midnight; "25:99" gives 95940 seconds, which is 02:39 on
    // the following day.
    return DueDate{Date::fromDateTime(midnight).addingSeconds(at.hour * 3600.0 + at.minute * 60.0), !time.has_value()};
}

// The patterns with "at" or "um" run before the bare times, so the preposition leaves together
// with its time: "Call Anna tomorrow at 5 pm" becomes "Call Anna". The result may be empty.
QString taskText(const QString& line)
{
    static const QList<Regex> dateWords = {
        Regex(QStringLiteral("\\b(tomorrow|today|morgen|heute)\\b"), Regex::CaseInsensitive),
        Regex(QStringLiteral("\\b(at|um)\\s*\\d{1,2}(?::\\d{2})?\\s?(am|pm|uhr)?\\b"), Regex::CaseInsensitive),
        Regex(QStringLiteral("\\b\\d{1,2}(?::\\d{2})?\\s?(am|pm)\\b"), Regex::CaseInsensitive),
        Regex(QStringLiteral("\\b\\d{1,2}\\s*uhr\\b"), Regex::CaseInsensitive),
        Regex(QStringLiteral("\\b\\d{1,2}:\\d{2}\\b"), Regex::CaseInsensitive),
    };
    QString text = line;
    for (const Regex& pattern : dateWords)
        text = pattern.replace(text, QString());
    return collapsedAndTrimmed(text);
}

}  // namespace

QList<NoteTaskItem> extract(const QString& text, const QString& /*localeIdentifier*/, const QDateTime& now)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QList<NoteTaskItem> tasks;
    QStringList taken;
    for (const QString& line : splitIntoCandidates(trimmed)) {
        const QString lower = line.toLower();
        const bool hasVerb = std::any_of(kActionVerbs.begin(), kActionVerbs.end(), [&](const QString& verb) {
            return lower.startsWith(verb + QLatin1Char(' ')) || lower.contains(QLatin1Char(' ') + verb + QLatin1Char(' '));
        });
        const std::optional<DueDate> day = parseDueDate(lower, now);
        if (!hasVerb && !day)
            continue;
        const QString cleaned = taskText(line);
        // Measured after the date words are gone: "tomorrow at 5 pm" leaves nothing to do and
        // makes no task.
        if (cleaned.size() <= 3)
            continue;
        const QString key = cleaned.toLower();
        // Repeats are judged without their dates, so "Call Anna today" followed by "Call Anna
        // tomorrow" gives one task, with the first line's due date.
        if (taken.contains(key))
            continue;
        taken << key;
        const double confidence = std::min(kMaxConfidence, (hasVerb ? kVerbConfidence : kDateOnlyConfidence) + (day ? kDueDateBonus : 0.0));
        // "heute" said after the default hour names no moment still to come: the task keeps its
        // day as a cue but gets no due time, so nothing alarms the moment it is captured.
        std::optional<Date> due;
        if (day && !(day->atDefaultHour && day->date < Date::fromDateTime(now)))
            due = day->date;
        tasks << NoteTaskItem{.text = cleaned, .dueAt = due, .confidence = confidence};
    }
    return tasks;
}

}  // namespace ploxen::NoteTaskExtractor
