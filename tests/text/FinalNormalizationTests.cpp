#include "text/PunctuationRecognizer.h"
#include "text/TextPolisher.h"

#include "TextCaseTable.h"

#include "support/EverydaySpokenAmounts.h"
#include "support/EverydaySpokenLists.h"
#include "support/EverydaySpokenValues.h"
#include "support/RealComponents.h"

#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <chrono>

namespace ploxen {
namespace {

using testing::expectTextCases;

QString finalText(const QString& text)
{
    return TextPolisher::shared().normalizeDictationOutput(text, false, false);
}

TEST(FinalNormalization, EnglishDictations)
{
    expectTextCases(finalText, {
        {"how are you doing today", "How are you doing today?"},
        {"i will send the report tomorrow", "I will send the report tomorrow."},
        {"Reserve it for Friday, no, Saturday", "Reserve it for Saturday."},
        {"Call me at 3 pm, sorry, 4 pm", "Call me at 4 pm."},
        {"we need twenty five chairs and one hundred and twenty cups", "We need 25 chairs and 120 cups."},
        {"a table for six people please", "A table for 6 people please."},
        {"a table for two people, no, for six people", "A table for 6 people."},
        {"meet me at three thirty pm", "Meet me at 3:30 p.m."},
        {"the launch was in twenty twenty four", "The launch was in 2024."},
        {"make a numbered list of apples, pears and plums", "1. apples\n2. pears\n3. plums"},
        {"the intro new paragraph, the details follow", "The intro\n\nThe details follow."},
        {"Hello.World is glued", "Hello. World is glued."},
        {"wow this is great", "Wow, this is great!"},
    });
}

TEST(FinalNormalization, GermanDictations)
{
    expectTextCases(finalText, {
        {"ich komme um 15 Uhr, nein, 16 Uhr", "Ich komme um 16 Uhr."},
        {"gib mir den Hammer, nein, den Schraubenzieher", "Gib mir den Schraubenzieher."},
        {"wir treffen uns am dritten März um drei Uhr dreißig", "Wir treffen uns am dritten März um 3:30 Uhr."},
        {"Ich brauche folgende Dinge: Milch, Eier und Brot", "Liste:\n- Milch\n- Eier\n- Brot"},
        {"Erstens Brot, zweitens Milch und drittens Eier.", "1. Brot\n2. Milch\n3. Eier"},
        {"Das Buch das ich lese ist spannend", "Das Buch, das ich lese ist spannend."},
        {"Okay aber das geht so nicht", "Okay, aber das geht so nicht."},
        {"Wir freuen uns dara auf..", "Wir freuen uns darauf."},
        {"erster Gedanke\n\nzweiter Gedanke", "Erster Gedanke\n\nzweiter Gedanke"},
        {"Sie sagte in Anführungsstrichen ich komme morgen Ende Anführungsstrichen", "Sie sagte: „Ich komme morgen.“"},
        // A line that opens with the preposition "am" asks nothing; "am I" does.
        {"am dritten März fliegen wir nach Lissabon", "Am dritten März fliegen wir nach Lissabon."},
        {"am Wochenende", "Am Wochenende."},
        {"am I too late for the ferry", "Am I too late for the ferry?"},
    });
}

// A corrected time or length is typed as corrected: its unit right after it, the words after it
// where they were said, nothing of the first value left.
TEST(FinalNormalization, CorrectedTimesAndLengthsAreTypedAsCorrected)
{
    expectTextCases(finalText, {
        {"remind me at 4 pm, no, make that half past 4 to pick up Leo", "Remind me at half past 4 pm to pick up Leo."},
        {"meet me at 5 pm sorry 6 in the lobby", "Meet me at 6 pm in the lobby."},
        {"the bus leaves at 7 o'clock, no, 8 from the station", "The bus leaves at 8 o'clock from the station."},
        {"I'll be there in ten minutes, no, fifteen, I promise", "I'll be there in 15 minutes, I promise."},
        {"we need 4 chairs, no, 6 for the party", "We need 6 chairs for the party."},
        {"the meeting moved to Monday at 9, no, Tuesday at 10 in room 4", "The meeting moved to Tuesday at 10 in room 4."},
        {"Ich komme um 15 Uhr, nein, 16 zum Essen", "Ich komme um 16 Uhr zum Essen."},
    });
}

// A dictation's own road: stage 0, then the final normalisation, with the correction cut left to
// the final normalisation (a quick dictation) or made in stage 0 already.
QString dictated(const QString& said, bool cutInStageZero)
{
    return TextPolisher::shared().finalizePlainDictation(said, {}, {}, DictionaryMode::preserveExactOnly, cutInStageZero, false);
}

// A corrected amount of money is typed once, in the form the same amount takes when it is said
// with no correction: whatever marker took the first one back, whatever the currency, spelled or
// in digits, with words after it or none.
TEST(FinalNormalization, ACorrectedAmountIsTypedLikeTheSameAmountSaidPlainly)
{
    namespace A = EverydaySpokenAmounts;
    for (const A::Sentence& sentence : A::sentences()) {
        for (const A::Amount& amount : A::amounts()) {
            const QString typed = QString::fromUtf8(sentence.typed).arg(QString::fromUtf8(amount.typed));
            const QString plain = QString::fromUtf8(sentence.said).arg(QString::fromUtf8(amount.plainly ? amount.plainly : amount.corrected));
            EXPECT_EQ(dictated(plain, false), typed) << plain.toStdString();
            for (const char* marker : A::markers()) {
                const QString said = QString::fromUtf8(sentence.said)
                                         .arg(QString::fromUtf8(amount.first) + QString::fromUtf8(marker) + QString::fromUtf8(amount.corrected));
                for (const bool cut : {false, true})
                    EXPECT_EQ(dictated(said, cut), typed) << said.toStdString() << (cut ? " (cut in stage 0)" : "");
            }
        }
    }
    for (const bool cut : {false, true}) {
        expectTextCases([cut](const QString& said) { return dictated(said, cut); }, {
            {"das kostet zwanzig Euro, nein, dreißig Euro", "Das kostet 30 Euro."},
            {"das kostet dreißig Euro", "Das kostet 30 Euro."},
            {"ich habe fünfzig Dollar, ich meine sechzig Dollar bezahlt", "Ich habe 60 Dollar bezahlt."},
            {"die Miete ist 800 Euro, sorry, 850 Euro im Monat", "Die Miete ist 850 Euro im Monat."},
        });
    }
}

// A value said in several words (a clock time, a date, an amount with its cents, a room or flight
// number) and corrected is replaced whole, whichever stage reads the correction: stage 0 on the
// words, the final normalisation on the digits stage 0 wrote, the final normalisation alone on a
// text that still says both (as a model may hand it back), and the long dictation's repair.
TEST(FinalNormalization, AValueSaidInSeveralWordsIsCorrectedWhole)
{
    const TextPolisher& polisher = TextPolisher::shared();
    const auto repaired = [&polisher](const QString& text) { return polisher.deterministicRepairDictationText(text, false); };
    for (const EverydaySpokenValues::Dictation& dictation : EverydaySpokenValues::correctedValues()) {
        const QString said = QString::fromUtf8(dictation.said);
        const QString plainly = QString::fromUtf8(dictation.plainly);
        const QString typed = QString::fromUtf8(dictation.typed);
        EXPECT_EQ(dictated(plainly, false), typed) << dictation.plainly;
        EXPECT_EQ(dictated(said, true), typed) << dictation.said << " (cut in stage 0)";
        EXPECT_EQ(dictated(said, false), typed) << dictation.said;
        EXPECT_EQ(finalText(said), dictation.typedByTheFinalNormalisation ? QString::fromUtf8(dictation.typedByTheFinalNormalisation)
                                                                          : finalText(plainly))
            << dictation.said << " (final normalisation alone)";
        EXPECT_EQ(repaired(said), repaired(plainly)) << dictation.said << " (long dictation repair)";
    }
}

// What is typed after the words are said: the recogniser's spoken marks in the default language
// setting (English and German), then the dictation's road.
QString typedAfterSaying(const QString& said)
{
    return dictated(PunctuationRecognizer::replacePunctuation(said, QStringLiteral("auto")), false);
}

// Ordinal words mark a list only where the speaker dictates one; elsewhere they are the text and
// stay, and a line opened with a spoken "new line" starts with a capital.
TEST(FinalNormalization, OrdinalWordsMarkAListOnlyWhereOneIsDictated)
{
    namespace L = EverydaySpokenLists;
    for (const QList<L::Dictation>& table : {L::ordinalWordsInText(), L::spokenLines(), L::dictatedLists()}) {
        for (const L::Dictation& dictation : table)
            EXPECT_EQ(typedAfterSaying(QString::fromUtf8(dictation.said)), QString::fromUtf8(dictation.typed)) << dictation.said;
    }
}

// A need said with a comma is a titled list only of the items said after it; a sentence that goes
// on after the comma stays the sentence said, in each language the cue has.
TEST(FinalNormalization, ANeedMakesAListOnlyOfItems)
{
    for (const EverydaySpokenLists::Dictation& dictation : EverydaySpokenLists::needsSaidInSentences())
        EXPECT_EQ(typedAfterSaying(QString::fromUtf8(dictation.said)), QString::fromUtf8(dictation.typed)) << dictation.said;
}

// A need and what comes of it otherwise is the sentence said, its items in small letters a list,
// read the same as the first dictations of a process (a child of this test, which reads nothing
// before them) and after every other table here: no reading hangs on what a process read before.
TEST(FinalNormalization, ANeedAndWhatComesOtherwiseIsReadAlikeFirstInAProcessAndAfterOthers)
{
    const bool fresh = !qEnvironmentVariable("PLOXEN_FIRST_READING_CHILD").isEmpty();
    if (!fresh) {
        namespace L = EverydaySpokenLists;
        for (const QList<L::Dictation>& table : {L::ordinalWordsInText(), L::spokenLines(), L::dictatedLists(), L::needsSaidInSentences()}) {
            for (const L::Dictation& dictation : table)
                typedAfterSaying(QString::fromUtf8(dictation.said));
        }
    }
    for (const EverydaySpokenLists::Dictation& dictation : EverydaySpokenLists::needsAndWhatComesOtherwise())
        EXPECT_EQ(typedAfterSaying(QString::fromUtf8(dictation.said)), QString::fromUtf8(dictation.typed))
            << dictation.said << (fresh ? " (first in its process)" : " (after other dictations)");
    if (!fresh) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PLOXEN_FIRST_READING_CHILD"), QStringLiteral("1"));
        test::runCurrentTestInChild(environment);
    }
}

// An amount said with its cents is typed as one amount, as the recogniser's marks and the
// dictation's road write amounts: German with a decimal comma and the sign after it, English with
// a decimal point and the sign before it (said alone) or the word after it (in a sentence).
TEST(FinalNormalization, AnAmountSaidWithItsCentsIsTypedAsOneAmount)
{
    expectTextCases(typedAfterSaying, {
        {"neunzehn Euro und fünfzig Cent", "19,50 €."},
        {"Das kostet neunzehn Euro und fünfzig Cent.", "Das kostet 19,50 €."},
        {"Das Parken kostet zwei Euro fünfzig am Tag.", "Das Parken kostet 2,50 € am Tag."},
        {"zwei Euro fünfzig", "2,50 €."},
        {"Der Kaffee kostet drei Euro fünf.", "Der Kaffee kostet 3,05 €."},
        {"Das Buch kostet neunzehn Dollar neunzig.", "Das Buch kostet 19,90 $."},
        {"nineteen dollars and fifty cents", "$19.50"},
        {"The ticket costs nineteen dollars and fifty cents.", "The ticket costs 19.50 dollars."},
        {"it costs five dollars fifty a month", "It costs 5.50 dollars a month."},
        {"the bus is two euros fifty", "The bus is 2.50 euros."},
        // Cents alone, and a number that counts people.
        {"Das kostet fünfzig Cent.", "Das kostet 50 Cent."},
        {"that's fifty cents", "That's 50 cents."},
        {"Wir zahlen zwanzig Euro und fünfzig Leute kommen.", "Wir zahlen 20 € und 50 Leute kommen."},
    });
}

// The faults the rules had: each ordinary text keeps its words, numbers and layout.
TEST(FinalNormalization, OrdinaryTextKeepsItsWords)
{
    expectTextCases(finalText, {
        {"Please wait here.", "Please wait here."},
        {"I would rather go home.", "I would rather go home."},
        {"Das ist anders als geplant.", "Das ist anders als geplant."},
        {"Ich trinke den Kaffee ohne den Zucker.", "Ich trinke den Kaffee ohne den Zucker."},
        {"We met at 3.30 yesterday.", "We met at 3.30 yesterday."},
        {"Ich brauche noch etwas Zeit.", "Ich brauche noch etwas Zeit."},
        {"Der Preis steigt um 2,5 Prozent.", "Der Preis steigt um 2,5 Prozent."},
        {"My first car was red and my second car was blue.", "My first car was red and my second car was blue."},
        {"I have one dog and two cats.", "I have one dog and 2 cats."},
        {"Erste Zeile\nZweite Zeile", "Erste Zeile\nZweite Zeile."},
        // A need phrase in the middle of prose lists nothing but its own sentence.
        {"Heute ist viel los. Wir brauchen noch Milch, Eier und Brot. Dann gehen wir nach Hause.",
         "Heute ist viel los. Wir brauchen noch Milch, Eier und Brot. Dann gehen wir nach Hause."},
    });
}

TEST(FinalNormalization, DeveloperModeLeavesCodeAlone)
{
    EXPECT_EQ(TextPolisher::shared().normalizeDictationOutput(QStringLiteral("let x = value"), true, false),
              QStringLiteral("let x = value"));
    EXPECT_EQ(TextPolisher::shared().normalizeDictationOutput(QStringLiteral("please update the readme"), true, false),
              QStringLiteral("please update the readme."));
}

TEST(FinalNormalization, TelemetryStepsReachTheSinkInPhaseOrder)
{
    TextPolisher polisher;
    std::vector<TextPolisher::DevelopmentStep> received;
    polisher.setDevelopmentStepSink([&](const std::vector<TextPolisher::DevelopmentStep>& steps) { received = steps; });
    polisher.normalizeDictationOutput(QStringLiteral("hallo"), false, false);
    EXPECT_TRUE(received.empty());
    polisher.normalizeDictationOutput(QStringLiteral("hallo"), false, true);
    ASSERT_EQ(received.size(), 7u);
    EXPECT_EQ(received.front().name, QStringLiteral("normalize_layout"));
    EXPECT_EQ(received.back().name, QStringLiteral("normalize_natural_final"));
}

TEST(FinalNormalization, IntentDetectorBoundByTheApplicationDrivesQuotes)
{
    TextPolisher polisher;
    polisher.setComposedTextCommandDetector([](const QString&) {
        ComposedTextCommandIntent intent;
        intent.wantsQuotedPhrases = true;
        return intent;
    });
    EXPECT_EQ(polisher.normalizeDictationOutput(QStringLiteral("The title is Summer Nights, put that in quotes"), false, false),
              QStringLiteral("The title is \"Summer Nights\"."));
}

// Hostile transcripts: long, repetitive, mixed-script and full of control characters. Every one
// must come back (no hang, no crash) and never grow without bound.
TEST(FinalNormalization, HostileTranscriptsEndAndStayBounded)
{
    QStringList pieces{
        QStringLiteral("no, no, no, "),
        QStringLiteral("den den den "),
        QStringLiteral("erstens zweitens drittens "),
        QStringLiteral("one two three four five "),
        QStringLiteral("twenty twenty twenty "),
        QStringLiteral("hundert tausend million milliarde "),
        QStringLiteral("um 3 Uhr, nein, um 4 Uhr. "),
        QStringLiteral("at 3 pm at 4 pm at 5 pm "),
        QStringLiteral("emoji rocket emoji fire "),
        QStringLiteral("in quotes hello "),
        QStringLiteral("Stichpunkt Milch Stichpunkt Brot "),
        QStringLiteral("Absatz 2 Paragraph 3 neuer Absatz "),
        QStringLiteral("1. 2. 3. 4. 100. "),
        QStringLiteral("... … ..!? "),
        QStringLiteral("https://example.com/a.b.c "),
        QStringLiteral("Привет мир 你好世界 مرحبا "),
        QStringLiteral("\t\r\n\n\n"),
        QString(QChar(0x0007)) + QChar(0x001B) + QChar(0x200B) + QChar(0xFEFF),
        QStringLiteral("ich meine, ich meine, ich meine "),
        QStringLiteral("Wir müssen Wir müssen we need to "),
        QStringLiteral("Abschnitt 1 Abschnitt 2 Name Ort Status "),
        QStringLiteral("\"\"\"\"\"''''«»„“ "),
        QStringLiteral("a"),
        QStringLiteral(",,,;;;::: "),
        // Letters whose case forms differ in length, and a lone half of a surrogate pair.
        QString::fromUtf16(u"İstanbul İ ẞ ŉ ﬁrst ΐ als Liste, ") + QChar(0xD83D) + QStringLiteral(" "),
    };
    QRandomGenerator random(20240611);
    for (int round = 0; round < 6; ++round) {
        QString hostile;
        while (hostile.size() < 10000) {
            if (round == 0)
                hostile += pieces[0];
            else if (round == 1)
                hostile += pieces[random.bounded(int(pieces.size()))];
            else
                hostile += pieces[(round + hostile.size()) % pieces.size()] + pieces[random.bounded(int(pieces.size()))];
        }
        const auto started = std::chrono::steady_clock::now();
        const QString out = TextPolisher::shared().normalizeDictationOutput(hostile, round % 2 == 1, false);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Every pattern runs under its own match time limit; a hang would run for minutes.
        EXPECT_LT(seconds, 60.0) << "round " << round;
        EXPECT_LE(out.size(), hostile.size() * 2 + 64) << "round " << round;
        const QString stage0 = TextPolisher::shared().applyDeterministicCleanup(hostile, true, round % 2 == 1);
        EXPECT_LE(stage0.size(), hostile.size() * 2 + 64) << "round " << round;
    }
}

}  // namespace
}  // namespace ploxen
