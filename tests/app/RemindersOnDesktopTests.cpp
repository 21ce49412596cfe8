// Spoken reminders through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h) with
// dunst as the notification server. The user holds the AI-command chord (the trigger key with
// Control) and speaks; the cloud transcription of the loopback backend hears the words. A reminder
// is confirmed with its text on the recording pill, nothing is pasted, and when it falls due (not
// before) the desktop shows it as a notification.

#include "records/NoteEntry.h"
#include "records/ReminderEntry.h"
#include "support/AnswersOnDesktop.h"
#include "support/ChatOnDesktop.h"
#include "support/DesktopScreen.h"
#include "support/EverydayRefusedTimeCommands.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// What the account keeps on disk of the reminder called `text`, as stored.
std::optional<ReminderEntry> storedReminder(test::PloxenOnDesktop& desktop, const QString& text)
{
    QTemporaryDir copy;
    if (!copy.isValid() || !desktop.copyHomeTo(copy.path()))
        return std::nullopt;
    for (const QJsonObject& entry : test::storedHistoryEntries(copy.path(), QStringLiteral("reminders"))) {
        if (std::optional<ReminderEntry> reminder = ReminderEntry::fromJson(entry); reminder && reminder->text == text)
            return reminder;
    }
    return std::nullopt;
}

TEST(RemindersOnDesktop, ASpokenReminderIsConfirmedAndNotifiedWhenDue)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString bus = desktop.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    test::DunstServer dunst(bus, desktop.environment().value(QStringLiteral("DISPLAY")));
    if (!dunst.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "dunst: " << qPrintable(dunst.whyUnavailable());
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };

    // Says `text` as an AI command: the chord held while speech plays, the cloud hearing `text`.
    const auto say = [&](const QString& text) { return desktop.sayAsAiCommand(text); };
    const auto notified = [&](const QString& body) {
        return test::dunstctl(bus, {QStringLiteral("history")}).contains(body);
    };

    // "remind me in 1 minute to stretch": the reminder card under the pill confirms it.
    ASSERT_TRUE(say(QStringLiteral("remind me in 1 minute to stretch"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Time command ran presentation=reminder_preview"), 30s)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.windowFrame(QStringLiteral("Ploxen preview")).has_value(); }, 10s)) << log();

    // A reminder a few seconds away reaches the desktop when it falls due, and not before.
    QElapsedTimer sinceSpoken;
    sinceSpoken.start();
    ASSERT_TRUE(say(QStringLiteral("remind me in 5 seconds to drink water"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return notified(QStringLiteral("drink water")); }, 30s)) << log();
    EXPECT_GE(sinceSpoken.elapsed(), 4500) << "the notification came before the reminder fell due";
    EXPECT_TRUE(notified(QStringLiteral("Reminder")));
    EXPECT_FALSE(notified(QStringLiteral("stretch"))) << "the one-minute reminder is not due yet";

    // Neither command pasted anything into the field, and the log never carries a reminder's words.
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("drink water")));
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("stretch")));
    ASSERT_TRUE(desktop.stopPloxen());
}

