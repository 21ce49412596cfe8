#pragma once

// To-dos asked for as people ask for them, typed or said, in English and German: the to-do named
// and put on the list ("Setz ... auf meine Aufgabenliste", "Füg ... zu meinen Aufgaben hinzu"),
// the to-do said first and then asked for as "it" (after "I need to remember to ...", "Ich muss
// noch ...", "remind me to ..."), a to-do opened as one ("Neue Aufgabe: ..."), and a thing made
// into one with the to-do inside ("make ... a task"); each with the to-do it makes, in the user's
// words without the asking and without the speaker's fillers ("really", "echt mal"). Beside them
// the requests for a to-do that name nothing to do, which make none and say so, and the to-do list
// asked for, which is answered with the user's to-dos. The AI keys, the wake phrase and the chat
// read the same tables, padded as commands are said and typed in each language.

#include "support/CommandProduct.h"
#include "support/EverydayFileRequests.h"
#include "support/EverydayGermanTimeCommands.h"
#include "text/ToDoCommandTable.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ploxen::EverydayToDoRequests {

struct ToDoRequest {
    const char* words;
    const char* toDo;
    // Given as a command ("put ..."), and so padded as commands are; else said as a need with the
    // to-do first, and padded as speech is.
    bool command = true;
};

inline QList<ToDoRequest> requests()
{
    return {
        {"put oat milk on my to-do list", "oat milk"},
        {"stick call the plumber on the to do list", "call the plumber"},
        {"add renewing the passport to my tasks", "renewing the passport"},
        {"I need to remember to renew the car tax, add it as a task", "renew the car tax", false},
        {"I've got to ring the school about the trip, can you put that on my to-do list", "ring the school about the trip", false},
        {"remind me to book the MOT, add it to my to-do list", "book the MOT", false},
        {"we have to return the library books. Save that as a to-do", "return the library books", false},
        {"pick up the dry cleaning - make it a task", "pick up the dry cleaning", false},
        {"don't let me forget to post the parcel to Dr. Okafor, pop it on my to-do list", "post the parcel to Dr. Okafor", false},
        {"new task: order the birthday cake", "order the birthday cake"},
        {"create a to-do to sort out the loft", "sort out the loft"},
        // The to-do inside the request that makes it one.
        {"make picking up the prescription a task", "picking up the prescription"},
        {"make booking the dentist a to-do", "booking the dentist"},
        {"turn clearing the gutters into a task", "clearing the gutters"},
        {"make a task out of calling the dentist", "calling the dentist"},
        {"create a to-do from the letter to the landlord", "the letter to the landlord"},
        // The speaker's fillers around the need are no part of the to-do.
        {"I need to really sort out the garage, put it on my to-do list", "sort out the garage", false},
        {"I actually have to fix the garden gate, add that to my tasks", "fix the garden gate", false},
        {"we just need to finally book the ferry, make it a to-do", "book the ferry", false},
        {"really sort out the shed this weekend, put it on my to-do list", "sort out the shed this weekend", false},
        // Wished for, the noun first, and a phrasal verb whose particle is no part of the to-do.
        {"I'd like a to-do for paying the water bill", "paying the water bill", false},
        {"Task: update the CV", "update the CV"},
        {"New to-do: call the landlord", "call the landlord"},
        {"put the passport renewal down on the to-do list", "the passport renewal"},
    };
}

// As German speakers ask for a to-do: the imperative, with "|" where a filler said inside goes,
// and the same as the infinitive a question ends with ("Kannst du ... auf meine Aufgabenliste
// setzen?"); none where German says it no other way (the to-do said first, a to-do opened).
struct GermanToDoRequest {
    const char* imperative;
    const char* infinitive;
    const char* toDo;
    // The to-do said first and then pointed at: padded as speech is, never as a question.
    bool saidFirst = false;
};

