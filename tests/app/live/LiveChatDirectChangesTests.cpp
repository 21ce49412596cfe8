// Every direct change the chat makes of the account's own data (a note, a to-do, a reminder and
// the note tied to it, the work timer started and stopped, a calendar event, a note moved to a
// drawer), with the application killed before each write it makes to the disk in turn, and
// launched again from what the disk held at that moment. Whatever the moment: once the change is
// in the account's data, the chat holds its request with the reply that says it right under it,
// once, and "undo that" is about this change (it says it cannot undo it) and never takes back the
// file move made before; while the change is not there, nothing claims it and "undo that" is about
// that move, and a request any of whose writes reached the disk is in the chat with the reply that
// says it was not made and how to ask for it again. The launch after a kill is killed in its turn
// before each write of its settling: the launch after that tells the same, once, and a chat the
// user cleared then stays clear.

#include "app/live/LiveAssistantActions.h"
#include "app/live/LiveCalendarService.h"

#include "agent/NativeToolDispatcher.h"
#include "agent/TaskState.h"
#include "assistant/AssistantChatTurns.h"
#include "notes/calendar/CalendarIntegrationService.h"
#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/WorkTimerEngine.h"
#include "platform/AppPaths.h"
#include "platform/BrowserLauncher.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/ICalendarFileStore.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/TaskResult.h"
#include "ui/calendar/QuickCalendarConsentDialog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The files the chat and the task records write, killed before the `killBefore`-th write made
// once armed: that write and every later one of that launch never land. What the account's other
// data holds at that moment (`atKill`) is what the next launch finds of it.
struct KillableDisk {
    std::mutex mutex;
    int killBefore = -1;
    int landed = 0;
    bool armed = false;
    bool killed = false;
    int launch = 0;
    std::function<void()> atKill;

    // The writer of the current launch.
    std::function<Result<void, QString>(const QString&, const QByteArray&)> writer()
    {
        std::lock_guard lock(mutex);
        return [this, launch = launch](const QString& path, const QByteArray& bytes) { return write(launch, path, bytes); };
    }
    // The next launch writes as ever; nothing of the last one lands any more.
    void nextLaunch()
    {
        std::lock_guard lock(mutex);
        ++launch;
        killed = false;
        armed = false;
    }
    Result<void, QString> write(int of, const QString& path, const QByteArray& bytes)
    {
        std::lock_guard lock(mutex);
        if (killed || of != launch)
            return failure(QStringLiteral("the application was killed"));
        if (armed && landed == killBefore) {
            killed = true;
            atKill();
            return failure(QStringLiteral("the application was killed"));
        }
        landed += armed ? 1 : 0;
        return AppPaths::writeFileAtomically(path, bytes);
    }
    bool wasKilled()
    {
        std::lock_guard lock(mutex);
        return killed;
    }
};

// What a folder's files hold, by path, and putting them back.
QHash<QString, QByteArray> filesIn(const QString& folder)
{
    QHash<QString, QByteArray> files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(), file.readAll());
    }
    return files;
}

void putBack(const QString& folder, const QHash<QString, QByteArray>& files)
{
    QDir(folder).removeRecursively();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        ASSERT_TRUE(AppPaths::writeFileAtomically(it.key(), it.value())) << it.key().toStdString();
}

// One account's application around its chat: its settings store, work timer and calendar
// (allowed once already), the chat and its task records on a disk that can be killed, and a file
// move made and kept before.
struct DirectLaunch {
    test::SignedIn signedIn;
    SettingsStore* settings = &signedIn.make();
    QTemporaryDir folder;
    QString home = folder.filePath(QStringLiteral("home"));
    QString calendarFolder = folder.filePath(QStringLiteral("data"));
    InMemoryDefaultsDomain calendarDomain;
    std::shared_ptr<UserDefaults> calendarDefaults = calendarDomain.standard();
    VirtualClock calendarClock;
    RecordingBrowserLauncher browser;
    KillableDisk disk;
    std::unique_ptr<WorkTimerEngine> work;
    std::unique_ptr<CountdownTimerEngine> countdown;
    std::unique_ptr<LiveCalendarService> calendar;
    std::unique_ptr<AssistantMemoryStore> chat;
    std::unique_ptr<AssistantChatTurns> turns;
    // What the account's suite and the calendar held when the application was killed.
    QHash<QString, QVariant> suiteAtKill;
    QHash<QString, QByteArray> calendarAtKill;