// Reminders said one after another on the AI chord, each ringing as the first did: the due-alert
// card shows its words and the alarm starts again, judged by the card's window and what it draws
// and the alarm the log tells of. One is marked Done on the Reminders page instead of on its card;
// then three come due in a row with every card left alone; then a fresh launch with those three
// overdue, and one more said after it.
TEST(RemindersOnDesktop, EveryReminderRingsWithItsCardAfterOneLeftAloneOrDoneOnThePage)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = test::inspectWindows(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString card = QStringLiteral("Reminder");
    const auto alarms = [&] { return desktop.logText().count(QStringLiteral("Playing loop: timerAlarm owner=reminder-due")); };
    const auto cardText = [&] { return desktop.windowFrame(card) ? test::UiSnapshot::windowText(socket, card) : QString(); };
    // Says "remind me in 12 seconds to <what>" and waits for its card with the alarm started anew.
    const auto sayAndHearItRing = [&](const QString& what) {
        const qsizetype before = alarms();
        if (!desktop.sayReminder(what, 12))
            return false;
        return test::waitUntil([&] { return cardText().contains(what) && alarms() > before; }, 60s);
    };

    ASSERT_TRUE(sayAndHearItRing(QStringLiteral("stretch"))) << desktop.error().toStdString() << cardText().toStdString() << log();

    // Done on the Reminders page, on the row of the reminder the card shows (the page's click
    // outside the card has put the card away).
    const QStringList label{QStringLiteral("label"), QStringLiteral("static"), QStringLiteral("text")};
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("Reminders"), 20s))
        << desktop.error().toStdString();
    // The row and its Done button, as the page draws them: the button may reach the screen (and
    // the accessibility bus) a moment after the row's text. The button names its reminder.
    std::optional<QRect> row;
    std::optional<QRect> done;
    ASSERT_TRUE(test::waitUntil([&] {
        row = desktop.ownElementFrame(label, QStringLiteral("stretch"));
        if (!row || desktop.windowFrame(card))
            return false;
        done = desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Done: stretch"));
        return done.has_value() && std::abs(done->center().y() - row->center().y()) < 30;
    }, 15s)) << "no Done on the row of \"stretch\"\n" << log();
    ASSERT_TRUE(desktop.clickAt(done->center())) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.ownElementFrame(label, QStringLiteral("stretch")); }, 15s)) << log();

    // Three in a row, each card left alone: each rings with its own card.
    for (const char* what : {"drink water", "call Ana", "water the plants"})
        EXPECT_TRUE(sayAndHearItRing(QString::fromUtf8(what))) << what << " " << desktop.error().toStdString() << cardText().toStdString() << log();
    std::printf("[look] %s\n", test::keepScreenshot(desktop.screenshot(), QStringLiteral("reminder-third-in-a-row")).toStdString().c_str());
    EXPECT_FALSE(cardText().contains(QStringLiteral("stretch"))) << "the reminder done on the page came back";
    ASSERT_TRUE(desktop.stopPloxen());

    // A fresh launch: the three left open are overdue, the earliest shows without the alarm, and
    // the next one said rings with its card.
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return cardText().contains(QStringLiteral("drink water")); }, 60s)) << log();
    EXPECT_EQ(alarms(), 0) << "an item overdue at launch alerts without the alarm";
    EXPECT_TRUE(sayAndHearItRing(QStringLiteral("feed the cat"))) << desktop.error().toStdString() << cardText().toStdString() << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Reminders and timers said as people say them, through one started application: a clock time