inline QList<GermanToDoRequest> germanRequests()
{
    return {
        {"setz | Hafermilch auf meine Aufgabenliste", "Hafermilch auf meine Aufgabenliste setzen", "Hafermilch"},
        {"schreib | Geschenk für Oma besorgen auf die To-do-Liste", "Geschenk für Oma besorgen auf die To-do-Liste schreiben",
         "Geschenk für Oma besorgen"},
        {"füg | Fenster putzen zu meinen Aufgaben hinzu", "Fenster putzen zu meinen Aufgaben hinzufügen", "Fenster putzen"},
        {"füge | den Ölwechsel meiner To-do-Liste hinzu", "den Ölwechsel meiner To-do-Liste hinzufügen", "den Ölwechsel"},
        {"trag | Reifen wechseln als Aufgabe ein", "Reifen wechseln als Aufgabe eintragen", "Reifen wechseln"},
        {"nimm | Rasen mähen in meine Aufgaben auf", "Rasen mähen in meine Aufgaben aufnehmen", "Rasen mähen"},
        {"pack | Altglas wegbringen auf meine Erledigungsliste", "Altglas wegbringen auf meine Erledigungsliste packen", "Altglas wegbringen"},
        {"mach | die Steuererklärung zu einer Aufgabe", "die Steuererklärung zu einer Aufgabe machen", "die Steuererklärung"},
        // The to-do in the dative after "aus", said without its article.
        {"mach | aus dem Anruf beim Zahnarzt eine Aufgabe", "aus dem Anruf beim Zahnarzt eine Aufgabe machen", "Anruf beim Zahnarzt"},
        {"mach | aus dem Elternabend am Donnerstag ein To-do", "aus dem Elternabend am Donnerstag ein To-do machen", "Elternabend am Donnerstag"},
        {"erstell | aus der Rechnung vom Klempner eine neue Aufgabe", "aus der Rechnung vom Klempner eine neue Aufgabe erstellen",
         "Rechnung vom Klempner"},
        // A particle before the list's name is the verb's ("pack … mit auf …").
        {"pack | die Winterreifen mit auf die Aufgabenliste", "die Winterreifen mit auf die Aufgabenliste packen", "die Winterreifen"},
        {"Neue Aufgabe: den Keller entrümpeln", nullptr, "den Keller entrümpeln"},
        // The noun first with its infinitive, and wished for.
        {"Aufgabe hinzufügen: Personalausweis abholen", nullptr, "Personalausweis abholen"},
        {"To-do anlegen: Winterreifen bestellen", nullptr, "Winterreifen bestellen"},
        {"Aufgabe notieren: Steuerberater anrufen", nullptr, "Steuerberater anrufen"},
        {"Ich hätte gern eine Aufgabe: Wasserrechnung bezahlen", nullptr, "Wasserrechnung bezahlen"},
        {"erstell | eine Aufgabe: Zahnarzt anrufen", nullptr, "Zahnarzt anrufen"},
        {"leg | eine neue Aufgabe an: Blumen gießen", nullptr, "Blumen gießen"},
        {"Ich muss noch die Garage aufräumen, | mach daraus eine Aufgabe", nullptr, "die Garage aufräumen", true},
        {"Ich darf nicht vergessen, die Miete zu überweisen. | Setz das auf meine Aufgabenliste", nullptr, "die Miete überweisen", true},
        {"Ich muss echt mal den Keller aufräumen, | kannst du das auf meine To-do-Liste setzen", nullptr, "den Keller aufräumen", true},
        {"Bank anrufen – | setz es auf meine Aufgaben", nullptr, "Bank anrufen", true},
        {"Wir müssen unbedingt noch Oma besuchen, | trag das als Aufgabe ein", nullptr, "Oma besuchen", true},
    };
}

// Asked for no to-do, though near one: a reminder, a note, a question about the list, a list of
// the user's own to write.
inline QStringList others()
{
    return {
        "remind me to renew the car tax tomorrow at 9",
        "take a note the car tax is due in March",
        "what's on my to-do list?",
        "make a to-do list for moving house",
        "I need to remember the car tax is due in March",
        "Erinnere mich morgen um neun an die Kfz-Steuer",
        "Notiere: die Kfz-Steuer ist im März fällig",
        "Was steht auf meiner Aufgabenliste?",
        "Mach mir eine To-do-Liste für den Umzug",
        "Die Aufgabe mit dem Keller ist erledigt",
    };
}

