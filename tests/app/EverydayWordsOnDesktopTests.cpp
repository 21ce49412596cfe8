// Everyday wordings of a timer, a note, a time question and the editing commands, through the real
// `ploxen` on a real desktop (see support/PloxenOnDesktop.h): a signed-in user with cloud
// transcription holds the trigger key (with Control for a command) while the speech plays, and the
// loopback cloud hears the words. Judged by what the user sees: the field's text and the research
// panel over the application's own windows, History, and the notes the account keeps on disk.

#include "support/EverydaySpokenLists.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/ResearchPanelOnDesktop.h"
#include "support/StoredHistory.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

qsizetype finishedCycles(const test::PloxenOnDesktop& desktop)
{
    return desktop.logText().count(QStringLiteral("Cycle finished outcome="));
}

// Says `words` on the trigger key alone (`chord` false) or with the AI-command chord, and waits
// until that dictation has finished.
bool sayAndFinish(test::PloxenOnDesktop& desktop, const QString& words, bool chord)
{
    const qsizetype before = finishedCycles(desktop);
    if (!(chord ? desktop.sayAsAiCommand(words) : desktop.sayAsDictation(words)))
        return false;
    return test::waitUntil([&] { return finishedCycles(desktop) > before; }, 60s);
}

// Says `words` as `sayAndFinish` does and waits until the field holds `expected`.
::testing::AssertionResult sayAndSee(test::PloxenOnDesktop& desktop, const QString& words, bool chord, const QString& expected)
{
    if (!sayAndFinish(desktop, words, chord))
        return ::testing::AssertionFailure() << "\"" << words.toStdString() << "\" did not finish\n" << desktop.logText().toStdString();
    if (!test::waitUntil([&] { return desktop.fieldText() == expected; }, 10s))
        return ::testing::AssertionFailure() << "after \"" << words.toStdString() << "\" the field holds \"" << desktop.fieldText().toStdString()
                                             << "\"\n" << desktop.logText().toStdString();
    return ::testing::AssertionSuccess();
}

QStringList storedNoteTexts(test::PloxenOnDesktop& desktop)
{
    QTemporaryDir copy;
    QStringList texts;
    if (!copy.isValid() || !desktop.copyHomeTo(copy.path()))
        return texts;
    for (const QJsonObject& note : test::storedHistoryEntries(copy.path(), QStringLiteral("notes")))
        texts << note.value(QStringLiteral("text")).toString();
    return texts;
}

bool historyHolds(const test::PloxenOnDesktop& desktop, const QString& start)
{
    for (const QJsonObject& entry : desktop.historyEntries()) {
        if (entry.value(QStringLiteral("text")).toString().startsWith(start))
            return true;
    }
    return false;
}

// A dictation that opens with "um", a long replacing edit over it, the deletion of its last
// sentence, and a note said on the trigger key after a filler.
TEST(EverydayWordsOnDesktop, AFillerALongReplacementAndADeletionInATextArea)
{
    test::DesktopParts parts;
    parts.multiLineField = true;
    test::PloxenOnDesktop desktop(QSize(1280, 800), parts);
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };

    // The "um" the speaker opened with is not typed, though no comma sets it off.
    ASSERT_TRUE(sayAndSee(desktop, QStringLiteral("um we met at the station. Then we walked home together. It was late."), false,
                          QStringLiteral("We met at the station. Then we walked home together. It was late.")));

    // Deleted, the sentence leaves no blank after the one before it.
    ASSERT_TRUE(sayAndSee(desktop, QStringLiteral("Delete the last sentence."), true,
                          QStringLiteral("We met at the station. Then we walked home together.")));

    // Twelve words, most of them the new sentence: the edit, not a question to answer. The new
    // words go where the sentence stood, after its blank, typed as a sentence.
    ASSERT_TRUE(sayAndSee(desktop, QStringLiteral("Replace the last sentence with see you on Monday at the station."), true,
                          QStringLiteral("We met at the station. See you on Monday at the station.")));
    EXPECT_FALSE(desktop.windowFrame(test::ResearchPanelOnDesktop::title()).has_value()) << log();

    // A note said on the plain key after a filler is that note, and nothing is typed.
    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Er, note to self: the spare key is under the blue pot."), false)) << log();
    EXPECT_TRUE(test::waitUntil([&] {
        for (const QString& text : storedNoteTexts(desktop)) {
            if (text.startsWith(QStringLiteral("the spare key is under the blue pot")))
                return true;
        }
        return false;
    }, 20s)) << storedNoteTexts(desktop).join('|').toStdString() << "\n" << log();
    EXPECT_EQ(desktop.fieldText(), QStringLiteral("We met at the station. See you on Monday at the station."));
    ASSERT_TRUE(desktop.stopPloxen());
}

