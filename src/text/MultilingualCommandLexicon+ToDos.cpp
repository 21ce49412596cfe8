#include "text/MultilingualCommandLexicon.h"

#include "platform/Regex.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/TextTools.h"
#include "text/ToDoCommandTable.h"

#include <QSet>

// The to-do reading: what a request for a to-do asks to be done, and whether words ask for one.

namespace ploxen::MultilingualCommandLexicon {

namespace {

QSet<QString> toDoWordSet(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* word : words)
        set.insert(QString::fromUtf8(word));
    return set;
}

// Words that only point at something said before or there to see ("add that to my to-do list",
// "Mach aus dem Text eine Aufgabe"): no to-do of their own.
bool onlyPoints(const QString& words)
{
    static const QSet<QString> pointing = toDoWordSet({"this", "that", "it", "these", "those", "them", "the selection", "selected text",
                                                      "the selected text", "this one", "that one", "ça", "ca", "ceci", "cela", "esto", "eso",
                                                      "das", "es", "dies", "dieses", "diese", "daraus", "das hier", "den text", "die auswahl",
                                                      "dem", "dem hier", "diesem", "dem text", "diesem text", "der auswahl"});
    return pointing.contains(TextTools::lowered(words));
}

// Words that name no one but the speaker ("new to-do for me"): no to-do either.
bool onlyNamesTheSpeaker(const QString& words)
{
    static const QSet<QString> speaker = toDoWordSet({"me", "us", "mich", "mir", "uns"});
    return speaker.contains(TextTools::lowered(words));
}

QString toDoWordsCleaned(QString words)
{
    static const QString edges = QStringLiteral(".,:;!?-\u2013\u2014 \t\n\r\"'\u201C\u201D\u2018\u2019`");
    return TextTools::trimmedOf(words, edges);
}

// The words after the last statement that ends before them: a sentence ended by its mark (a short
// capitalised word's full stop, "Dr." or "St.", ends none), or a clause ended by ", so".
QString withoutAStatementBefore(const QString& words)
{
    static const Regex statement(QStringLiteral(R"(^.*(?:(?-i:(?<!\b\p{Lu}\p{Ll}{0,2}))[.!?;]\s+|,\s*(?:and\s+)?so\s+))"),
                                 Regex::CaseInsensitive | Regex::DotMatchesLineSeparators);
    const QString rest = statement.replaceFirst(words, QString());
    return rest.trimmed().isEmpty() ? words : rest;
}

// The fillers a speaker says with a need, which stand for how it is meant, not for what is to be
// done: "I need to really sort out the loft", "we just have to finally book it", "Ich muss echt mal
// den Keller aufräumen".
const QString& englishNeedFillers()
{
    static const QString fillers = QStringLiteral(
        R"((?:(?:really|actually|just|still|also|definitely|finally|seriously|honestly|totally|probably|maybe|perhaps|basically|literally|absolutely|certainly)[\s,]+))");
    return fillers;
}

const QString& germanFillers()
{
    static const QString fillers = QStringLiteral(
        R"((?:(?:noch|mal|echt|wirklich|unbedingt|endlich|dringend|auch|eben|schnell|halt|doch|ja|bitte|gleich|jetzt|nun|einfach)[\s,]+))");
    return fillers;
}

// A German "zu" infinitive said after a need ("nicht vergessen, die Miete zu überweisen", "den
// Müll rauszubringen") as the to-do says it, bare: "die Miete überweisen", "den Müll rausbringen".
QString withoutTheGermanZu(const QString& words)
{
    static const Regex apart(QStringLiteral(R"(^(.+?)\s+zu\s+(\p{L}+)$)"), Regex::CaseInsensitive);
    static const Regex joined(
        QStringLiteral(R"(^(.+\s)?(ab|an|auf|aus|bei|ein|fest|fort|her|hin|los|mit|nach|raus|rein|rüber|runter|hoch|um|vor|weg|weiter|zurück|zusammen|durch|fertig)zu(\p{L}{3,})$)"),
        Regex::CaseInsensitive);
    if (const std::optional<RegexMatch> match = apart.firstMatch(words))
        return match->captured(1) + QLatin1Char(' ') + match->captured(2);
    if (const std::optional<RegexMatch> match = joined.firstMatch(words))
        return match->captured(1) + match->captured(2) + match->captured(3);
    return words;
}

// The to-do without the speaker's saying that it is to be done: "I need to remember to renew the
// car tax" is "renew the car tax", as are "I've got to ...", "we must ...", "don't let me forget
// to ...", "remind me to ...", "Ich muss noch ..." and "Ich darf nicht vergessen, ... zu ...",
// which ask for nothing the to-do holds; nor do the fillers said with the need.
QString withoutTheNeed(const QString& words)
{
    // Blanks or a comma between the words: a filler said inside them leaves its comma ("I, uh,
    // need to ...").
    static const Regex need = [] {
        const QString& fillers = englishNeedFillers();
        const QString subjectNeed = QStringLiteral(R"((?:i|we)(?:\s*['\u2019](?:ve|d|ll)|[\s,]+will|[\s,]+would)?[\s,]+)") + fillers
                                    + QStringLiteral(R"(*(?:need|have|has|got|must(?:n['\u2019]?t)?|should|ought|gotta|want)(?:[\s,]+to)?(?:[\s,]+|$))");
        const QString dontLet = QStringLiteral(R"((?:don['\u2019]?t|do[\s,]+not)[\s,]+let[\s,]+(?:me|us)[\s,]+forget[\s,]+(?:to[\s,]+)?)");
        const QString remind = QStringLiteral(R"(remind[\s,]+(?:me|us)[\s,]+to[\s,]+)");
        const QString remember = QStringLiteral(R"((?:remember|(?:not[\s,]+)?forget)[\s,]+to[\s,]+)");
        return Regex(QStringLiteral("^(?:(?:") + subjectNeed + QLatin1Char('|') + dontLet + QLatin1Char('|') + remind + QStringLiteral(")(?:")
                         + remember + QStringLiteral(")?|") + remember + QLatin1Char(')') + fillers + QLatin1Char('*'),
                     Regex::CaseInsensitive);
    }();
    // "Ich muss (echt mal) ...": the to-do is the infinitive after it, as German says a to-do.
    static const Regex germanNeed(QStringLiteral(R"(^(?:ich|wir)[\s,]+)") + germanFillers()
                                      + QStringLiteral(R"(*(?:muss|müssen|muß|sollte|sollten|soll|sollen|will|wollen|möchte|möchten)[\s,]+)")
                                      + germanFillers() + QStringLiteral("*"),
                                  Regex::CaseInsensitive);
    // "Ich darf nicht vergessen, ... zu ...", "Ich muss daran denken, ... zu ...", "Erinnere mich
    // daran, ... zu ...": the to-do is said as a "zu" infinitive.
    static const Regex germanNeedWithZu(
        QStringLiteral(R"(^(?:(?:ich|wir)[\s,]+(?:darf|dürfen|sollte|sollten|soll|sollen)[\s,]+)") + germanFillers()
            + QStringLiteral(R"(*nicht[\s,]+vergessen|nicht[\s,]+vergessen|vergiss[\s,]+nicht|(?:ich|wir)[\s,]+(?:muss|müssen)[\s,]+)") + germanFillers()
            + QStringLiteral(R"(*(?:daran|dran)[\s,]+denken|erinnere?[\s,]+(?:mich|uns)(?:[\s,]+(?:daran|dran))?|(?:ich|wir)[\s,]+(?:habe?|haben)[\s,]+)")
            + germanFillers() + QStringLiteral(R"(*vor)[\s,]+)") + germanFillers() + QStringLiteral("*"),
        Regex::CaseInsensitive);
    // A need with nothing after it ("I want to") says nothing to do.
    if (const std::optional<RegexMatch> match = germanNeedWithZu.firstMatch(words))
        return withoutTheGermanZu(words.mid(match->end()));
    for (const Regex* form : {&germanNeed, &need}) {
        if (const std::optional<RegexMatch> match = form->firstMatch(words); match && match->length() > 0)
            return words.mid(match->end());
    }
    return words;
}

// Words that name nothing to do: an indefinite ("add something to my to-do list", "Setz was auf
// die Aufgabenliste") or articles alone ("make a task").
bool namesNothing(const QString& words)
{
    static const QSet<QString> nothing = toDoWordSet({"something", "anything", "sth", "a thing", "a", "an", "the", "was", "etwas",
                                                     "irgendwas", "irgendetwas", "eine", "ein", "einen", "der", "die"});
    return nothing.contains(TextTools::lowered(words));
}


// The to-do said before a request that points back at it, as said: without the padding around
// it, a statement before it, the speaker's saying that it is to be done, or a filler it opens with
// ("really sort out the shed, ...").
QString toDoSaidBefore(const QString& before)
{
    static const Regex fillers(QStringLiteral("^(?:") + englishNeedFillers() + QLatin1Char('|') + germanFillers() + QStringLiteral(")+"),
                               Regex::CaseInsensitive);
    const QString said = toDoWordsCleaned(withoutTheNeed(toDoWordsCleaned(withoutAStatementBefore(CommandPaddingNormalizer::commandText(before)))));
    const QString bare = toDoWordsCleaned(fillers.replaceFirst(said, QString()));
    return bare.isEmpty() ? said : bare;
}

// The to-do said after the dative "aus" without its article: "aus dem Anruf beim Zahnarzt" is the
// to-do "Anruf beim Zahnarzt".
QString withoutTheDativeArticle(const QString& words)
{
    static const Regex article(QStringLiteral(R"(^(?:dem|der|den)\s+(?=\S))"), Regex::CaseInsensitive);
    return article.replaceFirst(words, QString());
}


// Where a time said after the request may begin ("... to my to-do list for Friday", "make the tax
// return a task for Friday"): the words before it are the request, the time is the to-do's.
QList<qsizetype> timeTailStarts(const QString& text)
{
    static const Regex tail(QStringLiteral(R"(\s+(?=(?:for(?!\s+(?:me|us)\b)|by|on|before|until|today|tomorrow|tonight|this|next)\b[^\n]{1,40}$))"),
                            Regex::CaseInsensitive);
    QList<qsizetype> starts;
    for (const RegexMatch& match : tail.allMatches(text))
        starts.prepend(match.start());
    return starts;
}

// What the command asks for: whether it has a to-do request's shape, and the to-do when it names
// one.
struct ToDoReading {
    bool asked = false;
    std::optional<QString> words;
    // Its words only point at the to-do ("add that to my to-do list"), which is neither said in
    // them nor before them.
    bool pointed = false;
    // The to-do list asked for ("show me my to-dos", "To-do list, please").
    bool listAsked = false;
};

// French and Spanish, which the grammar does not read: a to-do put on the list ("ajoute ... à ma
// liste de tâches", "añade ... a mi lista de tareas") or opened with its words ("crée une tâche :
// ...", "nueva tarea: ...").
std::optional<QString> romanceToDo(const QString& text)
{
    static const QList<Regex> forms{
        Regex(QStringLiteral(R"(^(?:ajoute[rz]?|mets|mettre|a[ñn]ade|agrega|pon)\s+(.+?)\s+(?:(?:[aà]|sur|dans)\s+(?:ma|la|notre)\s+liste\s+)"
                             R"((?:de\s+t[aâ]ches|des\s+t[aâ]ches|de\s+choses\s+[aà]\s+faire|to-?do)|(?:a|en)\s+(?:mi|la|nuestra)\s+lista\s+de\s+)"
                             R"((?:tareas|pendientes|cosas\s+por\s+hacer))[\s.!?]*$)"),
              Regex::CaseInsensitive),
        Regex(QStringLiteral(R"(^(?:(?:cr[ée]e[rz]?|ajoute[rz]?|crea|a[ñn]ade|agrega)\s+(?:(?:une|una)\s+)?(?:nouvelle\s+|nueva\s+)?|(?:nouvelle|nueva)\s+))"
                             R"((?:t[aâ]che|tarea)(?:\s*[:\-\u2013\u2014]\s*|\s+(?:pour|de|para)\s+|\s+)(.+?)[\s.!?]*$)"),
              Regex::CaseInsensitive),
    };
    for (const Regex& form : forms)
        if (const std::optional<RegexMatch> match = form.firstMatch(text))
            if (const QString words = toDoWordsCleaned(match->captured(1)); !words.isEmpty())
                return words;
    return std::nullopt;
}

struct Read {
    CommandGrammar::Match match;
    // The words it was read from, and a time said after them.
    QString text;
    QString tail;
};

// The table's reading of the words, or of the words before a time said after them.
std::optional<Read> readOf(const QString& text)
{
    if (const std::optional<CommandGrammar::Match> match = ToDoCommandTable::match(text))
        return Read{*match, text, {}};
    for (const qsizetype start : timeTailStarts(text)) {
        const QString head = text.left(start);
        const std::optional<CommandGrammar::Match> match = ToDoCommandTable::match(head);
        if (match && ToDoCommandTable::actionOf(*match) != ToDoCommandTable::shows)
            return Read{*match, head, toDoWordsCleaned(text.mid(start))};
    }
    return std::nullopt;
}

ToDoReading readToDo(const QString& command, const QString& said)
{
    using ToDoCommandTable::Action;
    const QString text = TextTools::trimmed(command);
    if (text.isEmpty())
        return {};
    // The command as every reader takes it, its padding off; the words as said where the padding
    // reader took what the table reads ("I'd like a to-do for ...").
    std::optional<Read> read = readOf(text);
    bool cut = false;
    if (!read && !said.isEmpty() && TextTools::trimmed(said) != text)
        read = readOf(TextTools::trimmed(said));
    else
        cut = !said.isEmpty();
    if (!read) {
        ToDoReading romance;
        romance.words = romanceToDo(text);
        romance.asked = romance.words.has_value();
        return romance;
    }
    ToDoReading reading;
    const Action action = ToDoCommandTable::actionOf(read->match);
    if (action == ToDoCommandTable::shows) {
        reading.listAsked = true;
        return reading;
    }
    reading.asked = true;
    if (action == ToDoCommandTable::opens)
        return reading;
    if (action != ToDoCommandTable::pointsBack) {
        QString words = toDoWordsCleaned(withoutTheNeed(toDoWordsCleaned(read->match.carried)));
        // "… for me", "… too" at the end of the request is said to us ("new task: order the cake
        // for me").
        static const Regex saidToUs(QStringLiteral(R"((?:[\s,]+(?:for\s+(?:me|us)|too|as\s+well))+$)"), Regex::CaseInsensitive);
        if (toDoWordsCleaned(read->text.mid(read->match.carriedEnd)).isEmpty())
            words = toDoWordsCleaned(saidToUs.replaceFirst(words, QString()));
        if (action == ToDoCommandTable::carriesInTheDative && !onlyPoints(words))
            words = withoutTheDativeArticle(words);
        if (words.isEmpty() || namesNothing(words) || onlyNamesTheSpeaker(words))
            return reading;
        if (!onlyPoints(words)) {
            if (!read->tail.isEmpty())
                words += QLatin1Char(' ') + read->tail;
            reading.words = words;
            return reading;
        }
    }
    // It points back: at the to-do said in the same words before it ("pick up the dry cleaning -
    // make it a task"), or said before the command was cut from them.
    reading.pointed = true;
    if (read->match.clauseStart > 0) {
        const QString before = toDoSaidBefore(read->text.left(read->match.clauseStart));
        if (!before.isEmpty() && !onlyPoints(before)) {
            reading.words = before;
            reading.pointed = false;
        }
        return reading;
    }
    if (!cut)
        return reading;
    const QStringList opening = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 2);
    const Regex start(QStringLiteral(R"((?<![\p{L}\p{N}]))") + Regex::escapedPattern(opening.join(QLatin1Char(' '))) + QStringLiteral(R"((?![\p{L}\p{N}]))"),
                      Regex::CaseInsensitive);
    const QList<RegexMatch> found = start.allMatches(said);
    if (found.isEmpty())
        return reading;
    // What the command was cut from is a to-do only where it says what is to be done: a preamble
    // ("My computer is a mess today.") or the asking itself ("can you ...") is none.
    const QString before = toDoWordsCleaned(withoutAStatementBefore(CommandPaddingNormalizer::commandText(said.left(found.constLast().start()))));
    const QString words = toDoWordsCleaned(withoutTheNeed(before));
    if (words != before && !words.isEmpty() && !onlyPoints(words)) {
        reading.words = words;
        reading.pointed = false;
    }
    return reading;
}

}  // namespace