    DirectLaunch()
    {
        for (const char* name : {"Downloads", "Documents"})
            QDir().mkpath(home + QLatin1Char('/') + QLatin1String(name));
        disk.atKill = [this] {
            const std::shared_ptr<UserDefaults> suite = signedIn.suite();
            for (const QString& key : suite->keys())
                suiteAtKill.insert(key, suite->value(key));
            calendarAtKill = filesIn(calendarFolder);
        };
        TaskStateStore::useFileWriter(disk.writer());
        makeServices();
        // The calendar was allowed once, so no question waits for a click here.
        std::optional<Result<CalendarIntegrationService::EventResult, CalendarIntegrationService::CalendarError>> allowed;
        auto task = test::storeResult(calendar->service().createCalendarTask(QStringLiteral("Dentist"), Date(800000000), 30, std::nullopt,
                                                                             CalendarIntegrationService::Requester::user),
                                      &allowed);
        if (QQuickWindow* question = calendar->consentDialog().window())
            QMetaObject::invokeMethod(question, "allowed");
        test::waitUntil([&] { return allowed.has_value(); });
        // The receipt filed on Documents by a move kept before: the change "undo that" takes back
        // when the chat's change did not happen.
        const QString from = at(QStringLiteral("Downloads/receipt.jpg"));
        const QString to = at(QStringLiteral("Documents/receipt.jpg"));
        QFile receipt(to);
        receipt.open(QIODevice::WriteOnly);
        receipt.write("jpeg");
        receipt.close();
        TaskState moved = TaskState::make(QStringLiteral("move ") + from);
        moved.resolvedToolName = QStringLiteral("move_files");
        moved.recordUndoAction(QStringLiteral("move_files"), {from}, {to});
        moved.successCount = 1;
        moved.advance(TaskLifecycle::done);
        TaskStateStore earlier(taskFile());
        earlier.save(moved);
        earlier.waitForWrites();
        launch();
    }
    ~DirectLaunch()
    {
        turns.reset();
        LiveAssistantActions::use({});
        chat.reset();
        countdown.reset();
        work.reset();
        calendar.reset();
        TaskStateStore::useFileWriter({});
        signedIn.h.settle();
    }

    QString at(const QString& relative) const { return home + QLatin1Char('/') + relative; }
    AccountDataScope& scope() { return signedIn.h.scope; }
    QString taskFile()
    {
        return *AccountDataScope::directory(AppPaths::applicationSupport() + QStringLiteral("/TaskStates"), scope().current())
               + QStringLiteral("/tasks.json");
    }

