#include "assistant/NoteMoveCommandTable.h"

#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantDrawerNameParser.h"
#include "assistant/AssistantNamedNotes.h"
#include "support/CommandProduct.h"
#include "support/CommandRoads.h"
#include "support/EverydayNoteMoves.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// The road table's account: its notes in their drawers, and the drawers there are.
struct Account {
    QStringList custom;
    QStringList drawers;
    QList<AssistantNamedNotes::Note> notes;

    explicit Account(const QList<CommandRoads::KeptNote>& kept, const QStringList& customDrawers)
        : custom(customDrawers), drawers(AssistantDrawerNameParser::knownDrawers(customDrawers))
    {
        for (const CommandRoads::KeptNote& note : kept)
            notes.append({QUuid::createUuid(), QString::fromUtf8(note.text), QString::fromUtf8(note.drawer)});
    }

    // The note the move's words name, as kept; empty for none or several.
    QString named(const NoteMoveCommandTable::Move& move) const
    {
        const QList<QUuid> ids = AssistantNamedNotes::notesNamed(move.naming, notes);
        for (const AssistantNamedNotes::Note& note : notes)
            if (ids.size() == 1 && note.id == ids.first())
                return note.text;
        return {};
    }

    QString told(const std::optional<NoteMoveCommandTable::Move>& move) const
    {
        if (!move)
            return QStringLiteral("no move");
        if (move->drawer.isEmpty())
            return QStringLiteral("no drawer \"%1\"").arg(move->placeSaid);
        return QStringLiteral("\"%1\" to %2").arg(named(*move), move->drawer);
    }
};

}  // namespace

