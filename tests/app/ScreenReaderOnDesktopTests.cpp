// What a screen reader reads of the main window's pages, through the real `ploxen` on a desktop
// of its own (support/PloxenOnDesktop.h) in a home of a while (support/RealHome.h): each page
// reached by clicks, its texts read over AT-SPI as the texts they are, not only its buttons. The
// History page's entries and the Work Timer's sessions are read once the user made them: a
// dictation with the trigger key held while speech plays, a timer started, named and stopped with
// clicks.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/RealHome.h"

#include "notes/timers/TimerDuration.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The roles a screen reader reads as text.
const QStringList kTextRoles{QStringLiteral("label"), QStringLiteral("static"), QStringLiteral("text"), QStringLiteral("paragraph"),
                             QStringLiteral("heading")};

struct PageTexts {
    QStringList reach;  // accessible names clicked in turn
    QStringList texts;  // each must be read as (part of) one text element
};

TEST(ScreenReaderOnDesktop, ChatRemindersAndMeetingsTextsAreReadAsTexts)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(test::prepareRealHome(desktop, {.longCjkLastMeeting = true, .chats = true})) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray() && desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();

    const QList<PageTexts> pages{
        {{QStringLiteral("Assistant")},
         {QStringLiteral("What should I do before Friday's review?"), QStringLiteral("Still open for the review:"),
          QStringLiteral("send the slides to Priya"), QStringLiteral("I found 3 invoices from March")}},
        {{QStringLiteral("Reminders")},
         {QStringLiteral("Reminders"), QStringLiteral("Send the quarterly report"), QStringLiteral("Stretch and drink water"),
          QStringLiteral("Completed")}},
        {{QStringLiteral("Meetings")},
         {QStringLiteral("来週のリリースについて"), QStringLiteral("Insights"), QStringLiteral("No summary yet")}},
        {{QStringLiteral("Info")}, {QStringLiteral("01:00:00"), QStringLiteral("Ready to Export")}},
    };
    for (const PageTexts& page : pages) {
        for (const QString& name : page.reach)
            ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button"), QStringLiteral("list item")}, name, 20s))
                << desktop.error().toStdString();
        QStringList missing;
        test::waitUntil(
            [&] {
                const QStringList read = desktop.ownElementNames(kTextRoles);
                missing.clear();
                for (const QString& text : page.texts) {
                    if (std::none_of(read.begin(), read.end(), [&](const QString& one) { return one.contains(text); }))
                        missing << text;
                }
                return missing.isEmpty();
            },
            15s);
        EXPECT_EQ(missing, QStringList()) << page.reach.join(QStringLiteral(" > ")).toStdString() << " reads: "
                                          << desktop.ownElementNames(kTextRoles).join(QStringLiteral(" | ")).toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

// The texts of `texts` that no element of Ploxen's windows with a text role reads, once `limit`
// has passed without all of them showing.
QStringList unreadTexts(const test::PloxenOnDesktop& desktop, const QStringList& texts, std::chrono::milliseconds limit)
{
    QStringList missing;
    test::waitUntil(
        [&] {
            const QStringList read = desktop.ownElementNames(kTextRoles);
            missing.clear();
            for (const QString& text : texts) {
                if (std::none_of(read.begin(), read.end(), [&](const QString& one) { return one.contains(text); }))
                    missing << text;
            }
            return missing.isEmpty();
        },
        limit);
    return missing;
}

TEST(ScreenReaderOnDesktop, AnEntryTheUserDictatedAndASessionTheyTimedAreReadAsTexts)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto reads = [&] { return desktop.ownElementNames(kTextRoles).join(QStringLiteral(" | ")).toStdString(); };

    // The user dictates into the field with the trigger key held.
    const QString said = QStringLiteral("The plumber comes on Tuesday at nine.");
    ASSERT_TRUE(desktop.sayAsDictation(said)) << desktop.error().toStdString() << log();
    QString stored;
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<QJsonObject> history = desktop.historyEntries();
        stored = history.isEmpty() ? QString() : history.first().value(QStringLiteral("text")).toString();
        return !stored.isEmpty();
    }, 60s)) << log();

    // History reads the entry's words, its day, its time and its trace as texts.
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    const QStringList pageTab{QStringLiteral("page tab"), QStringLiteral("push button")};
    ASSERT_TRUE(desktop.clickOwnElement(pageTab, QStringLiteral("History"), 20s)) << desktop.error().toStdString();
    EXPECT_EQ(unreadTexts(desktop, {stored, QStringLiteral("Today"), QStringLiteral("Trace: "), QStringLiteral("Keep history"),
                                    QStringLiteral("Stored on this computer")},
                          15s),
              QStringList())
        << "History reads: " << reads();

    // The user times a session on the Work Timer page: Start Timer, the task's name typed, Start,
    // and Stop once the timer shows as running.
    ASSERT_TRUE(desktop.clickOwnElement(pageTab, QStringLiteral("Work Timer"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Start Timer"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame({QStringLiteral("text"), QStringLiteral("entry")}, QStringLiteral("Task Name")).has_value(); }, 10s))
        << "the task field has no name: " << reads();
    const QString task = QStringLiteral("Review the budget");
    ASSERT_TRUE(desktop.typeText(task)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Start"), 10s)) << desktop.error().toStdString();
    // The user looks at the running timer for a couple of seconds before stopping it.
    const QString twoSeconds = TimerDuration::formatDuration(2);
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementNames(kTextRoles).contains(twoSeconds); }, 20s))
        << "the running timer never read " << twoSeconds.toStdString() << ": " << reads();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Stop"), 15s)) << desktop.error().toStdString() << reads();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame({QStringLiteral("label"), QStringLiteral("static")}, QStringLiteral("1 session")).has_value(); }, 15s))
        << reads();
    // The running timer's banner is gone: the name read now is the session's title.
    EXPECT_EQ(unreadTexts(desktop, {task, QStringLiteral("Uncategorized"), QStringLiteral("Sessions")}, 15s), QStringList())
        << "the Work Timer reads: " << reads();
    ASSERT_TRUE(desktop.stopPloxen());
}

