#include "text/MultilingualCommandLexicon.h"

#include "support/EverydayToDoRequests.h"
#include "text/CommandPaddingNormalizer.h"

#include <gtest/gtest.h>

using namespace ploxen;
namespace Lexicon = ploxen::MultilingualCommandLexicon;

namespace {

TEST(MultilingualCommandLexicon, ListsAndTheirTest)
{
    EXPECT_EQ(Lexicon::researchPhrases().size(), 27);
    EXPECT_EQ(Lexicon::fileSearchPhrases().size(), 73);
    EXPECT_EQ(Lexicon::fetchPhrases().size(), 38);
    const QString lookUp = QStringLiteral("please look up the opening hours");
    EXPECT_TRUE(Lexicon::containsAny(lookUp, Lexicon::researchPhrases()));
    EXPECT_TRUE(Lexicon::containsAny(lookUp, Lexicon::fetchPhrases()));
    EXPECT_TRUE(Lexicon::containsAny(QStringLiteral("where is my tax form"), Lexicon::fileSearchPhrases()));
    EXPECT_FALSE(Lexicon::containsAny(QString(), Lexicon::researchPhrases()));
    EXPECT_FALSE(Lexicon::containsAny(lookUp, {}));
}

// "tell" says something to someone only when it is not said to the speaker or the assistant.
TEST(MultilingualCommandLexicon, ATellToSomeoneElseIsToldApartFromOneToUs)
{
    const struct {
        const char* text;
        bool toSomeone;
    } cases[] = {
        {"tell me a joke", false},        {"can you Tell us a story", false}, {"let me tell you something", false},
        {"tell yourself a riddle", false}, {"the intellect of crows", false},  {"tell Anna that I'm late", true},
        {"tell my mum thanks", true},     {"TELL HIM dinner is ready", true}, {"tell the team we start at nine", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lexicon::tellsSomeone(QString::fromUtf8(c.text)), c.toSomeone) << c.text;
}

// A to-do is read from the command as the routers read it (its padding taken off), the words
// as said beside it.
std::optional<QString> toDoOf(const QString& said)
{
    return Lexicon::toDoWords(CommandPaddingNormalizer::commandText(said), said);
}

// Every way of asking for a to-do, in both languages, read by its shape: a verb of putting,
// adding or making with the to-do and the list or the to-do's noun (German puts a separable verb's
// particle last, and a question its verb), the to-do said first and pointed at, a to-do opened as
// one, a thing made into one with the to-do inside; the speaker's need and fillers are no part of
// the to-do, and a German need's "zu" goes with it.
TEST(MultilingualCommandLexicon, AToDoIsReadByItsShapeInEnglishAndGerman)
{
    QStringList wrong;
    for (const EverydayToDoRequests::ToDoRequest& request : EverydayToDoRequests::requests()) {
        const std::optional<QString> read = toDoOf(QString::fromUtf8(request.words));
        if (read != QString::fromUtf8(request.toDo))
            wrong << QStringLiteral("%1 -> %2").arg(QString::fromUtf8(request.words), read.value_or(QStringLiteral("(none)")));
    }
    for (const EverydayToDoRequests::GermanToDoRequest& request : EverydayToDoRequests::germanRequests()) {
        QStringList said{QString::fromUtf8(request.imperative).replace(QStringLiteral(" | "), QStringLiteral(" "))};
        if (request.infinitive)
            said << QStringLiteral("Kannst du ") + QString::fromUtf8(request.infinitive) + QLatin1Char('?');
        for (const QString& words : said) {
            const std::optional<QString> read = toDoOf(words);
            if (read != QString::fromUtf8(request.toDo))
                wrong << QStringLiteral("%1 -> %2").arg(words, read.value_or(QStringLiteral("(none)")));
        }
    }
    const struct {
        const char* said;
        const char* toDo;
    } more[] = {
        {"Setze die Wasserrechnung bezahlen auf unsere To-do-Liste", "die Wasserrechnung bezahlen"},
        {"Trag bitte Winterreifen bestellen in meine Aufgabenliste ein", "Winterreifen bestellen"},
        {"Aufgabe: Paket zur Post bringen", "Paket zur Post bringen"},
        {"Ich darf nicht vergessen, den Müll rauszubringen, mach eine Aufgabe daraus", "den Müll rausbringen"},
        {"make the tax return a task for Friday", "the tax return for Friday"},
        {"I seriously need to call the insurance back, add it to my to-do list", "call the insurance back"},
    };
    for (const auto& c : more) {
        const std::optional<QString> read = toDoOf(QString::fromUtf8(c.said));
        if (read != QString::fromUtf8(c.toDo))
            wrong << QStringLiteral("%1 -> %2").arg(QString::fromUtf8(c.said), read.value_or(QStringLiteral("(none)")));
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();

    QStringList made;
    for (const QString& other : EverydayToDoRequests::others() + EverydayToDoRequests::namingNothing() + EverydayToDoRequests::listQuestions()
                                    + QStringList{"make sure the task list is printed", "Ich muss morgen früh zur Arbeit", "the task is done",
                                                  "make time for a walk", "Schreib Anna, dass die Aufgabe fertig ist",
                                                  "Mach aus dem Text eine Aufgabe"}) {
        if (const std::optional<QString> read = toDoOf(other))
            made << QStringLiteral("%1 -> %2").arg(other, *read);
    }
    EXPECT_TRUE(made.isEmpty()) << made.join(u'\n').toStdString();
}

// A request for a to-do that names nothing to do (only pointing, or opening one and saying no
// more) is still one: it makes none, and the routers say so; what asks for no to-do is none. Only
// one whose words point ("that", "daraus", "aus dem Text") points at what is there to see; one
// that opens a to-do, names the speaker or names its to-do points at nothing.
TEST(MultilingualCommandLexicon, ARequestForAToDoThatNamesNothingIsStillOne)
{
    const QStringList pointing = EverydayToDoRequests::pointingAtNothingSaid() + QStringList{"make a task out of it", "Mach aus dem Text eine Aufgabe"};
    for (const QString& said : EverydayToDoRequests::namingNothing() + pointing + QStringList{"new to-do for me"}) {
        const QString command = CommandPaddingNormalizer::commandText(said);
        EXPECT_TRUE(Lexicon::asksForAToDo(command, said)) << said.toStdString();
        EXPECT_FALSE(Lexicon::toDoWords(command, said)) << said.toStdString();
        EXPECT_EQ(Lexicon::asksForAToDoItOnlyPointsAt(command, said), pointing.contains(said)) << said.toStdString();
    }
    for (const EverydayToDoRequests::ToDoRequest& request : EverydayToDoRequests::requests()) {
        const QString said = QString::fromUtf8(request.words);
        EXPECT_TRUE(Lexicon::asksForAToDo(CommandPaddingNormalizer::commandText(said), said)) << request.words;
        EXPECT_FALSE(Lexicon::asksForAToDoItOnlyPointsAt(CommandPaddingNormalizer::commandText(said), said)) << request.words;
    }
    for (const QString& other : EverydayToDoRequests::others() + EverydayToDoRequests::listQuestions()) {
        EXPECT_FALSE(Lexicon::asksForAToDo(CommandPaddingNormalizer::commandText(other), other)) << other.toStdString();
        EXPECT_FALSE(Lexicon::asksForAToDoItOnlyPointsAt(CommandPaddingNormalizer::commandText(other), other)) << other.toStdString();
    }
}

// The to-do list asked for, as people ask for it in either language with the paddings of a
// question (naming the list, or asking what is still to do), is read as such; a request to add, a
// to-do, another list, a list to write, a question about a tool or one that asks how to do
// something is not.
TEST(MultilingualCommandLexicon, TheToDoListAskedForIsReadInEitherLanguage)
{
    QStringList missed;
    for (const EverydayFileRequests::Wording& wording : EverydayToDoRequests::paddedListQuestions()) {
        if (!Lexicon::asksForTheToDoList(wording.text))
            missed << wording.told();
    }
    EXPECT_TRUE(missed.isEmpty()) << missed.size() << " missed:\n" << missed.join(u'\n').toStdString();
    QStringList notLists{
        "make a to-do list for moving house", "what's on my shopping list", "how do I add a task in Trello?",
        "the task list for the move is on the fridge", "Mach mir eine To-do-Liste für den Umzug", "Welche Hausaufgaben hat Mia auf?",
        "what's my next reminder", "show me my notes", "Zeig mir meine Notizen", "add milk to my to-do list",
        "what is a to-do list good for", "share my to-do list with Sam",
    };
    for (const EverydayToDoRequests::ToDoRequest& request : EverydayToDoRequests::requests())
        notLists << QString::fromUtf8(request.words);
    notLists << EverydayToDoRequests::questionsNotAboutTheList() << "what's on my plate" << "what do I have to do now?"
             << "what do I still need to do to get a visa" << "Was muss ich machen?" << "Was steht in dem Brief vom Finanzamt?";
    for (const QString& words : EverydayToDoRequests::namingNothing() + notLists)
        EXPECT_FALSE(Lexicon::asksForTheToDoList(words)) << words.toStdString();
}

}  // namespace
