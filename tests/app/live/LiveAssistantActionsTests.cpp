// Every kind of chat card with an action, as the application settles it at launch from what is on
// disk: the application died before the card's action happened, right after its effect landed
// (the effect on disk, the card still waiting in the chat's file), or as the change of a card
// clicked the moment it came landed, within the chat's save delay; or what the card would change
// went while Ploxen was closed. After the relaunch a card whose effect is there shows as done with
// what was done, under its request, citing the note it made or moved, runs nothing again on a
// click, and a file change's undo is the change it made; a card whose action never happened still
// waits, and its click runs it once; a card whose change can no longer be made says so before
// any click, and a click runs nothing.

#include "app/live/LiveAssistantActions.h"
#include "app/live/LiveCalendarService.h"

#include "agent/NativeToolDispatcher.h"
#include "agent/TaskState.h"
#include "assistant/AssistantChatTurns.h"
#include "notes/calendar/CalendarIntegrationService.h"
#include "platform/AppPaths.h"
#include "platform/BrowserLauncher.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/ICalendarFileStore.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"
#include "ui/calendar/QuickCalendarConsentDialog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

void cardFileWrite(const QString& path, const QByteArray& bytes);

enum class Died {
    beforeTheAction,
    rightAfterTheEffectLanded,
    asTheClickedChangeLanded,
    afterWhatItChangesWent,
    // Not died: signed out and in again after what it changes went.
    signedOutAndInAfterWhatItChangesWent
};

// One account's application around its chat: the settings store, the calendar (allowed once
// already), the chat's file, its files in a home of their own, and the agent runs a click starts.
struct CardLaunch {
    test::SignedIn signedIn;
    SettingsStore& settings = signedIn.make();
    QTemporaryDir folder;
    QString home = folder.filePath(QStringLiteral("home"));
    InMemoryDefaultsDomain calendarDomain;
    std::shared_ptr<UserDefaults> calendarDefaults = calendarDomain.standard();
    VirtualClock calendarClock;
    RecordingBrowserLauncher browser;
    LiveCalendarService calendar{{*calendarDefaults, calendarClock, browser, folder.filePath(QStringLiteral("data")), nullptr}};
    std::unique_ptr<AssistantMemoryStore> chat;
    std::unique_ptr<AssistantChatTurns> turns;
    std::vector<AssistantActionRequest> ran;
    std::vector<AssistantActionRequest> agentRuns;
    // What happens the moment a click's change has landed (once), and the change an agent run
    // makes (the runtime's part).
    std::function<void()> asTheChangeLands;
    std::function<QCoro::Task<void>()> agentChange;
    // How long the chat waits before it saves what changed (its own short delay, or one the
    // whole click falls within).
    Duration chatSaveDelay = std::chrono::milliseconds(400);

    CardLaunch()
    {
        for (const char* name : {"Downloads", "Documents"})
            QDir().mkpath(home + QLatin1Char('/') + QLatin1String(name));
        // The calendar was allowed once, so no question waits for a click here.
        std::optional<Result<CalendarIntegrationService::EventResult, CalendarIntegrationService::CalendarError>> allowed;
        auto task = test::storeResult(calendar.service().createCalendarTask(QStringLiteral("Dentist"), Date(800000000), 30, std::nullopt,
                                                                            CalendarIntegrationService::Requester::user),
                                      &allowed);
        if (QQuickWindow* question = calendar.consentDialog().window())
            QMetaObject::invokeMethod(question, "allowed");
        test::waitUntil([&] { return allowed.has_value(); });
        openChat();
    }
    ~CardLaunch()
    {
        turns.reset();
        if (chat)
            chat->flush();
        LiveAssistantActions::use({});
        signedIn.h.settle();
    }

    QString at(const QString& relative) const { return home + QLatin1Char('/') + relative; }
    AccountDataScope& scope() { return signedIn.h.scope; }
    QString taskFile() { return *AccountDataScope::directory(AppPaths::applicationSupport() + QStringLiteral("/TaskStates"), scope().current()) + QStringLiteral("/tasks.json"); }