    void makeServices()
    {
        work = std::make_unique<WorkTimerEngine>(
            WorkTimerEngine::Services{.settings = settings, .accountScope = &scope(), .scheduler = &signedIn.h.time.scheduler()});
        countdown = std::make_unique<CountdownTimerEngine>(CountdownTimerEngine::Services{
            .settings = settings, .accountScope = &scope(), .notifications = &signedIn.h.notifications, .scheduler = &signedIn.h.time.scheduler()});
        calendar = std::make_unique<LiveCalendarService>(LiveCalendarService::Dependencies{*calendarDefaults, calendarClock, browser, calendarFolder});
    }
    // The application as it starts: its actions over its stores, and the chat's turns, which
    // settle what the last run left.
    void launch()
    {
        chat = std::make_unique<AssistantMemoryStore>(AssistantMemoryStore::Dependencies{
            .scope = scope(),
            .baseFolder = folder.filePath(QStringLiteral("chat")),
            .saveQueue = signedIn.h.time.queue(QStringLiteral("assistant-memory")),
            .scheduler = signedIn.h.time.scheduler(),
            .writeFile = disk.writer()});
        LiveAssistantActions::use({settings, &scope(), work.get(), &calendar->service(), chat.get(), countdown.get()});
        AssistantChatTurns::Operations ops;
        ops.routeExplicitAction = &LiveAssistantActions::routeExplicitAction;
        ops.executeAction = &LiveAssistantActions::execute;
        ops.actionAlreadyDone = &LiveAssistantActions::actionAlreadyDone;
        ops.keepDirectChange = &LiveAssistantActions::keepDirectChange;
        ops.settleDirectChanges = &LiveAssistantActions::settleDirectChanges;
        ops.nativeCommandOutcome = &LiveAssistantActions::nativeCommandOutcome;
        turns = std::make_unique<AssistantChatTurns>(*chat, scope(), ops);
    }
    // Killed (or, never killed, quit): what was in memory goes; the next launch reads the disk as
    // the kill left it, and is killed in its turn before its `killBefore`-th write, when given.
    void relaunch(std::optional<int> killBefore = std::nullopt)
    {
        turns.reset();
        LiveAssistantActions::use({});
        chat.reset();
        countdown.reset();
        work.reset();
        calendar.reset();
        signedIn.h.store.reset();
        const bool killed = disk.wasKilled();
        disk.nextLaunch();
        if (killBefore) {
            std::lock_guard lock(disk.mutex);
            disk.killBefore = *killBefore;
            disk.landed = 0;
            disk.armed = true;
        }
        TaskStateStore::useFileWriter(disk.writer());
        if (killed) {
            const std::shared_ptr<UserDefaults> suite = signedIn.suite();
            for (const QString& key : suite->keys())
                suite->remove(key);
            for (auto it = suiteAtKill.cbegin(); it != suiteAtKill.cend(); ++it)
                suite->setValue(it.key(), it.value());
            putBack(calendarFolder, calendarAtKill);
        }
        settings = &signedIn.make();
        makeServices();
        launch();
    }
    template <typename T>
    T finish(QCoro::Task<T> task)
    {
        return test::finishSettling(signedIn.h, std::move(task));
    }
    // Every write the launch asked for has been carried out: landed, or refused by the kill.
    void everyWriteDone()
    {
        signedIn.h.settle();
        chat->flush();
        TaskStateStore::forAccount(scope())->waitForWrites();
    }
    bool noChangeOpen()
    {
        const QList<TaskState>& records = TaskStateStore::forAccount(scope())->all();
        return std::none_of(records.begin(), records.end(), [](const TaskState& state) {
            return !state.isTerminal() && state.plannedChange && state.plannedChange->kind == TaskPlannedChange::Kind::accountData;
        });
    }
    // The launch's settling is over: no change of the account's data is left open in its records.
    void settled()
    {
        EXPECT_TRUE(test::waitUntil([&] {
            signedIn.h.settle();
            return noChangeOpen();
        }, 20s));
        signedIn.h.settle();
    }
    // The launch's settling is over or was killed, and every write it asked for was carried out.
    void settledOrKilled()
    {
        EXPECT_TRUE(test::waitUntil([&] {
            signedIn.h.settle();
            return disk.wasKilled() || noChangeOpen();
        }, 20s));
        everyWriteDone();
    }
    QStringList chatSays() const
    {
        QStringList said;
        for (const AssistantChatMessage& message : chat->messages())
            said.append(message.content);
        return said;
    }
    QList<NoteEntry> notesSaying(const QString& text) const
    {
        QList<NoteEntry> found;
        for (const NoteEntry& note : settings->notes.get())
            if (note.text.contains(text))
                found.append(note);
        return found;
    }
    qsizetype remindersSaying(const QString& text) const
    {
        const QList<ReminderEntry>& reminders = settings->reminders.get();
        return std::count_if(reminders.begin(), reminders.end(), [&](const ReminderEntry& reminder) { return reminder.text.contains(text); });
    }
    // The notes tied to a reminder saying `text` that carry its tag.
    int reminderNotesSaying(const QString& text) const
    {
        int tied = 0;
        for (const ReminderEntry& reminder : settings->reminders.get())
            for (const NoteEntry& note : settings->notes.get())
                tied += reminder.text.contains(text) && reminder.noteId == note.id && note.hasReminderTag(reminder.id) ? 1 : 0;
        return tied;
    }
    int eventsTitled(const QString& title)
    {
        const auto events = calendar->store().events();
        return events.ok() ? int(std::count_if(events.value().begin(), events.value().end(),
                                               [&](const auto& event) { return event.title == title; }))
                           : -1;
    }
    QString undoThat()
    {
        NativeToolDispatcher::Environment tools;
        tools.home = home;
        AgentVoiceControlPlan plan;
        plan.operation = QStringLiteral("undo");
        const auto never = [](QString) -> QCoro::Task<bool> { co_return false; };
        return finish(NativeToolDispatcher(tools).dispatch(QStringLiteral("undo that"), plan, *TaskStateStore::forAccount(scope()), nullptr, never))
            .response;
    }
};

