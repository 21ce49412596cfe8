#include "text/MultilingualCommandLexicon.h"

#include "platform/Regex.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/TextTools.h"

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

// Where a to-do is put: a preposition and the name of a to-do list, each language with its own.
const QString& toDoListPattern()
{
    static const QString list = QStringLiteral(
        R"((?:(?:to|on|onto|in|into)\s+(?:(?:(?:my|the|our|your|a)\s+)?(?:(?:to-?do|to\s+do|task|tasks)\s+list|to-?dos?|tasks)"
        R"(|list\s+of\s+(?:tasks|to-?dos|things\s+to\s+do)|things[ -]to[ -]do\s+list)|(?:my|the|our|your)\s+to\s+dos?))"
        R"(|(?:[aà]|sur|dans)\s+(?:ma|la|notre)\s+liste\s+(?:de\s+t[aâ]ches|des\s+t[aâ]ches|de\s+choses\s+[aà]\s+faire|to-?do))"
        R"(|(?:a|en)\s+(?:mi|la|nuestra)\s+lista\s+de\s+(?:tareas|pendientes|cosas\s+por\s+hacer)))");
    return list;
}

// A to-do's noun ("to-do", "task", "tâche", "tarea"), not the list of them.
const QString& toDoNounPattern()
{
    static const QString noun = QStringLiteral(R"((?:to-?do|to\s+do|task|t[aâ]che|tarea)(?:\s+item)?(?!\s*-?\s*lists?\b)(?![\p{L}\p{N}-]))");
    return noun;
}

// A time said after the list names when the to-do is for ("... to my to-do list for Friday").
const QString& toDoTimeTail()
{
    static const QString tail = QStringLiteral(R"((?:\s+((?:for(?!\s+(?:me|us)\b)|by|on|before|until|today|tomorrow|tonight|this|next)\b[^\n]{0,40}?))?)");
    return tail;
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

}  // namespace

