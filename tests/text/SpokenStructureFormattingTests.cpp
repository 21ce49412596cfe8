/*
 * Pins how layout commands spoken inside a transcript turn into line breaks, bullets, section
 * headings, quotation marks, emphasis and emoji. Each function is called on its own with a raw
 * transcript, so a row shows the effect of that one pass and not of a chain. Many rows come in
 * pairs: one where the words are a command, and one where the same or similar words are ordinary
 * speech and must come back unchanged.
 */
#include "text/SpokenStructureFormatting.h"

#include "TextCaseTable.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using testing::expectTextCases;

TEST(SpokenStructureFormatting, ParagraphMarkers)
{
    const QString text = QStringLiteral("das ist der erste punkt. neuer absatz. und hier geht es weiter");
    EXPECT_TRUE(SpokenStructureFormatting::hasSpokenParagraphMarkers(text));
    // The marker has to end at a word boundary: "Absatzbeginn" starts with "Absatz" but is an
    // ordinary noun. The table below repeats the phrase to show that text without a marker also
    // keeps its lower-case first letter.
    EXPECT_FALSE(SpokenStructureFormatting::hasSpokenParagraphMarkers(QStringLiteral("der neue Absatzbeginn")));
    expectTextCases(SpokenStructureFormatting::applySpokenParagraphBreaks, {
        {"das ist der erste punkt. neuer absatz. und hier geht es weiter",
         "Das ist der erste punkt.\n\nUnd hier geht es weiter"},
        {"Intro text. Absatz 2 Hier beginnt der zweite Teil", "Intro text.\n\nHier beginnt der zweite Teil"},
        {"neuer Absatz", ""},
        {"der neue Absatzbeginn", "der neue Absatzbeginn"},
    });
}

// A numbered paragraph followed by "of", "des" and the like names a paragraph of a document and
// is no command; the spoken command with a number still breaks the text.
TEST(SpokenStructureFormatting, ParagraphReferencesAreNoCommands)
{
    // The word after the number decides. "Paragraph 3 of" stays as it is, while "Paragraph 3 Hier"
    // loses the marker and its number and leaves only the blank line.
    expectTextCases(SpokenStructureFormatting::applySpokenParagraphBreaks, {
        {"Paragraph 3 of the contract is void", "Paragraph 3 of the contract is void"},
        {"Laut Absatz 2 des Vertrags gilt das", "Laut Absatz 2 des Vertrags gilt das"},
        {"Erster Teil. Paragraph 3 Hier geht es weiter", "Erster Teil.\n\nHier geht es weiter"},
    });
}

TEST(SpokenStructureFormatting, SequentialLayoutCommands)
{
    // This pass leaves "neuer absatz" alone, although applySpokenParagraphBreaks acts on it. A
    // bare "Absatz" is a command when it stands as its own sentence, but not inside "einen Absatz,
    // damit". For bullets, two "bullet point" markers make a list and a single one stays text,
    // unless a colon follows it as in "Stichpunkt: Milch kaufen".
    expectTextCases(SpokenStructureFormatting::applySequentialLayoutCommands, {
        {"das ist der erste punkt. neuer absatz. und hier geht es weiter",
         "das ist der erste punkt. neuer absatz. und hier geht es weiter"},
        {"first thought new paragraph, second thought", "First thought\n\nSecond thought"},
        {"Das war alles. Absatz. jetzt kommt der Rest", "Das war alles.\n\nJetzt kommt der Rest"},
        {"Wir brauchen einen Absatz, damit es lesbar ist", "Wir brauchen einen Absatz, damit es lesbar ist"},
        {"Einkaufsliste: Stichpunkt Milch, Stichpunkt Brot, Stichpunkt Eier", "Einkaufsliste:\n- Milch\n- Brot\n- Eier"},
        {"notes bullet point apples bullet point pears", "Notes\n- apples\n- pears"},
        {"Stichpunkt: Milch kaufen", "- Milch kaufen"},
        {"bullet point apples", "bullet point apples"},
        {"Ich habe einen Stichpunkt notiert", "Ich habe einen Stichpunkt notiert"},
    });
}