std::optional<QString> toDoWords(const QString& command, const QString& said)
{
    return readToDo(command, said).words;
}

bool asksForAToDo(const QString& command, const QString& said)
{
    return readToDo(command, said).asked;
}

bool asksForAToDoItOnlyPointsAt(const QString& command, const QString& said)
{
    return readToDo(command, said).pointed;
}

namespace {

// A question, with no list named, about what the speaker still has to do: "what do I still have
// to do?", "what's left on my plate today", "Was muss ich noch erledigen?", "Was steht noch an?",
// asked as such or told ("tell me what I still have to do"). It asks what is left: a word of what
// remains ("still", "else", "left", "noch", "alles"), a time ("today", "heute Abend"), or a verb
// that is about what is pending ("erledigen", "anstehen"); "what do I have to do?" alone may ask
// how to do something. Nothing may follow but a time and the little words of a question: "what do
// I have to do to renew a passport?" asks how, not what is left.
bool asksWhatIsLeftToDo(const QString& text)
{
    static const Regex question = [] {
        const QString weekday = QStringLiteral(R"((?:mon|tues|wednes|thurs|fri|satur|sun)day)");
        const QString time = QStringLiteral(R"((?:today|tonight|tomorrow|(?:this|tomorrow)\s+(?:morning|afternoon|evening)|this\s+(?:week|weekend|month))"
                                            R"(|next\s+week|later(?:\s+today)?|(?:right\s+)?now|at\s+the\s+moment|on\s+)")
                             + weekday + QStringLiteral(R"(|by\s+(?:tonight|tomorrow|)") + weekday + QStringLiteral(R"(|the\s+end\s+of\s+the\s+(?:day|week)))"
                                                                                          R"(|before\s+(?:the\s+weekend|tonight|)")
                             + weekday + QStringLiteral(R"()|for\s+(?:today|tonight|tomorrow|)") + weekday
                             + QStringLiteral(R"(|the\s+(?:day|week|weekend)|the\s+rest\s+of\s+the\s+(?:day|week))))");
        const QString subject = QStringLiteral(R"((?:i|we))");
        const QString doing = QStringLiteral(R"((?:do|get\s+done|finish|sort\s+out|take\s+care\s+of))");
        const QString need = QStringLiteral(R"((?:(?:have|need|got)\s+to|gotta|must))");
        const QString left = QStringLiteral(R"((?:left|remaining|outstanding|pending))");
        const QString english = QStringLiteral("(?:what(?:\\s+else)?\\s+(?:(?:do|must)\\s+)?") + subject + QStringLiteral(R"((?:\s+(?:still|else))?\s+)") + need
                                + QStringLiteral(R"(\s+)") + doing + QStringLiteral("|what(?:\\s+else)?(?:\\s+have|['\u2019]ve)\\s+") + subject
                                + QStringLiteral(R"((?:\s+still)?\s+got(?:\s+)") + left + QStringLiteral(R"()?\s+to\s+)") + doing
                                + QStringLiteral("|what(?:\\s+else)?\\s+(?:(?:do|have)\\s+)?") + subject + QStringLiteral(R"((?:\s+still)?\s+(?:have|got)\s+)")
                                + left + QStringLiteral(R"(\s+to\s+)") + doing
                                + QStringLiteral("|what(?:['\u2019]s|\\s+is|\\s+are)(?:\\s+there)?\\s+(?:still|")
                                + left + QStringLiteral(R"()\s+(?:(?:for\s+(?:me|us)\s+)?to\s+(?:do|be\s+done|get\s+done)|on\s+(?:my|our)\s+plate))")
                                + QStringLiteral("|what(?:['\u2019]s|\\s+is)\\s+on\\s+(?:my|our)\\s+plate")
                                + QStringLiteral(R"(|what\s+(?:still\s+)?needs\s+(?:doing|to\s+be\s+done|to\s+get\s+done))")
                                + QStringLiteral(R"(|(?:is\s+there\s+)?anything(?:\s+else)?\s+(?:that\s+)?)") + subject + QStringLiteral(R"((?:\s+still)?\s+)")
                                + need + QStringLiteral(R"(\s+)") + doing + QStringLiteral(R"(|(?:do|have)\s+)") + subject
                                + QStringLiteral(R"((?:\s+still)?\s+(?:have|got)\s+anything(?:\s+else)?(?:\s+)") + left + QStringLiteral(R"()?\s+to\s+)") + doing
                                + QLatin1Char(')');
        const QString germanDay = QStringLiteral(R"((?:montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag))");
        // What a German question says between its words that asks nothing more: when, for whom,
        // and the little words ("Was muss ich denn heute noch alles erledigen?").
        const QString germanAround = QStringLiteral(
            R"((?:\s+(?:noch|alles|denn|eigentlich|so|jetzt|gerade|mal|bitte|heute|morgen|übermorgen|früh|vormittag|mittag|nachmittag|abend)"
            R"(|diese\s+woche|nächste\s+woche|am\s+wochenende|(?:am\s+)?)")
                                   + germanDay + QStringLiteral(R"(|bis\s+(?:morgen|heute\s+abend|zum\s+wochenende|)") + germanDay
                                   + QStringLiteral(R"()|für\s+(?:heute|morgen|diese\s+woche)|bei\s+(?:mir|uns)|für\s+(?:mich|uns)|als\s+nächstes))*)");
        const QString deSubject = QStringLiteral(R"(\s+(?:ich|wir))");
        const QString deMust = QStringLiteral(R"(\s+(?:muss|müssen|sollte|sollten|soll|sollen))");
        const QString deDoing = QStringLiteral(R"(\s+(?:erledigen|machen|tun|schaffen|abarbeiten))");
        const QString deToDo = QStringLiteral(R"(\s+zu\s+(?:tun|erledigen|machen))");
        const QString deHave = QStringLiteral(R"(\s+(?:hab|habe|haben))");
        const QString german = QStringLiteral("(?:was") + germanAround + deMust + deSubject + germanAround + deDoing
                               + QStringLiteral("|was") + deHave + deSubject + germanAround + deToDo
                               + QStringLiteral(R"(|was\s+(?:gibt(?:\s+es|['\u2019]?s)|ist))") + germanAround + deToDo
                               + QStringLiteral(R"(|was\s+(?:steht|liegt))") + germanAround + QStringLiteral(R"(\s+an)")
                               + QStringLiteral("|was") + germanAround + QStringLiteral(R"(\s+muss)") + germanAround
                               + QStringLiteral(R"(\s+(?:erledigt|gemacht|getan)\s+werden)")
                               // Told, the verb last: "Sag mir, was ich heute noch erledigen muss".
                               + QStringLiteral("|was") + deSubject + germanAround + deDoing + deMust
                               + QStringLiteral("|was") + deSubject + germanAround + deToDo + deHave
                               + QStringLiteral("|was") + germanAround + QStringLiteral(R"(\s+(?:ansteht|anliegt))")
                               + QStringLiteral("|was") + germanAround + deToDo + QStringLiteral(R"(\s+ist))");
        // What remains, a time, or a verb of what is pending, somewhere in the question.
        const QString leftToDo = QStringLiteral(
            R"((?=.*(?<![\p{L}])(?:still|else|yet|left|remaining|outstanding|pending|noch|alles|erledig\p{L}*|steht|liegt|ansteht|anliegt)"
            R"(|today|tonight|tomorrow|morning|afternoon|evening|week|weekend|heute|morgen|übermorgen|vormittag|nachmittag|abend|woche|wochenende)"
            R"(|(?:mon|tues|wednes|thurs|fri|satur|sun)day|montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)(?![\p{L}])))");
        // After it: a time, and the little words that end a question.
        const QString end = QStringLiteral(R"((?:[\s,]+(?:)") + time
                            + QStringLiteral(R"(|still|left|then|please|again|for\s+(?:me|us)|denn|eigentlich|bitte|noch|danke))*[\s.!?]*$)");
        return Regex(leftToDo + QStringLiteral(R"((?:^|[\s,])(?:)") + english + QLatin1Char('|') + german + QLatin1Char(')') + end,
                     Regex::CaseInsensitive | Regex::DotMatchesLineSeparators);
    }();
    return question.matches(text);
}

}  // namespace

bool asksForTheToDoList(const QString& said)
{
    const QString text = TextTools::trimmed(CommandPaddingNormalizer::commandText(said));
    if (text.isEmpty())
        return false;
    const ToDoReading reading = readToDo(text, said);
    if (reading.listAsked)
        return true;
    return !reading.asked && !asksToAdd(text) && asksWhatIsLeftToDo(text);
}

bool asksToAdd(const QString& command)
{
    static const Regex adding(
        QStringLiteral(R"(^(?:add|put|pop|stick|throw|jot|note\s+down|write\s+down|insert|include|append|create|save|set\s+up|schedule)"
                       R"(|ajoute[rz]?|mets|cr[ée]e[rz]?|a[ñn]ade|agrega|pon|crea|f[üu]ge?|setz[e]?|trag[e]?|erstell[e]?|notier[e]?)(?![\p{L}\p{N}]))"),
        Regex::CaseInsensitive);
    return adding.matches(TextTools::trimmed(command));
}

}  // namespace ploxen::MultilingualCommandLexicon
