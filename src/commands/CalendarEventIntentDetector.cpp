#include "commands/CalendarEventIntentDetector.h"

#include "commands/CalendarCommandTable.h"

#include "commands/ReminderIntentDetector.h"
#include "commands/ReminderSpokenTimes.h"
#include "commands/SpokenDuration.h"
#include "platform/Regex.h"
#include "records/SpokenApplicationNames.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/TextTools.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace ploxen::CalendarEventIntentDetector {

namespace {

// A request is a sentence or two; a longer text is dictation, not a request.
constexpr qsizetype kLongestRequest = 600;
// Nothing past ten years is anyone's plan, and no event lasts longer than a year.
constexpr double kFarthestStartSeconds = 10 * 366.0 * 24 * 3600;
constexpr double kLongestEventSeconds = 366.0 * 24 * 3600;

// "my calendar", "the calendar", "our family calendar", "calendar"; and the diary that British
// speakers keep their appointments in, where the verb cannot mean writing a journal.
#define PLOXEN_CALENDAR "(?:(?:my|the|our)\\s+)?(?:[\\p{L}\\d'\u2019-]+\\s+)?calendar"
#define PLOXEN_DIARY "(?:(?:my|the|our)\\s+)?(?:[\\p{L}\\d'\u2019-]+\\s+)?(?:calendar|diary)"
#define PLOXEN_INTO "(?:to|in|into|on|onto)"
// How such a request asks for it: "I need", "I'd like", "we want to put", "can I get", "add",
// "put", "make me", "stick".
#define PLOXEN_PUTTING "(?:add|put|make|create|set|set\\s+up|pop|stick|write|save|enter|get|pencil)(?:\\s+(?:me|us))?"
#define PLOXEN_ASKING                                                                                                           \
    "(?:(?:i|we)\\s*(?:'d|\u2019d|\\s+would)?\\s+(?:need|want|like|love)(?:\\s+(?:you\\s+)?to\\s+" PLOXEN_PUTTING ")?|"             \
    "(?:can|could|may)\\s+(?:i|we)\\s+(?:get|have)|" PLOXEN_PUTTING ")"
// A question about what the calendar holds, asked where a request's words would start.
#define PLOXEN_ASKED "(?:what|which|when|where|who|why|how|do|does|did|is|are|am|any|anything|have|has|can|could|will|would)\\b"
// An entry named with what it is for before its noun ("dentist appointment", "flu jab reminder",
// "school governors meeting"): one to three words that are no question's, no request's and point
// at no entry already there ("next", "last"), then the noun. An appointment, a meeting or a booking keeps its
// noun, which is part of what the event is called (group A); a reminder, an entry or an event is
// only the kind of entry asked for, and its noun goes (group B). A diary takes no entry or item,
// which may be a journal's.
#define PLOXEN_NAMER                                                                                                     \
    "(?!" PLOXEN_ASKED "|(?:next|last|first|other|same|every|each|no|all|some|this|that|these|those|i|we|you|me|us|it|please|"   \
    "add|put|make|create|set|pop|stick|write|save|enter|get|pencil|mark|schedule|book|arrange|organi[sz]e|need|want|like)\\b)"   \
    "[\\p{L}\\d'\u2019-]+"
// The start of an event called whatever it is called: no question, no word that points at an
// entry already there ("next", "this"), no speaker; and no verb that acts on something named
// after it ("cancel the dentist appointment", "move my lesson", "remind me of ..."), which a name
// ("check-up at the surgery", "show at the Apollo", "shift at the hospital") is not followed by.
#define PLOXEN_NEW_NAME_START                                                                                            \
    "(?!" PLOXEN_ASKED "|(?:next|last|first|other|same|every|each|no|all|some|this|that|these|those|i|we|you|me|us|it|please|"   \
    "need|want|like)\\b)"                                                                                                  \
    "(?!(?:cancel|move|delete|remove|drop|clear|reschedule|change|shift|push|postpone|bring|check|show|find|open|tell|remind|"  \
    "e-?mail|text|send|share|forward|copy|print|read|summari[sz]e|export|sync|edit|rename|update|keep)\\s+"                    \
    "(?:the|my|our|your|his|her|their|a|an|me|us|it|this|that|these|those|all|every|everything)\\b)"
// A character of the sentence the request is: a mark that ends a sentence, or a ", so" after a
// statement, begins another ("My computer is a mess today. ..."); a short capitalised word's
// full stop ("Mrs.", "Dr.", "St.") ends none.
#define PLOXEN_IN_ONE_SENTENCE "(?:(?-i:(?<=\\b\\p{Lu}\\p{Ll}{0,2}))\\.|(?![.!?;]\\s|,\\s*(?:and\\s+)?so\\s).)"
#define PLOXEN_NAMED_ENTRY(kinds)                                                                                              \
    "(?:((?:" PLOXEN_NAMER "\\s+){1,3}(?:appointment|meeting|booking|reservation))|((?:" PLOXEN_NAMER "\\s+){0,2}" PLOXEN_NAMER \
    ")\\s+" kinds ")"

struct RequestForm {
    Regex pattern;
    // The groups that hold the event's words, in order.
    std::array<int, 5> groups;
    // A request said without a verb ("reminder in my calendar for ...", "calendar entry for ...")
    // is one when it says when: a note in a diary with no time may be a journal's.
    bool needsTime = false;
    // The words after the calendar (the last group) say nothing but when: what follows a
    // calendar named in a sentence that asks for no entry ("... in my calendar is on Friday")
    // is no time of a new one.
    bool onlyWhenAfter = false;
};

constexpr auto kForm = Regex::CaseInsensitive | Regex::DotMatchesLineSeparators;

const std::array<RequestForm, 4>& requestForms()
{
    static const std::array<RequestForm, 4> forms{{
        // "I need a dentist appointment in my calendar on ...", "can I get a flu jab reminder in my
        // diary ...": the entry asked for named by what it is for, which is the event's, with the
        // words after the calendar.
        {Regex(QStringLiteral("^" PLOXEN_ASKING "\\s+(?:(?:a|an|one)\\s+)?(?:new\\s+|quick\\s+)?(?:"
                              PLOXEN_NAMED_ENTRY("(?:reminder|entry|event|item)") "\\s+(?:for\\s+(?:me|us)\\s+)?" PLOXEN_INTO "\\s+" PLOXEN_CALENDAR "|"
                              PLOXEN_NAMED_ENTRY("(?:reminder|event)") "\\s+(?:for\\s+(?:me|us)\\s+)?" PLOXEN_INTO "\\s+" PLOXEN_DIARY
                              ")\\b(?:\\s+please)?[\\s:,.;!-]*(.+)$"),
               kForm),
         {1, 2, 3, 4, 5},
         true},
        // "dentist appointment in my diary on the 19th at 2:30 pm", "flu jab reminder in the calendar
        // ...": the same with what the entry is for said before its noun.
        {Regex(QStringLiteral("^(?:(?:a|an|one|my|our|the)\\s+)?(?:new\\s+|quick\\s+)?(?:"
                              PLOXEN_NAMED_ENTRY("(?:reminder|entry|event|item)") "\\s+(?:for\\s+(?:me|us)\\s+)?" PLOXEN_INTO "\\s+" PLOXEN_CALENDAR "|"
                              PLOXEN_NAMED_ENTRY("(?:reminder|event)") "\\s+(?:for\\s+(?:me|us)\\s+)?" PLOXEN_INTO "\\s+" PLOXEN_DIARY
                              ")\\b(?:\\s+please)?[\\s:,.;!-]*(?![\\s:,.;!-]*" PLOXEN_ASKED ")(.+)$"),
               kForm),
         {1, 2, 3, 4, 5},
         true},
        // "schedule ...", "schedule me ...": an event, unless it is a reminder, a timer or
        // something to send later, or the words ask about a schedule ("schedule of the games").
        {Regex(QStringLiteral("^schedule\\s+(?:(?:me|us)\\s+)?(?!(?:(?:a|an|the|my|me|this|that)\\s+)?(?:new\\s+)?"
                              "(?:reminders?|timers?|alarms?|e-?mails?|mails?|messages?|texts?|sms|posts?|tweets?|backups?|"
                              "downloads?|updates?|sends?|shutdown|restart)\\b)(?!(?:of|for|is|was|has|looks|seems)\\b)(?:in\\s+)?(.+)$"),
               kForm),
         {1, 0, 0, 0, 0}},
        // "piano lesson with Mrs Clark in my calendar on Monday at 4 pm", "the boiler service visit
        // in my diary on Tuesday at 10", "I'd like a table at Luigi's in my diary on Saturday at 8":
        // the event called whatever it is called, with whatever follows its name, put in the
        // calendar at a time said after it or before it.
        {Regex(QStringLiteral("^(?:" PLOXEN_ASKING "\\s+)?(?=(?:(?:a|an|one|the|my|our)\\s+)?+" PLOXEN_NEW_NAME_START
                              ")(\\S" PLOXEN_IN_ONE_SENTENCE "*?)\\s+(?:for\\s+(?:me|us)\\s+)?(?:in|into|to|onto)\\s+" PLOXEN_DIARY
                              "\\b(?:\\s+please)?[\\s:,.;!-]*(.*)$"),
               kForm),
         {1, 2, 0, 0, 0},
         true,
         true},
    }};
    return forms;
}

QString collapsed(const QString& text)
{
    return text.simplified();
}

// Whether the words name a time and nothing else ("on Monday at 4 pm", "tomorrow morning"), or
// are none.
bool saysOnlyWhen(const QString& words)
{
    QString body = ReminderIntentDetector::withCorrectedTimes(ReminderIntentDetector::normalize(collapsed(words)));
    reminderSpokenTimes::takeTimes(body);
    return reminderSpokenTimes::cleanedWording(body).isEmpty();
}

// The event's words of a request, and whether they must say when; none when the text asks for no
// event.
struct EventWords {
    QString words;
    bool needsTime = false;
};

// `bare`: the command without the padding it was said with, where an event named with no request
// word around it may stand; in the words as said, the padding ("er, what is ...") would be read as
// the event's name.
std::optional<EventWords> eventWordsOf(const QString& command, bool bare)
{
    for (const RequestForm& form : requestForms()) {
        if (form.onlyWhenAfter && !bare)
            continue;
        const std::optional<RegexMatch> match = form.pattern.firstMatch(command);
        if (!match)
            continue;
        QStringList parts;
        for (const int group : form.groups) {
            if (group > 0 && match->hasGroup(group))
                parts << match->captured(group);
        }
        if (form.onlyWhenAfter && !parts.isEmpty() && !saysOnlyWhen(parts.constLast()))
            continue;
        QString words = collapsed(parts.join(QLatin1Char(' ')));
        // "schedule lunch in my calendar for Friday": the calendar named inside the words is no
        // part of the event.
        static const Regex named(QStringLiteral("(?:^|\\s+)" PLOXEN_INTO "\\s+(?:my|the|our)\\s+(?:[\\p{L}\\d'\u2019-]+\\s+)?(?:calendar|diary)\\b"),
                                 Regex::CaseInsensitive);
        words = collapsed(named.replace(words, QStringLiteral(" ")));
        return EventWords{words, form.needsTime};
    }
    return std::nullopt;
}

// As `eventWordsOf`, also after a statement of the speaker's before the request, ended by a full
// stop or a ", so" ("I keep losing things, so I need a reminder in my calendar: ..."): the
// statement is no part of the event. A preamble is a sentence or two.
std::optional<EventWords> eventWords(const QString& command, bool bare = true)
{
    if (std::optional<EventWords> words = eventWordsOf(command, bare))
        return words;
    static const Regex ends(QStringLiteral("[.!?;]\\s+|,\\s*(?:and\\s+)?so\\s+|\\s+(?:and\\s+)?so\\s+"), Regex::CaseInsensitive);
    int tried = 0;
    for (const RegexMatch& end : ends.allMatches(command)) {
        if (++tried > 4 || TextTools::words(command.left(end.start())).size() > 14)
            break;
        if (std::optional<EventWords> words = eventWordsOf(command.mid(end.end()), bare))
            return words;
    }
    return std::nullopt;
}

#undef PLOXEN_CALENDAR
#undef PLOXEN_DIARY
#undef PLOXEN_INTO
#undef PLOXEN_ASKING
#undef PLOXEN_PUTTING
#undef PLOXEN_ASKED
#undef PLOXEN_NAMER
#undef PLOXEN_NEW_NAME_START
#undef PLOXEN_IN_ONE_SENTENCE
#undef PLOXEN_NAMED_ENTRY

// The words of `wording` (normalised, lower case) as `original` says them: each is the next word
// of the original whose normalised form it is ("anna" is "Anna", "2" is "two"); a word the original
// does not hold alone stays as it is. Single blanks between them.
QString inTheUsersWords(const QString& wording, const QString& original)
{
    struct Said {
        QString normalized;
        QString word;
    };
    QList<Said> said;
    for (const QString& token : original.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList pieces = ReminderIntentDetector::normalize(token).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pieces.size() == 1)
            said.append({pieces.first(), token});
        else
            for (const QString& piece : pieces)
                said.append({piece, piece});
    }
    QStringList out;
    qsizetype next = 0;
    for (const QString& word : wording.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        qsizetype at = next;
        while (at < said.size() && said[at].normalized != word)
            ++at;
        if (at == said.size()) {
            out << word;
            continue;
        }
        out << said[at].word;
        next = at + 1;
    }
    return ReminderIntentDetector::cleanup(out.join(QLatin1Char(' ')));
}

