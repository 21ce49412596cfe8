// Reminders and timers said in German as German speakers say them, read as the AI-command chord
// reads them (through the one command text every detector reads): every padding around every way
// of asking for a reminder around every way of giving the day and the time, and every way of
// starting, stopping, pausing and resuming a timer. What is read is the reminder's words and the
// moment it is due, the countdown's length, the control and its timer; a time that does not read is
// a reminder refused with its reason, never a question for the quick answers.

#include "support/CommandReading.h"
#include "support/EverydayGermanCommands.h"
#include "support/EverydayGermanTimeCommands.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace ploxen;

namespace {

using test::commandReading;
namespace German = EverydayGermanTimeCommands;

// Reads `said` and, when it is not `expected`, keeps it for the failure (the first few in full).
void expectReading(const QString& said, const QString& expected, QStringList& wrong)
{
    const QString read = commandReading(said, DictationJobInputMode::aiCommand);
    if (read != expected)
        wrong << QStringLiteral("\"%1\"\n    read   %2\n    wanted %3").arg(said, read, expected);
}

std::string shown(const QStringList& wrong, int of)
{
    return (QString::number(wrong.size()) + QStringLiteral(" of ") + QString::number(of) + QStringLiteral(" wrong:\n")
            + wrong.mid(0, 40).join(u'\n'))
        .toStdString();
}

}  // namespace

