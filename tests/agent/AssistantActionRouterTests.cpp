// Saving the selection on a spoken command: which commands name a save, which captured texts are
// only an echo of the command, and what a save answers.

#include "agent/AssistantActionRouter.h"

#include "support/EventLoop.h"
#include "support/EverydayToDoRequests.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;

namespace {

TEST(AssistantActionRouter, ACapturedTextThatOnlyRepeatsTheCommandIsAnEcho)
{
    const struct {
        const char* captured;
        const char* command;
        bool echo;
    } cases[] = {
        {"Save this as a note.", "save this as a note", true},
        {"SAVE THIS AS A NOTE", "please save this as a note", true},
        {"save this as", "save this as a note", true},  // three of the command's five words
        {"save this", "save this as a note", true},      // a run of the command with its save word
        {"note", "save as note", true},                  // one command word of the command
        {"this as a note", "save this as a note", true}, // an echo phrase
        {"Save this as a to-do.", "save this as a to do", true},
        {"Buy oat milk", "save this as a note", false},
        {"Quarterly revenue grew by 12 percent", "save this as a note", false},
        {"this as", "save this as a note", false},       // no save or note word among them
        {"save this as a note and send it to Bob", "save this as a note", false},
        {"Notiz, speichern", "notiz speichern", true},  // punctuation is dropped
        {"to-do", "save as todo", false},              // "todo" is not "to do"
        {"", "save this as a note", false},
        {"save this as a note", "", false},
    };
    // Both strings are printed on a mismatch, since the rows have no names and the line number
    // alone would not tell which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(AssistantActionRouter::selectionCaptureLooksLikeCommandEcho(QString::fromUtf8(c.captured), QString::fromUtf8(c.command)),
                  c.echo)
            << c.captured << " / " << c.command;
}