// "a meeting with Bob" is called "meeting with Bob"; "an event called Dentist" "Dentist"; quotes
// around the title go.
QString bareTitle(QString title)
{
    static const Regex opening(QStringLiteral("^(?:(?:a|an)\\s+(?=\\S))?(?:(?:called|named|titled)\\s+)?"), Regex::CaseInsensitive);
    static const Regex quotes(QStringLiteral("^[\"'\u201C\u2018\u00AB]+|[\"'\u201D\u2019\u00BB]+$"));
    // "my dentist appointment is on Friday": the verb before the time was the sentence's.
    static const Regex linking(QStringLiteral("\\s+(?:is|are|was|were|will\\s+be)$"), Regex::CaseInsensitive);
    for (QString previous; previous != title;) {
        previous = title;
        title = ReminderIntentDetector::cleanup(linking.replace(quotes.replace(opening.replace(title, QString()), QString()), QString()));
    }
    return title;
}

}  // namespace

namespace {

// The words of `withTimes` that `wording` does not hold, in order: the time phrases cut out of it.
QString cutWords(const QString& withTimes, const QString& wording)
{
    const QStringList kept = wording.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList cut;
    qsizetype next = 0;
    for (const QString& word : withTimes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (next < kept.size() && kept[next] == word)
            ++next;
        else
            cut << word;
    }
    return cut.join(QLatin1Char(' '));
}

// A day of the week in `zone`.
int weekdayOf(Date date, const QTimeZone& zone)
{
    return date.toDateTime().toTimeZone(zone).date().dayOfWeek();
}

// The first moment a repeat on `weekday` falls on: the weekday's time said (a bare hour one of
// the working day, as on any named day), or the time of day of now; today counts while it is
// still ahead.
reminderSpokenTimes::Moment firstOnWeekday(reminderSpokenTimes::Found found, int weekday, Date now, const QTimeZone& zone)
{
    using namespace reminderSpokenTimes;
    found.day = DayKind::weekday;
    found.weekday = weekday;
    Moment moment = momentOf(found, now, zone);
    if (!moment.at)
        return moment;
    const QDateTime coming = moment.at->toDateTime().toTimeZone(zone);
    const QDateTime today(coming.date().addDays(-7), coming.time(), zone);
    if (today.isValid() && Date::fromDateTime(today).secondsSince(now) > 0)
        moment.at = Date::fromDateTime(today);
    return moment;
}

}  // namespace

