#include "commands/TimerIntentDetector.h"

#include "commands/SpokenDuration.h"
#include "commands/TimerCommandTable.h"
#include "platform/Regex.h"

#include <QList>
#include <QStringList>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace ploxen {

namespace {

std::vector<Regex> compiled(std::initializer_list<const char16_t*> patterns)
{
    std::vector<Regex> out;
    out.reserve(patterns.size());
    for (const char16_t* pattern : patterns)
        out.emplace_back(QString::fromUtf16(pattern), Regex::CaseInsensitive);
    return out;
}

bool anyMatches(const std::vector<Regex>& patterns, const QString& text)
{
    for (const Regex& regex : patterns) {
        if (regex.matches(text))
            return true;
    }
    return false;
}

// What a length is said before or after: a countdown, a timer (the focus or work timer given a
// length counts down too), a work or focus session of that length, or an alarm (an alarm at a
// clock time is the wake-up reminder's; given a length, it rings when the length is over).
QString lengthedTimerNames()
{
    return QStringLiteral(R"((?:(?:(?:focus|work)\s+)?timer|countdown|(?:focus|work)\s+session|alarm(?:\s+clock)?))");
}

// The ways of asking for a countdown of a length in English, the length said as `length` (a
// pattern without groups of its own) in group 1.
std::vector<Regex> spokenCountdownPatterns(const QString& length)
{
    const QString d = QStringLiteral("(") + length + QStringLiteral(")");
    std::vector<Regex> out;
    // The verbs people start a timer with, "on" or "going" where they put it ("put a timer on
    // for", "put on a timer for", "get a timer going for"), and what it does at the end ("set
    // a timer to go off in ...").
    const QString verb = QStringLiteral(R"((?:set|start|make|create|run|put|get|begin|kick\s+off)(?:\s+on)?)");
    const QString running = QStringLiteral(R"((?:\s+(?:on|going|running|up))?)");
    const QString lengthed = lengthedTimerNames();
    const QString lasting = QStringLiteral(
        R"((?:(?:to|that\s+will|that|which|and\s+let\s+it)\s+(?:go|goes|ring|rings|beep|beeps)(?:\s+off)?\s+(?:in|after)|for|of|to))");
    // An alarm rings "in" its length ("set an alarm in 20 minutes").
    const QString alarm = QStringLiteral(R"((?:alarm(?:\s+clock)?))");
    // "for 20 minutes from now" is the same length.
    const QString fromNow = QStringLiteral(R"((?:\s+from\s+now)?)");
    for (const QString& pattern : {
             QStringLiteral(R"(^\s*)") + verb + QStringLiteral(R"(\s+(?:(?:a|an|1|me\s+an?)\s+)?)") + d
                 + QStringLiteral(R"(\s+)") + lengthed + running + QStringLiteral(R"(\s*$)"),
             QStringLiteral(R"(^\s*)") + verb + QStringLiteral(R"(\s+(?:(?:a|an|1|the|my|me\s+an?)\s+)?)") + lengthed + running
                 + QStringLiteral(R"(\s+)") + lasting + QStringLiteral(R"(\s+)") + d + fromNow + QStringLiteral(R"(\s*$)"),
             QStringLiteral(R"(^\s*)") + verb + QStringLiteral(R"(\s+(?:(?:a|an|1|the|my|me\s+an?)\s+)?)") + alarm + running
                 + QStringLiteral(R"(\s+in\s+)") + d + QStringLiteral(R"(\s*$)"),
             QStringLiteral(R"(^\s*(?:(?:a|an|1)\s+)?)") + d + QStringLiteral(R"(\s+)") + lengthed + QStringLiteral(R"(\s*$)"),
             QStringLiteral(R"(^\s*(?:timer|countdown)\s+(?:(?:for|of)\s+)?)") + d + fromNow + QStringLiteral(R"(\s*$)"),
             QStringLiteral(R"(^\s*(?:(?:a|an|1)\s+)?)") + alarm + QStringLiteral(R"(\s+(?:for|of|in)\s+)") + d + fromNow
                 + QStringLiteral(R"(\s*$)"),
             // "I need a 5 minute timer", "give me a ten minute countdown", "I need an alarm for
             // 10 minutes".
             QStringLiteral(R"(^\s*(?:i\s+need|i\s+want|give\s+me|get\s+me)\s+(?:a|an|1)\s+)") + d + QStringLiteral(R"(\s+)") + lengthed
                 + QStringLiteral(R"((?:\s+please)?\s*$)"),
             QStringLiteral(R"(^\s*(?:i\s+need|i\s+want|give\s+me|get\s+me)\s+(?:a|an|1)\s+(?:)") + lengthed + QStringLiteral(R"(\s+)") + lasting
                 + QStringLiteral(R"(|)") + alarm + QStringLiteral(R"(\s+in)\s+)") + d + fromNow + QStringLiteral(R"((?:\s+please)?\s*$)"),
         })
        out.emplace_back(pattern, Regex::CaseInsensitive);
    return out;
}

// The German ways, as `spokenCountdownPatterns`.
std::vector<Regex> germanCountdownPatterns(const QString& length)
{
    const QString d = QStringLiteral("(") + length + QStringLiteral(")");
    const QString timer = QStringLiteral(R"((?:timer|countdown|wecker|kurzzeitwecker|eieruhr|k(?:ü|u)chentimer))");
    const QString verb = QStringLiteral(R"((?:stell|stelle|setz|setze|mach|mache|start|starte|erstell|erstelle|leg|lege))");
    const QString article = QStringLiteral(R"((?:(?:einen|nen|1|den|meinen)\s+)?)");
    const QString on = QStringLiteral(R"((?:auf|für|fur|von|über|uber|in|mit))");
    const QString infinitive = QStringLiteral(R"((?:stellen|setzen|einstellen|starten|machen|laufen\s+lassen))");
    const QString need = QStringLiteral(R"((?:ich\s+)?(?:brauche|brauch|bräuchte|hätte\s+gerne?|hatte\s+gerne?|möchte|mochte|will|wollte|würde\s+gerne?))");
    const QString end = QStringLiteral(R"((?:\s+(?:ein|an|bitte))*\s*$)");
    std::vector<Regex> out;
    for (const QString& pattern : {
             QStringLiteral(R"(^\s*)") + verb + QStringLiteral(R"(\s+(?:mir\s+|uns\s+)?)") + article + timer + QStringLiteral(R"(\s+)") + on
                 + QStringLiteral(R"(\s+)") + d + end,
             QStringLiteral(R"(^\s*)") + verb + QStringLiteral(R"(\s+(?:mir\s+|uns\s+)?)") + article + d + QStringLiteral(R"(\s*)") + timer + end,
             QStringLiteral(R"(^\s*)") + article + timer + QStringLiteral(R"(\s+(?:)") + on + QStringLiteral(R"(\s+)?)") + d + end,
             QStringLiteral(R"(^\s*)") + article + d + QStringLiteral(R"(\s*)") + timer + end,
             QStringLiteral(R"(^\s*(?:mir\s+)?)") + article + timer + QStringLiteral(R"(\s+)") + on + QStringLiteral(R"(\s+)") + d
                 + QStringLiteral(R"(\s+)") + infinitive + end,
             QStringLiteral(R"(^\s*(?:mir\s+)?)") + article + d + QStringLiteral(R"(\s*)") + timer + QStringLiteral(R"(\s+)") + infinitive + end,
             QStringLiteral(R"(^\s*)") + need + QStringLiteral(R"(\s+)") + article + timer + QStringLiteral(R"(\s+(?:)") + on
                 + QStringLiteral(R"(\s+)?)") + d + end,
             QStringLiteral(R"(^\s*)") + need + QStringLiteral(R"(\s+)") + article + d + QStringLiteral(R"(\s*)") + timer + end,
         })
        out.emplace_back(pattern, Regex::CaseInsensitive);
    return out;
}

// A length said with no count anyone can run: "a few minutes", "a couple of hours", "two or three
// minutes", "a while", "a bit".
QString unreadLength()
{
    return QStringLiteral(R"((?:(?:a|an|1)\s+)?(?:few|couple(?:\s+of)?|several|some|many|bunch\s+of|handful\s+of|number\s+of|)"
                          R"(\d+\s*(?:or|to|-)\s*\d+)\s+(?:more\s+)?(?:hours?|hrs?|minutes?|mins?|seconds?|secs?)(?:\s+or\s+so)?|)"
                          R"((?:a\s+)?(?:little\s+|short\s+)?(?:while|bit|moment)|some\s*time)");
}

// The same in German: "ein paar Minuten", "einige Stunden", "zwei oder drei Minuten", "eine Weile",
// "ein bisschen".
QString unreadGermanLength()
{
    return QStringLiteral(R"((?:(?:ein|1)\s+paar|paar|einige|mehrere|wenige|\d+\s*(?:oder|bis|-)\s*\d+)\s+)"
                          R"((?:minuten|stunden|sekunden|min|std|sek)|(?:eine|1)\s+(?:kleine\s+|kurze\s+)?weile|)"
                          R"(ein\s+(?:kleines\s+)?weilchen|ein\s+(?:kleines\s+)?bisschen|einen\s+moment)");
}

struct Tables {
    Regex punctuationRuns{QStringLiteral(R"([\.!,;:?]+)")};
    Regex whitespaceRuns{QStringLiteral(R"(\s+)")};
    // Number words and the digits that replace them, each compiled as a whole-word pattern.
    std::vector<std::pair<Regex, QString>> numberWords;

