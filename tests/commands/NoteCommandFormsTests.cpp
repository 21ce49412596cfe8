// Note requests said the way people say them: every opening against every body, as the
// recogniser writes it, and which of them the trigger key alone carries.

#include "commands/CommandParser.h"
#include "commands/TranscriptionCommandRouting.h"

#include "support/CommandReading.h"
#include "support/EverydayGermanCommands.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const QStringList& noteFormOpenings()
{
    static const QStringList openings = {
        QStringLiteral("Make a note that"),   QStringLiteral("Make a note of"),     QStringLiteral("Make a quick note:"),
        QStringLiteral("Jot down"),           QStringLiteral("Jot this down:"),     QStringLiteral("Put this in my notes:"),
        QStringLiteral("Add to my notes:"),   QStringLiteral("Add a note that"),    QStringLiteral("Note down"),
        QStringLiteral("Take note of"),       QStringLiteral("Take note,"),         QStringLiteral("Take a quick note:"),
        QStringLiteral("Note to self that"),  QStringLiteral("Note to self,"),      QStringLiteral("Save note:"),
        QStringLiteral("Write down"),         QStringLiteral("New note:"),          QStringLiteral("Take a note that"),
    };
    return openings;
}

TEST(NoteCommandForms, EveryOpeningWithEveryBodyNotesTheBodyAlone)
{
    const QStringList bodies = {QStringLiteral("the boiler is due for a service"), QStringLiteral("Ana's flight lands at 6")};
    for (const QString& opening : noteFormOpenings()) {
        for (const QString& body : bodies) {
            const QString said = opening + QLatin1Char(' ') + body + QLatin1Char('.');
            EXPECT_EQ(CommandParser::extractNoteIntentBody(said), body) << said.toStdString();
            const auto parsed = CommandParser::parse(said, CommandParser::SettingsSnapshot(false, true, {}, {}));
            ASSERT_TRUE(parsed) << said.toStdString();
            EXPECT_EQ(parsed->first, VoiceCommand::note(body)) << said.toStdString();
        }
    }
}

// The everyday openings count where they open the request; a few words into a question they are
// the question's words.
TEST(NoteCommandForms, EverydayOpeningsCountWhereTheyOpenTheRequestOnly)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"Write down a recipe that scales", "How do I write down a recipe that scales"},
        {"Jot down ideas for later", "I want to jot down ideas for later"},
        {"New note: the fridge is empty", "The new note is on the fridge"},
        {"Add a note: field trip on Monday", "Can you add a note field here"},
    };
    for (const auto& [request, sentence] : pairs) {
        EXPECT_TRUE(CommandParser::extractNoteIntentBody(QString::fromUtf8(request))) << request;
        EXPECT_EQ(CommandParser::extractNoteIntentBody(QString::fromUtf8(sentence)), std::nullopt) << sentence;
    }
    // "dass" after a German request is the request's, as "that" is after an English one.
    EXPECT_EQ(CommandParser::extractNoteIntentBody(QStringLiteral("merke dir, dass der Schlüssel unter der Matte liegt")),
              QStringLiteral("der Schlüssel unter der Matte liegt"));
}

// A German note request as German speakers say it, its imperative with or without the -e ("Merk
// dir", "Merke dir", "Notier dir", "Mache eine Notiz"), with the paddings said around it, is the
// note on the AI keys, its words as said.
TEST(NoteCommandForms, AGermanNoteRequestIsTheNoteWithOrWithoutTheImperativesE)
{
    const char* const paddings[] = {"%1", "Bitte %1", "Äh, %1", "Hey Ploxen, %1", "Also, äh, %1"};
    QStringList wrong;
    for (const char* padding : paddings) {
        for (const EverydayGermanCommands::NoteRequest& request : EverydayGermanCommands::noteRequests()) {
            const QString said = QString::fromUtf8(padding).arg(QString::fromUtf8(request.said));
            const QString read = test::commandReading(said, DictationJobInputMode::aiCommand);
            if (read != QStringLiteral("note: ") + QString::fromUtf8(request.note))
                wrong << QStringLiteral("%1: %2").arg(said, read);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// A "please" said right after an English note opening is the request's courtesy, not the note's
// first word; after a colon it is what the note says. (The German forms are in the table above.)
TEST(NoteCommandForms, ACourtesyAfterTheOpeningIsNoPartOfTheNote)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Make a note please that the plumber comes on Friday", "note: the plumber comes on Friday"},
        {"Take a note, please: the spare key is with Anna", "note: the spare key is with Anna"},
        {"Note to self please, renew the parking permit", "note: renew the parking permit"},
        {"Note: please call the landlord back", "note: please call the landlord back"},
    };
    for (const auto& [said, note] : cases)
        EXPECT_EQ(test::commandReading(QString::fromUtf8(said), DictationJobInputMode::aiCommand), QString::fromUtf8(note)) << said;
}

// With the trigger key alone the grammar runs only for the note openings that key carries; the
// others are dictated, as are the words of a longer sentence.
TEST(NoteCommandForms, TheTriggerKeyAloneCarriesItsOwnNoteOpenings)
{
    const auto runsGrammar = [](const char* text, bool selection = false) {
        TranscriptionCommandPreflightRequest request;
        request.rawText = QString::fromUtf8(text);
        request.inputMode = DictationJobInputMode::dictation;
        request.hasExternalSelectionAtPress = selection;
        return TranscriptionCommandRoutingCoordinator::preflight(request).shouldRunCommandParser;
    };
    const auto notes = [](const char* text) {
        const auto parsed = CommandParser::parse(QString::fromUtf8(text), CommandParser::SettingsSnapshot(false, true, {}, {}));
        return parsed && parsed->first.kind() == VoiceCommand::Kind::note ? std::optional(parsed->first.text()) : std::nullopt;
    };
    for (const char* text : {"Take note, the garage code is 4711.", "Note down: the garage code is 4711.", "Note to self: the garage code is 4711.",
                             "Save note, the garage code is 4711."}) {
        EXPECT_TRUE(runsGrammar(text)) << text;
        EXPECT_EQ(notes(text), QStringLiteral("the garage code is 4711")) << text;
    }
    for (const char* text : {"Make a note that the garage code is 4711.", "Jot down the garage code.", "Remember to water the plants."})
        EXPECT_FALSE(runsGrammar(text)) << text;
    // Over selected text, a note with its own words is still that note; "save this as a note"
    // keeps the selection instead.
    EXPECT_TRUE(runsGrammar("Save note: dentist on Friday.", true));
    EXPECT_FALSE(runsGrammar("Save this as a note.", true));
}

}  // namespace