// What the Dictionary's editor refuses, typed as a user types a new entry: the reason is a
// notification on the accessibility bus, which a screen reader announces as it shows, and the
// field the user goes back to describes it; once the editor goes, so does the reason.
TEST(ScreenReaderOnDesktop, TheDictionaryEditorsRefusalIsAnnouncedAndDescribesTheField)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    const QStringList pageTab{QStringLiteral("page tab"), QStringLiteral("push button"), QStringLiteral("list item")};
    const QStringList button{QStringLiteral("push button")};
    const QStringList field{QStringLiteral("text"), QStringLiteral("entry")};
    const QStringList announced{QStringLiteral("notification")};
    ASSERT_TRUE(desktop.clickOwnElement(pageTab, QStringLiteral("Dictionary"), 20s)) << desktop.error().toStdString();

    struct Refusal {
        const char* typed;
        const char* reason;
    };
    // Each typed into a new entry as a user would, and added.
    const Refusal refusals[] = {
        {"teh ->", "Not saved: a correction needs a word on each side of the arrow, as in \"teh -> the\"."},
        {"dollar -> $", "Not saved: \"dollar\" would become \"$\" in every dictation. A word is never corrected into symbols alone."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.typed);
        const QString reason = QString::fromUtf8(r.reason);
        ASSERT_TRUE(desktop.clickOwnElement(button, QStringLiteral("New word"), 20s)) << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(field, QStringLiteral("Add word")).has_value(); }, 10s))
            << desktop.ownElementNames(field).join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(desktop.clickOwnElement(field, QStringLiteral("Add word"))) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.typeText(QString::fromUtf8(r.typed))) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.clickOwnElement(button, QStringLiteral("Add"))) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementNames(announced).contains(reason); }, 15s))
            << "announced: " << desktop.ownElementNames(announced).join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(desktop.ownElementDescription(field, QStringLiteral("Add word")).value_or(QString()), reason);
        ASSERT_TRUE(desktop.clickOwnElement(button, QStringLiteral("Cancel"))) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return !desktop.ownElementFrame(field, QStringLiteral("Add word")).has_value(); }, 10s));
        EXPECT_FALSE(desktop.ownElementNames(announced).contains(reason)) << "the reason outlived its editor";
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