    std::vector<Regex> openPanel = compiled({
        uR"(^\s*timer\s*$)",
        uR"(^\s*countdown\s*$)",
        uR"(^\s*set\s+timer\s*$)",
        uR"(^\s*set\s+a\s+timer\s*$)",
        uR"(^\s*open\s+timer\s*$)",
        uR"(^\s*show\s+timer\s*$)",
        uR"(^\s*open\s+countdown\s*$)",
        uR"(^\s*show\s+countdown\s*$)",
        uR"(^\s*setze\s+einen\s+timer\s*$)",
        uR"(^\s*(?:zeige|öffne|offne)\s+(?:timer|countdown)\s*$)",
    });

    // Amount in group 1, unit in group 2.
    std::vector<Regex> countdown = compiled({
        uR"(^\s*(\d+)\s*(s|sec|secs|second|seconds|sek|sekunde|sekunden|min|mins|minute|minutes|minuten|h|hr|hrs|hour|hours|std|stunde|stunden)\s*timer\s*$)",
        uR"(^\s*set\s+a\s*timer\s*for\s*(\d+)\s*(s|sec|secs|second|seconds|min|mins|minute|minutes|h|hr|hrs|hour|hours)\s*$)",
        uR"(^\s*set\s*timer\s*(?:to|for)\s*(\d+)\s*(s|sec|secs|second|seconds|min|mins|minute|minutes|h|hr|hrs|hour|hours)\s*$)",
        uR"(^\s*set\s+a\s*count\s?down\s*for\s*(\d+)\s*(s|sec|secs|second|seconds|min|mins|minute|minutes|h|hr|hrs|hour|hours)\s*$)",
        uR"(^\s*countdown\s+for\s+(\d+)\s*(s|sec|secs|second|seconds|min|mins|minute|minutes|h|hr|hrs|hour|hours)\s*$)",
        uR"(^\s*count\s?down\s+for\s+(\d+)\s*(s|sec|secs|second|seconds|min|mins|minute|minutes|h|hr|hrs|hour|hours)\s*$)",
        uR"(^\s*setze\s+einen\s+timer\s*(?:für|fur)?\s*(\d+)\s*(sek|sekunde|sekunden|min|minute|minuten|std|stunde|stunden)\s*$)",
        uR"(^\s*timer\s*(?:for|für|fur)?\s*(\d+)\s*(s|sec|secs|second|seconds|sek|sekunde|sekunden|min|mins|minute|minutes|minuten|h|hr|hrs|hour|hours|std|stunde|stunden)\s*$)",
        uR"(^\s*count\s?down\s*(?:for)?\s*(\d+)\s*(s|sec|secs|second|seconds|min|mins|minute|minutes|h|hr|hrs|hour|hours)\s*$)",
        uR"(^\s*countdown\s*(\d+)\s*(seconds?|secs?|minutes?|mins?|hours?|hrs?)\s*$)",
    });