struct DirectChange {
    const char* kind;
    // What is there before (a running timer, a note to move), made before the launch.
    std::function<void(DirectLaunch&)> before;
    // The request as the user sends it: its words, and for a request the chat runs from a chip
    // (not from typed words), the request itself.
    QString asked;
    std::function<std::optional<AssistantActionRequest>(DirectLaunch&)> request;
    // The reply that says it was done (its beginning), and what the one that says it was not made
    // says is so.
    QString done;
    QString notMade;
    // How many times the change is in the account's data: 0 or 1.
    std::function<int(DirectLaunch&)> made;
    // Other changes of the account's data were made after the move: while this one is not there,
    // "undo that" is about the newest of them, and the move stays.
    bool changedSinceTheMove = false;
    // The note its reply cites (for its "Open note"), as the live reply does: how the citation is
    // titled and the words of the note; none where the reply cites nothing.
    std::optional<std::pair<QString, QString>> cites;
    // What the change leaves with it (a reminder: the note it is tied to), there exactly when the
    // change is.
    std::function<int(DirectLaunch&)> madeWithIt {};
};

// The same request sent by the user's own hand: typed, or a chip's.
QCoro::Task<QString> send(DirectLaunch& app, const DirectChange& change)
{
    if (!change.request)
        co_return co_await app.turns->processUserInput(change.asked);
    std::optional<AssistantActionRequest> request = change.request(app);
    if (!request)
        co_return QStringLiteral("no request");
    request->executionMode = AssistantActionExecutionMode::direct;
    request->requiresConfirmation = false;
    app.chat->appendUserMessage(change.asked, AssistantConversationRoutingMode::explicitAction);
    co_return co_await app.turns->handleActionRequest(*request, change.asked, AssistantConversationRoutingMode::explicitAction);
}

}  // namespace

