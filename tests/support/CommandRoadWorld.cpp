/*
 * Says a sentence on one of four roads (the AI keys, the wake phrase, the chat, the agent's keys)
 * to a test account and reports what changed in it. Timers, settings and chat are the
 * application's own; model replies, research and agent work are replaced by recorders. Each road
 * first takes an Observed, acts, then calls its effect, which compares the account with that
 * earlier picture and words the differences. The hooks a world sets are static and cleared by its
 * destructor, so worlds must not overlap; effectOf builds one per row, prepares it, then says the
 * words.
 */
#include "support/CommandRoadWorld.h"

#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentRequestRouting.h"
#include "agent/AssistantActionRouter.h"
#include "app/WakeInlineCommands.h"
#include "app/live/LiveAssistantActions.h"
#include "app/live/LiveAssistantKnowledge.h"
#include "app/live/LiveAssistantMemory.h"
#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantMemoryStore.h"
#include "assistant/AssistantReplyLadder.h"
#include "commands/CommandExecutor.h"
#include "commands/CommandParser.h"
#include "commands/CountdownTimerIntentDetector.h"
#include "commands/ReminderIntentDetector.h"
#include "commands/TimerIntentDetector.h"
#include "commands/TranscriptionCommandRouting.h"
#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/TimeCommandBindings.h"
#include "notes/timers/TimeCommandCoordinator.h"
#include "notes/timers/TimeCommandReminders.h"
#include "notes/timers/WorkTimerEngine.h"
#include "settings/NoteCommandNormalizer.h"
#include "settings/SettingsStore.h"
#include "speech/WakeInlineRouting.h"
#include "support/EverydayFileRequests.h"
#include "support/FakeSettingsServices.h"
#include "support/KeptDocuments.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

namespace ploxen::test {

namespace roadworld {

using namespace CommandRoads;

// What the timers are, to tell what a command changed.
struct Timers {
    // State alone does not show every change, so ids are kept beside it: a running countdown
    // replaced by another is running before and after.
    CountdownTimerState countdown = CountdownTimerState::idle;
    std::optional<QUuid> countdownId;
    // The full length, not the time left, so the value does not shift while a countdown runs; 0
    // when there is none.
    double countdownSeconds = 0;
    WorkTimerState work = WorkTimerState::idle;
    std::optional<QUuid> workId;
    QString task;
};

// A voice plan's operation in the table's words: what the change does to files.
QString fileOperation(const QString& operation)
{
    // The order decides where a name holds two of these words: "undo_move" is an undo because undo
    // is tested before move. "find_open" is a look, and a name that matches nothing, such as
    // "organize_folder", comes back in lower case; an empty one stays empty.
    const QString op = operation.toLower();
    if (op.contains(QLatin1String("undo")))
        return QStringLiteral("undo");
    if (op.contains(QLatin1String("copy")) || op == QLatin1String("duplicate"))
        return QStringLiteral("copy");
    if (op.contains(QLatin1String("rename")))
        return QStringLiteral("rename");
    if (op.contains(QLatin1String("move")))
        return QStringLiteral("move");
    if (op.contains(QLatin1String("find")) || op.contains(QLatin1String("search")) || op.contains(QLatin1String("open"))
        || op.contains(QLatin1String("list")) || op.contains(QLatin1String("read")))
        return QStringLiteral("look");
    return op;
}

// Members are built from top to bottom and destroyed the other way, and the order matters:
// settings refers into signedIn, both engines point at settings and at signedIn's clockwork, and
// the chat keeps its files in folder. A member moved above what it uses would be handed something
// not built yet.
struct WorldState {
    SignedIn signedIn;
    SettingsStore& settings = signedIn.make();
    // The engine runs on the world's scheduler, so its ticks come when the test settles time. The
    // empty playTimerStarted means that a start calls no sound callback.
    CountdownTimerEngine countdown{CountdownTimerEngine::Services{
        .settings = &settings,
        .accountScope = &signedIn.h.scope,
        .notifications = &signedIn.h.notifications,
        .scheduler = &signedIn.h.time.scheduler(),
        .playTimerStarted = {},
    }};
    WorkTimerEngine work{WorkTimerEngine::Services{
        .settings = &settings,
        .accountScope = &signedIn.h.scope,
        .scheduler = &signedIn.h.time.scheduler(),
        .playTimerStarted = {},
    }};
    QTemporaryDir folder;
    // Left empty until the constructor body, because the store needs the clock set and the folder
    // made first.
    std::unique_ptr<AssistantMemoryStore> chat;
    // The chat's replies: the ladder's answers from the account's own notes and reminders; the
    // rest asks the model, which is only counted.
    std::unique_ptr<AssistantReplyLadder> replies;
    // Holds references to the chat and calls into replies through its operations, so it is built
    // last and must go first.
    std::unique_ptr<AssistantChatTurns> turns;

    // What the road asked of what is only recorded here.
    int answersAsked = 0;
    // This list and agentWork grow for as long as the world lives. Observed remembers their sizes
    // and reports only what was added since, so entries are appended and never cleared.
    QStringList composed;
    QStringList agentWork;
    // Set when an action has really run. Research leaves it empty although lastRequest is set, so
    // that an answer is not judged as an action's success or failure.
    std::optional<ActionResult> lastAction;
    std::optional<AssistantActionRequest> lastRequest;
    // Set by each status question put to the chat: true when the timers had an answer, which lets
    // a road tell a timer command from a question for the model.
    bool timerAnswered = false;
    // A finished countdown waits for its answer, as the application's alert cards keep it.
    bool finishedCountdownWaits = false;

    // What a stop does first, on every road: the finished countdown that waits answered.
    std::optional<QString> answerFinishedCountdown()
    {
        // Answers once: the first call clears the flag and returns the message, the next finds
        // nothing waiting and returns nullopt. The chat's actions and the AI keys both stop timers
        // through here and so share the one flag.
        if (!finishedCountdownWaits)
            return std::nullopt;
        finishedCountdownWaits = false;
        return QStringLiteral("Countdown alert dismissed");
    }

    // Every reader and engine call in a world takes its moment from here, so a reminder's time and
    // a timer's start are measured on the same clock.
    Date nowDate() { return Date::fromDateTime(signedIn.h.time.clock().wallNow()); }

