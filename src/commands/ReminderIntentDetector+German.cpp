// The German time stage of the reminder parser: the everyday ways German speakers give a day and a
// time ("am Freitag um 10 Uhr", "heute um 15 Uhr", "um drei Uhr", "morgen früh", "übermorgen um
// halb 9", "nächsten Dienstag", "am 19. März", "in einer halben Stunde") and a repeat ("jeden
// Montag um 8", "dienstags", "jeden Tag um 9 Uhr", "jeden Abend"), after the plain request for a
// reminder ("erinnere mich ...", "stell eine Erinnerung ...", "Erinnerung ..."), which every other
// shape of asking for one is read as (ReminderCommandTable). The time phrases leave the
// reminder's wording; the moment they name is read as the English stage reads its own.

#include "commands/ReminderIntentDetector.h"

#include "commands/ReminderSpokenTimes.h"
#include "commands/SpokenDuration.h"
#include "platform/Regex.h"
#include "text/SpokenNumberParser.h"

#include <QStringList>

#include <array>

namespace ploxen {

namespace reminderSpokenTimes {

namespace {

// The weekdays and the parts of a day, as groups.
#define PLOXEN_DE_WEEKDAY "(montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)"
#define PLOXEN_DE_PART "(früh|fruh|morgen|vormittag|mittag|nachmittag|abend|nacht)"
// A day said as part of the wording, not as the reminder's time: "das Meeting von morgen", "die
// Liste vom Montag", "seit heute".
#define PLOXEN_DE_NOT_OF "(?<!von\\s)(?<!vom\\s)(?<!seit\\s)(?<!bis\\s)"
// A weekday or a day of a repeat, which the series reads.
#define PLOXEN_DE_NOT_REPEATED "(?<!jeden\\s)(?<!jede\\s)(?<!jedem\\s)(?<!zweiten\\s)(?<!immer\\s)(?<!immer\\sam\\s)"

int germanWeekdayNumber(const QString& word)
{
    static const QStringList days = QStringLiteral("montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag").split(u'|');
    return static_cast<int>(days.indexOf(word)) + 1;
}

// "früh", "morgens", "vormittags" are the morning; "mittag" is no part but noon, which the caller
// reads as a clock time.
PartOfDay germanPartNamed(QString word)
{
    if (word.endsWith(u's') && word != u"früh")
        word.chop(1);
    if (word == u"früh" || word == u"fruh" || word == u"morgen" || word == u"vormittag")
        return PartOfDay::morning;
    if (word == u"nachmittag")
        return PartOfDay::afternoon;
    if (word == u"abend")
        return PartOfDay::evening;
    if (word == u"nacht")
        return PartOfDay::night;
    return PartOfDay::none;
}

bool namesNoon(const QString& word)
{
    return word == u"mittag" || word == u"mittags";
}

// 19 for "19", "neunzehnten" or "19ten"; 0 for no day of a month.
int germanDayOfMonth(const QString& said)
{
    static const Regex numbered(QStringLiteral("^(\\d{1,2})(?:ten|sten|te|ste|ter|ster|tem|stem)?$"));
    static const Regex inflection(QStringLiteral("(?:en|er|em|es|e)$"));
    // The ordinals not made of their number and "t" or "st".
    static const std::array<std::pair<const char16_t*, int>, 5> irregular{{
        {u"erst", 1}, {u"dritt", 3}, {u"sechst", 6}, {u"siebt", 7}, {u"siebent", 7},
    }};
    int day = 0;
    if (const std::optional<RegexMatch> m = numbered.firstMatch(said)) {
        day = m->captured(1).toInt();
    } else {
        // "neunzehnten" is "neunzehn" and "t", "zwanzigsten" "zwanzig" and "st", "achten" "acht".
        const QString stem = inflection.replace(SpokenNumberParser::normalizedPhrase(said), QString());
        for (const auto& [word, value] : irregular) {
            if (stem == QString::fromUtf16(word))
                day = value;
        }
        for (const QString& number : {stem, stem.endsWith(QStringLiteral("st")) ? stem.chopped(2) : QString(),
                                      stem.endsWith(u't') ? stem.chopped(1) : QString()}) {
            if (day == 0 && !number.isEmpty())
                day = static_cast<int>(SpokenNumberParser::germanNumberValue(number).value_or(0));
        }
    }
    return day >= 1 && day <= 31 ? day : 0;
}

int germanMonthNumber(const QString& word)
{
    static const QStringList months = QStringLiteral("jan|feb|mär|apr|mai|jun|jul|aug|sep|okt|nov|dez").split(u'|');
    if (word.startsWith(QStringLiteral("mae")))
        return 3;
    return static_cast<int>(months.indexOf(word.left(3))) + 1;
}

// Cuts the first match of `pattern` out of `body` (a space stands where it was) and returns it.
std::optional<RegexMatch> takeGerman(const Regex& pattern, QString& body)
{
    std::optional<RegexMatch> match = pattern.firstMatch(body);
    if (!match)
        return std::nullopt;
    const RegexMatch found = *match;
    body = body.left(found.start()) + QStringLiteral(" ") + body.mid(found.end());
    return found;
}

}  // namespace

Found takeGermanTimes(QString& body)
{
    Found found;
    const QString length = SpokenDuration::germanPattern();
    static const Regex relativeIn(QStringLiteral("\\b(?:in|nach)\\s+(") + length + QStringLiteral(")"));

    static const Regex afterTomorrow(QStringLiteral("\\b" PLOXEN_DE_NOT_OF "(?:übermorgen|uebermorgen)(?:\\s*" PLOXEN_DE_PART ")?\\b"));
    static const Regex weekday(QStringLiteral("\\b" PLOXEN_DE_NOT_OF PLOXEN_DE_NOT_REPEATED
                                              "(?:(?:am|an\\s+dem|diesen|diesem|nächsten|nächste|nächstem|naechsten|naechste|kommenden|"
                                              "kommende|am\\s+kommenden|am\\s+nächsten|am\\s+naechsten|am\\s+diesem)\\s+)?" PLOXEN_DE_WEEKDAY
                                              "(?:\\s*" PLOXEN_DE_PART ")?\\b"));
    // "nächste Woche (am) Mittwoch", "(am) Mittwoch (in der) nächsten Woche", "Mittwoch nächster Woche".
    static const Regex nextWeekThenWeekday(QStringLiteral("\\b" PLOXEN_DE_NOT_OF "(?:nächste|nächsten|naechste|naechsten|kommende|kommenden)\\s+woche\\s+"
                                                          "(?:am\\s+)?" PLOXEN_DE_WEEKDAY "(?:\\s*" PLOXEN_DE_PART ")?\\b"));
    static const Regex weekdayThenNextWeek(QStringLiteral("\\b" PLOXEN_DE_NOT_OF PLOXEN_DE_NOT_REPEATED "(?:am\\s+)?" PLOXEN_DE_WEEKDAY
                                                          "(?:\\s*" PLOXEN_DE_PART ")?\\s+(?:in\\s+der\\s+)?(?:nächste|nächsten|nächster|naechste|naechsten|"
                                                          "naechster|kommende|kommenden|kommender)\\s+woche\\b"));
    // "am 19 März" (the full stop of "19." is gone), "am neunzehnten", "am 3 5", "am 1ten"; only
    // after "am": "an den dritten Termin" is the third.
    static const Regex date(QStringLiteral(
        "\\b" PLOXEN_DE_NOT_OF "am\\s+(\\d{1,2}(?:ten|sten|te|ste)?|\\p{L}+(?:ten|sten))"
        "(?:\\s+(januar|jänner|februar|märz|maerz|april|mai|juni|juli|august|september|oktober|november|dezember|jan|feb|mär|apr|jun|jul|aug|sept|sep|okt|nov|dez)"
        "|\\s+(\\d{1,2})(?!\\s*(?:uhr|:|\\d)))?\\b"));
    static const Regex tomorrow(QStringLiteral("\\b" PLOXEN_DE_NOT_OF PLOXEN_DE_NOT_REPEATED
                                               "(?<!heute\\s)(?<!am\\s)(?<!guten\\s)(?<!gegen\\s)morgen(?:\\s+" PLOXEN_DE_PART ")?\\b"));
    static const Regex today(QStringLiteral("\\b" PLOXEN_DE_NOT_OF "heute(?:\\s+" PLOXEN_DE_PART ")?\\b"));
    static const Regex part(QStringLiteral("\\b(?:am|gegen)\\s+(morgen|vormittag|mittag|nachmittag|abend)\\b|\\bin\\s+der\\s+(früh|nacht)\\b|"
                                           "\\b(morgens|vormittags|mittags|nachmittags|abends|nachts|früh)\\b"));

    static const Regex colonClock(QStringLiteral("\\b(?:(?:um|gegen|ab|für|fur)\\s+)?(\\d{1,2}):(\\d{2})(?:\\s*uhr)?\\b"));
    // "15 Uhr 30" is half past three; the "eine" of "um 15 Uhr eine Besprechung", a digit since
    // normalisation, is an article.
    static const Regex uhrClock(QStringLiteral(
        "\\b(?:(?:um|gegen|ab|für|fur)\\s+)?(\\d{1,2})\\s*uhr(?:\\s+(?!1\\s+\\p{L})(\\d{1,2})(?!\\s*(?:minuten?|min|sekunden?|sek|stunden?|std)\\b))?\\b"));
    static const Regex halfTo(QStringLiteral("\\b(?:(?:um|gegen|ab)\\s+)?halb\\s+(\\d{1,2})(?:\\s*uhr)?\\b"));
    static const Regex quarter(QStringLiteral(
        "\\b(?:(?:um|gegen|ab)\\s+)?(dreiviertel|3\\s+viertel|viertel)\\s+(?:(nach|vor)\\s+)?(\\d{1,2})(?:\\s*uhr)?\\b"));
    static const Regex minutesPastOrTo(QStringLiteral(
        "\\b(?:um|gegen|ab)\\s+(\\d{1,2})\\s+(?:minuten\\s+)?(nach|vor)\\s+(halb\\s+)?(\\d{1,2})(?:\\s*uhr)?\\b"));
    static const Regex midnight(QStringLiteral("\\b(?:(?:um|gegen|ab)\\s+)?mitternacht\\b"));
    static const Regex bareHour(QStringLiteral(
        "\\b(?:um|gegen|ab)\\s+(\\d{1,2})\\b(?!\\s*(?:minuten?|min|sekunden?|sek|stunden?|std|tage?n?|wochen?|prozent|euro|%)\\b)"));

    if (auto m = takeGerman(relativeIn, body))
        found.relativeSeconds = SpokenDuration::germanSeconds(m->captured(1));

    const auto partSaid = [&found](const RegexMatch& m, int group) {
        if (!m.hasGroup(group))
            return;
        if (namesNoon(m.captured(group)))
            found.clock = SpokenClock{12, 0, Meridiem::none, true};
        else
            found.part = germanPartNamed(m.captured(group));
    };
    if (auto a = takeGerman(afterTomorrow, body)) {
        found.day = DayKind::afterTomorrow;
        partSaid(*a, 1);
    } else if (std::optional<RegexMatch> n = takeGerman(nextWeekThenWeekday, body); n || (n = takeGerman(weekdayThenNextWeek, body))) {
        found.day = DayKind::weekday;
        found.weekday = germanWeekdayNumber(n->captured(1));
        found.nextWeek = true;
        partSaid(*n, 2);
    } else if (auto w = takeGerman(weekday, body)) {
        found.day = DayKind::weekday;
        found.weekday = germanWeekdayNumber(w->captured(1));
        partSaid(*w, 2);
    } else if (const std::optional<RegexMatch> d = date.firstMatch(body); d && germanDayOfMonth(d->captured(1)) > 0) {
        takeGerman(date, body);
        found.day = DayKind::date;
        found.dayOfMonth = germanDayOfMonth(d->captured(1));
        if (d->hasGroup(2))
            found.month = germanMonthNumber(d->captured(2));
        else if (d->hasGroup(3))
            found.month = d->captured(3).toInt();
        // "am 30 Februar" is no day of any year (2028 has a 29 February); "am 3 13" no month.
        constexpr int kLeapYear = 2028;
        if (found.month < 0 || found.month > 12 || (found.month != 0 && !QDate(kLeapYear, found.month, found.dayOfMonth).isValid()))
            found.unread = d->captured(0).trimmed();
    } else if (auto t = takeGerman(tomorrow, body)) {
        found.day = DayKind::tomorrow;
        partSaid(*t, 1);
    } else if (auto h = takeGerman(today, body)) {
        found.day = DayKind::today;
        partSaid(*h, 1);
        // "heute Abend", "heute Nacht" are tonight: a clock time then is one of the night.
        if (found.part == PartOfDay::evening || found.part == PartOfDay::night) {
            found.tonight = true;
            found.part = PartOfDay::evening;
        }
    }
    if (found.part == PartOfDay::none && !found.clock) {
        if (auto p = takeGerman(part, body))
            partSaid(*p, p->hasGroup(1) ? 1 : p->hasGroup(2) ? 2 : 3);
    }

    const auto clockAt = [&found](int hour, int minute, const RegexMatch& m) {
        if (hour > 23 || minute > 59) {
            found.unread = m.captured(0).trimmed();
            return;
        }
        found.clock = SpokenClock{hour, minute, Meridiem::none};
    };
    // "halb 9" is 8:30, "viertel vor 9" 8:45, "dreiviertel 9" 8:45, "viertel 9" 8:15: the hour
    // before the one said, on a twelve-hour clock.
    const auto before = [](int hour) { return hour == 1 ? 12 : hour == 13 ? 12 : hour - 1; };
    if (found.clock && found.clock->fixed) {
        // "morgen Mittag" named it already; a clock time said too is the one meant.
        QString rest = body;
        if (auto c = takeGerman(colonClock, rest); c || (c = takeGerman(uhrClock, rest))) {
            body = rest;
            clockAt(c->captured(1).toInt(), c->hasGroup(2) ? c->captured(2).toInt() : 0, *c);
        }
    } else if (auto c = takeGerman(colonClock, body)) {
        clockAt(c->captured(1).toInt(), c->captured(2).toInt(), *c);
    } else if (auto u = takeGerman(uhrClock, body)) {
        clockAt(u->captured(1).toInt(), u->hasGroup(2) ? u->captured(2).toInt() : 0, *u);
    } else if (auto m = takeGerman(minutesPastOrTo, body)) {
        const int minutes = m->captured(1).toInt();
        const bool past = m->captured(2) == u"nach";
        const int hour = m->captured(4).toInt();
        if (hour < 1 || hour > 12 || minutes < 1 || minutes > 29) {
            found.unread = m->captured(0).trimmed();
        } else if (m->hasGroup(3)) {
            // "5 vor halb 9" is 8:25, "5 nach halb 9" 8:35.
            clockAt(before(hour), past ? 30 + minutes : 30 - minutes, *m);
        } else {
            clockAt(past ? hour : before(hour), past ? minutes : 60 - minutes, *m);
        }
    } else if (auto hh = takeGerman(halfTo, body)) {
        const int hour = hh->captured(1).toInt();
        if (hour < 1 || hour > 24)
            found.unread = hh->captured(0).trimmed();
        else
            clockAt(before(hour), 30, *hh);
    } else if (auto q = takeGerman(quarter, body)) {
        const int hour = q->captured(3).toInt();
        const bool threeQuarters = q->captured(1) != u"viertel";
        const QString direction = q->hasGroup(2) ? q->captured(2) : QString();
        if (hour < 1 || hour > 24 || (threeQuarters && !direction.isEmpty()))
            found.unread = q->captured(0).trimmed();
        else if (direction == u"nach")
            clockAt(hour == 24 ? 0 : hour, 15, *q);
        else if (direction == u"vor" || threeQuarters)
            clockAt(before(hour), 45, *q);
        else
            clockAt(before(hour), 15, *q);
    } else if (takeGerman(midnight, body)) {
        found.clock = SpokenClock{0, 0, Meridiem::none, true};
    } else if (auto b = takeGerman(bareHour, body)) {
        clockAt(b->captured(1).toInt(), 0, *b);
    }
    return found;
}

std::optional<QString> leftoverGermanTimeWords(const QString& wording)
{
    static const Regex leftover(QStringLiteral(
        "\\b(?:um|gegen)\\s+\\d+\\S*|\\b\\d{1,2}(?::\\d{2})?\\s*uhr\\b|\\b\\d{1,2}:\\d{2}\\b"
        "|\\b" PLOXEN_DE_NOT_OF "(?:heute|morgen|übermorgen|uebermorgen)\\b"
        "|\\b(?:nächste|nächsten|naechste|naechsten|kommende|kommenden|diese|dieser|diesen)\\s+(?:woche|wochenende|monat|jahr)\\b"
        "|\\b(?:am|übers|ubers|nächstes|naechstes|kommendes|dieses)\\s+wochenende\\b"
        "|\\bin\\s+(?:\\d+|ein|einer|einem|einen|ein\\s+paar|paar|einigen|wenigen|mehreren)\\s+(?:tagen?|wochen?|monaten?|jahren?)\\b"
        "|\\bin\\s+(?:ein\\s+paar|einigen|wenigen|mehreren)\\s+(?:minuten|stunden)\\b"
        "|\\b(?:in\\s+kürze|in\\s+einer\\s+weile|später|nachher|demnächst)\\b"
        "|\\bnach\\s+dem\\s+(?:essen|mittagessen|abendessen|frühstück|training|sport|meeting|termin)\\b"
        "|\\b(?:jeden|jede|jedes)\\s+\\p{L}+"));
    if (const std::optional<RegexMatch> m = leftover.firstMatch(wording))
        return m->captured(0).trimmed();
    return std::nullopt;
}

QString cleanedGermanWording(QString wording)
{
    static const Regex spaces(QStringLiteral("\\s+"));
    static const Regex leadingConnector(QStringLiteral("^(?:an|daran|dran|für|fur|wegen|bitte|mal|doch|noch|kurz|eben|dass|und|dann|also)\\s+"));
    static const Regex trailingConnector(QStringLiteral("\\s+(?:daran|bitte|danke|mal|noch|und|dann|um|am|gegen|ab|für|fur|erinnern)$"));
    wording = spaces.replace(wording, QStringLiteral(" "));
    for (QString previous; previous != wording;) {
        previous = wording;
        wording = ReminderIntentDetector::cleanup(wording);
        wording = leadingConnector.replace(wording, QString());
        wording = trailingConnector.replace(wording, QString());
    }
    return wording;
}

std::optional<Cue> germanCue(const QString& normalized)
{
    // The plain requests (ReminderCommandTable hands every other shape of them over as one);
    // normalisation has turned the article "eine" into "1".
    static const std::array<Regex, 3> cues{{
        Regex(QStringLiteral("^\\s*erinnere\\s+mich\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("^\\s*stell\\s+1\\s+erinnerung\\s+(.+?)\\s*$")),
        Regex(QStringLiteral("^\\s*erinnerung\\s+(.+?)\\s*$")),
    }};
    // A wake-up at a time is the reminder at that time: "weck mich morgen um 7 (auf)", "kannst du
    // mich um 6 wecken", "stell mir einen Wecker für morgen um 7", "Wecker um halb 7".
    static const QString modal = QStringLiteral("(?:(?:kannst|könntest|konntest|würdest|wurdest)\\s+du\\s+|(?:können|konnen|könnten|konnten|würden|wurden)\\s+sie\\s+)?");
    static const std::array<Regex, 3> wakeUps{{
        Regex(QStringLiteral("^\\s*(?:bitte\\s+)?(?:weck|wecke|weckt)\\s+(?:mich|uns)\\s+(?:bitte\\s+)?(?:auf\\s+)?(.+?)(?:\\s+auf)?(?:\\s+bitte)?\\s*$")),
        Regex(QStringLiteral("^\\s*") + modal + QStringLiteral("(?:mich|uns)\\s+(.+?)\\s+(?:wecken|aufwecken)(?:\\s+bitte)?\\s*$")),
        Regex(QStringLiteral("^\\s*") + modal
              + QStringLiteral("(?:(?:stell|stelle|setz|setze|mach|mache)\\s+)?(?:(?:mir|uns)\\s+)?(?:(?:einen|den|1|nen)\\s+)?(?:neuen\\s+)?"
                               "wecker\\s+(?:auf\\s+)?(.+?)(?:\\s+(?:stellen|setzen|machen|an|ein))?(?:\\s+bitte)?\\s*$")),
    }};
    // "Bitte ..." opens a typed request as it does a spoken one, which the command text has without it.
    static const Regex please(QStringLiteral("^\\s*(?:bitte|also|ok|okay)\\s+"));
    const QString asked = please.replace(normalized, QString());
    // A wake-up is set "für" or "auf" the hour it rings at ("stell mir einen Wecker für sieben"):
    // a bare hour there is its clock time, as "um sieben" says; a length ("auf 20 Minuten") stays
    // the length.
    static const Regex forTheHour(QStringLiteral(
        "^(?:(?:für|fur|auf)\\s+)?(?=(?:[01]?\\d|2[0-3]|eins|ein|zwei|drei|vier|fünf|funf|sechs|sieben|acht|neun|zehn|elf|zwölf|zwolf)"
        "(?:[:.]\\d{2})?\\b(?!\\s*(?:minuten?|min|stunden?|std|sekunden?|sek)\\b))"));
    // The alarm clock given a length ("stell mir einen Wecker auf eine halbe Stunde") is the
    // countdown's, whatever the length's words.
    static const Regex lengthLead(QStringLiteral("^(?:(?:für|fur|auf|in|von|über|uber|mit)\\s+)?"));
    for (std::size_t i = 0; i < wakeUps.size(); ++i) {
        const std::optional<RegexMatch> m = wakeUps[i].firstMatch(asked);
        if (!m)
            continue;
        const bool noun = i == 2;
        if (noun && SpokenDuration::germanSeconds(SpokenDuration::withGermanNumbers(lengthLead.replaceFirst(m->captured(1), QString()))))
            return std::nullopt;
        return Cue{forTheHour.replaceFirst(m->captured(1), QStringLiteral("um ")), QString(), QStringLiteral("Wecker"), !noun};
    }
    for (const Regex& cue : cues) {
        if (const std::optional<RegexMatch> m = cue.firstMatch(normalized))
            return Cue{m->captured(1), QString()};
    }
    return std::nullopt;
}

namespace {

// A German repeat: where it stands, the days between two occurrences, the weekday (0 for a series
// of days), the part of the day it names, and for one no fixed interval keeps its words.
struct GermanRepeat {
    qsizetype start = 0;
    qsizetype end = 0;
    qint64 days = 0;
    int weekday = 0;
    PartOfDay part = PartOfDay::none;
    bool noon = false;
    // A series of days alone ("jeden Tag", "alle 3 Tage"), which the repeating stage reads
    // without a time.
    bool ofDays = false;
    std::optional<QString> unkept {};
};

std::optional<GermanRepeat> germanRepeatIn(const QString& text)
{
    static const QString w = QStringLiteral("(?:montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)");
    static const std::array<Regex, 6> unkept{{
        Regex(QStringLiteral("\\b(?:jeden|jede|jedes|an\\s+jedem)\\s+(?:werktag|arbeitstag|wochentag|wochenende|monat|jahr|quartal)\\b")),
        Regex(QStringLiteral("\\b(?:werktags|wochentags|monatlich|jährlich|jaehrlich|vierteljährlich|halbjährlich|an\\s+werktagen|"
                             "an\\s+wochentagen|an\\s+wochenenden|am\\s+wochenende\\s+immer)\\b")),
        Regex(QStringLiteral("\\b(?:jeden|am)\\s+(?:ersten|zweiten|dritten|vierten|letzten|1ten|2ten|3ten|4ten)\\s+") + w
              + QStringLiteral("\\s+(?:im|des|jedes|eines)\\s+monats?\\b")),
        Regex(QStringLiteral("\\b(?:(?:jeden|immer)\\s+(?:am\\s+)?") + w + QStringLiteral("|") + w + QStringLiteral("s)(?:\\s+(?:und\\s+|oder\\s+)?(?:(?:jeden|am)\\s+)?")
              + w + QStringLiteral("s?)+\\b")),
        Regex(QStringLiteral("\\b(?:jeden\\s+|immer\\s+)?(?:von\\s+)?") + w + QStringLiteral("s?\\s+bis\\s+(?:einschließlich\\s+)?") + w
              + QStringLiteral("s?\\b")),
        Regex(QStringLiteral("\\b(?:\\d+\\s*mal|zweimal|dreimal)\\s+(?:am\\s+tag|pro\\s+tag|täglich|die\\s+woche|pro\\s+woche|in\\s+der\\s+woche|"
                             "wöchentlich|im\\s+monat)\\b")),
    }};
    for (const Regex& pattern : unkept) {
        if (const std::optional<RegexMatch> m = pattern.firstMatch(text))
            return GermanRepeat{.start = m->start(), .end = m->end(), .unkept = m->captured(0).trimmed()};
    }
    const auto weekdayOf = [](const RegexMatch& m, int group) { return m.hasGroup(group) ? germanWeekdayNumber(m.captured(group)) : 0; };
    // "jeden (zweiten) Montag (Abend)", "immer am Freitag".
    static const Regex everyWeekday(QStringLiteral("\\b(?:jeden|jede[nm]?|an\\s+jedem|immer\\s+am|immer)\\s+(zweiten\\s+|2\\s+)?" PLOXEN_DE_WEEKDAY
                                                   "(?:\\s*" PLOXEN_DE_PART ")?\\b"));
    // "montags", "freitagabends", "dienstags morgens".
    static const Regex weekdayAdverb(QStringLiteral("\\b" PLOXEN_DE_WEEKDAY "(?:" PLOXEN_DE_PART "s|s(?:\\s+" PLOXEN_DE_PART "s)?)\\b"));
    // "jede Woche (am Freitag)", "jede zweite Woche", "alle 2 Wochen", "wöchentlich".
    static const Regex weeks(QStringLiteral("\\b(?:(?:jede|jeder)\\s+(zweite\\s+)?woche|alle\\s+(\\d+)\\s+wochen|wöchentlich|woechentlich|"
                                            "vierzehntägig|zweiwöchentlich)(?:\\s+(?:am\\s+)?" PLOXEN_DE_WEEKDAY ")?\\b"));
    // "jeden Morgen", "jeden Abend", "jede Nacht", "jeden Mittag".
    static const Regex everyPart(QStringLiteral("\\b(?:jeden|jede)\\s+(morgen|vormittag|mittag|nachmittag|abend|nacht)\\b"));
    // "jeden Tag", "täglich", "jeden zweiten Tag", "alle 3 Tage".
    static const Regex everyDays(QStringLiteral("\\b(?:jeden\\s+(?:einzelnen\\s+)?tag|täglich|taeglich|jeden\\s+(zweiten|2)\\s+tag|alle\\s+(\\d+)\\s+tage)\\b"));

    if (const std::optional<RegexMatch> m = everyWeekday.firstMatch(text)) {
        GermanRepeat repeat{.start = m->start(), .end = m->end(), .days = m->hasGroup(1) ? 14 : 7, .weekday = weekdayOf(*m, 2)};
        if (m->hasGroup(3)) {
            repeat.noon = namesNoon(m->captured(3));
            repeat.part = germanPartNamed(m->captured(3));
        }
        return repeat;
    }
    if (const std::optional<RegexMatch> m = weekdayAdverb.firstMatch(text)) {
        GermanRepeat repeat{.start = m->start(), .end = m->end(), .days = 7, .weekday = weekdayOf(*m, 1)};
        const int partGroup = m->hasGroup(2) ? 2 : 3;
        if (m->hasGroup(partGroup)) {
            repeat.noon = namesNoon(m->captured(partGroup));
            repeat.part = germanPartNamed(m->captured(partGroup));
        }
        return repeat;
    }
    if (const std::optional<RegexMatch> m = weeks.firstMatch(text)) {
        qint64 weeksBetween = 1;
        if (m->hasGroup(1) || m->captured(0).contains(QStringLiteral("vierzehn")) || m->captured(0).contains(QStringLiteral("zweiwöch")))
            weeksBetween = 2;
        if (m->hasGroup(2)) {
            const std::optional<qint64> count = ReminderIntentDetector::readInt(*m, 2);
            constexpr qint64 kMostWeeks = 520;
            if (!count || *count < 1 || *count > kMostWeeks)
                return std::nullopt;
            weeksBetween = *count;
        }
        return GermanRepeat{.start = m->start(), .end = m->end(), .days = 7 * weeksBetween, .weekday = weekdayOf(*m, 3)};
    }
    if (const std::optional<RegexMatch> m = everyPart.firstMatch(text)) {
        return GermanRepeat{.start = m->start(), .end = m->end(), .days = 1, .part = germanPartNamed(m->captured(1)),
                            .noon = namesNoon(m->captured(1))};
    }
    if (const std::optional<RegexMatch> m = everyDays.firstMatch(text)) {
        qint64 days = m->hasGroup(1) ? 2 : 1;
        if (m->hasGroup(2)) {
            const std::optional<qint64> count = ReminderIntentDetector::readInt(*m, 2);
            constexpr qint64 kMostDays = 3660;
            if (!count || *count < 1 || *count > kMostDays)
                return std::nullopt;
            days = *count;
        }
        return GermanRepeat{.start = m->start(), .end = m->end(), .days = days, .ofDays = true};
    }
    return std::nullopt;
}

// The words of `said` that `wording` does not hold, in order: the time phrases cut out of it.
QString timeWordsOf(const QString& said, const QString& wording)
{
    const QStringList kept = wording.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList cut;
    qsizetype next = 0;
    for (const QString& word : said.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (next < kept.size() && kept[next] == word)
            ++next;
        else
            cut << word;
    }
    return cut.join(QLatin1Char(' '));
}

}  // namespace

#undef PLOXEN_DE_WEEKDAY
#undef PLOXEN_DE_PART
#undef PLOXEN_DE_NOT_OF
#undef PLOXEN_DE_NOT_REPEATED

bool leavesNoGermanWording(const QString& cleaned)
{
    static const Regex lone(QStringLiteral("^(?:an|daran|dran|für|fur|um|am|bitte|mal|dann|und|jeden|jede|jedes)?$"));
    return lone.matches(cleaned);
}

std::optional<TimeAlone> germanTimeAlone(const QString& normalized, Date now, const QTimeZone& zone)
{
    const std::optional<Cue> cue = germanCue(normalized);
    // A wake-up names what it is for.
    if (!cue || !cue->called.isEmpty())
        return std::nullopt;
    QString wording = SpokenDuration::withGermanNumbers(cue->wording);
    bool repeats = false;
    if (const std::optional<GermanRepeat> repeat = germanRepeatIn(wording)) {
        wording = wording.left(repeat->start) + QStringLiteral(" ") + wording.mid(repeat->end);
        repeats = true;
    } else if (const std::optional<ReminderIntentDetector::RecurrencePhrase> every = ReminderIntentDetector::firstRecurrencePhrase(wording)) {
        wording = wording.left(every->start) + QStringLiteral(" ") + wording.mid(every->end);
        repeats = true;
    }
    const Found found = takeGermanTimes(wording);
    if ((!namesTime(found) && !found.unread && !repeats) || !leavesNoGermanWording(cleanedGermanWording(wording)))
        return std::nullopt;
    TimeAlone alone{cue->wording.simplified(), std::nullopt};
    if (!repeats && !found.unread)
        alone.at = momentOf(found, now, zone).at;
    return alone;
}

}  // namespace reminderSpokenTimes

std::optional<ReminderIntent> ReminderIntentDetector::parseGermanSpokenTimes(const QString& normalized, Date now, const QTimeZone& zone)
{
    using namespace reminderSpokenTimes;
    const std::optional<Cue> cue = germanCue(normalized);
    if (!cue)
        return std::nullopt;
    QString wording = SpokenDuration::withGermanNumbers(cue->wording);
    // A repeat is the series' or the repeating stage's.
    if (germanRepeatIn(wording) || firstRecurrencePhrase(wording))
        return std::nullopt;
    const QString said = wording.simplified();
    Found found = takeGermanTimes(wording);
    wakeUpInTheMorning(*cue, found);
    const std::optional<QString> wakeUp = wakeUpWording(*cue, cleanedGermanWording(wording), found.relativeSeconds.has_value(),
                                                        leavesNoGermanWording(cleanedGermanWording(wording)));
    if (!wakeUp)
        return std::nullopt;
    const QString text = *wakeUp;
    const auto unreadable = [&](const QString& words) { return ReminderIntent{text, now, std::nullopt, words}; };
    if (found.unread)
        return unreadable(*found.unread);
    if (const std::optional<QString> left = leftoverGermanTimeWords(text))
        return unreadable(*left);
    // A wording the times leave nothing of is no reminder ("erinnere mich an morgen").
    if (!namesTime(found) || leavesNoGermanWording(text))
        return std::nullopt;
    const Moment moment = momentOf(found, now, zone);
    // A time already past is the moment it names: setting it is refused for that reason.
    if (moment.passed)
        return ReminderIntent{text, *moment.passed, std::nullopt};
    if (!moment.at)
        return unreadable(timeWordsOf(said, text));
    return ReminderIntent{text, *moment.at, std::nullopt};
}

std::optional<ReminderIntent> ReminderIntentDetector::parseGermanSeries(const QString& normalized, Date now, const QTimeZone& zone)
{
    using namespace reminderSpokenTimes;
    const std::optional<Cue> cue = germanCue(normalized);
    if (!cue)
        return std::nullopt;
    QString wording = SpokenDuration::withGermanNumbers(cue->wording);
    const std::optional<GermanRepeat> repeat = germanRepeatIn(wording);
    if (!repeat)
        return std::nullopt;
    const QString repeatSaid = wording.mid(repeat->start, repeat->end - repeat->start).trimmed();
    wording = wording.left(repeat->start) + QStringLiteral(" ") + wording.mid(repeat->end);
    const QString said = wording.simplified();
    Found found = takeGermanTimes(wording);
    wakeUpInTheMorning(*cue, found);
    const QString cleaned = cleanedGermanWording(wording);
    const QString text = cleaned.isEmpty() ? cue->called : cleaned;
    if (text.isEmpty())
        return std::nullopt;
    if (repeat->unkept)
        return ReminderIntent{.text = text, .dueAt = now, .unkeptRepeat = repeat->unkept};
    if (found.unread)
        return ReminderIntent{.text = text, .dueAt = now, .unreadTime = found.unread};
    if (const std::optional<QString> left = leftoverGermanTimeWords(text))
        return ReminderIntent{.text = text, .dueAt = now, .unreadTime = left};
    // "jeden Montag ab morgen", "jeden Tag in 2 Stunden": no one first moment.
    if (found.relativeSeconds || found.day != DayKind::none)
        return ReminderIntent{.text = text, .dueAt = now, .unreadTime = repeatSaid + QStringLiteral(" ") + timeWordsOf(said, text)};
    if (repeat->noon && !found.clock)
        found.clock = SpokenClock{12, 0, Meridiem::none, true};
    const PartOfDay part = repeat->part != PartOfDay::none ? repeat->part : found.part;
    // "jeden Tag an die Tabletten": the repeating stage's, one interval from now.
    if (repeat->ofDays && !found.clock && part == PartOfDay::none)
        return std::nullopt;
    return seriesReminder(text, repeat->days, repeat->weekday, part, found.clock, now, zone);
}

}  // namespace ploxen
