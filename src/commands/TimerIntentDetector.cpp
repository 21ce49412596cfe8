#include "commands/TimerIntentDetector.h"

#include "commands/SpokenDuration.h"
#include "platform/Regex.h"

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

// The verbs of a control of a running timer, as one alternation.
QString controlVerbs()
{
    return QStringLiteral(R"(pause|hold|freeze|resume|continue|unpause|un\s*pause|stop|end|finish|cancel|kill|abort|scrap|ditch|)"
                          R"(clear|dismiss|delete|drop|quit|turn\s+off|switch\s+off|shut\s+off|get\s+rid\s+of)");
}

// A timer as people name it, after an optional article: the work timer (its names in the timer
// commands, "Arbeitstimer", and the "focus" timer or session people time their work with) in
// group A, the countdown ("countdown", "kitchen timer", "the 10 minute timer") in group B, a plain
// "timer" in group C, A to C being the first three groups of the pattern.
QString timerNames()
{
    return QStringLiteral(R"((?:(?:the|my|this|that|our)\s+)?(?:(?:current|running|active)\s+)?)")
           + QStringLiteral(R"((?:((?:work|focus)\s*timer|worktimer|work\s*tracker|worktracker|(?:work|focus)\s+session|arbeits?\s*timer))")
           + QStringLiteral(R"(|(countdown|kitchen\s+timer|egg\s+timer|(?:)") + SpokenDuration::pattern()
           + QStringLiteral(R"()[\s-]+(?:timer|countdown))|(timers?)))");
}

