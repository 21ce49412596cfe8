// Carrying out routed requests: what each intent asks of its service, the reply it gives, the
// payload values it refuses, and that nothing happens for an account that is no longer current.

#include "agent/AssistantActionRouter.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace ploxen;

namespace routerExecuteTests {

using Payload = QMap<QString, QString>;
using Ops = AssistantActionRouter::Operations;

// Stands in for the services around the router: the flags and optionals choose what a service
// answers, and the lists record what it was asked. A test sets these members, calls run(), then
// compares the returned ActionResult with the lists. The lists belong to the fixture and not to a
// router, so several runs on one fixture keep appending to them.
struct Fixture {
    // run() passes this lease to execute() and isCurrent compares against it, so a router asking
    // about some other lease is told it is not current.
    const AccountDataLease lease{QUuid::createUuid(), QUuid::createUuid()};
    // The clock stands still at this value, which lets tests compare due times to the exact
    // second. A test that needs another moment must set it before run().
    Date now = Date(800000000);
    // Left empty, it is not installed at all, and the router has to refuse a passed reminder in
    // its own words.
    std::function<Ops::PassedReminderWords(Date, Date)> passedReminder;
    // Handed back for every note the store takes, and the one id hasNote knows. Two saves in one
    // fixture therefore share an id.
    const QUuid noteId = QUuid::fromString(QStringLiteral("{0b7e6f2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b}"));
    bool current = true;
    // False makes addNoteReturningId return nothing and setReminder answer refused, unless
    // reminderKept decides the latter.
    bool storeTakes = true;
    // The answer to both notesWritten and remindersWritten. It is separate from storeTakes, so a
    // test can have the store accept an item whose write is then not confirmed.
    bool written = true;
    bool switchAccountDuringDelivery = false;
    QList<Ops::NoteToSave> notes;
    QList<std::pair<QUuid, QString>> moves;
    struct Reminder {
        QString text;
        // Distance from the fixture's now and not a point in time: a reminder due 30 minutes ahead
        // is recorded as 1800.
        double dueInSeconds;
        std::optional<qint64> recurrence;
    };
    QList<Reminder> reminders;
    // What setting a reminder comes to; none: set where the store takes it, else refused.
    std::optional<Ops::ReminderKept> reminderKept;
    QStringList providers;
    // One "provider:title" entry per attempt, in order, including attempts that came to nothing.
    QStringList deliveries;
    // Two different absences: no value here means there is no meeting, while a value holding an
    // empty summary is a meeting without a summary.
    std::optional<Ops::NewestMeeting> meeting;

