// Everyday German commands through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h), as a German speaker says them with the AI-command keys held while
// speech plays, and types them into the assistant chat at a person's pace: a note asked for with
// the short imperative ("Merk dir, dass ..."), a message to a name said before the message's noun,
// a wake-up at a time, a weekday of next week, and a clock time of today that has already passed.
// The user's clock stands in the middle of the afternoon (the zone is chosen so, whatever the hour
// of the machine), so nine in the morning has passed and tomorrow's hours have not. Judged by what
// the home keeps on disk, what is typed into the user's field and what Ploxen answers.

#include "records/ReminderEntry.h"
#include "support/AnswersOnDesktop.h"
#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/EverydayGermanCommands.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdlib>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The hour the user's clock shows while the test runs.
constexpr int kAfternoonHour = 15;

class EverydayGermanCommandsOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        zone_ = desktop_.useClockShowing(kAfternoonHour);
        ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    }

    std::string log() const { return desktop_.logText().toStdString(); }

    // The user's date and clock now.
    QDateTime userNow() const { return QDateTime::currentDateTimeUtc().toTimeZone(zone_); }

    // What the home keeps under `key`, as stored now.
    QList<QJsonObject> stored(const QString& key)
    {
        QTemporaryDir copy;
        return copy.isValid() && desktop_.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), key) : QList<QJsonObject>{};
    }

    // The reminder the home keeps called `text`, waited for.
    std::optional<ReminderEntry> reminderCalled(const QString& text)
    {
        std::optional<ReminderEntry> found;
        test::waitUntil(
            [&] {
                for (const QJsonObject& entry : stored(QStringLiteral("reminders"))) {
                    if (std::optional<ReminderEntry> reminder = ReminderEntry::fromJson(entry); reminder && reminder->text == text)
                        found = reminder;
                }
                return found.has_value();
            },
            30s);
        return found;
    }

    // Whether the home keeps a note with `words` in it, waited for.
    bool noteKept(const QString& words)
    {
        return test::waitUntil(
            [&] {
                for (const QJsonObject& note : stored(QStringLiteral("notes"))) {
                    if (note.value(QStringLiteral("text")).toString().contains(words))
                        return true;
                }
                return false;
            },
            30s);
    }

    // `due` on the user's clock, to the second.
    QDateTime onTheUsersClock(Date due) const { return due.toDateTime().toTimeZone(zone_); }

    bool keepsNoReminderCalled(const QString& text)
    {
        for (const QJsonObject& entry : stored(QStringLiteral("reminders"))) {
            if (std::optional<ReminderEntry> reminder = ReminderEntry::fromJson(entry); reminder && reminder->text == text)
                return false;
        }
        return true;
    }

    QTimeZone zone_;
    test::PloxenOnDesktop desktop_;
    test::ChatOnDesktop chat_{desktop_};
};

}  // namespace

