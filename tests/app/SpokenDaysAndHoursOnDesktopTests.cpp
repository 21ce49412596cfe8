// Days and hours said as people say them, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h), with the keys held while speech plays: a reminder at an hour of a
// part of today already gone ("at seven this morning", "heute Nachmittag um zwei") is refused in
// the words "today at 7" gets and none is kept, one still ahead is kept for today; a dictated day
// or hour taken back after the sentence went on past it is typed where it was said, a day of
// twenty or more said in two words as one ordinal, and History keeps what was heard. The user's
// clock stands in the middle of the afternoon (the zone is chosen so, whatever the hour of the
// machine). Judged by what the home keeps on disk, what is typed into the user's field and what
// Ploxen answers.

#include "records/ReminderEntry.h"
#include "support/AnswersOnDesktop.h"
#include "support/EventLoop.h"
#include "support/EverydaySpokenLists.h"
#include "support/EverydaySpokenValues.h"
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

class SpokenDaysAndHoursOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        zone_ = desktop_.useClockShowing(kAfternoonHour);
        ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    }

    std::string log() const { return desktop_.logText().toStdString(); }

    QList<QJsonObject> stored(const QString& key)
    {
        QTemporaryDir copy;
        return copy.isValid() && desktop_.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), key) : QList<QJsonObject>{};
    }

    std::optional<ReminderEntry> keptReminder(const QString& text)
    {
        for (const QJsonObject& entry : stored(QStringLiteral("reminders"))) {
            if (std::optional<ReminderEntry> reminder = ReminderEntry::fromJson(entry); reminder && reminder->text == text)
                return reminder;
        }
        return std::nullopt;
    }

    QTimeZone zone_;
    test::PloxenOnDesktop desktop_;
};

}  // namespace

// On the AI-command keys: seven this morning and two this afternoon are refused as passed with
// nothing kept, never kept for tomorrow; eight this evening is kept for today at 20:00.
TEST_F(SpokenDaysAndHoursOnDesktop, AnHourOfAPartOfTodayAlreadyGoneIsRefusedAndOneAheadIsKeptForToday)
{
    const struct {
        const char* said;
        const char* text;
        const char* refusal;  // none: kept at `at` today
        QTime at;
    } reminders[] = {
        {"Remind me at seven this morning to ring the garage", "ring the garage", "Reminder not set: today at 7:00\u202FAM has already passed.", {}},
        {"Erinnere mich heute Nachmittag um zwei an den Elternabend", "den Elternabend",
         "Reminder not set: today at 2:00\u202FPM has already passed.", {}},
        {"Remind me at eight this evening to lock the shed", "lock the shed", nullptr, QTime(20, 0)},
    };
    for (const auto& reminder : reminders) {
        const QString said = QString::fromUtf8(reminder.said);
        const QString text = QString::fromUtf8(reminder.text);
        if (reminder.refusal) {
            EXPECT_TRUE(test::sayAndHear(desktop_, said, QString::fromUtf8(reminder.refusal))) << test::newestAnswer(desktop_).toStdString() << log();
            EXPECT_FALSE(keptReminder(text)) << reminder.said;
            continue;
        }
        ASSERT_TRUE(desktop_.sayAsAiCommand(said)) << desktop_.error().toStdString() << log();
        std::optional<ReminderEntry> kept;
        ASSERT_TRUE(test::waitUntil([&] { return (kept = keptReminder(text)).has_value(); }, 30s)) << test::newestAnswer(desktop_).toStdString() << log();
        const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(zone_).date();
        EXPECT_EQ(kept->dueAt.toDateTime().toTimeZone(zone_), QDateTime(today, reminder.at, zone_)) << reminder.said;
    }
    ASSERT_TRUE(desktop_.stopPloxen());
}

// Dictated with the trigger key alone: a day, a clock time and an English day taken back after
// the sentence went on are typed where they were said with the words between kept, a day of
// twenty or more in two words as one ordinal; History keeps what was heard where a symbol was
// typed for a word ("Euro").
TEST_F(SpokenDaysAndHoursOnDesktop, ACorrectedDayOrHourIsTypedWhereItWasSaidAndHistoryKeepsWhatWasHeard)
{
    const QList<EverydaySpokenValues::Dictation> between = EverydaySpokenValues::correctedAfterWordsBetween();
    const QList<EverydaySpokenValues::Dictation> ordinals = EverydaySpokenValues::correctedCompoundOrdinals();
    const QList<EverydaySpokenLists::Dictation> inText = EverydaySpokenLists::ordinalWordsInText();
    QList<std::pair<QString, QString>> dictations{
        {QString::fromUtf8(between[0].said), QString::fromUtf8(between[0].typed)},
        {QString::fromUtf8(between[4].said), QString::fromUtf8(between[4].typed)},
        {QString::fromUtf8(between[5].said), QString::fromUtf8(between[5].typed)},
        {QString::fromUtf8(ordinals[0].said), QString::fromUtf8(ordinals[0].typed)},
    };
    for (const EverydaySpokenLists::Dictation& dictation : inText) {
        if (QString::fromUtf8(dictation.said).contains(QLatin1String("twenty second of March")))
            dictations.append({QString::fromUtf8(dictation.said), QString::fromUtf8(dictation.typed)});
    }
    ASSERT_EQ(dictations.size(), 5);
    const auto finishedCycles = [&] { return desktop_.logText().count(QStringLiteral("Cycle finished outcome=")); };
    for (const auto& [said, typed] : dictations) {
        ASSERT_TRUE(desktop_.clearField()) << desktop_.error().toStdString();
        const qsizetype before = finishedCycles();
        ASSERT_TRUE(desktop_.sayAsDictation(said)) << desktop_.error().toStdString() << log();
        EXPECT_TRUE(test::waitUntil([&] { return desktop_.fieldText() == typed; }, 30s))
            << "said: " << said.toStdString() << "\ntyped: " << desktop_.fieldText().toStdString() << "\n" << log();
        ASSERT_TRUE(test::waitUntil([&] { return finishedCycles() > before; }, 60s)) << log();
    }

    const QString heard = QStringLiteral("Das Ticket kostet fünfundzwanzig Euro");
    ASSERT_TRUE(desktop_.clearField()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.sayAsDictation(heard)) << desktop_.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.fieldText().contains(QStringLiteral("Ticket kostet")); }, 30s)) << log();
    QJsonObject newest;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QList<QJsonObject> history = stored(QStringLiteral("history"));
            newest = history.isEmpty() ? QJsonObject() : history.first();
            return newest.value(QStringLiteral("text")).toString().contains(QStringLiteral("Ticket kostet"));
        },
        30s));
    EXPECT_EQ(newest.value(QStringLiteral("rawText")).toString(), heard) << "typed: " << desktop_.fieldText().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}
