/*
 * Recognises to-do commands by matching the words against one fixed table of phrases and nouns.
 * Each phrase carries an integer that packs what it does with the kind of noun it expects, and
 * each noun carries its own kind. match() runs the grammar, unpacks the expected kind and keeps
 * the result where a noun found agrees with it; actionOf() reads what the phrase does from the
 * same integer. A new phrase therefore needs a meaning whose kind fits the nouns people say in it.
 */
#include "text/ToDoCommandTable.h"

namespace ploxen::ToDoCommandTable {

namespace {

using CommandGrammar::Language;
using CommandGrammar::Mood;
using CommandGrammar::Noun;
using CommandGrammar::Phrase;
using CommandGrammar::Shape;

constexpr Language en = Language::english;
constexpr Language de = Language::german;

// A row gives language, packed meaning, mood, pattern and, where needed, the sentence shapes. The
// {} stands for a noun from nouns() and the three dots for the to-do's own words: rows that carry
// a to-do have the dots, rows that open one, point back or show the list do not.
std::vector<Phrase> phrases()
{
    // Packed as action plus kind times 16: carries with list is 1 + 2 * 16 = 33, and match() gets
    // the list back as 33 >> 4 = 2.
    const int onList = meaning(carries, list);
    // This is 1 + 1 * 16 = 17: the noun must name a single to-do, and a noun of the list alone
    // does not satisfy it.
    const int made = meaning(carries, toDo);
    // For the "{}: ..." rows, where "Task: ..." and "To-do list: ..." both introduce a to-do;
    // match() skips its check of the noun for this kind.
    const int named = meaning(carries, either);
    // Kept apart from made, though both want a to-do, because "aus" puts the to-do's words in the
    // dative and the reader of the action has to know that.
    const int dative = meaning(carriesInTheDative, toDo);
    const int back = meaning(pointsBack, toDo);
    // The opening rows share verbs with the made rows; the action, 4 against 1, is what tells
    // "create a task" from "create a task to ...".
    const int opened = meaning(opens, toDo);
    const int shown = meaning(shows, list);
    const QList<Shape> said{Shape::imperative};
    const QList<Shape> wished{Shape::wish};
    const QList<Shape> asked{Shape::stateQuestion};
    // "Anything left on my list" has no verb to fix its form, so its row is admitted in four
    // shapes, told as well as asked.
    const QList<Shape> askedOrTold{Shape::stateQuestion, Shape::imperative, Shape::question, Shape::wish};
    // The list's noun alone, and a verb that shows it.
    const QList<Shape> listAlone{Shape::nounFirst, Shape::imperative, Shape::wish, Shape::stateQuestion};
    const QList<Shape> showing{Shape::imperative, Shape::question, Shape::wish, Shape::stateQuestion};
    // For German rows that end in an infinitive, such as "mir {} zeigen", which depend on an
    // opening like "Kannst du" or "Ich möchte" and so leave out the imperative.
    const QList<Shape> askedFor{Shape::question, Shape::wish};
    return {
        // English. A to-do opened, first: "make a task" names nothing. The list's noun alone asks
        // for the list ("To-do list, please").
        {en, opened, Mood::imperative, "create|make|add|start|open {}"},
        {en, opened, Mood::imperative, "set up {}"},
        {en, opened, Mood::any, "new {}", said},
        {en, made, Mood::any, "new {} to|for|called|named|titled|about|saying? ...", said},
        {en, shown, Mood::any, "{}", listAlone},
        // Put on the list, a phrasal verb's particle with it.
        {en, onList, Mood::imperative, "add|put|pop|stick|throw|place|include|append|write|jot|set|get|save ... to|on|onto|in|into {}"},
        {en, onList, Mood::imperative, "put|write|jot|set|get|note|pop ... down on|in|onto|to {}"},
        {en, onList, Mood::imperative, "write|jot|note|put down ... to|on|onto|in|into {}"},
        {en, onList, Mood::imperative, "add|put|pop|stick|write|jot|note|set|get down? to|on|onto|in|into {} ..."},
        // Made one, with the to-do after the noun or inside the request.
        {en, made, Mood::imperative, "create|make|add|start|open|write|jot|log|save {} to|for|called|named|titled|about|saying? ..."},
        {en, made, Mood::imperative, "set up {} to|for|called|named|titled|about|saying? ..."},
        {en, made, Mood::imperative, "create|make {} out of ..."},
        {en, made, Mood::imperative, "create|make {} from ..."},
        {en, made, Mood::imperative, "make|turn ... into? {}"},
        {en, made, Mood::imperative, "add|put|save|set|log|make|create|keep ... as {}"},
        {en, made, Mood::imperative, "write|jot|note ... down as {}"},
        {en, made, Mood::imperative, "write|jot|note down ... as {}"},
        {en, made, Mood::imperative, "add|put|save|set|log as {} ..."},
        {en, made, Mood::imperative, "write|jot|note down as {} ..."},
        {en, named, Mood::any, "{}: ..."},
        {en, made, Mood::any, "{} for|to|about ...", wished},
        // The list asked for.
        {en, shown, Mood::imperative, "show|read|list|open|display|check|see|view|give|tell me|us? {}", showing},
        {en, shown, Mood::imperative, "read|bring|pull|go out|up|through|over {}", showing},
        {en, shown, Mood::imperative, "go|run|walk through|over {} with me|us", showing},
        // What is on it, or what is left on it.
        {en, shown, Mood::any, "what's|whats left? on|in {}", asked},
        {en, shown, Mood::any, "what is|are left? on|in {}", asked},
        {en, shown, Mood::any, "what do|have i|we have|got? left? on|in {}", asked},
        // The list by its plain name where the words ask what is on it ("what's left on my list"):
        // no noun of the table, which would take the list of any to-do put on one.
        {en, shown, Mood::any, "what's|whats left? on|in list", asked},
        {en, shown, Mood::any, "what is|are left? on|in list", asked},
        {en, shown, Mood::any, "which|what {} do|have i|we have|got? left|open|pending?", asked},
        {en, shown, Mood::any, "which|what {} are there? left|open|pending?", asked},
        {en, shown, Mood::any, "how many {} do|have i|we have|got? left|open|pending?", asked},
        {en, shown, Mood::any, "is|are there anything|something|any|much left? on|in {}", asked},
        {en, shown, Mood::any, "anything|something left? on|in {}", askedOrTold},
        // German: the imperative, the infinitive that ends a question, a wish or the noun first,
        // the finite verb of a "dass" clause, and the words alone.
        {de, opened, Mood::imperative, "erstell|erstelle|leg|lege|mach|mache|notier|notiere {} an?"},
        {de, opened, Mood::any, "neue|neues|neuer|neuen {}", said},
        {de, made, Mood::any, "neue|neues|neuer|neuen {} ...", said},
        {de, shown, Mood::any, "{}", listAlone},
        {de, opened, Mood::infinitive, "{} erstellen|anlegen|machen|notieren"},
        {de, onList, Mood::imperative, "setz|setze|schreib|schreibe|pack|packe|tu|tue|leg|lege|stell|stelle ... mit? auf {} drauf?"},
        {de, onList, Mood::imperative, "füg|füge|fueg|fuege ... zu? {} hinzu|dazu"},
        {de, onList, Mood::imperative, "trag|trage|schreib|schreibe ... in|auf {} ein"},
        {de, onList, Mood::imperative, "nimm ... in|auf {} auf"},
        {de, onList, Mood::imperative, "füg|füge|fueg|fuege {} hinzu ..."},
        {de, onList, Mood::infinitive, "... mit? auf {} setzen|schreiben|packen|tun|legen|stellen"},
        {de, onList, Mood::infinitive, "... zu? {} hinzufügen|hinzufuegen|dazutun"},
        {de, onList, Mood::infinitive, "... in|auf {} eintragen|aufnehmen"},
        {de, onList, Mood::finite, "... mit? auf {} setzt|schreibst|packst|tust|legst|stellst"},
        {de, onList, Mood::finite, "... zu? {} hinzufügst|hinzufuegst"},
        {de, onList, Mood::finite, "... in|auf {} einträgst|eintragst|aufnimmst"},
        {de, onList, Mood::any, "auf|in {}: ..."},
        {de, named, Mood::any, "{}: ..."},
        {de, made, Mood::imperative, "erstell|erstelle|mach|mache|leg|lege|notier|notiere|schreib|schreibe {} an? ..."},
        {de, made, Mood::imperative, "mach|mache {} draus|daraus ..."},
        {de, made, Mood::imperative, "trag|trage ... als {} ein"},
        {de, made, Mood::imperative, "setz|setze|speicher|speichere|notier|notiere|schreib|schreibe|leg|lege ... als {} an|auf?"},
        {de, made, Mood::imperative, "mach|mache ... zu {}"},
        {de, dative, Mood::imperative, "mach|mache|erstell|erstelle aus ... {}"},
        {de, made, Mood::infinitive, "{} anlegen|erstellen|hinzufügen|hinzufuegen|notieren|machen|eintragen ..."},
        {de, made, Mood::infinitive, "... als {} eintragen|speichern|notieren|anlegen|aufschreiben"},
        {de, made, Mood::infinitive, "... zu {} machen"},
        {de, dative, Mood::infinitive, "aus ... {} machen|erstellen|anlegen"},
        {de, made, Mood::finite, "... als {} einträgst|eintragst|speicherst|notierst|anlegst"},
        {de, made, Mood::finite, "... zu {} machst"},
        {de, dative, Mood::finite, "aus ... {} machst|erstellst"},
        {de, back, Mood::imperative, "mach|mache daraus|draus {}"},
        {de, back, Mood::imperative, "mach|mache {} daraus|draus"},
        {de, back, Mood::infinitive, "daraus|draus {} machen"},
        {de, back, Mood::infinitive, "{} daraus|draus machen"},
        // The list asked for.
        {de, shown, Mood::imperative, "zeig|zeige|nenn|nenne|öffne|oeffne|gib mir|uns? {}", showing},
        {de, shown, Mood::imperative, "lies|lese mir|uns? {} vor", showing},
        {de, shown, Mood::infinitive, "mir|uns? {} zeigen|vorlesen|anzeigen|öffnen|nennen", askedFor},
        {de, shown, Mood::imperative, "geh|gehe mit mir|uns {} durch", showing},
        {de, shown, Mood::imperative, "geh|gehe {} mit mir|uns durch", showing},
        {de, shown, Mood::infinitive, "mit mir|uns {} durchgehen", askedFor},
        {de, shown, Mood::infinitive, "{} mit mir|uns durchgehen", askedFor},
        {de, shown, Mood::any, "{} angezeigt|gezeigt|vorgelesen", wished},
        {de, shown, Mood::any, "was steht|ist|stehen auf|in {} offen|übrig|an?", asked},
        {de, shown, Mood::any, "was auf|in {} offen|übrig? steht|ist", asked},
        {de, shown, Mood::any, "was steht|ist|stehen auf|in liste offen|übrig|an?", asked},
        {de, shown, Mood::any, "was auf|in liste offen|übrig? steht|ist", asked},
        {de, shown, Mood::any, "welche {} hab|habe|haben|sind|gibt ich|wir|es? offen|an?", asked},
        {de, shown, Mood::any, "wie viele {} hab|habe|haben|sind|gibt ich|wir|es? offen?", asked},
    };
}

// Gives each way of saying a noun the kind that match() compares with the one a phrase wants.
// Plurals such as "tasks", "to dos" and "Aufgaben" count as the list, so "show my tasks" asks for
// the list, while the singular "task" or "Aufgabe" is one to-do. A noun filed under the wrong kind
// makes match() answer none, with no error to point at it.
std::vector<Noun> nouns()
{
    const int item = toDo;
    const int all = list;
    return {
        {en, all, "to do list|lists"},
        {en, all, "todo|task list|lists"},
        {en, all, "todolist|todolists|tasks|todos"},
        {en, all, "list of tasks|todos"},
        {en, all, "list of to dos"},
        {en, all, "list of things to do"},
        {en, all, "things to do list?"},
        {en, all, "to dos"},
        {de, all, "to do liste|listen"},
        {de, all, "todo liste|listen"},
        {de, all, "aufgabenliste|aufgabenlisten|todoliste|todolisten|erledigungsliste|erledigungslisten|aufgaben|erledigungen"},
        {en, item, "to do item?"},
        {en, item, "todo|task item?"},
        {de, item, "aufgabe|erledigung"},
    };
}

}  // namespace

const CommandGrammar::Table& table()
{
    // A function-local static is built once, on the first call, even when several threads call at
    // the same time; later calls return the same table.
    static const CommandGrammar::Table instance(
        phrases(), nouns(),
        {{QStringLiteral("new"), QStringLiteral("another"), QStringLiteral("quick"), QStringLiteral("open"), QStringLiteral("remaining"),
          QStringLiteral("outstanding"), QStringLiteral("neue"), QStringLiteral("neues"), QStringLiteral("neuen"), QStringLiteral("neuer"),
          QStringLiteral("offenen"), QStringLiteral("offene"), QStringLiteral("mir"), QStringLiteral("uns")}});
    return instance;
}

namespace {

// The cast holds because nouns() gives its nouns no other numbers than 1 for a to-do and 2 for the
// list.
NounKind kindOf(int noun)
{
    return NounKind(noun);
}

}  // namespace

// The packed meaning is this module's own, so the kinds are compared here, after the grammar has
// matched. "Make a to-do list for moving house" fits the "make {} for ..." row with meaning 17,
// which wants kind 17 >> 4 = 1; the noun found is of kind 2, so the answer is none.
std::optional<CommandGrammar::Match> match(const QString& said)
{
    std::optional<CommandGrammar::Match> found = table().match(said);
    if (!found)
        return std::nullopt;
    const NounKind wanted = objectOf(found->meaning);
    // With no object there is nothing to compare. The rows that ask about a bare "list" or "liste"
    // have no {}, and would be lost if an empty list of objects counted as a mismatch.
    if (wanted == either || found->objects.isEmpty())
        return found;
    // A phrase that names a to-do and the list ("put a task on my to-do list: …") names the kind
    // it asks for among them.
    for (const int object : found->objects)
        if (kindOf(object) == wanted)
            return found;
    // After a mismatch no other phrase is asked for, and the caller sees the same empty answer as
    // for words that fit nothing.
    return std::nullopt;
}

Action actionOf(const CommandGrammar::Match& match)
{
    // Picks the int overload, which masks off the noun's kind: 33 & 15 is 1, carries.
    return actionOf(match.meaning);
}

}  // namespace ploxen::ToDoCommandTable