// Said with the AI-command keys held: the note of the short imperative, the message composed for
// the name and typed where the user works, the wake-up and the weekday of next week set at the
// moment said, and nine this morning refused as passed, with nothing kept for it.
TEST_F(EverydayGermanCommandsOnDesktop, SaidOnTheAIKeysEachIsTheCommandItNames)
{
    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("Merk dir, dass der Ersatzschlüssel beim Nachbarn liegt")))
        << desktop_.error().toStdString() << log();
    EXPECT_TRUE(noteKept(QStringLiteral("der Ersatzschlüssel beim Nachbarn liegt"))) << test::newestAnswer(desktop_).toStdString() << log();

    const QString message = QStringLiteral("Hallo Anna, ich komme heute etwas später.");
    desktop_.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(message)});
    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("Schreib Anna eine Nachricht, dass ich später komme")))
        << desktop_.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop_.fieldText().contains(QStringLiteral("etwas später")); }, 60s))
        << desktop_.fieldText().toStdString() << log();
    EXPECT_TRUE(desktop_.logText().contains(QStringLiteral("MESSAGE INTENT DETECTED! Recipient: named"))) << log();

    const QDate today = userNow().date();
    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("Weck mich morgen um sechs"))) << desktop_.error().toStdString() << log();
    const std::optional<ReminderEntry> wakeUp = reminderCalled(QStringLiteral("Wecker"));
    ASSERT_TRUE(wakeUp) << test::newestAnswer(desktop_).toStdString() << log();
    EXPECT_EQ(onTheUsersClock(wakeUp->dueAt), QDateTime(today.addDays(1), QTime(6, 0), zone_))
        << onTheUsersClock(wakeUp->dueAt).toString(Qt::ISODateWithMs).toStdString();

    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("Äh, erinnere mich nächste Woche Mittwoch um zehn an den Zahnarzt")))
        << desktop_.error().toStdString() << log();
    const std::optional<ReminderEntry> dentist = reminderCalled(QStringLiteral("den Zahnarzt"));
    ASSERT_TRUE(dentist) << test::newestAnswer(desktop_).toStdString() << log();
    EXPECT_EQ(onTheUsersClock(dentist->dueAt), QDateTime(EverydayGermanCommands::dayOfNextWeek(today, Qt::Wednesday), QTime(10, 0), zone_))
        << onTheUsersClock(dentist->dueAt).toString(Qt::ISODateWithMs).toStdString();

    EXPECT_TRUE(test::sayAndHear(desktop_, QStringLiteral("Erinnere mich heute früh um neun an den Bäcker"),
                                 QStringLiteral("Reminder not set: today at 9:00\u202FAM has already passed.")))
        << test::newestAnswer(desktop_).toStdString() << log();
    EXPECT_TRUE(keepsNoReminderCalled(QStringLiteral("den Bäcker"))) << log();
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("couldn't read the time"))) << log();
    EXPECT_FALSE(desktop_.fieldText().contains(QStringLiteral("Ersatzschlüssel"))) << desktop_.fieldText().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// Typed into the chat: the note of the short imperative is saved, a reminder at a clock time of
// tomorrow is kept due at that minute with the seconds at 0 (not at the seconds it was typed), a
// wake-up asked as a question too, and nine this morning is refused as passed, with nothing kept
// for it. (The typed words keep to letters the desktop's keyboard map has: xdotool types an umlaut
// through a key it maps for a moment, which a loaded machine may read after the map is gone.)
TEST_F(EverydayGermanCommandsOnDesktop, TypedInTheChatEachIsTheCommandItNames)
{
    ASSERT_TRUE(chat_.open());
    ASSERT_TRUE(chat_.send(QStringLiteral("Merk dir, dass die Tonne diesmal erst am Mittwoch geleert wird")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Saved to Notes."))) << chat_.texts().toStdString() << log();
    EXPECT_TRUE(noteKept(QStringLiteral("die Tonne diesmal erst am Mittwoch geleert wird"))) << log();

    const QDate today = userNow().date();
    ASSERT_TRUE(chat_.send(QStringLiteral("Erinnere mich morgen um 17:45 Uhr an den Elternabend")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Reminder set for tomorrow at 5:45\u202FPM"))) << chat_.texts().toStdString() << log();
    const std::optional<ReminderEntry> evening = reminderCalled(QStringLiteral("den Elternabend"));
    ASSERT_TRUE(evening) << chat_.texts().toStdString() << log();
    EXPECT_EQ(onTheUsersClock(evening->dueAt), QDateTime(today.addDays(1), QTime(17, 45), zone_))
        << onTheUsersClock(evening->dueAt).toString(Qt::ISODateWithMs).toStdString();

    ASSERT_TRUE(chat_.send(QStringLiteral("Kannst du mir einen Wecker auf morgen um sieben stellen?")));
    const std::optional<ReminderEntry> wakeUp = reminderCalled(QStringLiteral("Wecker"));
    ASSERT_TRUE(wakeUp) << chat_.texts().toStdString() << log();
    EXPECT_EQ(onTheUsersClock(wakeUp->dueAt), QDateTime(today.addDays(1), QTime(7, 0), zone_))
        << onTheUsersClock(wakeUp->dueAt).toString(Qt::ISODateWithMs).toStdString();

    ASSERT_TRUE(chat_.send(QStringLiteral("Erinnere mich heute Morgen um neun an die Apotheke")));
    ASSERT_TRUE(chat_.waitForText(QStringLiteral("Reminder not set: today at 9:00\u202FAM has already passed.")))
        << chat_.texts().toStdString() << log();
    EXPECT_FALSE(chat_.texts().contains(QStringLiteral("couldn't read the time"))) << chat_.texts().toStdString();
    EXPECT_TRUE(keepsNoReminderCalled(QStringLiteral("die Apotheke"))) << log();
    ASSERT_TRUE(desktop_.stopPloxen());
}
