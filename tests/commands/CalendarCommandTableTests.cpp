#include "commands/CalendarCommandTable.h"

#include "commands/CalendarEventIntentDetector.h"
#include "support/EverydayCalendarQuestions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

using When = EverydayGermanTimeCommands::When;

// A Wednesday afternoon in the tests' zone.
QDateTime calendarAfternoon()
{
    return QDateTime(QDate(2026, 3, 11), QTime(14, 40), QTimeZone::systemTimeZone());
}

// What the roads' reader makes of the words: the event's title, start and length, or nothing.
QString eventRead(const QString& said)
{
    const std::optional<CalendarEventIntent> event =
        CalendarEventIntentDetector::parse(said, Date::fromDateTime(calendarAfternoon()), QTimeZone::systemTimeZone());
    if (!event)
        return QStringLiteral("nothing");
    QString told = QStringLiteral("\"%1\"").arg(event->title);
    if (event->start)
        told += QStringLiteral(" at ") + event->start->toDateTime().toLocalTime().toString(QStringLiteral("ddd HH:mm"));
    if (event->durationMinutes)
        told += QStringLiteral(" for %1 min").arg(*event->durationMinutes);
    if (event->unreadTime)
        told += QStringLiteral(", its time \"%1\" unread").arg(*event->unreadTime);
    return told;
}

QString eventWanted(const QString& title, const When& when, std::optional<int> minutes = std::nullopt)
{
    QString told = QStringLiteral("\"%1\" at %2").arg(title, when.after(calendarAfternoon()).toString(QStringLiteral("ddd HH:mm")));
    if (minutes)
        told += QStringLiteral(" for %1 min").arg(*minutes);
    return told;
}

}  // namespace