    // Builds a new router whose operations point back into this fixture through the captured this.
    // The fixture must stay in place and outlive the router, and a change to a flag takes effect
    // even after the router is built.
    AssistantActionRouter router()
    {
        Ops ops;
        ops.now = [this] { return now; };
        ops.isCurrent = [this](const AccountDataLease& l) { return current && l == lease; };
        ops.notesWritten = [this]() -> QCoro::Task<bool> { co_return written; };
        ops.addNoteReturningId = [this](const Ops::NoteToSave& note) -> std::optional<QUuid> {
            // Recorded before storeTakes is looked at, so the list shows what the router asked for
            // and not what was stored. An empty list means the store was never approached.
            notes.append(note);
            return storeTakes ? std::optional(noteId) : std::nullopt;
        };
        // Any other id counts as a note that no longer exists, which is how a freshly made random
        // id plays a deleted note.
        ops.hasNote = [this](const QUuid& id) { return id == noteId; };
        ops.moveNote = [this](const QUuid& id, const QString& drawer) { moves.append({id, drawer}); };
        ops.setReminder = [this](const QString& text, Date due, std::optional<qint64> recurrence, const QUuid&) {
            // As with notes, the request is recorded first, so a refused reminder still appears in
            // the list.
            reminders.append({text, due.secondsSince(now), recurrence});
            // A preset outcome wins over storeTakes, for outcomes other than set and refused.
            if (reminderKept)
                return *reminderKept;
            using Kept = Ops::ReminderKept;
            return storeTakes ? Kept{Kept::Outcome::set, {}}
                              : Kept{Kept::Outcome::refused, QStringLiteral("Reminder not saved: it could not be stored.")};
        };
        ops.remindersWritten = [this]() -> QCoro::Task<bool> { co_return written; };
        ops.recurrenceLabel = [](qint64 minutes) { return QStringLiteral("every %1 minutes").arg(minutes); };
        // Assigned only when a test supplied it, so the router meets a missing operation and not a
        // wrapper around an empty function, which would throw when called.
        if (passedReminder)
            ops.passedReminder = passedReminder;
        // Keeps no timer state: start succeeds with the task name in its message, and any other
        // command answers that nothing is running.
        ops.workTimer = [](Ops::TimerCommand command, const QString& task, Date) {
            if (command == Ops::TimerCommand::start)
                return Ops::TimerOutcome{true, QStringLiteral("Started ") + task};
            return Ops::TimerOutcome{false, QStringLiteral("No timer is running.")};
        };
        ops.newestMeeting = [this] { return meeting; };
        ops.taskWriteProviders = [this] { return providers; };
        // The strings come by value because this is a coroutine: parameters are kept in its frame,
        // whereas references could outlive what they refer to if it were ever suspended.
        ops.deliverTask = [this](QString provider, QString title, QString, std::optional<Date>) -> QCoro::Task<std::optional<QString>> {
            deliveries.append(provider + QLatin1Char(':') + title);
            // The switch happens after this delivery is recorded and before its result goes back,
            // so the account is stale by the time the router could turn to the next provider.
            if (switchAccountDuringDelivery)
                current = false;
            // The provider named "Broken" yields no sentence, which plays a delivery that did not
            // succeed.
            if (provider == QLatin1String("Broken"))
                co_return std::nullopt;
            co_return provider + QStringLiteral(" has it.");
        };
        return AssistantActionRouter(std::move(ops));
    }

