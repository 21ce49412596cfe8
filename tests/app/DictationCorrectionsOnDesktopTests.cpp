// Dictation with the speaker's own hesitations and corrections, through the real `ploxen` on a
// real desktop (see support/PloxenOnDesktop.h): a signed-in user with cloud transcription holds the
// trigger key alone and speaks, and the cloud hears the words as said. What is typed into the GTK
// field, read back over AT-SPI, is the judge: the fillers are gone wherever they fall, the first
// word included, a correction replaces what it corrects, whole, and nothing before it, and names
// said in small letters get their capitals while everyday words that are also names do not.

#include "support/EverydaySpokenAmounts.h"
#include "support/EverydaySpokenValues.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

struct Dictation {
    QString said;
    QString typed;
};

// Says each dictation into the emptied field and waits until it is typed as written.
void expectTyped(test::PloxenOnDesktop& desktop, const QList<Dictation>& dictations)
{
    const auto log = [&] { return desktop.logText().toStdString(); };
    // The next press waits for the cycle to end, as the text landing comes before the paste is
    // settled and a press in between is refused as "Still processing...".
    const auto finishedCycles = [&] { return desktop.logText().count(QStringLiteral("Cycle finished outcome=")); };
    for (const Dictation& dictation : dictations) {
        ASSERT_TRUE(desktop.clearField()) << desktop.error().toStdString();
        const qsizetype before = finishedCycles();
        ASSERT_TRUE(desktop.sayAsDictation(dictation.said)) << desktop.error().toStdString() << log();
        EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == dictation.typed; }, 30s))
            << "said: " << dictation.said.toStdString() << "\ntyped: " << desktop.fieldText().toStdString() << "\n" << log();
        ASSERT_TRUE(test::waitUntil([&] { return finishedCycles() > before; }, 60s)) << log();
    }
}

TEST(DictationCorrectionsOnDesktop, FillersAndTakenBackWordsAreNotTyped)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    expectTyped(desktop, {
        {"Um, I'll be there at six, sorry, I mean seven.", "I'll be there at 7."},
        {"We'll meet on Tuesday, no wait, Wednesday.", "We'll meet on Wednesday."},
        {"Uh, the report is almost done.", "The report is almost done."},
        {"Erm, could you bring the charger back tomorrow?", "Could you bring the charger back tomorrow?"},
        // A phrase corrected: the words before it stay.
        {"Can you bring the red folder, sorry, the blue one?", "Can you bring the blue one?"},
        {"Let's book the small room, I mean the big conference room.", "Let's book the big conference room."},
        // A bare "um" between two words.
        {"I think um we should leave a bit earlier.", "I think we should leave a bit earlier."},
    });
    ASSERT_TRUE(desktop.stopPloxen());
}

// A correction that restates more than the one value it corrects (a count with its day, a place
// with its time, a name with its time) replaces the words it restates, once; one that shares
// nothing with what came before is typed as said.
TEST(DictationCorrectionsOnDesktop, ACorrectionThatRestatesSeveralWordsReplacesThemOnce)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    expectTyped(desktop, {
        {"Put us down for three seats on Thursday, sorry, four seats on Friday.", "Put us down for 4 seats on Friday."},
        {"My train gets into Leeds at six in the evening, I mean into York at eight in the evening.",
         "My train gets into York at 8 in the evening."},
        {"Call Mike at three, no wait, Dave at four.", "Call Dave at 4."},
        {"Um, let's meet in Berlin on Monday, or rather in Hamburg on Tuesday.", "Let's meet in Hamburg on Tuesday."},
        {"Order two pizzas for seven o'clock, actually, three pizzas for eight o'clock.", "Order 3 pizzas for 8 o'clock."},
        {"See you at the game tonight, sorry, I have to run.", "See you at the game tonight, sorry, I have to run."},
    });
    ASSERT_TRUE(desktop.stopPloxen());
}