// What a length is said before or after: a countdown, a timer (the focus or work timer given a
// length counts down too) or a work or focus session of that length.
QString lengthedTimerNames()
{
    return QStringLiteral(R"((?:(?:(?:focus|work)\s+)?timer|countdown|(?:focus|work)\s+session))");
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
    std::vector<Regex> spokenCountdown = [] {
        const QString d = QStringLiteral("(") + SpokenDuration::pattern() + QStringLiteral(")");
        std::vector<Regex> out;
        // The verbs people start a timer with, "on" or "going" where they put it ("put a timer on
        // for", "put on a timer for", "get a timer going for"), and what it does at the end ("set
        // a timer to go off in ...").
        const QString verb = QStringLiteral(R"((?:set|start|make|create|run|put|get|begin|kick\s+off)(?:\s+on)?)");
        const QString running = QStringLiteral(R"((?:\s+(?:on|going|running|up))?)");
        const QString lengthed = lengthedTimerNames();
        const QString lasting = QStringLiteral(
            R"((?:(?:to|that\s+will|that|which|and\s+let\s+it)\s+(?:go|goes|ring|rings|beep|beeps)(?:\s+off)?\s+(?:in|after)|for|of|to))");
        for (const QString& pattern : {
                 QStringLiteral(R"(^\s*)") + verb + QStringLiteral(R"(\s+(?:(?:a|an|1|me\s+a)\s+)?)") + d
                     + QStringLiteral(R"(\s+)") + lengthed + running + QStringLiteral(R"(\s*$)"),
                 QStringLiteral(R"(^\s*)") + verb + QStringLiteral(R"(\s+(?:(?:a|an|1|the|my|me\s+a)\s+)?)") + lengthed + running
                     + QStringLiteral(R"(\s+)") + lasting + QStringLiteral(R"(\s+)") + d + QStringLiteral(R"(\s*$)"),
                 QStringLiteral(R"(^\s*(?:(?:a|an|1)\s+)?)") + d + QStringLiteral(R"(\s+)") + lengthed + QStringLiteral(R"(\s*$)"),
                 QStringLiteral(R"(^\s*(?:timer|countdown)\s+(?:(?:for|of)\s+)?)") + d + QStringLiteral(R"(\s*$)"),
                 // "I need a 5 minute timer", "give me a ten minute countdown".
                 QStringLiteral(R"(^\s*(?:i\s+need|i\s+want|give\s+me|get\s+me)\s+(?:a|an|1)\s+)") + d + QStringLiteral(R"(\s+)") + lengthed
                     + QStringLiteral(R"((?:\s+please)?\s*$)"),
             })
            out.emplace_back(pattern, Regex::CaseInsensitive);
        return out;
    }();

    // A control said with the timer's name or an article ("stop my work timer", "pause the timer",
    // "cancel the countdown", "scrap my timer"): verb in group 1, the work timer's name in group 2,
    // the countdown's in group 3, a bare "timer" in group 4.
    Regex namedTimer{QStringLiteral(R"(^\s*(?:please\s+)?()") + controlVerbs() + QStringLiteral(R"()\s+)")
                         + timerNames() + QStringLiteral(R"((?:\s+(?:now|please))?\s*$)"),
                     Regex::CaseInsensitive};
    // "stop tracking my work", "stop tracking time": the work timer.
    Regex stopTracking{QStringLiteral(R"(^\s*(?:stop|end|finish|pause)\s+tracking\s+(?:my\s+)?(?:work|time)\s*$)"),
                       Regex::CaseInsensitive};
    // Questions about a timer: "how much time is left on the countdown", "how long has my work timer
    // been running", "what's the status of the timer", "check my focus timer"; the names in groups 1
    // to 3 as above.
    std::vector<Regex> timerQuestions = [] {
        std::vector<Regex> out;
        for (const QString& pattern : {
                 QStringLiteral(R"(^\s*(?:how\s+much\s+(?:time\s+)?(?:is\s+)?left|how\s+long\s+(?:is\s+)?left|what\s+is\s+left|what'?s\s+left))"
                                R"(\s+(?:on|in|of)\s+)") + timerNames() + QStringLiteral(R"(\s*$)"),
                 QStringLiteral(R"(^\s*how\s+long\s+has\s+)") + timerNames()
                     + QStringLiteral(R"(\s+been\s+(?:running|going|on)\s*$)"),
                 QStringLiteral(R"(^\s*(?:what\s+is|what'?s|check|show(?:\s+me)?)\s+(?:the\s+)?status\s+of\s+)") + timerNames()
                     + QStringLiteral(R"(\s*$)"),
                 QStringLiteral(R"(^\s*(?:check|how\s+is|how'?s)\s+)") + timerNames()
                     + QStringLiteral(R"((?:\s+(?:going|doing))?\s*$)"),
             })
            out.emplace_back(pattern, Regex::CaseInsensitive);
        return out;
    }();
    Regex workingHowLong{QStringLiteral(R"(^\s*how\s+long\s+have\s+i\s+been\s+working(?:\s+(?:for|today))?\s*$)"),
                         Regex::CaseInsensitive};

    std::vector<Regex> pause = compiled({
        uR"(^\s*(?:pause|hold)\s+timer\s*[.!?]*\s*$)",
        uR"(^\s*timer\s+pause\s*[.!?]*\s*$)",
        uR"(^\s*timer\s+pausieren\s*[.!?]*\s*$)",
        uR"(^\s*pausiere\s+timer\s*[.!?]*\s*$)",
    });
    std::vector<Regex> resume = compiled({
        uR"(^\s*(?:resume|continue)\s+timer\s*[.!?]*\s*$)",
        uR"(^\s*timer\s+(?:resume|continue)\s*[.!?]*\s*$)",
        uR"(^\s*timer\s+fortsetzen\s*[.!?]*\s*$)",
        uR"(^\s*setze\s+timer\s+fort\s*[.!?]*\s*$)",
    });
    std::vector<Regex> stop = compiled({
        uR"(^\s*(?:stop|end|finish|cancel)\s+timer\s*[.!?]*\s*$)",
        uR"(^\s*timer\s+stop\s*[.!?]*\s*$)",
        uR"(^\s*stoppe\s+timer\s*[.!?]*\s*$)",
        uR"(^\s*timer\s+beenden\s*[.!?]*\s*$)",
    });
    std::vector<Regex> status = compiled({
        uR"(^\s*(?:timer\s+status|status\s+timer|how\s+long\s+timer|wie\s+lange\s+timer)\s*[.!?]*\s*$)",
    });

    // An English start reads the work timer's other names too: the "focus timer" and the work or
    // focus "session" people time their work with (the words the onboarding's timer step teaches).
    std::vector<Regex> startWorkWithoutTask = compiled({
        uR"(^\s*(?:start|begin)\s+(?:(?:a|the|my)\s+)?(?:work\s*timer|worktimer|work\s*tracker|worktracker|focus\s*timer|(?:work|focus)\s+session)\s*[.!?]*\s*$)",
        uR"(^\s*starte\s+(?:(?:den|einen|meinen)\s+)?(?:arbeit\s*timer|arbeitstimer|work\s*timer|worktimer|work\s*tracker|worktracker)\s*[.!?]*\s*$)",
        uR"(^\s*(?:work\s*timer|worktimer|work\s*tracker|worktracker)\s*[.!?]*\s*$)",
    });
    // Task in group 1. People say "start a work timer" as often as "start work timer", so an
    // article before the timer's name is allowed. The optional "for"/"on" ("für"/"fur") before a
    // task is taken only as a whole word, so "start work timer onboarding" keeps its task whole.
    std::vector<Regex> startWorkWithTask = compiled({
        uR"(^\s*(?:work\s*timer|worktimer|work\s*tracker|worktracker)\s*:\s*(.+?)\s*[.!?]*\s*$)",
        uR"(^\s*(?:work\s*timer|worktimer|work\s*tracker|worktracker)\s+(.+?)\s*[.!?]*\s*$)",
        uR"(^\s*(?:start|begin)\s+(?:(?:a|the|my)\s+)?(?:work\s*timer|worktimer|work\s*tracker|worktracker|focus\s*timer|(?:work|focus)\s+session)\s+(?:(?:for|on)(?![\p{L}\p{N}]))?\s*(.+?)\s*[.!?]*\s*$)",
        uR"(^\s*starte\s+(?:(?:den|einen|meinen)\s+)?(?:arbeit\s*timer|arbeitstimer|work\s*timer|worktimer|work\s*tracker|worktracker)\s+(?:(?:für|fur)(?![\p{L}\p{N}]))?\s*(.+?)\s*[.!?]*\s*$)",
        uR"(^\s*arbeits\s*timer\s+(.+?)\s*[.!?]*\s*$)",
        uR"(^\s*track\s+work\s+(?:for|on)\s+(.+?)\s*[.!?]*\s*$)",
    });
    Regex leadingTaskPreposition{QStringLiteral(R"(^(for|on|to|für|fur)\s+)"), Regex::CaseInsensitive};
    Regex taskEdgePunctuation{QStringLiteral(R"(^[\.,:;!?\-\s]+|[\.,:;!?\-\s]+$)")};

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
    return hyphenatedLength.replace(SpokenDuration::withEnglishNumbers(out), QStringLiteral("$1 "));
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
    return std::nullopt;
}

