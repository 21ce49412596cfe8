// Reminders and countdowns asked for plainly on the AI-command chord that cannot be set as said,
// read as the chord reads them and carried out by the time-command coordinator: every padding of a
// reminder with its time and nothing to be reminded of, of one at a time that does not read, and of
// a countdown whose length does not read, in English and in German. Each ends in words that say what
// is missing, nothing is stored or started, and none goes on to a general answer.

#include "notes/timers/RecordingTimersFake.h"
#include "support/CommandReading.h"
#include "support/EverydayRefusedTimeCommands.h"
#include "support/EventLoop.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <iterator>

using namespace ploxen;

namespace {

namespace Refused = EverydayRefusedTimeCommands;
using Disposition = TranscriptionCommandPostRouteDisposition::Kind;

// What the chord does with `said`: the route it takes, and the answer and the calls of the
// coordinator given what the route read.
struct Carried {
    test::CommandRoute route;
    std::optional<TimeCommandOutcome> outcome;
    QStringList calls;
};

Carried carried(const QString& said, Date now = test::commandReadingNow())
{
    Carried c{test::commandRoute(said, DictationJobInputMode::aiCommand, false, now), std::nullopt, {}};
    test::RecordingTimers timers;
    timers.now = now;
    test::VirtualTime time;
    const TranscriptionCommandRoutingSnapshot& s = c.route.snapshot;
    c.outcome = test::finishOn(time, timers.coordinator().executeFirst(s.countdownIntent, s.reminderIntent, s.timerIntent, s.timeCommandRefusal));
    c.calls = timers.calls;
    return c;
}

QString shown(const Carried& c)
{
    return QStringLiteral("%1; route %2, research %3; answer \"%4\" (%5); calls %6")
        .arg(test::commandReading(c.route.request.rawText, DictationJobInputMode::aiCommand))
        .arg(int(c.route.disposition.kind))
        .arg(c.route.snapshot.hasResearchIntent())
        .arg(c.outcome ? c.outcome->finalText : QStringLiteral("none"))
        .arg(c.outcome && c.outcome->presentation.isRefusal() ? QStringLiteral("refused") : QStringLiteral("not refused"))
        .arg(c.calls.join(QLatin1Char(',')));
}

}  // namespace