    // Lengths as people say them ("a 15 minute timer", "a timer for one and a half hours", "timer
    // for twenty seconds"); the length is group 1, read by SpokenDuration.
    std::vector<Regex> spokenCountdown = spokenCountdownPatterns(SpokenDuration::pattern());
    // The same requests with a length that no reader can count ("a timer for a few minutes"): a
    // countdown plainly asked for, of which none is set.
    std::vector<Regex> unreadSpokenCountdown = spokenCountdownPatterns(unreadLength());

    // German lengths of a countdown as people ask for one ("stell einen Timer auf zwei Minuten",
    // "setz mir einen Zehn-Minuten-Timer", "Timer für eine halbe Stunde", "Wecker in 20 Minuten",
    // "ich brauche einen Timer für 5 Minuten", "einen Timer auf 3 Minuten stellen"); the length is
    // group 1, read by SpokenDuration::germanSeconds.
    std::vector<Regex> germanCountdown = germanCountdownPatterns(SpokenDuration::germanPattern());
    std::vector<Regex> unreadGermanCountdown = germanCountdownPatterns(unreadGermanLength());
    // "stell einen Timer", "starte einen Countdown": a countdown asked for without its length.
    Regex germanOpenPanel{QStringLiteral(R"(^\s*(?:stell|stelle|setz|setze|mach|mache|start|starte|öffne|offne|zeig|zeige)\s+(?:mir\s+)?)"
                                         R"((?:einen|nen|1|den)\s+(?:timer|countdown|kurzzeitwecker)(?:\s+bitte)?\s*$)"),
                          Regex::CaseInsensitive};