// Says each dictation on the trigger key into the emptied text area and sees it typed as written.
void expectEachTypedInATextArea(const QList<EverydaySpokenLists::Dictation>& dictations)
{
    test::DesktopParts parts;
    parts.multiLineField = true;
    test::PloxenOnDesktop desktop(QSize(1280, 800), parts);
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    for (const EverydaySpokenLists::Dictation& dictation : dictations) {
        ASSERT_TRUE(desktop.clearField()) << desktop.error().toStdString();
        EXPECT_TRUE(sayAndSee(desktop, QString::fromUtf8(dictation.said), false, QString::fromUtf8(dictation.typed)));
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

// In a text area: lines opened with a spoken "new line" start with a capital, ordinal words that
// are the text stay in it, and a list the speaker dictates is typed as one (a spread of the
// shared table; each dictation takes seconds).
TEST(EverydayWordsOnDesktop, OrdinalWordsStayInTheTextUnlessAListIsDictated)
{
    namespace L = EverydaySpokenLists;
    expectEachTypedInATextArea({L::ordinalWordsInText()[0], L::ordinalWordsInText()[6], L::ordinalWordsInText()[8],
                                L::spokenLines()[2], L::dictatedLists()[1], L::dictatedLists()[5]});
}

// In a text area: a sentence that opens with a need and goes on after a comma (a relative clause, a
// clause after "sonst", a second main clause) is typed as said, in German and English; the items
// said after a need are typed as a list (a spread of the shared table).
TEST(EverydayWordsOnDesktop, ANeedSaidInASentenceStaysTheSentence)
{
    const QList<EverydaySpokenLists::Dictation> needs = EverydaySpokenLists::needsSaidInSentences();
    expectEachTypedInATextArea(
        {needs[0], needs[2], needs[4], needs[5], needs[9], needs[11], needs[12], needs[13], needs[17], needs[20], needs[21]});
}

// In a text area: a price taken back and said again is typed once, also where a spoken "new line"
// follows it in the same dictation, and a list of two lines said with ordinals is typed as that
// list, a corrected price inside an item included.
TEST(EverydayWordsOnDesktop, ACorrectedPriceAndATwoLineListInATextArea)
{
    expectEachTypedInATextArea({
        {"it costs fifty dollars, no wait, sixty dollars", "It costs 60 dollars."},
        {"hey so dinner was thirty dollars, I mean thirty five dollars new line see you tomorrow", "Hey, so dinner was 35 dollars\nSee you tomorrow."},
        {"the bill came to forty euros, sorry, forty five euros new line we split it between us", "The bill came to 45 euros\nWe split it between us."},
        {"first, buy eggs new line second, pick up the kids", "1. buy eggs\n2. pick up the kids"},
        {"first, pay the fifty dollars, no wait, sixty dollars for the tickets new line second, book the hotel",
         "1. pay the 60 dollars for the tickets\n2. book the hotel"},
    });
}

// A countdown put on, a note "saying" what it holds, and time questions with a word for "now"
// after the place, each on the AI-command chord.
TEST(EverydayWordsOnDesktop, ATimerANoteAndATimeQuestionInEverydayWords)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const test::ResearchPanelOnDesktop panel(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Put a timer on for three minutes, please."), true)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return historyHolds(desktop, QStringLiteral("Countdown started: 03:00")); }, 30s)) << log();

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Add a note saying the plumber comes at nine."), true)) << log();
    EXPECT_TRUE(test::waitUntil([&] {
        for (const QString& text : storedNoteTexts(desktop)) {
            if (text.startsWith(QStringLiteral("the plumber comes at nine")))
                return true;
        }
        return false;
    }, 20s)) << storedNoteTexts(desktop).join('|').toStdString() << "\n" << log();

    // Nothing of either was typed or answered as a question.
    EXPECT_FALSE(desktop.windowFrame(test::ResearchPanelOnDesktop::title()).has_value()) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();

    // The place's clock, under the place's name.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("What time is it in Tokyo at the moment?"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(panel.shows(QStringLiteral("Tokyo"))) << panel.text().toStdString() << "\n" << log();
    EXPECT_FALSE(panel.text().contains(QStringLiteral("Local"))) << panel.text().toStdString();

    // A place no zone is known for: the local clock, called so, with the place named as not found.
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("What's the time in Atlantis right now?"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(panel.shows(QStringLiteral("no time zone found for Atlantis"))) << panel.text().toStdString() << "\n" << log();
    EXPECT_TRUE(panel.text().contains(QStringLiteral("LOCAL TIME"))) << panel.text().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