// A to-do asked for with nothing to do named, only pointed at or opened: none is made, and the
// answer says so in these words.
inline const char* const kNothingToDoSaid = "No to-do made: I couldn't tell what to put on your to-do list.";

// Of them, those that only point ("that", "it", "das", "daraus"): with text selected, the selection
// is the to-do they point at.
inline QStringList englishPointingAtNothingSaid()
{
    return {"add that to my to-do list", "put it on the task list please", "make it a task"};
}

inline QStringList germanPointingAtNothingSaid()
{
    return {"Setz das auf meine Aufgabenliste", "Mach daraus eine Aufgabe", "Füg das meinen Aufgaben hinzu"};
}

inline QStringList pointingAtNothingSaid()
{
    return englishPointingAtNothingSaid() + germanPointingAtNothingSaid();
}

// Those that name nothing to do: a to-do opened and no more, or an indefinite in the to-do's place.
inline QStringList englishNamingNothing()
{
    return englishPointingAtNothingSaid() + QStringList{"new to-do", "add something to my to-do list", "put anything on my to-do list"};
}

inline QStringList germanNamingNothing()
{
    return germanPointingAtNothingSaid()
           + QStringList{"Neue Aufgabe", "Setz was auf meine Aufgabenliste", "Schreib etwas auf die To-do-Liste",
                         "Kannst du irgendwas auf meine Aufgabenliste setzen?"};
}

inline QStringList namingNothing()
{
    return englishNamingNothing() + germanNamingNothing();
}

// German paddings of a request as it is typed or said; a question may also open with "Sag mal".
inline QList<EverydayFileRequests::Padding> germanPaddings()
{
    return {
        EverydayFileRequests::around("bare", ""),
        EverydayFileRequests::around("äh", "Äh, "),
        EverydayFileRequests::around("hey ploxen", "Hey Ploxen, "),
        EverydayFileRequests::around("also äh", "Also, äh, "),
        // A courtesy at the end goes before a question's mark.
        {"bitte hinten", [](const QString& bare) {
             return bare.endsWith(QLatin1Char('?')) ? bare.chopped(1) + QStringLiteral(", bitte?") : bare + QStringLiteral(", bitte");
         }},
        {"danke", [](const QString& bare) { return bare + QStringLiteral(" Danke!"); }},
    };
}

inline QList<EverydayFileRequests::Padding> germanQuestionPaddings()
{
    return germanPaddings() + QList<EverydayFileRequests::Padding>{EverydayFileRequests::around("sag mal", "Sag mal, ")};
}

// Each with the paddings of a command in its language; but a statement before it, at which "that"
// would point.
inline QList<EverydayFileRequests::Wording> paddedAsCommandsNamingNothing(const QStringList& english, const QStringList& german)
{
    QList<EverydayFileRequests::Padding> paddings;
    for (const EverydayFileRequests::Padding& padding : EverydayFileRequests::commandPaddings()) {
        if (QLatin1String(padding.name) != QLatin1String("preamble") && QLatin1String(padding.name) != QLatin1String("sentence preamble"))
            paddings.append(padding);
    }
    return EverydayFileRequests::padded(paddings, english) + EverydayFileRequests::padded(germanPaddings(), german);
}

inline QList<EverydayFileRequests::Wording> paddedNamingNothing()
{
    return paddedAsCommandsNamingNothing(englishNamingNothing(), germanNamingNothing());
}

inline QList<EverydayFileRequests::Wording> paddedPointingAtNothingSaid()
{
    return paddedAsCommandsNamingNothing(englishPointingAtNothingSaid(), germanPointingAtNothingSaid());
}