    Tables()
    {
        static constexpr std::array<std::pair<const char16_t*, int>, 21> kNumberWords{{
            {u"one", 1}, {u"two", 2}, {u"three", 3}, {u"four", 4}, {u"five", 5}, {u"six", 6},
            {u"seven", 7}, {u"eight", 8}, {u"nine", 9}, {u"ten", 10},
            {u"eins", 1}, {u"zwei", 2}, {u"drei", 3}, {u"vier", 4}, {u"funf", 5}, {u"fünf", 5},
            {u"sechs", 6}, {u"sieben", 7}, {u"acht", 8}, {u"neun", 9}, {u"zehn", 10},
        }};
        numberWords.reserve(kNumberWords.size());
        for (const auto& [word, value] : kNumberWords) {
            const QString pattern = QStringLiteral("\\b") + Regex::escapedPattern(QString::fromUtf16(word))
                + QStringLiteral("\\b");
            numberWords.emplace_back(Regex(pattern, Regex::CaseInsensitive), QString::number(value));
        }
    }
};

const Tables& tables()
{
    static const Tables instance;
    return instance;
}

QString normalized(const QString& text)
{
    const Tables& t = tables();
    // Composed form first, so a decomposed "ü" reads like the one in the tables.
    QString out = text.normalized(QString::NormalizationForm_C).toLower();
    out.replace(QStringLiteral("cowndown"), QStringLiteral("countdown"));
    out.replace(QStringLiteral("count down"), QStringLiteral("countdown"));
    out = t.punctuationRuns.replace(out, QStringLiteral(" "));
    out = t.whitespaceRuns.replace(out, QStringLiteral(" ")).trimmed();
    for (const auto& [word, digits] : t.numberWords)
        out = word.replace(out, digits);
    // "twenty seconds", "forty-five minutes"; "a 5-minute timer" as "a 5 minute timer".
    static const Regex hyphenatedLength(QStringLiteral(R"((\d)-(?=(?:hours?|hrs?|minutes?|mins?|seconds?|secs?)\b))"));
    // "einen Zehn-Minuten-Timer", "zwanzig Minuten": the German compound in its words, the larger
    // German numbers as digits.
    static const Regex germanCompound(QStringLiteral(R"((?<=[\p{L}\d])-(?=\p{L}))"));
    out = germanCompound.replace(hyphenatedLength.replace(SpokenDuration::withEnglishNumbers(out), QStringLiteral("$1 ")), QStringLiteral(" "));
    return SpokenDuration::withGermanNumbers(out);
}

// A run of ASCII digits as a positive 64-bit amount; nothing for zero, other digits and overflow.
std::optional<qint64> positiveAmount(const QString& digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c.unicode() - u'0', &value))
            return std::nullopt;
    }
    if (value <= 0)
        return std::nullopt;
    return value;
}