namespace {

// What is said after a request for a to-do that asks nothing more: "... for me", "... please",
// "... too".
const QString& toDoEnd()
{
    static const QString end = QStringLiteral(R"((?:[\s,]+(?:for\s+(?:me|us)|please|too|as\s+well))*[\s.!?]*$)");
    return end;
}

const QString& toDoAddVerb()
{
    static const QString verb = QStringLiteral(
        R"((?:add|put|pop|stick|throw|write(?:\s+down)?|jot(?:\s+down)?|note\s+down|place|include|append|ajoute[rz]?|mets|mettre|a[ñn]ade|agrega|pon)\s+)");
    return verb;
}

// A request for a to-do that points back at what was said before it: "add it as a task", "can you
// put that on my to-do list", "make it a task".
const QString& toDoOfWhatWasSaid()
{
    static const QString request = QStringLiteral(R"((?:(?:and|so|then|please|can|could|would|will|you|just|maybe)\s+)*)")
                                   + QStringLiteral(R"((?:(?:save|set|log|make|keep)\s+|)") + toDoAddVerb() + QStringLiteral(R"())")
                                   + QStringLiteral(R"((?:it|that|this|them|those)\s+(?:(?:as\s+)?(?:an?\s+)?(?:new\s+)?)") + toDoNounPattern()
                                   + QStringLiteral(R"(|)") + toDoListPattern() + QStringLiteral(R"())") + toDoEnd();
    return request;
}

// German: the names of a to-do list ("Aufgabenliste", "To-do-Liste", "Erledigungsliste", "meine
// Aufgaben", "die To-dos"), with the preposition or the dative ("... meiner To-do-Liste hinzu")
// that puts a to-do there; a to-do's own noun; the verbs of putting, adding and making, as the
// imperative that opens a request and as the infinitive that ends a question ("Kannst du ... auf
// meine Aufgabenliste setzen?"), and the particle a separable verb leaves at the end ("Füg ...
// hinzu", "Trag ... ein").
const QString& germanListNoun()
{
    static const QString noun =
        QStringLiteral(R"((?:(?:aufgaben|to-?do|todo|erledigungs)-?listen?|aufgaben|to-?dos|todos|erledigungen)(?![\p{L}\p{N}-]))");
    return noun;
}

const QString& germanToDoListPattern()
{
    static const QString list = QStringLiteral(R"((?:(?:(?:auf|in|zu|an)\s+(?:meine[rnms]?|unsere[rnms]?|deine[rnms]?|die|der|den|dem)|zur|zum|ins|aufs)"
                                               R"(|meine[rnms]?|unsere[rnms]?|der|den)\s+)")
                                + germanListNoun() + QLatin1Char(')');
    return list;
}

const QString& germanToDoNoun()
{
    static const QString noun = QStringLiteral(R"((?:aufgabe|to-?do|todo|erledigung)(?!-?listen?)(?![\p{L}\p{N}-]))");
    return noun;
}

const QString& germanAddVerb()
{
    static const QString verb = QStringLiteral(R"((?:setz|schreib|f[üu]g|fueg|trag|pack|tu|leg|notier|speicher|nimm|mach|erstell)e?(?![\p{L}\p{N}])\s+)");
    return verb;
}

// What German puts between a verb and its object that asks nothing more: "Setz bitte mal ...".
const QString& germanRequestFillers()
{
    static const QString fillers = QStringLiteral(R"((?:(?:bitte|mal|doch|noch|eben|schnell|kurz|mir|uns|gleich|jetzt|einfach)[\s,]+)*)");
    return fillers;
}

const QString& germanParticle()
{
    static const QString particle = QStringLiteral(R"((?:\s+(?:mit\s+)?(?:hinzu|ein|drauf|dazu|auf|an|rein|mit))?)");
    return particle;
}

// "Kannst du (mir bitte) ...", "Könnten Sie ...": a question whose verb comes last.
const QString& germanAsking()
{
    static const QString asking = QStringLiteral(R"((?:(?:kannst|k[öo]nntest|w[üu]rdest)\s+du|(?:k[öo]nnen|k[öo]nnten|w[üu]rden)\s+sie)[\s,]+)")
                                  + germanRequestFillers();
    return asking;
}

const QString& germanInfinitive()
{
    static const QString verb = QStringLiteral(
        R"((?:setzen|schreiben|hinzuf[üu]gen|hinzufuegen|eintragen|packen|aufnehmen|tun|speichern|notieren|anlegen|machen|erstellen)"
        R"(|drauf(?:setzen|schreiben|packen|tun)|rein(?:schreiben|packen|setzen|tun)|dazu(?:schreiben|packen|tun|nehmen)))");
    return verb;
}

const QString& germanEnd()
{
    static const QString end = QStringLiteral(R"((?:[\s,]+(?:bitte|f[üu]r\s+(?:mich|uns)|auch|noch|danke(?:\s+sch[öo]n)?))*[\s.!?]*$)");
    return end;
}

// "als (neue) Aufgabe".
const QString& germanAsAToDo()
{
    static const QString as = QStringLiteral(R"(als\s+(?:eine?\s+)?(?:neue\s+)?)") + germanToDoNoun();
    return as;
}

// A German request for a to-do that points back at what was said before it: "setz das auf meine
// Aufgabenliste", "trag es als Aufgabe ein", "mach daraus eine Aufgabe", "kannst du das auf meine
// To-do-Liste setzen".
const QString& germanToDoOfWhatWasSaid()
{
    static const QString request = [] {
        const QString& fill = germanRequestFillers();
        const QString point = QStringLiteral(R"((?:das|es|dies|dieses|diese)\s+)");
        const QString where = QStringLiteral("(?:") + germanAsAToDo() + QLatin1Char('|') + germanToDoListPattern() + QLatin1Char(')');
        const QString aToDo = QStringLiteral(R"((?:eine?\s+)?(?:neue\s+)?)") + germanToDoNoun();
        const QString out = QStringLiteral(R"((?:daraus|draus|davon))");
        return QStringLiteral(R"((?:(?:und|dann|bitte|also|jetzt|einfach)\s+)*(?:)") + germanAddVerb() + fill + point + fill + where + germanParticle()
               + QStringLiteral(R"(|mach(?:e)?\s+)") + fill + out + QStringLiteral(R"(\s+)") + fill + aToDo
               + QStringLiteral(R"(|mach(?:e)?\s+)") + fill + aToDo + QStringLiteral(R"(\s+)") + out
               + QLatin1Char('|') + germanAsking() + point + fill + where + QStringLiteral(R"(\s+)") + germanInfinitive()
               + QLatin1Char('|') + germanAsking() + out + QStringLiteral(R"(\s+)") + aToDo + QStringLiteral(R"(\s+machen)")
               + QLatin1Char('|') + germanAsking() + aToDo + QStringLiteral(R"(\s+)") + out + QStringLiteral(R"(\s+machen)")
               + QLatin1Char(')') + germanEnd();
    }();
    return request;
}

// A request that opens a to-do and says no more: "new to-do", "add a task", "Neue Aufgabe".
const QString& toDoOpenedBare()
{
    static const QString opened = QStringLiteral(R"(^(?:(?:create|make|add|set\s+up)\s+(?:an?\s+)?(?:new\s+)?|new\s+))") + toDoNounPattern()
                                  + toDoEnd() + QStringLiteral(R"(|^(?:(?:erstell|leg|mach|notier)e?\s+(?:eine?\s+)?(?:neue\s+)?)")
                                  + germanToDoNoun() + QStringLiteral(R"((?:\s+an)?|neue[rs]?\s+)") + germanToDoNoun() + QLatin1Char(')') + germanEnd();
    return opened;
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

// What the command asks for: whether it has a to-do request's shape, and the to-do when it names
// one.
struct ToDoReading {
    bool asked = false;
    std::optional<QString> words;
    // Its words only point at the to-do ("add that to my to-do list"), which is neither said in
    // them nor before them.
    bool pointed = false;
};

// The to-do said after the dative "aus" without its article: "aus dem Anruf beim Zahnarzt" is the
// to-do "Anruf beim Zahnarzt".
QString withoutTheDativeArticle(const QString& words)
{
    static const Regex article(QStringLiteral(R"(^(?:dem|der|den)\s+(?=\S))"), Regex::CaseInsensitive);
    return article.replaceFirst(words, QString());
}

ToDoReading readToDo(const QString& command, const QString& said)
{
    struct Form {
        Regex pattern;
        // The to-do said before the request that points at it.
        bool saidBefore = false;
        // The to-do said in the dative, its article taken off.
        bool dative = false;
    };
    // The forms, most specific first; group 1 is the to-do, group 2 a time said after the list.
    static const QList<Form> forms = [] {
        const QString& list = toDoListPattern();
        const QString& noun = toDoNounPattern();
        const QString& tail = toDoTimeTail();
        const QString& end = toDoEnd();
        const QString& addVerb = toDoAddVerb();
        const QString& deList = germanToDoListPattern();
        const QString& deNoun = germanToDoNoun();
        const QString& deVerb = germanAddVerb();
        const QString& deFill = germanRequestFillers();
        const QString& deAsk = germanAsking();
        const QString& deInfinitive = germanInfinitive();
        const QString& deEnd = germanEnd();
        const QString& deParticle = germanParticle();
        const QString separator = QStringLiteral(R"((?:\s*[,;:.!?\-\u2013\u2014]+\s*|\s+)())");
        const auto form = [](const QString& pattern, bool saidBefore = false, bool dative = false) {
            return Form{Regex(pattern, Regex::CaseInsensitive), saidBefore, dative};
        };
        // "eine (neue) Aufgabe", "ein To-do": the article that makes the words before it the to-do's.
        const QString deAToDo = QStringLiteral(R"(eine?\s+(?:neue[sn]?\s+)?)") + deNoun;
        return QList<Form>{
            // "I need to remember to renew the car tax, add it as a task", "pick up the dry cleaning -
            // can you put that on my to-do list", "Ich muss noch die Garage aufräumen, mach daraus
            // eine Aufgabe": the to-do said first, then asked for as "it". Read first: "put the bins
            // out, add it to my to-do list" is no to-do "the bins out, add it".
            form(QStringLiteral(R"(^(.+?))") + separator + toDoOfWhatWasSaid(), true),
            form(QStringLiteral(R"(^(.+?))") + separator + germanToDoOfWhatWasSaid(), true),
            // "add to my to-do list: call Anna", "put a task on my to-do list - call Anna".
            form(QStringLiteral("^") + addVerb + QStringLiteral(R"((?:(?:an?|une|una)\s+(?:new\s+)?)" ) + noun
                 + QStringLiteral(R"(\s+)?)") + list + QStringLiteral(R"(\s*[:,\-\u2013\u2014]?\s+(.+?)())") + end),
            // "add pick up stamps to my to-do list", "put oat milk on the task list for Friday".
            form(QStringLiteral("^") + addVerb + QStringLiteral(R"((.+?)\s+)") + list + tail + end),
            // "add call the bank as a task", "save renew the passport as a to-do".
            form(QStringLiteral(R"(^(?:add|put|save|set|log|make|create|keep|write\s+down|jot\s+down)\s+(.+?)\s+as\s+(?:an?\s+)?(?:new\s+)?)")
                 + noun + tail + end),
            // "make picking up the prescription a task", "turn clearing the gutters into a to-do":
            // the to-do inside the request that makes it one.
            form(QStringLiteral(R"(^(?:make|turn)\s+(?!sure\b)(.+?)(?<!\b(?:for|of|to|with|in|on|at|about))\s+(?:into\s+)?(?:an?|one)\s+(?:new\s+)?)")
                 + noun + tail + end),
            // "create a to-do: pick up stamps", "add a task to call the vet", "new task renew passport",
            // "crée une tâche : payer le loyer", "añade una tarea: comprar pan".
            form(QStringLiteral(R"(^(?:(?:create|make|add|set\s+up|cr[ée]e[rz]?|ajoute[rz]?|crea|a[ñn]ade|agrega)\s+)"
                                R"((?:(?:an?|one|another|une|una)\s+)?(?:new\s+|nouvelle\s+|nueva\s+)?|(?:new|nouvelle|nueva)\s+))")
                 + noun
                 + QStringLiteral(R"((?:\s*[:\-\u2013\u2014]\s*|\s+(?:to|for|called|named|titled|that\s+says|saying|about|out\s+of|from|of|pour|de|para)\s+|\s+)(.+?)())") + end),
            // "to-do: pick up stamps", "task - call the vet", "Aufgabe: Paket zur Post bringen".
            form(QStringLiteral(R"(^(?:)") + noun + QLatin1Char('|') + deNoun + QStringLiteral(R"()\s*[:\-\u2013\u2014]\s*(.+?)())") + end),
            // "Setz Hafermilch auf meine Aufgabenliste", "Füg Fenster putzen zu meinen Aufgaben
            // hinzu", "Kannst du Rasen mähen in meine Aufgaben aufnehmen?".
            form(QStringLiteral("^") + deVerb + deFill + QStringLiteral(R"((.+?)\s+)") + deList + deParticle + QStringLiteral("()") + deEnd),
            form(QStringLiteral("^") + deAsk + QStringLiteral(R"((.+?)\s+)") + deList + QStringLiteral(R"(\s+)") + deInfinitive + QStringLiteral("()")
                 + deEnd),
            // "Trag Reifen wechseln als Aufgabe ein", "Kannst du ... als Aufgabe eintragen?".
            form(QStringLiteral("^") + deVerb + deFill + QStringLiteral(R"((.+?)\s+)") + germanAsAToDo() + deParticle + QStringLiteral("()") + deEnd),
            form(QStringLiteral("^") + deAsk + QStringLiteral(R"((.+?)\s+)") + germanAsAToDo() + QStringLiteral(R"(\s+)") + deInfinitive
                 + QStringLiteral("()") + deEnd),
            // "Mach aus dem Anruf beim Zahnarzt eine Aufgabe", "Kannst du aus Rasen mähen ein To-do
            // machen?": the to-do in the dative after "aus".
            form(QStringLiteral(R"(^(?:mach|erstell)e?\s+)") + deFill + QStringLiteral(R"(aus\s+(.+?)\s+)") + deFill + deAToDo + QStringLiteral("()")
                     + deEnd,
                 false, true),
            form(QStringLiteral("^") + deAsk + QStringLiteral(R"(aus\s+(.+?)\s+)") + deFill + deAToDo
                     + QStringLiteral(R"(\s+(?:machen|erstellen|anlegen)())") + deEnd,
                 false, true),
            // "Mach die Steuererklärung zu einer Aufgabe".
            form(QStringLiteral(R"(^mach(?:e)?\s+)") + deFill + QStringLiteral(R"((.+?)\s+zu\s+(?:einer|meiner)\s+(?:neuen\s+)?)") + deNoun
                 + QStringLiteral("()") + deEnd),
            form(QStringLiteral("^") + deAsk + QStringLiteral(R"((.+?)\s+zu\s+(?:einer|meiner)\s+(?:neuen\s+)?)") + deNoun
                 + QStringLiteral(R"(\s+machen())") + deEnd),
            // "Neue Aufgabe: den Keller entrümpeln", "Erstell eine Aufgabe: Zahnarzt anrufen", "Leg
            // eine neue Aufgabe an: Blumen gießen".
            form(QStringLiteral(R"(^(?:(?:erstell|mach|leg|notier|schreib)e?\s+)") + deFill + QStringLiteral(R"((?:eine?\s+)?(?:neue\s+)?)") + deNoun
                 + QStringLiteral(R"((?:\s+an)?\s*[:\-\u2013\u2014]\s*|neue[rs]?\s+)") + deNoun
                 + QStringLiteral(R"((?:\s*[:\-\u2013\u2014]\s*|\s+)))") + QStringLiteral(R"((.+?)())") + deEnd),
        };
    }();
    const QString text = TextTools::trimmed(command);
    if (text.isEmpty())
        return {};
    ToDoReading reading;
    for (const Form& form : forms) {
        const std::optional<RegexMatch> match = form.pattern.firstMatch(text);
        if (!match || !match->hasGroup(1))
            continue;
        reading.asked = true;
        QString words = form.saidBefore ? toDoSaidBefore(match->captured(1)) : toDoWordsCleaned(withoutTheNeed(toDoWordsCleaned(match->captured(1))));
        if (words.isEmpty() || onlyPoints(words) || onlyNamesTheSpeaker(words)) {
            reading.pointed = onlyPoints(words);
            break;
        }
        if (form.dative)
            words = withoutTheDativeArticle(words);
        if (match->hasGroup(2) && match->length(2) > 0)
            words += QLatin1Char(' ') + toDoWordsCleaned(match->captured(2));
        reading.words = words;
        return reading;
    }
    static const Regex opened(toDoOpenedBare(), Regex::CaseInsensitive);
    if (opened.matches(TextTools::trimmed(withoutAStatementBefore(text))))
        reading.asked = true;
    // "... . Save that as a to-do": the command alone points back, at the words said before it,
    // which the command was cut from as a sentence of their own.
    static const Regex pointing(QStringLiteral("^(?:") + toDoOfWhatWasSaid() + QStringLiteral(")|^(?:") + germanToDoOfWhatWasSaid() + QLatin1Char(')'),
                                Regex::CaseInsensitive);
    if (!pointing.matches(text))
        return reading;
    reading.asked = true;
    reading.pointed = true;
    if (said.isEmpty())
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
    if (text.isEmpty() || asksForAToDo(text, said) || asksToAdd(text))
        return false;
    static const Regex question = [] {
        // The user's list or its to-dos, as a question names them.
        const QString english = QStringLiteral(
            R"((?:(?:my|our|the|which|what|any|all\s+(?:my|the|of\s+my))\s+(?:open\s+|outstanding\s+|remaining\s+|current\s+)?)"
            R"((?:(?:to-?do|to\s+do|task)s?\s+list|to-?dos|to\s+dos|todos|tasks|list\s+of\s+(?:tasks|to-?dos|things\s+to\s+do)|things[ -]to[ -]do(?:\s+list)?)"
            R"((?![\p{L}\p{N}-]))))");
        const QString german = QStringLiteral(R"((?:(?:meine[rnms]?|unsere[rnms]?|die|der|den|welche[rnms]?|alle)\s+(?:(?:noch\s+)?offenen?\s+)?)"
                                              R"(|(?:noch\s+)?offenen?\s+))")
                               + germanListNoun();
        const QString list = QStringLiteral("(?:") + english + QLatin1Char('|') + german + QLatin1Char(')');
        const QString interrogative = QStringLiteral(R"((?:(?:which|what|welche[rnms]?)\s+))");
        // Words that open a question or a request to see it.
        const QString opener = QStringLiteral(
            R"((?:what(?:['\u2019]s|\s+is|\s+are|\s+do|\s+does)?|whats|which|how\s+many|do|does|is|are|have|has|any|anything|show|list|read|tell|give|open)"
            R"(|display|bring\s+up|pull\s+up|go\s+through|check|see|look\s+at|was|welche[rnms]?|wie\s+viele|hab|habe|haben|gibt|steht|stehen|ist|sind)"
            R"(|zeig|zeige|lies|les|nenn|nenne|sag|gib|[öo]ffne|geh|schau|sieh)(?![\p{L}\p{N}']))");
        // What the question says after the list: its own verb, subject and little words ("which
        // tasks do I have", "was auf meiner Aufgabenliste steht", "Lies mir ... vor").
        const QString rest = QStringLiteral(
            R"((?:\s+(?:do|i|we|have|got|are|is|there|still|left|open|remaining|pending|on|in|right|now|today|currently|please|thanks|habe|hab)"
            R"(|haben|ich|wir|noch|sind|ist|stehen|steht|an|offen|es|gibt|drauf|darauf|vor|durch|heute|gerade|bitte|denn|eigentlich|danke)(?![\p{L}\p{N}]))*)");
        return Regex(QStringLiteral(R"((?:^|[\s,])(?:)") + opener + QStringLiteral(R"((?:\s+[^\s]+){0,6}?\s+|(?=)") + interrogative
                         + QStringLiteral("))") + list + rest + toDoTimeTail() + QStringLiteral(R"([\s.!?]*$)"),
                     Regex::CaseInsensitive);
    }();
    return question.matches(text) || asksWhatIsLeftToDo(text);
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
