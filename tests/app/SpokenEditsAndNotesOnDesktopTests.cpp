// Editing commands and notes said in everyday words through the real `ploxen` on a real desktop
// (see support/PloxenOnDesktop.h): the user dictates with the trigger key, holds the AI-command
// chord for the commands, and the loopback cloud hears the words. Edits are judged by the field's
// text over AT-SPI, notes by what is stored on disk. None of these wordings is in a unit table.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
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
    if (!test::waitUntil([&] { return desktop.fieldText() == expected; }, std::chrono::seconds(10)))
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

// In a text area the last words, the last dictation and line breaks go as the user asks, counted
// from what Ploxen typed; with nothing of its own left to erase, nothing is erased.
TEST(SpokenEditsOnDesktop, EverydayEditsActOnTheLastDictationInATextArea)
{
    test::DesktopParts parts;
    parts.multiLineField = true;
    test::PloxenOnDesktop desktop(QSize(1280, 800), parts);
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto field = [&] { return desktop.fieldText().toStdString(); };

    ASSERT_TRUE(sayAndSee(desktop, QStringLiteral("We met at the station. Then we walked home together."), false, QStringLiteral("We met at the station. Then we walked home together.")));

    ASSERT_TRUE(sayAndSee(desktop, QStringLiteral("Kill the last two words."), true, QStringLiteral("We met at the station. Then we walked")));

    ASSERT_TRUE(sayAndSee(desktop, QStringLiteral("Begin a fresh paragraph."), true, QStringLiteral("We met at the station. Then we walked\n\n")));

    // Said as a dictation of its own, a line break is the break, not its words.
    ASSERT_TRUE(sayAndSee(desktop, QStringLiteral("Insert an empty line."), false, QStringLiteral("We met at the station. Then we walked\n\n\n\n")));

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("It was late."), false)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().endsWith(QStringLiteral("It was late.")); }, 10s)) << field();

    ASSERT_TRUE(sayAndSee(desktop, QStringLiteral("Trash what I just dictated."), true, QStringLiteral("We met at the station. Then we walked\n\n\n\n")));

    // That dictation is gone whole: there is nothing of Ploxen's left to erase.
    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Drop that bit."), true)) << log();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Backspaces not sent: Nothing dictated to delete"))) << log();
    EXPECT_EQ(desktop.fieldText(), QStringLiteral("We met at the station. Then we walked\n\n\n\n"));
    ASSERT_TRUE(desktop.stopPloxen());
}

// A line break said inside a dictation is the break and its line opens with a capital, from the
// cloud as from the device, and the edits said with padding act as the bare ones do.
TEST(SpokenEditsOnDesktop, ASpokenLineBreakAndPaddedEditsInATextArea)
{
    test::DesktopParts parts;
    parts.multiLineField = true;
    test::PloxenOnDesktop desktop(QSize(1280, 800), parts);
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto field = [&] { return desktop.fieldText().toStdString(); };

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Dear Sam new line thank you for the lovely flowers and the card"), false)) << log();
    const QString letter = QStringLiteral("Dear Sam\nThank you for the lovely flowers and the card");
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().startsWith(letter); }, 10s)) << field() << "\n" << log();

    ASSERT_TRUE(sayAndSee(desktop, QStringLiteral("Could you please erase the last three words for me?"), true, QStringLiteral("Dear Sam\nThank you for the lovely flowers")));

    ASSERT_TRUE(sayAndSee(desktop, QStringLiteral("Okay, new paragraph please."), true, QStringLiteral("Dear Sam\nThank you for the lovely flowers\n\n")));

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("See you on Sunday."), false)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().endsWith(QStringLiteral("See you on Sunday.")); }, 10s)) << field();
    ASSERT_TRUE(sayAndSee(desktop, QStringLiteral("Uh, scratch that, thanks."), true, QStringLiteral("Dear Sam\nThank you for the lovely flowers\n\n")));

    // A paragraph said inside a dictation starts with a capital, and the dictation ends with its stop.
    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("see you soon new paragraph love from Kim"), false)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().endsWith(QStringLiteral("\n\nSee you soon\n\nLove from Kim.")); }, 10s))
        << field() << "\n" << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Notes said on the trigger key where it carries them, and on the AI-command chord over selected
// text: a note with its own words is that note, one that points at the selection keeps the
// selection, and the field keeps its text either way.
TEST(SpokenNotesOnDesktop, NotesAreMadeOnBothKeysAndNeverTypedOverTheSelection)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto hasNote = [&](const QString& text) { return test::waitUntil([&] { return storedNoteTexts(desktop).contains(text); }, 20s); };
    const QString selected = QStringLiteral("the harbour pier is closed");
    const auto selectInField = [&] {
        return desktop.focusTarget() && desktop.clearField() && desktop.typeText(selected)
               && test::waitUntil([&] { return desktop.fieldText() == selected; }, 10s) && desktop.pressKey(QStringLiteral("ctrl+a"));
    };

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Note: the spare key is under the mat."), false)) << log();
    EXPECT_TRUE(hasNote(QStringLiteral("the spare key is under the mat"))) << storedNoteTexts(desktop).join('|').toStdString() << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Jot that down: renew the parking permit."), true)) << log();
    EXPECT_TRUE(hasNote(QStringLiteral("renew the parking permit"))) << storedNoteTexts(desktop).join('|').toStdString() << log();

    ASSERT_TRUE(selectInField()) << desktop.error().toStdString();
    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Save a note: ask Priya about the invoice."), false)) << log();
    EXPECT_TRUE(hasNote(QStringLiteral("ask Priya about the invoice"))) << storedNoteTexts(desktop).join('|').toStdString() << log();
    EXPECT_EQ(desktop.fieldText(), selected);

    ASSERT_TRUE(selectInField()) << desktop.error().toStdString();
    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Make a note that the gym closes at nine."), true)) << log();
    EXPECT_TRUE(hasNote(QStringLiteral("the gym closes at nine"))) << storedNoteTexts(desktop).join('|').toStdString() << log();
    EXPECT_EQ(desktop.fieldText(), selected);
    EXPECT_FALSE(storedNoteTexts(desktop).contains(selected));

    ASSERT_TRUE(selectInField()) << desktop.error().toStdString();
    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Take a note of that."), true)) << log();
    EXPECT_TRUE(hasNote(selected)) << storedNoteTexts(desktop).join('|').toStdString() << log();
    EXPECT_EQ(desktop.fieldText(), selected);
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
