/*
 * Runs the rule-based half of the polisher, with no model and no clock, mostly through tables that
 * pair an input with the exact text expected back. The first groups call one static pass at a
 * time, so a row shows the effect of that pass alone. The stage zero groups go through the shared
 * polisher and its whole clean-up, where several rules act on one row. Some of them pass the
 * cleaned text on to the final normalisation, in that order, and compare the finished texts. Many
 * rows expect no change, and they matter as much as the others: they mark where a rule must stop.
 */
#include "text/TextPolisher.h"

#include "TextCaseTable.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using testing::expectTextCases;

// First the question test on its own, then the pass that sets the closing mark and uses the same
// kind of evidence. German, Spanish, French and English openers are covered.
TEST(TextPolisherPasses, TerminalMarksQuestionsAndExclamations)
{
    // An opening "Wie" is not enough: the comma after the third word marks a subordinate clause,
    // so the line is a statement. The Spanish pair below shows the same, "donde esta el tren"
    // against "donde esta, el tren".
    EXPECT_FALSE(TextPolisher::looksLikeQuestionLine(QStringLiteral("Wie Duzi sagt, kommen wir später")));
    EXPECT_TRUE(TextPolisher::looksLikeQuestionLine(QStringLiteral("wie geht es dir")));
    EXPECT_TRUE(TextPolisher::looksLikeQuestionLine(QStringLiteral("¿Dónde está la estación")));
    EXPECT_TRUE(TextPolisher::looksLikeQuestionLine(QStringLiteral("donde esta el tren")));
    EXPECT_FALSE(TextPolisher::looksLikeQuestionLine(QStringLiteral("donde esta, el tren")));
    EXPECT_TRUE(TextPolisher::looksLikeQuestionLine(QStringLiteral("comment ça va")));
    EXPECT_TRUE(TextPolisher::looksLikeQuestionLine(QStringLiteral("Comment ça marche")));
    EXPECT_TRUE(TextPolisher::looksLikeQuestionLine(QStringLiteral("Por qué no vienes")));
    // A question word standing alone is no question; the rows above have at least one more word
    // after it.
    EXPECT_FALSE(TextPolisher::looksLikeQuestionLine(QStringLiteral("Comment")));
    // A mark is put on the last line only and inside a closing quote, so "gut." in quotes becomes
    // "gut?" there. An existing period may turn into a question mark, as in "Ist das fertig.", but
    // after a trailing "oder" it stays. "wow" earns an exclamation mark with 4 words and a period
    // with 15. A lone word and a list after a colon get nothing.
    expectTextCases(TextPolisher::ensureTerminalSentencePunctuation, {
        {"Das passt so, oder", "Das passt so, oder?"},
        {"Das passt so, oder.", "Das passt so, oder."},
        {"wow das ist toll", "wow das ist toll!"},
        {"wow das ist toll und wir machen heute noch sehr viele andere Dinge bis spät", "wow das ist toll und wir machen heute noch sehr viele andere Dinge bis spät."},
        {"Hallo", "Hallo"},
        {"Treffen um 10:30", "Treffen um 10:30."},
        {"Einkaufsliste: Milch, Brot", "Einkaufsliste: Milch, Brot"},
        {"Ist das fertig.", "Ist das fertig?"},
        {"Ist das fertig", "Ist das fertig?"},
        {"Das ist gut。", "Das ist gut。"},
        {"Er sagte \"das ist gut.\"", "Er sagte \"das ist gut.\""},
        {"Ist das \"gut.\"", "Ist das \"gut?\""},
        {"Erste Zeile\n- Punkt\n  noch ein Satz ohne Ende", "Erste Zeile\n- Punkt\n  noch ein Satz ohne Ende."},
        {"I am done", "I am done."},
        {"can you help me", "can you help me?"},
    });
}