    void openChat()
    {
        chat = std::make_unique<AssistantMemoryStore>(AssistantMemoryStore::Dependencies{
            .scope = scope(),
            .baseFolder = folder.filePath(QStringLiteral("chat")),
            .saveQueue = signedIn.h.time.queue(QStringLiteral("assistant-memory")),
            .scheduler = signedIn.h.time.scheduler(),
            .saveDelay = chatSaveDelay});
    }
    // The application as it starts: its actions over its stores, and the chat's turns, which
    // settle every waiting card from what is on disk.
    void launch()
    {
        LiveAssistantActions::use({&settings, &scope(), nullptr, &calendar.service(), chat.get()});
        AssistantChatTurns::Operations ops;
        ops.executeAction = [this](AssistantActionRequest request, AccountDataLease lease) -> QCoro::Task<ActionResult> {
            ran.push_back(request);
            QCoro::Task<ActionResult> running = LiveAssistantActions::execute(std::move(request), std::move(lease));
            ActionResult result = co_await std::move(running);
            if (const std::function<void()> landed = std::exchange(asTheChangeLands, {}))
                landed();
            co_return result;
        };
        ops.actionAlreadyDone = &LiveAssistantActions::actionAlreadyDone;
        ops.whyCardCannotRun = &LiveAssistantActions::whyCardCannotRun;
        ops.ensureAgentReady = [](bool) -> QCoro::Task<UserCommandReadiness> { co_return UserCommandReadiness::ready(); };
        ops.executeAgentWorkflow = [this](AssistantActionRequest request, QString,
                                          std::function<void(const AgentStep&)>) -> QCoro::Task<AssistantAgentExecutionOutcome> {
            agentRuns.push_back(request);
            if (agentChange) {
                QCoro::Task<void> changing = agentChange();
                co_await std::move(changing);
            }
            if (const std::function<void()> landed = std::exchange(asTheChangeLands, {}))
                landed();
            AssistantAgentExecutionOutcome outcome;
            outcome.request = request;
            outcome.finalMessage = QStringLiteral("Handed to the agent.");
            outcome.actionStatus = AssistantActionResultStatus::success;
            co_return outcome;
        };
        turns = std::make_unique<AssistantChatTurns>(*chat, scope(), ops);
    }
    // The chat's file as it is on disk now.
    QByteArray chatOnDisk() const
    {
        QFile file(chat->filePath().value_or(QString()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Killed with the chat's file as `left` (what was on disk at the kill): the turns gone, what
    // the chat held in memory lost; the next launch reads the file again.
    void killLeaving(const QByteArray& left)
    {
        const QString path = chat->filePath().value_or(QString());
        turns.reset();
        chat.reset();
        signedIn.h.settle();
        LiveAssistantActions::use({});
        cardFileWrite(path, left);
        // The next launch reads the task records anew, and settles what it finds in the middle.
        TaskStateStore::forAccount(scope())->waitForWrites();
        TaskStateStore::useFileWriter({});
        openChat();
    }
    // Killed: the chat's file as it was, the turns gone; the next launch reads them again.
    void kill()
    {
        turns.reset();
        chat->flush();
        signedIn.h.settle();
        LiveAssistantActions::use({});
        chat.reset();
        openChat();
    }
    template <typename T>
    T finish(QCoro::Task<T> task)
    {
        return test::finishSettling(signedIn.h, std::move(task));
    }
    void settleCards(const QUuid& card)
    {
        EXPECT_TRUE(test::waitUntil([&] {
            signedIn.h.settle();
            return !turns->isConfirming(card);
        }, 20s));
    }
    QList<NoteEntry> notesSaying(const QString& text) const
    {
        QList<NoteEntry> found;
        for (const NoteEntry& note : settings.notes.get())
            if (note.text.contains(text))
                found.append(note);
        return found;
    }
    int eventsTitled(const QString& title)
    {
        const auto events = calendar.store().events();
        return events.ok() ? int(std::count_if(events.value().begin(), events.value().end(),
                                               [&](const auto& event) { return event.title == title; }))
                           : -1;
    }
};

const QString kHex(64, QLatin1Char('a'));

void cardFileWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
}

// A card an agent answer left: its runtime confirmation, bound to what it shows.
AssistantActionProposal agentCard(const QString& tool, const QString& title, QMap<QString, QString> bound)
{
    AssistantActionProposal card;
    card.type = AssistantActionType::agentWorkflow;
    card.title = title;
    card.details = bound.values().join(QLatin1Char('\n'));
    const QString id = tool + QLatin1Char(':') + kHex;
    card.payload = bound;
    card.payload.insert(QStringLiteral("query"), QStringLiteral("please do it"));
    card.payload.insert(QStringLiteral("confirmedActionId"), id);
    card.payload.insert(QStringLiteral("selectedNextActionId"), id);
    AssistantAgentStructuredNextActionPayload confirm;
    confirm.id = id;
    confirm.label = title;
    confirm.kind = AssistantAgentStructuredNextActionKind::confirm;
    confirm.style = AssistantAgentStructuredNextActionStyle::primary;
    confirm.payload.insert(QStringLiteral("confirmedActionId"), id);
    card.nextActions = {confirm};
    return card;
}

// The record a file change keeps on disk before its first item is touched, as the application's
// routes keep it for a card's click, in the task file an earlier run of the application left.
void keepBegun(CardLaunch& app, TaskState state, TaskPlannedChange change, const QString& cardActionId)
{
    state.cardActionId = cardActionId;
    state.advance(TaskLifecycle::acting);
    state.plannedChange = std::move(change);
    QJsonArray records{state.toJson()};
    QFile earlier(app.taskFile());
    if (earlier.open(QIODevice::ReadOnly))
        for (const QJsonValue& record : QJsonDocument::fromJson(earlier.readAll()).array())
            records.append(record);
    earlier.close();
    QDir().mkpath(QFileInfo(app.taskFile()).absolutePath());
    ASSERT_TRUE(AppPaths::writeFileAtomically(app.taskFile(), QJsonDocument(records).toJson()));
}

// A move from Downloads to Documents done and kept in the task file before: its record.
TaskState keptMove(CardLaunch& app, const QString& name, const QByteArray& bytes)
{
    const QString from = app.at(QStringLiteral("Downloads/") + name);
    const QString to = app.at(QStringLiteral("Documents/") + name);
    cardFileWrite(to, bytes);
    TaskState moved = TaskState::make(QStringLiteral("move ") + from);
    moved.resolvedToolName = QStringLiteral("move_files");
    moved.recordUndoAction(QStringLiteral("move_files"), {from}, {to});
    moved.successCount = 1;
    moved.advance(TaskLifecycle::done);
    TaskStateStore records(app.taskFile());
    records.save(moved);
    records.waitForWrites();
    return moved;
}

struct CardKindCase {
    const char* kind;
    // The card as it waits, the things it is about made, and the record of its action begun.
    std::function<AssistantActionProposal(CardLaunch&)> card;
    // The effect the action has on disk, made as the kill found it.
    std::function<void(CardLaunch&, const AssistantActionProposal&)> effect;
    // The reply a settled card shows.
    QString done;
    // Whether the effect is on disk now, once.
    std::function<bool(CardLaunch&)> effectThere;
    // For a file change: what "undo that" takes back after the relaunch, by the record's words.
    std::function<void(CardLaunch&, const AssistantActionProposal&, Died)> undoOffered;
    // What takes the card's change away while Ploxen is closed (none: nothing can), and the
    // beginning of what the card then says.
    std::function<void(CardLaunch&, const AssistantActionProposal&)> goes = {};
    QString goneSaid = {};
    // The note a done card's reply cites (Open note), none for a card that makes or moves none.
    std::function<std::optional<QString>(CardLaunch&, const AssistantActionProposal&)> citedNote = {};
};

}  // namespace

TEST(LiveAssistantActionsAtLaunch, EveryCardKindIsSettledFromWhatIsOnDiskAndAClickRunsItAtMostOnce)
{
    const auto runsAsNative = [](CardLaunch& app, const AssistantActionProposal& card) {
        // The action ran for the card's click (its request has the card's id) and its effect is on
        // disk; the card's outcome never was.
        AssistantActionRequest request;
        request.id = card.id;
        request.intent = *AssistantChatTurns::intentOf(card.type);
        request.title = card.title;
        request.details = card.details;
        request.payload = card.payload;
        request.requiresConfirmation = true;
        request.executionMode = AssistantActionExecutionMode::direct;
        LiveAssistantActions::use({&app.settings, &app.scope(), nullptr, &app.calendar.service(), app.chat.get()});
        const ActionResult result = app.finish(LiveAssistantActions::execute(request, app.scope().current()));
        LiveAssistantActions::use({});
        ASSERT_EQ(result.status, AssistantActionResultStatus::success) << result.userMessage.toStdString();
    };
    const auto undoIsThisMove = [](CardLaunch& app, const AssistantActionProposal& card, Died died) {
        const std::optional<TaskState> undoable = TaskStateStore::forAccount(app.scope())->lastUndoable();
        if (died == Died::beforeTheAction) {
            EXPECT_FALSE(undoable) << "an undo is offered for a change that did not happen";
            return;
        }
        ASSERT_TRUE(undoable);
        EXPECT_EQ(undoable->cardActionId, card.payload.value(QStringLiteral("confirmedActionId")));
    };
    // A move made before the card, kept as undoable: "undo that" must not reach past the card's
    // change to it.
    const auto movedBefore = [](CardLaunch& app) { keptMove(app, QStringLiteral("receipt.jpg"), "jpeg"); };
    // The account's own data changed by the card is the newest change: "undo that" names it and
    // undoes nothing; before it happened, the move before is the newest and goes back.
    const auto undoNamesTheChange = [](const char* told) {
        return [told](CardLaunch& app, const AssistantActionProposal&, Died died) {
            const QString receipt = app.at(QStringLiteral("Documents/receipt.jpg"));
            const bool filedBefore = QFile::exists(receipt);
            NativeToolDispatcher::Environment tools;
            tools.home = app.home;
            AgentVoiceControlPlan plan;
            plan.operation = QStringLiteral("undo");
            const auto never = [](QString) -> QCoro::Task<bool> { co_return false; };
            const NativeToolDispatcher::Dispatched undone = app.finish(
                NativeToolDispatcher(tools).dispatch(QStringLiteral("undo that"), plan, *TaskStateStore::forAccount(app.scope()), nullptr, never));
            if (died == Died::beforeTheAction && filedBefore) {
                EXPECT_EQ(undone.response, QStringLiteral("Undid last file action."));
                return;
            }
            EXPECT_TRUE(undone.response.startsWith(QStringLiteral("Nothing was undone: the last change (") + QString::fromUtf8(told)))
                << undone.response.toStdString();
            EXPECT_TRUE(undone.response.endsWith(QStringLiteral(") cannot be undone."))) << undone.response.toStdString();
            EXPECT_EQ(QFile::exists(receipt), filedBefore) << "the move before it was undone";
        };
    };
    const std::vector<CardKindCase> cases{
        {"a file move",
         [](CardLaunch& app) {
             cardFileWrite(app.at(QStringLiteral("Downloads/report.txt")), "q3 figures");
             const QString from = app.at(QStringLiteral("Downloads/report.txt"));
             const QString to = app.at(QStringLiteral("Documents/report.txt"));
             AssistantActionProposal card = agentCard(QStringLiteral("move_file"), QStringLiteral("Move file"),
                                                      {{QStringLiteral("confirmedSourcePath"), from}, {QStringLiteral("confirmedDestinationPath"), to}});
             TaskState state = TaskState::make(QStringLiteral("move ") + from);
             state.resolvedToolName = QStringLiteral("move_files");
             keepBegun(app, state, *TaskPlannedChange::items(TaskPlannedChange::Kind::move, {from}, {to}),
                       card.payload.value(QStringLiteral("confirmedActionId")));
             return card;
         },
         [](CardLaunch& app, const AssistantActionProposal&) {
             ASSERT_TRUE(FileOps::move(app.at(QStringLiteral("Downloads/report.txt")), app.at(QStringLiteral("Documents/report.txt"))));
         },
         QStringLiteral("Moved report.txt to Documents."),
         [](CardLaunch& app) {
             return QFile::exists(app.at(QStringLiteral("Documents/report.txt"))) && !QFile::exists(app.at(QStringLiteral("Downloads/report.txt")));
         },
         undoIsThisMove,
         [](CardLaunch& app, const AssistantActionProposal&) { ASSERT_TRUE(QFile::remove(app.at(QStringLiteral("Downloads/report.txt")))); },
         QStringLiteral("report.txt is no longer in Downloads, so it was not moved. Send the request again to find it where it is now.")},
        {"a new folder",
         [](CardLaunch& app) {
             const QString folder = app.at(QStringLiteral("Documents/Harbour Bills"));
             AssistantActionProposal card =
                 agentCard(QStringLiteral("create_folder"), QStringLiteral("Create folder"), {{QStringLiteral("confirmedTarget"), folder}});
             TaskState state = TaskState::make(QStringLiteral("create the folder Harbour Bills"));
             state.resolvedToolName = QStringLiteral("create_folder");
             TaskPlannedChange change;
             change.kind = TaskPlannedChange::Kind::createFolder;
             change.folders = {folder};
             keepBegun(app, state, change, card.payload.value(QStringLiteral("confirmedActionId")));
             return card;
         },
         [](CardLaunch& app, const AssistantActionProposal&) { ASSERT_TRUE(QDir().mkdir(app.at(QStringLiteral("Documents/Harbour Bills")))); },
         QStringLiteral("Created the folder Harbour Bills in Documents."),
         [](CardLaunch& app) { return QFileInfo(app.at(QStringLiteral("Documents/Harbour Bills"))).isDir(); }, undoIsThisMove,
         [](CardLaunch& app, const AssistantActionProposal&) { cardFileWrite(app.at(QStringLiteral("Documents/Harbour Bills")), "a file of that name"); },
         QStringLiteral("Something named Harbour Bills is in Documents already, so no folder was made. Send the request again to choose another name.")},
        {"an undo",
         [](CardLaunch& app) {
             // The move it takes back, done and kept before.
             const QString from = app.at(QStringLiteral("Downloads/report.txt"));
             const QString to = app.at(QStringLiteral("Documents/report.txt"));
             const TaskState moved = keptMove(app, QStringLiteral("report.txt"), "q3 figures");
             const QString taskId = moved.id.toString(QUuid::WithoutBraces).toUpper();
             AssistantActionProposal card =
                 agentCard(QStringLiteral("undo_file_operation"), QStringLiteral("Undo file action"), {{QStringLiteral("confirmedTarget"), taskId}});
             TaskState state = TaskState::make(QStringLiteral("undo that"));
             state.resolvedToolName = QStringLiteral("undo_last_action");
             TaskPlannedChange back;
             back.kind = TaskPlannedChange::Kind::undo;
             back.fromPaths = {to};
             back.toPaths = {from};
             back.fromStamps = moved.undoAction->targetStamps;
             back.undoes = moved.id;
             keepBegun(app, state, back, card.payload.value(QStringLiteral("confirmedActionId")));
             return card;
         },
         [](CardLaunch& app, const AssistantActionProposal&) {
             ASSERT_TRUE(FileOps::move(app.at(QStringLiteral("Documents/report.txt")), app.at(QStringLiteral("Downloads/report.txt"))));
         },
         QStringLiteral("Put report.txt back in Downloads."),
         [](CardLaunch& app) {
             return QFile::exists(app.at(QStringLiteral("Downloads/report.txt"))) && !QFile::exists(app.at(QStringLiteral("Documents/report.txt")));
         },
         [](CardLaunch& app, const AssistantActionProposal&, Died died) {
             // Undone, the move is not offered again; not undone, it still is.
             const std::optional<TaskState> undoable = TaskStateStore::forAccount(app.scope())->lastUndoable();
             EXPECT_EQ(undoable.has_value(), died == Died::beforeTheAction);
         },
         // Another change came after the one it takes back.
         [](CardLaunch& app, const AssistantActionProposal&) { keptMove(app, QStringLiteral("ticket.pdf"), "%PDF-1.4"); },
         QStringLiteral("The file change this would undo is no longer the newest one that can be undone, so nothing was undone. Send the request "
                        "again to undo the newest change.")},
        {"a note move",
         [movedBefore](CardLaunch& app) {
             movedBefore(app);
             const QUuid note = *app.settings.addNoteReturningId(QStringLiteral("packing list: tent, stove"), QStringLiteral("Personal"));
             app.signedIn.h.settle();
             AssistantActionProposal card;
             card.type = AssistantActionType::moveNoteToDrawer;
             card.title = QStringLiteral("Move note");
             card.details = QStringLiteral("Move \u201Cpacking list: tent, stove\u201D to Work");
             card.payload = {{QStringLiteral("noteId"), note.toString(QUuid::WithoutBraces).toUpper()},
                             {QStringLiteral("categoryName"), QStringLiteral("Work")},
                             {QStringLiteral("fromCategoryName"), QStringLiteral("Personal")}};
             return card;
         },
         runsAsNative, QStringLiteral("Moved note to Work."),
         [](CardLaunch& app) {
             const QList<NoteEntry> notes = app.notesSaying(QStringLiteral("packing list"));
             return notes.size() == 1 && notes.first().categoryName() == QLatin1String("Work");
         },
         undoNamesTheChange("Moved note to Work"),
         [](CardLaunch& app, const AssistantActionProposal& card) {
             app.settings.deleteNote(QUuid::fromString(card.payload.value(QStringLiteral("noteId"))));
             app.signedIn.h.settle();
         },
         QStringLiteral("That note is no longer in your notes, so it was not moved. Send the request again to move another note."),
         [](CardLaunch&, const AssistantActionProposal& card) { return std::optional(card.payload.value(QStringLiteral("noteId"))); }},
        {"a note",
         [movedBefore](CardLaunch& app) {
             movedBefore(app);
             AssistantActionProposal card;
             card.type = AssistantActionType::createNote;
             card.title = QStringLiteral("Add to Notes");
             card.details = QStringLiteral("buy oat milk");
             card.payload = {{QStringLiteral("text"), QStringLiteral("buy oat milk")}};
             return card;
         },
         runsAsNative, QStringLiteral("Saved to Notes."), [](CardLaunch& app) { return app.notesSaying(QStringLiteral("oat milk")).size() == 1; },
         undoNamesTheChange("Saved to Notes"), {}, {},
         [](CardLaunch&, const AssistantActionProposal& card) { return std::optional(card.id.toString(QUuid::WithoutBraces)); }},
        {"a to-do",
         [movedBefore](CardLaunch& app) {
             movedBefore(app);
             AssistantActionProposal card;
             card.type = AssistantActionType::createTask;
             card.title = QStringLiteral("Create Task");
             card.details = QStringLiteral("call the harbour office");
             card.payload = {{QStringLiteral("text"), QStringLiteral("call the harbour office")}};
             return card;
         },
         runsAsNative, QStringLiteral("Saved to To Do."),
         [](CardLaunch& app) { return app.notesSaying(QStringLiteral("harbour office")).size() == 1; }, undoNamesTheChange("Saved to To Do"), {}, {},
         [](CardLaunch&, const AssistantActionProposal& card) { return std::optional(card.id.toString(QUuid::WithoutBraces)); }},
        {"a calendar event",
         [movedBefore](CardLaunch& app) {
             movedBefore(app);
             const std::optional<AssistantActionRequest> request =
                 LiveAssistantActions::calendarEventRequest(QStringLiteral("add lunch with Anna tomorrow at noon to my calendar"));
             AssistantActionProposal card;
             card.type = AssistantActionType::createCalendarTask;
             card.title = request->title;
             card.details = request->details;
             card.payload = request->payload;
             return card;
         },
         runsAsNative, QStringLiteral("Calendar event created for "),
         [](CardLaunch& app) { return app.eventsTitled(QStringLiteral("lunch with Anna")) == 1; },
         undoNamesTheChange("Calendar event created for ")},
    };
    const QString asked = QStringLiteral("please do it");
    for (const CardKindCase& c : cases) {
        for (const Died died : {Died::beforeTheAction, Died::rightAfterTheEffectLanded, Died::asTheClickedChangeLanded, Died::afterWhatItChangesWent,
                                Died::signedOutAndInAfterWhatItChangesWent}) {
            const bool goes = died == Died::afterWhatItChangesWent || died == Died::signedOutAndInAfterWhatItChangesWent;
            if (goes && !c.goes)
                continue;
            SCOPED_TRACE(std::string(c.kind) + (died == Died::beforeTheAction              ? ", died before the action"
                                                : died == Died::rightAfterTheEffectLanded ? ", died as it landed"
                                                : died == Died::asTheClickedChangeLanded  ? ", clicked at once and died as its change landed"
                                                : died == Died::afterWhatItChangesWent    ? ", what it changes went while Ploxen was closed"
                                                                                          : ", what it changes went, then signed out and in"));
            CardLaunch app;
            AssistantActionProposal card = c.card(app);
            const bool isAgent = card.type == AssistantActionType::agentWorkflow;
            // The request, and the card its reply brought.
            std::optional<QUuid> request;
            const auto asks = [&] {
                request = app.chat->appendUserMessage(asked);
                AssistantReply ready;
                ready.content = AssistantMemoryStore::draftReadyText();
                card.sourceMessageID = app.chat->appendAssistantMessage(ready);
                app.chat->insertActionProposal(card);
            };
            if (died != Died::asTheClickedChangeLanded)
                asks();
            if (died == Died::asTheClickedChangeLanded) {
                // Clicked the moment it came; the process dies the moment its change lands, the
                // chat's file as it is then.
                // The runtime's route keeps the change's record right before it makes the change,
                // and finishes it once the change is made.
                std::optional<TaskState> begun;
                QFile records(app.taskFile());
                if (isAgent && records.open(QIODevice::ReadOnly))
                    for (const QJsonValue& record : QJsonDocument::fromJson(records.readAll()).array())
                        if (std::optional<TaskState> kept = TaskState::fromJson(record);
                            kept && kept->cardActionId == card.payload.value(QStringLiteral("confirmedActionId")))
                            begun = kept;
                ASSERT_EQ(begun.has_value(), isAgent);
                // The card comes, and the user clicks it at once: the click and its change fall
                // within the chat's save delay, however long the change takes.
                app.chatSaveDelay = std::chrono::hours(1);
                app.chat.reset();
                app.openChat();
                app.launch();
                app.signedIn.h.settle();
                asks();
                QByteArray left;
                app.agentChange = [&]() -> QCoro::Task<void> {
                    const std::shared_ptr<TaskStateStore> tasks = TaskStateStore::forAccount(app.scope());
                    QCoro::Task<bool> keeping = tasks->keepBeforeActing(*begun);
                    EXPECT_TRUE(co_await std::move(keeping));
                    c.effect(app, card);
                    std::optional<QUuid> undone;
                    tasks->save(TaskStateStore::settledFromDisk(*begun, &undone));
                    if (undone)
                        tasks->markUndoConsumed(*undone);
                    tasks->waitForWrites();
                };
                if (!isAgent)
                    app.agentChange = {};
                app.asTheChangeLands = [&] { left = app.chatOnDisk(); };
                const QString clicked = app.finish(app.turns->confirmActionProposal(card.id));
                app.agentChange = {};
                app.signedIn.h.settle();
                ASSERT_TRUE(c.effectThere(app)) << "the click made no change: " << clicked.toStdString();
                app.killLeaving(left);
            } else if (died == Died::signedOutAndInAfterWhatItChangesWent) {
                app.launch();
                app.settleCards(card.id);
                c.goes(app, card);
                app.scope().transition(std::nullopt);
                app.signedIn.h.settle();
                app.scope().transition(app.signedIn.account);
            } else {
                if (died == Died::rightAfterTheEffectLanded)
                    c.effect(app, card);
                ASSERT_EQ(c.effectThere(app), died == Died::rightAfterTheEffectLanded);
                app.kill();
                if (died == Died::afterWhatItChangesWent)
                    c.goes(app, card);
            }
            const bool landed = died == Died::rightAfterTheEffectLanded || died == Died::asTheClickedChangeLanded;
            const std::size_t ranBefore = app.ran.size() + app.agentRuns.size();

            if (died != Died::signedOutAndInAfterWhatItChangesWent)
                app.launch();
            app.settleCards(card.id);
            const std::optional<AssistantActionProposal> after = app.chat->actionProposal(card.id);
            ASSERT_TRUE(after) << "the card is gone from the chat";
            const QList<AssistantChatMessage> said = app.chat->messages();
            ASSERT_FALSE(said.isEmpty()) << "the request is gone from the chat";
            EXPECT_EQ(said.first().id, request) << "the request is gone from the chat";
            const QString lastSaid = said.last().content;
            if (landed) {
                EXPECT_EQ(after->status, AssistantActionStatus::completed) << "the card waits again";
                EXPECT_TRUE(lastSaid.startsWith(c.done)) << lastSaid.toStdString();
                // The note it made or moved, cited with its Open note.
                QStringList cited;
                for (const AssistantSourceReference& reference : said.last().sourceRefs.value_or(QList<AssistantSourceReference>()))
                    cited.append(reference.sourceRef.toLower());
                const std::optional<QString> note = c.citedNote ? c.citedNote(app, card) : std::nullopt;
                EXPECT_EQ(cited, note ? QStringList{QStringLiteral("note:") + QUuid::fromString(*note).toString(QUuid::WithoutBraces)}
                                      : QStringList());
            } else if (goes) {
                // Said before any click, under its request, and it waits no more.
                EXPECT_EQ(after->status, AssistantActionStatus::failed) << "the card still waits for a click that can only fail";
                EXPECT_EQ(lastSaid, c.goneSaid);
            } else {
                EXPECT_EQ(after->status, AssistantActionStatus::pending) << "a card whose action never happened was settled";
                EXPECT_EQ(said.size(), 2) << lastSaid.toStdString();
            }
            if (c.undoOffered && !goes)
                c.undoOffered(app, card, landed ? Died::rightAfterTheEffectLanded : died);

            // The click: a settled card runs nothing and says so; a waiting one runs once.
            const QString answer = app.finish(app.turns->confirmActionProposal(card.id));
            if (died != Died::beforeTheAction) {
                EXPECT_EQ(answer, QStringLiteral("This action is already processed."));
                EXPECT_EQ(app.ran.size() + app.agentRuns.size(), ranBefore) << "ran again";
                if (landed)
                    EXPECT_TRUE(c.effectThere(app)) << "the effect is not there once";
                EXPECT_FALSE(answer.contains(QStringLiteral("not pending"))) << answer.toStdString();
            } else if (isAgent) {
                ASSERT_EQ(app.agentRuns.size(), 1u);
                EXPECT_EQ(app.agentRuns[0].payload.value(QStringLiteral("confirmedActionId")), card.payload.value(QStringLiteral("confirmedActionId")));
            } else {
                EXPECT_EQ(app.ran.size(), 1u);
                EXPECT_TRUE(c.effectThere(app)) << answer.toStdString();
                // Run now, it is the newest change.
                if (c.undoOffered)
                    c.undoOffered(app, card, Died::rightAfterTheEffectLanded);
            }
        }
    }
}
