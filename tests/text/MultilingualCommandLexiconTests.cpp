#include "text/MultilingualCommandLexicon.h"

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

// The shared note openings: whole words at the start (or, but the everyday ones, a few words in),
// longest first, and the note's words after the marks and the words that introduce them.
TEST(MultilingualCommandLexicon, ANoteOpeningIsReadAsWholeWordsWithTheNotesWordsAfterIt)
{
    const struct {
        const char* command;
        const char* opening;  // none: no note
        const char* words;
        bool nearStart = false;
    } cases[] = {
        {"new note: buy oat milk", "new note", "buy oat milk"},
        {"Note to self - the gate code is 4711.", "note to self", "the gate code is 4711"},
        {"jot down that Mia's recital is on Friday", "jot down", "Mia's recital is on Friday"},
        {"make a note of the boiler's code", "make a note of", "the boiler's code"},
        {"create a new note saying call the bank", "create a new note", "call the bank"},
        {"NOTIZ: Milch kaufen", "notiz", "Milch kaufen"},
        {"note dass der Zug später kommt", "note", "der Zug später kommt"},
        {"create a note", "create a note", ""},
        {"notes from the meeting", nullptr, ""},
        {"noteworthy things happened", nullptr, ""},
        {"so, take a note buy stamps", "take a note", "buy stamps", true},
        {"I need to make a note about taxes", "make a note", "about taxes", true},
        // The everyday openings only where they open the text.
        {"how do I write down a recipe", nullptr, "", true},
        {"did you add a note to the card", nullptr, "", true},
        // Too far in to be the request.
        {"the thing I keep meaning to ask is take a note buy stamps", nullptr, "", true},
    };
    for (const auto& c : cases) {
        const QString command = QString::fromUtf8(c.command);
        const std::optional<Lexicon::NoteOpening> opened = c.nearStart ? Lexicon::noteOpeningNearStart(command) : Lexicon::noteOpening(command);
        ASSERT_EQ(opened.has_value(), c.opening != nullptr) << c.command;
        if (!opened)
            continue;
        EXPECT_EQ(opened->opening, QString::fromUtf8(c.opening)) << c.command;
        EXPECT_EQ(opened->words, QString::fromUtf8(c.words)) << c.command;
    }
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

}  // namespace