CalendarEventIntent readEvent(const QString& words, Date now, const QTimeZone& zone)
{
    using namespace reminderSpokenTimes;
    CalendarEventIntent intent;
    intent.words = collapsed(words);
    if (intent.words.size() > kLongestRequest)
        return intent;
    QString body = ReminderIntentDetector::withCorrectedTimes(ReminderIntentDetector::normalize(intent.words));

    // "for 30 minutes", "for an hour": the event's length, not a delay.
    static const Regex length(QStringLiteral("\\bfor\\s+(") + SpokenDuration::pattern() + QStringLiteral(")(?![\\w:])"));
    if (const std::optional<RegexMatch> said = length.firstMatch(body)) {
        const std::optional<double> seconds = SpokenDuration::seconds(said->captured(1));
        if (seconds && *seconds > 0 && *seconds <= kLongestEventSeconds)
            intent.durationMinutes = static_cast<qint64>(std::ceil(*seconds / 60.0));
        body = body.left(said->start()) + QStringLiteral(" ") + body.mid(said->end());
    }

    // "every Monday", "daily": read as the reminders read a repeat, and no part of the title.
    const std::optional<Repeat> repeat = repeatIn(body);
    QString repeatSaid;
    if (repeat) {
        repeatSaid = collapsed(body.mid(repeat->start, repeat->end - repeat->start));
        body = body.left(repeat->start) + QStringLiteral(" ") + body.mid(repeat->end);
    }
    const QString withTimes = collapsed(body);

    Found found = takeTimes(body);
    const QString wording = cleanedWording(body);
    intent.title = bareTitle(inTheUsersWords(wording, intent.words));
    if (repeat) {
        const QString users = inTheUsersWords(repeatSaid, intent.words);
        if (repeat->unkept) {
            intent.unofferedRepeat = users;
            return intent;
        }
        intent.repeat = users;
    }
    if (found.unread) {
        intent.unreadTime = found.unread;
        return intent;
    }
    if (const std::optional<QString> left = leftoverTimeWords(wording)) {
        intent.unreadTime = left;
        return intent;
    }
    if (repeat && found.part == PartOfDay::none)
        found.part = repeat->part;
    Moment moment;
    if (repeat && repeat->weekday != 0) {
        if (found.relativeSeconds || found.day != DayKind::none) {
            // "every Monday in 3 hours" said on a Wednesday names no one moment.
            moment = momentOf(found, now, zone);
            if (moment.at && weekdayOf(*moment.at, zone) != repeat->weekday)
                moment = Moment{std::nullopt, collapsed(repeatSaid + QLatin1Char(' ') + cutWords(withTimes, wording))};
        } else {
            moment = firstOnWeekday(found, repeat->weekday, now, zone);
        }
    } else {
        if (!namesTime(found))
            return intent;
        moment = momentOf(found, now, zone);
    }
    if (moment.at && std::abs(moment.at->secondsSince(now)) <= kFarthestStartSeconds)
        intent.start = moment.at;
    else if (moment.passed)
        intent.passedStart = moment.passed;
    else
        intent.unreadTime = moment.at ? intent.words : moment.unread;
    return intent;
}

