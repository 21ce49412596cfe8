#include "text/ToDoCommandTable.h"

#include "support/CommandProduct.h"
#include "support/EverydayToDoRequests.h"
#include "support/QtPrinters.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/MultilingualCommandLexicon.h"

#include <gtest/gtest.h>

using namespace ploxen;
namespace Lexicon = ploxen::MultilingualCommandLexicon;

namespace {

using Effect = EverydayToDoRequests::GrammarRequest::Effect;

// The words as every road reads a to-do: the lexicon's to-do reading of the command, its padding
// taken off, with the words as said beside it.
std::optional<QString> toDoSaidOf(const QString& said)
{
    return Lexicon::toDoWords(CommandPaddingNormalizer::commandText(said), said);
}

bool asksForAToDoSaid(const QString& said)
{
    return Lexicon::asksForAToDo(CommandPaddingNormalizer::commandText(said), said);
}

// Why the words are not read as `effect` (with `toDo` for a to-do); empty when they are.
QString toDoMisread(const QString& said, Effect effect, const QString& toDo)
{
    const std::optional<QString> read = toDoSaidOf(said);
    const bool asked = asksForAToDoSaid(said);
    const bool list = Lexicon::asksForTheToDoList(said);
    const QString seen = QStringLiteral("to-do %1, %2, %3")
                             .arg(read ? QStringLiteral("\"%1\"").arg(*read) : QStringLiteral("none"),
                                  asked ? QStringLiteral("asked") : QStringLiteral("not asked"),
                                  list ? QStringLiteral("the list") : QStringLiteral("no list"));
    switch (effect) {
    case Effect::toDo: return read == toDo && !list ? QString() : seen + QStringLiteral(", not the to-do \"%1\"").arg(toDo);
    case Effect::namingNothing: return asked && !read && !list ? QString() : seen + QStringLiteral(", not a to-do naming nothing");
    case Effect::list: return list && !asked ? QString() : seen + QStringLiteral(", not the list");
    }
    return {};
}

}  // namespace

