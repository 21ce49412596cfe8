#include "commands/ReminderIntentDetector.h"

#include "platform/Regex.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

using namespace ploxen;

namespace {

const QTimeZone kReminderIntentDetectorBerlin("Europe/Berlin");
const QTimeZone kReminderIntentDetectorLosAngeles("America/Los_Angeles");

// Noon in Berlin on an ordinary summer day.
const QDateTime kNoon(QDate(2026, 6, 10), QTime(12, 0), kReminderIntentDetectorBerlin);

Date reminderIntentDetectorAt(const QDateTime& dateTime)
{
    return Date::fromDateTime(dateTime);
}

ReminderIntentDetector::Operations fixedOperations(const QTimeZone& zone = kReminderIntentDetectorBerlin, Date now = reminderIntentDetectorAt(kNoon))
{
    ReminderIntentDetector::Operations operations;
    operations.now = [now] { return now; };
    operations.currentLocale = [] { return QLocale(QLocale::English, QLocale::UnitedStates); };
    operations.currentTimeZone = [zone] { return zone; };
    return operations;
}

struct ReminderCase {
    const char* phrase;
    const char* text;
    // Either a delay after `now` in seconds or a clock time in Berlin on the next day.
    std::optional<double> delay;
    std::optional<QTime> tomorrowAt = std::nullopt;
};

void expectReminder(const ReminderIntentDetector& detector, const ReminderCase& c)
{
    SCOPED_TRACE(c.phrase);
    const Date now = reminderIntentDetectorAt(kNoon);
    const auto intent = detector.parse(QString::fromUtf8(c.phrase), now);
    ASSERT_TRUE(intent);
    EXPECT_EQ(intent->text, QString::fromUtf8(c.text));
    EXPECT_FALSE(intent->recurrence);
    if (c.delay)
        EXPECT_EQ(intent->dueAt.secondsSince(now), *c.delay);
    else
        EXPECT_EQ(intent->dueAt, reminderIntentDetectorAt(QDateTime(kNoon.date().addDays(1), *c.tomorrowAt, kReminderIntentDetectorBerlin)))
            << intent->dueAt.toDateTime().toString(Qt::ISODate).toStdString();
}

// A one-off reminder said at `now`: its wording, and either a delay after `now` in seconds or a day
// after `now`'s in Berlin (0: the same day) and the clock time there.
struct OneOffCase {
    const char* phrase;
    const char* text;
    std::optional<double> delay;
    int day = 0;
    QTime at {};
};

void expectOneOff(const ReminderIntentDetector& detector, Date now, const OneOffCase& c)
{
    SCOPED_TRACE(c.phrase);
    const auto intent = detector.parse(QString::fromUtf8(c.phrase), now);
    ASSERT_TRUE(intent);
    EXPECT_FALSE(intent->isRefused()) << intent->unreadTime.value_or(QString()).toStdString();
    EXPECT_FALSE(intent->recurrence);
    EXPECT_EQ(intent->text, QString::fromUtf8(c.text));
    const QDate today = now.toDateTime().toTimeZone(kReminderIntentDetectorBerlin).date();
    const Date expected = c.delay ? now.addingSeconds(*c.delay)
                                  : reminderIntentDetectorAt(QDateTime(today.addDays(c.day), c.at, kReminderIntentDetectorBerlin));
    EXPECT_EQ(intent->dueAt, expected) << intent->dueAt.toDateTime().toTimeZone(kReminderIntentDetectorBerlin).toString(Qt::ISODate).toStdString();
}

RegexMatch matchOf(const QString& text)
{
    // Group 1 is the whole text, group 2 never takes part.
    static const Regex pattern(QStringLiteral("^(.*)(\\x{1}x)?$"));
    return *pattern.firstMatch(text);
}

}  // namespace