TEST(TextPolisherPasses, CapitalsWhiteSpaceAndDeveloperProse)
{
    // Only a letter in the very first position is raised, umlauts included. A blank, a digit, an
    // emoji or a web address at the start leaves the text alone, and the empty string must pass
    // through.
    expectTextCases(TextPolisher::capitalizeLeadingNaturalSentenceIfNeeded, {
        {"ärger", "Ärger"},
        {"https://x.de", "https://x.de"},
        {"😀 hallo", "😀 hallo"},
        {"3 Äpfel", "3 Äpfel"},
        {" leading", " leading"},
        {"", ""},
    });
    // Traced: the double blank between a and b shrinks to one, blanks at line edges go, the
    // carriage return is dropped, the four line breaks shrink to two so one empty line survives,
    // and the tab swallows the blanks around it.
    expectTextCases(TextPolisher::normalizeWhitespacePreservingLayout, {
        {"a  b \n  c\r\n\n\n\nd \t e  ", "a b\nc\n\nd\te"},
    });
    // Tells spoken prose from code, since only prose may get a sentence mark. An assignment, a
    // bare keyword line, a shell chain with && and a name with :: all count as code.
    EXPECT_FALSE(TextPolisher::looksLikeNaturalLanguageDeveloperDictation(QStringLiteral("let x = 5")));
    EXPECT_FALSE(TextPolisher::looksLikeNaturalLanguageDeveloperDictation(QStringLiteral("if done return")));
    EXPECT_TRUE(TextPolisher::looksLikeNaturalLanguageDeveloperDictation(QStringLiteral("Please update the readme file")));
    // The leading arrow is skipped before judging, while arrows alone leave nothing to judge and
    // fail.
    EXPECT_TRUE(TextPolisher::looksLikeNaturalLanguageDeveloperDictation(QStringLiteral("→ check the login flow")));
    EXPECT_FALSE(TextPolisher::looksLikeNaturalLanguageDeveloperDictation(QStringLiteral("→→")));
    EXPECT_FALSE(TextPolisher::looksLikeNaturalLanguageDeveloperDictation(QStringLiteral("Run npm install && npm test")));
    EXPECT_FALSE(TextPolisher::looksLikeNaturalLanguageDeveloperDictation(QStringLiteral("see foo::bar")));
    // Three short words are enough and two are not, but the count does not decide alone: the four
    // single letters below are turned down.
    EXPECT_TRUE(TextPolisher::looksLikeNaturalLanguageDeveloperDictation(QStringLiteral("fix it now")));
    EXPECT_FALSE(TextPolisher::looksLikeNaturalLanguageDeveloperDictation(QStringLiteral("ok go")));
    EXPECT_FALSE(TextPolisher::looksLikeNaturalLanguageDeveloperDictation(QStringLiteral("a b c d")));
    // Only the last line is judged and changed: "code" above it stays bare. The second row is
    // trimmed although it gets no period.
    expectTextCases(TextPolisher::maybeApplyDeveloperModeTerminalSentencePunctuation, {
        {"code\nmake the button blue", "code\nmake the button blue."},
        {" return value ", "return value"},
    });
    // Lines made of blanks count as empty, and the answer is then no value at all rather than an
    // empty string.
    EXPECT_EQ(TextPolisher::lastNonEmptyLine(QStringLiteral("\n \n")), std::nullopt);
}

TEST(TextPolisherPasses, GluedPunctuationAndSectionArtifacts)
{
    // A period splits two words only before a capital, so "Hallo.Wie" is parted and "hallo.welt"
    // is not. Endings such as Pdf or It stay joined even then, because the token may be a file or
    // a domain. An exclamation or question mark has no such second meaning and splits before small
    // letters too. Tokens with a digit, a slash or an @ are left whole, as are tabs and line
    // breaks around a repaired word.
    expectTextCases(TextPolisher::repairGluedSentencePunctuation, {
        {"Hallo.Wie geht es", "Hallo. Wie geht es"},
        {"Danke!bis morgen", "Danke! bis morgen"},
        {"gut?ja", "gut? ja"},
        {"bericht.txt", "bericht.txt"},
        {"Notiz.Pdf", "Notiz.Pdf"},
        {"ende.It", "ende.It"},
        {"hallo.welt", "hallo.welt"},
        {"ende!It", "ende! It"},
        {"iOS.Update und macOS.Beta", "iOS.Update und macOS.Beta"},
        {"v2.Beta a/b.Test x@y.Zett", "v2.Beta a/b.Test x@y.Zett"},
        {"Hallo.Welt,", "Hallo. Welt,"},
        {"a\t Hallo.Welt \n  b", "a\t Hallo. Welt \n  b"},
    });
    // The same digits with commas are read by their surroundings: after "Version" they become
    // 2.4.1, before "Uhr" they become the time 14:30. A following label such as "Status:" moves to
    // its own line, and several empty lines between sections shrink to one.
    expectTextCases(TextPolisher::repairSectionStructuredDictationArtifacts, {
        {"Version: 2, 4, 1", "Version: 2.4.1"},
        {"App Version 3 2 1", "App Version 3.2.1"},
        {"Eckersversion 2.1", "App Version 2.1"},
        {"um 14 , 30 Uhr", "um 14:30 Uhr"},
        {"Version: 1.2.3 Beta Status: offen", "Version: 1.2.3 Beta\nStatus: offen"},
        {"Ready for Quo", "Ready for QA"},
        {"für die Quo Freigabe", "für die QA Freigabe"},
        {"Abschnitt 1:\nText hier\n\n\n\nAbschnitt 2:  \nMehr", "Abschnitt 1:\nText hier\n\nAbschnitt 2:\nMehr"},
    });
}

