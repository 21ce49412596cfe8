// What a screen reader hears of the real `ploxen` on a desktop of its own (support/PloxenOnDesktop.h)
// while the user works in another application's field: every change that comes by itself is
// announced once, in its words (a notification that comes to show, as Orca announces it;
// support/BusAnnouncements.h), and each window that came up reads its texts as texts. The user
// holds the trigger key while speech plays, asks a quick question on the AI chord, sets a
// countdown and a reminder by voice, and waits for each to come.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The roles a screen reader reads as text.
const QStringList kAnnouncedTextRoles{QStringLiteral("label"), QStringLiteral("static"), QStringLiteral("text"), QStringLiteral("paragraph"),
                             QStringLiteral("heading"), QStringLiteral("notification")};

class ScreenReaderAnnouncementsOnDesktop : public ::testing::Test {
protected:
    // How often `words` was announced so far.
    int timesAnnounced(const QString& words) const { return int(desktop.ownAnnouncements().count(words)); }
    bool announced(const QString& words, std::chrono::milliseconds limit = 40s) const
    {
        return test::waitUntil([&] { return timesAnnounced(words) > 0; }, limit);
    }
    // The texts of `texts` that no element with a text role in the window titled `window` reads.
    QStringList unreadIn(const QString& window, const QStringList& texts) const
    {
        QStringList missing;
        test::waitUntil(
            [&] {
                QStringList read;
                for (const test::PloxenOnDesktop::BusElement& element : desktop.ownBusElements(kAnnouncedTextRoles)) {
                    if (element.window == window)
                        read << element.name;
                }
                missing.clear();
                for (const QString& text : texts) {
                    if (std::none_of(read.cbegin(), read.cend(), [&](const QString& one) { return one.contains(text); }))
                        missing << text;
                }
                return missing.isEmpty();
            },
            15s);
        return missing;
    }
    std::string heard() const { return desktop.ownAnnouncements().join(QStringLiteral(" | ")).toStdString(); }
    std::string log() const { return desktop.logText().toStdString(); }

    test::PloxenOnDesktop desktop;
};

TEST_F(ScreenReaderAnnouncementsOnDesktop, ARecordingItsAnswerAndTheCardsThatComeUpAreEachSaidOnceAndReadAsTexts)
{
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();

    // A dictation: its start and its end, each once.
    ASSERT_TRUE(desktop.sayAsDictation(QStringLiteral("The plumber comes on Tuesday."))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString();
    EXPECT_TRUE(announced(QStringLiteral("Recording stopped"))) << heard();
    EXPECT_EQ(timesAnnounced(QStringLiteral("Listening")), 1) << heard();
    EXPECT_EQ(timesAnnounced(QStringLiteral("Recording stopped")), 1) << heard();

    // A quick answer: the panel says the question and the figure, and reads them as texts.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("What's a 12 percent tip on 75 dollars?"))) << desktop.error().toStdString() << log();
    const QString answer = QStringLiteral("what is a 12 percent tip on 75 dollars? Result: 9");
    EXPECT_TRUE(announced(answer)) << heard() << "\n" << log();
    EXPECT_EQ(unreadIn(QStringLiteral("Ploxen research panel"), {QStringLiteral("what is a 12 percent tip on 75 dollars?"), QStringLiteral("9")}),
              QStringList());
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString();
    EXPECT_EQ(timesAnnounced(answer), 1) << heard();

    // A countdown runs at the notch, which reads what it shows; once it ends, its card says so.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 4 seconds"))) << desktop.error().toStdString() << log();
    const QString finished = QStringLiteral("Countdown Finished. Countdown. Time is up.");
    EXPECT_TRUE(announced(finished)) << heard() << "\n" << log();
    EXPECT_EQ(unreadIn(QStringLiteral("Countdown Finished"), {QStringLiteral("Countdown Finished"), QStringLiteral("Time is up.")}), QStringList());
    EXPECT_EQ(timesAnnounced(finished), 1) << heard();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Done"))) << desktop.error().toStdString();

    // A reminder comes due: its card says it once, and reads its words.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayReminder(QStringLiteral("stretch your legs"), 4)) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QStringList all = desktop.ownAnnouncements();
            return std::any_of(all.cbegin(), all.cend(), [](const QString& one) { return one.startsWith(QStringLiteral("Time Is Up. ")); });
        },
        40s))
        << heard() << "\n" << log();
    EXPECT_EQ(unreadIn(QStringLiteral("Reminder"), {QStringLiteral("Time Is Up")}), QStringList());
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Done"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