// Every phrase of the note moves' table, in every shape it is said in, of every note and drawer,
// bare and with fillers before, inside and after it, is that note moved to that drawer; said to a
// place that is no drawer, it is that place, named as said.
TEST(NoteMoveCommandTable, EveryPhraseInEveryShapeWithEveryFillerIsTheMoveOfTheNoteNamedToTheDrawerNamed)
{
    const Account account(CommandRoads::kNotes(), CommandRoads::kDrawers());
    QStringList wrong;
    const QList<CommandProduct::Said> said = CommandProduct::product(NoteMoveCommandTable::table(), EverydayNoteMoves::grammarValues(account.drawers));
    for (const CommandProduct::Said& s : said) {
        const EverydayNoteMoves::Named want = EverydayNoteMoves::namedBy(s, account.drawers);
        const std::optional<NoteMoveCommandTable::Move> read = NoteMoveCommandTable::read(s.words, account.drawers);
        const bool right = read && read->saysNote && read->drawer == want.drawer && read->placeSaid == want.placeSaid
                           && (!want.placeSaid.isEmpty() || account.named(*read) == want.note);
        if (!right)
            wrong << s.told() + QStringLiteral(": ") + account.told(read);
    }
    EXPECT_GT(said.size(), 3000);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << said.size() << " wrong:\n" << wrong.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// The wordings people were heard saying, each of its shape, and their siblings in the other
// language: a question, a wish, the note said first, a separable verb with its particle last; the
// note named by its words in any case, the drawer by its name in any case, alone or as a drawer.
TEST(NoteMoveCommandTable, EverydayMovesInEveryShapeAreTheNoteTheirWordsNameToTheirDrawer)
{
    const Account account({{"The boiler service is booked for 3 May", "Personal"},
                           {"the spare key is under the blue pot", "Personal"},
                           {"wifi code: 4711-0815", "Personal"},
                           {"the plumber comes on Tuesday", "Work"},
                           {"Die Nummer vom Klempner: 0171 2345678", "Zuhause"},
                           {"Der WLAN-Code im Gästezimmer ist 4711", "Arbeit"},
                           {"Die Heizungswartung ist am 3. Mai", "Zuhause"}},
                          {QStringLiteral("Personal"), QStringLiteral("Arbeit"), QStringLiteral("Zuhause"), QStringLiteral("Garden Project")});
    const struct {
        const char* said;
        const char* note;
        const char* drawer;
    } cases[] = {
        {"I'd like my note about the boiler service in Ideas", "The boiler service is booked for 3 May", "Ideas"},
        {"Ich hätte gern die Notiz zur Heizungswartung in Ideas", "Die Heizungswartung ist am 3. Mai", "Ideas"},
        {"Could you put my spare key note in Work", "the spare key is under the blue pot", "Work"},
        {"Könntest du die Notiz zum Klempner in Arbeit packen?", "Die Nummer vom Klempner: 0171 2345678", "Arbeit"},
        {"Kannst du die Notiz mit dem WLAN-Code nach Zuhause verschieben?", "Der WLAN-Code im Gästezimmer ist 4711", "Zuhause"},
        {"Can you move the note with the wifi code to Zuhause?", "wifi code: 4711-0815", "Zuhause"},
        {"Ich möchte, dass du die Notiz zum Klempner unter Arbeit ablegst", "Die Nummer vom Klempner: 0171 2345678", "Arbeit"},
        {"I'd like you to file my note about the plumber under Ideas", "the plumber comes on Tuesday", "Ideas"},
        {"Leg die Notiz zum Klempner unter Arbeit ab", "Die Nummer vom Klempner: 0171 2345678", "Arbeit"},
        {"Leg die Notiz zum Klempner bitte mal kurz unter arbeit ab", "Die Nummer vom Klempner: 0171 2345678", "Arbeit"},
        {"Die Notiz mit dem WLAN-Code kommt in Zuhause", "Der WLAN-Code im Gästezimmer ist 4711", "Zuhause"},
        {"My note about the plumber goes in the Garden Project drawer", "the plumber comes on Tuesday", "Garden Project"},
        {"Move my note about the boiler service to ideas", "The boiler service is booked for 3 May", "Ideas"},
        {"Verschieb meine Notiz über die Heizungswartung nach IDEAS", "Die Heizungswartung ist am 3. Mai", "Ideas"},
        {"Notiz zum Klempner nach Arbeit verschieben", "Die Nummer vom Klempner: 0171 2345678", "Arbeit"},
        {"Klempner-Notiz bitte in den Zuhause-Ordner verschieben", "Die Nummer vom Klempner: 0171 2345678", "Zuhause"},
        {"so, um, could you just pop the wifi code note into my garden, um, project drawer for me, thanks", "wifi code: 4711-0815",
         "Garden Project"},
        {"move the note about the key under the blue pot to Work", "the spare key is under the blue pot", "Work"},
        {"Tu die Klempner-Notiz in meinen Arbeitsordner", "Die Nummer vom Klempner: 0171 2345678", "Arbeit"},
    };
    for (const auto& c : cases) {
        const std::optional<NoteMoveCommandTable::Move> move = NoteMoveCommandTable::read(QString::fromUtf8(c.said), account.drawers);
        EXPECT_EQ(account.told(move), QStringLiteral("\"%1\" to %2").arg(QString::fromUtf8(c.note), QString::fromUtf8(c.drawer))) << c.said;
    }
}

// A note moved to a place that is no drawer of the user's, in either language, is that place as
// said, which the chat refuses in words that name the drawers there are; never a note, a file or
// a search.
TEST(NoteMoveCommandTable, AMoveToAPlaceThatIsNoDrawerIsThatPlaceAndTheRefusalNamesTheDrawersThereAre)
{
    const QStringList custom{QStringLiteral("Personal"), QStringLiteral("Arbeit")};
    const QStringList drawers = AssistantDrawerNameParser::knownDrawers(custom);
    const struct {
        const char* said;
        const char* place;
    } cases[] = {
        {"move my note about the boiler service to Garage", "Garage"},
        {"Um, move my note about the trip to Paris", "Paris"},
        {"put the note about the key in the pot into the Garden drawer", "Garden"},
        {"I'd like you to move the spare key note to the garage, thanks", "garage"},
        {"Verschieb die Notiz zum Klempner nach Berlin", "Berlin"},
        {"Kannst du die Notiz zum Klempner in den Ordner Urlaub verschieben?", "Urlaub"},
        {"Leg die Notiz zum Klempner bitte unter Keller ab", "Keller"},
        {"Die Notiz mit dem WLAN-Code kommt in die Schublade Reisen", "Reisen"},
        {"Verschieb den Termin mit dem Klempner in die Urlaubsschublade", "Urlaub"},
    };
    for (const auto& c : cases) {
        const std::optional<NoteMoveCommandTable::Move> move = NoteMoveCommandTable::read(QString::fromUtf8(c.said), drawers);
        ASSERT_TRUE(move) << c.said;
        EXPECT_TRUE(move->drawer.isEmpty()) << c.said;
        EXPECT_EQ(move->placeSaid, QString::fromUtf8(c.place)) << c.said;
        EXPECT_TRUE(AssistantChatTurns::asksToMoveANote(QString::fromUtf8(c.said), custom, {})) << c.said;
    }
    EXPECT_EQ(AssistantChatTurns::noSuchDrawerText(QStringLiteral("Garage"), drawers),
              EverydayNoteMoves::noDrawerRefusal(QStringLiteral("Garage"), drawers));
}

// What asks no note's move: how to move one, a move reported or asked why, prose that speaks of a
// note, a new note asked for, a file, notes in the plural, another thing moved, a reminder to
// move one; and a move that neither calls what it moves a note nor names one there.
TEST(NoteMoveCommandTable, QuestionsReportsProseNewNotesFilesAndOtherThingsAskNoMove)
{
    const QStringList custom{QStringLiteral("Arbeit"), QStringLiteral("Zuhause")};
    const QList<AssistantNamedNotes::Note> notes{{QUuid::createUuid(), QStringLiteral("Die Nummer vom Klempner: 0171 2345678"), QStringLiteral("Zuhause")},
                                                 {QUuid::createUuid(), QStringLiteral("the spare key is under the blue pot"), QStringLiteral("Inbox")}};
    for (const char* said : {"how do I move a note to Work?", "Wie verschiebe ich eine Notiz nach Arbeit?", "I moved that note to Work last week",
                             "Ich habe die Notiz gestern nach Arbeit verschoben", "why is the spare key note in the wrong drawer",
                             "Wieso wurde die Klempner-Notiz nach Arbeit verschoben?", "the note about the move to Leeds is on the fridge",
                             "Die Notiz zum Klempner ist in Arbeit", "put a note in Ideas that the boiler is fixed",
                             "Leg eine neue Notiz unter Arbeit an", "Notiz: Unterlagen nach Arbeit bringen", "move notes.txt to Work",
                             "Verschieb die Datei notizen.txt nach Arbeit", "put my notes in order", "move the meeting to Friday",
                             "Verschieb den Termin mit dem Klempner nach Arbeit", "move it to Work",
                             "Erinnere mich, die Notiz zum Klempner nach Arbeit zu verschieben", "don't move my note about the spare key to Work",
                             "can you tell me how to move a note into Ideas?", "we should move the meeting notes to Friday",
                             "move the report to the Documents folder", "Verschieb den Bericht in den Ordner Dokumente"}) {
        EXPECT_FALSE(AssistantChatTurns::asksToMoveANote(QString::fromUtf8(said), custom, notes)) << said;
    }
}