    // The clock is set before anything reads it, the hooks are bound before a road can run, and
    // the turns are made last because they are given the operations once all of the replacements
    // below are in place.
    WorldState()
    {
        // Read at the table's moment; from here on only what is due then runs, so that no command
        // finds its timer or its clock moved on.
        signedIn.h.time.clock().setWallNow(CommandRoads::now().toUTC());
        chat = std::make_unique<AssistantMemoryStore>(AssistantMemoryStore::Dependencies{
            .scope = signedIn.h.scope,
            .baseFolder = folder.filePath(QStringLiteral("chat")),
            .saveQueue = signedIn.h.time.queue(QStringLiteral("assistant-memory")),
            .scheduler = signedIn.h.time.scheduler()});
        // These pointers and the lambdas after them lead into this world. They stay valid because
        // the destructor takes the hooks back before the members go.
        LiveAssistantActions::use({.settings = &settings,
                                   .accountScope = &signedIn.h.scope,
                                   .workTimer = &work,
                                   .calendar = nullptr,
                                   .memory = chat.get(),
                                   .countdown = &countdown,
                                   .now = [this] { return nowDate(); }});
        LiveAssistantActions::useTimerStopPreparation([this] { return answerFinishedCountdown(); });
        // The plan is still made by the application's router; only its carrying out is replaced by
        // a recorded line. Words without a plan are recorded too, with an empty operation. The
        // text comes by value because a coroutine can outlive its caller's argument.
        LiveAssistantMemory::useNativeCommands([this](QString text, QString) -> QCoro::Task<QString> {
            const std::optional<AgentVoiceControlPlan> plan =
                AssistantActionRouter::nativeVoicePlan(AgentRequestRouting::commandText(text), AssistantActionRouter::VoicePlanContext::live());
            agentWork << Line::files(fileOperation(plan ? plan->operation.value_or(QString()) : QString()));
            co_return QStringLiteral("Done.");
        });
        // Starts from the application's own operations, so whatever is not replaced below behaves
        // as it does in the chat.
        AssistantChatTurns::Operations ops = LiveAssistantMemory::routeOperations();
        LiveAssistantMemory::bindNotes(ops, settings);
        // The capture copies the former function before the assignment replaces it. Calling
        // ops.timerStatus inside instead would refer to a local that is gone once the constructor
        // returns.
        ops.timerStatus = [this, status = ops.timerStatus](const QString& text) {
            std::optional<QString> answer = status ? status(text) : std::nullopt;
            timerAnswered = answer.has_value();
            return answer;
        };
        // Research is counted and answered with a fixed text; other actions run for real and
        // change the account, which is how their effect is later seen. The request is recorded
        // before it is moved on, since it is empty of use afterwards.
        ops.executeAction = [this](AssistantActionRequest request, AccountDataLease lease) -> QCoro::Task<ActionResult> {
            lastRequest = request;
            if (request.intent == AssistantActionIntent::runAIResearch) {
                ++answersAsked;
                co_return ActionResult::success(QStringLiteral("Researched."));
            }
            QCoro::Task<ActionResult> running = LiveAssistantActions::execute(std::move(request), std::move(lease));
            ActionResult result = co_await std::move(running);
            lastAction = result;
            co_return result;
        };
        ops.keepDirectChange = &LiveAssistantActions::keepDirectChange;
        ops.ensureAgentReady = [](bool) -> QCoro::Task<UserCommandReadiness> { co_return UserCommandReadiness::ready(); };
        // Records the run as a line and reports success at once. The step handler is unnamed and
        // not called, so no progress is shown for it.
        ops.executeAgentWorkflow = [this](AssistantActionRequest request, QString,
                                          std::function<void(const AgentStep&)>) -> QCoro::Task<AssistantAgentExecutionOutcome> {
            agentWork << agentRunLine(request);
            AssistantAgentExecutionOutcome outcome;
            outcome.request = request;
            outcome.finalMessage = QStringLiteral("Looked.");
            outcome.actionStatus = AssistantActionResultStatus::success;
            co_return outcome;
        };
        // Stands in for the language model: each call raises answersAsked, which effect reads to
        // tell "asked the model" from "did nothing".
        chat->setLocalModel([this](LocalLLMPolishRequest) -> QCoro::Task<Result<QString, QString>> {
            ++answersAsked;
            co_return QStringLiteral("Fine.");
        });
        AssistantReplyLadder::Operations ladder;
        // Read anew from settings at each reply, so a note made by an earlier sentence can be
        // found by a later one.
        ladder.notesAndReminders = [this] { return LiveAssistantKnowledge::groundedInputs(settings); };
        replies = std::make_unique<AssistantReplyLadder>(*chat, signedIn.h.scope, ladder);
        ops.generateReply = [this](QString text, AccountDataLease) { return replies->generateReplyPackage(std::move(text)); };
        // The application's reader still decides whether the words ask for a summary. Without one,
        // nullopt lets the chat go on; otherwise the function handed back only counts and returns
        // a fixed text.
        ops.storedContentSummary = [this](const QString& text) -> std::optional<AssistantChatTurns::Operations::StoredSummary> {
            if (!LiveAssistantMemory::storedContentSummary(text))
                return std::nullopt;
            return [this](AccountDataLease) -> QCoro::Task<AssistantReplyPackage> {
                ++answersAsked;
                co_return AssistantReplyPackage{QStringLiteral("Summed up."), std::nullopt, {}, {}, false};
            };
        };
        // The recipient and the body are read as the application reads them, then recorded instead
        // of drafted; a part that was not said is recorded as an empty string.
        ops.composeMessage = [this](QString text) -> QCoro::Task<Result<QString, QString>> {
            const MessageComposeRequest request = LiveAssistantMemory::messageComposeRequest(text);
            composed << Line::message(request.recipient.value_or(QString()), request.body.value_or(QString()));
            co_return Result<QString, QString>(QStringLiteral("Drafted."));
        };
        turns = std::make_unique<AssistantChatTurns>(*chat, signedIn.h.scope, ops);
    }

