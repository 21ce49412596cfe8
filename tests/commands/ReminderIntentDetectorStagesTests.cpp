/*
 * Runs spoken reminder requests in four languages through the detector and compares the wording,
 * due moment and repeat it reads with tables of expected values. detectorIn builds the detector
 * with a fixed clock, locale and zone, so the due moments can be worked out exactly.
 * expectRepeating and expectFollowUps send their tables through parse, while other tests call the
 * detector's static helpers directly to pin down ranges, limits and clean-up. The last test leaves
 * this fixed set-up and checks that the live detector has both the repeating and the follow-up
 * stage.
 */
#include "commands/ReminderIntentDetector.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

#include <ostream>

namespace ploxen {

// Readable failures; internal to this file.
static void PrintTo(const ReminderIntent& intent, std::ostream* os)
{
    *os << '"' << intent.text.toStdString() << "\" at "
        << intent.dueAt.toDateTime().toString(Qt::ISODate).toStdString();
    if (intent.recurrence)
        *os << " every " << intent.recurrence->intervalMinutes() << " min";
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// the type it prints. The range is shown half open, as the phrase holds it: "every 2 hours" in "to
// walk every 2 hours" prints as [8, 21).
static void PrintTo(const ReminderIntentDetector::RecurrencePhrase& phrase, std::ostream* os)
{
    *os << '[' << phrase.start << ", " << phrase.end << ") every " << phrase.recurrence.intervalMinutes() << " min";
}

}  // namespace ploxen

using namespace ploxen;

namespace {

// Named zones instead of the system's keep the expected moments the same on every machine.
// kMorning is built from the Berlin zone and must stay below it, since globals in one source file
// are initialised from top to bottom.
const QTimeZone kReminderIntentDetectorStagesBerlin("Europe/Berlin");
const QTimeZone kReminderIntentDetectorStagesLosAngeles("America/Los_Angeles");

// Eight in the morning in Berlin on an ordinary summer day.
const QDateTime kMorning(QDate(2026, 6, 10), QTime(8, 0), kReminderIntentDetectorStagesBerlin);

Date reminderIntentDetectorStagesAt(const QDateTime& dateTime)
{
    return Date::fromDateTime(dateTime);
}

// The default moment suits most tests; those that pass another `now` to parse can give the
// detector's clock the same one here.
ReminderIntentDetector detectorIn(const QTimeZone& zone, Date now = reminderIntentDetectorStagesAt(kMorning))
{
    ReminderIntentDetector::Operations operations;
    // The clock and the zone are captured by value because the detector is returned and outlives
    // this function's parameters.
    operations.now = [now] { return now; };
    // The locale stays US English for the German, French and Spanish phrases too, so those tests
    // also show that reading them does not depend on the user's locale.
    operations.currentLocale = [] { return QLocale(QLocale::English, QLocale::UnitedStates); };
    operations.currentTimeZone = [zone] { return zone; };
    operations.connectStages();
    return ReminderIntentDetector(operations);
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// MARK: - Repeating reminders

struct RepeatingCase {
    const char* phrase;
    const char* text;
    qint64 intervalMinutes;
};

// Returns void because the ASSERT macros leave the function on failure. They leave only this
// helper, so the first phrase that gives no intent or no repeat also ends the rest of its table;
// SCOPED_TRACE puts that phrase in the failure message.
void expectRepeating(const std::initializer_list<RepeatingCase>& cases)
{
    const ReminderIntentDetector detector = detectorIn(kReminderIntentDetectorStagesBerlin);
    const Date now = reminderIntentDetectorStagesAt(kMorning);
    for (const RepeatingCase& c : cases) {
        SCOPED_TRACE(c.phrase);
        const auto intent = detector.parse(text(c.phrase), now);
        ASSERT_TRUE(intent);
        EXPECT_EQ(intent->text, text(c.text));
        ASSERT_TRUE(intent->recurrence);
        EXPECT_EQ(intent->recurrence->intervalMinutes(), c.intervalMinutes);
        // The first occurrence is one interval away, whatever the clock says.
        EXPECT_EQ(intent->dueAt.secondsSince(now), static_cast<double>(c.intervalMinutes) * 60);
    }
}

TEST(ReminderIntentDetectorStages, ReadsEnglishRepeatingReminders)
{
    // The cue may come before or after the repeat, and the count may be a digit, a word or left
    // out (one). Only the earliest repeat phrase is taken: in "each day to walk every 2 hours"
    // that is "each day", so the interval is 1440 minutes and "every 2 hours" stays in the
    // wording.
    expectRepeating({
        {"Daily reminder to drink water.", "drink water", 1440},
        {"hourly reminder stretch", "stretch", 60},
        {"Remind me daily to take my pills", "take my pills", 1440},
        {"please remind me hourly for that walk", "walk", 60},
        {"Remind me every two hours to stretch", "stretch", 120},
        {"remind me each day to walk every 2 hours", "walk every 2 hours", 1440},
        {"set a recurring reminder every 90 mins to stand up", "stand up", 90},
        {"reminder every 3 days: water the plants", "water the plants", 4320},
        // Without the repeating stage first, the one-shot rule would read "stretch every hour".
        {"remind me to stretch every hour", "stretch", 60},
    });
}

TEST(ReminderIntentDetectorStages, ReadsGermanRepeatingReminders)
{
    // A leading adverb is cue enough without "erinnere mich", and "stuendlich" is read like
    // "stündlich". The connector after the repeat goes, the rest stays: "an die Tabletten" becomes
    // "die Tabletten". Ten days are 10 * 1440 = 14400 minutes.
    expectRepeating({
        {"Täglich an Tabletten denken", "Tabletten denken", 1440},
        {"Stündlich trinken", "trinken", 60},
        {"stuendlich erinnerung daran aufzustehen", "aufzustehen", 60},
        {"Erinnere mich jeden Tag an die Tabletten", "die Tabletten", 1440},
        {"erinnere mich täglich daran die Blumen zu gießen", "die Blumen zu gießen", 1440},
        {"Erinnere mich alle zwei Stunden daran, Wasser zu trinken", "Wasser zu trinken", 120},
        {"Erinnerung alle 3 Std für die Pause", "die Pause", 180},
        {"erinnere dich alle 10 Tage an den Filter", "den Filter", 14400},
    });
}

TEST(ReminderIntentDetectorStages, ReadsFrenchRepeatingReminders)
{
    // A connector goes only as a whole word: "de marcher" becomes "marcher", but "d'arroser" keeps
    // its elided "d'".
    expectRepeating({
        {"Rappel quotidien de marcher", "marcher", 1440},
        {"quotidiennement pour boire", "boire", 1440},
        {"Rappelle-moi tous les dix minutes de bouger", "bouger", 10},
        {"rappelle moi chaque heure de respirer", "respirer", 60},
        {"rappel toutes les 2 heures pour les yeux", "les yeux", 120},
        {"Rappelle-moi quotidien d'arroser", "d'arroser", 1440},
    });
}

TEST(ReminderIntentDetectorStages, ReadsSpanishRepeatingReminders)
{
    // Cues are read with and without their accent, and "cada hora", which names no count, is one
    // hour.
    expectRepeating({
        {"Recordatorio diario para caminar", "caminar", 1440},
        {"diariamente que leas", "leas", 1440},
        {"Recuérdame cada 3 días beber agua", "beber agua", 4320},
        {"recuerdame cada hora estirar", "estirar", 60},
        {"recordatorio cada 15 minutos para respirar", "respirar", 15},
    });
}

TEST(ReminderIntentDetectorStages, RepeatingStageLeavesWhatItCannotRead)
{
    const Date now = reminderIntentDetectorStagesAt(kMorning);
    const char* phrases[] = {
        "remind me every day",                          // no wording
        "remind me every 0 minutes to blink",           // a zero count is no phrase
        "remind me to call the bank",                   // the first cue matched, no phrase
        "daily reminder",                               // adverb without wording
        "remind me every 106751991167301 days to x",    // the interval in seconds would overflow
        "remind me every 99999999999999999999 hours to x",  // a count too long to read is not one
        "call mom every day",                           // no cue
    };
    for (const char* phrase : phrases) {
        SCOPED_TRACE(phrase);
        // parseRecurring is called without parse around it, so the phrase is normalized by hand
        // first. This shows that the stage itself declines, and not that a later rule happened to
        // give no repeat.
        EXPECT_EQ(ReminderIntentDetector::parseRecurring(ReminderIntentDetector::normalize(text(phrase)), now),
                  std::nullopt);
    }

    // The one-shot rules then read it without a repeat.
    const auto oneShot = detectorIn(kReminderIntentDetectorStagesBerlin).parse(QStringLiteral("remind me to call the bank"), now);
    ASSERT_TRUE(oneShot);
    EXPECT_EQ(oneShot->text, QStringLiteral("call the bank"));
    EXPECT_EQ(oneShot->recurrence, std::nullopt);
}

// Series said as people say them, at 08:00 on Wednesday 10 June 2026 in Berlin: the reminder
// repeats every week (or every two, or every day) from the first day and time the words name.
TEST(ReminderIntentDetectorStages, ReadsSeriesOnWeekdaysWeeksAndPartsOfTheDay)
{
    const ReminderIntentDetector detector = detectorIn(kReminderIntentDetectorStagesBerlin);
    const Date now = reminderIntentDetectorStagesAt(kMorning);
    // `day` counts from this Wednesday at 08:00. Tuesday is 6 days on, and "every Wednesday at 9"
    // is still ahead, so 0. "Every day at 8" is exactly now, so it moves to the next day. "Tuesday
    // night at 12" is the midnight that ends Tuesday, Wednesday 00:00; today's has passed, so it
    // falls 7 days later.
    const QDate today = kMorning.date();
    const struct {
        const char* phrase;
        const char* text;
        qint64 intervalMinutes;
        // The first occurrence: days after today and the clock time, or (no time) a whole number of
        // intervals after now.
        int day;
        std::optional<QTime> at;
    } cases[] = {
        {"Remind me every Tuesday at 7 pm to take out the bins", "take out the bins", 10080, 6, QTime(19, 0)},
        {"Every Wednesday at 9, remind me to water the ferns", "water the ferns", 10080, 0, QTime(9, 0)},
        {"each Friday remind me to send my timesheet", "send my timesheet", 10080, 2, QTime(8, 0)},
        {"remind me to call Grandma every Sunday evening", "call Grandma", 10080, 4, QTime(19, 0)},
        {"remind me on Mondays at 8:30 to plan the week", "plan the week", 10080, 5, QTime(8, 30)},
        {"Remind me every other Thursday at 10 am to pay the cleaner", "pay the cleaner", 20160, 1, QTime(10, 0)},
        {"set a reminder every week on Saturday at 11 to ring my sister", "ring my sister", 10080, 3, QTime(11, 0)},
        {"remind me every 2 weeks on Friday to review the budget", "review the budget", 20160, 2, QTime(8, 0)},
        {"Remind me fortnightly on Monday at 9 am to pay the rent", "pay the rent", 20160, 5, QTime(9, 0)},
        // Wednesday at 8 is now: the first one is a week away.
        {"remind me every Wednesday at 8 to weigh myself", "weigh myself", 10080, 7, QTime(8, 0)},
        {"remind me every Tuesday night at 12 to put the bins out", "put the bins out", 10080, 7, QTime(0, 0)},
        {"remind me weekly to back up my laptop", "back up my laptop", 10080, 7, std::nullopt},
        {"Weekly reminder to check the tyre pressure", "check the tyre pressure", 10080, 7, std::nullopt},
        {"remind me every other day to water the cactus", "water the cactus", 2880, 2, std::nullopt},
        // Parts of every day, and a clock time of every day.
        {"remind me every morning to take my vitamins", "take my vitamins", 1440, 0, QTime(9, 0)},
        {"remind me every morning at 7 to stretch", "stretch", 1440, 1, QTime(7, 0)},
        {"Remind me every evening at 10 to lock the back door", "lock the back door", 1440, 0, QTime(22, 0)},
        {"remind me to charge my phone every night", "charge my phone", 1440, 0, QTime(21, 0)},
        {"remind me every day at 8 to feed the cat", "feed the cat", 1440, 1, QTime(8, 0)},
        {"remind me daily at 6 pm to walk the dog", "walk the dog", 1440, 0, QTime(18, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phrase);
        const auto intent = detector.parse(text(c.phrase), now);
        ASSERT_TRUE(intent);
        EXPECT_EQ(intent->text, text(c.text));
        EXPECT_EQ(intent->recurrence, ReminderRecurrence::make(c.intervalMinutes));
        EXPECT_FALSE(intent->isRefused());
        // With a clock time, the moment is built from calendar day and time in Berlin. Without one
        // it is counted in seconds from now: "every other day" gives 2 * 86400 = 172800 s, one
        // whole interval.
        const Date expected = c.at ? reminderIntentDetectorStagesAt(QDateTime(today.addDays(c.day), *c.at, kReminderIntentDetectorStagesBerlin))
                                   : now.addingSeconds(c.day * 86400.0);
        EXPECT_EQ(intent->dueAt, expected) << intent->dueAt.toDateTime().toTimeZone(kReminderIntentDetectorStagesBerlin).toString(Qt::ISODate).toStdString();
    }
}

// A reminder repeats at one fixed interval: weekdays only, two weekdays, a run of days, months and
// years are said to the user instead of set as a one-off reminder called "every ...". The same
// words used as adjectives stay the wording.
TEST(ReminderIntentDetectorStages, RepeatsNoFixedIntervalKeepsAreRefusedAndAdjectivesStayWording)
{
    const ReminderIntentDetector detector = detectorIn(kReminderIntentDetectorStagesBerlin);
    const Date now = reminderIntentDetectorStagesAt(kMorning);
    const struct {
        const char* phrase;
        const char* text;
        // The words of the repeat come back in lower case, "every monday and wednesday", whatever
        // capitals the phrase had; the reminder's own text keeps them, as in "call Dad".
        const char* unkept;
    } refused[] = {
        {"remind me every weekday at 9 to stand up", "stand up", "every weekday"},
        {"Remind me every Monday and Wednesday to go to the gym", "go to the gym", "every monday and wednesday"},
        {"remind me on Tuesdays and Thursdays at 6 pm to go running", "go running", "on tuesdays and thursdays"},
        {"remind me Monday to Friday at 7 to walk the dog", "walk the dog", "monday to friday"},
        {"remind me on weekends to call Dad", "call Dad", "on weekends"},
        {"set a reminder every month to pay the rent", "pay the rent", "every month"},
        {"remind me monthly to read the meter", "read the meter", "monthly"},
        {"remind me every first Monday to file the report", "file the report", "every first monday"},
        {"remind me twice a day to drink water", "drink water", "twice a day"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.phrase);
        const auto intent = detector.parse(text(c.phrase), now);
        ASSERT_TRUE(intent);
        EXPECT_EQ(intent->text, text(c.text));
        // A refused repeat still gives an intent. Its wording is filled in, unkeptRepeat holds the
        // words that could not be kept, and the recurrence is empty, so a caller that looked only
        // at the recurrence would take it for a one-off reminder.
        EXPECT_EQ(intent->unkeptRepeat, text(c.unkept));
        EXPECT_EQ(intent->recurrence, std::nullopt);
    }

    const struct {
        const char* phrase;
        const char* text;
        // In seconds from now. The due time comes from "in an hour" (3600), while "monthly" in
        // "pay the monthly rent" is left in the wording and refuses nothing.
        double delay;
    } oneOff[] = {
        {"remind me in 10 minutes to send the weekly report", "send the weekly report", 600},
        {"remind me to pay the monthly rent in an hour", "pay the monthly rent", 3600},
        {"remind me to fix the nightly build in 5 minutes", "fix the nightly build", 300},
    };
    for (const auto& c : oneOff) {
        SCOPED_TRACE(c.phrase);
        const auto intent = detector.parse(text(c.phrase), now);
        ASSERT_TRUE(intent);
        EXPECT_EQ(intent->text, text(c.text));
        EXPECT_FALSE(intent->isRefused());
        EXPECT_EQ(intent->recurrence, std::nullopt);
        EXPECT_EQ(intent->dueAt.secondsSince(now), c.delay);
    }
}

TEST(ReminderIntentDetectorStages, FirstRecurrencePhraseIsTheEarliestThatFits)
{
    const struct {
        const char* text;
        qsizetype start;
        // One past the last character, so end - start is the phrase's length: "alle 5 min" starts
        // at 2, is 10 characters long and ends at 12. Position decides between two phrases, not
        // their unit or language.
        qsizetype end;
        qint64 minutes;
    } cases[] = {
        {"to walk every 2 hours each day", 8, 21, 120},
        {"each day to walk every 2 hours", 0, 8, 1440},
        {"x alle 5 min und jeden tag", 2, 12, 5},
        {"cada 2 dias", 0, 11, 2880},
        {"chaque jour", 0, 11, 1440},
        {"every 153722867280912930 minutes", 0, 32, 153722867280912930},
        {"every 2562047788015215 hrs", 0, 26, 153722867280912900},
        {"every 106751991167300 days", 0, 26, 153722867280912000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto phrase = ReminderIntentDetector::firstRecurrencePhrase(text(c.text));
        // The three largest counts accepted follow from the 64-bit limit of 9223372036854775807
        // seconds. Divided by 60 that is 153722867280912930 whole minutes; 2562047788015215 hours
        // and 106751991167300 days are the most that stay within it.
        ASSERT_TRUE(phrase);
        EXPECT_EQ(phrase->start, c.start);
        EXPECT_EQ(phrase->end, c.end);
        EXPECT_EQ(phrase->recurrence.intervalMinutes(), c.minutes);
    }

    // One past each limit the interval in seconds no longer fits 64 bits; counts below 1 are no
    // phrase either, and a skipped phrase lets a later one through.
    for (const char* tooLarge : {"every 153722867280912931 minutes", "every 2562047788015216 hours",
                                 "every 106751991167301 days", "every -3 days", "each 0 hours"}) {
        SCOPED_TRACE(tooLarge);
        EXPECT_EQ(ReminderIntentDetector::firstRecurrencePhrase(text(tooLarge)), std::nullopt);
    }
    // A zero count does not end the search: "every 0 days" is passed over and "every 2 days" gives
    // 2 * 1440 = 2880 minutes.
    const auto later = ReminderIntentDetector::firstRecurrencePhrase(QStringLiteral("every 0 days and every 2 days"));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->recurrence.intervalMinutes(), 2880);
}

TEST(ReminderIntentDetectorStages, CleanupRecurringBodyDropsEveryLeadingConnector)
{
    // Punctuation and spaces at both ends go first, then connectors from the front for as long as
    // another word follows. "- to for that call mom!" loses "to", "for" and "that" in turn, while
    // a lone "to" stays as it is.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"  - to for that call mom!  ", "call mom"},
        {"daran an die Tabletten", "die Tabletten"},
        {"für den Anruf", "den Anruf"},
        {"de pour que para leer", "leer"},
        {"tomorrow morning", "tomorrow morning"},  // a connector is a whole word
        {"to", "to"},                              // nothing follows it
        {" ... ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReminderIntentDetector::cleanupRecurringBody(text(c.input)), text(c.expected)) << c.input;
}

// MARK: - Contextual follow-ups

struct FollowUpCase {
    const char* phrase;
    const char* text;
    // A delay after `now` in seconds, or a clock time in the detector's zone on the next day, or
    // (neither) the same clock time one calendar day later.
    std::optional<double> delay;
    // Defaulted so that a row can stop after the delay. A row with {} for the delay and no time
    // here means the same clock time on the next day.
    std::optional<QTime> tomorrowAt = std::nullopt;
};

void expectFollowUps(const std::initializer_list<FollowUpCase>& cases, const QTimeZone& zone = kReminderIntentDetectorStagesBerlin,
                     const QDateTime& nowTime = kMorning)
{
    const Date now = reminderIntentDetectorStagesAt(nowTime);
    const ReminderIntentDetector detector = detectorIn(zone, now);
    // "Tomorrow" is counted from the date in the detector's zone, which may not be Berlin's. 08:00
    // on 10 June in Berlin is 23:00 on 9 June in Los Angeles, so tomorrow there is 10 June.
    const QDateTime local = nowTime.toTimeZone(zone);
    for (const FollowUpCase& c : cases) {
        SCOPED_TRACE(c.phrase);
        const auto intent = detector.parse(text(c.phrase), now);
        ASSERT_TRUE(intent);
        EXPECT_EQ(intent->text, text(c.text));
        EXPECT_EQ(intent->recurrence, std::nullopt);
        Date expected = now;
        // A delay comes before a clock time, so a row should set one of them at most.
        if (c.delay)
            expected = now.addingSeconds(*c.delay);
        else if (c.tomorrowAt)
            expected = reminderIntentDetectorStagesAt(QDateTime(local.date().addDays(1), *c.tomorrowAt, zone));
        else
            expected = reminderIntentDetectorStagesAt(QDateTime(local.date().addDays(1), local.time(), zone));
        EXPECT_EQ(intent->dueAt, expected) << intent->dueAt.toDateTime().toString(Qt::ISODate).toStdString();
    }
}

TEST(ReminderIntentDetectorStages, ReadsEnglishFollowUps)
{
    // "An hour earlier" is taken off a time the wording names: tomorrow at 9 becomes 8:00. Without
    // a named time or day the reminder is due in 300 seconds. The wording is what stands before
    // the first cue, with its capitals kept and a leading filler such as "Okay" or "Hm" dropped.
    expectFollowUps({
        {"Call the plumber tomorrow at 9. Remind me an hour earlier.", "Call the plumber tomorrow at 9", {},
         QTime(8, 0)},
        {"Call the plumber tomorrow at 9:30 pm. Remind me.", "Call the plumber tomorrow at 9:30 pm", {}, QTime(21, 30)},
        {"call mom, remind me", "call mom", 300},
        // The default delay is not a named time, so it is never moved earlier.
        {"call mom, remind me an hour earlier", "call mom", 300},
        {"the report is due tomorrow at 3 pm, remind me one hour earlier", "the report is due tomorrow at 3 pm", {},
         QTime(14, 0)},
        {"Okay, buy milk. Remind me.", "buy milk", 300},
        {"Pick up the parcel tomorrow! Remind me?", "Pick up the parcel tomorrow", {}},
        {"Buy bread. Remind me. Remind me again.", "Buy bread", 300},
        {"Hm, pay rent. Then please remind me", "pay rent", 300},
        // A filler is a whole word: these keep their first letters.
        {"Ohio trip. Remind me.", "Ohio trip", 300},
        {"Okra soup, remind me", "Okra soup", 300},
        {"Alsoran race. Remind me.", "Alsoran race", 300},
    });
}

TEST(ReminderIntentDetectorStages, ReadsGermanFrenchAndSpanishFollowUps)
{
    // "Morgen", "demain" and "mañana" without a clock time mean 08:00 the next day, the same time
    // as now. Words after the cue, such as "daran", "stp" or "por favor", do not reach the
    // wording.
    expectFollowUps({
        {"Den Zahnarzt morgen um 10 anrufen, erinnere mich eine Stunde früher", "Den Zahnarzt morgen um 10 anrufen", {},
         QTime(9, 0)},
        {"Ich muss morgen den Müll rausbringen. Erinnere mich daran.", "Ich muss morgen den Müll rausbringen", {}},
        {"Äh, Steuer machen. Erinnere dich daran!", "Steuer machen", 300},
        {"Morgen um 7:15 Uhr Sport. Erinnere mich.", "Morgen um 7:15 Uhr Sport", {}, QTime(7, 15)},
        {"Acheter du pain demain. Rappelle-moi.", "Acheter du pain demain", {}},
        {"Payer le loyer. Rappelle moi stp", "Payer le loyer", 300},
        {"Comprar flores mañana. Recuérdame.", "Comprar flores mañana", {}},
        {"Llamar a Ana. Recuerdame por favor", "Llamar a Ana", 300},
    });
}

TEST(ReminderIntentDetectorStages, FollowUpTimesAreReadInTheUsersZoneAndCalendar)
{
    // In Los Angeles "tomorrow at 9" is 9 there, not in Berlin.
    expectFollowUps({{"Call the plumber tomorrow at 9. Remind me an hour earlier.", "Call the plumber tomorrow at 9",
                      {}, QTime(8, 0)}},
                    kReminderIntentDetectorStagesLosAngeles);
    // The day before the clocks go forward, "tomorrow" is the same clock time 23 hours later.
    const QDateTime beforeChange(QDate(2026, 3, 28), QTime(12, 0), kReminderIntentDetectorStagesBerlin);
    // Noon on 28 March is 11:00 UTC and noon on 29 March is 10:00 UTC, as Berlin's offset grows
    // from one hour to two. Adding 24 hours instead of a calendar day would give 13:00.
    expectFollowUps({{"Put the clocks forward tomorrow. Remind me.", "Put the clocks forward tomorrow", {}}}, kReminderIntentDetectorStagesBerlin,
                    beforeChange);
    // The detector's own clock stays at the June morning here, so the result has to follow the
    // moment given to parse.
    const auto intent = detectorIn(kReminderIntentDetectorStagesBerlin).parse(QStringLiteral("Clocks tomorrow. Remind me."), reminderIntentDetectorStagesAt(beforeChange));
    ASSERT_TRUE(intent);
    EXPECT_EQ(intent->dueAt.secondsSince(reminderIntentDetectorStagesAt(beforeChange)), 23 * 3600);
}

TEST(ReminderIntentDetectorStages, FollowUpsWithoutCueOrWordingGiveNothing)
{
    const ReminderIntentDetector detector = detectorIn(kReminderIntentDetectorStagesBerlin);
    const char* phrases[] = {
        "Remind me.",                  // no wording before the cue
        "Call mom. Ping me later.",    // no cue at all
        "Call mom. Set reminder.",     // passes the guard, but no sentence is a cue
        "Okay. Remind me!",            // the wording is only a filler
        "... Remind me ...",
        "Erinnere mich",
    };
    for (const char* phrase : phrases) {
        SCOPED_TRACE(phrase);
        // This goes through the whole of parse, so neither the repeating stage nor the one-shot
        // rules may make a reminder of these phrases either.
        EXPECT_EQ(detector.parse(text(phrase), reminderIntentDetectorStagesAt(kMorning)), std::nullopt);
    }
}

TEST(ReminderIntentDetectorStages, ExtractBodyFromCueSegmentTakesTheWordingAroundTheCue)
{
    const struct {
        const char* segment;
        // Empty when the segment gives no wording. Otherwise the wording is what stands before the
        // cue or, with nothing there, what follows it without its connector. It comes back in
        // lower case: "Call mom, remind me" gives "call mom".
        std::optional<const char*> body;
    } cases[] = {
        {"Call mom, remind me", "call mom"},
        {"Wasser kaufen, erinnere mich daran eine Stunde früher", "wasser kaufen"},
        {"set reminder for the dentist", "the dentist"},
        {"Rappel pour le train.", "le train"},
        {"recuérdame que llame", "llame"},
        {"remind me", std::nullopt},
        {"call mom remind me tomorrow", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segment);
        const auto body = ReminderIntentDetector::extractBodyFromCueSegment(text(c.segment));
        if (c.body)
            EXPECT_EQ(body, text(*c.body));
        else
            EXPECT_EQ(body, std::nullopt);
    }
}

TEST(ReminderIntentDetectorStages, TheLiveFormHasBothStages)
{
    // No moment is passed to parse here, so the due time is not fixed and only the repeat is
    // compared.
    const auto repeating = ReminderIntentDetector::shared().parse(QStringLiteral("daily reminder to drink water"));
    ASSERT_TRUE(repeating);
    EXPECT_EQ(repeating->recurrence, ReminderRecurrence::make(1440));

    // A detector built without operations must have the follow-up stage as well, not just the
    // shared one.
    const auto followUp = ReminderIntentDetector().parse(QStringLiteral("Call mom. Remind me."));
    ASSERT_TRUE(followUp);
    EXPECT_EQ(followUp->text, QStringLiteral("Call mom"));
}

}  // namespace
