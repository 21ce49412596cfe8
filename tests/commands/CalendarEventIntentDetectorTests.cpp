// Calendar events asked for as people ask: every padding a request is said with, around every way
// of asking for an event, around every way of saying when, each with the event's own words. The
// event starts at the time said, in the user's zone, and is called by the user's words without
// the time, in their letter case, with single blanks.

#include "commands/CalendarEventIntentDetector.h"

#include "commands/ReminderIntentDetector.h"

#include "support/EverydayCalendarQuestions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace ploxen;

namespace {

const QTimeZone kBerlin(QByteArrayLiteral("Europe/Berlin"));

Date local(const QTimeZone& zone, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(2027, month, day), QTime(hour, minute), zone));
}

// Wednesday 6 January 2027, 10:20 in Berlin.
const Date kNow = local(kBerlin, 1, 6, 10, 20);

std::string shown(const std::optional<Date>& date, const QTimeZone& zone)
{
    return date ? date->toDateTime().toTimeZone(zone).toString(Qt::ISODate).toStdString() : std::string("(none)");
}

QString filled(const char* pattern, const QString& first, const QString& second = QString())
{
    return QString::fromUtf8(pattern).replace(QStringLiteral("{e}"), first).replace(QStringLiteral("{t}"), second);
}

}  // namespace