// Every phrase of the to-dos' table, in every shape it is said in, with every to-do and every noun
// it takes, bare and with fillers before, inside and after it, is its effect: the to-do as said,
// a request that names nothing (an indefinite in its place, a to-do opened or pointed at with
// nothing said), or the list asked for.
TEST(ToDoCommandTable, EveryPhraseInEveryShapeWithEveryFillerIsItsEffect)
{
    QStringList wrong;
    qsizetype count = 0;
    for (const bool indefinite : {false, true}) {
        const CommandProduct::Values values = indefinite ? EverydayToDoRequests::grammarValues(EverydayToDoRequests::englishIndefinites(),
                                                                                               EverydayToDoRequests::germanIndefinites())
                                                         : EverydayToDoRequests::grammarValues();
        for (const CommandProduct::Said& s : CommandProduct::product(ToDoCommandTable::table(), values)) {
            if (indefinite && s.carried.isEmpty())
                continue;
            ++count;
            if (const QString why = toDoMisread(s.words, EverydayToDoRequests::grammarEffect(s.meaning, indefinite), s.carried); !why.isEmpty())
                wrong << s.told() + QStringLiteral(": ") + why;
        }
    }
    EXPECT_GT(count, 2000);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << count << " wrong:\n" << wrong.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// The wordings people were heard saying: a wish, the noun first with a colon or an infinitive, a
// phrasal verb's particle and a particle before the list's name that are no part of the to-do, the
// list asked for with its noun first, and an indefinite that names nothing; in both languages.
TEST(ToDoCommandTable, EverydayToDosInEveryShape)
{
    const struct {
        const char* said;
        Effect effect;
        const char* toDo;
    } cases[] = {
        {"I'd like a to-do for paying the water bill", Effect::toDo, "paying the water bill"},
        {"Ich hätte gern ein To-do: Bewerbung an die Stadtwerke schicken", Effect::toDo, "Bewerbung an die Stadtwerke schicken"},
        {"Ich möchte eine Aufgabe anlegen: Wasserrechnung bezahlen", Effect::toDo, "Wasserrechnung bezahlen"},
        {"Aufgabe hinzufügen: Personalausweis abholen", Effect::toDo, "Personalausweis abholen"},
        {"To-do anlegen: Winterreifen bestellen", Effect::toDo, "Winterreifen bestellen"},
        {"Aufgabe notieren: Zahnarzt anrufen", Effect::toDo, "Zahnarzt anrufen"},
        {"Task: update the CV", Effect::toDo, "update the CV"},
        {"New to-do: call the landlord", Effect::toDo, "call the landlord"},
        {"Könntest du bitte eine Aufgabe anlegen: Rechnung an Herrn Koch schicken", Effect::toDo, "Rechnung an Herrn Koch schicken"},
        {"Put the passport renewal down on the to-do list", Effect::toDo, "the passport renewal"},
        {"could you write the dentist down on my to-do list", Effect::toDo, "the dentist"},
        {"Pack die Winterreifen mit auf die Aufgabenliste", Effect::toDo, "die Winterreifen"},
        {"Setz bitte Milch mit auf meine To-do-Liste", Effect::toDo, "Milch"},
        {"Auf die To-do-Liste bitte: Fahrrad zur Inspektion bringen", Effect::toDo, "Fahrrad zur Inspektion bringen"},
        {"Füge der Aufgabenliste hinzu: Gardinen waschen, danke", Effect::toDo, "Gardinen waschen"},
        {"Mach mir ein To-do draus: Kinderarzt wegen Impfung anrufen", Effect::toDo, "Kinderarzt wegen Impfung anrufen"},
        {"Ich möchte, dass du Geburtstagskarte für Opa schreiben auf meine To-do-Liste setzt", Effect::toDo, "Geburtstagskarte für Opa schreiben"},
        {"make the tax return a task for Friday", Effect::toDo, "the tax return for Friday"},
        {"To-do list, please", Effect::list, nullptr},
        {"Aufgabenliste bitte", Effect::list, nullptr},
        {"Kannst du mir die To-do-Liste vorlesen?", Effect::list, nullptr},
        {"zeig mal die todo liste", Effect::list, nullptr},
        {"Ich hätte gern meine To-dos angezeigt", Effect::list, nullptr},
        {"I'd like to see my to-do list", Effect::list, nullptr},
        {"Welche Aufgaben sind noch offen?", Effect::list, nullptr},
        {"Setz was auf meine Aufgabenliste", Effect::namingNothing, nullptr},
        {"Schreib etwas auf die To-do-Liste", Effect::namingNothing, nullptr},
        {"Kannst du irgendwas auf meine Aufgabenliste setzen?", Effect::namingNothing, nullptr},
        {"add something to my to-do list", Effect::namingNothing, nullptr},
        {"could you put anything on my to-do list?", Effect::namingNothing, nullptr},
        {"Neue Aufgabe", Effect::namingNothing, nullptr},
        {"create a task", Effect::namingNothing, nullptr},
        // What is left on the list, the list gone through together, the list by its plain name
        // where the words ask to see it.
        {"what's left on my to do list", Effect::list, nullptr},
        {"Was ist auf meiner To-do-Liste noch offen?", Effect::list, nullptr},
        {"Would you mind going through my to-dos with me?", Effect::list, nullptr},
        {"Würdest du meine Aufgaben mit mir durchgehen?", Effect::list, nullptr},
        {"Könntest du mir sagen, was noch auf meiner Liste offen ist?", Effect::list, nullptr},
        {"Can you tell me what's left on my list?", Effect::list, nullptr},
        // The dative said to us after the verb is the frame's; set off by a mark it is the to-do's.
        {"Trag mir Pfandflaschen wegbringen in die To-do-Liste ein", Effect::toDo, "Pfandflaschen wegbringen"},
        {"Add return the bottles to my to-do list for me", Effect::toDo, "return the bottles"},
        {"Könntest du mir 'Rechnung an Herrn Weber schicken' als Aufgabe anlegen?", Effect::toDo, "Rechnung an Herrn Weber schicken"},
        {"Could you add 'send the invoice to Mr Weber' as a task for me?", Effect::toDo, "send the invoice to Mr Weber"},
        {"Auf die To-do-Liste: mir einen Termin beim Friseur holen", Effect::toDo, "mir einen Termin beim Friseur holen"},
        // What a comma sets off after the request is the to-do, not a statement beside it.
        {"Leg ein To-do an, die Balkonpflanzen umtopfen", Effect::toDo, "die Balkonpflanzen umtopfen"},
        {"Create a to-do, the balcony plants need repotting", Effect::toDo, "the balcony plants need repotting"},
    };
    for (const auto& c : cases) {
        const QString why = toDoMisread(QString::fromUtf8(c.said), c.effect, QString::fromUtf8(c.toDo ? c.toDo : ""));
        EXPECT_TRUE(why.isEmpty()) << c.said << ": " << why.toStdString();
    }
}

// What is no to-do and no list: how to make one, a report of one made, prose that names the list
// or a to-do, a question why, a list of the user's own to write.
TEST(ToDoCommandTable, HowToQuestionsReportsAndProseAreNoToDo)
{
    for (const char* said : {"how do I add a task in Trello?", "wie lege ich eine Aufgabe an?", "I added milk to my to-do list yesterday",
                             "Ich habe die Aufgabe gestern erledigt", "the task list for the move is on the fridge",
                             "Die Aufgabe mit dem Keller ist erledigt", "make a to-do list for moving house",
                             "Mach mir eine To-do-Liste für den Umzug", "why is my to-do list empty?", "warum ist meine Aufgabenliste leer?",
                             "the task is done", "my to-do list is getting long", "what is a to-do list good for",
                             "share my to-do list with Sam", "List.", "my list is on the fridge", "Meine Liste ist lang",
                             "What's on my shopping list?", "Was steht auf meiner Einkaufsliste?"}) {
        const QString words = QString::fromUtf8(said);
        EXPECT_FALSE(asksForAToDoSaid(words)) << said;
        EXPECT_FALSE(toDoSaidOf(words).has_value()) << said;
        EXPECT_FALSE(Lexicon::asksForTheToDoList(words)) << said;
    }
}
