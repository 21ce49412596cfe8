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

// Words that only point at something said before: no to-do of their own.
bool onlyPoints(const QString& words)
{
    static const QSet<QString> pointing = toDoWordSet({"this", "that", "it", "these", "those", "them", "the selection", "selected text",
                                                      "the selected text", "ça", "ca", "ceci", "cela", "esto", "eso"});
    return pointing.contains(TextTools::lowered(words));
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

// The to-do without the speaker's saying that it is to be done: "I need to remember to renew the
// car tax" is "renew the car tax", as are "I've got to ...", "we must ...", "don't let me forget
// to ..." and "remind me to ...", which ask for nothing the to-do holds.
QString withoutTheNeed(const QString& words)
{
    // Blanks or a comma between the words: a filler said inside them leaves its comma ("I, uh,
    // need to ...").
    static const Regex need(
        QStringLiteral(R"(^(?:(?:i|we)(?:\s*['\u2019](?:ve|d|ll)|[\s,]+will|[\s,]+would)?[\s,]+(?:(?:really|still|also|just|definitely)[\s,]+)?)"
                       R"((?:need|have|has|got|must(?:n['\u2019]?t)?|should|ought|gotta|want)(?:[\s,]+to)?[\s,]+)"
                       R"(|(?:don['\u2019]?t|do[\s,]+not)[\s,]+let[\s,]+(?:me|us)[\s,]+forget[\s,]+(?:to[\s,]+)?|remind[\s,]+(?:me|us)[\s,]+to[\s,]+)?)"
                       R"((?:(?:remember|(?:not[\s,]+)?forget)[\s,]+to[\s,]+)?)"),
        Regex::CaseInsensitive);
    const QString bare = need.replaceFirst(words, QString());
    return bare.isEmpty() ? words : bare;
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

// The to-do said before a request that points back at it, as said: without the padding around
// it, a statement before it or the speaker's saying that it is to be done.
QString toDoSaidBefore(const QString& before)
{
    return toDoWordsCleaned(withoutTheNeed(toDoWordsCleaned(withoutAStatementBefore(CommandPaddingNormalizer::commandText(before)))));
}

}  // namespace

std::optional<QString> toDoWords(const QString& command, const QString& said)
{
    // The forms, most specific first; group 1 is the to-do, group 2 a time said after the list.
    static const QList<Regex> forms = [] {
        const QString& list = toDoListPattern();
        const QString& noun = toDoNounPattern();
        const QString& tail = toDoTimeTail();
        const QString& end = toDoEnd();
        const QString& addVerb = toDoAddVerb();
        const auto form = [](const QString& pattern) { return Regex(pattern, Regex::CaseInsensitive); };
        return QList<Regex>{
            // "I need to remember to renew the car tax, add it as a task", "pick up the dry cleaning -
            // can you put that on my to-do list": the to-do said first, then asked for as "it". Read
            // first: "put the bins out, add it to my to-do list" is no to-do "the bins out, add it".
            form(QStringLiteral(R"(^(.+?)(?:\s*[,;:.!?\-\u2013\u2014]+\s*|\s+)())") + toDoOfWhatWasSaid()),
            // "add to my to-do list: call Anna", "put a task on my to-do list - call Anna".
            form(QStringLiteral("^") + addVerb + QStringLiteral(R"((?:(?:an?|une|una)\s+(?:new\s+)?)" ) + noun
                 + QStringLiteral(R"(\s+)?)") + list + QStringLiteral(R"(\s*[:,\-\u2013\u2014]?\s+(.+?)())") + end),
            // "add pick up stamps to my to-do list", "put oat milk on the task list for Friday".
            form(QStringLiteral("^") + addVerb + QStringLiteral(R"((.+?)\s+)") + list + tail + end),
            // "add call the bank as a task", "save renew the passport as a to-do".
            form(QStringLiteral(R"(^(?:add|put|save|set|log|make|create|keep|write\s+down|jot\s+down)\s+(.+?)\s+as\s+(?:an?\s+)?(?:new\s+)?)")
                 + noun + tail + end),
            // "create a to-do: pick up stamps", "add a task to call the vet", "new task renew passport",
            // "crée une tâche : payer le loyer", "añade una tarea: comprar pan".
            form(QStringLiteral(R"(^(?:(?:create|make|add|set\s+up|cr[ée]e[rz]?|ajoute[rz]?|crea|a[ñn]ade|agrega)\s+)"
                                R"((?:(?:an?|one|another|une|una)\s+)?(?:new\s+|nouvelle\s+|nueva\s+)?|(?:new|nouvelle|nueva)\s+))")
                 + noun
                 + QStringLiteral(R"((?:\s*[:\-\u2013\u2014]\s*|\s+(?:to|for|called|named|titled|that\s+says|saying|about|pour|de|para)\s+|\s+)(.+?)())") + end),
            // "to-do: pick up stamps", "task - call the vet".
            form(QStringLiteral(R"(^)") + noun + QStringLiteral(R"(\s*[:\-\u2013\u2014]\s*(.+?)())") + end),
        };
    }();
    const QString text = TextTools::trimmed(command);
    if (text.isEmpty())
        return std::nullopt;
    for (const Regex& form : forms) {
        const std::optional<RegexMatch> match = form.firstMatch(text);
        if (!match || !match->hasGroup(1))
            continue;
        QString words = &form == &forms.first() ? toDoSaidBefore(match->captured(1)) : toDoWordsCleaned(withoutTheNeed(toDoWordsCleaned(match->captured(1))));
        if (words.isEmpty() || onlyPoints(words))
            break;
        if (match->hasGroup(2) && match->length(2) > 0)
            words += QLatin1Char(' ') + toDoWordsCleaned(match->captured(2));
        return words;
    }
    // "... . Save that as a to-do": the command alone points back, at the words said before it,
    // which the command was cut from as a sentence of their own.
    static const Regex pointing(QStringLiteral("^") + toDoOfWhatWasSaid(), Regex::CaseInsensitive);
    if (said.isEmpty() || !pointing.matches(text))
        return std::nullopt;
    const QStringList opening = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 2);
    const Regex start(QStringLiteral(R"((?<![\p{L}\p{N}]))") + Regex::escapedPattern(opening.join(QLatin1Char(' '))) + QStringLiteral(R"((?![\p{L}\p{N}]))"),
                      Regex::CaseInsensitive);
    const QList<RegexMatch> found = start.allMatches(said);
    if (found.isEmpty())
        return std::nullopt;
    const QString words = toDoSaidBefore(said.left(found.constLast().start()));
    if (words.isEmpty() || onlyPoints(words))
        return std::nullopt;
    return words;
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