TEST(LiveChatDirectChanges, EveryKindKilledBeforeEachWriteKeepsItsRequestItsReplyAndItsChangeRecord)
{
    const auto timerRunning = [](DirectLaunch& app) {
        ASSERT_TRUE(app.work->start(QStringLiteral("budget review"), std::nullopt, std::nullopt,
                                    Date::fromDateTime(QDateTime::currentDateTimeUtc()).addingSeconds(-600))
                        .didChange);
        app.signedIn.h.settle();
        app.relaunch();
    };
    const auto countdownRunning = [](DirectLaunch& app) {
        ASSERT_TRUE(app.countdown->start(1200, std::nullopt, Date::fromDateTime(QDateTime::currentDateTimeUtc())).didChange);
        app.signedIn.h.settle();
        app.relaunch();
    };
    // Changes asked for and made before, so the records the next launch settles are several.
    const auto madeBefore = [](DirectLaunch& app) {
        for (const char* asked : {"note: the ferry leaves at nine", "create task pack the rain jackets", "note: book the campsite"})
            ASSERT_FALSE(app.finish(app.turns->processUserInput(QString::fromLatin1(asked))).isEmpty()) << asked;
        app.signedIn.h.settle();
    };
    const std::vector<DirectChange> changes{
        {"a note", {}, QStringLiteral("note: buy oat milk"), {}, QStringLiteral("Saved to Notes."), QStringLiteral("no note was saved"),
         [](DirectLaunch& app) { return int(app.notesSaying(QStringLiteral("oat milk")).size()); }, false,
         std::pair{QStringLiteral("Saved note"), QStringLiteral("oat milk")}},
        {"a to-do", {}, QStringLiteral("create task call the harbour office"), {}, QStringLiteral("Saved to To Do."), QStringLiteral("no to-do was saved"),
         [](DirectLaunch& app) { return int(app.notesSaying(QStringLiteral("harbour office")).size()); }, false,
         std::pair{QStringLiteral("Saved note"), QStringLiteral("harbour office")}},
        {"a reminder", {}, QStringLiteral("remind me to water the plants in 20 minutes"), {}, QStringLiteral("Reminder set for "), QStringLiteral("no reminder was set"),
         [](DirectLaunch& app) { return int(app.remindersSaying(QStringLiteral("water the plants"))); }, false, std::nullopt,
         [](DirectLaunch& app) { return app.reminderNotesSaying(QStringLiteral("water the plants")); }},
        {"a reminder after other changes", madeBefore, QStringLiteral("remind me to call the harbour office in 20 minutes"), {},
         QStringLiteral("Reminder set for "), QStringLiteral("no reminder was set"), [](DirectLaunch& app) { return int(app.remindersSaying(QStringLiteral("harbour office"))); },
         true, std::nullopt, [](DirectLaunch& app) { return app.reminderNotesSaying(QStringLiteral("harbour office")); }},
        {"a timer started", {}, QStringLiteral("start timer for the quarterly report"), {}, QStringLiteral("Timer started: "), QStringLiteral("no timer was started"),
         [](DirectLaunch& app) {
             const std::optional<WorkTimerSnapshot> timer = app.settings->activeWorkTimerSnapshot.get();
             return timer && timer->taskName.contains(QStringLiteral("quarterly report")) ? 1 : 0;
         }},
        {"a timer stopped", timerRunning, QStringLiteral("stop timer"), {}, QStringLiteral("Timer stopped: budget review"), QStringLiteral("the timer was not stopped"),
         [](DirectLaunch& app) {
             const QList<WorkTimerSession>& sessions = app.settings->workTimerSessions.get();
             return !app.settings->activeWorkTimerSnapshot.get()
                            && std::any_of(sessions.begin(), sessions.end(),
                                           [](const WorkTimerSession& s) { return s.taskName == QLatin1String("budget review"); })
                        ? 1
                        : 0;
         }},
        {"the countdown paused", countdownRunning, QStringLiteral("pause the timer"), {}, QStringLiteral("Countdown paused"),
         QStringLiteral("the timer was not paused"),
         [](DirectLaunch& app) {
             const std::optional<CountdownTimerSnapshot> countdown = app.settings->activeCountdownSnapshot.get();
             return countdown && !countdown->endAt ? 1 : 0;
         }},
        {"the countdown stopped", countdownRunning, QStringLiteral("cancel the countdown"), {}, QStringLiteral("Countdown stopped"),
         QStringLiteral("the timer was not stopped"), [](DirectLaunch& app) { return app.settings->activeCountdownSnapshot.get() ? 0 : 1; }},
        {"a calendar event", {}, QStringLiteral("Add to calendar: lunch with Anna tomorrow at noon"),
         [](DirectLaunch&) { return LiveAssistantActions::calendarEventRequest(QStringLiteral("add lunch with Anna tomorrow at noon to my calendar")); },
         QStringLiteral("Calendar event created for "), QStringLiteral("nothing was added to the calendar"),
         [](DirectLaunch& app) { return app.eventsTitled(QStringLiteral("lunch with Anna")); }},
        {"a note moved to a drawer",
         [](DirectLaunch& app) {
             ASSERT_TRUE(app.settings->addNoteReturningId(QStringLiteral("packing list: tent, stove"), QStringLiteral("Personal")));
             app.signedIn.h.settle();
             app.relaunch();
         },
         QStringLiteral("Move packing list to Work"),
         [](DirectLaunch& app) -> std::optional<AssistantActionRequest> {
             const QList<NoteEntry> notes = app.notesSaying(QStringLiteral("packing list"));
             if (notes.size() != 1)
                 return std::nullopt;
             AssistantActionRequest request;
             request.intent = AssistantActionIntent::moveNoteToDrawer;
             request.title = QStringLiteral("Move note");
             request.details = QStringLiteral("Move \u201Cpacking list: tent, stove\u201D to Work");
             request.payload = {{QStringLiteral("noteId"), notes.first().id.toString(QUuid::WithoutBraces).toUpper()},
                                {QStringLiteral("categoryName"), QStringLiteral("Work")},
                                {QStringLiteral("fromCategoryName"), QStringLiteral("Personal")}};
             return request;
         },
         QStringLiteral("Moved note to Work."), QStringLiteral("the note was not moved"),
         [](DirectLaunch& app) {
             const QList<NoteEntry> notes = app.notesSaying(QStringLiteral("packing list"));
             return notes.size() == 1 && notes.first().categoryName() == QLatin1String("Work") ? 1 : 0;
         },
         false, std::pair{QStringLiteral("Moved note"), QStringLiteral("packing list")}},
    };
    for (const DirectChange& change : changes) {
        // Killed before the first write, the second, ... until a run is never killed; one of the
        // kills comes after the change is in the account's data.
        bool killedOnceItWasMade = false;
        for (int killBefore = 0;; ++killBefore) {
            bool killed = false;
            bool relaunchKilled = false;
            // Launched again after the kill: settling unkilled, then killed in turn before each
            // write of that launch's settling until one settles whole; then launched once more.
            for (int killAgain = -1;; ++killAgain) {
                SCOPED_TRACE(std::string(change.kind) + ", killed before write " + std::to_string(killBefore)
                             + (killAgain < 0 ? std::string() : ", then before write " + std::to_string(killAgain) + " of the next launch"));
                DirectLaunch app;
                if (change.before)
                    change.before(app);
                // The kills count from the request's own first write: what was there before is on disk.
                app.everyWriteDone();
                {
                    std::lock_guard lock(app.disk.mutex);
                    app.disk.killBefore = killBefore;
                    app.disk.armed = true;
                }
                const QString answer = app.finish(send(app, change));
                // What was still to be written in the background.
                app.everyWriteDone();
                killed = app.disk.wasKilled();
                if (!killed)
                    EXPECT_TRUE(answer.startsWith(change.done)) << answer.toStdString();
                bool killedAgain = false;
                if (killed && killAgain >= 0) {
                    app.relaunch(killAgain);
                    app.settledOrKilled();
                    killedAgain = app.disk.wasKilled();
                    relaunchKilled = relaunchKilled || killedAgain;
                }

                app.relaunch();
                app.settled();
                const int made = change.made(app);
                EXPECT_LE(made, 1) << "the change was made twice";
                if (change.madeWithIt)
                    EXPECT_EQ(change.madeWithIt(app), made) << "what the change leaves with it is not there with it";
                const QStringList said = app.chatSays();
                const std::string chat = said.join(QStringLiteral(" | ")).toStdString();
                const qsizetype replies = std::count_if(said.begin(), said.end(), [&](const QString& text) { return text.startsWith(change.done); });
                const QString undone = app.undoThat();
                const bool receiptFiled = QFile::exists(app.at(QStringLiteral("Documents/receipt.jpg")));
                killedOnceItWasMade = killedOnceItWasMade || (killed && made == 1);
                if (made == 1) {
                    const qsizetype request = said.indexOf(change.asked);
                    ASSERT_GE(request, 0) << "the request is gone: " << chat;
                    ASSERT_LT(request + 1, said.size()) << "no reply: " << chat;
                    EXPECT_TRUE(said.at(request + 1).startsWith(change.done)) << chat;
                    EXPECT_EQ(replies, 1) << chat;
                    // It cites what its live reply cites: the note it made or moved, for "Open note".
                    const std::optional<QList<AssistantSourceReference>> refs = app.chat->messages().at(request + 1).sourceRefs;
                    if (change.cites) {
                        const QList<NoteEntry> notes = app.notesSaying(change.cites->second);
                        ASSERT_EQ(notes.size(), 1);
                        ASSERT_TRUE(refs && refs->size() == 1) << "the reply cites no note: " << chat;
                        EXPECT_EQ(refs->first().title, change.cites->first);
                        EXPECT_EQ(refs->first().sourceType, AssistantKnowledgeSourceType::note);
                        EXPECT_EQ(QUuid::fromString(refs->first().sourceRef.mid(QStringLiteral("note:").size())), notes.first().id)
                            << refs->first().sourceRef.toStdString();
                    } else {
                        EXPECT_TRUE(!refs || refs->isEmpty()) << chat;
                    }
                    QString named = change.done;
                    while (named.endsWith(QLatin1Char('.')))
                        named.chop(1);
                    EXPECT_TRUE(undone.startsWith(QStringLiteral("Nothing was undone: the last change (") + named)) << undone.toStdString();
                    EXPECT_TRUE(receiptFiled) << "the move before it was undone: " << undone.toStdString();
                } else {
                    EXPECT_TRUE(killed) << "a run never killed did not make its change";
                    EXPECT_EQ(replies, 0) << "a change that is not there is said to be made: " << chat;
                    // Once any of its writes reached the disk, Ploxen knew of the request: it is in the
                    // chat, once, with the one reply that says it was not made and how to ask again.
                    if (killBefore > 0) {
                        const qsizetype request = said.indexOf(change.asked);
                        ASSERT_GE(request, 0) << "the request is gone: " << chat;
                        EXPECT_EQ(said.count(change.asked), 1) << chat;
                        ASSERT_LT(request + 1, said.size()) << "no reply: " << chat;
                        EXPECT_TRUE(said.at(request + 1).startsWith(QStringLiteral("Ploxen closed before this was done; ") + change.notMade
                                                                    + QStringLiteral(". Send it again to ")))
                            << chat;
                        EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const QString& text) { return text.startsWith(QStringLiteral("Ploxen closed")); }), 1)
                            << chat;
                        // Told once: the launch after that one adds nothing of it.
                        app.relaunch();
                        app.settled();
                        EXPECT_EQ(app.chatSays(), said) << app.chatSays().join(QStringLiteral(" | ")).toStdString();
                        // Nor does one after the user cleared the chat.
                        EXPECT_TRUE(app.finish(app.turns->processUserInput(QStringLiteral("/clear"))).startsWith(QStringLiteral("Cleared ")));
                        app.everyWriteDone();
                        app.relaunch();
                        app.settled();
                        EXPECT_FALSE(app.chatSays().contains(change.asked)) << app.chatSays().join(QStringLiteral(" | ")).toStdString();
                    }
                    if (change.changedSinceTheMove) {
                        EXPECT_TRUE(undone.startsWith(QStringLiteral("Nothing was undone: the last change (Saved to Notes)"))) << undone.toStdString();
                        EXPECT_TRUE(receiptFiled);
                    } else {
                        EXPECT_EQ(undone, QStringLiteral("Undid last file action.")) << chat;
                        EXPECT_FALSE(receiptFiled);
                    }
                }
                if (!killed || (killAgain >= 0 && !killedAgain))
                    break;
            }
            // Whatever of the request reached the disk is settled at the next launch, which writes.
            if (killed && killBefore > 0)
                EXPECT_TRUE(relaunchKilled) << change.kind << ": no kill came in the settling of the launch after";
            if (!killed)
                break;
        }
        EXPECT_TRUE(killedOnceItWasMade) << change.kind << ": no kill came after the change was made";
    }
}