namespace {

// "ein Treffen mit Anna" is called "Treffen mit Anna"; quotes around the title go.
QString bareGermanTitle(QString title)
{
    static const Regex opening(QStringLiteral("^(?:(?:ein|eine|einen|einem|einer)\\s+(?=\\S))?(?:(?:namens|mit\\s+dem\\s+titel)\\s+)?"),
                               Regex::CaseInsensitive);
    static const Regex quotes(QStringLiteral("^[\"'\u201C\u201E\u2018\u00AB]+|[\"'\u201D\u201C\u2019\u00BB]+$"));
    // "der Zahnarzttermin ist am Freitag": the verb before the time was the sentence's.
    static const Regex linking(QStringLiteral("\\s+(?:ist|sind|war|waren)$"), Regex::CaseInsensitive);
    for (QString previous; previous != title;) {
        previous = title;
        title = ReminderIntentDetector::cleanup(linking.replace(quotes.replace(opening.replace(title, QString()), QString()), QString()));
    }
    return title;
}

// The event's own words said in German ("für Freitag um drei ein Treffen mit Anna"): its time as
// the German reminders read one, its length ("für eine Stunde", "eine Stunde lang"), the rest its
// title. A repeat ("jeden Montag") is time words no single event reads: told as unread.
CalendarEventIntent readGermanEvent(const QString& words, Date now, const QTimeZone& zone)
{
    using namespace reminderSpokenTimes;
    CalendarEventIntent intent;
    intent.words = collapsed(words);
    if (intent.words.size() > kLongestRequest)
        return intent;
    QString body = SpokenDuration::withGermanNumbers(ReminderIntentDetector::normalize(intent.words));
    static const Regex length(QStringLiteral("\\b(?:für|fur)\\s+(") + SpokenDuration::germanPattern() + QStringLiteral(")(?![\\w:])|\\b(")
                              + SpokenDuration::germanPattern() + QStringLiteral(")\\s+lang\\b"));
    if (const std::optional<RegexMatch> said = length.firstMatch(body)) {
        const std::optional<double> seconds = SpokenDuration::germanSeconds(said->captured(said->hasGroup(1) ? 1 : 2));
        if (seconds && *seconds > 0 && *seconds <= kLongestEventSeconds) {
            intent.durationMinutes = static_cast<qint64>(std::ceil(*seconds / 60.0));
            body = body.left(said->start()) + QStringLiteral(" ") + body.mid(said->end());
        }
    }
    const QString withTimes = collapsed(body);
    const Found found = takeGermanTimes(body);
    const QString wording = cleanedGermanWording(body);
    intent.title = bareGermanTitle(inTheUsersWords(wording, intent.words));
    if (found.unread) {
        intent.unreadTime = found.unread;
        return intent;
    }
    if (const std::optional<QString> left = leftoverGermanTimeWords(wording)) {
        intent.unreadTime = left;
        return intent;
    }
    if (!namesTime(found))
        return intent;
    const Moment moment = momentOf(found, now, zone);
    if (moment.at && std::abs(moment.at->secondsSince(now)) <= kFarthestStartSeconds)
        intent.start = moment.at;
    else if (moment.passed)
        intent.passedStart = moment.passed;
    else
        intent.unreadTime = moment.at ? intent.words : moment.unread.value_or(cutWords(withTimes, wording));
    return intent;
}

// The request without its padding and greeting ("hey Ploxen, could you ... please").
QString bareRequest(const QString& text)
{
    static const Regex greeting(QStringLiteral("^\\s*(?:(?:hey|hi|hello|ok|okay|please|") + SpokenApplicationNames::pattern()
                                    + QStringLiteral(")\\b[\\s,!.:-]*)+"),
                                Regex::CaseInsensitive);
    return collapsed(greeting.replace(CommandPaddingNormalizer::commandText(text), QString()));
}

// Words that name only the kind of entry asked for ("a reminder", "an event"), not what it is.
bool namesOnlyAnEntry(const QString& words)
{
    static const Regex entry(QStringLiteral("^(?:(?:a|an|one|the|my)\\s+)?(?:new\\s+|quick\\s+)?"
                                            "(?:reminder|entry|event|appointment|item|note|something|anything)$"),
                             Regex::CaseInsensitive);
    return entry.matches(ReminderIntentDetector::cleanup(words));
}

// Words that point at what is selected rather than name an event: "this", "the selection".
bool pointsAtTheSelection(const QString& words)
{
    static const Regex selected(QStringLiteral("^(?:it|this|that|this\\s+(?:one|text|event|appointment|meeting)|the\\s+(?:selection|selected\\s+text|highlighted\\s+text|text)"
                                               "|what\\s+i\\s*(?:'ve|\u2019ve|have)?\\s+(?:selected|highlighted)"
                                               "|das|dies|dieses|diesen\\s+(?:text|termin)|die\\s+auswahl|den\\s+(?:markierten|ausgewählten)\\s+text"
                                               "|das\\s+(?:markierte|ausgewählte))(?:\\s+for\\s+(?:me|us)|\\s+für\\s+mich)?$"),
                                Regex::CaseInsensitive);
    return selected.matches(ReminderIntentDetector::cleanup(words));
}

}  // namespace