TEST(TextPolisherPasses, RuleTablesOfStageZeroAndTheFinalNormalisation)
{
    // The place of a symbol word decides. "Punkt" closing a sentence becomes a mark, but after an
    // article and adjective, before a number or in mid-sentence it stays a noun. The loose blanks
    // in "fertig . " are the true output of this pass, so the rows must keep them; in addresses
    // the blanks are taken out with the words.
    expectTextCases(TextPolisher::convertSpokenSymbols, {
        {"Ich bin fertig Punkt", "Ich bin fertig . "},
        {"Wie geht es dir, Fragezeichen.", "Wie geht es dir ? "},
        {"Hallo Komma wie geht's", "Hallo , wie geht's"},
        {"foo underscore bar", "foo _ bar"},
        {"the word backslash", "the word backslash"},
        {"backslash", "\\"},
        {"anna at sign example.com", "anna@example.com"},
        {"Satz mit Punkt am Ende", "Satz mit Punkt am Ende"},
        {"Das Wort Komma steht hier", "Das Wort Komma steht hier"},
        {"Hallo zusammen", "Hallo zusammen"},
        {"Kommando", "Kommando"},
        {"https doppelpunkt slash slash", "https://"},
        {"write to anna at example.com", "write to anna@example.com"},
        // "at" before a time stays a word.
        {"We met at 3.30 yesterday.", "We met at 3.30 yesterday."},
        // A symbol word used as a noun, or a sentence mark with nothing before it, stays a word.
        {"Der wichtigste Punkt ist klar", "Der wichtigste Punkt ist klar"},
        {"Das ist ein guter Punkt", "Das ist ein guter Punkt"},
        {"Punkt eins ist erledigt", "Punkt eins ist erledigt"},
        {"um Punkt 12 Uhr", "um Punkt 12 Uhr"},
        {"the trial period ends today", "the trial period ends today"},
        {"a dash of salt", "a dash of salt"},
        {"I am done period", "I am done . "},
    });
    // English words are swapped only in German surroundings: "cleanup" after "die" is replaced and
    // "run the cleanup" is not, and "locations" changes after "alle" but not in an English
    // sentence.
    expectTextCases(TextPolisher::applyQuibboStyleDictationRepairs, {
        {"die Transkribierung", "die Transkription"},
        {"post processing", "Post-Processing"},
        {"die cleanup testen", "die Bereinigung testen"},
        {"run the cleanup", "run the cleanup"},
        {"die Diktieren nimmt nicht auf", "die Diktierfunktion nicht auf"},
        {"Das Diktieren nimmt viel Zeit in Anspruch", "Das Diktieren nimmt viel Zeit in Anspruch"},
        {"eine neue Funktionalitäten", "eine neue Funktionalitäten"},
        {"eine Funktionalitäten", "eine Funktionalität"},
        {"Die Funktionalitäten sind gut", "Die Funktionalitäten sind gut"},
        {"wie Quibbo die meinen Text anpasst", "wie Quibbo meinen Text anpasst"},
        {"die meinen es ernst", "die meinen es ernst"},
        {"Wir zeigen alle locations auf der Karte", "Wir zeigen alle Standorte auf der Karte"},
        {"We show all locations on the map", "We show all locations on the map"},
        {"add map pins for specific locations", "add map pins for specific locations"},
    });
    // Only the part before an @ is repaired. The last row has the same letters as the first but no
    // address, so its "plus" stays.
    expectTextCases(TextPolisher::repairEmailLocalPartSymbols, {
        {"newsplusdeals@example.com", "news+deals@example.com"},
        {"annaunderscoreb@example.com", "anna_b@example.com"},
        {"annadashb@example.com", "anna-b@example.com"},
        {"newsplusdeals", "newsplusdeals"},
    });
    // Gives the two-argument pass the one-argument shape the table helper calls, with the flag
    // held at false for each row.
    auto natural = [](const QString& text) { return TextPolisher::normalizeNaturalDictationPhrasing(text, false); };
    // The weekday is put before the date and set off with a comma, and a missing "um" is added
    // before a clock time. When two times follow each other as in 14:30 and 15:45, the later one
    // spoken wins; of two contradicting times of day the first stays.
    expectTextCases(natural, {
        {"an einem Montag", "am Montag"},
        {"am 5. Mai, am Montag", "am Montag, den 5. Mai"},
        {"wir treffen uns am Montag den 5. Mai", "wir treffen uns am Montag, den 5. Mai"},
        {"am Montag, den 5. Mai 14:30 Uhr", "am Montag, den 5. Mai, um 14:30 Uhr"},
        {"heute 14:30 Uhr", "heute um 14:30 Uhr"},
        {"um 14:30 Uhr. 15:45 Uhr treffen wir uns", "um 15:45 Uhr treffen wir uns"},
        {"7 Uhr abends morgens", "7 Uhr abends"},
        {"wow das ist toll", "wow, das ist toll"},
    });
    // Three capitalised words in a row become a list, with a comma and a final "und". Two are too
    // few, and a list that already has its "und" is not touched. An opener such as "Okay" or "Tja"
    // gets its comma also after an earlier sentence.
    expectTextCases(TextPolisher::applyGermanConversationalCommas, {
        {"Okay aber das geht nicht", "Okay, aber das geht nicht"},
        {"Gut. Tja doch nicht", "Gut. Tja, doch nicht"},
        {"Das Buch das ich lese ist gut", "Das Buch, das ich lese ist gut"},
        {"Ich brauche Äpfel Birnen Bananen.", "Ich brauche Äpfel, Birnen und Bananen."},
        {"Ich brauche Äpfel und Birnen und Bananen.", "Ich brauche Äpfel und Birnen und Bananen."},
        {"Ich brauche Zeit Geld.", "Ich brauche Zeit Geld."},
        // Lower-case words are no list of nouns.
        {"Ich brauche noch etwas Zeit.", "Ich brauche noch etwas Zeit."},
    });
    // A run of any length becomes one mark: three quotes before the word and two after it leave
    // one on each side.
    expectTextCases(TextPolisher::collapseDoubledQuotes, {{"Er sagte \"\"\"hallo\"\"", "Er sagte \"hallo\""}});
    // The cue "a dash" turns into the sign only behind the phrase that asks for literal typing,
    // and that phrase itself remains in the text. The second row has the cue without it and must
    // not change.
    expectTextCases(TextPolisher::applyLiteralPunctuationCues, {
        {"type exactly what I say: a dash here", "type exactly what I say: — here"},
        {"a dash here", "a dash here"},
    });
    // Works behind a request as well: both words change after "spell this out", whereas
    // "conscious" by itself is an ordinary word.
    expectTextCases(TextPolisher::applyProtectedDictationTerms, {
        {"Please spell this out: conscious and naive", "Please spell this out: conscientious and naïve"},
        {"conscious", "conscious"},
    });
}