    // The files the file rows name and the documents the document rows ask about, in the home the
    // roads read; taken away again with the world.
    QStringList keptFiles;
    // Fills the process's home folder, so it is called only for rows that need files. The
    // destructor recognises that it ran by keptFiles not being empty.
    void keepFiles()
    {
        const QString home = QDir::homePath();
        EXPECT_TRUE(test::writeKeptDocuments(home));
        for (const EverydayFileRequests::NamedFile& named : EverydayFileRequests::namedFiles()) {
            for (const QString& file : QStringList{QString::fromUtf8(named.path)} + named.others) {
                const QString path = home + QLatin1Char('/') + file;
                // Opening a file for writing does not create its folder, so the path is made
                // first. Each file holds its own relative path as text, and only a file that took
                // some bytes is listed for removal.
                QDir().mkpath(QFileInfo(path).path());
                QFile written(path);
                if (written.open(QIODevice::WriteOnly) && written.write(file.toUtf8()) > 0)
                    keptFiles << path;
            }
        }
    }

    ~WorldState()
    {
        if (!keptFiles.isEmpty()) {
            test::removeKeptDocuments(QDir::homePath());
            for (const QString& path : std::as_const(keptFiles)) {
                QFile::remove(path);
                // rmdir refuses a folder that still holds something, so a folder shared by several
                // files goes with the last of them, and one with other contents stays.
                QDir().rmdir(QFileInfo(path).path());
            }
        }
        // From user to used: the turns call the replies, and both refer to the chat. The flush and
        // the settling then let pending saves finish while the chat and its temporary folder still
        // exist.
        turns.reset();
        replies.reset();
        chat->flush();
        signedIn.h.settle();
        // The hooks are static and captured this world; left in place they would point at
        // destroyed members when the next world or test used them.
        LiveAssistantMemory::useNativeCommands({});
        LiveAssistantActions::useTimerStopPreparation({});
        LiveAssistantActions::use({});
    }

    // An agent run as the table says it: a change of files (or a look at them) by its plan, a
    // question for the file tools, or other agent work.
    static QString agentRunLine(const AssistantActionRequest& request)
    {
        // A payload without a plan parses to an empty object, hence an empty operation. With the
        // file tools required that counts as "read" and becomes a look; without them the run is
        // plain agent work, whatever operation the plan names.
        const QJsonObject plan = QJsonDocument::fromJson(request.payload.value(QStringLiteral("voicePlan")).toUtf8()).object();
        const QString operation = plan.value(QStringLiteral("operation")).toString();
        if (request.payloadFlagIsSet(QStringLiteral("requiresFilesystemTools"))) {
            return Line::files(fileOperation(operation.isEmpty() ? QStringLiteral("read") : operation));
        }
        return Line::kToTheAgent;
    }

    // Without an active countdown the id stays empty and the length 0. The work timer's id and
    // task come from the snapshot kept in settings, not from the engine, so they show what was
    // stored.
    Timers timers() const
    {
        Timers t;
        t.countdown = countdown.state();
        if (countdown.activeSnapshot()) {
            t.countdownId = countdown.activeSnapshot()->id;
            t.countdownSeconds = countdown.activeSnapshot()->totalSeconds;
        }
        t.work = work.state();
        if (const std::optional<WorkTimerSnapshot> snapshot = settings.activeWorkTimerSnapshot.get()) {
            t.workId = snapshot->id;
            t.task = snapshot->taskName;
        }
        return t;
    }

    void settle() { signedIn.h.time.settle(); }

    // Drives a coroutine to its end from ordinary code by settling the world's time, on whose
    // scheduler and queues its steps may wait. The task is taken over by value and used up.
    template <typename T>
    T finish(QCoro::Task<T> task)
    {
        return finishSettling(signedIn.h.time, std::move(task));
    }
};

}  // namespace roadworld

// An empty derived type, so that the class can hold a pointer to State while everything inside it
// stays in this source.
struct CommandRoadWorld::State : roadworld::WorldState {};

CommandRoadWorld::CommandRoadWorld() : s_(std::make_unique<State>()) {}

// Defaulted here and not in the header because unique_ptr needs the complete State to delete it.
CommandRoadWorld::~CommandRoadWorld() = default;

// Brings about what the row presupposes, mostly by calling the engines and settings directly so
// that no road is involved. It has to run before the road: Observed takes its first picture when
// the road starts, so nothing made here is reported as the road's doing.
void CommandRoadWorld::prepare(const CommandRoads::Row& row)
{
    using namespace CommandRoads;
    State& s = *s_;
    const Date now = s.nowDate();
    switch (row.before) {
    case Before::nothing: break;
    case Before::countdownRunning:
    case Before::countdownPaused:
        // Started and paused at the same moment, so a paused countdown still has its full length
        // left.
        s.countdown.start(kCountdownSeconds, std::nullopt, now);
        if (row.before == Before::countdownPaused)
            s.countdown.pause(now);
        break;
    case Before::workTimerRunning:
    case Before::workTimerPaused:
    case Before::countdownFinishedBesideTheWorkTimer:
        // True for one of the three cases that share this branch. In that one the work timer runs
        // while a finished countdown waits, which is what a stop has to deal with first.
        s.finishedCountdownWaits = row.before == Before::countdownFinishedBesideTheWorkTimer;
        // The start is set back by kWorkTimerRunSeconds, so the timer has already run for that
        // long although the world's clock has not moved.
        s.work.start(kWorkTask, std::nullopt, std::nullopt, now.addingSeconds(-kWorkTimerRunSeconds));
        if (row.before == Before::workTimerPaused)
            s.work.pause(now);
        break;
    case Before::notes:
        // The drawers come first, so that those the notes name are there when the notes are added.
        s.settings.customNoteCategories = kDrawers();
        for (const KeptNote& note : kNotes())
            s.settings.addNoteReturningId(QString::fromUtf8(note.text), QString::fromUtf8(note.drawer));
        break;
    case Before::toDos:
        for (const QString& toDo : kToDos())
            s.settings.addNoteReturningId(toDo, SettingsStore::defaultTodoCategoryName, std::nullopt, true);
        // Neither this reminder nor the note after it is a to-do, though the note contains the
        // words "task list". A listing that goes by words alone would betray itself by showing
        // them.
        s.settings.addReminder(QStringLiteral("water the plants"), now.addingSeconds(3600));
        s.settings.addNote(QStringLiteral("the task list for the move is on the fridge"));
        break;
    case Before::keptFiles:
        s.keepFiles();
        break;
    // Says the row's own words once beforehand. What that first saying made is already in the
    // picture taken for the second, so the row tests what repeating a command adds.
    case Before::saidOnTheAIKeys: on(Road::aiKeys, row.words); break;
    }
    // Lets queued work finish now; otherwise it would end during the road and be counted as its
    // effect.
    s.settle();
}

namespace roadworld {

using Mode = DictationJobInputMode;

// The timers' change, in the table's words.
QStringList timerChanges(const Timers& before, const Timers& after)
{
    QStringList lines;
    // A new id that is running means a start, even over a timer that ran already: 300 s replaced
    // by 600 s reads as a start of 600 s. With the same id only a change of state gives a line, so
    // going on after a pause reads as running, and no change gives none.
    if (after.countdownId != before.countdownId && after.countdown == CountdownTimerState::running)
        lines << Line::countdownStarted(after.countdownSeconds);
    else if (after.countdown != before.countdown)
        lines << (after.countdown == CountdownTimerState::idle     ? Line::kCountdownStopped
                  : after.countdown == CountdownTimerState::paused ? Line::kCountdownPaused
                                                                   : Line::kCountdownRunning);
    // The same rule for the work timer, with the task's name in place of the length. Both timers
    // can give a line after one command, the countdown's first.
    if (after.workId != before.workId && after.work == WorkTimerState::running)
        lines << Line::workTimerStarted(after.task);
    else if (after.work != before.work)
        lines << (after.work == WorkTimerState::idle     ? Line::kWorkTimerStopped
                  : after.work == WorkTimerState::paused ? Line::kWorkTimerPaused
                                                         : Line::kWorkTimerRunning);
    return lines;
}

// What the account holds, to tell what a road changed.
struct Held {
    // Copies, not references, because the account goes on changing while the earlier picture has
    // to stay as it was. Reminders, notes and cards are compared by id later.
    QList<ReminderEntry> reminders;
    QList<NoteEntry> notes;
    QList<AssistantActionProposal> cards;
    Timers timers;
    bool finishedCountdownWaits = false;
};

// What a road did, from what the account holds after it and what it asked.
struct Observed {
    // A reference, so an Observed must not outlive its world; each road keeps it as a local.
    WorldState& s;
    Held before;
    // These four are marks, not results: how far each counter or list had come when the road
    // began.
    int answersAsked = 0;
    qsizetype composed = 0;
    qsizetype agentWork = 0;
    qsizetype messages = 0;