bool asksToAddTheSelection(const QString& text)
{
    if (text.size() > kLongestRequest)
        return false;
    if (const std::optional<CalendarCommandTable::Request> asked = CalendarCommandTable::request(bareRequest(text)))
        if (!asked->needsTime && pointsAtTheSelection(asked->words))
            return true;
    const std::optional<EventWords> words = eventWords(bareRequest(text));
    return words && !words->needsTime && pointsAtTheSelection(words->words);
}

namespace {

bool isAPronoun(const QString& title)
{
    static const Regex pronoun(QStringLiteral("^(?:it|that|this|them|those|these|one|es|das|dies|diese|diesen|ihn|sie)$"), Regex::CaseInsensitive);
    return pronoun.matches(title);
}

// The event the command grammar reads: none where it names nothing of its own ("put it in my
// calendar", "add this to my calendar") or, said with no verb, says no time.
std::optional<CalendarEventIntent> eventAsked(const CalendarCommandTable::Request& asked, Date now, const QTimeZone& zone)
{
    // "… tomorrow at noon for me, please": said to us, not of the event.
    static const Regex forMe(QStringLiteral("(?:[\\s,]+(?:for\\s+(?:me|us)|für\\s+(?:mich|uns)|please|thanks|thank\\s+you|bitte|danke)[\\s.!?]*)+$"),
                             Regex::CaseInsensitive);
    const QString words = forMe.replace(asked.words, QString());
    if (words.isEmpty() || namesOnlyAnEntry(words) || pointsAtTheSelection(words) || isAPronoun(ReminderIntentDetector::cleanup(words)))
        return std::nullopt;
    CalendarEventIntent intent = asked.language == CommandGrammar::Language::german ? readGermanEvent(words, now, zone) : readEvent(words, now, zone);
    if (asked.needsTime && !intent.start && !intent.unreadTime && !intent.repeat && !intent.unofferedRepeat && !intent.passedStart)
        return std::nullopt;
    if (isAPronoun(intent.title))
        return std::nullopt;
    // "a meeting with Anna" is called "meeting with Anna", "einen Termin beim Zahnarzt" "Termin
    // beim Zahnarzt"; "an appointment tomorrow at 9: dentist" is "dentist".
    static const Regex withWhom(QStringLiteral("^(?:with|at|for|about|mit|bei|beim|zum|zur|für|fur|über|uber|wegen)\\b"), Regex::CaseInsensitive);
    if (!asked.entryNoun.isEmpty() && (intent.title.isEmpty() || withWhom.firstMatch(intent.title)))
        intent.title = collapsed(asked.entryNoun + QLatin1Char(' ') + intent.title);
    if (intent.title.isEmpty()) {
        if (!intent.start && !intent.unreadTime)
            return std::nullopt;
        intent.title = ReminderIntentDetector::cleanup(intent.words);
    }
    return intent;
}

}  // namespace