qint64 timerIntentDetectorSecondsPerUnit(const QString& unit)
{
    static const QStringList kSeconds{
        QStringLiteral("s"), QStringLiteral("sec"), QStringLiteral("secs"), QStringLiteral("second"),
        QStringLiteral("seconds"), QStringLiteral("sek"), QStringLiteral("sekunde"), QStringLiteral("sekunden"),
    };
    static const QStringList kHours{
        QStringLiteral("h"), QStringLiteral("hr"), QStringLiteral("hrs"), QStringLiteral("hour"),
        QStringLiteral("hours"), QStringLiteral("std"), QStringLiteral("stunde"), QStringLiteral("stunden"),
    };
    const QString lower = unit.toLower();
    if (kSeconds.contains(lower))
        return 1;
    if (kHours.contains(lower))
        return 3600;
    return 60;
}

std::optional<double> countdownSeconds(const QString& text)
{
    for (const Regex& regex : tables().countdown) {
        const std::optional<RegexMatch> match = regex.firstMatch(text);
        if (!match || !match->hasGroup(1) || !match->hasGroup(2))
            continue;
        const std::optional<qint64> amount = positiveAmount(match->captured(1));
        if (!amount)
            continue;
        qint64 seconds = 0;
        // A length beyond 64-bit seconds is no countdown anyone can run.
        if (__builtin_mul_overflow(*amount, timerIntentDetectorSecondsPerUnit(match->captured(2)), &seconds))
            continue;
        return static_cast<double>(seconds);
    }
    for (const Regex& regex : tables().spokenCountdown) {
        if (const std::optional<RegexMatch> match = regex.firstMatch(text)) {
            if (const std::optional<double> seconds = SpokenDuration::seconds(match->captured(1)))
                return std::round(*seconds);
        }
    }
    for (const Regex& regex : tables().germanCountdown) {
        if (const std::optional<RegexMatch> match = regex.firstMatch(text)) {
            if (const std::optional<double> seconds = SpokenDuration::germanSeconds(match->captured(1)))
                return std::round(*seconds);
        }
    }
    return std::nullopt;
}

// Where a reason may follow a countdown ("... so the pasta doesn't overcook", "... für die Eier").
const Regex& reasonConnector()
{
    static const Regex connector(QStringLiteral(R"(\s(?:so(?:\s+that)?|because|cause|since|as|while|until|till|before|for|to|damit|weil|bis|für|fur|wegen|zum|zur)\s+\S)"),
                                 Regex::CaseInsensitive);
    return connector;
}