// The to-do list asked for, in English and German: answered with the to-dos in the user's To Do
// drawer, every one of them and nothing else (no reminder, no other note). Also asked with no list
// named, as what the user still has to do.
inline QStringList englishListQuestions()
{
    return {
        "what's on my to-do list",
        "what do I have on my to do list",
        "show me my to-dos",
        "read me my task list",
        "which tasks do I have",
        "is there anything on my to-do list",
        "what do I still have to do",
        "what's left on my plate today",
        "what else do we need to get done this week",
        "is there anything I still need to do today",
        // The list's noun first.
        "To-do list, please",
    };
}

inline QStringList germanListQuestions()
{
    return {
        "Was steht auf meiner Aufgabenliste?",
        "Zeig mir meine Aufgaben",
        "Welche To-dos hab ich noch?",
        "Lies mir meine To-do-Liste vor",
        "Kannst du mir sagen, was auf meiner Aufgabenliste steht?",
        "Was muss ich noch erledigen?",
        "Was steht heute noch an?",
        "Was hab ich diese Woche noch alles zu tun?",
        "Aufgabenliste bitte",
    };
}

// Questions of the same words that ask how to do something, not what the user still has to do:
// they go on as questions, never answered with the to-do list.
inline QStringList englishHowToQuestions()
{
    return {
        "what do I have to do to renew a passport?",
        "what else do I need to do if the boiler keeps losing pressure?",
        "what do I have to do?",
    };
}

inline QStringList germanHowToQuestions()
{
    return {
        "Was muss ich tun, um einen Reisepass zu beantragen?",
        "Was muss ich für den neuen Personalausweis alles mitbringen?",
    };
}

inline QStringList questionsNotAboutTheList()
{
    return englishHowToQuestions() + germanHowToQuestions();
}

inline QStringList listQuestions()
{
    return englishListQuestions() + germanListQuestions();
}

struct PaddedToDoRequest {
    EverydayFileRequests::Wording wording;
    ToDoRequest request;
};

// German paddings with what they do to a request: the same wording kept for the to-do said first,
// which no question asks.
inline QList<EverydayFileRequests::Wording> paddedGerman(const GermanToDoRequest& request)
{
    QList<EverydayFileRequests::Wording> wordings;
    for (const EverydayGermanTimeCommands::Padding& padding : EverydayGermanTimeCommands::spokenPaddings()) {
        if (padding.asks && (!request.infinitive || request.saidFirst))
            continue;
        if (request.saidFirst && QLatin1String(padding.name) == QLatin1String("bitte_vorn"))
            continue;
        QString imperative = QString::fromUtf8(request.imperative);
        // An imperative that opens the sentence is written as it is said at its start.
        if (QString::fromUtf8(padding.around).startsWith(QLatin1String("%1")))
            imperative = imperative.left(1).toUpper() + imperative.mid(1);
        wordings.append({EverydayGermanTimeCommands::padded(padding, imperative, QString::fromUtf8(request.infinitive ? request.infinitive : "")),
                         QString::fromUtf8(padding.name)});
    }
    return wordings;
}

inline QList<PaddedToDoRequest> paddedRequests()
{
    QList<PaddedToDoRequest> padded;
    for (const ToDoRequest& request : requests()) {
        const QList<EverydayFileRequests::Padding> paddings =
            request.command ? EverydayFileRequests::commandPaddings() : EverydayFileRequests::spokenPaddings();
        for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(paddings, {QString::fromUtf8(request.words)}))
            padded.append({wording, request});
    }
    for (const GermanToDoRequest& request : germanRequests()) {
        for (const EverydayFileRequests::Wording& wording : paddedGerman(request))
            padded.append({wording, {request.imperative, request.toDo, !request.saidFirst}});
    }
    return padded;
}

// The list questions with the paddings of questions in their language.
inline QList<EverydayFileRequests::Wording> paddedListQuestions()
{
    return EverydayFileRequests::padded(EverydayFileRequests::questionPaddings(), englishListQuestions())
           + EverydayFileRequests::padded(germanQuestionPaddings(), germanListQuestions());
}