TEST(TextPolisherPasses, LastChanceRepairs)
{
    // The later version wins, and only the part it corrects is replaced: in "Wir nehmen den
    // Montag, nein den Dienstag." the repeated "den" shows where the correction starts, so "Wir
    // nehmen" survives. A full restatement replaces the whole sentence. Two clock times side by
    // side need no marker at all, while "doch" is not one.
    expectTextCases(TextPolisher::applyLastChanceRepairFragments, {
        {"at noon, sorry, 2 pm", "at 2 pm"},
        {"at 3 pm, no, 4 pm", "at 4 pm"},
        {"at 3 pm 4 pm", "at 4 pm"},
        {"ich gehe morgen ins Kino, nein, ich gehe morgen ins Theater.", "ich gehe morgen ins Theater."},
        {"ich gehe morgen ins Kino, doch, ich gehe morgen ins Theater.", "ich gehe morgen ins Kino, doch, ich gehe morgen ins Theater."},
        {"Berlin, nein, Hamburg", "Hamburg"},
        {"den Hammer, nein den Nagel", "den Nagel"},
        {"den Hammer, sorry, den Nagel", "den Nagel"},
        {"our. shopping list:", "our shopping list:"},
        {"Wir nehmen den Montag, nein den Dienstag.", "Wir nehmen den Dienstag."},
    });
}