std::optional<CalendarEventIntent> parse(const QString& text, Date now, const QTimeZone& zone)
{
    if (text.size() > kLongestRequest)
        return std::nullopt;
    // Asked for in any shape the command grammar reads, in English or German.
    const QString command = bareRequest(text);
    // Read bare, as every command is; the words as said where the padding taken off held the
    // request ("can I get a calendar event …" is no question of what something is).
    std::optional<CalendarCommandTable::Request> asked = CalendarCommandTable::request(command);
    if (!asked && command != collapsed(text))
        asked = CalendarCommandTable::request(collapsed(text));
    if (asked)
        if (std::optional<CalendarEventIntent> intent = eventAsked(*asked, now, zone))
            return intent;
    std::optional<EventWords> words = eventWords(command);
    if (!words || namesOnlyAnEntry(words->words)) {
        // What was taken off as padding may have held the event: "I keep losing things, so swimming
        // on Saturday at 11. Can you put a reminder in my calendar" reads, bare, as "put a reminder
        // in my calendar".
        const QString said = collapsed(text);
        std::optional<EventWords> whole = said == command ? std::nullopt : eventWords(said, false);
        words = whole && !namesOnlyAnEntry(whole->words) ? whole : std::nullopt;
    }
    // "add the selection to my calendar": the event is the selected text's, not these words'.
    if (!words || words->words.isEmpty() || pointsAtTheSelection(words->words))
        return std::nullopt;
    CalendarEventIntent intent = readEvent(words->words, now, zone);
    if (words->needsTime && !intent.start && !intent.unreadTime && !intent.repeat && !intent.unofferedRepeat)
        return std::nullopt;
    // "put it in my calendar": nothing to call the event.
    static const Regex pronoun(QStringLiteral("^(?:it|that|this|them|those|these|one)$"), Regex::CaseInsensitive);
    if (pronoun.matches(intent.title))
        return std::nullopt;
    if (intent.title.isEmpty()) {
        // A request that is nothing but a time ("create calendar task today") is called by it.
        if (!intent.start && !intent.unreadTime)
            return std::nullopt;
        intent.title = ReminderIntentDetector::cleanup(intent.words);
    }
    return intent;
}