// ("at 5 pm", "at 11:45 am" before the wording) is the reminder's time and leaves its title, a
// reminder said twice is answered as already set, a time that does not read is said so, and timers
// with their length in words reach the timer commands.
TEST(RemindersOnDesktop, ClockTimesDaysAndTimersSaidAsPeopleSayThem)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    // An afternoon on the user's clock: "at 5 pm" and "this evening" are still ahead, "at 11:45 am"
    // is tomorrow's, whatever hour the test runs at.
    const QTimeZone zone = desktop.useClockShowing(15);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto say = [&](const QString& text) { return desktop.sayAsAiCommand(text); };
    // The final texts of the spoken commands, newest first, as history keeps them.
    const auto historyTexts = [&] {
        QStringList texts;
        for (const QJsonObject& entry : desktop.historyEntries())
            texts << entry.value(QStringLiteral("text")).toString();
        return texts;
    };
    const auto waitForHistory = [&](const QString& start, int atLeast = 1) {
        return test::waitUntil([&] { return historyTexts().filter(start).size() >= atLeast; }, 30s);
    };
    const QTime now = QDateTime::currentDateTimeUtc().toTimeZone(zone).time();
    const auto dayOf = [&](QTime at) { return at > now ? QStringLiteral("today at ") : QStringLiteral("tomorrow at "); };

    // A clock time after the wording, and one before it.
    ASSERT_TRUE(say(QStringLiteral("Remind me to call the bank at 5 pm."))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(waitForHistory(QStringLiteral("Reminder set for ") + dayOf(QTime(17, 0)) + QStringLiteral("5:00"))) << historyTexts().join(" | ").toStdString() << log();
    ASSERT_TRUE(say(QStringLiteral("remind me at 11:45 am to renew the parking permit"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(waitForHistory(QStringLiteral("Reminder set for ") + dayOf(QTime(11, 45)) + QStringLiteral("11:45"))) << historyTexts().join(" | ").toStdString() << log();

    // Said again at once: one reminder, and the answer says it is already set.
    ASSERT_TRUE(say(QStringLiteral("Remind me to call the bank at 5 pm."))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(waitForHistory(QStringLiteral("Reminder already set for "))) << historyTexts().join(" | ").toStdString() << log();

    // A time that does not read is said so, and nothing is set five minutes later.
    ASSERT_TRUE(say(QStringLiteral("remind me next week to book the dentist"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(waitForHistory(QStringLiteral("Reminder not set: I couldn't read the time"))) << historyTexts().join(" | ").toStdString() << log();

    // Timers in words reach the timer commands, not the general answer.
    ASSERT_TRUE(say(QStringLiteral("set a 15 minute timer"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.logText().count(QStringLiteral("Time command ran presentation=toast")) >= 3; }, 30s)) << log();
    ASSERT_TRUE(say(QStringLiteral("cancel the countdown"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.logText().count(QStringLiteral("Time command ran presentation=toast")) >= 4; }, 30s)) << log();

    // More ways of saying them than the rules' own tables hold: a part of the day, a length before
    // the cue, a weekday with its clock time, a quarter past, a clock time with "tonight".
    ASSERT_TRUE(say(QStringLiteral("remind me this evening to water the plants"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(waitForHistory(QStringLiteral("Reminder set for ") + dayOf(QTime(19, 0)) + QStringLiteral("7:00"))) << historyTexts().join(" | ").toStdString() << log();
    ASSERT_TRUE(say(QStringLiteral("in twenty minutes remind me to take the laundry out"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(waitForHistory(QStringLiteral("Reminder set for "), 4)) << historyTexts().join(" | ").toStdString() << log();
    // The same reminder said again at once in other words is already set.
    ASSERT_TRUE(say(QStringLiteral("Remind me to take the laundry out in 20 minutes."))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(waitForHistory(QStringLiteral("Reminder already set for "), 2)) << historyTexts().join(" | ").toStdString() << log();
    ASSERT_TRUE(say(QStringLiteral("Remind me on Saturday at 10 am to pick up the dry cleaning."))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(waitForHistory(QStringLiteral("Reminder set for "), 5)) << historyTexts().join(" | ").toStdString() << log();
    EXPECT_TRUE(historyTexts().first().contains(QStringLiteral("10:00"))) << historyTexts().first().toStdString();
    ASSERT_TRUE(say(QStringLiteral("set a reminder for quarter past 4 to call mum"))) << desktop.error().toStdString() << log();
    // A bare hour is the next one still ahead, in the morning or the afternoon.
    ASSERT_TRUE(waitForHistory(QStringLiteral("Reminder set for "), 6)) << historyTexts().join(" | ").toStdString() << log();
    EXPECT_TRUE(historyTexts().first().contains(QStringLiteral(" at 4:15"))) << historyTexts().first().toStdString();
    // A countdown and its controls said in other words.
    const auto toasts = [&] { return desktop.logText().count(QStringLiteral("Time command ran presentation=toast")); };
    qsizetype before = toasts();
    ASSERT_TRUE(say(QStringLiteral("start a 90 second countdown"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return toasts() > before; }, 30s)) << log();
    before = toasts();
    ASSERT_TRUE(say(QStringLiteral("how long is left on the countdown"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return toasts() > before; }, 30s)) << log();
    before = toasts();
    ASSERT_TRUE(say(QStringLiteral("stop the countdown"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return toasts() > before; }, 30s)) << log();
    before = toasts();
    ASSERT_TRUE(say(QStringLiteral("give me a 3 minute timer"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return toasts() > before; }, 30s)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return historyTexts().first().startsWith(QStringLiteral("Countdown started: 03:00")); }, 10s))
        << historyTexts().join(" | ").toStdString();
    before = toasts();
    ASSERT_TRUE(say(QStringLiteral("kill the countdown please"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return toasts() > before; }, 30s)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return historyTexts().first().startsWith(QStringLiteral("Countdown stopped")); }, 10s))
        << historyTexts().join(" | ").toStdString();

    // Home's "Active reminders" tile opens the Reminders page, whose rows carry the words without
    // the time.
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("Home")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Active reminders: 6"), 10s))
        << desktop.error().toStdString();
    const QStringList label{QStringLiteral("label"), QStringLiteral("static"), QStringLiteral("text")};
    // The page's rows reach the accessibility bus one after another; a busy machine tells the
    // later ones a while after the first.
    const QStringList titles{QStringLiteral("call the bank"), QStringLiteral("renew the parking permit"),
                             QStringLiteral("water the plants"), QStringLiteral("take the laundry out"),
                             QStringLiteral("pick up the dry cleaning"), QStringLiteral("call mum")};
    QStringList missing;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            missing.clear();
            for (const QString& title : titles) {
                if (!desktop.ownElementFrame(label, title))
                    missing << title;
            }
            return missing.isEmpty();
        },
        30s))
        << "rows not shown: " << missing.join(QStringLiteral(", ")).toStdString() << "\n" << log();
    EXPECT_FALSE(desktop.ownElementFrame(label, QStringLiteral("call the bank at 5 pm")).has_value());
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Repeats, corrected times and twelve o'clock said on the AI chord, judged by what the account
// stores and the Reminders page shows: a weekly and a daily series with their day and time, a
// repeat no fixed interval keeps refused with nothing stored, and a reminder renamed on the page
// with its note renamed too.
TEST(RemindersOnDesktop, SeriesCorrectedTimesAndARenameOnThePage)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    // The page's due lines are read from what the window draws (they are no accessible text).
    const QString socket = test::inspectWindows(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    qsizetype said = 0;
    const auto say = [&](const QString& text) {
        ++said;
        return desktop.sayAsAiCommand(text);
    };
    // What the account keeps on disk under `key`, as stored.
    const auto stored = [&](const QString& key) {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), key) : QList<QJsonObject>{};
    };
    const auto reminderTitled = [&](const QString& text) { return storedReminder(desktop, text); };
    const auto waitForReminder = [&](const QString& text) {
        std::optional<ReminderEntry> found;
        test::waitUntil([&] { return (found = reminderTitled(text)).has_value(); }, 30s);
        return found;
    };
    const auto local = [](const ReminderEntry& reminder) { return reminder.dueAt.toDateTime().toLocalTime(); };
    const QDateTime now = QDateTime::currentDateTime();

    ASSERT_TRUE(say(QStringLiteral("Remind me every Thursday at 6:30 pm to put the recycling out"))) << desktop.error().toStdString() << log();
    const std::optional<ReminderEntry> weekly = waitForReminder(QStringLiteral("put the recycling out"));
    ASSERT_TRUE(weekly) << log();
    EXPECT_EQ(weekly->recurrence, ReminderRecurrence::make(7 * 1440));
    EXPECT_EQ(local(*weekly).date().dayOfWeek(), Qt::Thursday);
    EXPECT_EQ(local(*weekly).time(), QTime(18, 30));
    EXPECT_TRUE(local(*weekly) > now && local(*weekly) <= now.addDays(7)) << local(*weekly).toString(Qt::ISODate).toStdString();

    ASSERT_TRUE(say(QStringLiteral("remind me each morning at 8 to take my allergy pill"))) << desktop.error().toStdString() << log();
    const std::optional<ReminderEntry> daily = waitForReminder(QStringLiteral("take my allergy pill"));
    ASSERT_TRUE(daily) << log();
    EXPECT_EQ(daily->recurrence, ReminderRecurrence::make(1440));
    EXPECT_EQ(local(*daily).time(), QTime(8, 0));
    EXPECT_TRUE(local(*daily) > now && local(*daily) <= now.addDays(1)) << local(*daily).toString(Qt::ISODate).toStdString();

    ASSERT_TRUE(say(QStringLiteral("remind me at 4 pm, no, make that half past 4 to pick up Leo"))) << desktop.error().toStdString() << log();
    const std::optional<ReminderEntry> corrected = waitForReminder(QStringLiteral("pick up Leo"));
    ASSERT_TRUE(corrected) << log();
    EXPECT_EQ(local(*corrected).time(), QTime(16, 30));
    EXPECT_EQ(corrected->recurrence, std::nullopt);

    ASSERT_TRUE(say(QStringLiteral("Remind me at 12 noon to phone the school"))) << desktop.error().toStdString() << log();
    const std::optional<ReminderEntry> noon = waitForReminder(QStringLiteral("phone the school"));
    ASSERT_TRUE(noon) << log();
    EXPECT_EQ(local(*noon).time(), QTime(12, 0));

    // A repeat no fixed interval keeps is said so, and nothing is stored for it: the dictation
    // ends as a failure, the pill taking the error look with the error sound, never the success
    // look, and History keeps the refusal's words, not a confirmation. (Every command said before
    // has ended, and its success look is gone, before it is said.)
    const auto cyclesEnded = [&] {
        const QString text = desktop.logText();
        // A reminder is on disk a moment before its command's cycle has finished.
        return text.count(QStringLiteral("Cycle finished outcome=")) >= said
               && text.count(QStringLiteral("Cycle finished outcome=")) >= text.count(QStringLiteral("Time command ran presentation="))
               && text.lastIndexOf(QStringLiteral("State -> success")) < text.lastIndexOf(QStringLiteral("(resetToMini)"));
    };
    ASSERT_TRUE(test::waitUntil(cyclesEnded, 30s)) << log();
    const qsizetype before = desktop.logText().size();
    const auto since = [&] { return desktop.logText().mid(before); };
    ASSERT_TRUE(say(QStringLiteral("remind me every weekend to mow the lawn"))) << desktop.error().toStdString() << log();
    const QString refusal = QStringLiteral("Reminder not set: a reminder repeats every day or every week, not \u201Cevery weekend\u201D");
    EXPECT_TRUE(test::waitUntil([&] {
        return since().contains(QStringLiteral("Cycle finished outcome=completedWithoutInjection(success=false)"))
               && since().contains(QStringLiteral("State -> error"));
    }, 30s)) << since().toStdString();
    EXPECT_TRUE(since().contains(QStringLiteral("Playing: error"))) << since().toStdString();
    EXPECT_FALSE(since().contains(QStringLiteral("State -> success"))) << since().toStdString();
    EXPECT_TRUE(test::waitUntil([&] {
        const QList<QJsonObject> history = desktop.historyEntries();
        return !history.isEmpty() && history.first().value(QStringLiteral("text")).toString().startsWith(refusal);
    }, 30s)) << log();
    // The home page's status reads the failure, and the refusal is the newest entry it lists.
    const auto home = [&] { return test::UiSnapshot::windowText(socket, QStringLiteral("Ploxen")); };
    EXPECT_TRUE(test::waitUntil([&] { return home().contains(QStringLiteral("Error")) && home().contains(QStringLiteral("Reminder not set")); }, 10s))
        << home().toStdString();
    EXPECT_EQ(stored(QStringLiteral("reminders")).size(), 4);
    EXPECT_FALSE(reminderTitled(QStringLiteral("mow the lawn")));

    // The Reminders page shows the series with its repeat.
    const QStringList label{QStringLiteral("label"), QStringLiteral("static"), QStringLiteral("text")};
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("Reminders"), 20s))
        << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(label, QStringLiteral("put the recycling out")).has_value(); }, 15s)) << log();
    const auto page = [&] { return test::UiSnapshot::windowText(socket, QStringLiteral("Ploxen")); };
    EXPECT_TRUE(test::waitUntil([&] { return page().contains(QStringLiteral(" \u2022 every 7 days")) && page().contains(QStringLiteral(" \u2022 daily")); }, 10s))
        << page().toStdString();
    for (const char* title : {"take my allergy pill", "pick up Leo", "phone the school"})
        EXPECT_TRUE(desktop.ownElementFrame(label, QString::fromUtf8(title)).has_value()) << title;

    // Renamed on the page: a double click on the title, the new words, Return. The reminder and
    // the note it was filed with both read the new words.
    const QString renamed = QStringLiteral("put the recycling and the glass out");
    ASSERT_TRUE(desktop.doubleClickAt(desktop.ownElementFrame(label, QStringLiteral("put the recycling out"))->center()))
        << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] {
        return desktop.ownElementFrame({QStringLiteral("text"), QStringLiteral("entry")}, QStringLiteral("Reminder text")).has_value();
    }, 10s)) << log();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+a")) && desktop.typeText(renamed) && desktop.pressKey(QStringLiteral("Return")))
        << desktop.error().toStdString();
    const std::optional<ReminderEntry> after = waitForReminder(renamed);
    ASSERT_TRUE(after) << log();
    EXPECT_EQ(after->id, weekly->id);
    EXPECT_EQ(after->recurrence, weekly->recurrence);
    ASSERT_TRUE(after->noteId);
    QString noteText;
    EXPECT_TRUE(test::waitUntil([&] {
        for (const QJsonObject& entry : stored(QStringLiteral("notes"))) {
            if (auto note = NoteEntry::fromJson(entry); note && note->id == *after->noteId)
                noteText = note->text;
        }
        return noteText.contains(renamed, Qt::CaseInsensitive);
    }, 30s)) << noteText.toStdString();
    EXPECT_FALSE(noteText.contains(QStringLiteral("recycling out"), Qt::CaseInsensitive)) << noteText.toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(label, renamed).has_value(); }, 10s));
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Reminders and timers said in German on the AI chord, as German speakers say them: a weekday with
// its clock time, today at a clock time behind a filler and a "bitte", a bare clock time asked as a
// question with what to remember after the verb; each is stored with its own words at the moment
// said. A time that does not read is refused in words, with nothing stored. A countdown asked for
// with its reason and one asked for as a compound each start, and each is stopped in German, the
// countdown's pill going with it. No answer panel stands for any of them, and nothing is typed.
TEST(RemindersOnDesktop, GermanRemindersAndTimersAreSetAtTheTimeSaidAndStopped)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto waitForReminder = [&](const QString& text) {
        std::optional<ReminderEntry> found;
        test::waitUntil([&] { return (found = storedReminder(desktop, text)).has_value(); }, 30s);
        return found;
    };
    const auto local = [](const ReminderEntry& reminder) { return reminder.dueAt.toDateTime().toLocalTime(); };
    const QDateTime now = QDateTime::currentDateTime();

    // A weekday and its clock time: the coming Thursday (never today) at half past ten.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Erinnere mich am Donnerstag um halb elf an den Elternsprechtag")))
        << desktop.error().toStdString() << log();
    const std::optional<ReminderEntry> parents = waitForReminder(QStringLiteral("den Elternsprechtag"));
    ASSERT_TRUE(parents) << test::newestAnswer(desktop).toStdString() << log();
    const int toThursday = (Qt::Thursday - now.date().dayOfWeek() + 7) % 7;
    EXPECT_EQ(local(*parents), QDateTime(now.date().addDays(toThursday == 0 ? 7 : toThursday), QTime(10, 30)))
        << local(*parents).toString(Qt::ISODate).toStdString();

    // Today at a clock time still ahead (tomorrow's, when the day is nearly over).
    const bool today = now.time().hour() < 22;
    const int hour = today ? now.time().hour() + 2 : 9;
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Äh, bitte erinnere mich %1 um %2 Uhr an den Rückruf bei der Versicherung")
                                           .arg(today ? QStringLiteral("heute") : QStringLiteral("morgen"))
                                           .arg(hour)))
        << desktop.error().toStdString() << log();
    const std::optional<ReminderEntry> callBack = waitForReminder(QStringLiteral("den Rückruf bei der Versicherung"));
    ASSERT_TRUE(callBack) << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_EQ(local(*callBack), QDateTime(now.date().addDays(today ? 0 : 1), QTime(hour, 0))) << local(*callBack).toString(Qt::ISODate).toStdString();

    // A bare clock time, asked as a question: the next three o'clock.
    const QDateTime askedAt = QDateTime::currentDateTime();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Kannst du mich um drei Uhr daran erinnern, den Kuchen aus dem Ofen zu holen?")))
        << desktop.error().toStdString() << log();
    const std::optional<ReminderEntry> cake = waitForReminder(QStringLiteral("den Kuchen aus dem Ofen zu holen"));
    ASSERT_TRUE(cake) << test::newestAnswer(desktop).toStdString() << log();
    QDateTime three(askedAt.date(), QTime(3, 0));
    while (three <= askedAt)
        three = three.addSecs(12 * 3600);
    EXPECT_EQ(local(*cake), three) << local(*cake).toString(Qt::ISODate).toStdString();

    // A time that does not read is said so, and nothing is stored for it.
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("Erinnere mich nächste Woche an den Ölwechsel"),
                                 QStringLiteral("Reminder not set: I couldn't read the time")))
        << test::newestAnswer(desktop).toStdString() << log();
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid() && desktop.copyHomeTo(copy.path()));
    EXPECT_EQ(test::storedHistoryEntries(copy.path(), QStringLiteral("reminders")).size(), 3);

    // Countdowns, started and stopped in German.
    const QString pill = QStringLiteral("Ploxen status");
    ASSERT_TRUE(test::sayAndHear(desktop, QStringLiteral("Stell einen Timer auf drei Minuten für die Nudeln"),
                                 QStringLiteral("Countdown started: 03:00")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.windowFrame(pill).has_value(); }, 10s)) << log();
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("Kannst du den Timer stoppen?"), QStringLiteral("Countdown stopped")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(pill).has_value(); }, 10s)) << log();
    ASSERT_TRUE(test::sayAndHear(desktop, QStringLiteral("Setz mir einen Zwei-Minuten-Timer"), QStringLiteral("Countdown started: 02:00")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("Brich den Countdown ab"), QStringLiteral("Countdown stopped")))
        << test::newestAnswer(desktop).toStdString() << log();

    EXPECT_FALSE(desktop.windowFrame(QStringLiteral("Ploxen research panel")).has_value()) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("General assistant request"))) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}