// Ordinary words are never taken for a name correction or for a marker inside a longer word.
TEST(TextPolisherPasses, LastChanceRepairsKeepOrdinaryWords)
{
    // Small words on both sides of "nein" stay, unlike "Berlin, nein, Hamburg" in the table above.
    // The last row is the counterpart: the same sentence shape with a real marker is still
    // repaired.
    expectTextCases(TextPolisher::applyLastChanceRepairFragments, {
        {"Please wait here.", "Please wait here."},
        {"heute, nein, morgen", "heute, nein, morgen"},
        {"Das ist anders als geplant.", "Das ist anders als geplant."},
        {"Peter Anders Müller kommt.", "Peter Anders Müller kommt."},
        {"Ich trinke den Kaffee ohne den Zucker.", "Ich trinke den Kaffee ohne den Zucker."},
        {"Ich trinke den Kaffee, nein, den Tee.", "Ich trinke den Tee."},
    });
}

TEST(TextPolisherStageZero, CleansTranscripts)
{
    const TextPolisher& polisher = TextPolisher::shared();
    // The second argument turns the self-correction on and the third selects developer dictation.
    // These rows therefore expect "Friday, no, Saturday" to become Saturday; the last check of
    // this test passes false and expects both days.
    auto stage0 = [&](const QString& text) { return polisher.applyDeterministicCleanup(text, true, false); };
    // Texts of one or two letters come back without capital or period. A repeated word is dropped
    // even across a line break, but a capitalised pair as in "Die Die" stays and only whole words
    // count, so "weekend end" is no repeat. Number words must be spared by that rule: dropping one
    // "twenty" from "twenty twenty four" would give 24 instead of 2024. Text with two paragraphs
    // gets no closing period.
    expectTextCases(stage0, {
        {"", ""},
        {"a", "a"},
        {"ok", "ok"},
        {"ähm ich komme Hmmm um Uhr", "Ich komme Hmmm um Uhr."},
        {"ja, , ähm, gut", "Ja, gut."},
        {"einkommensliste", "Einkaufsliste"},
        {"[Music] hallo zusammen", "Hallo zusammen."},
        {"ich ich bin da", "Ich bin da."},
        {"Die Die Sonne", "Die Die Sonne."},
        {"ich ich ich bin da", "Ich ich bin da."},
        {"das war war gut und und fertig", "Das war gut und fertig."},
        {"bitte re-read read it", "Bitte re-read it."},
        {"the weekend end is near", "The weekend end is near."},
        {"wir \n wir gehen", "Wir gehen."},
        // A repeated number word is a value, not a stutter.
        {"the launch was in twenty twenty four", "The launch was in 2024."},
        {"call one one two now", "Call 1 1 2 now."},
        {"wir wir zählen eins eins zwei", "Wir zählen 1 1 2."},
        {"zwanzig Euro bitte", "20 € bitte."},
        {"erster gedanke\n\nzweiter gedanke", "Erster gedanke\n\nzweiter gedanke"},
        {"Reserve it for Friday, no, Saturday", "Reserve it for Saturday."},
    });
    auto developer = [&](const QString& text) { return polisher.applyDeterministicCleanup(text, true, true); };
    // Fillers still go in developer dictation, but "fix the bug" gets neither a capital nor a
    // period, either of which could damage code or a command.
    expectTextCases(developer, {
        {"camel user id", "userId"},
        {"ähm fix the bug", "fix the bug"},
    });
    EXPECT_EQ(polisher.applyDeterministicCleanup(QStringLiteral("Reserve it for Friday, no, Saturday"), false, false),
              QStringLiteral("Reserve it for Friday, no, Saturday."));
}