// A countdown said with the reason for it ("set a timer for 10 minutes so the pasta doesn't
// overcook", "a 5 minute timer for the eggs", "timer für 10 Minuten, damit ..."): the countdown
// before the first connecting word that leaves one. The reason names no timer and is not kept.
std::optional<double> countdownSecondsBeforeReason(const QString& text)
{
    for (const RegexMatch& cut : reasonConnector().allMatches(text)) {
        if (const std::optional<double> seconds = countdownSeconds(text.left(cut.start())))
            return seconds;
    }
    return std::nullopt;
}

// The length of a countdown asked for in words no reader counts, with or without its reason.
std::optional<QString> unreadCountdownLength(const QString& text)
{
    const auto lengthIn = [](const QString& request) -> std::optional<QString> {
        for (const std::vector<Regex>* patterns : {&tables().unreadSpokenCountdown, &tables().unreadGermanCountdown}) {
            for (const Regex& regex : *patterns) {
                if (const std::optional<RegexMatch> match = regex.firstMatch(request))
                    return match->captured(1).trimmed();
            }
        }
        return std::nullopt;
    };
    if (std::optional<QString> length = lengthIn(text))
        return length;
    for (const RegexMatch& cut : reasonConnector().allMatches(text)) {
        if (std::optional<QString> length = lengthIn(text.left(cut.start())))
            return length;
    }
    return std::nullopt;
}

// The task of a start as the timers' table carried it, or none where it is no task: a length
// ("start the timer for 0 minutes", "Timer: 0 minutes"), or one no reader counts ("start a
// timer for a few minutes" is that countdown, refused as such). "... for me" after the task asks
// nothing of it: the timer is the speaker's anyway.
std::optional<TimerIntentAction> workTimerStart(TimerIntentAction start, const QString& text)
{
    const std::optional<QString> task = start.task();
    if (!task)
        return start;
    static const Regex aLength(QStringLiteral(R"(^(?:(?:for|of)\s+)?(?:)") + SpokenDuration::pattern() + QStringLiteral(R"()$)"),
                               Regex::CaseInsensitive);
    if (unreadCountdownLength(text) || aLength.matches(normalized(*task)))
        return std::nullopt;
    static const Regex forTheSpeaker(QStringLiteral(R"([\s,]+for\s+(?:me|us)[\s.!?]*$)"), Regex::CaseInsensitive);
    const QString kept = forTheSpeaker.replace(*task, QString()).trimmed();
    return TimerIntentAction::startWork(kept.isEmpty() ? std::nullopt : std::optional<QString>(kept));
}

}  // namespace

const TimerIntentDetector& TimerIntentDetector::shared()
{
    static const TimerIntentDetector instance;
    return instance;
}

std::optional<TimerIntent> TimerIntentDetector::parse(const QString& text) const
{
    const QString normalizedText = normalized(text);
    if (normalizedText.isEmpty())
        return std::nullopt;
    const Tables& t = tables();
    if (anyMatches(t.openPanel, normalizedText) || t.germanOpenPanel.matches(normalizedText))
        return TimerIntent{TimerIntentAction::openPanel()};
    if (const std::optional<double> seconds = countdownSeconds(normalizedText))
        return TimerIntent{TimerIntentAction::startCountdown(*seconds)};
    if (const std::optional<double> seconds = countdownSecondsBeforeReason(normalizedText))
        return TimerIntent{TimerIntentAction::startCountdown(*seconds)};
    // Starting the work timer, pausing, resuming, stopping or asking after a timer, in whatever
    // shape it is said; after the countdowns, so that a length said makes it a countdown.
    std::optional<TimerIntentAction> control = TimerCommandTable::control(text);
    if (control && control->kind() == TimerIntentAction::Kind::startWork)
        control = workTimerStart(std::move(*control), normalizedText);
    if (control)
        return TimerIntent{std::move(*control)};
    return std::nullopt;
}

std::optional<QString> TimerIntentDetector::parseUnreadLength(const QString& text) const
{
    const QString normalizedText = normalized(text);
    if (normalizedText.isEmpty())
        return std::nullopt;
    return unreadCountdownLength(normalizedText);
}

}  // namespace ploxen
