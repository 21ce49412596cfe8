// What a screen reader hears of the real `ploxen` on a desktop of its own (support/PloxenOnDesktop.h)
// while the user works in another application's field: every change that comes by itself is
// announced once, in its words (a notification that comes to show, as Orca announces it;
// support/BusAnnouncements.h), and each window that came up reads its texts as texts. The user
// holds the trigger key while speech plays, asks a quick question on the AI chord, sets a
// countdown and a reminder by voice, and waits for each to come. What happens out of the user's
// sight is said once, in the words the screen shows: a meeting the chord starts and stops (never
// heard as a dictation that starts and stops first), a countdown said on the AI keys, a dictation that found no place to type, a note moved from the
// keyboard to a drawer.

#include "support/EventLoop.h"
#include "support/KeyboardWalk.h"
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

TEST_F(ScreenReaderAnnouncementsOnDesktop, WhatHappensOutOfSightIsSaidOnceInTheWordsTheScreenShows)
{
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    const auto startingWith = [&](const QString& start) {
        const QStringList all = desktop.ownAnnouncements();
        return int(std::count_if(all.cbegin(), all.cend(), [&](const QString& one) { return one.startsWith(start); }));
    };
    const auto key = [&](const char* name) { return test::pressAtAPersonsPace(desktop, QString::fromLatin1(name)); };
    const QString note = QStringLiteral("the spare oars are in the shed");
    const QString noPlace = QStringLiteral("Nothing was pasted: no text field had the focus where you began dictating. The text is in History.");

    struct Row {
        const char* name;
        std::function<::testing::AssertionResult()> act;
        // The words said, each once, or the start of them where a clock may have ticked.
        QStringList words;
        // Words never said of it (a dictation's, for a press that is a meeting's).
        QStringList never = {};
    };
    const QStringList aDictationsWords{QStringLiteral("Listening"), QStringLiteral("Recording stopped")};
    const Row rows[] = {
        {"a meeting the chord starts in another application's field",
         [&]() -> ::testing::AssertionResult {
             if (!desktop.focusTarget() || !desktop.meetingChord())
                 return ::testing::AssertionFailure() << desktop.error().toStdString();
             return ::testing::AssertionResult(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Starting session"), 30s));
         },
         {QStringLiteral("Meeting 00:0")}, aDictationsWords},
        {"the meeting the chord stops",
         [&]() -> ::testing::AssertionResult {
             if (!desktop.focusTarget() || !desktop.meetingChord())
                 return ::testing::AssertionFailure() << desktop.error().toStdString();
             return ::testing::AssertionResult(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Session ended"), 30s));
         },
         {QStringLiteral("Finishing transcript"), QStringLiteral("Meeting saved")}, aDictationsWords},
        {"a meeting the chord starts, the trigger key pressed before Shift",
         [&]() -> ::testing::AssertionResult {
             if (!desktop.waitUntilEveryCycleHasEnded() || !desktop.focusTarget() || !desktop.meetingChord(true))
                 return ::testing::AssertionFailure() << desktop.error().toStdString();
             return ::testing::AssertionResult(test::waitUntil(
                 [&] { return desktop.logText().count(QStringLiteral("[StreamingTranscriber] Starting session")) == 2; }, 30s));
         },
         {QStringLiteral("Meeting 00:0")}, aDictationsWords},
        {"the meeting the chord stops, the trigger key pressed before Shift",
         [&]() -> ::testing::AssertionResult {
             if (!desktop.focusTarget() || !desktop.meetingChord(true))
                 return ::testing::AssertionFailure() << desktop.error().toStdString();
             return ::testing::AssertionResult(test::waitUntil(
                 [&] { return desktop.logText().count(QStringLiteral("[StreamingTranscriber] Session ended")) == 2; }, 30s));
         },
         {QStringLiteral("Finishing transcript"), QStringLiteral("Meeting saved")}, aDictationsWords},
        {"a countdown said on the AI keys",
         [&]() -> ::testing::AssertionResult {
             if (!desktop.focusTarget() || !desktop.sayAsAiCommand(QStringLiteral("set a timer for 5 minutes")))
                 return ::testing::AssertionFailure() << desktop.error().toStdString();
             return ::testing::AssertionSuccess();
         },
         {QStringLiteral("Countdown started: 05:00")}},
        {"a note moved to a drawer from its card's menu",
         [&]() -> ::testing::AssertionResult {
             if (!desktop.focusTarget() || !desktop.sayAsAiCommand(QStringLiteral("take a note: ") + note))
                 return ::testing::AssertionFailure() << desktop.error().toStdString();
             if (!announced(QStringLiteral("Quick Note: ") + note))
                 return ::testing::AssertionFailure() << "the note was not made: " << heard();
             if (!desktop.chooseTrayMenuItem(QStringLiteral("Settings...")) || !test::tabTo(desktop, QStringLiteral("Notes")) || !key("Return"))
                 return ::testing::AssertionFailure() << "no Notes page: " << desktop.error().toStdString();
             if (!test::tabTo(desktop, QStringLiteral("Note: ") + note, {}, 60) || !key("Menu"))
                 return ::testing::AssertionFailure() << "no card to move";
             if (!test::pressUntilFocused(desktop, QStringLiteral("Down"), QStringLiteral("Ideas"), {QStringLiteral("menu item")}, 12) || !key("Return"))
                 return ::testing::AssertionFailure() << "no Ideas in the card's menu";
             return ::testing::AssertionSuccess();
         },
         {QStringLiteral("Moved note to Ideas.")}},
        {"a dictation begun where no field had the focus",
         [&]() -> ::testing::AssertionResult {
             // Escape closes the other application's dialog, and with it its field.
             if (!desktop.focusTarget() || !desktop.pressKey(QStringLiteral("Escape")))
                 return ::testing::AssertionFailure() << desktop.error().toStdString();
             if (!test::waitUntil([&] { return desktop.targetProcessId() == 0; }, 15s))
                 return ::testing::AssertionFailure() << "the dialog stayed";
             if (!desktop.sayAsDictationWhereFocused(QStringLiteral("Thanks for the numbers.")))
                 return ::testing::AssertionFailure() << desktop.error().toStdString();
             return ::testing::AssertionResult(desktop.waitUntilEveryCycleHasEnded());
         },
         {noPlace}},
    };
    for (const Row& row : rows) {
        const qsizetype before = desktop.ownAnnouncements().size();
        const auto ofIt = [&] { return desktop.ownAnnouncements().mid(before); };
        ASSERT_TRUE(row.act()) << row.name << "\n" << log();
        for (const QString& words : row.words)
            EXPECT_TRUE(test::waitUntil([&] {
                const QStringList said = ofIt();
                return std::any_of(said.cbegin(), said.cend(), [&](const QString& one) { return one.startsWith(words); });
            }, 40s)) << row.name << ": no \"" << words.toStdString() << "\" was heard\n" << heard();
        for (const QString& words : row.never)
            EXPECT_FALSE(ofIt().contains(words)) << row.name << ": \"" << words.toStdString() << "\" was heard\n" << heard();
    }
    // Each once for each row that says it, and none said again by what came after.
    for (const Row& row : rows) {
        for (const QString& words : row.words) {
            const auto saying = std::count_if(std::cbegin(rows), std::cend(rows), [&](const Row& other) { return other.words.contains(words); });
            EXPECT_EQ(startingWith(words), saying) << row.name << ": \"" << words.toStdString() << "\"\n" << heard();
        }
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