// A filler goes wherever it stands, first word included: the English "um" where a comma sets it
// off, "umm" and "erm" anywhere; the German "um" ("um 5 Uhr", "um, äh, Hilfe") is a word.
TEST(TextPolisherStageZero, FillersGoWhereverTheyStand)
{
    const TextPolisher& polisher = TextPolisher::shared();
    auto stage0 = [&](const QString& text) { return polisher.applyDeterministicCleanup(text, true, false); };
    // A filler between two commas takes one of them along, so "So, um, I" leaves "So, I". At the
    // start its comma goes too and the next word takes the capital. What remains is judged afresh:
    // "can you send me the slides" ends as a question. The team name ERM in capitals is no filler.
    expectTextCases(stage0, {
        {"Um, I think we should go, uh, tomorrow.", "I think we should go, tomorrow."},
        {"So, um, I was thinking, umm, maybe Friday.", "So, I was thinking, maybe Friday."},
        {"Erm, the printer is jammed again.", "The printer is jammed again."},
        {"Uh, the meeting moved to Thursday.", "The meeting moved to Thursday."},
        {"um, can you send me the slides", "Can you send me the slides?"},
        {"Wir treffen uns um 5 Uhr, ähm, im Büro.", "Wir treffen uns um 5 Uhr, im Büro."},
        {"Er bat mich um, äh, Hilfe.", "Er bat mich um, Hilfe."},
        {"Um halb drei geht es los.", "Um halb 3 geht es los."},
        {"The ERM team meets today.", "The ERM team meets today."},
    });
}

// An opening filler, with its comma or without, leaves the dictation as it would be said bare; a
// German "Um" that opens a phrase of time or purpose is a word.
TEST(TextPolisherStageZero, AnOpeningFillerLeavesTheDictationAsSaidBare)
{
    const TextPolisher& polisher = TextPolisher::shared();
    // Runs both stages in their usual order, because a trace left by the clean-up, such as a stray
    // mark or a small first letter, has to be judged in the finished text.
    const auto typed = [&](const QString& text) {
        return polisher.normalizeDictationOutput(polisher.applyDeterministicCleanup(text, true, false), false, false);
    };
    const char* const fillers[] = {"um %1", "Um %1", "Um, %1", "umm %1", "uh, %1", "Uh %1", "Erm, %1", "Hmm %1", "Um. %1", "Um... %1"};
    const char* const dictations[] = {"hello", "so I think we should leave at six", "the train was late again",
                                      "can you send me the slides", "Okay, see you at the station"};
    for (const char* dictation : dictations) {
        // The expected text is computed from the bare dictation, not written down. With 10 fillers
        // and 5 dictations that makes 50 comparisons, and they keep holding when another rule
        // changes the wording of both sides.
        const QString bare = typed(QString::fromUtf8(dictation));
        for (const char* filler : fillers) {
            const QString said = QString::fromUtf8(filler).arg(QString::fromUtf8(dictation));
            EXPECT_EQ(typed(said), bare) << said.toStdString();
        }
    }
    // A sentence of its own may open with one too.
    EXPECT_EQ(typed(QStringLiteral("The bus was late. um we took a taxi.")), typed(QStringLiteral("The bus was late. we took a taxi.")));
    // Only the first word is compared, as other rules may alter the rest: "halb drei", for one,
    // comes out as "halb 3".
    for (const char* german : {"Um halb drei geht es los.", "Um das zu schaffen, brauchen wir mehr Zeit.", "Um acht treffen wir uns."})
        EXPECT_TRUE(typed(QString::fromUtf8(german)).startsWith(QStringLiteral("Um "))) << german;
}