// A correction that narrows what was said takes back the rest of what it picks from and keeps
// every other word; a name corrected in an aside between commas leaves no comma behind; one that
// only adds to what was said is typed as said.
TEST(DictationCorrectionsOnDesktop, ANarrowingCorrectionKeepsEveryOtherWordAndAnAsideLeavesNoComma)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    expectTyped(desktop, {
        {"The pool is shut on Monday and Tuesday, actually only on Tuesday, this week.", "The pool is shut only on Tuesday, this week."},
        {"Um, pick up Leo and Mia, sorry, only Mia after school.", "Pick up only Mia after school."},
        {"Ask Priya, I mean Nadia, to bring the extension cable.", "Ask Nadia to bring the extension cable."},
        {"Give the keys to Mark, no wait, Paul, before noon.", "Give the keys to Paul before noon."},
        {"The office is closed on Monday, sorry, also on Tuesday.", "The office is closed on Monday, sorry, also on Tuesday."},
    });
    ASSERT_TRUE(desktop.stopPloxen());
}

// An amount of money corrected on the way is typed once, as the same amount said plainly: a
// spread of the table's currencies, markers and sentences (each dictation takes seconds).
TEST(DictationCorrectionsOnDesktop, ACorrectedAmountOfMoneyIsTypedOnce)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    namespace A = EverydaySpokenAmounts;
    const QList<A::Amount> amounts = A::amounts();
    const QList<A::Sentence> sentences = A::sentences();
    const QList<const char*> markers = A::markers();
    QList<Dictation> dictations;
    for (const qsizetype i : {0, 1, 2, 6, 8, 12}) {
        const A::Sentence& sentence = sentences[i % sentences.size()];
        const A::Amount& amount = amounts[i];
        const QString said = QString::fromUtf8(amount.first) + QString::fromUtf8(markers[i % markers.size()])
                             + QString::fromUtf8(amount.corrected);
        dictations.append({QString::fromUtf8(sentence.said).arg(said), QString::fromUtf8(sentence.typed).arg(QString::fromUtf8(amount.typed))});
    }
    expectTyped(desktop, dictations);
    ASSERT_TRUE(desktop.stopPloxen());
}

// A value said in several words (a clock time, a date, a room number, an amount with its cents, a
// count with the sentence going on after the aside), taken back and said again in English or
// German, is typed whole and once, and a correction that says again only the day or the minutes
// keeps the month or the hour: a spread of the shared table.
TEST(DictationCorrectionsOnDesktop, AValueSaidInSeveralWordsIsCorrectedWhole)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const QList<EverydaySpokenValues::Dictation> values = EverydaySpokenValues::correctedValues();
    QList<Dictation> dictations;
    for (const qsizetype i : {0, 1, 4, 7, 8, 13, 17, 20, 21})
        dictations.append({QString::fromUtf8(values[i].said), QString::fromUtf8(values[i].typed)});
    expectTyped(desktop, dictations);
    ASSERT_TRUE(desktop.stopPloxen());
}

// The recogniser heard the names in small letters.
TEST(DictationCorrectionsOnDesktop, NamesGetTheirCapitalsAndEverydayWordsKeepTheirs)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    // The word lists are read in the background after the start.
    ASSERT_TRUE(test::waitUntil([&] { return desktop.logText().contains(QStringLiteral("[NameTagger] Word lists loaded")); }, 30s))
        << desktop.logText().toStdString();
    expectTyped(desktop, {
        {"i met anna in berlin", "I met Anna in Berlin."},
        {"will you ask mark to bill the client", "Will you ask mark to bill the client?"},
        {"we flew from new york to vienna with thomas", "We flew from New York to Vienna with Thomas."},
        {"the rose and the turkey were a gift from frank", "The rose and the turkey were a gift from frank."},
        {"ich treffe lisa morgen in hamburg", "Ich treffe Lisa morgen in Hamburg."},
    });
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
