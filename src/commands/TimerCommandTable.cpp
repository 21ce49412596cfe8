/*
 * Turns a spoken English or German sentence into a timer action: pause, resume, stop, status or a
 * start of the work timer. The sentence is matched against one shared grammar table, built from
 * sentence patterns and the names a timer can go by. A match brings a meaning, which packs the
 * control together with a target, the timers named, and the free text carried along. Starts take
 * their own path, where the named timers can only rule the start out; for the other controls they
 * decide which timer is acted on. A sentence that doesn't match, or a start that is refused, gives
 * an empty optional.
 */
#include "commands/TimerCommandTable.h"

namespace ploxen::TimerCommandTable {

namespace {

using CommandGrammar::Language;
using CommandGrammar::Mood;
using CommandGrammar::Noun;
using CommandGrammar::Phrase;
using CommandGrammar::Shape;

// Short names keep the language column of the tables below narrow enough to read the patterns in
// line.
constexpr Language en = Language::english;
constexpr Language de = Language::german;

// The noun ids are the TimerTarget values themselves, which is what lets timerOf() cast a matched
// noun straight back to its target. An id that isn't a TimerTarget value would break that cast.
constexpr int countdownNoun = int(TimerTarget::countdown);
constexpr int workNoun = int(TimerTarget::workTimer);
constexpr int timerNoun = int(TimerTarget::running);
constexpr int bothNoun = int(TimerTarget::both);

// Each row gives language, meaning, mood and pattern, and some add the sentence shapes they are
// limited to. A row whose meaning is a bare control leaves the timer to the noun found at "{}"; a
// row without "{}" has no noun to go by, so its meaning has to name the target itself.
std::vector<Phrase> phrases()
{
    // Limits the question rows to questions about a state, so that loose patterns such as "wie
    // lange {}" aren't tried on other shapes of sentence.
    const QList<Shape> asked{Shape::stateQuestion};
    // The timer's name alone means stop only in this shape. Without the limit the two bare "{}"
    // stop rows would compete with the startNamed row further down, where the work timer's name
    // alone is a start.
    const QList<Shape> done{Shape::done};
    // The timer's status is named in a question about a state ("tell me the status of the timer")
    // as in a request.
    const QList<Shape> anyShape{Shape::imperative, Shape::nounFirst, Shape::question, Shape::wish, Shape::stateQuestion};
    const int work = meaning(status, TimerTarget::workTimer);
    // A start of the work timer names it by any of its names, or as "the timer" where the task is
    // said with it or nothing is ("start the timer for the review", "start the timer"); a task said
    // right after the name with no word or mark between takes the work timer's own names ("start
    // work timer onboarding"), as do the verbs that switch a thing on.
    const int starts = meaning(start);
    // started() reads this target as a restriction: rows using it refuse a plain "timer". "Start
    // the timer" can go through a row with the open meaning, while "kick off the timer" matches
    // only a restricted one and gives no action.
    const int startsWork = meaning(start, TimerTarget::workTimer);
    // In a pattern "{}" is the place of a timer's name, "|" separates alternative words, "?" marks
    // a word that may be left out, and "..." is the free text that comes back as the carried task.
    // So "start|begin {} for|on ..." takes "start the work timer for the review" with the review
    // as its task.
    return {
        {en, pause, Mood::imperative, "pause|pausing {}"},
        {en, pause, Mood::imperative, "hold|freeze {}"},
        {en, pause, Mood::imperative, "put|putting|place|set {} on hold|pause"},
        {en, pause, Mood::imperative, "put|putting {} on|into pause mode"},
        {en, pause, Mood::any, "{} pause|hold"},
        {en, pause, Mood::any, "{} on hold|pause"},
        {en, pause, Mood::any, "{} to pause"},
        {en, resume, Mood::imperative, "resume|resuming|continue|continuing|unpause|unpausing {}"},
        {en, resume, Mood::imperative, "un pause {}"},
        {en, resume, Mood::imperative, "continue|carry|carrying|go|going on? with {}"},
        {en, resume, Mood::imperative, "carry|carrying on {}"},
        {en, resume, Mood::imperative, "keep|keeping {} going|running"},
        {en, resume, Mood::imperative, "keep|keeping going with {}"},
        {en, resume, Mood::imperative, "start|starting|restart|run|get {} going? again"},
        {en, resume, Mood::imperative, "take|taking {} off hold|pause"},
        {en, resume, Mood::imperative, "let {} run|continue|carry"},
        {en, resume, Mood::any, "{} resume|continue"},
        {en, resume, Mood::any, "{} to continue|resume|restart"},
        {en, resume, Mood::any, "{} to keep going|running"},
        {en, resume, Mood::any, "{} to run|start|go again"},
        {en, stop, Mood::imperative,
         "stop|stopping|end|ending|finish|finishing|cancel|cancelling|canceling|kill|abort|scrap|ditch|clear|dismiss|delete|drop|quit|halt {}"},
        {en, stop, Mood::imperative, "turn|turning|switch|switching|shut|shutting {} off"},
        {en, stop, Mood::imperative, "turn|turning|switch|switching|shut|shutting off {}"},
        {en, stop, Mood::imperative, "get|getting rid of {}"},
        {en, stop, Mood::imperative, "call off {}"},
        {en, stop, Mood::any, "{} stop|off|cancel"},
        {en, stop, Mood::any, "{} to stop|end"},
        {en, stop, Mood::any, "{}", done},
        {en, meaning(stop, TimerTarget::workTimer), Mood::imperative, "stop|end|finish tracking my? work|time"},
        {en, meaning(pause, TimerTarget::workTimer), Mood::imperative, "pause tracking my? work|time"},
        {en, status, Mood::any, "how much time? is? left on|in|of|for {}", asked},
        {en, status, Mood::any, "how long is? left on|in|of|for {}", asked},
        {en, status, Mood::any, "how many minutes|seconds|hours are|is? left? on|in|of {}", asked},
        {en, status, Mood::any, "how long i've|i have? been clocked|clocking|working in? on|at? {}", asked},
        {en, status, Mood::any, "what's|whats|what is? left on|in|of {}", asked},
        {en, status, Mood::any, "how long does|has {} have|got left", asked},
        {en, status, Mood::any, "how long has {} been running|going|on", asked},
        {en, status, Mood::any, "how long have i been on {}", asked},
        {en, status, Mood::any, "what's|whats|what is? the? status of {}", asked},
        {en, status, Mood::any, "what's|whats|what is? {} at|on", asked},
        {en, status, Mood::any, "what does|do {} say|show", asked},
        {en, status, Mood::any, "is|are {} still? going|running|on", asked},
        {en, status, Mood::any, "how long until|till {} goes|rings|is|beeps off|done?", asked},
        {en, status, Mood::any, "how much time? is? left? on|in|of {}", asked},
        {en, status, Mood::any, "how's|hows|how is {} going|doing?", asked},
        {en, status, Mood::imperative, "check|checking on? {}"},
        {en, status, Mood::imperative, "show|tell me? the? status of {}"},
        {en, status, Mood::any, "{} status", anyShape},
        {en, status, Mood::any, "status of {}", anyShape},
        {en, work, Mood::any, "how long have|'ve i been working", asked},
        {en, work, Mood::any, "how long have|'ve i been at it", asked},
        {en, work, Mood::any, "how long have i been working on|at this|it", asked},
        {en, work, Mood::any, "how long have i been working for|today|so far", asked},
        {en, work, Mood::any, "how long have i worked today|so far", asked},
        // Starts of the work timer.
        {en, starts, Mood::imperative, "start|begin {}"},
        {en, starts, Mood::imperative, "start|begin {} for|on ..."},
        {en, starts, Mood::imperative, "start|begin {}: ..."},
        {en, startsWork, Mood::imperative, "start|begin {} ..."},
        {en, startsWork, Mood::imperative, "kick off {}"},
        {en, startsWork, Mood::imperative, "kick off {} for|on ..."},
        {en, startsWork, Mood::imperative, "kick {} off"},
        {en, startsWork, Mood::imperative, "turn|switch on {}"},
        {en, startsWork, Mood::imperative, "turn|switch {} on"},
        {en, startsWork, Mood::imperative, "start|begin tracking my? work|time"},
        {en, startsWork, Mood::imperative, "start|begin tracking my? work|time for|on ..."},
        {en, startsWork, Mood::imperative, "track my? work|time for|on ..."},
        // The timer's name first, either language's: with its task after a mark ("Timer: design
        // review", "Arbeitstimer - Steuern"); the work timer's own name alone ("Worktracker!") or
        // with its task after it ("work timer onboarding", "Arbeitstimer für die Steuer").
        {en, meaning(startNamed), Mood::any, "{}: ..."},
        {en, meaning(startNamed, TimerTarget::workTimer), Mood::any, "{}"},
        {en, meaning(startNamed, TimerTarget::workTimer), Mood::any, "{} for|on|für|fur ..."},
        {en, meaning(startNamed, TimerTarget::workTimer), Mood::any, "{} ..."},
        // English: one mood says every shape.
        // German: the imperative, the infinitive that ends a question, a wish or the noun first,
        // the finite verb that ends a "dass" clause, and the words alone.
        {de, pause, Mood::imperative, "pausier|pausiere {}"},
        {de, pause, Mood::imperative, "halt|halte {} an"},
        {de, pause, Mood::imperative, "unterbrich|unterbreche {}"},
        {de, pause, Mood::imperative, "mach|mache {} pause"},
        {de, pause, Mood::imperative, "mach|mache pause mit|bei? {}"},
        {de, pause, Mood::imperative, "stell|stelle|setz|setze {} auf pause"},
        {de, pause, Mood::infinitive, "{} pausieren|anhalten|unterbrechen"},
        {de, pause, Mood::infinitive, "{} pause machen"},
        {de, pause, Mood::infinitive, "pause machen mit|bei? {}"},
        {de, pause, Mood::infinitive, "{} auf pause stellen|setzen"},
        {de, pause, Mood::finite, "{} pausierst|anhältst|unterbrichst"},
        {de, pause, Mood::finite, "{} auf pause stellst|setzt"},
        {de, pause, Mood::finite, "{} pausiert|anhält"},
        {de, pause, Mood::any, "{} pause|anhalten"},
        {de, pause, Mood::any, "pause mit|bei|für? {}"},
        {de, resume, Mood::imperative, "setz|setze|führ|führe {} fort"},
        {de, resume, Mood::imperative, "lass|lasse {} weiterlaufen"},
        {de, resume, Mood::imperative, "lass|lasse {} weiter laufen"},
        {de, resume, Mood::imperative, "lass|lasse {} wieder laufen"},
        {de, resume, Mood::infinitive, "{} wieder laufen lassen"},
        {de, resume, Mood::imperative, "mach|mache mit {} weiter"},
        {de, resume, Mood::imperative, "start|starte {} wieder"},
        {de, resume, Mood::imperative, "nimm {} wieder auf"},
        {de, resume, Mood::infinitive, "{} fortsetzen|fortführen|weiterlaufen"},
        {de, resume, Mood::infinitive, "{} weiterlaufen lassen"},
        {de, resume, Mood::infinitive, "mit {} weitermachen"},
        {de, resume, Mood::infinitive, "{} wieder starten|aufnehmen"},
        {de, resume, Mood::finite, "{} fortsetzt|fortführst"},
        {de, resume, Mood::finite, "{} weiterlaufen lässt"},
        {de, resume, Mood::finite, "mit {} weitermachst"},
        {de, resume, Mood::finite, "{} wieder startest"},
        // Said of the timer: "dass der Arbeitstimer wieder weiterläuft".
        {de, resume, Mood::finite, "{} weiterläuft"},
        {de, resume, Mood::finite, "{} wieder läuft"},
        {de, resume, Mood::any, "{} weiter|fortsetzen"},
        {de, resume, Mood::any, "weiter mit {}"},
        {de, stop, Mood::imperative, "stopp|stoppe|stop|beende|beend|lösche|lösch|entferne|entfern|cancel {}"},
        {de, stop, Mood::imperative, "brich|brech {} ab"},
        {de, stop, Mood::imperative, "schalt|schalte|stell|stelle {} ab"},
        {de, stop, Mood::imperative, "mach|mache|schalt|schalte {} aus"},
        {de, stop, Mood::imperative, "hör|höre mit {} auf"},
        {de, stop, Mood::imperative, "mach|mache schluss mit {}"},
        {de, stop, Mood::infinitive, "{} stoppen|beenden|abbrechen|löschen|ausmachen|ausschalten|entfernen|abschalten|abstellen"},
        {de, stop, Mood::infinitive, "mit {} aufhören"},
        {de, stop, Mood::infinitive, "mit {} schluss machen"},
        {de, stop, Mood::finite, "{} stoppst|beendest|abbrichst|löschst|ausmachst|ausschaltest|entfernst|abschaltest|abstellst"},
        {de, stop, Mood::finite, "mit {} aufhörst"},
        {de, stop, Mood::finite, "{} stoppt|aufhört|ausgeht"},
        {de, stop, Mood::any, "{} aus|stopp|stop|weg|ende"},
        {de, stop, Mood::any, "schluss mit {}"},
        {de, stop, Mood::any, "{}", done},
        {de, status, Mood::any, "wie lange läuft|geht|hat|braucht {}", asked},
        {de, status, Mood::any, "wie viel|viele zeit|minuten hat|bleibt {}", asked},
        {de, status, Mood::any, "wie viel|viele|wieviel zeit|minuten auf|bei|im? {} steht|ist|bleibt|läuft", asked},
        {de, status, Mood::any, "wieviel zeit hat|bleibt {}", asked},
        {de, status, Mood::any, "wie viel|viele zeit ist|bleibt bei|auf|im? {} übrig", asked},
        {de, status, Mood::any, "wie viel|viele zeit ist übrig bei|auf|im? {}", asked},
        {de, status, Mood::any, "wie viel|viele|wieviel zeit ist|bleibt|hat? bei|auf|im? {}", asked},
        {de, status, Mood::any, "wie lange {}", asked},
        {de, status, Mood::any, "wie steht|stehts es? um? {}", asked},
        {de, status, Mood::any, "wie weit ist {}", asked},
        {de, status, Mood::any, "was macht|sagt|zeigt {}", asked},
        {de, status, Mood::any, "läuft|ist {} noch? an?", asked},
        {de, status, Mood::any, "wie viel|viele|wieviel zeit|minuten {} noch? hat", asked},
        {de, status, Mood::any, "wie lange {} noch? läuft|braucht|geht", asked},
        {de, status, Mood::any, "wie viel|viele|wieviel zeit hat {} erfasst|gemessen|gezählt", asked},
        {de, status, Mood::imperative, "zeig|zeige mir? den? status von|vom {}"},
        {de, status, Mood::imperative, "prüf|prüfe {}"},
        {de, status, Mood::any, "{} status", anyShape},
        {de, status, Mood::any, "status vom|von|des {}", anyShape},
        {de, work, Mood::any, "wie lange arbeite ich schon?", asked},
        {de, status, Mood::any, "wie lange arbeite ich laut {}", asked},
        {de, work, Mood::any, "wie lange habe|hab ich schon? gearbeitet", asked},
        {de, work, Mood::any, "wie lange bin ich schon? dran|dabei", asked},
        // Starts of the work timer.
        {de, starts, Mood::imperative, "starte|start|beginne|beginn {}"},
        {de, starts, Mood::imperative, "starte|start|beginne|beginn {} für|fur ..."},
        {de, starts, Mood::imperative, "starte|start|beginne|beginn {}: ..."},
        {de, startsWork, Mood::imperative, "starte|start|beginne|beginn {} ..."},
        {de, startsWork, Mood::imperative, "mach|mache|schalt|schalte {} an|ein"},
        {de, startsWork, Mood::imperative, "mach|mache|schalt|schalte {} für|fur ... an|ein"},
        {de, starts, Mood::infinitive, "{} starten|beginnen"},
        {de, starts, Mood::infinitive, "{} für|fur ... starten|beginnen"},
        {de, starts, Mood::infinitive, "für|fur ... {} starten|beginnen"},
        {de, starts, Mood::infinitive, "{} starten|beginnen: ..."},
        {de, startsWork, Mood::infinitive, "{} anmachen|einschalten|anschalten"},
        {de, starts, Mood::finite, "{} startest|beginnst"},
        {de, starts, Mood::finite, "{} für|fur ... startest|beginnst"},
        {de, starts, Mood::finite, "für|fur ... {} startest|beginnst"},
        {de, startsWork, Mood::finite, "{} anmachst|einschaltest"},
    };
}

// Names of the timers per language, each with the id that ends up among the match's objects. A new
// work timer compound ending in "timer" or "wecker" has to stand above the "*timer|*wecker" row,
// as "fokustimer" does, or the wildcard could claim it as a countdown.
std::vector<Noun> nouns()
{
    // The flag is added on top of the target's value and marks names that may start the work timer
    // by themselves. "Arbeitstimer" alone is a start, whereas "Stoppuhr", listed without the flag,
    // needs a verb. The flag's bit must not occur in a TimerTarget value, since timerOf() clears
    // it.
    const int ownName = workNoun | kOwnName;
    // Some names appear both with the flag and without it, "worktimer" for one. The flagged rows
    // come first; keep that order when adding names.
    return {
        {en, ownName, "worktimer|worktracker"},
        {en, ownName, "work timer|tracker"},
        {de, ownName, "arbeitstimer|arbeittimer"},
        {de, ownName, "arbeits|arbeit timer"},
        {en, workNoun, "work|focus timer|tracker|session"},
        {en, workNoun, "worktimer|worktracker|stopwatch"},
        {en, workNoun, "work stopwatch"},
        {de, workNoun, "stoppuhr"},
        {de, workNoun, "arbeitstimer|arbeitszeit|zeiterfassung|fokustimer|arbeitszeitmessung"},
        {de, workNoun, "arbeits|fokus|work timer"},
        {en, countdownNoun, "countdown|countdowns|cowndown"},
        {en, countdownNoun, "count down"},
        {en, countdownNoun, "kitchen|egg|pasta|oven|pizza|tea|bread|cake|rice timer|countdown"},
        {en, countdownNoun, "# minute|minutes|min|mins|second|seconds|sec|secs|hour|hours timer|countdown"},
        {de, countdownNoun, "kurzzeitwecker|eieruhr|küchentimer|küchenwecker"},
        // A compound of "Timer" or "Wecker" ("Nudeltimer", "Backofenwecker"); the work timer's
        // own compounds come first.
        {de, countdownNoun, "*timer|*wecker"},
        {de, countdownNoun, "# minuten|sekunden|stunden timer|countdown"},
        {en, bothNoun, "both|all timers|timer"},
        {en, bothNoun, "both of the? timers"},
        {en, bothNoun, "all of the? timers"},
        {de, bothNoun, "beide|alle timer"},
        {en, timerNoun, "timer|timers"},
        {de, timerNoun, "timers|timern"},
    };
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid and later sentences don't pay for building the lists again.
const CommandGrammar::Table& table()
{
    // "mir" of the one it is for; "new" of a timer started ("start a new work timer").
    static const CommandGrammar::Table instance(
        phrases(), nouns(), {{QStringLiteral("mir"), QStringLiteral("uns"), QStringLiteral("new"), QStringLiteral("neuen")}, true});
    return instance;
}

namespace {

// Strips the own-name flag so that different names of one timer compare equal. Otherwise "work
// timer", which carries the flag, and "stopwatch", which doesn't, would look like two timers to
// control() and widen the target to both.
TimerTarget timerOf(int noun)
{
    return TimerTarget(noun & ~kOwnName);
}

// Decides whether a matched start really starts the work timer, and with which task. It expects a
// match whose meaning is a start, which control() checks first. An empty result means the sentence
// is no start to act on here, not that something failed.
std::optional<TimerIntentAction> started(const CommandGrammar::Match& match)
{
    // The target in a start's meaning isn't the timer to act on, as the action is startWork() in
    // any case. It tells whether the row accepts only names of the work timer.
    const bool workOnly = targetOf(match.meaning) == TimerTarget::workTimer;
    const bool named = controlOf(match.meaning) == startNamed;
    // The name said first is the command, never one after an article inside a sentence ("the work
    // timer, it starts on its own").
    if (named && match.shape != CommandGrammar::Shape::nounFirst)
        return std::nullopt;
    // One unsuitable name refuses the whole start, so "start the countdown and the work timer"
    // starts nothing. A plain "timer" passes only where the row isn't restricted. Where the work
    // timer's name stands without a verb, it must carry the own-name flag: "worktracker" passes,
    // "stopwatch" doesn't. Rows without a name, such as "start tracking my time", have no objects
    // and pass straight through.
    for (const int object : match.objects) {
        const TimerTarget timer = timerOf(object);
        // A countdown is started by its length, not here.
        if (timer == TimerTarget::countdown || timer == TimerTarget::both || (timer == TimerTarget::running && workOnly)
            || (named && workOnly && !(object & kOwnName)))
            return std::nullopt;
    }
    // No task was said, as in "start the work timer", so the timer starts without one. This return
    // also keeps the negation check below to text that was really carried.
    if (match.carried.isEmpty())
        return TimerIntentAction::startWork();
    // "starte den Arbeitstimer nicht" asks for no start.
    static const QStringList negations{QStringLiteral("nicht"), QStringLiteral("not"), QStringLiteral("nie"), QStringLiteral("never")};
    // The list is searched for a whole entry, so the start is refused only if the key of the
    // carried text is exactly one of these words. A longer task that merely contains "not" is
    // still taken as a task.
    if (negations.contains(CommandGrammar::keyOf(match.carried)))
        return std::nullopt;
    // The task goes on as the match carried it; the key served only for the comparison above.
    return TimerIntentAction::startWork(match.carried);
}

}  // namespace

// The way in from a spoken sentence to a timer action. The caller must be ready for an empty
// result, which covers both a sentence the table doesn't know and a start that started() turned
// down.
std::optional<TimerIntentAction> control(const QString& said)
{
    const std::optional<CommandGrammar::Match> match = table().match(said);
    if (!match)
        return std::nullopt;
    // Starts leave before the target is worked out, because for them the named timers are a
    // condition and not a choice: a countdown named here must refuse the start, not become its
    // target.
    if (starts(match->meaning))
        return started(*match);
    // This value stands only if no timer was named. "Stop tracking my time" has no objects and so
    // stops the work timer that its row's meaning carries; with a name in the sentence the block
    // below replaces it.
    TimerTarget target = targetOf(match->meaning);
    if (!match->objects.isEmpty()) {
        // Both timers only where both are named ("the countdown and the work timer"); "the timer"
        // named beside one of them is that one.
        target = timerOf(match->objects.first());
        // The names are folded into one target, starting from the first. "The timer" and then "the
        // countdown" goes from running to countdown; the countdown and then the work timer becomes
        // both. The first object is visited again and changes nothing, as it equals the target.
        for (const int object : match->objects) {
            const TimerTarget named = timerOf(object);
            // A repeated name or a plain "timer" adds nothing to a target already found, so "the
            // countdown timer" read as two names would still stay with the countdown.
            if (named == target || named == TimerTarget::running)
                continue;
            // The plain word gives way to the first specific name, which makes the result the same
            // whichever of the two was said first. Once the target is both, no later name can
            // narrow it again.
            if (target == TimerTarget::running)
                target = named;
            else
                target = TimerTarget::both;
        }
    }
    // The target is final here and is passed on unchanged, including running, which leaves open
    // which of the timers is meant.
    switch (controlOf(match->meaning)) {
    case pause: return TimerIntentAction::pause(target);
    case resume: return TimerIntentAction::resume(target);
    case stop: return TimerIntentAction::stop(target);
    case status: return TimerIntentAction::status(target);
    // Start meanings belong to started() and have no action here, so they drop to the empty
    // result. Naming them in place of a default lets a compiler warn when a control is added to
    // the enum but not handled in this switch.
    case start:
    case startNamed: break;
    }
    return std::nullopt;
}

}  // namespace ploxen::TimerCommandTable
