// Editing commands said in everyday words through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): the user dictates with the trigger key, holds the AI-command chord
// for the commands, and the loopback cloud hears the words. Edits are judged by the field's text
// over AT-SPI. None of these wordings is in a unit table.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>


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

// In a text area the last words, the last dictation and line breaks go as the user asks, counted
// from what Ploxen typed; with nothing of its own left to erase, nothing is erased.
TEST(SpokenEditsOnDesktop, EverydayEditsActOnTheLastDictationInATextArea)
{
    test::DesktopParts parts;
    parts.multiLineField = true;
    test::PloxenOnDesktop desktop(QSize(1280, 800), parts);
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto field = [&] { return desktop.fieldText().toStdString(); };

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("We met at the station. Then we walked home together."), false)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("We met at the station. Then we walked home together."); }, 10s))
        << field();

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Kill the last two words."), true)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("We met at the station. Then we walked"); }, 10s))
        << field() << "\n" << log();

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Begin a fresh paragraph."), true)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("We met at the station. Then we walked\n\n"); }, 10s))
        << field() << "\n" << log();

    // Said as a dictation of its own, a line break is the break, not its words.
    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Insert an empty line."), false)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("We met at the station. Then we walked\n\n\n\n"); }, 10s))
        << field() << "\n" << log();

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("It was late."), false)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().endsWith(QStringLiteral("It was late.")); }, 10s)) << field();

    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Trash what I just dictated."), true)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("We met at the station. Then we walked\n\n\n\n"); }, 10s))
        << field() << "\n" << log();

    // That dictation is gone whole: there is nothing of Ploxen's left to erase.
    ASSERT_TRUE(sayAndFinish(desktop, QStringLiteral("Drop that bit."), true)) << log();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Backspaces not sent: Nothing dictated to delete"))) << log();
    EXPECT_EQ(desktop.fieldText(), QStringLiteral("We met at the station. Then we walked\n\n\n\n"));
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