TEST(SpokenStructureFormatting, DictatedSections)
{
    // "Abschnitt" headings are kept and get their own line, while "Paragraph 1" and "Paragraph 2"
    // only separate blocks and vanish. A leading bare "1" is read as section 1 when "Abschnitt 2"
    // follows. Leading line breaks are part of the expected result in several rows. Without
    // commas, "Status aktiv" stays in the value of "Ort".
    expectTextCases(SpokenStructureFormatting::formatDictatedSectionParagraphs, {
        {"Abschnitt 1 Einleitung. Das Projekt startet im Mai. Abschnitt 2 Budget. Wir brauchen mehr Geld.",
         "\n\nAbschnitt 1:\nEinleitung. Das Projekt startet im Mai.\n\nAbschnitt 2:\nBudget. Wir brauchen mehr Geld."},
        {"1 Einleitung Text hier. Abschnitt 2: Weiteres", "Abschnitt 1:\nEinleitung Text hier.\n\nAbschnitt 2:\nWeiteres"},
        {"Paragraph 1 Das ist der Anfang. Paragraph 2 Das ist die Fortsetzung", "Das ist der Anfang.\n\nDas ist die Fortsetzung"},
        {"Name: Beispiel, Ort: Köln, Status: offen", "\nName: Beispiel\nOrt: Köln\nStatus: offen"},
        {"Name Projekt Alpha Ort Berlin Status aktiv", "\nName: Projekt Alpha\nOrt: Berlin Status aktiv"},
    });
    // A heading that is already formatted but stuck to the preceding text gets a blank line before
    // it.
    EXPECT_EQ(SpokenStructureFormatting::enforceDictatedSectionBlockSpacing(QStringLiteral("Intro line Abschnitt 2:\nText")),
              QStringLiteral("Intro line\n\nAbschnitt 2:\nText"));
    // Only the label moves down with its list; the sentence before it stays where it was.
    EXPECT_EQ(SpokenStructureFormatting::separateInlineListLabelIfNeeded(QStringLiteral("Hallo zusammen. Einkaufsliste:\n- Milch")),
              QStringLiteral("Hallo zusammen.\n\nEinkaufsliste:\n- Milch"));
}

TEST(SpokenStructureFormatting, InlineDirectives)
{
    // With an end marker, the quotation stops there and the sentence runs on. After a verb of
    // saying, it instead gets a colon, a capital and a full stop inside the marks. A colon already
    // in the text also introduces direct speech, whereas a comma, as in "Er sagte, er sei krank",
    // marks indirect speech and changes nothing. An emoji name without a match keeps its spoken
    // form.
    expectTextCases(SpokenStructureFormatting::applyInlineFormattingDirectives, {
        {"Schreib das in brackets optional end bracket bitte", "Schreib das [optional] bitte"},
        {"call open parenthesis see above close parenthesis now", "call (see above) now"},
        {"He wrote in quotes hello world end quote and left", "He wrote \"hello world\" and left"},
        {"Sie sagte in Anführungsstrichen ich komme morgen Ende Anführungsstrichen", "Sie sagte: „Ich komme morgen.“"},
        {"He said in quotes see you tomorrow. Then he left.", "He said: „See you tomorrow.“ Then he left."},
        {"Er sagte: wir fangen morgen an.", "Er sagte: „Wir fangen morgen an.“"},
        {"Sie fragte: kommst du mit?", "Sie fragte: „Kommst du mit?“"},
        {"Er sagte, dass er morgen kommt.", "Er sagte, dass er morgen kommt."},
        {"Er sagte, er sei krank.", "Er sagte, er sei krank."},
        {"make bold very important end bold and italic maybe end italic", "**very important** and *maybe*"},
        {"Great job emoji rocket and emoji fire!", "Great job 🚀 and 🔥!"},
        {"emoji thumbs up for the team", "👍 for the team"},
        {"emoji check mark", "✅"},
        {"emoji unicorn", "emoji unicorn"},
    });
}

}  // namespace
}  // namespace ploxen