// A countdown said with the reason for it ("set a timer for 10 minutes so the pasta doesn't
// overcook", "a 5 minute timer for the eggs", "timer für 10 Minuten, damit ..."): the countdown
// before the first connecting word that leaves one. The reason names no timer and is not kept.
std::optional<double> countdownSecondsBeforeReason(const QString& text)
{
    static const Regex connector(QStringLiteral(R"(\s(?:so(?:\s+that)?|because|cause|since|as|while|until|till|before|for|to|damit|weil|bis|für|fur)\s+\S)"),
                                 Regex::CaseInsensitive);
    for (const RegexMatch& cut : connector.allMatches(text)) {
        if (const std::optional<double> seconds = countdownSeconds(text.left(cut.start())))
            return seconds;
    }
    return std::nullopt;
}

TimerTarget targetNamed(const RegexMatch& match, int workGroup)
{
    if (match.hasGroup(workGroup))
        return TimerTarget::workTimer;
    if (match.hasGroup(workGroup + 1))
        return TimerTarget::countdown;
    return TimerTarget::running;
}

// A control of a timer said with its article or name ("pause the work timer", "cancel the
// countdown"), and the questions about one.
std::optional<TimerIntentAction> namedTimerControl(const QString& text)
{
    const Tables& t = tables();
    for (const Regex& question : t.timerQuestions) {
        if (const std::optional<RegexMatch> match = question.firstMatch(text))
            return TimerIntentAction::status(targetNamed(*match, 1));
    }
    if (t.workingHowLong.matches(text))
        return TimerIntentAction::status(TimerTarget::workTimer);
    if (const std::optional<RegexMatch> tracking = t.stopTracking.firstMatch(text))
        return tracking->captured(0).trimmed().startsWith(u"pause") ? TimerIntentAction::pause(TimerTarget::workTimer)
                                                                     : TimerIntentAction::stop(TimerTarget::workTimer);
    const std::optional<RegexMatch> match = t.namedTimer.firstMatch(text);
    if (!match)
        return std::nullopt;
    const QString verb = match->captured(1);
    const TimerTarget target = targetNamed(*match, 2);
    if (verb == u"pause" || verb == u"hold" || verb == u"freeze")
        return TimerIntentAction::pause(target);
    if (verb == u"resume" || verb == u"continue" || verb.startsWith(u"un"))
        return TimerIntentAction::resume(target);
    return TimerIntentAction::stop(target);
}