// The to-dos' table of the command grammar (text/ToDoCommandTable.h) said as people say it: a
// to-do and the to-do list in each language, bare (the noun first) and after their articles, each
// phrase said with the noun it takes; and a few to-dos, or, for a request that names nothing, the
// indefinites said in their place ("add something to my to-do list", "Setz was auf …").
inline CommandProduct::Values grammarValues(const QStringList& english = {"call the plumber", "renew the passport"},
                                            const QStringList& german = {"Hafermilch kaufen", "Fenster putzen"})
{
    using CommandGrammar::Language;
    CommandProduct::Values values{{
                                      {ToDoCommandTable::toDo, Language::english, "to-do", "a to-do", "a to-do", "a to-do"},
                                      {ToDoCommandTable::list, Language::english, "to-do list", "my to-do list", "my to-do list", "my to-do list"},
                                      {ToDoCommandTable::list, Language::english, "tasks", "my tasks", "my tasks", "my tasks"},
                                      {ToDoCommandTable::toDo, Language::german, "Aufgabe", "eine Aufgabe", "eine Aufgabe", "einer Aufgabe"},
                                      {ToDoCommandTable::list, Language::german, "Aufgabenliste", "meine Aufgabenliste", "meine Aufgabenliste",
                                       "meiner Aufgabenliste"},
                                      {ToDoCommandTable::list, Language::german, "Aufgaben", "meine Aufgaben", "meine Aufgaben", "meinen Aufgaben"},
                                  },
                                  english,
                                  german};
    values.fits = [](const CommandGrammar::Phrase& phrase, const CommandProduct::Object& object) {
        const ToDoCommandTable::NounKind wanted = ToDoCommandTable::objectOf(phrase.meaning);
        return wanted == ToDoCommandTable::either || int(wanted) == object.meaning;
    };
    return values;
}

inline QStringList englishIndefinites()
{
    return {"something", "anything"};
}

inline QStringList germanIndefinites()
{
    return {"was", "etwas", "irgendwas"};
}

struct GrammarRequest {
    QString words;
    bool german;
    enum class Effect { toDo, namingNothing, list } effect;
    // The to-do made, for a to-do.
    QString toDo;
    QString told;
};

// What a phrase said with `carried` does: a to-do of it, none for a request that names nothing (it
// opens one, points at nothing said, or carries an indefinite), or the list shown.
inline GrammarRequest::Effect grammarEffect(int meaning, bool indefinite)
{
    using E = GrammarRequest::Effect;
    switch (ToDoCommandTable::actionOf(meaning)) {
    case ToDoCommandTable::carries:
    case ToDoCommandTable::carriesInTheDative: return indefinite ? E::namingNothing : E::toDo;
    case ToDoCommandTable::shows: return E::list;
    case ToDoCommandTable::pointsBack:
    case ToDoCommandTable::opens: break;
    }
    return E::namingNothing;
}

inline QList<GrammarRequest> grammarRequestsOf(const QList<CommandProduct::Said>& said, bool indefinite)
{
    QList<GrammarRequest> all;
    for (const CommandProduct::Said& s : said)
        all.append({s.words, s.language == CommandGrammar::Language::german, grammarEffect(s.meaning, indefinite), s.carried, s.told()});
    return all;
}

// Every phrase of the to-dos' table in every shape it is said in, once (CommandProduct::covering),
// with a to-do; and every phrase that carries one, once, with an indefinite in its place.
inline QList<GrammarRequest> grammarRequests()
{
    QList<CommandProduct::Said> indefinite;
    for (const CommandProduct::Said& s : CommandProduct::covering(ToDoCommandTable::table(), grammarValues(englishIndefinites(), germanIndefinites())))
        if (!s.carried.isEmpty())
            indefinite << s;
    return grammarRequestsOf(CommandProduct::covering(ToDoCommandTable::table(), grammarValues()), false) + grammarRequestsOf(indefinite, true);
}

}  // namespace ploxen::EverydayToDoRequests
