/*
 * Checks that NoteCommandTable::note takes the note out of a spoken request and returns no value
 * when none was asked for. The first test builds its requests from the table itself, crossed with
 * sample values and fillers; the second uses whole sentences written by hand, and the third uses
 * sentences that resemble requests but must be refused. Loosening a phrase to satisfy one of the
 * first two tests is likely to show up in the third, so run them together.
 */
#include "text/NoteCommandTable.h"

#include "support/CommandProduct.h"
#include "support/EverydayGermanCommands.h"
#include "support/EverydayNoteCommands.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Puts quotes around a note so that an empty one can be told from none at all in the failure text.
QString told(const std::optional<QString>& note)
{
    return note ? QStringLiteral("\"%1\"").arg(*note) : QStringLiteral("no note");
}

}  // namespace

// Every phrase of the notes' table, in every shape it is said in, with every note, bare and with
// fillers before, inside and after it, takes that note, its frame and the courtesies said to us
// left out.
TEST(NoteCommandTable, EveryPhraseInEveryShapeWithEveryFillerTakesTheNoteAsSaid)
{
    // Failures are collected and not reported one by one, since a single broken phrase can fail in
    // each of its combinations.
    QStringList wrong;
    // The phrases come from the same table that is under test, so one added there is covered here
    // without a change to this file.
    const QList<CommandProduct::Said> said = CommandProduct::product(NoteCommandTable::table(), EverydayNoteCommands::grammarValues());
    for (const CommandProduct::Said& s : said) {
        const std::optional<QString> read = NoteCommandTable::note(s.words);
        // Both sides may be without a value, so a request expected to carry no note would pass
        // only if none is read.
        if (read != s.carried)
            wrong << s.told() + QStringLiteral(": ") + told(read) + QStringLiteral(", not ") + told(s.carried);
    }
    // Guards against a product that came out empty or tiny, with which the check below would pass
    // having compared almost nothing.
    EXPECT_GT(said.size(), 1000);
    // Prints at most 40 failures but gives the full count; mid copes with a shorter list.
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << said.size() << " wrong:\n" << wrong.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// The wordings people were heard saying: asked for by a question or a wish, said with a phrasal
// verb or a lead, the German "dass" and the English "that" the frame's, in both languages.
TEST(NoteCommandTable, EverydayNotesInEveryShape)
{
    // What belongs to the request goes and what belongs to the note stays. "make a note of the
    // boiler's code" loses its "of", but "make a note about taxes" keeps "about". A question mark
    // that closes the request is dropped, as in "Would you mind noting that Anna's flight lands at
    // terminal 2?". A comma ends the lead in "Quick note, the spare key is under the blue pot",
    // yet stays in "die Nummer vom Klempner, 0171 2345678", where it is part of the note.
    const struct {
        const char* said;
        const char* note;
    } cases[] = {
        {"Kannst du dir merken, dass der Zug um acht fährt", "der Zug um acht fährt"},
        {"Kannst du dir bitte merken, dass der Zug um acht fährt?", "der Zug um acht fährt"},
        {"Könntest du dir notieren, dass der Müll am Mittwoch abgeholt wird?", "der Müll am Mittwoch abgeholt wird"},
        {"Could you remember that the train leaves at eight", "the train leaves at eight"},
        {"Can you remember that the train leaves at eight?", "the train leaves at eight"},
        {"I'd like you to take a note that the gate code is 4711", "the gate code is 4711"},
        {"Ich möchte, dass du dir merkst, dass die Katze um sieben gefüttert wird", "die Katze um sieben gefüttert wird"},
        {"Ich hätte gern eine Notiz, dass die Garantie bis 2026 läuft", "die Garantie bis 2026 läuft"},
        {"I'd like a note saying the plumber comes on Monday", "the plumber comes on Monday"},
        {"Jot this down for me: the wifi password is CabinGuest22", "the wifi password is CabinGuest22"},
        {"jot this down: the garage door code is 8841", "the garage door code is 8841"},
        {"Schreib dir das mal kurz auf: Treffpunkt ist vor dem Kino", "Treffpunkt ist vor dem Kino"},
        {"Schreib mal auf, dass die Heizung im Flur klemmt", "die Heizung im Flur klemmt"},
        {"Quick note, the spare key is under the blue pot", "the spare key is under the blue pot"},
        {"Note to self: the blue folder is in the top drawer", "the blue folder is in the top drawer"},
        {"note to self the blue folder is in the top drawer", "the blue folder is in the top drawer"},
        {"Notiz: Frau Berger mag keine Lilien", "Frau Berger mag keine Lilien"},
        {"Neue Notiz: Ideen für den Garten", "Ideen für den Garten"},
        {"Merk dir, dass der Ersatzschlüssel beim Nachbarn liegt", "der Ersatzschlüssel beim Nachbarn liegt"},
        {"Remember that the dentist's number is 0171 55 2034", "the dentist's number is 0171 55 2034"},
        {"Merk dir bitte, dass Paul keine Nüsse verträgt", "Paul keine Nüsse verträgt"},
        {"merk dir das bitte: Oma hat am 12. Juni Geburtstag", "Oma hat am 12. Juni Geburtstag"},
        {"Merk dir die Nummer vom Klempner, 0171 2345678", "die Nummer vom Klempner, 0171 2345678"},
        {"Leg eine Notiz an: Code für das Fahrradschloss ist 5-2-8", "Code für das Fahrradschloss ist 5-2-8"},
        {"äh, notier mal, der Ersatzschlüssel hängt im Flur", "der Ersatzschlüssel hängt im Flur"},
        {"Halt mal fest: Treffpunkt ist vor dem Kino", "Treffpunkt ist vor dem Kino"},
        {"bitte merken: Schuhgröße von Jonas ist 34", "Schuhgröße von Jonas ist 34"},
        {"Would you mind noting that Anna's flight lands at terminal 2?", "Anna's flight lands at terminal 2"},
        {"keep in mind that the meeting room has no HDMI", "the meeting room has no HDMI"},
        {"Put this in my notes: the landlord prefers email", "the landlord prefers email"},
        {"new note: buy oat milk", "buy oat milk"},
        {"make a note of the boiler's code", "the boiler's code"},
        {"create a new note saying call the bank", "call the bank"},
        {"note dass der Zug später kommt", "der Zug später kommt"},
        {"so, take a note buy stamps", "buy stamps"},
        {"I need to make a note about taxes", "about taxes"},
        // A courtesy set off by the colon is the note's own.
        {"note: please call Tom back", "please call Tom back"},
        {"okay so, uh, could you just make a note that the boiler was serviced, thanks", "the boiler was serviced"},
        // What to remember said with no "that", "for me" before it, a note made for ourselves.
        {"please remember my bike is parked on level 3 of the garage", "my bike is parked on level 3 of the garage"},
        {"Merk dir bitte, mein Fahrrad steht auf Ebene 3 im Parkhaus", "mein Fahrrad steht auf Ebene 3 im Parkhaus"},
        {"Hey, could you remember for me that Lena's shoe size is 38?", "Lena's shoe size is 38"},
        {"Kannst du dir für mich merken, dass Lenas Schuhgröße 38 ist?", "Lenas Schuhgröße 38 ist"},
        {"Mach dir eine Notiz: die Garantie vom Kühlschrank läuft bis 2027", "die Garantie vom Kühlschrank läuft bis 2027"},
        {"Make yourself a note: the fridge warranty runs until 2027", "the fridge warranty runs until 2027"},
        {"Notiz: mir fehlt noch der Schlüssel vom Keller", "mir fehlt noch der Schlüssel vom Keller"},
    };
    // The optional is compared with a plain string, so a request that yields no note fails here
    // and cannot pass as an empty one.
    for (const auto& c : cases)
        EXPECT_EQ(NoteCommandTable::note(QString::fromUtf8(c.said)), QString::fromUtf8(c.note)) << c.said;
    // These requests come from shared support data; the message names the sentence, as there is no
    // row here to look up.
    for (const EverydayGermanCommands::NoteRequest& request : EverydayGermanCommands::noteRequests())
        EXPECT_EQ(NoteCommandTable::note(QString::fromUtf8(request.said)), QString::fromUtf8(request.note)) << request.said;
}

// What asks for no note: how to take one, a report, prose that names a note, a question, a note
// opened with nothing in it, a to-do, a reminder.
TEST(NoteCommandTable, QuestionsReportsProseAndOtherKindsAreNoNote)
{
    // Many of these differ from a real request by little. "remember to call the bank" asks for
    // something to be done, while "remember that" opens a note. "create a note" and "can you
    // remember that?" leave nothing to write down. "take a note buy stamps" is refused in the
    // middle of a longer sentence, though the test above accepts it after a mere "so,". Where a
    // to-do is named, as in "write down as a to-do: get the winter tyres changed", the words for
    // writing down do not make it a note.
    for (const char* said : {"how do I write down a recipe", "wie mache ich eine Notiz?", "did you add a note to the card",
                             "I took a note of it yesterday", "Ich habe mir das notiert", "notes from the meeting",
                             "noteworthy things happened", "the note that you gave me was lost", "create a note",
                             "the thing I keep meaning to ask is take a note buy stamps", "do you remember my sister's name?",
                             "can you remember that?", "remember to call the bank", "write down as a to-do: get the winter tyres changed",
                             "Notiere die Aufgabe: Fenster putzen auf meine To-do-Liste", "why did you take a note?",
                             "remind me to call mom at 5", "remember when we went to Rome?", "remember me to your mother",
                             "remember what I said", "remember me", "I need to remember my passport when we fly", "Remember tonight is the party",
                             "Ich muss mir merken, wo mein Fahrrad steht"}) {
        // Asks for the absence of a value, so an empty note would fail too.
        EXPECT_FALSE(NoteCommandTable::note(QString::fromUtf8(said)).has_value()) << said;
    }
}