namespace {

// The words around an adjustment that only ask for it: "actually", "make it", "change it to",
// "move it to", "... instead", "... please". Normalised text.
QString bareAdjustment(QString text)
{
    static const Regex leading(QStringLiteral(
        "^(?:actually|no|nope|oh|ok|okay|sorry|wait|hmm|um|uh|and|but|so|please|instead|rather|"
        "(?:can|could|would|will)\\s+you|let\\s*'?s|let\\s+us|i\\s+(?:mean|meant)|"
        "(?:make|change|move|push|shift|set|put|have|reschedule)\\s+(?:it|that|this|the\\s+(?:event|time|start))"
        "(?:\\s+(?:back|forward|up))?(?:\\s+(?:to|for|till|until))?|"
        "(?:change|move|push|shift|reschedule)\\s+(?:to|for)|do\\s+it|(?:it\\s+)?should\\s+be|it\\s+is|it\\s*'?s|"
        "the\\s+(?:time|start)\\s+is)\\b\\s*"));
    static const Regex trailing(QStringLiteral(
        "\\s*\\b(?:instead(?:\\s+of\\s+that)?|please|thanks|thank\\s+you|rather|then|actually|if\\s+possible)$"));
    for (QString previous; previous != text;) {
        previous = text;
        text = ReminderIntentDetector::cleanup(trailing.replace(leading.replace(text, QString()), QString()));
    }
    return text;
}

// "5 pm" as a clock the time parser takes for the moment it names: the hour on a twelve-hour clock
// with its half of the day.
reminderSpokenTimes::SpokenClock clockOf(const QTime& time)
{
    using reminderSpokenTimes::Meridiem;
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return {hour, time.minute(), time.hour() < 12 ? Meridiem::am : Meridiem::pm};
}

}  // namespace

