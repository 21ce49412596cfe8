// The router's front: which line of text becomes which action request (with its payload, the
// contract with execution), the reminder readings, and the inline-writing, article and agent
// profile decisions.

#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentExecutionContext.h"
#include "agent/AssistantActionRouter.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace ploxen;

namespace routerFrontTests {

using Payload = QMap<QString, QString>;

// What one routed line must come back as. The payload is compared as a whole map, so a key too
// many fails a case just as a missing key does. The title and details are UTF-8 literals, decoded
// before they are compared.
struct Expected {
    AssistantActionIntent intent;
    const char* title;
    const char* details;
    Payload payload;
};

AssistantActionRouter::RoutingServices services()
{
    AssistantActionRouter::RoutingServices s;
    // Date counts seconds from 2001-01-01 UTC, so this moment is 2026-05-09T06:13:20Z. The
    // calendar case relies on it: its startDate is one day later at the same time. Changing the
    // number means changing that expected string too.
    s.now = [] { return Date(800000000); };
    // "look up" and "latest news" are what turn two of the lines in the routing table into
    // research. A line with none of these phrases can still be research through the article route,
    // as "Write an article about solar storage" is.
    s.researchPhrases = {QStringLiteral("research"), QStringLiteral("look up"), QStringLiteral("latest news")};
    // Knows one drawer only. The name found goes into categoryName, while the words "drawer Work"
    // stay in the note: "note: call Anna drawer Work" keeps all of "call Anna drawer Work" as its
    // text.
    s.drawerName = [](const QString& text) -> std::optional<QString> {
        if (text.contains(QStringLiteral("drawer Work")))
            return QStringLiteral("Work");
        return std::nullopt;
    };
    // Decides what counts as a message for the article cases, in any letter case. It sees only the
    // word "e-mail", so a message case without that word would not be held back here.
    s.isMessageCommand = [](const QString& text) { return text.toLower().contains(QStringLiteral("e-mail")); };
    // The calendar reading hears one request; its own wordings are the commands' tests.
    s.detectCalendarEvent = [](const QString& text, Date now) -> std::optional<AssistantActionRouter::RoutingServices::DetectedCalendarEvent> {
        // The comparison is exact, so a change to the wording of the calendar case must be made
        // here as well or the route finds no event. Every other line gets no event, which keeps
        // words such as "tomorrow" or "Friday" from becoming calendar entries.
        if (text != QStringLiteral("create calendar task standup tomorrow for 30 minutes"))
            return std::nullopt;
        // The start lies 86400 seconds after the moment handed in, which is the 1440 expected in
        // offsetMinutes. The 30 comes back as durationMinutes.
        return AssistantActionRouter::RoutingServices::DetectedCalendarEvent{QStringLiteral("standup"), QStringLiteral("standup tomorrow for 30 minutes"),
                                                                             now.addingSeconds(86400), 30, std::nullopt};
    };
    // A constant word keeps the expected details, the title and this word joined by a dash, free
    // of the locale and time zone of the machine.
    s.formatEventStart = [](Date) { return QStringLiteral("tomorrow"); };
    return s;
}

// The tables hold accented letters, curly quotes and a long dash, so their literals must be
// decoded as UTF-8. Decoding them as Latin-1 would break the French, Spanish and dash cases.
QString t(const char* text)
{
    return QString::fromUtf8(text);
}

// Runs each line through the whole router, so a case also pins which rule wins when several could
// claim the line. "note: what can you do" is a capabilities question rather than a note, and
// "note: take a note pack the tent" loses both openings and keeps "pack the tent".
TEST(AssistantActionRouterFront, RoutesALineToItsActionWithThePayloadExecutionReads)
{
    using I = AssistantActionIntent;
    // Neighbouring cases mark the borders between rules. One unchecked box alone makes no
    // checklist, but two boxes do, and so does one box under a "checklist:" heading. "create task"
    // gives a request that names nothing, while the bare "task:" gives none at all. 90 seconds
    // becomes 2 minutes because a part of a minute is rounded up.
    const struct {
        const char* text;
        // An empty value means that the router must return no request for the line at all, not a
        // request with an empty payload.
        std::optional<Expected> expected;
    } cases[] = {
        {"Hey Tuskel, note: buy milk", Expected{I::createNote, "Create note", "buy milk", {{"text", "buy milk"}}}},
        {"note:", std::nullopt},  // an empty note tries no later rule
        {"note: take a note pack the tent", Expected{I::createNote, "Create note", "pack the tent", {{"text", "pack the tent"}}}},
        {"note: call Anna drawer Work", Expected{I::createNote, "Create note", "call Anna drawer Work",
                                                 {{"text", "call Anna drawer Work"}, {"categoryName", "Work"}}}},
        {"take a note title: Trip body: pack bags",
         Expected{I::createNote, "Create note", "Title: Trip", {{"text", "pack bags"}, {"title", "Trip"}}}},
        {"please take a note about the offsite", Expected{I::createNote, "Create note", "offsite", {{"text", "offsite"}}}},
        // The words it is typed with are no part of the note.
        {"I need to make a note about taxes", Expected{I::createNote, "Create note", "taxes", {{"text", "taxes"}}}},
        {"create a note", std::nullopt},
        // A to-do opened with nothing to do: one that makes none and says so.
        {"create task", Expected{I::createTask, "Create task", "create task", {{"toDoUnnamed", "create task"}}}},
        {"task:", std::nullopt},
        {"Add task call the dentist", Expected{I::createTask, "Create task", "call the dentist", {{"text", "call the dentist"}}}},
        {"crée une tâche payer le loyer", Expected{I::createTask, "Create task", "payer le loyer", {{"text", "payer le loyer"}}}},
        {"- [ ] eggs\n- [x] milk", Expected{I::createNote, "Create checklist note", "Save checklist draft in Notes", {{"text", "- [ ] eggs\n- [x] milk"}}}},
        {"- [ ] eggs", std::nullopt},
        {"checklist:\n- [ ] eggs", Expected{I::createNote, "Create checklist note", "Save checklist draft in Notes", {{"text", "checklist:\n- [ ] eggs"}}}},
        {"start timer", Expected{I::startWorkTimer, "Start work timer", "Untitled Task", {{"task", "Untitled Task"}}}},
        {"set a timer for deep work", Expected{I::startWorkTimer, "Start work timer", "deep work", {{"task", "deep work"}}}},
        {"set the oven timer", Expected{I::startWorkTimer, "Start work timer", "oven timer", {{"task", "oven timer"}}}},
        {"timer start", std::nullopt},
        {"pause work timer", Expected{I::pauseWorkTimer, "Pause work timer", "Pause current running timer", {}}},
        {"please pause the timer now", std::nullopt},
        {"resume timer", Expected{I::resumeWorkTimer, "Resume work timer", "Resume paused timer", {}}},
        {"stop timer", Expected{I::stopWorkTimer, "Stop work timer", "Stop active timer and save session", {}}},
        {"open last meeting", Expected{I::openRecentMeeting, "Open recent meeting", "Jump to the latest captured meeting", {}}},
        {"What can you do?", Expected{I::agentCapabilitiesOverview, "Agent capabilities", "What can you do?", {{"locale", "en"}}}},
        {"Was kannst du alles?", Expected{I::agentCapabilitiesOverview, "Agent-Funktionen", "Was kannst du alles?", {{"locale", "de"}}}},
        {"note: what can you do", Expected{I::agentCapabilitiesOverview, "Agent capabilities", "note: what can you do", {{"locale", "en"}}}},
        {"look up the weather in Rome",
         Expected{I::runAIResearch, "Run AI research", "look up the weather in Rome", {{"query", "look up the weather in Rome"}}}},
        {"latest news on fusion", Expected{I::runAIResearch, "Run AI research", "latest news on fusion", {{"query", "latest news on fusion"}}}},
        {"Write an article about solar storage",
         Expected{I::runAIResearch, "Write research article", "Write an article about solar storage",
                  {{"query", "Write an article about solar storage"}}}},
        {"create calendar task standup tomorrow for 30 minutes",
         Expected{I::createCalendarEvent, "Create calendar event", "standup \u2014 tomorrow",
                  {{"text", "standup"}, {"startDate", "2026-05-10T06:13:20Z"}, {"offsetMinutes", "1440"}, {"durationMinutes", "30"},
                   {"notes", "Created by Ploxen assistant"}, {"connectorWritable", "0"}}}},
        {"remind me to stretch in 90 seconds", Expected{I::createReminder, "Create reminder", "stretch (2m)", {{"text", "stretch"}, {"offsetMinutes", "2"}}}},
        {"Korrigiere den Text: ich habe gestern gegangen", std::nullopt},  // a writing job, answered in the chat
        {"how are you today", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto request = AssistantActionRouter::routeIntent(t(c.text), false, services());
        // Both sides are dereferenced further down, so this has to be an ASSERT. A mismatch ends
        // the whole test, and the cases after it in the table do not run.
        ASSERT_EQ(request.has_value(), c.expected.has_value());
        // Past the ASSERT an empty request means that none was expected either, so there is
        // nothing left to compare.
        if (!request)
            continue;
        EXPECT_EQ(request->intent, c.expected->intent);
        EXPECT_EQ(request->title, t(c.expected->title));
        EXPECT_EQ(request->details, t(c.expected->details));
        EXPECT_EQ(request->payload, c.expected->payload);
        // Among the intents in this table the calendar event alone waits for a confirmation. The
        // flag and the execution mode say the same thing in two fields and must agree, so both are
        // checked from this one value.
        const bool confirm = c.expected->intent == I::createCalendarEvent;
        EXPECT_EQ(request->requiresConfirmation, confirm);
        EXPECT_EQ(request->executionMode, confirm ? AssistantActionExecutionMode::confirmRequired : AssistantActionExecutionMode::direct);
        // Research is told apart by the kind of its result. The article request counts as research
        // too, because it carries the same intent under another title.
        EXPECT_EQ(request->resultKind, c.expected->intent == I::runAIResearch ? AssistantActionResultKind::researchResult
                                                                               : AssistantActionResultKind::actionResult);
        // Partial is kept for a request that still waits for an answer, such as a reminder without
        // its text. Even "create task", which names no to-do, counts as complete here.
        EXPECT_FALSE(request->isPartial);
    }
}

// Every note opening, typed with every padding before every kind of words, is a note of those
// words: the openings are the shared ones every detector reads, not the chat's own.
TEST(AssistantActionRouterFront, EveryNoteOpeningTypedAnyWayIsANoteOfItsWords)
{
    // Each opening has one %1 where the said words go. With 12 openings, 9 paddings and 3 sets of
    // words the loops below make 324 lines, so one entry added to a list brings many new
    // combinations.
    const char* const openings[] = {"new note %1",     "new note: %1",     "note to self: %1", "jot down that %1", "make a note of %1",
                                    "take a note: %1", "take a quick note %1", "write this down: %1", "add to my notes %1",
                                    "create a new note saying %1", "brain dump: %1", "save a note that says %1"};
    // Paddings stand before the opening, after it or on both sides. What follows the words, the
    // question mark or ", thanks.", must be gone from the saved text as well as what comes before.
    const char* const paddings[] = {"%1", "hey, %1", "please %1", "can you %1?", "Could you please %1?", "Ploxen, %1",
                                    "I want to %1", "%1, thanks.", "Um, okay so %1"};
    // The last entry names a day and an hour, and must still be a note of those words rather than
    // a reminder or an event. A percent sign followed by a digit has no place here, since the
    // words are filled in through arg().
    const char* const words[] = {"buy oat milk", "the gate code is 4711", "Mia's recital is on Friday at 6"};
    for (const char* padding : paddings) {
        for (const char* opening : openings) {
            for (const char* said : words) {
                // The inner arg() puts the words into the opening and the outer one puts that line
                // into the padding. "can you %1?" with "jot down that %1" and "buy oat milk" gives
                // "can you jot down that buy oat milk?", from which only "buy oat milk" may be
                // left.
                const QString typed = QString::fromUtf8(padding).arg(QString::fromUtf8(opening).arg(QString::fromUtf8(said)));
                const auto request = AssistantActionRouter::routeIntent(typed, false, services());
                // No SCOPED_TRACE is set in these loops, so each check has to print the typed line
                // itself, or a failure would not tell which combination it came from.
                ASSERT_TRUE(request.has_value()) << typed.toStdString();
                EXPECT_EQ(request->intent, AssistantActionIntent::createNote) << typed.toStdString();
                EXPECT_EQ(request->payload.value(QStringLiteral("text")), QString::fromUtf8(said)) << typed.toStdString();
            }
        }
    }
}

// A to-do asked for in everyday words, typed with every padding, is a to-do of its words: opened
// as one, added to the to-do list or added as one; never a note, a search or a question.
TEST(AssistantActionRouterFront, EveryWayOfAskingForAToDoIsAToDoOfItsWords)
{
    // The item stands in the middle of some wordings and at the end of others, so the words around
    // it have to come off on both sides. "write down %1 on my to-do list" opens like a note, and
    // the list named at its end makes it a to-do.
    const char* const asks[] = {"add %1 to my to-do list", "put %1 on the to do list", "stick %1 on my todo list", "add %1 to my tasks",
                                "write down %1 on my to-do list", "add %1 to my list of things to do", "add to my to-do list: %1",
                                "create a to-do: %1", "make a new task: %1", "new to-do %1", "to-do: %1", "add %1 as a task",
                                "create a task called %1", "add a todo - %1"};
    const char* const paddings[] = {"%1", "please %1", "can you %1?", "Could you please %1", "hey Ploxen, %1", "%1, thanks.",
                                    "I'd like you to %1", "Um, okay so %1"};
    // These hold words that the wordings use too: "to the post office" has a "to" of its own that
    // must not be taken for the start of "to my to-do list". The full stop in "Dr." must not end
    // the item.
    const char* const words[] = {"renew the car insurance", "take the parcel to the post office", "call Dr. Okafor about the results"};
    for (const char* padding : paddings) {
        for (const char* ask : asks) {
            for (const char* said : words) {
                const QString typed = QString::fromUtf8(padding).arg(QString::fromUtf8(ask).arg(QString::fromUtf8(said)));
                const auto request = AssistantActionRouter::routeIntent(typed, false, services());
                ASSERT_TRUE(request.has_value()) << typed.toStdString();
                EXPECT_EQ(request->intent, AssistantActionIntent::createTask) << typed.toStdString();
                // The whole map is compared, so a to-do with words carries its text and nothing
                // else, neither a category nor the key of an unnamed one. The extra parentheses
                // are needed because the macro would split its arguments at the comma inside the
                // braces.
                EXPECT_EQ(request->payload, (Payload{{QStringLiteral("text"), QString::fromUtf8(said)}})) << typed.toStdString();
                EXPECT_EQ(request->details, QString::fromUtf8(said)) << typed.toStdString();
            }
        }
    }
    // A to-do opened with words that say what to do, a time said after the list, other languages.
    const struct {
        const char* typed;
        // The words expected in the text, which need not be one unbroken piece of the typed line.
        // "put call the bank on my to-do list for Friday" loses its middle and becomes "call the
        // bank for Friday", and quotation marks around an item are dropped.
        const char* toDo;
    } asked[] = {
        {"add a task to ring the council about the bins", "ring the council about the bins"},
        {"add a to-do to book the MOT", "book the MOT"},
        {"make a task for sorting the garage", "sorting the garage"},
        {"add \u201Cpay the window cleaner\u201D to my to-do list", "pay the window cleaner"},
        {"put call the bank on my to-do list for Friday", "call the bank for Friday"},
        {"ajoute acheter des timbres à ma liste de tâches", "acheter des timbres"},
        {"nouvelle tâche : payer le loyer", "payer le loyer"},
        {"añade comprar pan a mi lista de tareas", "comprar pan"},
        {"crea una tarea: llamar al fontanero", "llamar al fontanero"},
    };
    for (const auto& c : asked) {
        const auto request = AssistantActionRouter::routeIntent(t(c.typed), false, services());
        ASSERT_TRUE(request.has_value()) << c.typed;
        EXPECT_EQ(request->intent, AssistantActionIntent::createTask) << c.typed;
        EXPECT_EQ(request->payload.value(QStringLiteral("text")), t(c.toDo)) << c.typed;
    }
    // Questions about the list, lists to write and a selection saved as a to-do ask for no to-do
    // of their words.
    for (const char* typed : {"what's on my to-do list?", "show me my tasks", "make a to-do list for moving house", "create a task list for the week",
                              "how do I add a task in Trello?", "the task is done", "to do or not to do", "add a reminder to call mum at 5",
                              "add milk to my shopping list", "save this as a to-do", "speichere das als Aufgabe"}) {
        const auto request = AssistantActionRouter::routeIntent(t(typed), false, services());
        // Only the to-do intent is ruled out. The line may still become some other action, or
        // none, so this check does not say where "add a reminder to call mum at 5" ends up.
        EXPECT_FALSE(request && request->intent == AssistantActionIntent::createTask) << typed;
    }
    // Words that only point at nothing said, or open a to-do and say no more, ask for one that
    // names nothing: it carries no text to save, only the words to say so with.
    for (const char* typed : {"add that to my to-do list", "can you make it a task?", "new to-do", "Setz das auf meine Aufgabenliste",
                              "Mach daraus eine Aufgabe"}) {
        const auto request = AssistantActionRouter::routeIntent(t(typed), false, services());
        ASSERT_TRUE(request) << typed;
        EXPECT_EQ(request->intent, AssistantActionIntent::createTask) << typed;
        EXPECT_FALSE(request->payload.contains(AssistantActionRouter::kTextKey)) << typed;
        EXPECT_TRUE(request->payload.contains(AssistantActionRouter::kToDoUnnamedKey)) << typed;
    }
}

// Calls the reminder reading directly, without the rest of the router and with no detector set.
// Each case gives one of three results: no request, a full reminder, or a partial one that asks
// for the missing text.
TEST(AssistantActionRouterFront, AReminderIsReadAsMinutesFromNowOrAsksForItsText)
{
    // A counted time is turned into minutes, so 2 hours is 120 and 30 seconds is rounded up to 1.
    // Tomorrow is read as 1440 and today as 90, in the other languages as well. Zero minutes, a
    // number too large to hold and a sentence that breaks off after "to" give no reminder.
    const struct {
        const char* text;
        // Minutes from now. An empty value means that no request is expected, and the two fields
        // after it are then not looked at.
        std::optional<qint64> offset;
        std::optional<QString> reminder;  // none: a question for the text
        const char* prompt = "";
    } cases[] = {
        {"remind me in 2 hours to water the plants", 120, QStringLiteral("water the plants")},
        {"remind me tomorrow to call the bank", 1440, QStringLiteral("call the bank")},
        {"remind me tomorrow to", std::nullopt, std::nullopt},
        {"recuérdame hoy comprar pan", 90, QStringLiteral("comprar pan")},
        {"rappelle-moi demain de payer le loyer", 1440, QStringLiteral("payer le loyer")},
        {"remind me to call mum today", 90, QStringLiteral("call mum")},
        {"remind me feed the cat in 3 hours", 180, QStringLiteral("feed the cat")},
        {"remind me in 10 minutes", 10, std::nullopt, "What should the reminder say?"},
        {"remind me tomorrow", 1440, std::nullopt, "What should I remind you about?"},
        {"rappelle-moi dans 30 secondes", 1, std::nullopt, "What should the reminder say?"},
        {"remind me in 0 minutes", std::nullopt, std::nullopt},
        {"remind me to launch in 99999999999999999999 hours", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto request = AssistantActionRouter::parseReminderRequest(t(c.text), services());
        ASSERT_EQ(request.has_value(), c.offset.has_value());
        if (!request)
            continue;
        EXPECT_EQ(request->intent, AssistantActionIntent::createReminder);
        EXPECT_EQ(request->payload.value(QStringLiteral("offsetMinutes")), QString::number(*c.offset));
        // A known time without words is kept as a partial request, so "remind me in 10 minutes"
        // still holds its 10 while the question is asked.
        EXPECT_EQ(request->isPartial, !c.reminder.has_value());
        if (c.reminder) {
            EXPECT_EQ(request->payload.value(QStringLiteral("text")), *c.reminder);
            // The details repeat the offset in minutes whatever unit was typed: "in 2 hours" shows
            // as "water the plants (120m)".
            EXPECT_EQ(request->details, *c.reminder + QStringLiteral(" (%1m)").arg(*c.offset));
            EXPECT_EQ(request->resultKind, AssistantActionResultKind::actionResult);
        } else {
            // No placeholder text may be stored, because whoever reads the payload could otherwise
            // take the reminder for a finished one.
            EXPECT_FALSE(request->payload.contains(QStringLiteral("text")));
            EXPECT_EQ(request->clarificationPrompt, t(c.prompt));
            EXPECT_EQ(request->resultKind, AssistantActionResultKind::clarification);
            EXPECT_FALSE(request->requiresConfirmation);
        }
    }
    // The patterns read a line of at most kPatternTextCap characters: a longer one is no reminder
    // rather than a scan that could hold the main thread.
    const QString padded = QStringLiteral("remind me to ") + QString(AssistantActionRouter::kPatternTextCap, QLatin1Char('x'));
    EXPECT_FALSE(AssistantActionRouter::parseReminderRequest(padded + QStringLiteral(" in 5 minutes"), services()));
    // The same wording in a short line is read, which shows that the refusal just above comes from
    // the length and not from the form of the sentence.
    EXPECT_TRUE(AssistantActionRouter::parseReminderRequest(QStringLiteral("remind me to xx in 5 minutes"), services()));
}

// Installs a detector whose answer the router has to turn into a payload. The moment comes back in
// seconds and may lie in the past, while offsetMinutes is a whole number of at least 1.
TEST(AssistantActionRouterFront, TheDetectorsReminderIsRoundedUpToWholeMinutesAndKeepsItsRepeat)
{
    // 30 seconds gives 1 minute, and 310 seconds is a little over 5 minutes and gives 6. A moment
    // 120 seconds ago gives 1, not a negative number or zero. 3600 seconds gives 60, and the
    // repeat of 30 minutes is passed on unchanged.
    const struct {
        double dueInSeconds;
        std::optional<qint64> recurrence;
        qint64 offset;
    } cases[] = {{30, std::nullopt, 1}, {310, std::nullopt, 6}, {-120, std::nullopt, 1}, {3600, 30, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dueInSeconds);
        // A copy of its own for each case, since the detector set on it refers to that case.
        AssistantActionRouter::RoutingServices s = services();
        s.detectReminder = [&c](const QString& text, Date now) -> std::optional<AssistantActionRouter::RoutingServices::DetectedReminder> {
            EXPECT_EQ(text, QStringLiteral("erinnere mich an den Termin"));  // fillers off before the detector reads it
            return AssistantActionRouter::RoutingServices::DetectedReminder{QStringLiteral("Termin"), now.addingSeconds(c.dueInSeconds), c.recurrence};
        };
        const auto request = AssistantActionRouter::routeIntent(QStringLiteral("Hey, erinnere mich an den Termin"), false, s);
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->payload.value(QStringLiteral("offsetMinutes")), QString::number(c.offset));
        EXPECT_EQ(request->payload.value(QStringLiteral("text")), QStringLiteral("Termin"));
        // A reminder that does not repeat must lack the key altogether. A zero or an empty value
        // stored there would fail.
        EXPECT_EQ(request->payload.contains(QStringLiteral("recurrenceMinutes")), c.recurrence.has_value());
        if (c.recurrence)
            EXPECT_EQ(request->payload.value(QStringLiteral("recurrenceMinutes")), QString::number(*c.recurrence));
    }
}

// The moment the detector read is the request's own, to the second: a clock time typed at 11:59:42
// is due at 12:00:00, not one minute after the typing; a moment already past goes on with its
// moment, which the carrying out refuses.
TEST(AssistantActionRouterFront, TheDetectorsMomentIsTheRequestsDueMomentToTheSecond)
{
    // The clock is set 18 seconds before noon, so a due moment rounded to minutes would show at
    // once: one whole minute from here is 12:00:42, not 12:00:00.
    const Date now = Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(11, 59, 42), QTimeZone::utc()));
    // These are due at 12:00:00, at 13:00:00 and, for the one in the past, at 09:29:42 on the same
    // day. The past one must still give a request that carries its real moment.
    for (const double dueIn : {18.0, 3618.0, -9000.0}) {
        SCOPED_TRACE(dueIn);
        AssistantActionRouter::RoutingServices s = services();
        // The router hands this clock's time to the detector, which adds its seconds to it, so
        // both sides of the comparison start from the same moment.
        s.now = [now] { return now; };
        s.detectReminder = [dueIn](const QString&, Date at) -> std::optional<AssistantActionRouter::RoutingServices::DetectedReminder> {
            return AssistantActionRouter::RoutingServices::DetectedReminder{QStringLiteral("call Anna"), at.addingSeconds(dueIn), std::nullopt};
        };
        const auto request = AssistantActionRouter::routeIntent(QStringLiteral("remind me at noon to call Anna"), false, s);
        ASSERT_TRUE(request.has_value());
        // The due moment travels as ISO text. It is parsed back so that moments are compared
        // rather than spellings.
        const QDateTime due = QDateTime::fromString(request->payload.value(AssistantActionRouter::kDueAtKey), Qt::ISODate);
        EXPECT_EQ(due, now.addingSeconds(dueIn).toDateTime()) << request->payload.value(AssistantActionRouter::kDueAtKey).toStdString();
    }
}