// Said on Wednesday 12 March at 08:00.
TEST(GermanTimeCommands, EveryPaddingOfEveryReminderAtEveryDayAndTimeIsTheReminderAtThatTime)
{
    const QDateTime now = test::commandReadingNow().toDateTime().toLocalTime();
    QStringList wrong;
    int count = 0;
    for (const German::Padding& padding : German::spokenPaddings()) {
        for (const German::ReminderForm& form : German::reminderForms()) {
            if (padding.asks && !form.infinitive)
                continue;
            for (const German::Time& time : German::times()) {
                ++count;
                const QString said =
                    German::padded(padding, German::withTime(form.imperative, time), form.infinitive ? German::withTime(form.infinitive, time) : QString());
                const QDateTime due = time.when.after(now);
                expectReading(said,
                              QStringLiteral("reminder: %1 at %2 (in %3 s)")
                                  .arg(QString::fromUtf8(form.text), due.toString(QStringLiteral("HH:mm")))
                                  .arg(now.secsTo(due)),
                              wrong);
            }
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << shown(wrong, count);
}

// A repeat on a weekday or every day at a time is a series from the first moment it names; a
// repeat no fixed interval keeps, or a time that does not read, is refused with its reason.
TEST(GermanTimeCommands, RepeatsAreSeriesAndTimesThatDoNotReadAreRefused)
{
    const struct {
        const char* said;
        const char* reading;
    } cases[] = {
        {"erinnere mich jeden Montag um acht an die Biotonne", "reminder: die Biotonne at 08:00 (in 432000 s) every 10080 min"},
        {"erinnere mich dienstags um 19 Uhr an den Chor", "reminder: den Chor at 19:00 (in 558000 s) every 10080 min"},
        {"erinnere mich jeden Tag um neun Uhr an die Tabletten", "reminder: die Tabletten at 09:00 (in 3600 s) every 1440 min"},
        {"erinnere mich täglich um halb acht daran, die Blumen zu gießen", "reminder: die Blumen zu gießen at 07:30 (in 84600 s) every 1440 min"},
        {"erinnere mich jeden Abend an das Tagebuch", "reminder: das Tagebuch at 19:00 (in 39600 s) every 1440 min"},
        {"erinnere mich alle zwei Wochen am Freitag um zehn an den Rasen", "reminder: den Rasen at 10:00 (in 180000 s) every 20160 min"},
        {"erinnere mich jeden Freitagabend an den Spieleabend", "reminder: den Spieleabend at 19:00 (in 212400 s) every 10080 min"},
        // Left to the repeating stage as before: one interval from now.
        {"erinnere mich jeden Tag an die Vitamine", "reminder: die Vitamine at 08:00 (in 86400 s) every 1440 min"},
        {"erinnere mich jeden Werktag um sieben an den Bus", "reminder: den Bus, repeat unkept"},
        {"erinnere mich montags und donnerstags an den Sport", "reminder: den Sport, repeat unkept"},
        {"erinnere mich nächste Woche an den Ölwechsel", "reminder: nächste Woche an den Ölwechsel, time unread"},
        {"erinnere mich in drei Tagen an die Rechnung", "reminder: in 3 Tagen an die Rechnung, time unread"},
        {"erinnere mich später daran, die Katze zu füttern", "reminder: später daran die Katze zu füttern, time unread"},
        {"erinnere mich heute früh um sieben an den Bäcker", "reminder: den Bäcker at 07:00, already passed"},
        {"erinnere mich am dreißigsten Februar um neun an die Steuer", "reminder: die Steuer, time unread"},
    };
    const German::Padding paddings[] = {{"bare", "%1"}, {"bitte", "Bitte %1"}, {"äh", "Äh, %1, danke"}};
    QStringList wrong;
    int count = 0;
    for (const German::Padding& padding : paddings) {
        for (const auto& c : cases) {
            ++count;
            expectReading(German::padded(padding, QString::fromUtf8(c.said), QString()), QString::fromUtf8(c.reading), wrong);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << shown(wrong, count);
}

TEST(GermanTimeCommands, EveryPaddingOfEveryTimerCommandReachesTheTimerItNames)
{
    QStringList wrong;
    int count = 0;
    for (const German::Padding& padding : German::spokenPaddings()) {
        for (const German::TimerCommand& command : German::timerCommands()) {
            if (padding.asks && !command.infinitive)
                continue;
            ++count;
            expectReading(German::padded(padding, QString::fromUtf8(command.imperative), QString::fromUtf8(command.infinitive ? command.infinitive : "")),
                          QString::fromUtf8(command.reading), wrong);
        }
    }
    // The questions about a timer, and what the timer's verbs also say of other things: an
    // application is closed with "beende", a question about the time opens as a request does, a
    // note names a time.
    for (const auto& [said, reading] : {std::pair{"Wie lange läuft der Timer noch?", "timer: status"},
                                        std::pair{"Äh, wie viel Zeit ist noch auf dem Countdown?", "timer: status countdown"},
                                        std::pair{"wie lange läuft mein Arbeitstimer schon", "timer: status work timer"},
                                        std::pair{"Beende Spotify", "voice command: close_app"},
                                        std::pair{"Kannst du mir sagen, wie spät es ist?", "answer: clock Current local time"},
                                        std::pair{"Notiz: morgen um acht Uhr kommt der Handwerker", "note: morgen um acht Uhr kommt der Handwerker"}}) {
        ++count;
        expectReading(QString::fromUtf8(said), QString::fromUtf8(reading), wrong);
    }
    EXPECT_TRUE(wrong.isEmpty()) << shown(wrong, count);
}

// A wake-up at a time, however it is asked for ("weck mich ...", "kannst du mich ... wecken?",
// "stell mir einen Wecker für ..."), with every padding, is the reminder at that time, called
// "Wecker" (in English "Alarm"); a bare hour is one of the morning. Said on Wednesday 12 March at
// 08:00.
TEST(GermanTimeCommands, EveryPaddingOfAWakeUpAtATimeIsTheReminderAtThatTime)
{
    const QDateTime now = test::commandReadingNow().toDateTime().toLocalTime();
    QStringList wrong;
    int count = 0;
    for (const German::Padding& padding : German::spokenPaddings()) {
        for (const EverydayGermanCommands::WakeUp& wakeUp : EverydayGermanCommands::wakeUps()) {
            if (padding.asks && !wakeUp.infinitive)
                continue;
            ++count;
            const QDateTime due = wakeUp.when.after(now);
            expectReading(German::padded(padding, QString::fromUtf8(wakeUp.imperative), QString::fromUtf8(wakeUp.infinitive ? wakeUp.infinitive : "")),
                          QStringLiteral("reminder: %1 at %2 (in %3 s)")
                              .arg(QString::fromUtf8(wakeUp.called), due.toString(QStringLiteral("HH:mm")))
                              .arg(now.secsTo(due)),
                          wrong);
        }
    }
    // A length on the alarm clock's noun stays the countdown's; a wake-up with more to say is
    // called by it; an alarm switched off is no wake-up.
    for (const auto& [said, reading] : {std::pair{"Stell den Wecker auf zwanzig Minuten", "countdown: 1200 s"},
                                        std::pair{"Wecker in 20 Minuten", "countdown: 1200 s"},
                                        std::pair{"Weck mich morgen um sieben, ich muss zum Zug", "reminder: ich muss zum Zug at 07:00 (in 82800 s)"},
                                        std::pair{"Stell den Wecker aus", "nothing"}}) {
        ++count;
        expectReading(QString::fromUtf8(said), QString::fromUtf8(reading), wrong);
    }
    EXPECT_TRUE(wrong.isEmpty()) << shown(wrong, count);
}

// A weekday of next week, said before or after "nächste Woche" ("next week"), is that day of the
// week after this one, which on a Wednesday is not the coming Friday; "nächste Woche" alone stays
// a time that does not read.
TEST(GermanTimeCommands, AWeekdayOfNextWeekIsThatDayOfTheWeekAfterThisOne)
{
    const QDateTime now = test::commandReadingNow().toDateTime().toLocalTime();
    const German::Padding paddings[] = {{"bare", "%1"}, {"bitte", "Bitte %1"}, {"äh", "Äh, %1, danke"}};
    QStringList wrong;
    int count = 0;
    for (const German::Padding& padding : paddings) {
        for (const EverydayGermanCommands::NextWeekReminder& reminder : EverydayGermanCommands::nextWeekReminders()) {
            ++count;
            const QDateTime due(EverydayGermanCommands::dayOfNextWeek(now.date(), reminder.weekday), reminder.at);
            expectReading(German::padded(padding, QString::fromUtf8(reminder.said), QString()),
                          QStringLiteral("reminder: %1 at %2 (in %3 s)")
                              .arg(QString::fromUtf8(reminder.text), due.toString(QStringLiteral("HH:mm")))
                              .arg(now.secsTo(due)),
                          wrong);
        }
    }
    ++count;
    expectReading(QStringLiteral("erinnere mich nächste Woche an den Ölwechsel"), QStringLiteral("reminder: nächste Woche an den Ölwechsel, time unread"),
                  wrong);
    EXPECT_TRUE(wrong.isEmpty()) << shown(wrong, count);
}