TEST(AssistantActionRouter, TheCommandNamesWhatTheTrimmedSelectionIsSavedAs)
{
    // A row holds either both directive and intent or neither. The loop compares presence through
    // the directive alone and then dereferences the intent too, so a row with one of them filled
    // in would break it. The three empty rows cover a blank selection, a blank command and a
    // command that asks for no save.
    const struct {
        const char* command;
        const char* selection;
        std::optional<QString> directive;
        std::optional<AssistantActionIntent> intent;
    } cases[] = {
        {"Save this as a note", "  Buy oat milk \n", QStringLiteral("note"), AssistantActionIntent::createNote},
        {"save this to my to-do list", "Call the plumber", QStringLiteral("todo"), AssistantActionIntent::createTask},
        {"remember this", "Gate code 4711", QStringLiteral("remember"), AssistantActionIntent::createNote},
        {"speichere das als Notiz", "Milch kaufen", QStringLiteral("note"), AssistantActionIntent::createNote},
        {"merk dir das", "Milch kaufen", QStringLiteral("remember"), AssistantActionIntent::createNote},
        {"guarda esto como nota", "Comprar leche", QStringLiteral("todo"), AssistantActionIntent::createTask},  // the to-do list is read first
        {"save this link", "https://example.com", QStringLiteral("remember"), AssistantActionIntent::createNote},
        {"save this link as a note", "https://example.com", QStringLiteral("note"), AssistantActionIntent::createNote},
        {"keep the page as notiz", "Tide tables", QStringLiteral("note"), AssistantActionIntent::createNote},
        {"Okay, save it", "Buy oat milk", QStringLiteral("note"), AssistantActionIntent::createNote},
        {"save this as a note", "   ", std::nullopt, std::nullopt},
        {"   ", "Buy oat milk", std::nullopt, std::nullopt},
        {"translate this", "Buy oat milk", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto request = AssistantActionRouter::routeSelectionCaptureIntent(QString::fromUtf8(c.command), QString::fromUtf8(c.selection));
        // ASSERT, not EXPECT: the lines below dereference both optionals, so a mismatch in
        // presence must end the test here.
        ASSERT_EQ(request.has_value(), c.directive.has_value()) << c.command;
        if (!request)
            continue;
        EXPECT_EQ(request->payload.value(AssistantActionRouter::kDirectiveKey), *c.directive) << c.command;
        // The text in the payload is the trimmed selection, so "  Buy oat milk \n" has to arrive
        // as "Buy oat milk" with its inner spaces kept.
        EXPECT_EQ(request->payload.value(AssistantActionRouter::kTextKey), QString::fromUtf8(c.selection).trimmed()) << c.command;
        EXPECT_EQ(request->intent, *c.intent) << c.command;
        // The quick check that sees the command alone must agree with the full routing for every
        // row that gave a request. Rows without one were skipped above, because a blank selection
        // says nothing about whether the command itself names a save.
        EXPECT_EQ(AssistantActionRouter::looksLikeSelectionCaptureIntent(QString::fromUtf8(c.command)), true) << c.command;
    }
    // A to-do carries two more payload keys than the table checks: the category it is filed under,
    // and a flag that keeps the selection as one item. Payload values are strings, so the flag is
    // "1" and not a bool.
    const auto todo = AssistantActionRouter::routeSelectionCaptureIntent(QStringLiteral("save this as a to-do"), QStringLiteral("Call Bo"));
    ASSERT_TRUE(todo);
    EXPECT_EQ(todo->title, QStringLiteral("Save selection as To Do"));
    EXPECT_EQ(todo->payload.value(QStringLiteral("categoryName")), QStringLiteral("To Do"));
    EXPECT_EQ(todo->payload.value(QStringLiteral("forceSingleTaskItem")), QStringLiteral("1"));
    EXPECT_FALSE(AssistantActionRouter::looksLikeSelectionCaptureIntent(QStringLiteral("translate this")));
}

// A to-do asked for over a selection whose words only point at it, in either language, saves the
// trimmed selection as "save this as a to-do" does; words that name their own to-do, open one and
// say no more or ask for none, a blank selection, or one that only repeats the words, save none.
TEST(AssistantActionRouter, AToDoThatOnlyPointsOverASelectionSavesTheSelection)
{
    // Spaces in front and a line break behind are there on purpose: the payload check below
    // expects the text without them.
    const QString selected = QStringLiteral("  Ring the garage about the winter tyres\n");
    QList<std::pair<QString, QString>> saving;
    // The shared list of everyday phrasings is extended by two that point at the selection in the
    // middle of the sentence, one English and one German. A phrase added to the shared list is
    // therefore tested here as well.
    for (const QString& words : EverydayToDoRequests::pointingAtNothingSaid() + QStringList{"make a task out of it", "Mach aus dem Text eine Aufgabe"})
        saving.append({words, selected});
    for (const auto& [words, selection] : saving) {
        // selectedToDoRequest takes the user's words and the selection and must build the same
        // kind of request as the save command: same intent, title, category and trimmed text. The
        // words themselves don't end up in the text.
        const std::optional<AssistantActionRequest> request = AssistantActionRouter::selectedToDoRequest(words, selection);
        ASSERT_TRUE(request) << words.toStdString();
        EXPECT_EQ(request->intent, AssistantActionIntent::createTask) << words.toStdString();
        EXPECT_EQ(request->title, QStringLiteral("Save selection as To Do")) << words.toStdString();
        EXPECT_EQ(request->payload.value(AssistantActionRouter::kTextKey), QStringLiteral("Ring the garage about the winter tyres")) << words.toStdString();
        EXPECT_EQ(request->payload.value(QStringLiteral("categoryName")), QStringLiteral("To Do")) << words.toStdString();
    }
    // The first six rows have a usable selection, so their refusal comes from the words alone. The
    // last two have words that would save, so their refusal comes from the selection: one is
    // blank, the other differs from the words just by its closing full stop, which must not turn
    // an echo into content.
    const std::pair<const char*, QString> none[] = {
        {"put oat milk on my to-do list", selected},
        {"I need to renew the car tax, add it to my to-do list", selected},
        {"new to-do", selected},
        {"Neue Aufgabe", selected},
        {"add this to my calendar", selected},
        {"translate this", selected},
        {"Setz das auf meine Aufgabenliste", QStringLiteral(" \n ")},
        {"Setz das auf meine Aufgabenliste", QStringLiteral("Setz das auf meine Aufgabenliste.")},
    };
    for (const auto& [words, selection] : none)
        EXPECT_FALSE(AssistantActionRouter::selectedToDoRequest(QString::fromUtf8(words), selection)) << words << " over " << selection.toStdString();
}

// Saved word for word for the dictation's account, a to-do in the To Do drawer with the to-do
// list's other to-dos, and confirmed only once the note reached the disk (the same road saves what
// is on screen).
TEST(AssistantActionRouter, SavesTheSelectionWordForWordAndConfirmsItOnlyOnceWritten)
{
    // A fixed id, because the success rows below must spell out the note id that the result
    // carries, written without braces.
    const QUuid saved = QUuid::fromString(QStringLiteral("{0b7e6f2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b}"));
    // Two fresh ids make a lease that equals no other by chance, so the comparison in addNote
    // proves that the router handed on this very lease.
    const AccountDataLease lease{QUuid::createUuid(), QUuid::createUuid()};
    const ActionResult notWritten = ActionResult::failure(QStringLiteral("Note not saved: the disk refused it. Trying again."));
    // Each row pairs the store's two answers with the result and the exact order of calls.
    // Accepted and written gives success with the note's id; accepted but not written gives the
    // same failure for all three kinds of save. In the last row reachesDisk is true, yet "written"
    // is missing from its calls: once the store refuses the note, the router must not ask about
    // the disk.
    const struct {
        const char* command;
        bool accepted;  // the store takes the note for this lease
        bool reachesDisk;
        ActionResult expected;
        QStringList calls;
    } cases[] = {
        {"save this as a note", true, true, ActionResult::success(QStringLiteral("Saved to Notes"), saved.toString(QUuid::WithoutBraces)),
         {QStringLiteral("add(Buy oat milk,-,-,false)"), QStringLiteral("written")}},
        {"save this as a to-do", true, true, ActionResult::success(QStringLiteral("Saved as a to-do"), saved.toString(QUuid::WithoutBraces)),
         {QStringLiteral("add(Buy oat milk,To Do,-,true)"), QStringLiteral("written")}},
        {"remember this", true, true, ActionResult::success(QStringLiteral("Saved to To Remember"), saved.toString(QUuid::WithoutBraces)),
         {QStringLiteral("add(Buy oat milk,-,remember,false)"), QStringLiteral("written")}},
        {"save this as a note", true, false, notWritten, {QStringLiteral("add(Buy oat milk,-,-,false)"), QStringLiteral("written")}},
        {"save this as a to-do", true, false, notWritten, {QStringLiteral("add(Buy oat milk,To Do,-,true)"), QStringLiteral("written")}},
        {"remember this", true, false, notWritten, {QStringLiteral("add(Buy oat milk,-,remember,false)"), QStringLiteral("written")}},
        {"save this as a note", false, true,
         ActionResult::failure(QStringLiteral("I couldn't save the selection."), QStringLiteral("Check that you are signed in, then try again.")),
         {QStringLiteral("add(Buy oat milk,-,-,false)")}},
    };
    VirtualTime time;
    for (const auto& c : cases) {
        QStringList calls;
        AssistantActionRouter::Operations ops;
        std::optional<QUuid> requestId;
        // The lambda captures by reference, and requestId is still empty when it is made. It is
        // filled from the routed request before execute runs, so the id comparison inside sees the
        // real value; moving that assignment behind execute would make it fail.
        ops.addNote = [&](const AssistantActionRouter::Operations::NoteToSave& note, const AccountDataLease& owner) -> std::optional<QUuid> {
            // One line per call, with "-" for an absent category or section. A to-do logs as
            // add(Buy oat milk,To Do,-,true), a reminder as add(Buy oat milk,-,remember,false),
            // which shows that the category and the section are separate ways of filing.
            calls << QStringLiteral("add(%1,%2,%3,%4)")
                         .arg(note.text, note.categoryName.value_or(QStringLiteral("-")), note.section ? toString(*note.section) : QStringLiteral("-"),
                              note.forceSingleTaskItem ? QStringLiteral("true") : QStringLiteral("false"));
            // Set for each kind of save: this flag goes with the rule that the selection is kept
            // word for word.
            EXPECT_TRUE(note.preserveCapturedBody) << c.command;
            // The note takes the id of the request, while the result reports the id that the store
            // returned. The two differ here, so a router that mixed them up would fail either this
            // check or the one on the result.
            EXPECT_EQ(note.id, requestId) << c.command;
            EXPECT_EQ(owner, lease);
            return c.accepted ? std::optional(saved) : std::nullopt;
        };
        // The second step of a save: taking the note is not yet success, and the router awaits
        // this answer before it confirms anything.
        ops.notesWritten = [&]() -> QCoro::Task<bool> {
            calls << QStringLiteral("written");
            co_return c.reachesDisk;
        };
        const auto request = AssistantActionRouter::routeSelectionCaptureIntent(QString::fromUtf8(c.command), QStringLiteral("Buy oat milk"));
        ASSERT_TRUE(request) << c.command;
        requestId = request->id;
        // The router is a temporary that lives until the end of this whole expression. finishOn
        // runs the task inside the same expression, so the router and its operations are still
        // there while the task needs them; storing the task and finishing it in a later statement
        // would lose that.
        EXPECT_EQ(finishOn(time, AssistantActionRouter(ops).execute(*request, lease)), c.expected) << c.command;
        EXPECT_EQ(calls, c.calls) << c.command;
    }

    // A request with a directive but no text, as could arise when it is built by hand and not by
    // routing. Execution has to check the payload itself and fail, here even with no operations
    // supplied. Just the status is compared, so the wording stays free.
    AssistantActionRequest empty;
    empty.payload.insert(AssistantActionRouter::kDirectiveKey, QStringLiteral("note"));
    EXPECT_EQ(finishOn(time, AssistantActionRouter({}).execute(empty, lease)).status, AssistantActionResultStatus::failed);
}

}  // namespace