// Prose full of "title" makes the structured-note pattern backtrack for seconds; the note is then
// saved as it stands, and at once.
TEST(AssistantActionRouterFront, ANoteFullOfTitleWordsIsSavedAsItStands)
{
    // The small count makes a line of about 600 characters and the large one a line of over 12000,
    // so both a modest note and a very long one have to come through whole.
    for (const int repeats : {20, 400}) {
        SCOPED_TRACE(repeats);
        QString text = QStringLiteral("take a note");
        for (int i = 0; i < repeats; ++i)
            text += QStringLiteral(" chapter %1 has the title Intro").arg(i);
        const auto request = AssistantActionRouter::routeIntent(text, false, services());
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->intent, AssistantActionIntent::createNote);
        // The opening is cut off together with the space after it, so the saved text starts at
        // "chapter 0" and must match to the last character, with nothing truncated.
        EXPECT_EQ(request->payload.value(QStringLiteral("text")), text.mid(QStringLiteral("take a note ").size()));
        // A title is split off only when the structured form is matched, as in "take a note title:
        // Trip body: pack bags". Here the word "title" is ordinary prose and must not produce one.
        EXPECT_FALSE(request->payload.contains(QStringLiteral("title")));
    }
}

// The time limit counts the matcher's steps, not the clock, so whether a text reaches it does not
// depend on the machine; one that did would be routed as if nothing matched.
TEST(AssistantActionRouterFront, ANoteAsLongAsThePatternsReadReachesNoRegexTimeLimit)
{
    // The second length is the longest line the patterns still read, so raising kPatternTextCap
    // makes this test harder by itself.
    for (const qsizetype length : {qsizetype(900), AssistantActionRouter::kPatternTextCap}) {
        SCOPED_TRACE(length);
        QString text = QStringLiteral("take a note");
        // The repeated phrase also holds the wording of a reminder and of an article, so many
        // patterns have something to start on. The note opening at the front must still win over
        // both.
        while (text.size() < length)
            text += QStringLiteral(" the title of remind me to write an article in 5 minutes and title");
        // The loop overshoots by up to one phrase. Cutting back gives exactly the wanted length,
        // which matters at the cap, where one character more would be a line the patterns no
        // longer read.
        text.truncate(length);
        // Has to exist before the routing call, since the check below looks for a message logged
        // during it.
        test::LogCapture logs;
        const auto request = AssistantActionRouter::routeIntent(text, false, services());
        EXPECT_FALSE(logs.contains(QStringLiteral("Match time limit"))) << qPrintable(logs.texts().join(QLatin1Char('\n')));
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->intent, AssistantActionIntent::createNote);
        EXPECT_FALSE(request->payload.contains(QStringLiteral("title")));
    }
}