TEST(CalendarEventIntentDetector, EveryPaddingAroundEveryRequestAndTimeGivesTheEventAtTheTimeSaid)
{
    const char* paddings[] = {
        "{e}", "please {e}", "Please {e}.", "can you {e}", "could you please {e}?", "hey Ploxen, {e}", "um, {e}",
        "{e} please", "{e}, thanks", "would you {e} for me", "I'd like you to {e}", "okay so {e}",
    };
    const char* requests[] = {
        "add {e} {t} to my calendar",       "add {e} to my calendar {t}",        "put {e} in my calendar {t}",
        "put {e} on the calendar {t}",      "schedule {e} {t}",                  "create a calendar event {e} {t}",
        "create calendar task {e} {t}",     "add to my calendar: {e} {t}",       "create an event for {e} {t}",
        "add {e} to my work calendar {t}",  "pencil in {e} {t}",                 "schedule {e} in my calendar {t}",
        "add a calendar entry {e} {t}",     "new event: {e} {t}",
    };
    const struct {
        const char* words;
        QString title;
    } events[] = {
        {"lunch with Anna", QStringLiteral("lunch with Anna")},
        {"dentist appointment", QStringLiteral("dentist appointment")},
        {"Team sync with the Berlin office", QStringLiteral("Team sync with the Berlin office")},
        {"a call with Bob", QStringLiteral("call with Bob")},
        {"pick up Max from football", QStringLiteral("pick up Max from football")},
        {"Grandma's birthday dinner", QStringLiteral("Grandma's birthday dinner")},
    };
    const struct {
        const char* words;
        Date start;
    } times[] = {
        {"tomorrow at noon", local(kBerlin, 1, 7, 12, 0)},
        {"at 12:00 tomorrow", local(kBerlin, 1, 7, 12, 0)},
        {"on Friday at 3 pm", local(kBerlin, 1, 8, 15, 0)},
        {"next Monday at 9", local(kBerlin, 1, 11, 9, 0)},
        {"in 2 hours", local(kBerlin, 1, 6, 12, 20)},
        {"tonight at 8", local(kBerlin, 1, 6, 20, 0)},
        {"tomorrow morning", local(kBerlin, 1, 7, 9, 0)},
        {"on Friday at 3", local(kBerlin, 1, 8, 15, 0)},
        {"this Saturday at 10:30 am", local(kBerlin, 1, 9, 10, 30)},
        {"at 4:45 pm", local(kBerlin, 1, 6, 16, 45)},
        {"in half an hour", local(kBerlin, 1, 6, 10, 50)},
        {"at half past 7 tomorrow evening", local(kBerlin, 1, 7, 19, 30)},
        {"on Thursday at 2:30 in the afternoon", local(kBerlin, 1, 7, 14, 30)},
        {"at noon on Monday", local(kBerlin, 1, 11, 12, 0)},
        {"the day after tomorrow at eleven", local(kBerlin, 1, 8, 11, 0)},
    };
    int index = 0;
    int wrong = 0;
    for (const char* padding : paddings) {
        for (const char* request : requests) {
            for (const auto& time : times) {
                const auto& event = events[index++ % std::size(events)];
                const QString text = filled(padding, filled(request, QString::fromUtf8(event.words), QString::fromUtf8(time.words)));
                const std::optional<CalendarEventIntent> read = CalendarEventIntentDetector::parse(text, kNow, kBerlin);
                const bool right = read && read->title == event.title && read->start == time.start && !read->unreadTime
                                   && !read->durationMinutes;
                if (!right && ++wrong <= 40)
                    ADD_FAILURE() << text.toStdString() << "\n  title: " << (read ? read->title.toStdString() : "(no event)")
                                  << "\n  start: " << shown(read ? read->start : std::nullopt, kBerlin)
                                  << " expected " << shown(time.start, kBerlin)
                                  << (read && read->unreadTime ? "\n  unread: " + read->unreadTime->toStdString() : std::string());
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << index;
}

// A request that names the calendar and says when is a calendar event, whatever it calls the
// entry ("I need a reminder in my calendar: ...", "put a reminder in my calendar for ...", "...,
// can you put a reminder in my calendar"), however it is padded: titled by the event's own words,
// never by the asking, at the time said; its words are the event's, the asking left out.
TEST(CalendarEventIntentDetector, ARequestForAReminderInTheCalendarIsTheEventItNames)
{
    const QDateTime now = kNow.toDateTime();
    QStringList wrong;
    const QList<EverydayCalendarQuestions::PaddedEventRequest> requests = EverydayCalendarQuestions::paddedReminderEventRequests();
    for (const EverydayCalendarQuestions::PaddedEventRequest& asked : requests) {
        const std::optional<CalendarEventIntent> read = CalendarEventIntentDetector::parse(asked.wording.text, kNow, kBerlin);
        const QDateTime at = asked.request.when.after(now, kBerlin);
        const QString title = QString::fromUtf8(asked.request.title);
        if (!read || read->title.compare(title, Qt::CaseInsensitive) != 0 || read->start != Date::fromDateTime(at) || read->unreadTime)
            wrong << QStringLiteral("%1 at %2: ").arg(read ? read->title : QStringLiteral("(no event)"),
                                                      QString::fromStdString(shown(read ? read->start : std::nullopt, kBerlin)))
                         + asked.wording.told();
        else if (read->words.contains(QStringLiteral("reminder"), Qt::CaseInsensitive) || read->words.contains(QStringLiteral("calendar"), Qt::CaseInsensitive)
                 || read->words.contains(QStringLiteral("diary"), Qt::CaseInsensitive))
            wrong << QStringLiteral("the asking in its words \"%1\": ").arg(read->words) + asked.wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << requests.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
    // Naming the calendar asks for no event where nothing is to go in it, nor without a verb where
    // no time is said; a reminder asked for with no calendar named is a reminder.
    for (const char* other : {"I need a reminder in my calendar", "in my calendar, what do I have on Friday", "how do I add an event to my calendar",
                              "calendar: what's on tomorrow", "remind me to check my calendar tomorrow", "note in my diary: felt much better today",
                              "my calendar: what have I got on Friday", "event on my calendar, is there one tomorrow at 9",
                              "remind me to pay the council tax on the 28th at 9 am", "reminder to take the bins out tomorrow at 7 am",
                              "reminder for the piano lesson on Thursday at 4 pm", "set a reminder for the optician on Monday at 11 am",
                              // Questions about an entry already there, however it is named.
                              "what time is the dentist appointment in my diary on Friday", "when's my physio appointment in the calendar",
                              "is the vet appointment in my diary on Friday at 9:30 am", "any dentist appointment in my calendar tomorrow at 9",
                              "which school meeting in my calendar is on Thursday at 6 pm", "next dentist appointment in my calendar on Friday at 3",
                              "how long is the team meeting in my calendar on Monday at 10 am", "did the plumber appointment in my diary move to Friday at 8",
                              // An entry already there spoken of or changed, or named with more than a time after it.
                              "cancel the piano lesson in my diary on Thursday at 4 pm", "move the vet visit in my calendar to Friday at 9",
                              "the school play in my diary is on Friday at 6 pm", "the boiler service in my calendar, is it on Tuesday at 10",
                              "remind me of the vet visit in my diary on Friday at 9", "Mia's lesson in my calendar got moved to Friday at 5"})
        EXPECT_FALSE(CalendarEventIntentDetector::parse(QString::fromUtf8(other), kNow, kBerlin)) << other;
}

TEST(CalendarEventIntentDetector, TheTimeIsReadInTheUsersZone)
{
    const QTimeZone tokyo(QByteArrayLiteral("Asia/Tokyo"));
    const QTimeZone newYork(QByteArrayLiteral("America/New_York"));
    for (const QTimeZone& zone : {kBerlin, tokyo, newYork}) {
        SCOPED_TRACE(zone.id().toStdString());
        // The same moment everywhere; the day and the noon are the user's own.
        const Date now = Date::fromDateTime(QDateTime(QDate(2027, 1, 6), QTime(9, 20), Qt::UTC));
        const QDate today = now.toDateTime().toTimeZone(zone).date();
        const auto read = CalendarEventIntentDetector::parse(QStringLiteral("add lunch with Anna tomorrow at noon to my calendar"), now, zone);
        ASSERT_TRUE(read);
        EXPECT_EQ(shown(read->start, zone), shown(Date::fromDateTime(QDateTime(today.addDays(1), QTime(12, 0), zone)), zone));
    }
}

TEST(CalendarEventIntentDetector, TheRequestsOwnWordsLengthsAndUnreadTimes)
{
    const struct {
        const char* text;
        std::optional<QString> title;
        std::optional<Date> start = std::nullopt;
        std::optional<qint64> minutes = std::nullopt;
        std::optional<QString> unread = std::nullopt;
        QString words = QString();
    } cases[] = {
        // As first reported: the clock time said, and one blank where "tomorrow" was.
        {"create calendar task lunch with Anna tomorrow at 12:00", QStringLiteral("lunch with Anna"), local(kBerlin, 1, 7, 12, 0), std::nullopt,
         std::nullopt, QStringLiteral("lunch with Anna tomorrow at 12:00")},
        {"add lunch with Anna tomorrow at noon to my calendar", QStringLiteral("lunch with Anna"), local(kBerlin, 1, 7, 12, 0), std::nullopt,
         std::nullopt, QStringLiteral("lunch with Anna tomorrow at noon")},
        // The request forms of old: a day alone keeps the time of now, "today" is in 90 minutes.
        {"create calendar task standup tomorrow for 30 minutes", QStringLiteral("standup"), local(kBerlin, 1, 7, 10, 20), 30},
        {"calendar task: review in 2 hours", QStringLiteral("review"), local(kBerlin, 1, 6, 12, 20)},
        {"create calendar task today", QStringLiteral("today"), local(kBerlin, 1, 6, 11, 50)},
        {"Create Calendar Task Dentist", QStringLiteral("Dentist")},
        {"schedule a call with Bob on Friday at 3 pm for an hour", QStringLiteral("call with Bob"), local(kBerlin, 1, 8, 15, 0), 60},
        {"create an event called \"Budget review\" on Monday at 10", QStringLiteral("Budget review"), local(kBerlin, 1, 11, 10, 0)},
        {"set up a meeting with the landlord tomorrow afternoon", QStringLiteral("meeting with the landlord"), local(kBerlin, 1, 7, 15, 0)},
        // An appointment made or a meeting booked is one to keep; a diary is a calendar to put it
        // in; the event may come first and the request for "it" after it.
        {"make an appointment with the dentist for Friday at 3", QStringLiteral("appointment with the dentist"), local(kBerlin, 1, 8, 15, 0)},
        {"book a call with Bob for Friday at 3", QStringLiteral("call with Bob"), local(kBerlin, 1, 8, 15, 0)},
        {"set a meeting with Bob for Friday at 3 pm", QStringLiteral("meeting with Bob"), local(kBerlin, 1, 8, 15, 0)},
        {"arrange a meeting with the landlord tomorrow afternoon", QStringLiteral("meeting with the landlord"), local(kBerlin, 1, 7, 15, 0)},
        {"save lunch with Anna tomorrow at noon in my calendar", QStringLiteral("lunch with Anna"), local(kBerlin, 1, 7, 12, 0)},
        {"pop lunch with Anna in my diary tomorrow at noon", QStringLiteral("lunch with Anna"), local(kBerlin, 1, 7, 12, 0)},
        {"schedule me a haircut for Saturday morning", QStringLiteral("haircut"), local(kBerlin, 1, 9, 9, 0)},
        {"I've got a dentist appointment on Friday at 3, can you add it to my calendar", QStringLiteral("dentist appointment"),
         local(kBerlin, 1, 8, 15, 0)},
        {"my dentist appointment is on Friday at 3, put it in my calendar", QStringLiteral("my dentist appointment"), local(kBerlin, 1, 8, 15, 0)},
        {"we have a team dinner on Thursday at 7 pm, add it to the calendar please", QStringLiteral("team dinner"), local(kBerlin, 1, 7, 19, 0)},
        // A time that does not read makes no event at some other time.
        {"add the dentist to my calendar next week", QString(), std::nullopt, std::nullopt, QStringLiteral("next week")},
        {"schedule lunch at 25", QString(), std::nullopt, std::nullopt, QStringLiteral("at 25")},
        {"schedule lunch with Anna tonight at 8", QStringLiteral("lunch with Anna"), local(kBerlin, 1, 6, 20, 0)},
        // A count no calendar could hold is no time and no length: the defaults hold.
        {"create calendar task launch in 99999999999999999999 hours for 9223372036854775807 hours", QStringLiteral("launch")},
        // No event is asked for.
        {"create calendar task", std::nullopt},
        {"add to my calendar", std::nullopt},
        {"put it in my calendar", std::nullopt},
        {"what's on my calendar tomorrow", std::nullopt},
        {"is my calendar free on Friday at 3", std::nullopt},
        {"schedule a reminder to call mom at 5", std::nullopt},
        {"schedule an email to Bob for tomorrow at 9", std::nullopt},
        {"remind me to add the dentist to my calendar", std::nullopt},
        {"add milk to my shopping list", std::nullopt},
        {"add task call the dentist", std::nullopt},
        // A schedule asked about, a booking that is no appointment, a journal, a call made now.
        {"schedule of the world cup", std::nullopt},
        {"schedule for next week", std::nullopt},
        {"schedule looks busy today", std::nullopt},
        {"book a table for two tomorrow at 8", std::nullopt},
        {"book a flight to Berlin", std::nullopt},
        {"write in my diary today was great", std::nullopt},
        {"make a call to Bob", std::nullopt},
        {"add it to my calendar", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<CalendarEventIntent> read = CalendarEventIntentDetector::parse(QString::fromUtf8(c.text), kNow, kBerlin);
        ASSERT_EQ(read.has_value(), c.title.has_value()) << (read ? read->title.toStdString() : "");
        if (!read)
            continue;
        if (!c.unread) {
            EXPECT_EQ(read->title, *c.title);
        }
        EXPECT_EQ(shown(read->start, kBerlin), shown(c.start, kBerlin));
        EXPECT_EQ(read->durationMinutes, c.minutes);
        EXPECT_EQ(read->unreadTime, c.unread);
        if (!c.words.isEmpty()) {
            EXPECT_EQ(read->words, c.words);
        }
    }
}

// Days said by their number or by name and clock times said in words, asked for as an event or as
// a reminder: both read the same moment from the same words.
TEST(CalendarEventIntentDetector, DatesNamedDaysAndSpokenClockTimesReadAsTheRemindersReadThem)
{
    ReminderIntentDetector::Operations operations;
    operations.now = [] { return kNow; };
    operations.currentLocale = [] { return QLocale(QLocale::English, QLocale::UnitedKingdom); };
    operations.currentTimeZone = [] { return kBerlin; };
    operations.connectStages();
    const ReminderIntentDetector reminders(operations);

    const char* paddings[] = {"{e}", "please {e}", "can you {e}?", "hey Ploxen, {e}", "{e}, thanks"};
    const char* events[] = {"add {e} to my calendar {t}", "schedule {e} {t}", "put {e} in my diary {t}",
                            "create a calendar event {e} {t}", "add {e} {t} to the calendar"};
    const char* asReminders[] = {"remind me to {e} {t}", "set a reminder to {e} {t}", "remind me {t} to {e}"};
    const char* words[] = {"lunch with Anna", "pick up the keys", "call the dentist"};
    const struct {
        const char* words;
        Date start;
    } times[] = {
        // Wednesday 6 January 2027, 10:20: the 5th of this month is past, the next is February's.
        {"on the 5th at 3 pm", local(kBerlin, 2, 5, 15, 0)},
        {"on the 8th at 10 am", local(kBerlin, 1, 8, 10, 0)},
        {"on the twenty-first at half past two", local(kBerlin, 1, 21, 14, 30)},
        {"at noon on the 15th", local(kBerlin, 1, 15, 12, 0)},
        {"on January 12th at 9", local(kBerlin, 1, 12, 9, 0)},
        {"on January 5th at noon", Date::fromDateTime(QDateTime(QDate(2028, 1, 5), QTime(12, 0), kBerlin))},
        {"on the 3rd of February at 4 pm", local(kBerlin, 2, 3, 16, 0)},
        {"on Friday the 8th at 2", local(kBerlin, 1, 8, 14, 0)},
        {"next Tuesday at three thirty", local(kBerlin, 1, 12, 15, 30)},
        {"this Friday at quarter to nine", local(kBerlin, 1, 8, 8, 45)},
        {"the day after tomorrow at noon", local(kBerlin, 1, 8, 12, 0)},
        {"tomorrow at 3 in the afternoon", local(kBerlin, 1, 7, 15, 0)},
        {"at half past two tomorrow", local(kBerlin, 1, 7, 14, 30)},
        {"on Monday at 5", local(kBerlin, 1, 11, 17, 0)},
        {"at eleven thirty on Thursday", local(kBerlin, 1, 7, 11, 30)},
    };
    int index = 0;
    int wrong = 0;
    const auto report = [&wrong](const QString& text, const std::optional<QString>& read, const std::optional<Date>& at, Date expected) {
        if (++wrong <= 40)
            ADD_FAILURE() << text.toStdString() << "\n  read: " << (read ? read->toStdString() : "(nothing)") << "\n  at: " << shown(at, kBerlin)
                          << " expected " << shown(expected, kBerlin);
    };
    for (const auto& time : times) {
        for (const char* padding : paddings) {
            for (const char* request : events) {
                const QString said = QString::fromUtf8(words[index++ % std::size(words)]);
                const QString text = filled(padding, filled(request, said, QString::fromUtf8(time.words)));
                const std::optional<CalendarEventIntent> read = CalendarEventIntentDetector::parse(text, kNow, kBerlin);
                if (!read || read->title != said || read->start != time.start || read->unreadTime)
                    report(text, read ? std::optional(read->title) : std::nullopt, read ? read->start : std::nullopt, time.start);
            }
        }
        for (const char* request : asReminders) {
            const QString said = QString::fromUtf8(words[index++ % std::size(words)]);
            const QString text = filled(request, said, QString::fromUtf8(time.words));
            const std::optional<ReminderIntent> read = reminders.parse(text, kNow);
            if (!read || read->text.compare(said, Qt::CaseInsensitive) != 0 || read->dueAt != time.start || read->unreadTime)
                report(text, read ? std::optional(read->text) : std::nullopt, read ? std::optional(read->dueAt) : std::nullopt, time.start);
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << index;
}

TEST(CalendarEventIntentDetector, ADateNoCalendarHasIsNotReadAsAnotherDay)
{
    const struct {
        const char* text;
        const char* unread;
    } cases[] = {
        {"add the dentist to my calendar on February 30th", "on february 30th"},
        {"schedule lunch with Anna on April 31st at noon", "on april 31st"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<CalendarEventIntent> read = CalendarEventIntentDetector::parse(QString::fromUtf8(c.text), kNow, kBerlin);
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->start);
        EXPECT_EQ(read->unreadTime, QString::fromUtf8(c.unread));
    }
}

// A clock time of today that has already passed (said at 10:20), named with "today" or with the
// part of today it falls in, is read as that moment, which no event is made of; never a time that
// "could not be read", nor tomorrow's.
TEST(CalendarEventIntentDetector, AClockTimeOfTodayAlreadyPastIsReadAsPassed)
{
    const struct {
        const char* text;
        Date passed;
    } cases[] = {
        {"add breakfast with Sam to my calendar today at 8 am", local(kBerlin, 1, 6, 8, 0)},
        {"put the call with the bank in my diary for today at 7:15 am", local(kBerlin, 1, 6, 7, 15)},
        {"add breakfast with Sam to my calendar at 8 this morning", local(kBerlin, 1, 6, 8, 0)},
        {"put the call with the bank in my diary this morning at 7:15", local(kBerlin, 1, 6, 7, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<CalendarEventIntent> read = CalendarEventIntentDetector::parse(QString::fromUtf8(c.text), kNow, kBerlin);
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->start);
        EXPECT_FALSE(read->unreadTime) << read->unreadTime->toStdString();
        EXPECT_EQ(read->passedStart, c.passed);
    }
}

// "Add this to my calendar" over a selection asks for the selected text's event, however it is
// padded; a request that names its own event, or another list, does not.
TEST(CalendarEventIntentDetector, AddingThisToTheCalendarAsksForTheSelectedTextsEvent)
{
    const char* paddings[] = {"{e}", "please {e}", "Can you {e}?", "hey Ploxen, {e}", "{e}, thanks", "could you {e} for me"};
    const char* asking[] = {"add this to my calendar",       "put this in my calendar",          "add it to the calendar",
                            "put the selection on my calendar", "add the selected text to my calendar", "pop this in my diary",
                            "add that to my work calendar",    "put this event in the calendar"};
    for (const char* padding : paddings) {
        for (const char* request : asking) {
            const QString text = filled(padding, QString::fromUtf8(request));
            EXPECT_TRUE(CalendarEventIntentDetector::asksToAddTheSelection(text)) << text.toStdString();
            // It names no event of its own.
            EXPECT_FALSE(CalendarEventIntentDetector::parse(text, kNow, kBerlin)) << text.toStdString();
        }
    }
    for (const char* other : {"add lunch with Anna to my calendar", "what's on my calendar tomorrow", "add this to my notes",
                              "save this as a note", "add this to my shopping list", "put this in quotes"}) {
        EXPECT_FALSE(CalendarEventIntentDetector::asksToAddTheSelection(QString::fromUtf8(other))) << other;
    }
}

// A repeating event, asked for as people ask: every padding, around every way of asking, around
// every way of saying the repeat, with a time or none. The calendar keeps single events, so the
// event is the first of the series on the day and at the time said, called by the words without
// the repeat, and the repeat is told apart; a repeat with no one day to start on makes no event.
TEST(CalendarEventIntentDetector, ARepeatKeepsItsDayAndLeavesTheTitleWhole)
{
    const char* paddings[] = {"{e}", "please {e}", "can you {e}?", "hey Ploxen, {e}", "{e}, thanks", "um, {e}"};
    const char* requests[] = {"add {e} {r} {t} to my calendar", "schedule {e} {r} {t}", "create calendar task {e} {r} {t}",
                              "put {e} {t} {r} in my calendar", "add {e} to my calendar {r} {t}"};
    const char* events[] = {"Yoga class", "Team standup", "piano lesson with Mia"};
    // Wednesday 6 January 2027, 10:20: the coming Monday is the 11th; a Wednesday still ahead today counts.
    const struct {
        const char* repeat;
        const char* time;
        Date start;
    } repeats[] = {
        {"every Monday", "at 7 pm", local(kBerlin, 1, 11, 19, 0)},
        {"each Monday", "at 9", local(kBerlin, 1, 11, 9, 0)},
        {"on Mondays", "at 5", local(kBerlin, 1, 11, 17, 0)},
        {"every single Monday", "at half past six in the evening", local(kBerlin, 1, 11, 18, 30)},
        {"every Wednesday", "at 7 pm", local(kBerlin, 1, 6, 19, 0)},
        {"every Wednesday", "at 9 am", local(kBerlin, 1, 13, 9, 0)},
        {"every other Friday", "at 4:30 pm", local(kBerlin, 1, 8, 16, 30)},
        {"weekly on Thursday", "at noon", local(kBerlin, 1, 7, 12, 0)},
        {"every Monday evening", "", local(kBerlin, 1, 11, 19, 0)},
        {"every day", "at 8 am", local(kBerlin, 1, 7, 8, 0)},
        {"daily", "at 6 pm", local(kBerlin, 1, 6, 18, 0)},
        {"every morning", "", local(kBerlin, 1, 7, 9, 0)},
    };
    int index = 0;
    int wrong = 0;
    for (const char* padding : paddings) {
        for (const char* request : requests) {
            for (const auto& r : repeats) {
                const QString title = QString::fromUtf8(events[index++ % std::size(events)]);
                const QString asked = filled(request, title, QString::fromUtf8(r.time)).replace(QStringLiteral("{r}"), QString::fromUtf8(r.repeat));
                const QString text = filled(padding, asked);
                const std::optional<CalendarEventIntent> read = CalendarEventIntentDetector::parse(text, kNow, kBerlin);
                const bool right = read && read->title == title && read->start == r.start && read->repeat == QString::fromUtf8(r.repeat)
                                   && !read->unreadTime && !read->unofferedRepeat;
                if (!right && ++wrong <= 40)
                    ADD_FAILURE() << text.toStdString() << "\n  title: " << (read ? read->title.toStdString() : "(no event)")
                                  << "\n  start: " << shown(read ? read->start : std::nullopt, kBerlin) << " expected " << shown(r.start, kBerlin)
                                  << "\n  repeat: " << (read && read->repeat ? read->repeat->toStdString() : "(none)")
                                  << (read && read->unreadTime ? "\n  unread: " + read->unreadTime->toStdString() : std::string());
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << index;

    const struct {
        const char* text;
        QString title;
        std::optional<Date> start = std::nullopt;
        std::optional<QString> unread = std::nullopt;
        std::optional<QString> unoffered = std::nullopt;
    } cases[] = {
        // As first reported: the day said is no part of the title, and in 3 hours is no Monday.
        {"create calendar task Team standup every Monday in 3 hours", QStringLiteral("Team standup"), std::nullopt,
         QStringLiteral("every monday in 3 hours")},
        {"create calendar task Team standup every Wednesday in 3 hours", QStringLiteral("Team standup"), local(kBerlin, 1, 6, 13, 20)},
        {"add Yoga class every Monday at 7 pm to my calendar", QStringLiteral("Yoga class"), local(kBerlin, 1, 11, 19, 0)},
        // A repeat with no one day to start on, or no fixed step.
        {"schedule standup every weekday at 9", QStringLiteral("standup"), std::nullopt, std::nullopt, QStringLiteral("every weekday")},
        {"add yoga every Monday and Wednesday at 7 pm to my calendar", QStringLiteral("yoga"), std::nullopt, std::nullopt,
         QStringLiteral("every Monday and Wednesday")},
        {"schedule rent check every month on the 5th", QStringLiteral("rent check"), std::nullopt, std::nullopt, QStringLiteral("every month")},
        // The words of a name are no repeat.
        {"schedule the weekly review on Friday at 3", QStringLiteral("the weekly review"), local(kBerlin, 1, 8, 15, 0)},
        {"add the daily standup to my calendar tomorrow at 9", QStringLiteral("the daily standup"), local(kBerlin, 1, 7, 9, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<CalendarEventIntent> read = CalendarEventIntentDetector::parse(QString::fromUtf8(c.text), kNow, kBerlin);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->title, c.title);
        EXPECT_EQ(shown(read->start, kBerlin), shown(c.start, kBerlin));
        EXPECT_EQ(read->unreadTime, c.unread);
        EXPECT_EQ(read->unofferedRepeat, c.unoffered);
    }
}

// An adjustment typed for an event's card, however it is put: a clock time keeps the event's day,
// a day keeps its time, both move it; a length, a shift or a new title change only that; words
// that name no change, or a moment already past, change nothing.
TEST(CalendarEventIntentDetector, AnAdjustmentChangesWhatItSaysAndKeepsTheRest)
{
    // The card's event: Thursday 7 January 2027 at noon.
    const Date lunch = local(kBerlin, 1, 7, 12, 0);
    const char* paddings[] = {"{a}", "{a} instead", "actually {a}", "make it {a}", "change it to {a}", "no, {a} please",
                              "Could you move it to {a}?", "{a} rather"};
    const struct {
        const char* words;
        Date start;
    } moments[] = {
        {"at 5 pm", local(kBerlin, 1, 7, 17, 0)},
        {"5 pm", local(kBerlin, 1, 7, 17, 0)},
        {"at 17:30", local(kBerlin, 1, 7, 17, 30)},
        {"at half past four", local(kBerlin, 1, 7, 16, 30)},
        {"Friday", local(kBerlin, 1, 8, 12, 0)},
        {"on Monday", local(kBerlin, 1, 11, 12, 0)},
        {"Friday at 10 am", local(kBerlin, 1, 8, 10, 0)},
        {"the day after tomorrow at 9", local(kBerlin, 1, 8, 9, 0)},
        {"in the evening", local(kBerlin, 1, 7, 19, 0)},
        {"in 2 hours", local(kBerlin, 1, 6, 12, 20)},
    };
    int wrong = 0;
    int index = 0;
    for (const char* padding : paddings) {
        for (const auto& moment : moments) {
            ++index;
            const QString text = filled(padding, QString()).replace(QStringLiteral("{a}"), QString::fromUtf8(moment.words));
            const std::optional<CalendarEventAdjustment> read = CalendarEventIntentDetector::readAdjustment(text, lunch, kNow, kBerlin);
            if ((!read || read->start != moment.start || read->title || read->durationMinutes) && ++wrong <= 30)
                ADD_FAILURE() << text.toStdString() << "\n  start: " << shown(read ? read->start : std::nullopt, kBerlin) << " expected "
                              << shown(moment.start, kBerlin);
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << index;

    const struct {
        const char* text;
        std::optional<CalendarEventAdjustment> changed;
    } cases[] = {
        {"an hour later", CalendarEventAdjustment{.start = local(kBerlin, 1, 7, 13, 0)}},
        {"30 minutes earlier please", CalendarEventAdjustment{.start = local(kBerlin, 1, 7, 11, 30)}},
        {"for 30 minutes", CalendarEventAdjustment{.durationMinutes = 30}},
        {"make it 45 minutes long", CalendarEventAdjustment{.durationMinutes = 45}},
        {"at 3 pm for an hour and a half", CalendarEventAdjustment{.start = local(kBerlin, 1, 7, 15, 0), .durationMinutes = 90}},
        {"call it Team sync", CalendarEventAdjustment{.title = QStringLiteral("Team sync")}},
        {"rename it to \"Budget review\"", CalendarEventAdjustment{.title = QStringLiteral("Budget review")}},
        // Nothing that reads as a change, or a time of a day already gone.
        {"bring snacks", std::nullopt},
        {"make it better", std::nullopt},
        {"at 25", std::nullopt},
        {"yesterday at 5", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CalendarEventIntentDetector::readAdjustment(QString::fromUtf8(c.text), lunch, kNow, kBerlin), c.changed);
    }
    // A clock time on an event of today that is already past is no time of that day.
    EXPECT_FALSE(CalendarEventIntentDetector::readAdjustment(QStringLiteral("at 9 am"), local(kBerlin, 1, 6, 15, 0), kNow, kBerlin));
    // An event without a time of its own takes the moment as said.
    EXPECT_EQ(CalendarEventIntentDetector::readAdjustment(QStringLiteral("at 5 pm instead"), std::nullopt, kNow, kBerlin),
              CalendarEventAdjustment{.start = local(kBerlin, 1, 6, 17, 0)});
}