    // Must be made before the road does anything. Besides the picture and the marks it clears the
    // last action, the last request and the timer flag, so that an earlier sentence in the same
    // world cannot decide how this one is judged.
    explicit Observed(WorldState& state) : s(state)
    {
        before = held();
        messages = s.chat->messages().size();
        answersAsked = s.answersAsked;
        composed = s.composed.size();
        agentWork = s.agentWork.size();
        s.lastAction.reset();
        s.lastRequest.reset();
        s.timerAnswered = false;
    }

    // Used for the picture before and the one after, so that both hold the same things. Cards are
    // those still pending.
    Held held() const
    {
        return {s.settings.reminders.get(), s.settings.notes.get(), s.chat->pendingActionProposals(), s.timers(), s.finishedCountdownWaits};
    }

    // `ranTimerCommand`: the road carried out a timer command; `refused`: it said why nothing was
    // set; `asked`: it handed the words to an answer.
    Effect effect(const QString& answer, bool ranTimerCommand, bool refused, bool asked)
    {
        // Settles first, so that work the road only queued is included. What is then listed is
        // additions, found by id: a reminder, note or card that was removed or edited gives no
        // line of its own. The three flags matter only when nothing else was seen.
        s.settle();
        const Held after = held();
        QStringList lines;
        std::optional<QDateTime> at;
        const auto isNew = [this](const NoteEntry& note) {
            return std::none_of(before.notes.begin(), before.notes.end(), [&](const NoteEntry& n) { return n.id == note.id; });
        };
        // Filled while the reminders are listed and read by the note loop after it, so the order
        // of the two loops keeps a reminder with its note from being reported twice.
        QSet<QUuid> reminderNotes;
        QStringList stored;
        for (const ReminderEntry& reminder : after.reminders) {
            if (std::any_of(before.reminders.begin(), before.reminders.end(), [&](const ReminderEntry& r) { return r.id == reminder.id; }))
                continue;
            // Its note: a new one it is tied to, which carries its tag.
            std::optional<NoteEntry> note;
            // All three must hold: the reminder names the note, the note is new, and it carries
            // the reminder's tag. If the tag is lacking, the note is listed separately below,
            // which makes the broken tie visible.
            for (const NoteEntry& kept : after.notes)
                if (reminder.noteId == kept.id && isNew(kept) && kept.hasReminderTag(reminder.id))
                    note = kept;
            if (note)
                reminderNotes.insert(note->id);
            lines << Line::reminderLeft(reminder.text, note.has_value(),
                                        reminder.recurrence ? std::optional(int(reminder.recurrence->intervalMinutes())) : std::nullopt);
            // One moment for the whole effect: with several new reminders the last one counts, and
            // an event card further down can replace it.
            at = reminder.dueAt.toDateTime().toLocalTime();
            stored << storedAsKept(reminder.toJson()) + (note ? QStringLiteral(" with ") + storedAsKept(note->toJson()) : QString());
        }
        for (const NoteEntry& note : after.notes) {
            // The note that carries a reminder is the reminder's.
            if (reminderNotes.contains(note.id) || !isNew(note))
                continue;
            // A to-do is told by its category. With exactly one task the task's own text is used;
            // with none or several, the text of the whole note.
            if (note.categoryName() == SettingsStore::defaultTodoCategoryName)
                lines << Line::toDo(note.tasks.size() == 1 ? note.tasks.first().text : note.text);
            else
                lines << Line::note(note.text);
        }
        for (const AssistantActionProposal& card : after.cards) {
            if (std::any_of(before.cards.begin(), before.cards.end(), [&](const AssistantActionProposal& c) { return c.id == card.id; }))
                continue;
            if (card.type == AssistantActionType::createCalendarTask) {
                lines << Line::eventCard(card.payload.value(QStringLiteral("text")));
                const QDateTime start = QDateTime::fromString(card.payload.value(QStringLiteral("startDate")), Qt::ISODate);
                // A missing or unreadable start date leaves the moment as it was, so the card is
                // still listed but without a time of its own.
                if (start.isValid())
                    at = start.toLocalTime();
            } else if (card.type == AssistantActionType::moveNoteToDrawer) {
                // The card holds only the note's id, so its text is looked up among the notes; an
                // id that matches none gives an empty text in the line.
                const QUuid id = QUuid::fromString(card.payload.value(QStringLiteral("noteId")));
                QString text;
                for (const NoteEntry& note : after.notes)
                    if (note.id == id)
                        text = note.text;
                lines << Line::noteMoveCard(text, card.payload.value(QStringLiteral("categoryName")));
            } else {
                lines << QStringLiteral("card: ") + card.title;
            }
        }
        // The card a reply of the chat shows.
        for (const AssistantChatMessage& message : s.chat->messages().mid(messages)) {
            // Only messages added since the road began are walked, and of those only the
            // assistant's with a structured result; a plain reply in words gives no line.
            if (message.role != AssistantMessageRole::assistant || !message.structuredResult)
                continue;
            QStringList titles;
            for (const AssistantStructuredResultRow& row : message.structuredResult->rows)
                titles << row.title;
            lines << Line::shown(titles);
        }
        if (before.finishedCountdownWaits && !after.finishedCountdownWaits)
            lines << Line::kFinishedCountdownAnswered;
        const QStringList timers = timerChanges(before.timers, after.timers);
        lines << timers;
        lines << s.composed.mid(composed);
        lines << s.agentWork.mid(agentWork);
        // Reached when nothing changed, and then the order counts: pausing when no timer is there
        // is a timer command that changed nothing, even if it was also refused. Next comes a
        // refusal, then a question, told by the caller or by a raised answersAsked, and last
        // nothing at all.
        if (lines.isEmpty()) {
            if (ranTimerCommand)
                lines << Line::kTimersUnchanged;
            else if (refused)
                lines << Line::kRefused;
            else if (asked || s.answersAsked > answersAsked)
                lines << Line::kAsked;
            else
                lines << Line::kNothing;
        }
        return Effect{lines.join(QStringLiteral("; ")), at, answer, stored.join(QStringLiteral("; "))};
    }