TEST(AssistantActionRouterFront, InlineWritingNeedsAWritingJobAndASourceAfterTheColon)
{
    // The colon alone is not enough. "Reply: thanks" names no writing job, and organizing thoughts
    // is one while organizing files is not. After the colon there must be more than spaces, so
    // "Translate this sentence:   " is refused like the line without a colon.
    const struct {
        const char* text;
        bool inline_;
    } cases[] = {
        {"Korrigiere den Text: ich habe gestern gegangen", true},
        {"Schreibe eine Antwort auf die Nachricht: Danke, passt", true},
        {"Reply: thanks", false},
        {"Organize my thoughts: call bank, buy milk", true},
        {"Organize my files: report.pdf, notes.txt", false},
        {"Translate this sentence: Hola", true},
        {"Translate this sentence:   ", false},
        {"Translate this sentence", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssistantActionRouter::isInlineWritingRequest(t(c.text)), c.inline_) << c.text;
}

TEST(AssistantActionRouterFront, AnArticleRequestIsNoMessageUnlessItsMarkerComesFirst)
{
    // The first and the fifth line both mention an e-mail, and what comes first decides: "research
    // summary:" ahead of it makes an article request, while "write an e-mail" ahead of "the
    // article" leaves a message. Merely asking what an article is requests none.
    const struct {
        const char* text;
        bool article;
    } cases[] = {
        {"research summary: write an e-mail about batteries", true},
        {"Write an article about solar storage", true},
        {"compose the article now", true},
        {"schreib mir einen Artikel über KI", true},
        {"write an e-mail to Tom about the article", false},
        {"what is an article", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssistantActionRouter::looksLikeArticleRequest(t(c.text), services()), c.article) << c.text;
}

// Checks four decisions that must fit together for one set of requirements: the profile, whether
// the conversation is reused, how many turns are sent along, and which envelope is built from
// them.
TEST(AssistantActionRouterFront, LocalWorkWithoutTheWebRunsOnTheFilesAgentAndStartsAFreshConversation)
{
    using P = LocalAgentClient::AgentProfile;
    // Builds requirements from pointers to their flags, so each case names just the flags it turns
    // on and the others keep their defaults.
    const auto with = [](std::initializer_list<bool AgentToolingRequirements::*> flags) {
        AgentToolingRequirements r;
        for (auto flag : flags)
            r.*flag = true;
        return r;
    };
    using R = AgentToolingRequirements;
    // Selected text or file tools alone go to the files agent, with or without the canary. Adding
    // fetch or URL tools moves the work to the general profile, and there the canary flag picks
    // its own variant. Of the flags used here requiresFilesystemTools is the one that lowers the
    // turns from 6 to 3; requiresFilesystemMCP does not.
    const struct {
        const char* name;
        AgentToolingRequirements requirements;
        bool canary;
        P profile;
        int turns;
    } cases[] = {
        {"selected text", with({&R::requiresSelectedTextTools}), false, P::filesystem, 6},
        {"selected text and fetch", with({&R::requiresSelectedTextTools, &R::requiresFetchTools}), false, P::general, 6},
        {"selected text and fetch, canary", with({&R::requiresSelectedTextTools, &R::requiresFetchTools}), true, P::generalCanary, 6},
        {"local file search only", with({&R::requiresLocalFileSearch, &R::requiresFilesystemMCP, &R::requiresWorkspaceShellTools}), false,
         P::general, 6},
        {"files and open URL", with({&R::requiresFilesystemTools, &R::requiresOpenURLTools}), false, P::general, 3},
        {"files, canary", with({&R::requiresFilesystemTools}), true, P::filesystem, 3},
        {"nothing", R{}, false, P::general, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssistantActionRouter::preferredAgentProfile(c.requirements, c.canary), c.profile);
        // Only the general profile continues an earlier conversation. The canary variant starts
        // afresh just as the files agent does.
        EXPECT_EQ(AssistantActionRouter::shouldReuseAgentConversation(c.requirements, c.canary), c.profile == P::general);
        EXPECT_EQ(AssistantActionRouter::agentConversationEnvelopeTurns(c.requirements), c.turns);
        // The run sends the chat memory's envelope of that profile, never the bare words.
        AgentExecutionContext context;
        context.query = QStringLiteral("tidy up");
        context.requirements = c.requirements;
        context.useAssistant2Canary = c.canary;
        AssistantFileOperationContext operation;
        operation.targetRootPath = QStringLiteral("/home/ada/Downloads");
        AssistantActionRouter::EnvelopeBuilders builders;
        builders.filesystem = [](const QString& query, const std::optional<AssistantFileOperationContext>& op) {
            return QStringLiteral("files:") + query + QLatin1Char(':') + op.value_or(AssistantFileOperationContext{}).targetRootPath.value_or(QString());
        };
        builders.conversation = [](const QString& query, AssistantConversationRoutingMode mode,
                                   const std::optional<AssistantFileOperationContext>& op, int turns) {
            // The first arg() fills %1 to %3 in one pass, and the second fills the %4 that is left
            // with the number of turns.
            return QStringLiteral("thread:%1:%2:%3:%4")
                .arg(query, mode == AssistantConversationRoutingMode::conversationalWithTools ? QStringLiteral("tools") : QStringLiteral("?"),
                     op ? QStringLiteral("op") : QStringLiteral("none"))
                .arg(turns);
        };
        // For "selected text and fetch" this is "thread:tidy up:tools:op:6". The turn count shows
        // up only in the conversation form, since the files builder is not given one.
        EXPECT_EQ(AssistantActionRouter::agentConversationEnvelope(context, operation, builders),
                  c.profile == P::filesystem ? QStringLiteral("files:tidy up:/home/ada/Downloads")
                                             : QStringLiteral("thread:tidy up:tools:op:%1").arg(c.turns));
        // With no builders set there is no envelope to make, and the query comes back unchanged
        // for every profile.
        EXPECT_EQ(AssistantActionRouter::agentConversationEnvelope(context, std::nullopt, {}), QStringLiteral("tidy up"));
    }
}

}  // namespace routerFrontTests

namespace routerFrontTests {

// The spoken agent command asks the router's capabilities route alone, and the answer is the
// overview in the question's language.
TEST(AssistantActionRouterFront, TheAgentCommandFlowAnswersTheCapabilitiesQuestionInItsLanguage)
{
    // Built with a null first argument and an empty second one: neither the capabilities route nor
    // its answer needs more than that.
    const AgentCommandCoordinator::Operations ops = AgentCommandCoordinator::Operations::live(nullptr, {});
    // An ordinary command must get nothing from this route, or it would be answered with the
    // overview instead of being carried out.
    EXPECT_FALSE(ops.routeCapabilities(QStringLiteral("organize my desktop files")).has_value());
    for (const char* locale : {"en", "de"}) {
        SCOPED_TRACE(locale);
        const auto request = ops.routeCapabilities(QString::fromUtf8(locale) == QLatin1String("de") ? QStringLiteral("Was kannst du alles?")
                                                                                                  : QStringLiteral("What can you do?"));
        ASSERT_TRUE(request.has_value());
        // The action finishes asynchronously, so its result is waited for on the event loop before
        // it is compared.
        const ActionResult result = test::finishOnEventLoop(ops.executeAction(*request));
        EXPECT_EQ(result, ActionResult::success(AssistantActionRouter::agentCapabilitiesOverview(QString::fromUtf8(locale))));
    }
}

}  // namespace routerFrontTests

namespace routerFrontTests {

// A saved selection skips the reading of wordings: the directive alone fixes the intent, the title
// and the extra keys, and the selected text is only trimmed.
TEST(AssistantActionRouterFront, ASelectionIsSavedWithTheTitleAndPayloadOfItsDirective)
{
    using D = SelectionCaptureDirective;
    const struct {
        D directive;
        AssistantActionIntent intent;
        const char* title;
        // The keys that one directive adds to the common ones. Remember differs from a plain note
        // only by its title and preferredSection, while a to-do is filed under "To Do" and marked
        // to stay a single item.
        Payload extra;
    } cases[] = {
        {D::note, AssistantActionIntent::createNote, "Save selection as note", {}},
        {D::remember, AssistantActionIntent::createNote, "Remember selection", {{"preferredSection", "remember"}}},
        {D::todo, AssistantActionIntent::createTask, "Save selection as To Do", {{"categoryName", "To Do"}, {"forceSingleTaskItem", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto request = AssistantActionRouter::makeSelectionCaptureRequest(c.directive, QStringLiteral("  Gate 4711 \n"));
        ASSERT_TRUE(request.has_value());
        // The keys shared by all directives are added to the case's own, and the result is
        // compared as a whole. A new key in the request therefore has to be added here or to the
        // table.
        Payload expected = c.extra;
        expected.insert(QStringLiteral("text"), QStringLiteral("Gate 4711"));
        expected.insert(QStringLiteral("preserveCapturedBody"), QStringLiteral("1"));
        expected.insert(AssistantActionRouter::kDirectiveKey, toString(c.directive));
        EXPECT_EQ(request->payload, expected);
        EXPECT_EQ(request->intent, c.intent);
        EXPECT_EQ(request->title, QString::fromUtf8(c.title));
        EXPECT_EQ(request->details, QStringLiteral("Gate 4711"));
        EXPECT_FALSE(request->requiresConfirmation);
        EXPECT_EQ(request->executionMode, AssistantActionExecutionMode::direct);
    }
    // A selection of nothing but spaces and line breaks is empty once trimmed and gives no
    // request, rather than an empty note.
    EXPECT_FALSE(AssistantActionRouter::makeSelectionCaptureRequest(D::note, QStringLiteral(" \n ")).has_value());
}

}  // namespace routerFrontTests