// Said on the chord: the refusal is the dictation's answer, and no reminder, countdown or work timer
// comes of it; what can be set, or asks something else, is not refused.
TEST(TimeCommandRefusals, EveryPaddingOfAReminderOrCountdownThatCannotBeSetIsRefusedAndSetsNothing)
{
    QStringList wrong;
    const QList<Refused::Said> all =
        Refused::everyPaddedRequest(Refused::englishSpokenPaddings(), EverydayGermanTimeCommands::spokenPaddings());
    for (const Refused::Said& said : all) {
        const Carried c = carried(said.words);
        const bool refused = c.outcome && c.outcome->presentation.isRefusal()
                             && c.outcome->finalText.startsWith(QString::fromUtf8(said.request.refusal));
        const bool storedNothing = c.calls.filter(QRegularExpression(QStringLiteral("^(?:createReminder|startCountdown|startWorkTimer)"))).isEmpty();
        const bool noAnswer = c.route.disposition.kind == Disposition::continueRouting && !c.route.snapshot.hasResearchIntent()
                              && !c.route.snapshot.hasResearchFollowUpIntent();
        if (!refused || !storedNothing || !noAnswer)
            wrong << QStringLiteral("\"%1\": %2").arg(said.words, shown(c));
    }

    // What the refusals leave alone: a reminder with its wording is set, a countdown of a length
    // that reads starts, and a question that opens with "remind me" or names a timer is no time
    // command.
    const struct {
        const char* said;
        const char* call;  // the operation the coordinator runs; none: no time command
    } cases[] = {
        {"remind me tomorrow at 8 to call the bank", "createReminder"},
        {"erinnere mich morgen um acht an den Müll", "createReminder"},
        {"set a timer for five minutes", "startCountdown 300"},
        {"remind me how to make pancakes", nullptr},
        {"set a timer for the pasta", nullptr},
        {"wie lange läuft der Timer noch", "countdownState"},
    };
    for (const auto& c : cases) {
        const Carried run = carried(QString::fromUtf8(c.said));
        const bool refused = run.outcome && run.outcome->presentation.isRefusal();
        const bool ran = c.call ? run.calls.filter(QString::fromUtf8(c.call)).size() == 1 : !run.outcome;
        if (refused || !ran)
            wrong << QStringLiteral("\"%1\": %2").arg(QString::fromUtf8(c.said), shown(run));
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << all.size() + std::size(cases) << " wrong:\n" << wrong.mid(0, 30).join(u'\n').toStdString();
}

// A clock time of today said after it has passed is read, and refused for that reason on the chord,
// in English as in German, with nothing stored: never "I couldn't read the time", never a reminder
// that rings at once or one day later. Said at 08:00.
TEST(TimeCommandRefusals, AClockTimeOfTodayAlreadyPastIsRefusedAsPassedAndSetsNothing)
{
    const struct {
        const char* said;
        const char* refusal;
    } cases[] = {
        {"erinnere mich heute früh um sieben an den Bäcker", "Reminder not set: today at 7:00\u202FAM has already passed."},
        {"Bitte erinnere mich heute Morgen um halb acht an die Tabletten", "Reminder not set: today at 7:30\u202FAM has already passed."},
        {"Kannst du mich heute Morgen um sieben an den Bus erinnern?", "Reminder not set: today at 7:00\u202FAM has already passed."},
        {"remind me today at 7 am to call the bakery", "Reminder not set: today at 7:00\u202FAM has already passed."},
        {"Hey Ploxen, remind me today at 6:45 am to stretch, thanks", "Reminder not set: today at 6:45\u202FAM has already passed."},
    };
    QStringList wrong;
    for (const auto& c : cases) {
        const Carried run = carried(QString::fromUtf8(c.said));
        const bool refused = run.outcome && run.outcome->presentation.isRefusal()
                             && run.outcome->finalText.startsWith(QString::fromUtf8(c.refusal))
                             && run.outcome->finalText.endsWith(QStringLiteral("Say a time still ahead, like \u201Ctomorrow at 9\u201D or \u201Cin 20 minutes\u201D."));
        if (!refused || !run.calls.filter(QStringLiteral("createReminder")).isEmpty())
            wrong << QStringLiteral("\"%1\": %2").arg(QString::fromUtf8(c.said), shown(run));
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// A reminder at an hour of a part of today named ("this morning", "tonight", "heute Nachmittag")
// said once that hour has gone is refused as past, in the words "today at 7" gets, with nothing
// stored, never set for the same hour tomorrow; said an hour before, it is set for that hour today.
TEST(TimeCommandRefusals, AnHourOfAPartOfTodayAlreadyPastIsRefusedAsPassedAndOneStillAheadIsSetToday)
{
    const QList<Refused::SaidPassed> all =
        Refused::everyPaddedPassedToday(Refused::englishSpokenPaddings(), EverydayGermanTimeCommands::spokenPaddings());
    const QDate day = test::commandReadingNow().toDateTime().toLocalTime().date();
    const QString hint = QStringLiteral("Say a time still ahead, like \u201Ctomorrow at 9\u201D or \u201Cin 20 minutes\u201D.");
    QStringList wrong;
    for (const Refused::SaidPassed& said : all) {
        const QDateTime named(day, said.request.named);
        const Carried late = carried(said.words, Date::fromDateTime(QDateTime(day, said.request.saidAt)));
        const QString refusal = QStringLiteral("Reminder not set: %1 has already passed. ").arg(QString::fromUtf8(said.request.passed)) + hint;
        if (!late.outcome || !late.outcome->presentation.isRefusal() || late.outcome->finalText != refusal
            || !late.calls.filter(QStringLiteral("createReminder")).isEmpty())
            wrong << QStringLiteral("\"%1\" late: %2").arg(said.words, shown(late));
        const Carried early = carried(said.words, Date::fromDateTime(named.addSecs(-3600)));
        const std::optional<ReminderIntent>& set = early.route.snapshot.reminderIntent;
        if (!set || set->dueAt.toDateTime().toLocalTime() != named || early.calls.filter(QStringLiteral("createReminder")).size() != 1)
            wrong << QStringLiteral("\"%1\" early: %2").arg(said.words, shown(early));
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << 2 * all.size() << " wrong:\n" << wrong.mid(0, 30).join(u'\n').toStdString();
}