    // A record as stored, without what differs from one making to the next: its ids and the
    // moment it was made.
    static QString storedAsKept(const QJsonObject& record)
    {
        // Calls itself for nested values through a reference to its own variable, so it may be
        // used only inside this function. {"id": "a", "text": "call mom", "noteId": "b"} becomes
        // {"text":"call mom"}, and the same happens in each nested object and list.
        const std::function<QJsonValue(const QJsonValue&)> kept = [&kept](const QJsonValue& value) -> QJsonValue {
            if (value.isArray()) {
                QJsonArray items;
                for (const QJsonValue& item : value.toArray())
                    items.append(kept(item));
                return items;
            }
            if (!value.isObject())
                return value;
            QJsonObject object = value.toObject();
            for (const char* key : {"id", "createdAt", "noteId", "reminderId"})
                object.remove(QLatin1String(key));
            for (auto it = object.begin(); it != object.end(); ++it)
                it.value() = kept(it.value());
            return object;
        };
        // QJsonObject keeps its keys sorted, so two records with the same content give the same
        // text and can be compared as strings.
        return QString::fromUtf8(QJsonDocument(kept(record).toObject()).toJson(QJsonDocument::Compact));
    }
};


QString newestAnswer(const AssistantMemoryStore& chat)
{
    // Walked from the end, so the latest assistant message wins. If the last turn wrote none, this
    // is the answer of an earlier turn; a chat without any gives an empty string.
    const QList<AssistantChatMessage>& messages = chat.messages();
    for (auto it = messages.crbegin(); it != messages.crend(); ++it)
        if (it->role == AssistantMessageRole::assistant)
            return it->content;
    return {};
}

// The chat's own reply to words another road handed it, as that road's answer; an action it
// refused is refused there, and so is a note's move it answered in words instead of a card (a
// place that is no drawer, a note it cannot find): `told`.
Effect handedToTheChat(WorldState& s, Observed& seen, const std::optional<QString>& told = std::nullopt)
{
    const QString answer = newestAnswer(*s.chat);
    // An action that did not succeed is a refusal. Without an action, an answer equal to the
    // expected refusal, word for word, counts as one too.
    const bool refused = (s.lastAction && s.lastAction->status != AssistantActionResultStatus::success) || (told && answer == *told);
    return seen.effect(answer, false, refused, false);
}

// The completion's reading of a command held on the AI keys or the agent's: a to-do, the to-do
// list asked for and a note's move go to the chat first, then the spoken grammar, then (on the AI keys) the routing snapshot
// and what the post-transcription task carries out of it. True when one of them took the words.
std::optional<Effect> chatHandOffs(WorldState& s, Observed& seen, const QString& words, const std::optional<QString>& selectedText)
{
    // Each branch that takes the words runs a whole chat turn and reads its effect. An empty
    // result means that none took them, and the calling road goes on with the spoken grammar.
    if (std::optional<AssistantActionRequest> toDo = LiveAssistantActions::toDoRequest(words, selectedText)) {
        s.chat->appendUserMessage(words, AssistantConversationRoutingMode::explicitAction);
        s.finish(s.turns->handleActionRequest(std::move(*toDo), words, AssistantConversationRoutingMode::explicitAction));
        return handedToTheChat(s, seen);
    }
    // The to-do list asked for is the chat's typed turn of the same words.
    if (LiveAssistantActions::asksForTheToDoList(words)) {
        s.finish(s.turns->processUserInput(words));
        return handedToTheChat(s, seen);
    }
    if (const AssistantChatTurns::NoteMove move = s.turns->noteMove(words); move.request || move.told) {
        s.chat->appendUserMessage(words, AssistantConversationRoutingMode::explicitAction);
        s.finish(s.turns->offerNoteMove(words));
        // When a card could be offered the refusal text is held back, so that an answer happening
        // to match it is not taken for a refusal.
        return handedToTheChat(s, seen, move.request ? std::nullopt : move.told);
    }
    return std::nullopt;
}

// The prefixes and the command mode come from this world's settings, so a test that changes them
// changes the reading. Commands without a prefix are allowed only when the mode is on and no
// prefix is required.
TranscriptionCommandPreflightSnapshot preflightOf(WorldState& s, const QString& words, Mode mode, bool selection)
{
    TranscriptionCommandPreflightRequest request;
    request.rawText = words;
    request.inputMode = mode;
    request.hasExternalSelectionAtPress = selection;
    request.commandPrefixes = CommandParser::SettingsSnapshot(s.settings).prefixes;
    request.commandModeWithoutPrefix = s.settings.commandModeEnabled() && !s.settings.commandRequirePrefix();
    return TranscriptionCommandRoutingCoordinator::preflight(request);
}

// The spoken grammar: a note is saved as the command executor saves it; any other command is
// named.
std::optional<Effect> grammar(WorldState& s, Observed& seen, const TranscriptionCommandPreflightSnapshot& preflight,
                              const QString& words, Mode mode)
{
    if (!preflight.shouldRunCommandParser)
        return std::nullopt;
    // When the preflight cut the sentence down, the shorter text is parsed and the normalised text
    // is not passed along; it is handed over only when the whole sentence is parsed.
    const bool padded = !preflight.intentCommandText.isEmpty();
    CommandParser::ParseOptions options;
    if (!padded)
        options.normalizedCommandText = preflight.normalizedCommandText;
    // Edits of dictated text are not read on the agent's keys, so such words pass on to the agent
    // instead of being taken here.
    options.readsSpokenEdits = mode != Mode::agentCommand;
    const auto parsed = CommandParser::parse(padded ? preflight.intentCommandText : words, CommandParser::SettingsSnapshot(s.settings), options);
    if (!parsed)
        return std::nullopt;
    // A command other than a note is reported by its rule and not executed, so nothing in the
    // account changes for it.
    if (parsed->first.kind() != VoiceCommand::Kind::note)
        return Effect{QStringLiteral("voice command: ") + parsed->second.matchedRule};
    // Only the note's path is real: the text is normalised and stored in settings, while history
    // and sound do nothing. A save that fails comes back as a refusal with the executor's message.
    CommandExecutor::Operations ops;
    SettingsStore* settings = &s.settings;
    ops.normalizeNoteForCapture = [](const QString& text) { return NoteCommandNormalizer::normalizeForCapture(text); };
    ops.addNote = [settings](const QString& body) { return settings->addNoteReturningId(body, std::nullopt, std::nullopt, false, true); };
    ops.notesWritten = [settings] { return settings->notesWritten(); };
    ops.addHistoryEntry = [](const QString&) {};
    ops.playNoteSaved = [] {};
    const CommandExecutor executor(std::move(ops));
    const ExecutionResult result = s.finish(executor.executeAsync(parsed->first));
    return seen.effect(result.message, false, !result.success, false);
}

// The time commands, reminders and questions of a command held on the AI keys, read by the
// routing snapshot at the world's moment and carried out as the post-transcription task does.
Effect aiKeys(WorldState& s, const QString& words, const std::optional<QString>& selectedText = std::nullopt)
{
    // The order is the rule here: the chat's own commands, the grammar, the disposition, research,
    // the time commands, messages, then transforms. A step that takes the words returns, so moving
    // one changes who wins when two could read the same sentence.
    Observed seen(s);
    if (std::optional<Effect> handed = chatHandOffs(s, seen, words, selectedText))
        return *handed;
    const TranscriptionCommandPreflightSnapshot preflight = preflightOf(s, words, Mode::aiCommand, selectedText.has_value());
    if (std::optional<Effect> commanded = grammar(s, seen, preflight, words, Mode::aiCommand))
        return *commanded;

    namespace Routing = TranscriptionCommandRoutingCoordinator;
    const QString& command = preflight.intentCommandText.isEmpty() ? words : preflight.intentCommandText;
    TranscriptionCommandRoutingRequest request;
    request.rawText = words;
    request.inputMode = Mode::aiCommand;
    request.hasSelection = selectedText.has_value();
    // With the work timer switched off in settings neither countdown nor timer detector is asked
    // beforehand, and no length is reported as unread.
    if (s.settings.enableWorkTimer()) {
        request.preflightCountdownIntent = CountdownTimerIntentDetector::shared().parse(command);
        request.preflightTimerIntent = TimerIntentDetector::shared().parse(command);
        if (!request.preflightCountdownIntent && !request.preflightTimerIntent)
            request.preflightUnreadCountdownLength = TimerIntentDetector::shared().parseUnreadLength(command);
    }
    request.savedTranslationTargetLanguage = s.settings.activeTranslationTargetLanguage().name;
    request.commandModeSplitEnabled = s.settings.enableCommandModeSplit();
    request.mentionsVisibleContent = preflight.mentionsVisibleContent;
    request.selectionCaptureDirective = preflight.selectionCaptureDirectiveCandidate;
    Routing::Detectors detectors = Routing::Detectors::live();
    // All three replaced parsers ask this at the time of the call, so they read "in ten minutes"
    // from the world's clock and not from the machine's.
    const auto now = [&s] { return s.nowDate(); };
    detectors.parseReminder = [now](const QString& text) { return ReminderIntentDetector::shared().parse(text, now()); };
    // Gives back the words of a time that came with nothing to be reminded of, which is what lets
    // the routing refuse the reminder with a reason.
    detectors.parseReminderTimeWithoutWording = [now](const QString& text) -> std::optional<QString> {
        if (const auto alone = ReminderIntentDetector::shared().parseTimeWithoutWording(text, now()))
            return alone->words;
        return std::nullopt;
    };
    detectors.parseCalendarEvent = [now](const QString& text) {
        return CalendarEventIntentDetector::parse(text, now(), QTimeZone::systemTimeZone());
    };
    const TranscriptionCommandRoutingSnapshot snapshot = Routing::route(request, preflight, detectors);
    // Settles the cases that end before any snapshot field is carried out. An event becomes a card
    // through the chat, or nothing if no request can be made of it; both assistant kinds count as
    // asked; only continueRouting goes on below.
    switch (Routing::postRouteDisposition(request, snapshot, detectors).kind) {
    case TranscriptionCommandPostRouteDisposition::Kind::calendarEvent:
        if (std::optional<AssistantActionRequest> event = LiveAssistantActions::calendarEventRequest(command, words)) {
            s.chat->appendUserMessage(words, AssistantConversationRoutingMode::explicitAction);
            s.finish(s.turns->handleActionRequest(std::move(*event), words, AssistantConversationRoutingMode::explicitAction));
            return handedToTheChat(s, seen);
        }
        return seen.effect(QString(), false, false, false);
    case TranscriptionCommandPostRouteDisposition::Kind::generalAssistant:
    case TranscriptionCommandPostRouteDisposition::Kind::universalFallback: return seen.effect(QString(), false, false, true);
    case TranscriptionCommandPostRouteDisposition::Kind::unrecognized: return seen.effect(QString(), false, false, false);
    case TranscriptionCommandPostRouteDisposition::Kind::continueRouting: break;
    }
    if (snapshot.hasResearchIntent() || snapshot.hasResearchFollowUpIntent())
        return seen.effect(QString(), false, false, true);
    // A refusal is enough to enter, since the coordinator also words the answer when nothing can
    // be set.
    if (snapshot.countdownIntent || snapshot.reminderIntent || snapshot.timerIntent || snapshot.timeCommandRefusal) {
        TimeCommandCoordinator::Operations ops;
        // The lambdas keep plain pointers to the engines and settings, which belong to the world
        // and outlive the coordinator made here.
        CountdownTimerEngine* countdown = &s.countdown;
        WorkTimerEngine* work = &s.work;
        TimeCommandBindings::bindCountdown(ops, [countdown] { return countdown; }, now);
        TimeCommandBindings::bindWorkTimer(ops, [work] { return work; }, now);
        SettingsStore* settings = &s.settings;
        AccountDataScope* scope = &s.signedIn.h.scope;
        ops.createReminder = [settings, scope](const ReminderIntent& intent) { return TimeCommandReminders::create(*settings, *scope, intent); };
        ops.remindersWritten = [settings] { return settings->remindersWritten(); };
        ops.now = now;
        // The same preparation the chat uses, so a stop said on the AI keys answers the waiting
        // countdown as well.
        ops.prepareForStop = [&s] { return s.answerFinishedCountdown(); };
        const TimeCommandCoordinator coordinator(std::move(ops));
        const std::optional<TimeCommandOutcome> outcome =
            s.finish(coordinator.executeFirst(snapshot.countdownIntent, snapshot.reminderIntent, snapshot.timerIntent, snapshot.timeCommandRefusal));
        if (outcome) {
            // Counts as a timer command only when neither a countdown nor a reminder was read
            // beside it. Then a pause with no timer running reads as timers unchanged, not as
            // nothing done.
            const bool timer = !snapshot.countdownIntent && !snapshot.reminderIntent && snapshot.timerIntent.has_value();
            return seen.effect(outcome->finalText, timer, outcome->presentation.isRefusal(), false);
        }
    }
    // A translation of a message is left to the transforms below. Otherwise the message is
    // recorded and not sent, and appears in the effect as the new entry of composed.
    if (snapshot.hasMessageIntent() && !snapshot.hasTranslateIntent()) {
        s.composed << Line::message(snapshot.resolvedMessageIntent.recipient.value_or(QString()),
                                    snapshot.resolvedMessageIntent.body.value_or(QString()));
        return seen.effect(QString(), false, false, false);
    }
    if (snapshot.hasStructuredAICommandIntent())
        return Effect{QStringLiteral("transform")};
    return seen.effect(QString(), false, false, false);
}

// The wake routing answers through a callback: handedOn stays empty when it kept the words, and
// otherwise holds the text and whether it is a command. Text that is no command reads as typed; a
// command goes down the AI keys' road without a selection, starting from a fresh Observed there.
Effect wakePhrase(WorldState& s, const QString& words)
{
    WakeInlineRouting::Operations ops;
    std::optional<std::pair<QString, bool>> handedOn;
    ops.wakeWordEnabled = [] { return true; };
    // Neither recording nor processing is reported, so the routing sees an idle application and
    // judges the words alone.
    ops.isRecording = [] { return false; };
    ops.isProcessing = [] { return false; };
    ops.workTimerEnabled = [&s] { return s.settings.enableWorkTimer(); };
    ops.settingsLanguage = [&s] { return s.settings.language(); };
    ops.startWakeRecording = [] {};
    ops.runInlineUtterance = [&handedOn](const PloxenTranscriptionResult& result, bool command) { handedOn = {result.text, command}; };
    WakeInlineCommands::bind(ops, s.settings);
    WakeInlineRouting::wakeWordDetected(ops, QStringLiteral("hey ploxen"), 0.9f, words);
    if (!handedOn)
        return Effect{Line::kNothing};
    if (!handedOn->second)
        return Effect{Line::kTyped};
    return aiKeys(s, handedOn->first);
}

// The whole sentence goes through one chat turn; what happened is then pieced together from the
// recorded request, the action's result, the timer flag and the newest answer.
Effect chat(WorldState& s, const QString& words)
{
    Observed seen(s);
    // What the chat says of a note's move it offers no card for, were it to read the words so.
    const AssistantChatTurns::NoteMove move = s.turns->noteMove(words);
    s.finish(s.turns->processUserInput(words));
    // A command of a timer that is there, not a countdown of a length that did not read.
    const bool timer = s.timerAnswered
                       || (s.lastRequest && AssistantActionRouter::resolvedFeature(s.lastRequest->intent) == AssistantActionResolvedFeature::workTimer
                           && !s.lastRequest->payload.contains(AssistantActionRouter::kUnreadLengthKey));
    // Answered in words with no action: a question's answer, or a note's move refused in words.
    const QString answer = newestAnswer(*s.chat);
    const bool refused = (s.lastAction && s.lastAction->status != AssistantActionResultStatus::success)
                         || (!move.request && move.told && answer == *move.told);
    // Asked means answered without any action request. A status question the timers answered is
    // also free of a request, but its timer flag is looked at first and it reads as timers
    // unchanged.
    return seen.effect(answer, timer, refused, !s.lastRequest && !answer.isEmpty());
}

// A command held on the agent's keys: the chat's to-dos and note moves, the spoken grammar and the
// calendar's card as the completion takes them, then the agent command coordinator, whose native
// tools and runtime are recorded.
Effect agentKeys(WorldState& s, const QString& words, const std::optional<QString>& selectedText)
{
    Observed seen(s);
    if (std::optional<Effect> handed = chatHandOffs(s, seen, words, selectedText))
        return *handed;
    const TranscriptionCommandPreflightSnapshot preflight = preflightOf(s, words, Mode::agentCommand, selectedText.has_value());
    if (std::optional<Effect> commanded = grammar(s, seen, preflight, words, Mode::agentCommand))
        return *commanded;
    const QString& command = preflight.intentCommandText.isEmpty() ? words : preflight.intentCommandText;
    // The shortened command is tried first, and the full sentence only if it differs, so an event
    // is not lost when the preflight cut away the words that show it.
    const bool asksForAnEvent = TranscriptionCommandRoutingCoordinator::calendarEventRequest(command)
                                || (command != words && TranscriptionCommandRoutingCoordinator::calendarEventRequest(words));
    // If no request can be built the words are not given up; they go on to the agent's
    // coordinator.
    if (std::optional<AssistantActionRequest> event = asksForAnEvent ? LiveAssistantActions::calendarEventRequest(command, words) : std::nullopt) {
        s.chat->appendUserMessage(words, AssistantConversationRoutingMode::explicitAction);
        s.finish(s.turns->handleActionRequest(std::move(*event), words, AssistantConversationRoutingMode::explicitAction));
        return handedToTheChat(s, seen);
    }
    // The coordinator's own decisions stay live; the four operations replaced below are those that
    // would reach files, a model or the agent's runtime.
    AgentCommandCoordinator::Operations ops = AgentCommandCoordinator::Operations::live();
    QStringList* work = &s.agentWork;
    // File plans are recorded by their operation and any other plan as agent work. Nothing is
    // touched, yet the result says done, so the coordinator ends as after a success.
    ops.dispatchNative = [work](QString, AgentVoiceControlPlan plan, std::shared_ptr<TrustStateDelegate>, AgentCommandCoordinator::ConfirmationHandler,
                                std::optional<QString>) -> QCoro::Task<AgentCommandNativeResult> {
        *work << (plan.intent == QLatin1String("manageFiles") ? Line::files(fileOperation(plan.operation.value_or(QString()))) : Line::kToTheAgent);
        co_return AgentCommandNativeResult{QStringLiteral("Done."), true, std::nullopt, false};
    };
    // Returns an empty understanding, so a sentence that the native plans do not know gets no help
    // from a model here.
    ops.classify = [](QString, bool, std::optional<QString>) -> QCoro::Task<AgentVoicePlanUnderstood> { co_return AgentVoicePlanUnderstood{}; };
    ops.ensureReady = [](bool, std::function<void()>) -> QCoro::Task<UserCommandReadiness> { co_return UserCommandReadiness::ready(); };
    ops.executeWorkflow = [work](AssistantActionRequest request, QString, AgentCommandCoordinator::StepHandler) -> QCoro::Task<AssistantAgentExecutionOutcome> {
        *work << WorldState::agentRunLine(request);
        AssistantAgentExecutionOutcome outcome;
        outcome.request = request;
        outcome.finalMessage = QStringLiteral("Looked.");
        outcome.actionStatus = AssistantActionResultStatus::success;
        co_return outcome;
    };
    const AgentCommandCoordinator coordinator(std::move(ops));
    // The sentence goes in as said, with the preflight's shorter text beside it, which may be
    // empty.
    AgentCommandRequest request;
    request.query = words;
    request.commandText = preflight.intentCommandText;
    const AgentCommandOutcome outcome = s.finish(coordinator.run(request, {}));
    // Only the kind of the outcome is used: unsupported becomes a refusal when nothing was
    // recorded. The answer stays empty, so rows for this road cannot compare its wording here.
    return seen.effect(QString(), false, outcome.kind() == AgentCommandOutcome::Kind::unsupported, false);
}

}  // namespace roadworld

// Can be called repeatedly on one world, and each call sees what the earlier ones left. The
// selected text reaches the two key roads; the wake phrase and the chat ignore it.
CommandRoads::Effect CommandRoadWorld::on(CommandRoads::Road road, const QString& words, const std::optional<QString>& selectedText)
{
    using namespace roadworld;
    using CommandRoads::Road;
    switch (road) {
    case Road::aiKeys: return aiKeys(*s_, words, selectedText);
    case Road::wakePhrase: return wakePhrase(*s_, words);
    case Road::chat: return chat(*s_, words);
    case Road::agentKeys: return agentKeys(*s_, words, selectedText);
    }
    // Reached only with a value outside the four roads; the effect is then an empty one.
    return {};
}

// Collects one entry for each row that went wrong, so a single run shows all failures and an empty
// list means success. A kind the road takes is held against the row itself, any other is judged by
// the instead callback, which returns an empty string when content and must be callable if such
// rows exist.
QStringList wrongOnTheRoad(CommandRoads::Road road,
                           const std::function<QString(const CommandRoads::Row& row, const CommandRoads::Effect& seen)>& instead)
{
    QStringList wrong;
    for (const CommandRoads::Row& row : CommandRoads::rows()) {
        const CommandRoads::Effect seen = effectOf(road, row);
        const QString why = CommandRoads::takes(road, row.kind) ? row.mismatch(seen, CommandRoads::now()) : instead(row, seen);
        if (!why.isEmpty())
            wrong << row.told() + QStringLiteral(": ") + why;
    }
    return wrong;
}

// A new world for each row, so no timer, note or chat turn carries over. It is destroyed on
// return, which frees the static hooks before the next row builds its own.
CommandRoads::Effect effectOf(CommandRoads::Road road, const CommandRoads::Row& row)
{
    CommandRoadWorld world;
    world.prepare(row);
    return world.on(road, row.words);
}

}  // namespace ploxen::test