std::optional<QString> cleanedTask(const QString& raw)
{
    static const QStringList kRejected{
        QStringLiteral("stop"), QStringLiteral("pause"), QStringLiteral("resume"), QStringLiteral("status"),
        QStringLiteral("pausieren"), QStringLiteral("fortsetzen"), QStringLiteral("beenden"),
    };
    const Tables& t = tables();
    QString task = t.leadingTaskPreposition.replace(raw, QString()).trimmed();
    task = t.taskEdgePunctuation.replace(task, QString());
    if (task.isEmpty() || kRejected.contains(task.toLower()))
        return std::nullopt;
    return task;
}

// "Timer: design review", as the timers' own examples teach it, and as a recogniser writes the
// pause after "timer" ("Timer, design review."): the work timer for that task. Without the pause,
// or with a length after it, the words are no task ("timer for 0 minutes").
std::optional<QString> taskAfterTimerAndAPause(const QString& said, const QString& text)
{
    static const Regex timerAndAPause(QStringLiteral(R"(^\s*timer\s*[:,.\x{2013}\x{2014}-]\s*[\p{L}\p{N}])"), Regex::CaseInsensitive);
    static const Regex timerWord(QStringLiteral(R"(^timer\s+)"));
    static const Regex aLength(QStringLiteral(R"(^(?:(?:for|of)\s+)?(?:)") + SpokenDuration::pattern() + QStringLiteral(R"()$)"),
                               Regex::CaseInsensitive);
    if (!timerAndAPause.matches(said) || !timerWord.matches(text))
        return std::nullopt;
    const QString words = timerWord.replace(text, QString());
    if (aLength.matches(words))
        return std::nullopt;
    return cleanedTask(words);
}

std::optional<TimerIntentAction> workTimerStart(const QString& said, const QString& text)
{
    const Tables& t = tables();
    if (anyMatches(t.startWorkWithoutTask, text))
        return TimerIntentAction::startWork();
    for (const Regex& regex : t.startWorkWithTask) {
        const std::optional<RegexMatch> match = regex.firstMatch(text);
        if (!match || !match->hasGroup(1))
            continue;
        if (std::optional<QString> task = cleanedTask(match->captured(1)))
            return TimerIntentAction::startWork(std::move(task));
    }
    if (std::optional<QString> task = taskAfterTimerAndAPause(said, text))
        return TimerIntentAction::startWork(std::move(task));
    return std::nullopt;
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
    if (anyMatches(t.openPanel, normalizedText))
        return TimerIntent{TimerIntentAction::openPanel()};
    if (const std::optional<double> seconds = countdownSeconds(normalizedText))
        return TimerIntent{TimerIntentAction::startCountdown(*seconds)};
    if (const std::optional<double> seconds = countdownSecondsBeforeReason(normalizedText))
        return TimerIntent{TimerIntentAction::startCountdown(*seconds)};
    if (anyMatches(t.pause, normalizedText))
        return TimerIntent{TimerIntentAction::pause()};
    if (anyMatches(t.resume, normalizedText))
        return TimerIntent{TimerIntentAction::resume()};
    if (anyMatches(t.stop, normalizedText))
        return TimerIntent{TimerIntentAction::stop()};
    if (anyMatches(t.status, normalizedText))
        return TimerIntent{TimerIntentAction::status()};
    if (std::optional<TimerIntentAction> control = namedTimerControl(normalizedText))
        return TimerIntent{std::move(*control)};
    if (std::optional<TimerIntentAction> start = workTimerStart(text, normalizedText))
        return TimerIntent{std::move(*start)};
    return std::nullopt;
}

}  // namespace ploxen