namespace {

// The request carries what the calendar reading heard: the moment said (as a date and as minutes
// from now), the title, the length; the card says when; a time that did not read asks no click.
TEST(AssistantActionRouter, ACalendarRequestCarriesTheStartSaidItsTitleAndLength)
{
    using Event = AssistantActionRouter::RoutingServices::DetectedCalendarEvent;
    // A fixed clock makes the expected dates exact. Date counts from the start of 2001 in UTC, so
    // this is 2026-05-09T06:13:20Z. Adding 96000 seconds (26 h 40 min) gives 2026-05-10T08:53:20Z,
    // and 96000 / 60 gives the 1600 offset minutes in the rows.
    const Date now(800000000);
    // heard is what the detector returns, payload what must come of it, and no payload means no
    // request. With no start, the offset falls back to 60 minutes and startDate is left out; with
    // no length, the duration is 60. An event that can't be created still gives a request, but its
    // payload holds just the title and the reason, so that execution can refuse it in words. A
    // title of spaces gives no request, even with a start.
    const struct {
        const char* name;
        std::optional<Event> heard;
        std::optional<QMap<QString, QString>> payload;
        QString details = QString();
        // True unless a row says otherwise: the two rows that will be refused set it to false,
        // since there is nothing to confirm.
        bool confirm = true;
    } cases[] = {
        {"a time said",
         Event{QStringLiteral("lunch with Anna"), QStringLiteral("lunch with Anna tomorrow at noon"), now.addingSeconds(96000), 30, std::nullopt},
         QMap<QString, QString>{{QStringLiteral("text"), QStringLiteral("lunch with Anna")},
                                {QStringLiteral("startDate"), QStringLiteral("2026-05-10T08:53:20Z")},
                                {QStringLiteral("offsetMinutes"), QStringLiteral("1600")},
                                {QStringLiteral("durationMinutes"), QStringLiteral("30")},
                                {QStringLiteral("notes"), QStringLiteral("Created by Ploxen assistant")},
                                {QStringLiteral("connectorWritable"), QStringLiteral("1")}},
         QStringLiteral("lunch with Anna \u2014 +96000s")},
        {"no time said",
         Event{QStringLiteral("Dentist"), QStringLiteral("Dentist"), std::nullopt, std::nullopt, std::nullopt},
         QMap<QString, QString>{{QStringLiteral("text"), QStringLiteral("Dentist")},
                                {QStringLiteral("offsetMinutes"), QStringLiteral("60")},
                                {QStringLiteral("durationMinutes"), QStringLiteral("60")},
                                {QStringLiteral("notes"), QStringLiteral("Created by Ploxen assistant")},
                                {QStringLiteral("connectorWritable"), QStringLiteral("1")}},
         QStringLiteral("Dentist")},
        {"a time that did not read",
         Event{QStringLiteral("dentist"), QStringLiteral("dentist next week"), std::nullopt, std::nullopt, QStringLiteral("next week")},
         QMap<QString, QString>{{QStringLiteral("text"), QStringLiteral("dentist")}, {QStringLiteral("unreadTime"), QStringLiteral("next week")}},
         QStringLiteral("dentist"), false},
        // The calendar keeps single events: the first of a repeat, and the card says so.
        {"a repeat",
         Event{QStringLiteral("Yoga class"), QStringLiteral("Yoga class every Monday at 7 pm"), now.addingSeconds(96000), std::nullopt,
               std::nullopt, QStringLiteral("every Monday")},
         QMap<QString, QString>{{QStringLiteral("text"), QStringLiteral("Yoga class")},
                                {QStringLiteral("startDate"), QStringLiteral("2026-05-10T08:53:20Z")},
                                {QStringLiteral("offsetMinutes"), QStringLiteral("1600")},
                                {QStringLiteral("durationMinutes"), QStringLiteral("60")},
                                {QStringLiteral("notes"), QStringLiteral("Created by Ploxen assistant")},
                                {QStringLiteral("connectorWritable"), QStringLiteral("1")},
                                {QStringLiteral("repeat"), QStringLiteral("every Monday")}},
         QStringLiteral("Yoga class \u2014 +96000s (only this one: repeating events are not offered)")},
        {"a repeat with no day to start on",
         Event{QStringLiteral("standup"), QStringLiteral("standup every weekday at 9"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
               QStringLiteral("every weekday")},
         QMap<QString, QString>{{QStringLiteral("text"), QStringLiteral("standup")}, {QStringLiteral("unofferedRepeat"), QStringLiteral("every weekday")}},
         QStringLiteral("standup"), false},
        {"no event asked for", std::nullopt, std::nullopt},
        {"nothing to call it", Event{QStringLiteral(" "), QStringLiteral("at noon"), now, std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AssistantActionRouter::RoutingServices services;
        services.now = [now] { return now; };
        services.formatEventStart = [now](Date start) { return QStringLiteral("+%1s").arg(start.secondsSince(now)); };
        // The detector must get the user's words unchanged and the same now that the services
        // report. A second clock reading would let the start and the offset drift apart.
        services.detectCalendarEvent = [&](const QString& text, Date at) {
            EXPECT_EQ(text, QStringLiteral("the words"));
            EXPECT_EQ(at, now);
            return c.heard;
        };
        const std::optional<AssistantActionRequest> request =
            AssistantActionRouter::parseCalendarTaskRequest(QStringLiteral("the words"), true, services);
        ASSERT_EQ(request.has_value(), c.payload.has_value());
        if (!request)
            continue;
        EXPECT_EQ(request->intent, AssistantActionIntent::createCalendarEvent);
        // An event lands in the calendar, whether the card waits or the answer refuses at once.
        EXPECT_EQ(request->title, QStringLiteral("Create calendar event"));
        EXPECT_EQ(request->requiresConfirmation, c.confirm);
        // The confirmation flag and the execution mode state the same decision twice, so they have
        // to change together.
        EXPECT_EQ(request->executionMode, c.confirm ? AssistantActionExecutionMode::confirmRequired : AssistantActionExecutionMode::direct);
        EXPECT_EQ(request->details, c.details);
        // The whole map is compared, so a key too many fails as surely as a missing one. That is
        // what keeps startDate out of a request for which no time was said.
        EXPECT_EQ(request->payload, *c.payload);
    }
    // Without a calendar reading no text is an event.
    EXPECT_FALSE(AssistantActionRouter::parseCalendarTaskRequest(QStringLiteral("create calendar task standup"), true, {}));
}

// Runs calendar requests against a calendar that records what it is asked. A test sets the fields
// first, calls run, then reads the result and the asked list; an empty list proves that the
// calendar was not reached.
struct CalendarEventFixture {
    const AccountDataLease lease{QUuid::createUuid(), QUuid::createUuid()};
    // Whether the lease still belongs to the signed-in account; isCurrent reports it to the
    // router.
    bool current = true;
    // Makes the account change in the middle of the calendar call, which reaches the router's
    // check after the save and not the one before it.
    bool switchAccountWhileSaving = false;
    // When set, the calendar refuses with these words.
    std::optional<QString> calendarFailure;
    QStringList connectorMessages;
    // One call to the calendar. The start is kept as seconds from now, so that tests can compare
    // it with plain numbers such as 900.
    struct Asked {
        QString title;
        double startsInSeconds = 0;
        qint64 duration = 0;
        std::optional<QString> notes;
        QString identifier;
    };
    QList<Asked> asked;
    const Date now = Date(800000000);

    // The operations capture this fixture by pointer and read its fields when they are called, so
    // a field changed after the router was built still takes effect. The fixture must outlive the
    // router and must not be moved meanwhile.
    AssistantActionRouter router()
    {
        AssistantActionRouter::Operations ops;
        ops.now = [this] { return now; };
        // Both parts are needed: the flag lets a test end the lease, and the comparison catches a
        // router that asks about some other lease.
        ops.isCurrent = [this](const AccountDataLease& l) { return current && l == lease; };
        ops.formatEventStart = [this](Date start) { return QStringLiteral("+%1s").arg(start.secondsSince(now)); };
        // The arguments come by value because this is a coroutine: they are then kept in its own
        // frame and don't hang on the caller's variables.
        ops.createCalendarEvent = [this](QString title, Date start, qint64 duration, std::optional<QString> notes, QString identifier)
            -> QCoro::Task<Result<AssistantActionRouter::Operations::CalendarEvent, QString>> {
            // Recorded before any refusal or account change, so the list counts attempts, not
            // successes.
            asked.append({title, start.secondsSince(now), duration, notes, identifier});
            if (switchAccountWhileSaving)
                current = false;
            if (calendarFailure)
                co_return Result<AssistantActionRouter::Operations::CalendarEvent, QString>(failure(*calendarFailure));
            // The event id is fixed and reappears as the id in the success result. The start is
            // handed back as asked, so the time in the message is the stored one.
            co_return AssistantActionRouter::Operations::CalendarEvent{start, QStringLiteral("EVENT-1"), connectorMessages};
        };
        return AssistantActionRouter(std::move(ops));
    }
    // Builds the request straight from a payload, without routing, so a test can supply payloads
    // as strange as it likes. The id is random unless a test needs to run the same card twice.
    ActionResult run(QMap<QString, QString> payload, QUuid id = QUuid::createUuid())
    {
        AssistantActionRequest request;
        request.id = id;
        request.intent = AssistantActionIntent::createCalendarEvent;
        request.payload = std::move(payload);
        std::optional<ActionResult> out;
        // A lambda without captures that takes everything by value: router, request and lease then
        // live in the coroutine's frame for as long as it runs. With captures they would sit in
        // the closure, a temporary that is gone after this statement.
        auto task = [](AssistantActionRouter r, AssistantActionRequest q, AccountDataLease l, std::optional<ActionResult>* o) -> QCoro::Task<void> {
            o->emplace(co_await r.executeCalendarEvent(std::move(q), std::move(l)));
        }(router(), std::move(request), lease, &out);
        // No event loop is run here. The calendar above answers without suspending, so the task
        // must have finished by the time the call returned; an operation that really waits would
        // leave out empty and fail here.
        EXPECT_TRUE(out.has_value());
        return out.value_or(ActionResult{});
    }
};

TEST(AssistantActionRouter, ACalendarEventStartsNoSoonerThanFifteenMinutesAndSaysWhen)
{
    // With no startDate the start is now plus the offset. "5" is raised to the floor, 15 * 60 =
    // 900 seconds; "+30" reads as 30 and gives 1800; a missing or unreadable offset counts as 60
    // minutes, giving 3600. The floor is for the start alone: a length of 10 minutes stays 10.
    const struct {
        const char* name;
        QMap<QString, QString> payload;
        double startsIn;
        qint64 duration;
    } cases[] = {
        {"offset 5", {{QStringLiteral("text"), QStringLiteral("Standup")}, {QStringLiteral("offsetMinutes"), QStringLiteral("5")}}, 15 * 60.0, 60},
        {"no offset or length", {{QStringLiteral("text"), QStringLiteral(" Standup ")}}, 60 * 60.0, 60},
        {"+30, for 10", {{QStringLiteral("text"), QStringLiteral("Standup")}, {QStringLiteral("offsetMinutes"), QStringLiteral("+30")},
                         {QStringLiteral("durationMinutes"), QStringLiteral("10")}}, 30 * 60.0, 10},
        {"unreadable offset", {{QStringLiteral("text"), QStringLiteral("Standup")}, {QStringLiteral("offsetMinutes"), QStringLiteral("soon")}},
         60 * 60.0, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarEventFixture f;
        const ActionResult result = f.run(c.payload);
        // Ends the test if the calendar was not asked, as the lines below index the first entry.
        ASSERT_EQ(f.asked.size(), 1);
        // The second row sends " Standup ", so this also shows that the title is trimmed before it
        // reaches the calendar.
        EXPECT_EQ(f.asked[0].title, QStringLiteral("Standup"));
        EXPECT_DOUBLE_EQ(f.asked[0].startsInSeconds, c.startsIn);
        EXPECT_EQ(f.asked[0].duration, c.duration);
        EXPECT_EQ(result, ActionResult::success(QStringLiteral("Calendar event created for +%1s.").arg(c.startsIn), QStringLiteral("EVENT-1")));
    }
}

// The start said is the start stored, however long the user takes to click: 5 minutes ahead stays 5
// minutes ahead of when it was said (no 15-minute floor), and a start already past at the click is
// still the one said. A time that did not read creates nothing.
TEST(AssistantActionRouter, ACalendarEventStartsAtTheMomentSaidHoweverLateTheClick)
{
    // First a click right away, then one two hours late. The start is 300 - 0 = 300 seconds ahead
    // in the first round and 300 - 7200 = -6900, that is in the past, in the second.
    for (const double saidAgo : {0.0, 7200.0}) {
        SCOPED_TRACE(saidAgo);
        CalendarEventFixture f;
        const Date start = f.now.addingSeconds(300 - saidAgo);
        // The same text form that routing writes into the payload: UTC to the whole second, such
        // as 2026-05-09T06:18:20Z for the first round.
        const QString iso = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(start.unixSeconds()), Qt::UTC).toString(Qt::ISODate);
        // The offset of 5 is there to be ignored. If it were used, the floor would make it 900
        // seconds, so a start of 300 can come from startDate alone.
        const ActionResult result = f.run({{QStringLiteral("text"), QStringLiteral("Lunch")},
                                           {QStringLiteral("startDate"), iso},
                                           {QStringLiteral("offsetMinutes"), QStringLiteral("5")}});
        ASSERT_EQ(f.asked.size(), 1);
        EXPECT_DOUBLE_EQ(f.asked[0].startsInSeconds, 300 - saidAgo);
        EXPECT_EQ(result.status, AssistantActionResultStatus::success);
    }
    {
        // A start that is no internet date-time is no start: the offset holds.
        CalendarEventFixture f;
        // 30 minutes is chosen to tell the fallbacks apart: 1800 seconds is neither the 900 of the
        // floor nor the 3600 of a missing offset.
        f.run({{QStringLiteral("text"), QStringLiteral("Lunch")}, {QStringLiteral("startDate"), QStringLiteral("tomorrow")},
               {QStringLiteral("offsetMinutes"), QStringLiteral("30")}});
        ASSERT_EQ(f.asked.size(), 1);
        EXPECT_DOUBLE_EQ(f.asked[0].startsInSeconds, 1800);
    }
    CalendarEventFixture f;
    // Without the unreadTime key this payload would be valid and would start in 60 minutes. The
    // key has to stop it before that default applies, or the user would get an event at a time
    // they didn't say.
    const ActionResult refused = f.run({{QStringLiteral("text"), QStringLiteral("dentist")}, {QStringLiteral("unreadTime"), QStringLiteral("next week")}});
    EXPECT_TRUE(f.asked.isEmpty());
    EXPECT_EQ(refused, ActionResult::failure(QStringLiteral("Event not created: I couldn't read the time \u201Cnext week\u201D."),
                                             QStringLiteral("Say it like \u201Ctomorrow at noon\u201D, \u201Con Friday at 3 pm\u201D or \u201Cin 2 hours\u201D.")));
}

// A calendar request at a clock time of today already past is answered at once, in words that say
// it has passed; no card waits for it and nothing is written.
TEST(AssistantActionRouter, ACalendarEventAtATimeAlreadyPastIsRefusedAsPassed)
{
    CalendarEventFixture f;
    AssistantActionRouter::RoutingServices services;
    services.now = [&f] { return f.now; };
    // The plus sign is fixed text, so a start in the past reads "+-8400s" in the expected message
    // below.
    services.formatEventStart = [&f](Date start) { return QStringLiteral("+%1s").arg(start.secondsSince(f.now)); };
    // Only passedStart is set, 8400 seconds (2 h 20 min) before now, and the ordinary start stays
    // empty. Routing must not mistake that for "no time said", which would put the event 60
    // minutes ahead.
    services.detectCalendarEvent = [](const QString&, Date now) -> std::optional<AssistantActionRouter::RoutingServices::DetectedCalendarEvent> {
        return AssistantActionRouter::RoutingServices::DetectedCalendarEvent{.title = QStringLiteral("breakfast with Sam"),
                                                                             .words = QStringLiteral("breakfast with Sam today at 8 am"),
                                                                             .passedStart = now.addingSeconds(-8400)};
    };
    // Goes through routeIntent, the entry for any command, and not the calendar parser alone, so
    // it also shows that the sentence is led to the calendar reading.
    const std::optional<AssistantActionRequest> request =
        AssistantActionRouter::routeIntent(QStringLiteral("add breakfast with Sam to my calendar today at 8 am"), false, services);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->intent, AssistantActionIntent::createCalendarEvent);
    EXPECT_FALSE(request->requiresConfirmation);
    // The routed payload is executed as it stands. The refusal names the time, so the passed start
    // must have survived the trip through the payload's strings.
    EXPECT_EQ(f.run(request->payload),
              ActionResult::failure(QStringLiteral("Event not created: +-8400s has already passed."),
                                    QStringLiteral("Say a time still ahead, like \u201Ctomorrow at noon\u201D or \u201Cin 2 hours\u201D.")));
    EXPECT_TRUE(f.asked.isEmpty());
}

// A card's request is saved under the card's own id, so that a second run, or one after the
// application died, finds its event instead of adding another; a repeat's first event says it is
// the only one, and a repeat with no day to start on adds nothing.
TEST(AssistantActionRouter, ACalendarEventIsSavedUnderItsRequestsIdAndARepeatSaysOnlyOneWasAdded)
{
    // Written in lower case with braces, while the calendar gets it in upper case without them.
    // That form has to stay the same from run to run, since a lookup by identifier depends on it.
    const QUuid card = QUuid::fromString(QStringLiteral("{6f1e2d3c-4b5a-4978-8877-665544332211}"));
    {
        CalendarEventFixture f;
        // Two separate requests and routers with one id. The router keeps no memory of the first
        // run and asks the calendar both times; the equal identifier is what lets the calendar
        // side recognise the event.
        f.run({{QStringLiteral("text"), QStringLiteral("Standup")}}, card);
        f.run({{QStringLiteral("text"), QStringLiteral("Standup")}}, card);
        ASSERT_EQ(f.asked.size(), 2);
        EXPECT_EQ(f.asked[0].identifier, QStringLiteral("6F1E2D3C-4B5A-4978-8877-665544332211"));
        EXPECT_EQ(f.asked[1].identifier, f.asked[0].identifier);
    }
    {
        CalendarEventFixture f;
        // No offset in the payload, hence +3600s. The sentence about the repeat follows the normal
        // confirmation: the event was created, so this is a success with a remark.
        EXPECT_EQ(f.run({{QStringLiteral("text"), QStringLiteral("Yoga class")}, {QStringLiteral("repeat"), QStringLiteral("every Monday")}}).userMessage,
                  QStringLiteral("Calendar event created for +3600s. Only this one was added: repeating events are not offered."));
    }
    CalendarEventFixture f;
    // Refused before the calendar is asked, although the title is fine and an offset of 60 minutes
    // could have been assumed. The message repeats the words of the repeat, so the user sees what
    // was not accepted.
    EXPECT_EQ(f.run({{QStringLiteral("text"), QStringLiteral("standup")}, {QStringLiteral("unofferedRepeat"), QStringLiteral("every weekday")}}),
              ActionResult::failure(QStringLiteral("Event not created: repeating events are not offered (every weekday)."),
                                    QStringLiteral("Ask for one event at a time (for example: on Monday at 9 am).")));
    EXPECT_TRUE(f.asked.isEmpty());
}

// An adjustment typed for a calendar card changes what it reads as, and the card says the new
// start; one that does not read changes nothing and says so.
TEST(AssistantActionRouter, AnAdjustmentChangesACalendarCardOrIsRefusedInWords)
{
    using Services = AssistantActionRouter::RoutingServices;
    const Date now(800000000);
    Services services;
    services.now = [now] { return now; };
    services.formatEventStart = [now](Date start) { return QStringLiteral("+%1s").arg(start.secondsSince(now)); };
    // Holds the start that the reader was given, to check that the card's current start is passed
    // along; a reader needs it for a change relative to that start.
    std::optional<Date> startSeen;
    // An adjustment has three optional parts, title, start and length, and an empty part means
    // "leave as it is". The words are compared exactly, so the reader recognises them only if the
    // caller has trimmed them.
    services.readEventAdjustment = [&](const QString& words, std::optional<Date> start, Date) -> std::optional<Services::EventAdjustment> {
        startSeen = start;
        if (words == u"at 5 pm instead")
            return Services::EventAdjustment{std::nullopt, now.addingSeconds(7200), std::nullopt};
        if (words == u"call it Team sync for 30 minutes")
            return Services::EventAdjustment{QStringLiteral("Team sync"), std::nullopt, 30};
        return std::nullopt;
    };
    // The card as it was before: a start 96000 seconds ahead, in both forms, and a length of 60
    // minutes. It is const and is used for all three adjustments, so each one starts from the same
    // draft and not from the result of the one before.
    const QMap<QString, QString> lunch{{QStringLiteral("text"), QStringLiteral("lunch")},
                                       {QStringLiteral("startDate"), QStringLiteral("2026-05-10T08:53:20Z")},
                                       {QStringLiteral("offsetMinutes"), QStringLiteral("1600")},
                                       {QStringLiteral("durationMinutes"), QStringLiteral("60")}};
    const auto moved = AssistantActionRouter::revisedCalendarEvent(lunch, QStringLiteral("  at 5 pm instead "), services);
    ASSERT_TRUE(moved.ok());
    // startDate was parsed back from its text to the exact moment: 2026-05-10T08:53:20Z is 96000
    // seconds after now.
    EXPECT_EQ(startSeen, now.addingSeconds(96000));
    EXPECT_EQ(moved.value().details, QStringLiteral("lunch \u2014 +7200s"));
    // Both forms of the start must move together: 7200 seconds after 06:13:20 is 08:13:20, and
    // 7200 / 60 is 120 minutes. Were startDate left behind, execution would still use the old
    // time, as it takes precedence over the offset.
    EXPECT_EQ(moved.value().payload.value(QStringLiteral("startDate")), QStringLiteral("2026-05-09T08:13:20Z"));
    EXPECT_EQ(moved.value().payload.value(QStringLiteral("offsetMinutes")), QStringLiteral("120"));

    // No new start in this one, so the card keeps +96000s while the title and the length change.
    const auto renamed = AssistantActionRouter::revisedCalendarEvent(lunch, QStringLiteral("call it Team sync for 30 minutes"), services);
    ASSERT_TRUE(renamed.ok());
    EXPECT_EQ(renamed.value().details, QStringLiteral("Team sync \u2014 +96000s"));
    EXPECT_EQ(renamed.value().payload.value(QStringLiteral("text")), QStringLiteral("Team sync"));
    EXPECT_EQ(renamed.value().payload.value(QStringLiteral("durationMinutes")), QStringLiteral("30"));

    // The reader gives nothing back for these words. The result is then an error that quotes them,
    // not an unchanged draft, so the caller can tell a refusal from an adjustment that was
    // applied.
    const auto refused = AssistantActionRouter::revisedCalendarEvent(lunch, QStringLiteral("bring snacks"), services);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), QStringLiteral("Nothing changed: I couldn't read a new time, length or title in your adjustment (bring snacks). "
                                              "The draft stays as it was, and nothing was added to your calendar."));
}

// What can happen around the calendar call, one fixture per case so that no flag or recorded call
// carries over.
TEST(AssistantActionRouter, ACalendarEventTellsTheConnectorsTheCalendarsRefusalAndAnAccountChange)
{
    const QMap<QString, QString> standup{{QStringLiteral("text"), QStringLiteral("Standup")}, {QStringLiteral("notes"), QStringLiteral("room 4")}};
    {
        // Messages from connectors are added behind the confirmation with a space between, and the
        // notes from the payload reach the calendar unchanged.
        CalendarEventFixture f;
        f.connectorMessages = {QStringLiteral("Opened Google Calendar draft.")};
        EXPECT_EQ(f.run(standup).userMessage, QStringLiteral("Calendar event created for +3600s. Opened Google Calendar draft."));
        EXPECT_EQ(f.asked[0].notes, QStringLiteral("room 4"));
    }
    {
        // The calendar's own words become the failure message as they are, with no second hint
        // added.
        CalendarEventFixture f;
        f.calendarFailure = QStringLiteral("Calendar access is denied. Enable Calendar permission for Tuskel in System Settings.");
        EXPECT_EQ(f.run(standup), ActionResult::failure(*f.calendarFailure));
    }
    {
        // A title of blanks counts as none, and the calendar must not be asked. Unlike the
        // refusals above, this one answers with the form of a valid command.
        CalendarEventFixture f;
        EXPECT_EQ(f.run({{QStringLiteral("text"), QStringLiteral("  ")}}),
                  ActionResult::failure(QStringLiteral("Calendar task payload is invalid."),
                                        QStringLiteral("Try: create calendar task <title> in 60 minutes")));
        EXPECT_TRUE(f.asked.isEmpty());
    }
    // The lease is checked on both sides of the save. Changed before: current is false from the
    // start and the calendar is not asked. Changed during: the calendar is asked once and the
    // account switches inside that call. Either way the result is the cancellation marker, so the
    // new account is not shown a confirmation that belongs to the old one.
    for (const bool duringTheSave : {false, true}) {
        SCOPED_TRACE(duringTheSave ? "account changed while saving" : "account changed before");
        CalendarEventFixture f;
        f.current = duringTheSave;
        f.switchAccountWhileSaving = duringTheSave;
        EXPECT_EQ(f.run(standup), ActionResult::failure(AssistantActionRouter::cancelledAgentExecutionMarker));
        EXPECT_EQ(f.asked.size(), duringTheSave ? 1 : 0);
    }
}

}  // namespace