TEST(ReminderIntentDetector, NormalizeFoldsPunctuationSpacesCaseAndNumberWords)
{
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"  Remind me in ten minutes, to stretch!  ", "remind me in 10 minutes to stretch "},
        {"Wake me at 7:45 am.", "wake me at 7:45 am "},
        {"Note: call at 12:30; then?! rest", "note call at 12:30 then rest"},
        {"time:5 and 5: and 5::30", "time 5 and 5 and 5 30"},
        {"Line one\n\n\tline   two", "line 1 line 2"},
        {"Fünf Äpfel und eine Birne, funf Eier", "5 äpfel und 1 birne 5 eier"},
        {"une heure, un jour, six ans, dix", "1 heure 1 jour 6 ans 10"},
        {"DOS tacos y UNA cerveza", "2 tacos y 1 cerveza"},
        // Only whole words: no digits appear inside longer words.
        {"someone tenfold unerwartete Einsicht dosis", "someone tenfold unerwartete einsicht dosis"},
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReminderIntentDetector::normalize(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(ReminderIntentDetector, CleanupStripsEdgePunctuationHyphensAndSpaces)
{
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"  - stretch. ", "stretch"},
        {"...call mom!?", "call mom"},
        {"\n:; take-out , ", "take-out"},
        {"-!-", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReminderIntentDetector::cleanup(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(ReminderIntentDetector, ReadIntAcceptsOnlyASignAndDigitsThatFit)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const struct {
        const char* text;
        std::optional<qint64> expected;
    } cases[] = {
        {"42", 42},
        {"007", 7},
        {"+7", 7},
        {"-7", -7},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"4a", std::nullopt},
        {" 4", std::nullopt},
        {"\u0663", std::nullopt},  // an Arabic-Indic digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReminderIntentDetector::readInt(matchOf(QString::fromUtf8(c.text)), 1), c.expected) << c.text;

    const RegexMatch match = matchOf(QStringLiteral("12"));
    EXPECT_EQ(ReminderIntentDetector::readInt(match, 2), std::nullopt) << "group that did not take part";
    EXPECT_EQ(ReminderIntentDetector::readInt(match, 3), std::nullopt) << "group the pattern lacks";
    EXPECT_EQ(ReminderIntentDetector::readInt(match, -1), std::nullopt);
}

TEST(ReminderIntentDetector, ReadsEnglishReminders)
{
    const ReminderIntentDetector detector(fixedOperations());
    const ReminderCase cases[] = {
        {"Remind me in 10 minutes to stretch.", "stretch", 600},
        {"remind me in ten minutes to stretch", "stretch", 600},
        {"Set a reminder in 2 hours to call the bank", "call the bank", 7200},
        {"add a reminder in 45 seconds flip the pancake", "flip the pancake", 45},
        {"create reminder to back up the laptop", "back up the laptop", 300},
        {"remind me in 1 hr check the oven", "check the oven", 3600},
        {"remind me to water the plants in 30 secs", "water the plants", 30},
        {"Reminder for dentist in 2 hrs!", "dentist", 7200},
        {"reminder for dentist", "dentist", 300},
        {"Reminder to pay rent.", "pay rent", 300},
        {"Remind me to Call the Plumber", "Call the Plumber", 300},
        {"remember to buy milk", "buy milk", 300},
        {"remind me tomorrow at 7 pm to call mom", "call mom", std::nullopt, QTime(19, 0)},
        {"remind me tomorrow at 12 am to call mom", "call mom", std::nullopt, QTime(0, 0)},
        {"remind me tomorrow at 12 pm to call mom", "call mom", std::nullopt, QTime(12, 0)},
        {"remind me tomorrow at 25 to call mom", "call mom", std::nullopt, QTime(23, 0)},
        {"remind me tomorrow at 13 pm to call mom", "call mom", std::nullopt, QTime(13, 0)},
        {"Remind me tomorrow at 7:45 am to leave.", "leave", std::nullopt, QTime(7, 45)},
        {"remind me tomorrow at 9:75 to leave", "leave", std::nullopt, QTime(9, 59)},
    };
    for (const auto& c : cases)
        expectReminder(detector, c);
}

TEST(ReminderIntentDetector, ReadsGermanReminders)
{
    const ReminderIntentDetector detector(fixedOperations());
    const ReminderCase cases[] = {
        {"erinnere mich an den Termin in 2 stunden", "den Termin", 7200},
        {"Erinnere mich an den Termin in 1 Stunde", "den Termin", 3600},
        {"erinnere mich an den Tee in 3 min", "den Tee", 180},
        {"erinnere mich an die Wäsche", "die Wäsche", 300},
        {"Erinnerung an Geburtstag von Oma", "Geburtstag von Oma", 300},
        {"erinnere mich daran den Müll rauszubringen", "den Müll rauszubringen", 300},
        {"Erinnere dich an das Meeting", "das Meeting", 300},
        {"erinnere mich in 5 minuten daran den Ofen auszuschalten", "den Ofen auszuschalten", 300},
        {"erinnere mich in 30 Sekunden Tee", "Tee", 30},
        {"Stell eine Erinnerung in 10 Minuten für den Anruf", "den Anruf", 600},
        {"setze eine Erinnerung daran den Ofen auszuschalten", "den Ofen auszuschalten", 300},
        {"erstelle Erinnerung fur Zahnarzt", "Zahnarzt", 300},
        {"erinnere mich morgen um 8 uhr daran zu gehen", "zu gehen", std::nullopt, QTime(8, 0)},
        {"Erinnere mich morgen um 8:15 Uhr daran, zu gehen.", "zu gehen", std::nullopt, QTime(8, 15)},
    };
    for (const auto& c : cases)
        expectReminder(detector, c);
}

TEST(ReminderIntentDetector, ReadsFrenchReminders)
{
    const ReminderIntentDetector detector(fixedOperations());
    const ReminderCase cases[] = {
        {"rappelle-moi dans une heure de sortir", "sortir", 3600},
        {"Rappelle moi dans 20 minutes d'appeler Paul", "d'appeler Paul", 1200},
        {"rappelle-moi dans 90 secondes de tourner la crêpe", "tourner la crêpe", 90},
        {"rappelle-moi de sortir aujourd'hui", "sortir", 5400},
        {"rappelle-moi de sortir demain", "sortir", 86400},
        {"rappelle-moi de sortir demain à 8h", "sortir", std::nullopt, QTime(8, 0)},
        {"Rappelle-moi d'arroser demain a 9:30", "d'arroser", std::nullopt, QTime(9, 30)},
        {"rappellemoi de sortir le chien", "sortir le chien", 300},
        {"Rappel pour le dentiste.", "le dentiste", 300},
    };
    for (const auto& c : cases)
        expectReminder(detector, c);
}

TEST(ReminderIntentDetector, ReadsSpanishReminders)
{
    const ReminderIntentDetector detector(fixedOperations());
    const ReminderCase cases[] = {
        {"recuérdame en 5 minutos que apague el horno", "apague el horno", 300},
        {"Recuérdame en dos horas llamar a Ana", "llamar a Ana", 7200},
        {"recuerdame en 1 segundo parpadear", "parpadear", 1},
        {"recuérdame comprar pan hoy", "comprar pan", 5400},
        {"recuérdame comprar pan mañana", "comprar pan", 86400},
        {"recuerdame comprar pan manana", "comprar pan", 86400},
        {"recuérdame comprar pan mañana a las 8", "comprar pan", std::nullopt, QTime(8, 0)},
        {"Recuérdame que llame a mamá.", "llame a mamá", 300},
        {"recordatorio para la cita", "la cita", 300},
    };
    for (const auto& c : cases)
        expectReminder(detector, c);
}

TEST(ReminderIntentDetector, TextsThatAreNoReminderGiveNothing)
{
    const ReminderIntentDetector detector(fixedOperations());
    const char* phrases[] = {
        "",
        " \n\t ",
        "remind me in 2 hours",
        "what is the weather like in Paris",
        "reminders are useful",
        // A delay with nothing to be reminded of is no wording for the bare rule either.
        "set a reminder in 2 hours",
        "setze eine Erinnerung in 10 Minuten",
        // Wording that is nothing but punctuation.
        "reminder for -!",
        // A count too long for a 64-bit integer, and digits of another script.
        "remind me in 99999999999999999999 minutes to stretch",
        "remind me in \u0663 minutes to stretch",
    };
    for (const char* phrase : phrases)
        EXPECT_EQ(detector.parse(QString::fromUtf8(phrase), reminderIntentDetectorAt(kNoon)), std::nullopt) << phrase;
}

TEST(ReminderIntentDetector, KeepsAFractionalNowInRelativeDelays)
{
    const ReminderIntentDetector detector(fixedOperations());
    const Date now(800'000'000.375);
    const auto intent = detector.parse(QStringLiteral("remind me in 3 hours to stretch"), now);
    ASSERT_TRUE(intent);
    EXPECT_EQ(intent->dueAt.secondsSinceReferenceDate(), 800'010'800.375);
}

TEST(ReminderIntentDetector, TomorrowIsTheNextDayOfTheUsersCalendar)
{
    const struct {
        const char* name;
        QTimeZone zone;
        QDateTime now;
        int hour;
        int minute;
        std::optional<QString> ampm;
        QDateTime expected;
    } cases[] = {
        // The clocks go forward overnight: the next day is 23 hours long, not 86400 s.
        {"spring forward", kReminderIntentDetectorBerlin, QDateTime(QDate(2026, 3, 28), QTime(12, 0), kReminderIntentDetectorBerlin), 7, 0, QStringLiteral("pm"),
         QDateTime(QDate(2026, 3, 29), QTime(19, 0), kReminderIntentDetectorBerlin)},
        {"fall back", kReminderIntentDetectorBerlin, QDateTime(QDate(2026, 10, 24), QTime(22, 30), kReminderIntentDetectorBerlin), 8, 30, std::nullopt,
         QDateTime(QDate(2026, 10, 25), QTime(8, 30), kReminderIntentDetectorBerlin)},
        // Late evening in Los Angeles is already the next day in UTC; tomorrow is still local.
        {"west of UTC", kReminderIntentDetectorLosAngeles, QDateTime(QDate(2026, 6, 10), QTime(20, 0), kReminderIntentDetectorLosAngeles), 7, 0,
         QStringLiteral("am"), QDateTime(QDate(2026, 6, 11), QTime(7, 0), kReminderIntentDetectorLosAngeles)},
        {"end of year", kReminderIntentDetectorBerlin, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), kReminderIntentDetectorBerlin), 12, 0,
         QStringLiteral("am"), QDateTime(QDate(2027, 1, 1), QTime(0, 0), kReminderIntentDetectorBerlin)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReminderIntentDetector detector(fixedOperations(c.zone));
        const QLocale locale(QLocale::German, QLocale::Germany);
        const Date due = detector.tomorrowDate(c.hour, c.minute, c.ampm, reminderIntentDetectorAt(c.now), locale);
        EXPECT_EQ(due, reminderIntentDetectorAt(c.expected)) << due.toDateTime().toString(Qt::ISODate).toStdString();
    }

    // The same through `parse`, whose result depends on the injected time zone.
    const ReminderIntentDetector detector(fixedOperations(kReminderIntentDetectorLosAngeles));
    const auto intent = detector.parse(QStringLiteral("remind me tomorrow at 7 am to run"),
                                       reminderIntentDetectorAt(QDateTime(QDate(2026, 6, 10), QTime(20, 0), kReminderIntentDetectorLosAngeles)));
    ASSERT_TRUE(intent);
    EXPECT_EQ(intent->dueAt, reminderIntentDetectorAt(QDateTime(QDate(2026, 6, 11), QTime(7, 0), kReminderIntentDetectorLosAngeles)));
}

TEST(ReminderIntentDetector, NextCalendarDayKeepsTheClockTimeAcrossAChangeOfOffset)
{
    const Date now = reminderIntentDetectorAt(QDateTime(QDate(2026, 3, 28), QTime(12, 0), kReminderIntentDetectorBerlin)).addingSeconds(0.25);
    const Date next = ReminderIntentDetector::nextCalendarDay(now, QLocale::c(), kReminderIntentDetectorBerlin);
    EXPECT_EQ(next.secondsSince(now), 23 * 3600.0);
    EXPECT_EQ(ReminderIntentDetector::nextCalendarDay(Date(std::numeric_limits<double>::quiet_NaN()), QLocale::c(), kReminderIntentDetectorBerlin).isFinite(), false);
}

TEST(ReminderIntentDetector, StagesRunInOrderAroundTheOneShotRules)
{
    const Date now = reminderIntentDetectorAt(kNoon);
    struct Calls {
        std::vector<QString> recurring;
        std::vector<QStringList> contextual;
    } calls;
    const ReminderIntent repeating{QStringLiteral("drink water"), now.addingSeconds(3600), ReminderRecurrence::make(60)};
    const ReminderIntent contextual{QStringLiteral("Call mom"), now.addingSeconds(300), std::nullopt};

    auto operations = fixedOperations();
    operations.parseRecurring = [&](const QString& normalized, Date given) -> std::optional<ReminderIntent> {
        EXPECT_EQ(given, now);
        calls.recurring.push_back(normalized);
        if (normalized.contains(QStringLiteral("hourly")))
            return repeating;
        return std::nullopt;
    };
    operations.parseContextualFollowUp = [&](const QString& original, const QString& normalized, Date given,
                                             const QLocale& locale) -> std::optional<ReminderIntent> {
        EXPECT_EQ(given, now);
        calls.contextual.push_back({original, normalized, locale.name()});
        return contextual;
    };
    const ReminderIntentDetector detector(operations);

    // The repeating stage comes first, even for text a one-shot rule would read.
    EXPECT_EQ(detector.parse(QStringLiteral("Remind me to drink water hourly"), now), repeating);
    EXPECT_EQ(calls.recurring, std::vector<QString>{QStringLiteral("remind me to drink water hourly")});
    EXPECT_TRUE(calls.contextual.empty());

    // A one-shot rule wins over the contextual stage.
    const auto oneShot = detector.parse(QStringLiteral("remind me to stretch"), now);
    ASSERT_TRUE(oneShot);
    EXPECT_EQ(oneShot->text, QStringLiteral("stretch"));
    EXPECT_TRUE(calls.contextual.empty());

    // Only when no rule reads the text does the contextual stage get it, untouched and normalised.
    const QLocale french(QLocale::French, QLocale::France);
    EXPECT_EQ(detector.parse(QStringLiteral("Call mom. Remind me!"), now, french), contextual);
    ASSERT_EQ(calls.contextual.size(), 1u);
    EXPECT_EQ(calls.contextual[0],
              (QStringList{QStringLiteral("Call mom. Remind me!"), QStringLiteral("call mom remind me "),
                           QStringLiteral("fr_FR")}));

    // Blank text reaches no stage.
    calls = {};
    EXPECT_EQ(detector.parse(QStringLiteral(" \n "), now), std::nullopt);
    EXPECT_TRUE(calls.recurring.empty());
    EXPECT_TRUE(calls.contextual.empty());
}

TEST(ReminderIntentDetector, DefaultsToTheOperationsNowAndTheLiveFormWorks)
{
    const Date now(812'345'678);
    const ReminderIntentDetector detector(fixedOperations(kReminderIntentDetectorBerlin, now));
    const auto intent = detector.parse(QStringLiteral("remind me in 10 minutes to stretch"));
    ASSERT_TRUE(intent);
    EXPECT_EQ(intent->dueAt, now.addingSeconds(600));

    // The live form reads the real clock and accepts what the rules do.
    const Date before = Date::fromDateTime(QDateTime::currentDateTimeUtc());
    const auto live = ReminderIntentDetector::shared().parse(QStringLiteral("remember to buy milk"));
    const Date after = Date::fromDateTime(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->text, QStringLiteral("buy milk"));
    EXPECT_GE(live->dueAt, before.addingSeconds(300));
    EXPECT_LE(live->dueAt, after.addingSeconds(300));
}

// Clock times, days, parts of a day and spoken lengths, wherever the user puts them, at noon on
// Wednesday 10 June 2026 in Berlin. The time leaves the wording.
TEST(ReminderIntentDetector, ReadsClockTimesDaysAndSpokenLengths)
{
    const ReminderIntentDetector detector(fixedOperations());
    const Date now = reminderIntentDetectorAt(kNoon);
    const OneOffCase cases[] = {
        {"remind me to call the bank at 5 pm", "call the bank", {}, 0, QTime(17, 0)},
        {"Remind me at 11:45 am to call the bank.", "call the bank", {}, 1, QTime(11, 45)},
        {"remind me at 17:30 to pick up the kids", "pick up the kids", {}, 0, QTime(17, 30)},
        // A bare hour is the next one still ahead: 9 in the morning has passed, 9 at night has not.
        {"remind me at 9 to water the garden", "water the garden", {}, 0, QTime(21, 0)},
        {"Remind me at noon to eat lunch", "eat lunch", {}, 1, QTime(12, 0)},
        {"set a reminder at midnight to lock the door", "lock the door", {}, 1, QTime(0, 0)},
        {"remind me at twelve thirty to join the standup", "join the standup", {}, 0, QTime(12, 30)},
        {"remind me at half past six to leave", "leave", {}, 0, QTime(18, 30)},
        {"remind me at quarter to five to start the call", "start the call", {}, 0, QTime(16, 45)},
        {"remind me to buy flowers at 7 in the evening", "buy flowers", {}, 0, QTime(19, 0)},
        {"remind me to text Sam tonight at 8", "text Sam", {}, 0, QTime(20, 0)},
        {"Remind me this evening to call grandma", "call grandma", {}, 0, QTime(19, 0)},
        // Days: the coming one, never today; without a clock time, the time of day of now.
        {"Remind me on Thursday to renew the parking permit", "renew the parking permit", {}, 1, QTime(12, 0)},
        {"remind me on Wednesday at 8 am to take out the trash", "take out the trash", {}, 7, QTime(8, 0)},
        {"Could you remind me to send the invoice on Friday afternoon?", "send the invoice", {}, 2, QTime(15, 0)},
        {"remind me tomorrow at 8 to call the garage", "call the garage", {}, 1, QTime(8, 0)},
        {"set a reminder for tomorrow morning to pack my bag", "pack my bag", {}, 1, QTime(9, 0)},
        {"remind me tomorrow afternoon to book the flights", "book the flights", {}, 1, QTime(15, 0)},
        {"reminder to pay rent tomorrow evening", "pay rent", {}, 1, QTime(19, 0)},
        {"reminder to pay rent tomorrow", "pay rent", {}, 1, QTime(12, 0)},
        {"remind me the day after tomorrow to return the library books", "return the library books", {}, 2, QTime(12, 0)},
        // Spoken lengths, before or after the cue.
        {"In forty-five minutes remind me to check the bread", "check the bread", 2700},
        {"remind me in an hour to stretch", "stretch", 3600},
        {"remind me in half an hour to move the car", "move the car", 1800},
        {"remind me in 2 hours and 15 minutes to take the cake out", "take the cake out", 8100},
        {"Remind me in one and a half hours to switch off the oven", "switch off the oven", 5400},
        {"remind me to call back in an hour and a half", "call back", 5400},
        {"remind me to flip the steaks in twenty seconds", "flip the steaks", 20},
        // A word of the day inside the wording is no time.
        {"remind me to do my morning run", "do my morning run", 300},
        // A day's possessive is part of the wording, not its time.
        {"remind me in 5 minutes to ask about Friday’s appointment", "ask about Friday’s appointment", 300},
        {"remind me in 10 minutes to print tomorrow's agenda", "print tomorrow's agenda", 600},
        {"remind me at 3 pm to send today's numbers", "send today's numbers", {}, 0, QTime(15, 0)},
    };
    for (const auto& c : cases)
        expectOneOff(detector, now, c);
}

// A clock time of today said after it has passed, at 21:17: the moment it names, read in full and
// left to the one who sets it to refuse, never a time that "could not be read"; one still ahead
// today, or one of no named day, is the next such moment as before.
TEST(ReminderIntentDetector, AClockTimeOfTodayAlreadyPastIsTheMomentItNames)
{
    const Date now = reminderIntentDetectorAt(QDateTime(kNoon.date(), QTime(21, 17), kReminderIntentDetectorBerlin));
    const ReminderIntentDetector detector(fixedOperations(kReminderIntentDetectorBerlin, now));
    const OneOffCase cases[] = {
        {"remind me at 9 tonight to call mom", "call mom", {}, 0, QTime(21, 0)},
        {"Remind me tonight at 8 to take out the bins.", "take out the bins", {}, 0, QTime(20, 0)},
        {"remind me today at 6 pm to water the plants", "water the plants", {}, 0, QTime(18, 0)},
        {"Erinnere mich heute Abend um acht an die Wäsche", "die Wäsche", {}, 0, QTime(20, 0)},
        {"erinnere mich heute um 15 Uhr an den Rückruf", "den Rückruf", {}, 0, QTime(15, 0)},
        {"Bitte erinnere mich heute früh um sieben an den Bäcker", "den Bäcker", {}, 0, QTime(7, 0)},
        {"erinnere mich heute Abend um zehn an das Licht", "das Licht", {}, 0, QTime(22, 0)},
        {"remind me at 9 to lock up", "lock up", {}, 1, QTime(9, 0)},
    };
    for (const auto& c : cases)
        expectOneOff(detector, now, c);
}

TEST(ReminderIntentDetector, ADailySeriesAtAClockTimeStartsAtThatTime)
{
    auto operations = fixedOperations();
    operations.connectStages();
    const ReminderIntentDetector detector(operations);
    const Date now = reminderIntentDetectorAt(kNoon);
    const struct {
        const char* phrase;
        const char* text;
        int day;
        QTime at;
    } cases[] = {
        {"remind me every day at 9 am to take my vitamins", "take my vitamins", 1, QTime(9, 0)},
        {"Remind me to water the plants every day at 6 pm.", "water the plants", 0, QTime(18, 0)},
        {"set a reminder every day at 17:30 to walk the dog", "walk the dog", 0, QTime(17, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phrase);
        const auto intent = detector.parse(QString::fromUtf8(c.phrase), now);
        ASSERT_TRUE(intent);
        EXPECT_EQ(intent->text, QString::fromUtf8(c.text));
        EXPECT_EQ(intent->recurrence, ReminderRecurrence::make(1440));
        EXPECT_EQ(intent->dueAt, reminderIntentDetectorAt(QDateTime(kNoon.date().addDays(c.day), c.at, kReminderIntentDetectorBerlin)));
    }
    // An hourly series keeps its first moment one interval ahead.
    const auto hourly = detector.parse(QStringLiteral("remind me every 2 hours to stretch"), now);
    ASSERT_TRUE(hourly);
    EXPECT_EQ(hourly->dueAt.secondsSince(now), 7200);
}

TEST(ReminderIntentDetector, APlainReminderWithATimeThatDoesNotReadSaysSo)
{
    const ReminderIntentDetector detector(fixedOperations());
    const Date now = reminderIntentDetectorAt(kNoon);
    const struct {
        const char* phrase;
        const char* unread;
    } cases[] = {
        {"remind me to call the bank at 25", "at 25"},
        {"remind me next week to renew my passport", "next week"},
        // The 1st reads as a date now; no month has a 32nd.
        {"remind me to pay the rent on the 32nd", "on the 32nd"},
        {"remind me at lunchtime to call the vet", "at lunchtime"},
        {"remind me in a few days to water the cactus", "in a few days"},
        {"remind me at 9:75 to leave", "at 9:75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phrase);
        const auto intent = detector.parse(QString::fromUtf8(c.phrase), now);
        ASSERT_TRUE(intent);
        EXPECT_EQ(intent->unreadTime, QString::fromUtf8(c.unread));
    }
    // A sentence that asks for no reminder stays none, whatever time it names.
    EXPECT_EQ(detector.parse(QStringLiteral("what time is it at 5 pm in Tokyo"), now), std::nullopt);
}

// Twelve o'clock and the hours around it, at 09:00 on Wednesday 10 June 2026 in Berlin: "quarter
// to 1" is 12:45 (the hour before one is twelve, not zero), "12 am" and "12 midnight" are the
// midnight ahead, "12 noon" and "12 pm" noon, and the small hours of a night come after its midnight.
TEST(ReminderIntentDetector, ReadsTwelveOClockAndTheHoursAroundIt)
{
    const QDateTime nine(QDate(2026, 6, 10), QTime(9, 0), kReminderIntentDetectorBerlin);
    const Date now = reminderIntentDetectorAt(nine);
    const ReminderIntentDetector detector(fixedOperations(kReminderIntentDetectorBerlin, now));
    const OneOffCase cases[] = {
        {"remind me at quarter to 1 to call the vet", "call the vet", {}, 0, QTime(12, 45)},
        {"Remind me at ten to one to book the table", "book the table", {}, 0, QTime(12, 50)},
        {"remind me at quarter to 1 in the morning to check the oven", "check the oven", {}, 1, QTime(0, 45)},
        {"remind me at quarter to 12 to leave for lunch", "leave for lunch", {}, 0, QTime(11, 45)},
        {"remind me at quarter past 12 to eat", "eat", {}, 0, QTime(12, 15)},
        {"remind me at 12 am to take my pill", "take my pill", {}, 1, QTime(0, 0)},
        {"Remind me at 12:30 am to turn off the router", "turn off the router", {}, 1, QTime(0, 30)},
        {"remind me at half past 12 at night to check on the baby", "check on the baby", {}, 1, QTime(0, 30)},
        {"Remind me tonight at 12 to lock up", "lock up", {}, 1, QTime(0, 0)},
        {"remind me at 1 am to move the car", "move the car", {}, 1, QTime(1, 0)},
        {"remind me at 12 pm to call the office", "call the office", {}, 0, QTime(12, 0)},
        {"Remind me at 12 noon to water the tomatoes", "water the tomatoes", {}, 0, QTime(12, 0)},
        {"remind me tomorrow at twelve noon to pick up the keys", "pick up the keys", {}, 1, QTime(12, 0)},
        {"set a reminder at 12 midnight to start the download", "start the download", {}, 1, QTime(0, 0)},
        {"remind me at twelve o'clock midnight to wish Sam happy birthday", "wish Sam happy birthday", {}, 1, QTime(0, 0)},
    };
    for (const auto& c : cases)
        expectOneOff(detector, now, c);
}

// A time the speaker corrected is the corrected one, with the am or pm of the first when the
// correction names none, and the wording keeps neither the old time nor the marker.
TEST(ReminderIntentDetector, ACorrectedTimeIsTheOneSet)
{
    const ReminderIntentDetector detector(fixedOperations());
    const Date now = reminderIntentDetectorAt(kNoon);
    const OneOffCase cases[] = {
        {"remind me to call Mom at 6, no, make that 7", "call Mom", {}, 0, QTime(19, 0)},
        {"Remind me at 2, sorry, half past 2 to call the bank", "call the bank", {}, 0, QTime(14, 30)},
        {"remind me at 5 actually 6 to feed the cat", "feed the cat", {}, 0, QTime(18, 0)},
        {"remind me at 5 pm, no, 6 to water the plants", "water the plants", {}, 0, QTime(18, 0)},
        {"Remind me at 9 am, I mean 10, to ring the dentist", "ring the dentist", {}, 1, QTime(10, 0)},
        {"remind me at 4, wait, 5 to leave for the station", "leave for the station", {}, 0, QTime(17, 0)},
        {"set a reminder for 8, oops, 8:30 to take my tablets", "take my tablets", {}, 0, QTime(20, 30)},
        {"remind me at 5, no, 6, no, 7 to lock up", "lock up", {}, 0, QTime(19, 0)},
        {"remind me at 3 pm or rather quarter past 3 to join the call", "join the call", {}, 0, QTime(15, 15)},
        {"remind me in 10 minutes, no, 15 to take the pizza out", "take the pizza out", 900},
        {"remind me in twenty minutes, sorry, half an hour to move the car", "move the car", 1800},
        {"remind me in 10, make it 20 minutes to check the rice", "check the rice", 1200},
        {"remind me tomorrow, no, on Friday to pay the rent", "pay the rent", {}, 2, QTime(12, 0)},
        {"Remind me on Monday, wait, Tuesday at 8 am to call the garage", "call the garage", {}, 6, QTime(8, 0)},
        // A marker that corrects no time is the wording's.
        {"remind me at 6 no matter what to call Dad", "no matter what to call Dad", {}, 0, QTime(18, 0)},
    };
    for (const auto& c : cases)
        expectOneOff(detector, now, c);
}