std::optional<CalendarEventAdjustment> readAdjustment(const QString& adjustment, std::optional<Date> currentStart, Date now,
                                                      const QTimeZone& givenZone)
{
    using namespace reminderSpokenTimes;
    const QString said = collapsed(adjustment);
    if (said.isEmpty() || said.size() > kLongestRequest)
        return std::nullopt;
    const QTimeZone zone = givenZone.isValid() ? givenZone : QTimeZone::systemTimeZone();

    // "call it Team sync", "rename it to Budget review": the new title, in the user's words.
    static const Regex renamed(QStringLiteral("^(?:(?:actually|no|oh|ok|okay|please|and|so)[\\s,]+)*(?:(?:can|could|would)\\s+you\\s+)?"
                                              "(?:please\\s+)?(?:call\\s+it|name\\s+it|title\\s+it|rename\\s+it(?:\\s+to)?|"
                                              "change\\s+the\\s+(?:title|name)\\s+to|(?:the\\s+)?(?:title|name)\\s+(?:is|should\\s+be)|"
                                              "(?:title|name)\\s*:)\\s*(.+?)[\\s.!]*(?:,?\\s*please[\\s.!]*)?$"),
                               Regex::CaseInsensitive);
    if (const std::optional<RegexMatch> match = renamed.firstMatch(said)) {
        const QString title = bareTitle(match->captured(1));
        if (title.isEmpty())
            return std::nullopt;
        return CalendarEventAdjustment{.title = title};
    }

    QString body = bareAdjustment(ReminderIntentDetector::withCorrectedTimes(ReminderIntentDetector::normalize(said)));
    CalendarEventAdjustment changed;
    // "for 30 minutes", "make it 45 minutes long": the event's new length.
    static const Regex length(QStringLiteral("(?:^|\\s)for\\s+(") + SpokenDuration::pattern() + QStringLiteral(")(?:\\s+long)?$"));
    static const Regex lasting(QStringLiteral("^(") + SpokenDuration::pattern() + QStringLiteral(")\\s+long$"));
    std::optional<RegexMatch> lengthSaid = length.firstMatch(body);
    if (!lengthSaid)
        lengthSaid = lasting.firstMatch(body);
    if (lengthSaid) {
        const std::optional<double> seconds = SpokenDuration::seconds(lengthSaid->captured(1));
        if (!seconds || *seconds <= 0 || *seconds > kLongestEventSeconds)
            return std::nullopt;
        changed.durationMinutes = static_cast<qint64>(std::ceil(*seconds / 60.0));
        body = body.left(lengthSaid->start());
    }
    // "an hour later", "30 minutes earlier": the event moves by that much.
    static const Regex shift(QStringLiteral("^(") + SpokenDuration::pattern() + QStringLiteral(")\\s+(later|earlier|sooner)$"));
    if (const std::optional<RegexMatch> m = shift.firstMatch(ReminderIntentDetector::cleanup(body))) {
        const std::optional<double> seconds = SpokenDuration::seconds(m->captured(1));
        if (!currentStart || !seconds || *seconds <= 0 || *seconds > kFarthestStartSeconds)
            return std::nullopt;
        const Date moved = currentStart->addingSeconds(m->captured(2) == u"later" ? *seconds : -*seconds);
        if (moved.secondsSince(now) <= 0)
            return std::nullopt;
        changed.start = moved;
        return changed;
    }

    Found found = takeTimes(body);
    if (!cleanedWording(body).isEmpty() || found.unread)
        return std::nullopt;
    if (!namesTime(found))
        return changed.durationMinutes ? std::optional(changed) : std::nullopt;

    const std::optional<QDateTime> current = currentStart ? std::optional(currentStart->toDateTime().toTimeZone(zone)) : std::nullopt;
    const bool namesDay = found.day != DayKind::none || found.relativeSeconds;
    const bool namesClock = found.clock || found.part != PartOfDay::none;
    std::optional<QDate> keptDay;
    if (current && !namesDay && namesClock) {
        // "at 5 pm": on the event's own day.
        keptDay = current->date();
        found.day = DayKind::date;
        found.dayOfMonth = keptDay->day();
        found.month = keptDay->month();
    } else if (current && namesDay && !namesClock && !found.relativeSeconds) {
        // "on Friday": at the event's own time.
        found.clock = clockOf(current->time());
    }
    const Moment moment = momentOf(found, now, zone);
    if (!moment.at || moment.at->secondsSince(now) <= 0 || moment.at->secondsSince(now) > kFarthestStartSeconds)
        return std::nullopt;
    // A time already past on the event's day is no time of that day.
    if (keptDay && moment.at->toDateTime().toTimeZone(zone).date() != *keptDay)
        return std::nullopt;
    changed.start = moment.at;
    return changed;
}

}  // namespace ploxen::CalendarEventIntentDetector