    // Runs one request to its end and returns the result, so tests can treat the asynchronous
    // execute() as a plain call. userConfirmed is false unless a test passes true for the user's
    // click.
    ActionResult run(AssistantActionIntent intent, Payload payload, bool userConfirmed = false)
    {
        AssistantActionRequest request;
        request.intent = intent;
        request.payload = std::move(payload);
        // Stays empty until the coroutine has finished, which makes it both the result slot and
        // the signal waited for below.
        std::optional<ActionResult> out;
        // The lambda captures nothing and takes all it needs as parameters. Parameters live in the
        // coroutine frame, but captures live in the lambda object, a temporary that is gone after
        // this statement while the coroutine may still be suspended.
        auto task = [](AssistantActionRouter r, AssistantActionRequest q, AccountDataLease l, bool confirmed,
                       std::optional<ActionResult>* o) -> QCoro::Task<void> {
            o->emplace(co_await r.execute(std::move(q), std::move(l), confirmed));
        }(router(), std::move(request), lease, userConfirmed, &out);
        // The coroutine writes through a pointer to the local out, so this function has to wait
        // here before it returns.
        test::waitUntil([&] { return out.has_value(); });
        // EXPECT and not ASSERT, since ASSERT needs a function returning void. If no result came,
        // the test is marked failed and the default ActionResult below avoids reading an empty
        // optional.
        EXPECT_TRUE(out.has_value());
        return out.value_or(ActionResult{});
    }
};

TEST(AssistantActionRouterExecute, EachIntentAnswersWithItsServicesResult)
{
    using I = AssistantActionIntent;
    // The fixture's noteId without braces, the form in which results carry it. As a payload value
    // the id is accepted in this form, and with braces in the write failure test further down.
    const QString ref = QStringLiteral("0b7e6f2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b");
    // The rows also pin down small rules. Surrounding spaces are dropped from drawer and task
    // names, an empty categoryName gives way to preferredSection, and an unknown section such as
    // "nowhere" ends in Notes. For a repeat of 60 the service's label "every 60 minutes" is placed
    // into the reply, while a repeat of 0 gives the one-time reply "5m from now".
    const struct {
        const char* name;
        I intent;
        Payload payload;
        ActionResult expected;
    } cases[] = {
        {"note in a drawer", I::createNote, {{"text", " Buy milk "}, {"categoryName", "Work"}}, ActionResult::success("Saved to Work.", ref)},
        {"note to remember", I::createNote, {{"text", "Gate 4711"}, {"categoryName", ""}, {"preferredSection", "remember"}},
         ActionResult::success("Saved to remember.", ref)},
        {"plain note", I::createNote, {{"text", "Gate 4711"}, {"preferredSection", "nowhere"}}, ActionResult::success("Saved to Notes.", ref)},
        {"empty note", I::createNote, {{"text", "  "}}, ActionResult::failure("Could not create note.", QStringLiteral("Try: note: <text>"))},
        {"task", I::createTask, {{"text", "Call Bob"}}, ActionResult::success("Saved to To Do.", ref)},
        {"empty task", I::createTask, {}, ActionResult::failure("Task payload is invalid.", QStringLiteral("Try: create task <title>"))},
        // Plainly a to-do, with nothing to do named: none is made, and the answer says so.
        {"task naming nothing", I::createTask, {{"toDoUnnamed", "add that to my to-do list"}},
         ActionResult::failure("No to-do made: I couldn't tell what to put on your to-do list.",
                               QStringLiteral("Say it with the to-do, like \u201Cput call the plumber on my to-do list\u201D."))},
        {"reminder +30", I::createReminder, {{"text", "Stretch"}, {"offsetMinutes", "+30"}}, ActionResult::success("Reminder created for 30m from now.")},
        {"recurring reminder", I::createReminder, {{"text", "Water"}, {"offsetMinutes", "5"}, {"recurrenceMinutes", "60"}},
         ActionResult::success("Recurring reminder created every 60 minutes.")},
        {"reminder repeat 0 is once", I::createReminder, {{"text", "Water"}, {"offsetMinutes", "5"}, {"recurrenceMinutes", "0"}},
         ActionResult::success("Reminder created for 5m from now.")},
        // Plainly a reminder, none set: the answer says why.
        {"reminder at a time that did not read", I::createReminder, {{"text", "den Ölwechsel"}, {"unreadTime", "nächste woche"}},
         ActionResult::failure("Reminder not set: I couldn't read the time \u201Cn\u00E4chste woche\u201D.",
                               QStringLiteral("Say it like \u201Cat 5 pm\u201D, \u201Ctomorrow at 9\u201D or \u201Cin 20 minutes\u201D."))},
        {"reminder with a repeat no interval keeps", I::createReminder, {{"text", "mow the lawn"}, {"unkeptRepeat", "every weekend"}},
         ActionResult::failure("Reminder not set: a reminder repeats every day or every week, not \u201Cevery weekend\u201D.",
                               QStringLiteral("Say it like \u201Cevery Monday at 9\u201D or \u201Cevery day at 8\u201D."))},
        {"reminder with nothing to be reminded of", I::createReminder, {{"wordingMissing", "every monday at 7"}},
         ActionResult::failure("Reminder not set: what should I remind you about?",
                               QStringLiteral("Say it with the time, like \u201Cremind me every Monday at 9 to put the bins out\u201D."))},
        // Neither a countdown of a guessed length nor a work timer called "a few minutes".
        {"timer of a length that does not read", I::startWorkTimer, {{"unreadLength", "a few minutes"}},
         ActionResult::failure(QStringLiteral("Timer not set: I couldn't read the length \u201Ca few minutes\u201D."),
                               QStringLiteral("Say how long it should run, like \u201C5 minutes\u201D or \u201Chalf an hour\u201D."))},
        {"move", I::moveNoteToDrawer, {{"noteId", ref}, {"categoryName", " Work "}}, ActionResult::success("Moved note to Work.", ref)},
        {"move without id", I::moveNoteToDrawer, {{"categoryName", "Work"}},
         ActionResult::failure("Could not move note.", QStringLiteral("Open or ask about the note first, then say: move this note to drawer Work."))},
        {"move without drawer", I::moveNoteToDrawer, {{"noteId", ref}, {"categoryName", " "}},
         ActionResult::failure("Could not move note.", QStringLiteral("Tell me the drawer name."))},
        {"move a deleted note", I::moveNoteToDrawer, {{"noteId", QUuid::createUuid().toString()}, {"categoryName", "Work"}},
         ActionResult::failure("Could not find that note anymore.")},
        {"timer start", I::startWorkTimer, {{"task", " Report "}}, ActionResult::success("Started Report")},
        {"timer stop with none", I::stopWorkTimer, {}, ActionResult::failure("No timer is running.")},
        {"no meeting", I::openRecentMeeting, {}, ActionResult::unavailable("No recent meetings found.")},
        {"capabilities", I::agentCapabilitiesOverview, {{"locale", "de"}},
         ActionResult::success(AssistantActionRouter::agentCapabilitiesOverview(QStringLiteral("de")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row, so notes from one row cannot satisfy or spoil the check of
        // another.
        Fixture f;
        EXPECT_EQ(f.run(c.intent, c.payload), c.expected);
        // A refusal saves nothing.
        if (c.expected.status != AssistantActionResultStatus::success)
            EXPECT_TRUE(f.notes.empty());
    }
}

// For flags, "1" and "0" are the values that count, and a word such as "true" or "false" leaves
// the intent's default in place. That default for forceSingleTaskItem is off for a note and on for
// a task.
TEST(AssistantActionRouterExecute, ReadsTheFlagsAndNumbersOfThePayloadStrictly)
{
    {
        Fixture f;
        // "true" is not read as on, so forceSingleTaskItem stays false, while "1" does turn
        // preserveCapturedBody on.
        f.run(AssistantActionIntent::createNote, {{"text", "a"}, {"forceSingleTaskItem", "true"}, {"preserveCapturedBody", "1"}});
        // "false" is not read as off, so the task keeps its default of true. With no categoryName
        // it goes to the To Do drawer.
        f.run(AssistantActionIntent::createTask, {{"text", "b"}, {"forceSingleTaskItem", "false"}});
        // "0" does switch the default off, and a named drawer replaces To Do.
        f.run(AssistantActionIntent::createTask, {{"text", "c"}, {"forceSingleTaskItem", "0"}, {"categoryName", "Errands"}});
        // ASSERT ends the test here if a note is missing, before the indexing below could run past
        // the list.
        ASSERT_EQ(f.notes.size(), 3);
        EXPECT_FALSE(f.notes[0].forceSingleTaskItem);
        EXPECT_TRUE(f.notes[0].preserveCapturedBody);
        EXPECT_TRUE(f.notes[1].forceSingleTaskItem);
        EXPECT_EQ(f.notes[1].categoryName, QStringLiteral("To Do"));
        EXPECT_FALSE(f.notes[2].forceSingleTaskItem);
        EXPECT_EQ(f.notes[2].categoryName, QStringLiteral("Errands"));
    }
    // Two kinds of bad offset get the same refusal: "0" and "-5" are integers but not ahead of
    // now, while the others are not strict integers. The last has twenty digits, more than 64 bits
    // can hold.
    for (const char* offset : {"0", "-5", "abc", " 30", "30 ", "", "99999999999999999999"}) {
        SCOPED_TRACE(offset);
        Fixture f;
        EXPECT_EQ(f.run(AssistantActionIntent::createReminder, {{"text", "Stretch"}, {"offsetMinutes", offset}}),
                  ActionResult::failure("Reminder payload is invalid.", QStringLiteral("Try: remind me <text> in 30 minutes")));
        EXPECT_TRUE(f.reminders.isEmpty());
    }
    Fixture f;
    f.run(AssistantActionIntent::createReminder, {{"text", " Stretch "}, {"offsetMinutes", "30"}});
    ASSERT_EQ(f.reminders.size(), 1);
    EXPECT_EQ(f.reminders[0].text, QStringLiteral("Stretch"));
    // 30 minutes times 60 is 1800 seconds, measured from the fixture's fixed clock.
    EXPECT_DOUBLE_EQ(f.reminders[0].dueInSeconds, 1800);
}

// A reminder routed with the moment it was read for is due at that moment, however long it took to
// carry out, so a clock time is due at its minute with the seconds at 0; one whose moment is not
// after now is refused in the words the keys use, and nothing is stored.
TEST(AssistantActionRouterExecute, AReminderIsDueAtTheMomentReadAndOneAlreadyPastIsRefused)
{
    // Eighteen seconds before noon, so a due time counted in whole minutes from now would visibly
    // differ from the clock time that was asked for.
    const Date now = Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(11, 59, 42), QTimeZone::utc()));
    // Writes the payload value with the router's own dueAtValue, so the test depends on the router
    // reading back what it wrote and not on a particular text form.
    const auto at = [](int hour, int minute, int second = 0) {
        return AssistantActionRouter::dueAtValue(Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second), QTimeZone::utc())));
    };
    // dueAt wins over offsetMinutes in these rows. Noon minus 11:59:42 is 18 seconds, where an
    // offset of 1 would give 60. 13:00:00 is 3618 seconds away, where an offset of 999 would give
    // 59940. The last row is due exactly now and is refused, so the moment has to be strictly
    // later.
    const struct {
        const char* name;
        Payload payload;
        std::optional<double> dueIn;  // none: refused as passed
    } cases[] = {
        {"noon, typed at 11:59:42", {{"text", "call Anna"}, {"offsetMinutes", "1"}, {"dueAt", at(12, 0)}}, 18},
        {"an hour on, its minutes counted long ago", {{"text", "call Anna"}, {"offsetMinutes", "999"}, {"dueAt", at(13, 0)}}, 3618},
        {"a repeat", {{"text", "stretch"}, {"offsetMinutes", "61"}, {"recurrenceMinutes", "1440"}, {"dueAt", at(13, 0)}}, 3618},
        {"earlier today", {{"text", "call Anna"}, {"offsetMinutes", "1"}, {"dueAt", at(9, 0)}}, std::nullopt},
        {"this very second", {{"text", "call Anna"}, {"offsetMinutes", "1"}, {"dueAt", at(11, 59, 42)}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.now = now;
        QList<std::pair<Date, Date>> asked;
        // Must be set before run(), because router() copies it into the operations at that point.
        // It notes both moments it was given and returns fixed words, which the refusal has to
        // repeat.
        f.passedReminder = [&asked](Date due, Date at) {
            asked.append({due, at});
            return Ops::PassedReminderWords{QStringLiteral("Reminder not set: it has passed."), QStringLiteral("Say another time.")};
        };
        const ActionResult result = f.run(AssistantActionIntent::createReminder, c.payload);
        if (c.dueIn) {
            EXPECT_EQ(result.status, AssistantActionResultStatus::success) << result.userMessage.toStdString();
            ASSERT_EQ(f.reminders.size(), 1);
            EXPECT_DOUBLE_EQ(f.reminders[0].dueInSeconds, *c.dueIn);
            // The words for a passed reminder are not asked for when the reminder is still ahead.
            EXPECT_TRUE(asked.isEmpty());
        } else {
            EXPECT_EQ(result, ActionResult::failure("Reminder not set: it has passed.", QStringLiteral("Say another time.")));
            // The list fills on every setReminder call, so this shows that the service was not
            // even asked.
            EXPECT_TRUE(f.reminders.isEmpty());
            ASSERT_EQ(asked.size(), 1);
            // The due moment handed over is the one in the payload, not one recounted from
            // offsetMinutes.
            EXPECT_EQ(asked[0].first, *AssistantActionRouter::dueAtIn(c.payload));
            EXPECT_EQ(asked[0].second, now);
        }
    }
    // Without words of its own the refusal still says so.
    Fixture f;
    f.now = now;
    EXPECT_EQ(f.run(AssistantActionIntent::createReminder, {{"text", "call Anna"}, {"offsetMinutes", "1"}, {"dueAt", at(9, 0)}}),
              ActionResult::failure("Reminder not set: its time has already passed."));
}

// What the store refused or the disk did not take is not reported as saved.
TEST(AssistantActionRouterExecute, ASaveTheStoreRefusedOrTheDiskDidNotTakeIsAFailure)
{
    using I = AssistantActionIntent;
    // A row turns off storeTakes or written but not both, so its failure has a single cause. A
    // refused note or task is worded by the router, while a refused reminder carries the service's
    // own sentence. The move has no refusal row, as moveNote returns nothing and just its write
    // can fail.
    const struct {
        const char* name;
        I intent;
        Payload payload;
        bool storeTakes;
        bool written;
        ActionResult expected;
    } cases[] = {
        {"note refused", I::createNote, {{"text", "a"}}, false, true, ActionResult::failure("Could not create note.")},
        {"note not written", I::createNote, {{"text", "a"}}, true, false, ActionResult::failure(WriteConfirmation::noteNotWrittenMessage)},
        {"task refused", I::createTask, {{"text", "a"}}, false, true, ActionResult::failure("Could not create task.")},
        {"task not written", I::createTask, {{"text", "a"}}, true, false, ActionResult::failure(WriteConfirmation::noteNotWrittenMessage)},
        {"reminder refused", I::createReminder, {{"text", "a"}, {"offsetMinutes", "5"}}, false, true,
         ActionResult::failure("Reminder not saved: it could not be stored.")},
        {"reminder not written", I::createReminder, {{"text", "a"}, {"offsetMinutes", "5"}}, true, false,
         ActionResult::failure(WriteConfirmation::reminderNotWrittenMessage)},
        {"move not written", I::moveNoteToDrawer, {{"noteId", "{0b7e6f2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b}"}, {"categoryName", "Work"}}, true, false,
         ActionResult::failure(WriteConfirmation::moveNotWrittenMessage)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.storeTakes = c.storeTakes;
        f.written = c.written;
        EXPECT_EQ(f.run(c.intent, c.payload), c.expected);
    }
}

// The same reminder asked for again while it is set: the one set stands, and the answer is the
// words of its setting ("Reminder already set for ..."), a success that waits for no write, as
// nothing new was stored.
TEST(AssistantActionRouterExecute, AReminderAlreadySetIsAnsweredInTheWordsOfItsSetting)
{
    using Kept = Ops::ReminderKept;
    Fixture f;
    // With no write confirmed, a newly set reminder would be answered as not written. The success
    // expected below can therefore come about only if the router skips that wait for alreadySet.
    f.written = false;
    f.reminderKept = Kept{Kept::Outcome::alreadySet, QStringLiteral("Reminder already set for today at 5:00 PM")};
    EXPECT_EQ(f.run(AssistantActionIntent::createReminder, {{"text", "call the bank"}, {"offsetMinutes", "30"}}),
              ActionResult::success(QStringLiteral("Reminder already set for today at 5:00 PM")));
    // The service was still asked once: it is setReminder, not the router, that knows the reminder
    // exists.
    ASSERT_EQ(f.reminders.size(), 1);
    EXPECT_EQ(f.reminders[0].text, QStringLiteral("call the bank"));
}

TEST(AssistantActionRouterExecute, AToDoReachesTheConnectedProvidersOnlyAfterTheUsersClick)
{
    {
        Fixture f;
        // "Broken" stands in the middle to show that a failed delivery does not keep the next
        // provider from its turn.
        f.providers = {QStringLiteral("Todoist"), QStringLiteral("Broken"), QStringLiteral("Things")};
        // run() leaves userConfirmed false here, so the to-do is saved locally and the connected
        // providers are left alone.
        EXPECT_EQ(f.run(AssistantActionIntent::createTask, {{"text", "Call Bob"}}).userMessage, QStringLiteral("Saved to To Do."));
        EXPECT_TRUE(f.deliveries.isEmpty());
        // The reply is the local save followed by one sentence per successful delivery, joined by
        // spaces. "Broken" adds nothing to it, though its attempt is in deliveries.
        EXPECT_EQ(f.run(AssistantActionIntent::createTask, {{"text", "Call Bob"}}, true).userMessage,
                  QStringLiteral("Saved to To Do. Todoist has it. Things has it."));
        EXPECT_EQ(f.deliveries, QStringList({"Todoist:Call Bob", "Broken:Call Bob", "Things:Call Bob"}));
    }
    Fixture f;
    f.providers = {QStringLiteral("Todoist"), QStringLiteral("Things")};
    f.switchAccountDuringDelivery = true;
    EXPECT_EQ(f.run(AssistantActionIntent::createTask, {{"text", "Call Bob"}}, true), ActionResult::failure(AssistantActionRouter::cancelledAgentExecutionMarker));
    EXPECT_EQ(f.deliveries, QStringList({"Todoist:Call Bob"}));  // the next account's providers are not written to
}

TEST(AssistantActionRouterExecute, AStaleAccountChangesNothing)
{
    using I = AssistantActionIntent;
    // These intents change something, so the lease has to be checked before any service is called.
    for (const I intent : {I::createNote, I::createTask, I::createReminder, I::moveNoteToDrawer, I::startWorkTimer}) {
        SCOPED_TRACE(toString(intent).toStdString());
        Fixture f;
        f.current = false;
        // One payload carries the text, offset, note id and drawer that creating and moving need,
        // so the stop comes from the lease and not from a missing value.
        EXPECT_EQ(f.run(intent, {{"text", "a"}, {"offsetMinutes", "5"}, {"noteId", f.noteId.toString()}, {"categoryName", "Work"}}),
                  ActionResult::failure(AssistantActionRouter::cancelledAgentExecutionMarker));
        // These lists record requests before any outcome is decided, so empty means that nothing
        // was asked. The timer has no list, and for it the answer above is the evidence.
        EXPECT_TRUE(f.notes.isEmpty());
        EXPECT_TRUE(f.reminders.isEmpty());
        EXPECT_TRUE(f.moves.isEmpty());
    }
}

TEST(AssistantActionRouterExecute, TheNewestMeetingShowsItsSummaryWhenItHasOne)
{
    // The summary is trimmed before it is shown, and one made of spaces counts as none, giving the
    // same sentence as a missing one.
    const struct {
        std::optional<QString> summary;
        const char* expected;
    } cases[] = {{QStringLiteral(" Ship on Friday. "), "Latest meeting: Ship on Friday."},
                 {QStringLiteral("   "), "Latest meeting transcript is available."},
                 {std::nullopt, "Latest meeting transcript is available."}};
    for (const auto& c : cases) {
        Fixture f;
        // A meeting is present in all rows, even with an empty summary. Without a meeting the
        // answer would be "No recent meetings found."
        f.meeting = Ops::NewestMeeting{c.summary};
        EXPECT_EQ(f.run(AssistantActionIntent::openRecentMeeting, {}), ActionResult::success(QString::fromUtf8(c.expected)));
    }
}

TEST(AssistantActionRouterExecute, StrictIntegersTakeASignAndDigitsOnly)
{
    // The rows go to both ends of the 64-bit range. 9223372036854775807 is the largest value and
    // reads, one more gives no value instead of wrapping or being cut to the limit, and the
    // smallest value still reads with its minus sign. A sign without digits, a space on either
    // side or a trailing letter gives no value.
    const struct {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {{"30", 30},       {"+30", 30},        {"-5", -5}, {" 30", std::nullopt}, {"30 ", std::nullopt}, {"", std::nullopt},
                 {"+", std::nullopt}, {"3a", std::nullopt}, {"9223372036854775807", 9223372036854775807LL},
                 {"9223372036854775808", std::nullopt}, {"-9223372036854775808", std::numeric_limits<qint64>::min()}};
    for (const auto& c : cases)
        EXPECT_EQ(AssistantActionRouter::strictInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

}  // namespace routerExecuteTests