// Every phrase of the calendar's tables, in every shape it is said in, naming the calendar or the
// entry, with every event and time, bare and with fillers before, inside and after it, is that
// event at that time, titled in the user's words without the asking; a meeting asked for with no
// verb is no event.
TEST(CalendarCommandTable, EveryPhraseInEveryShapeWithEveryFillerIsTheEventAtItsTime)
{
    QStringList wrong;
    const QList<EverydayCalendarQuestions::GrammarRequest> requests = EverydayCalendarQuestions::grammarRequests(true);
    for (const EverydayCalendarQuestions::GrammarRequest& request : requests) {
        const QString want = request.event ? eventWanted(QString::fromUtf8(request.event->title), request.event->when) : QStringLiteral("nothing");
        if (const QString read = eventRead(request.said.words); read != want)
            wrong << request.said.told() + QStringLiteral(": ") + read + QStringLiteral(", not ") + want;
    }
    EXPECT_GT(requests.size(), 1000);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << requests.size() << " wrong:\n"
                                 << wrong.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// A calendar entry said in German is the event it is in English, in the shapes people say it:
// a separable verb around what goes in the calendar, a question that ends in the infinitive, a
// "dass" clause, the entry named first.
TEST(CalendarCommandTable, EverydayGermanEntriesAreTheEventsTheirEnglishSiblingsAre)
{
    using K = When::Kind;
    const When fridayAt3{K::weekday, Qt::Friday, QTime(15, 0)};
    const When mondayAt10{K::weekday, Qt::Monday, QTime(10, 0)};
    const When tomorrowAt9{K::tomorrow, 0, QTime(9, 0)};
    const When tomorrowAt2{K::tomorrow, 0, QTime(14, 0)};
    const struct {
        const char* said;
        const char* title;
        When when;
        std::optional<int> minutes = std::nullopt;
    } cases[] = {
        {"Trag mir für Freitag um drei ein Treffen mit Anna in den Kalender ein", "Treffen mit Anna", fridayAt3},
        {"Put a meeting with Anna in my calendar for Friday at 3", "meeting with Anna", fridayAt3},
        {"Kannst du einen Termin am Montag um 10 Uhr anlegen: Zahnarzt", "Zahnarzt", mondayAt10},
        {"Can you create an appointment on Monday at 10: dentist", "dentist", mondayAt10},
        {"Neuer Termin: Zahnarzt morgen um 9 Uhr", "Zahnarzt", tomorrowAt9},
        {"New appointment: dentist tomorrow at 9", "dentist", tomorrowAt9},
        {"Setz ein Meeting mit dem Team für morgen 14 Uhr in meinen Kalender", "Meeting mit dem Team", tomorrowAt2},
        {"Add a meeting with the team tomorrow at 2 pm to my calendar", "meeting with the team", tomorrowAt2},
        {"Kannst du mir bitte morgen um 9 Uhr den Zahnarzt in den Kalender eintragen?", "den Zahnarzt", tomorrowAt9},
        {"Ich möchte, dass du mir den Zahnarzt für morgen um 9 in den Kalender einträgst", "den Zahnarzt", tomorrowAt9},
        {"Leg einen Termin mit Anna morgen um 14 Uhr an", "Termin mit Anna", tomorrowAt2},
        {"Füg dem Kalender am Freitag um 15 Uhr eine Besprechung mit Jonas hinzu", "Besprechung mit Jonas", fridayAt3},
        {"Ich brauche einen Eintrag im Kalender: Elternabend am Freitag um drei", "Elternabend", fridayAt3},
        {"Trag mir bitte morgen um 9 den Zahnarzt in den Kalender ein, für eine Stunde", "den Zahnarzt", tomorrowAt9, 60},
        {"Hey Ploxen, äh, kannst du mir mal kurz am Montag um 10 Uhr das Elterngespräch in den Kalender eintragen, danke", "das Elterngespräch",
         mondayAt10},
        // Booked in, the entry named first with a colon, wished to be in the calendar, the
        // particle right after the entry.
        {"Can you book in coffee with Sarah for Tuesday at 10:30?", "coffee with Sarah", {K::weekday, Qt::Tuesday, QTime(10, 30)}},
        {"Kannst du mir Kaffee mit Sarah am Dienstag um 10:30 einplanen?", "Kaffee mit Sarah", {K::weekday, Qt::Tuesday, QTime(10, 30)}},
        {"Termin: Elternabend, Donnerstag 18:30", "Elternabend", {K::weekday, Qt::Thursday, QTime(18, 30)}},
        {"Appointment: parents' evening, Thursday 6:30 pm", "parents' evening", {K::weekday, Qt::Thursday, QTime(18, 30)}},
        {"Ich möchte Fußballtraining am Freitag um 17 Uhr im Kalender haben.", "Fußballtraining", {K::weekday, Qt::Friday, QTime(17, 0)}},
        {"I'd like to have football practice in my calendar on Friday at 5 pm", "football practice", {K::weekday, Qt::Friday, QTime(17, 0)}},
        {"leg einen termin an yoga am sonntag um 10 uhr", "yoga", {K::weekday, Qt::Sunday, QTime(10, 0)}},
        {"set an appointment up: yoga on Sunday at 10 am", "yoga", {K::weekday, Qt::Sunday, QTime(10, 0)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventRead(QString::fromUtf8(c.said)), eventWanted(QString::fromUtf8(c.title), c.when, c.minutes)) << c.said;
}

// What asks for no event: what is in the calendar, how to add one, one added before, why one is
// missing, a meeting one needs, an entry that names nothing.
TEST(CalendarCommandTable, QuestionsReportsAndProseAreNoEvent)
{
    for (const char* said : {"Was steht morgen um 9 in meinem Kalender?", "Wie trage ich einen Termin für Freitag in den Kalender ein?",
                             "Ich habe gestern den Zahnarzt für Freitag um 9 in den Kalender eingetragen", "Warum fehlt der Termin am Freitag im Kalender?",
                             "Hast du morgen um 9 einen Termin?", "Ich brauche einen Termin beim Zahnarzt morgen um 9", "Trag es in den Kalender ein",
                             "Der Termin beim Zahnarzt ist morgen um 9", "what's on my calendar tomorrow at 9", "how do I add an event to my calendar on Friday?",
                             "I added lunch to my calendar yesterday at noon", "why is the dentist on Friday not in my calendar?",
                             "can I get an appointment with the doctor tomorrow at 9?", "put it in my calendar",
                             "I'd like to have lunch with Tom on Friday at noon", "Ich möchte am Freitag um 17 Uhr Zeit haben",
                             "Termin: wann war der nochmal?", "Appointment: cancelled", "Plan das mal ein",
                             "do I have anything on Friday at 3 in my calendar?", "have I got the vet on Friday at 3 in my calendar?",
                             "I have the vet on Friday at 3 pm in my calendar"}) {
        EXPECT_EQ(eventRead(QString::fromUtf8(said)), QStringLiteral("nothing")) << said;
    }
}

// The calendar named first and set off by a mark, then the event, is that event, in both
// languages; a question after the mark, or a diary's page, is none.
TEST(CalendarCommandTable, TheCalendarNamedFirstWithAMarkIsTheEventThatFollows)
{
    using K = When::Kind;
    const When fridayAt3{K::weekday, Qt::Friday, QTime(15, 0)};
    const When tomorrowAt9{K::tomorrow, 0, QTime(9, 0)};
    const struct {
        const char* said;
        const char* title;
        When when;
    } cases[] = {
        {"in my calendar please: parents' evening on Friday at 3 pm", "parents' evening", fridayAt3},
        {"in the family calendar, the vet tomorrow at 9 am", "the vet", tomorrowAt9},
        {"in my calendar: add lunch with Anna on Friday at 3 pm", "lunch with Anna", fridayAt3},
        {"my work calendar: quarterly review on Friday at 3 pm", "quarterly review", fridayAt3},
        {"calendar: dentist tomorrow at 9 am", "dentist", tomorrowAt9},
        {"Im Kalender bitte: Elternabend am Freitag um 15 Uhr", "Elternabend", fridayAt3},
        {"In meinem Familienkalender: Tierarzt morgen um 9 Uhr", "Tierarzt", tomorrowAt9},
        {"Mein Arbeitskalender: Quartalsbericht am Freitag um 15 Uhr", "Quartalsbericht", fridayAt3},
        {"Kalender: Zahnarzt morgen um 9 Uhr", "Zahnarzt", tomorrowAt9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventRead(QString::fromUtf8(c.said)), eventWanted(QString::fromUtf8(c.title), c.when)) << c.said;
    for (const char* said : {"calendar: what's on tomorrow", "my calendar: what have I got on Friday", "in my calendar, what do I have on Friday",
                             "my diary: felt much better today at 9", "Kalender: was steht morgen um 9 an?", "Im Kalender: wann ist der Elternabend?"})
        EXPECT_EQ(eventRead(QString::fromUtf8(said)), QStringLiteral("nothing")) << said;
}

// The event said first and the request for it after a mark, carrying nothing of its own or only
// "it", is the event said, in both languages, without the having that tells it ("I've got", "ich
// habe"); where nothing is said before, or what is said names no time, it is no event.
TEST(CalendarCommandTable, TheEventSaidBeforeTheRequestForItIsTheEvent)
{
    for (const EverydayCalendarQuestions::GrammarEvent& event : EverydayCalendarQuestions::eventsSaidBeforeTheRequest())
        EXPECT_EQ(eventRead(QString::fromUtf8(event.said)), eventWanted(QString::fromUtf8(event.title), event.when)) << event.said;
    for (const char* said : {"can you put a reminder in my calendar", "My computer is a mess, can you add it to my calendar",
                             "what do I have on Friday at 3, can you put it in my calendar", "Ich habe keine Zeit, trag es in den Kalender ein",
                             "Was steht am Freitag um 15 Uhr an, kannst du das in den Kalender eintragen?"})
        EXPECT_EQ(eventRead(QString::fromUtf8(said)), QStringLiteral("nothing")) << said;
}