// Reminders and timers said on the AI chord that cannot be set as they are said, in English and in
// German: a reminder with its time and nothing to be reminded of, one at a time that does not read,
// a countdown of a length no one can count. Each ends as a failure whose words say what is missing,
// on the pill and the home page and in History; no answer panel stands for any of them, nothing is
// stored or started, and nothing is typed.
TEST(RemindersOnDesktop, RemindersAndTimersThatCannotBeSetAreRefusedInWordsAndSetNothing)
{
    namespace Refused = EverydayRefusedTimeCommands;
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = test::inspectWindows(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto home = [&] { return test::UiSnapshot::windowText(socket, QStringLiteral("Ploxen")); };
    const auto refusalsEnded = [&](qsizetype count) {
        return desktop.logText().count(QStringLiteral("Cycle finished outcome=completedWithoutInjection(success=false)")) >= count;
    };

    const struct {
        const char* said;
        const char* refusal;
    } requests[] = {
        {"Remind me tomorrow at 8.", Refused::kNothingToRemindOf},
        {"Kannst du mich am Freitag um halb zehn erinnern?", Refused::kNothingToRemindOf},
        {"Remind me next week sometime.", Refused::kTimeUnread},
        {"Erinnere mich später daran.", Refused::kTimeUnread},
        {"Set a timer for a few minutes.", Refused::kLengthUnread},
        {"Stell einen Timer auf ein paar Minuten.", Refused::kLengthUnread},
    };
    qsizetype said = 0;
    for (const auto& request : requests) {
        const QString refusal = QString::fromUtf8(request.refusal);
        ASSERT_TRUE(desktop.sayAsAiCommand(QString::fromUtf8(request.said))) << desktop.error().toStdString() << log();
        ++said;
        EXPECT_TRUE(test::waitUntil([&] { return test::newestAnswer(desktop).startsWith(refusal) && refusalsEnded(said); }, 30s))
            << request.said << ": " << test::newestAnswer(desktop).toStdString() << log();
        // The home page's status reads the failure the pill says.
        EXPECT_TRUE(test::waitUntil([&] { return home().contains(QStringLiteral("Error")) && home().contains(refusal.section(QLatin1Char(':'), 0, 0)); }, 10s))
            << request.said << ": " << home().toStdString();
    }

    EXPECT_FALSE(desktop.windowFrame(QStringLiteral("Ploxen research panel")).has_value()) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("General assistant request"))) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Countdown started"))) << log();
    EXPECT_FALSE(desktop.windowFrame(QStringLiteral("Ploxen status")).has_value()) << log();
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid() && desktop.copyHomeTo(copy.path()));
    EXPECT_TRUE(test::storedHistoryEntries(copy.path(), QStringLiteral("reminders")).isEmpty());
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace

// A reminder said with the AI keys and one typed into the assistant chat leave the same things
// behind: each is a note of its own, tied to it and showing its time, on the Notes page, beside its
// row on the Reminders page; the same reminder typed again in the chat is answered as the keys
// answer it, already set, and adds to neither page.
TEST(RemindersOnDesktop, AReminderTypedInTheChatLeavesTheNotesAndRemindersPagesAsOneSaidOnTheKeys)
{
    test::PloxenOnDesktop desktop;
    test::ChatOnDesktop chat(desktop);
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString spoken = QStringLiteral("call the garage");
    const QString typed = QStringLiteral("book the table");
    const auto waitForReminder = [&](const QString& text) {
        std::optional<ReminderEntry> found;
        test::waitUntil([&] { return (found = storedReminder(desktop, text)).has_value(); }, 30s);
        return found;
    };
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("remind me to call the garage tomorrow at 9"))) << desktop.error().toStdString() << log();
    const std::optional<ReminderEntry> saidOnTheKeys = waitForReminder(spoken);
    ASSERT_TRUE(saidOnTheKeys) << log();
    ASSERT_TRUE(chat.open()) << log();
    ASSERT_TRUE(chat.send(QStringLiteral("remind me to book the table tomorrow at 9"))) << log();
    const std::optional<ReminderEntry> typedInTheChat = waitForReminder(typed);
    ASSERT_TRUE(typedInTheChat) << chat.texts().toStdString() << log();

    // The home: each reminder is tied to a note of its own that carries its tag, and the two notes
    // are alike but for the reminder's words.
    QList<QJsonObject> notes;
    const auto noteOf = [&](const ReminderEntry& reminder) -> std::optional<QJsonObject> {
        QTemporaryDir copy;
        if (!copy.isValid() || !desktop.copyHomeTo(copy.path()))
            return std::nullopt;
        notes = test::storedHistoryEntries(copy.path(), QStringLiteral("notes"));
        for (const QJsonObject& note : notes) {
            const std::optional<NoteEntry> kept = NoteEntry::fromJson(note);
            if (kept && reminder.noteId == kept->id && kept->hasReminderTag(reminder.id))
                return note;
        }
        return std::nullopt;
    };
    // A note as kept, the reminder's words left out: its text, drawer and tags. (Where it was made
    // is kept too, and differs: the field the keys were held over, or Ploxen's own chat.)
    const auto alike = [](QJsonObject note, const QString& words) {
        for (const char* key : {"id", "createdAt", "sourceAppBundleId"})
            note.remove(QLatin1String(key));
        const QString text = note.value(QStringLiteral("text")).toString();
        note.insert(QStringLiteral("text"), QString(text).replace(words, QStringLiteral("\u2026"), Qt::CaseInsensitive));
        QJsonArray tags;
        for (const QJsonValue& tag : note.value(QStringLiteral("tags")).toArray())
            tags.append(QJsonObject{{QStringLiteral("type"), tag.toObject().value(QStringLiteral("type"))},
                                    {QStringLiteral("label"), tag.toObject().value(QStringLiteral("label"))}});
        note.insert(QStringLiteral("tags"), tags);
        return QJsonDocument(note).toJson(QJsonDocument::Compact).toStdString();
    };
    std::optional<QJsonObject> spokenNote;
    std::optional<QJsonObject> typedNote;
    ASSERT_TRUE(test::waitUntil([&] { return (spokenNote = noteOf(*saidOnTheKeys)) && (typedNote = noteOf(*typedInTheChat)); }, 20s))
        << "no note of its own tied to each reminder: " << notes.size() << " notes";
    EXPECT_EQ(alike(*spokenNote, spoken), alike(*typedNote, typed));
    EXPECT_EQ(notes.size(), 2);

    // The pages: the Notes page shows each note with its drawer and its reminder's time beside its
    // words, and the Reminders page each reminder with its time, alike for both.
    const QStringList tab{QStringLiteral("page tab"), QStringLiteral("push button")};
    // What the page shows around `words` (the line before and the two after); empty while it does
    // not show them.
    const auto around = [&](const QString& words) {
        const QStringList lines = chat.texts().split(QLatin1Char('\n'));
        const qsizetype at = lines.indexOf(words);
        return at < 1 || at + 2 >= lines.size() ? QStringList() : QStringList{lines[at - 1], lines[at + 1], lines[at + 2]};
    };
    const QString spokenWords = spokenNote->value(QStringLiteral("text")).toString();
    const QString typedWords = typedNote->value(QStringLiteral("text")).toString();
    const auto showsAlike = [&](const QString& page, const QString& first, const QString& second) {
        if (!desktop.clickOwnElement(tab, page, 20s))
            return false;
        return test::waitUntil([&] { return !around(first).isEmpty() && around(first) == around(second); }, 20s);
    };
    EXPECT_TRUE(showsAlike(QStringLiteral("Notes"), spokenWords, typedWords))
        << around(spokenWords).join(u'|').toStdString() << " / " << around(typedWords).join(u'|').toStdString() << "\n" << chat.texts().toStdString();
    EXPECT_TRUE(showsAlike(QStringLiteral("Reminders"), spoken, typed))
        << around(spoken).join(u'|').toStdString() << " / " << around(typed).join(u'|').toStdString() << "\n" << chat.texts().toStdString();

    // The same reminder typed again: already set, as the keys say it, and nothing more kept.
    ASSERT_TRUE(chat.open()) << log();
    ASSERT_TRUE(chat.send(QStringLiteral("remind me to call the garage tomorrow at 9"))) << log();
    EXPECT_TRUE(chat.waitForText(QStringLiteral("Reminder already set for tomorrow at 9:00\u202FAM"))) << chat.texts().toStdString() << log();
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid() && desktop.copyHomeTo(copy.path()));
    EXPECT_EQ(test::storedHistoryEntries(copy.path(), QStringLiteral("reminders")).size(), 2);
    EXPECT_EQ(test::storedHistoryEntries(copy.path(), QStringLiteral("notes")).size(), 2);
    EXPECT_TRUE(showsAlike(QStringLiteral("Notes"), spokenWords, typedWords)) << chat.texts().toStdString();
    EXPECT_EQ(chat.texts().count(spokenWords), 1) << chat.texts().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}