// A bare "um" between two words of an English dictation is the filler, with no comma around it,
// and goes as the one with commas does; the German "um" of a time, an amount or a purpose stays,
// in a German dictation and wherever German words follow it in an English one.
TEST(TextPolisherStageZero, ABareUmInsideAnEnglishSentenceGoesAndTheGermanUmStays)
{
    const TextPolisher& polisher = TextPolisher::shared();
    const auto typed = [&](const QString& text) {
        return polisher.normalizeDictationOutput(polisher.applyDeterministicCleanup(text, true, false), false, false);
    };
    // Each sentence is cut where the hesitation goes in, so the bare text and the spoken one are
    // built from the same two halves. Some second halves start with a number, "twenty minutes" or
    // "five dollars", since a number after "um" must not be enough to take it for the German word.
    const struct {
        const char* before;
        const char* after;
    } english[] = {
        {"I think", "we should leave a bit earlier"},
        {"so the meeting is", "on Thursday now"},
        {"can you", "send me the slides before lunch"},
        {"the train was", "twenty minutes late again"},
        {"we could", "maybe try the other cafe"},
        {"it costs", "five dollars a month"},
        {"I was going to call you and", "then I forgot"},
        {"tell Anna", "that I'm running late"},
    };
    // Dots, a dash or a second "um" belong to the hesitation and have to vanish with it, or the
    // result would differ from the bare sentence.
    const char* const hesitations[] = {"um", "um...", "um -", "um um"};
    for (const auto& sentence : english) {
        const QString bare = typed(QString::fromUtf8(sentence.before) + u' ' + QString::fromUtf8(sentence.after));
        for (const char* um : hesitations) {
            const QString said = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(sentence.before), QString::fromUtf8(um),
                                                                QString::fromUtf8(sentence.after));
            EXPECT_EQ(typed(said), bare) << said.toStdString();
        }
    }
    // The check looks for " um " with its blanks and not for equal text, because number words
    // around it may be rewritten as digits. In the last two rows the words before it are English,
    // so it is the German time behind "um" that has to keep it.
    const char* const german[] = {
        "wir treffen uns um 5 Uhr vor dem Kino",
        "es geht um die Zukunft der Firma",
        "kannst du mich um einen Gefallen bitten",
        "der Preis steigt um zehn Prozent",
        "sie kommt um halb acht nach Hause",
        "er kam erst um Mitternacht heim",
        "wir fahren morgen früh um sieben los",
        "ich rufe dich um acht an",
        // German words after it inside an English dictation.
        "see you tomorrow um acht",
        "our flight lands um halb neun",
    };
    for (const char* dictation : german)
        EXPECT_TRUE(typed(QString::fromUtf8(dictation)).contains(QStringLiteral(" um "))) << dictation << " -> " << typed(QString::fromUtf8(dictation)).toStdString();
    // A capital "UM" inside a sentence is a name.
    EXPECT_EQ(typed(QStringLiteral("the UM team meets today")), QStringLiteral("The UM team meets today."));
}

TEST(TextPolisherStageZero, ALongDictationRunsEveryRuleWithoutReachingTheMatchTimeLimit)
{
    // About 2,000 words of mixed German and English prose with a stutter in every eighth sentence.
    const QStringList sentences{
        QStringLiteral("Ich komme um 15 Uhr ins Büro und bringe zwanzig Unterlagen mit."),
        QStringLiteral("Please send the quarterly figures to the team before Friday and ask whether the venue has room."),
        QStringLiteral("Wir brauchen noch Milch, Eier und Brot für das Frühstück am dritten März."),
        QStringLiteral("The launch was in twenty twenty four and the numbers were one hundred and twenty three percent up."),
        QStringLiteral("Das Buch das ich lese ist spannend, aber die Zeit reicht nicht für alles."),
        QStringLiteral("Visit https://example.com/docs or write to anna at example.com if anything is unclear."),
        QStringLiteral("My first car was red and my second car was blue, which I still remember."),
        QStringLiteral("Okay aber das geht so nicht, wir wir müssen das Budget prüfen."),
    };
    QStringList text;
    // Goes round the 8 sentences: 150 is 18 full rounds plus 6 more, so the last sentence, the one
    // with the stutter, occurs 18 times.
    for (int i = 0; i < 150; ++i)
        text << sentences.at(i % sentences.size());
    const QString dictation = text.join(QLatin1Char(' '));
    // Makes sure the text is long enough to mean something; shortening the sentences would
    // otherwise weaken the test without a sign.
    ASSERT_GT(dictation.split(QLatin1Char(' ')).size(), 2000);

    // Has to exist before the two calls below, since a rule that ran out of time shows up here
    // only as a log entry.
    test::LogCapture log;
    const QString cleaned = TextPolisher::shared().applyDeterministicCleanup(dictation, true, false);
    // The result is dropped on purpose: this call is there so that the rules of the final
    // normalisation are measured on the long text as well.
    TextPolisher::shared().normalizeDictationOutput(cleaned, false, false);
    EXPECT_EQ(log.count({QStringLiteral("Match time limit")}), 0);
    // The last stutter is collapsed like the first.
    EXPECT_FALSE(cleaned.contains(QStringLiteral("wir wir")));
    // 18 matches the number of times the sentence was put in. Together with the check above it
    // shows that each stutter was collapsed and that no sentence was lost on the way.
    EXPECT_EQ(cleaned.count(QStringLiteral("wir müssen das Budget")), 18);
}

}  // namespace
}  // namespace ploxen
