/*
 * Connects the assistant's action router to the account's notes, reminders, timers, calendar,
 * research and agent runtime, and records data changes so that a later launch can tell what became
 * of an interrupted one. What `use`, `useAgentRuntime` and `useTimerStopPreparation` install sits
 * in function-local statics, so they must run before a router is built. Spoken or typed words
 * become a request; `keepDirectChange` opens a record for it, and `execute` runs it and closes
 * that record. After a restart, `settleDirectChanges` compares open records with the account's
 * data. Account leases are asked about again after waits, because the account can change
 * meanwhile.
 */
#include "app/live/LiveAssistantActions.h"

#include "account/AuthManager.h"
#include "agent/AssistantRuntimeConfirmationActionID.h"
#include "agent/TaskState.h"
#include "app/live/LiveAgentRuntime.h"
#include "app/live/LiveResearchArticles.h"
#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantMemoryStore.h"
#include "commands/CalendarEventIntentDetector.h"
#include "commands/CountdownTimerIntentDetector.h"
#include "commands/MessageIntentDetector.h"
#include "commands/ReminderIntentDetector.h"
#include "commands/TimerIntentDetector.h"
// The phrase lists move from the command parser to the text helpers.
#if __has_include("text/MultilingualCommandLexicon.h")
#include "text/CommandPaddingNormalizer.h"
#include "text/MultilingualCommandLexicon.h"
#else
#include "commands/MultilingualCommandLexicon.h"
#endif
#include "notes/calendar/CalendarIntegrationService.h"
#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/TimeCommandBindings.h"
#include "notes/timers/TimeCommandCoordinator.h"
#include "notes/timers/TimeCommandReminders.h"
#include "notes/timers/TimerDuration.h"
#include "notes/timers/WorkTimerEngine.h"
#include "platform/Log.h"
#include "records/ReminderEntry.h"
#include "research/ResearchActionBranch.h"
#include "research/ResearchHistoryStore.h"
#include "research/ResearchIntentDetector.h"
#include "research/ResearchService.h"
#include "research/ResearchSummaryService.h"
#include "research/UtilityIntentRouter.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace ploxen::LiveAssistantActions {

namespace {

// Made on the first call and filled by `use`. It is handed out by reference, so code that calls it
// at the moment of acting sees the newest services, while `router()` takes a copy and keeps the
// pointers it found when it was built.
Services& installed()
{
    static Services services;
    return services;
}

// The connection is kept so that a second `use` can cut it before making the next one. Without
// that, one dismissal would run `noteDismissedCard` once for each earlier `use` with the same
// memory store.
QMetaObject::Connection& dismissals()
{
    static QMetaObject::Connection connection;
    return connection;
}

// A calendar card or a note's move said under a history entry and dismissed: the entry says
// nothing was added or moved.
void noteDismissedCard(const AssistantActionProposal& card)
{
    // A card without this key, or with text that is no id, gives a null id here. Such a card has
    // no history entry to rewrite, so the dismissal changes nothing.
    const QUuid spoken = QUuid::fromString(card.payload.value(kSpokenHistoryEntryKey));
    if (spoken.isNull())
        return;
    SettingsStore* settings = installed().settings;
    if (settings && card.type == AssistantActionType::createCalendarTask)
        settings->updateHistoryEntry(spoken, dismissedCalendarHistoryText(card));
    else if (settings && card.type == AssistantActionType::moveNoteToDrawer)
        settings->updateHistoryEntry(spoken, dismissedNoteMoveHistoryText(card));
}

// Holds the reload of the task records apart from the dismissals, so that `use` can cut both
// before it connects anew. Otherwise a reload tied to an earlier account scope would go on running
// beside the new one.
QMetaObject::Connection& accountLoads()
{
    static QMetaObject::Connection connection;
    return connection;
}

// Gives a reference to the pointer itself, so that `useAgentRuntime` can assign through it.
// `router()` reads it while building: with null there, that router gets no agent operation at all,
// and a runtime installed later reaches only routers built afterwards.
LiveAgentRuntime*& installedAgentRuntime()
{
    static LiveAgentRuntime* runtime = nullptr;
    return runtime;
}

// Signed in, or the own key the user chose is there (an OpenAI key counts for the OpenAI provider).
bool hasResearchCloudAccess(SettingsStore* settings)
{
    if (AuthManager* auth = AuthManager::sharedIfInitialized(); auth && auth->isSignedIn())
        return true;
    // Stored keys count only while the user has chosen to use an own key. With that setting off, a
    // signed-out user has no access even if a key is held.
    if (!settings || !settings->useOwnApiKey())
        return false;
    // A key the locked keyring keeps counts: the research that spends it reads it.
    if (settings->holdsKey(settings->byokApiKey))
        return true;
    // The second key counts for one provider alone. With the provider "openai", no own key and a
    // held OpenAI key the answer is true; with another provider and the same two keys it is false.
    return settings->byokProvider() == QLatin1String("openai") && settings->holdsKey(settings->openaiApiKey);
}

// The request and the lease are taken by value because they must live in the coroutine's frame
// across its wait. The lambdas below hold their own copies of the lease, so the research stays
// tied to the account it was asked under.
QCoro::Task<ActionResult> runResearch(SettingsStore* settings, AccountDataScope* scope, AssistantActionRequest request, AccountDataLease lease)
{
    ResearchActionBranch::Operations ops;
    ops.hasResearchCloudAccess = [settings] { return hasResearchCloudAccess(settings); };
    ops.parseIntent = [](const QString& query) -> std::optional<ResearchIntent> {
        // The research detector has the first say. The utility router reads the query only when
        // the detector finds nothing, so swapping the two would change which intent a query that
        // both understand ends up with.
        if (std::optional<ResearchIntent> intent = ResearchIntentDetector::shared().parse(query))
            return intent;
        return UtilityIntentRouter::shared().parse(query).intent;
    };
    ops.looksLikeArticleRequest = [](const QString& query) { return AssistantActionRouter::looksLikeArticleRequest(query, routingServices()); };
    ops.search = [](ResearchIntent intent, int timeoutMs) { return ResearchService::shared().search(std::move(intent), timeoutMs); };
    ops.answerHybrid = [](QString question, int limit, int timeoutMs) {
        return ResearchService::shared().answerHybrid(std::move(question), limit, timeoutMs);
    };
    ops.summarize = [](QString topic, QList<PaperResult> results) {
        return ResearchSummaryService::shared().summarize(std::move(topic), std::move(results));
    };
    ops.composeArticleOrBrief = [](QString topic, QList<PaperResult> sources) -> QCoro::Task<std::optional<LongFormResearchOutput>> {
        const ResearchArticleComposer composer = LiveResearchArticles::composer();
        // The composer is a local of this coroutine and so stays in its frame until the task it
        // started has finished. Calling through a temporary and returning the task would end the
        // composer while the composing may still need it.
        QCoro::Task<std::optional<LongFormResearchOutput>> composing = composer.composeArticleOrBrief(std::move(topic), std::move(sources));
        std::optional<LongFormResearchOutput> output = co_await std::move(composing);
        co_return output;
    };
    // A null scope answers "not current", so research without an account scope counts as belonging
    // to an account that is gone.
    ops.isCurrent = [scope, lease] { return scope && scope->isCurrent(lease); };
    // Kept in the research history, as a lookup said with the AI keys is.
    ops.keepAnswer = [lease](const QString& question, const QString& answer, const QList<PaperResult>& sources) {
        ResearchHistoryStore::shared().addEntry(question, answer, sources, lease);
    };
    QCoro::Task<ActionResult> running = ResearchActionBranch::run(std::move(ops), std::move(request));
    ActionResult result = co_await std::move(running);
    co_return result;
}

}  // namespace

void use(const Services& services)
{
    // Stored before the connections are made, since `noteDismissedCard` reads the settings from
    // here. The old connections are cut before the memory store is tested, so installing services
    // without one leaves no handler from the earlier set behind.
    installed() = services;
    QObject::disconnect(dismissals());
    QObject::disconnect(accountLoads());
    if (services.memory) {
        // The memory store is sender and context at once, so the connection ends with it. The
        // handler looks the settings up when a card is dismissed and does not hold them.
        dismissals() = QObject::connect(services.memory, &AssistantMemoryStore::actionProposalDismissed, services.memory, &noteDismissedCard);
        // The account's file changes are read back from the disk as soon as it loads, before its
        // cards are settled from them and before anything reads them.
        AccountDataScope* scope = services.accountScope;
        // The lambda keeps the scope pointer of this `use`, not whatever is installed later, so
        // the scope must live as long as the connection: until the next `use` or the end of the
        // memory store.
        accountLoads() = QObject::connect(services.memory, &AssistantMemoryStore::accountChanged, services.memory, [scope] {
            TaskStateStore::forAccount(scope ? *scope : AccountDataScope::shared());
        });
        // Called at once as well, because an account that is already loaded need not send the
        // change signal again. Its records would otherwise be read only when something first asked
        // for them.
        TaskStateStore::forAccount(scope ? *scope : AccountDataScope::shared());
    }
}

void useAgentRuntime(LiveAgentRuntime* runtime)
{
    installedAgentRuntime() = runtime;
}

namespace {

Date presentMoment()
{
    // Looked up at each call. The routing services and the router hold the address of this
    // function, so a clock installed later also reaches routers that were built earlier. Without
    // an installed clock the current UTC time is used.
    const std::function<Date()>& now = installed().now;
    return now ? now() : Date::fromDateTime(QDateTime::currentDateTimeUtc());
}

// Empty until `useTimerStopPreparation` fills it. A value it returns means that the stop ended
// something, and `timerControl` counts that as a change even where both timers' states stay the
// same.
std::function<std::optional<QString>()>& stopPreparation()
{
    static std::function<std::optional<QString>()> prepare;
    return prepare;
}

using DetectedTimerControl = AssistantActionRouter::RoutingServices::DetectedTimerControl;
using TimerChoice = AssistantActionRouter::Operations::TimerChoice;

// A timer's pause, resume, stop or question in `command` (said bare), as the AI keys' time
// commands read it.
std::optional<DetectedTimerControl> timerControlOf(const QString& command)
{
    // Expects the command with its padding already taken off, which the callers do through
    // `commandText`. Starts fall into the default below and give none, so that the detectors for
    // starts deal with them.
    const std::optional<TimerIntent> timer = TimerIntentDetector::shared().parse(command);
    if (!timer)
        return std::nullopt;
    DetectedTimerControl control;
    switch (timer->action.kind()) {
    case TimerIntentAction::Kind::pause: control.control = DetectedTimerControl::Control::pause; break;
    case TimerIntentAction::Kind::resume: control.control = DetectedTimerControl::Control::resume; break;
    case TimerIntentAction::Kind::stop: control.control = DetectedTimerControl::Control::stop; break;
    case TimerIntentAction::Kind::status: control.control = DetectedTimerControl::Control::status; break;
    default: return std::nullopt;
    }
    // A command that names no timer arrives as `running` and leaves as `either`. `targetOf` maps
    // it back, so running becomes either and then running again; a new target must be added in
    // both places or it is lost on the way.
    switch (timer->action.target()) {
    case TimerTarget::running: control.timer = TimerChoice::either; break;
    case TimerTarget::countdown: control.timer = TimerChoice::countdown; break;
    case TimerTarget::workTimer: control.timer = TimerChoice::workTimer; break;
    case TimerTarget::both: control.timer = TimerChoice::both; break;
    }
    return control;
}

TimerTarget targetOf(TimerChoice timer)
{
    switch (timer) {
    case TimerChoice::countdown: return TimerTarget::countdown;
    case TimerChoice::workTimer: return TimerTarget::workTimer;
    case TimerChoice::both: return TimerTarget::both;
    case TimerChoice::either: break;
    }
    return TimerTarget::running;
}

// Whether a command of `timer` reaches the account's countdown, as on the AI keys.
bool reachesTheCountdown(TimerChoice timer)
{
    // Without a countdown engine the state is given as idle, so the coordinator decides as it
    // would for an account with no countdown going.
    const CountdownTimerEngine* countdown = installed().countdown;
    return TimeCommandCoordinator::reachesCountdown(targetOf(timer), countdown ? countdown->state() : CountdownTimerState::idle);
}

}  // namespace

void useTimerStopPreparation(std::function<std::optional<QString>()> prepare)
{
    stopPreparation() = std::move(prepare);
}

std::optional<QString> timerStatus(const QString& text)
{
    // Only a question gets an answer here. A pause, resume or stop gives none, which leaves it to
    // be carried out as a command instead of being answered with a status.
    const std::optional<DetectedTimerControl> control = timerControlOf(CommandPaddingNormalizer::commandText(text));
    if (!control || control->control != DetectedTimerControl::Control::status)
        return std::nullopt;
    const Services& services = installed();
    // The timer's own words, as the AI keys answer the question; and theirs where it is gone.
    const TimeCommandCoordinator::Operations fallback;
    if (reachesTheCountdown(control->timer))
        return services.countdown ? services.countdown->statusMessage() : fallback.countdownStatus();
    return services.workTimer ? services.workTimer->statusMessage(presentMoment()) : fallback.workTimerStatus();
}

AssistantActionRouter::RoutingServices routingServices()
{
    // Built afresh on each call and holding no pointer to the account's data: these functions only
    // read words. The clock is the one thing that comes from what `use` installed.
    AssistantActionRouter::RoutingServices s;
    s.now = &presentMoment;
    s.detectReminder = [](const QString& text, Date now) -> std::optional<AssistantActionRouter::RoutingServices::DetectedReminder> {
        // Typed as it is said: the reminder read without the padding around it, as every command is.
        const std::optional<ReminderIntent> found = ReminderIntentDetector::shared().parse(CommandPaddingNormalizer::commandText(text), now);
        if (!found)
            return std::nullopt;
        // The interval in minutes, empty for a reminder that does not repeat. The unread time and
        // the unkept repeat travel beside it, so that the router can refuse with a reason instead
        // of setting something else.
        std::optional<qint64> every;
        if (found->recurrence)
            every = found->recurrence->intervalMinutes();
        // A time that did not read is no due moment to offer: it goes on as the refusal it is.
        return AssistantActionRouter::RoutingServices::DetectedReminder{found->text, found->dueAt, every, found->unreadTime, found->unkeptRepeat};
    };
    s.asksRatherThanReminds = [](const QString& text) {
        return ReminderIntentDetector::asksAQuestion(CommandPaddingNormalizer::commandText(text));
    };
    s.detectReminderTimeWithoutWording = [](const QString& text, Date now)
        -> std::optional<AssistantActionRouter::RoutingServices::ReminderTimeWithoutWording> {
        const std::optional<ReminderIntentDetector::TimeWithoutWording> alone =
            ReminderIntentDetector::shared().parseTimeWithoutWording(CommandPaddingNormalizer::commandText(text), now);
        if (!alone)
            return std::nullopt;
        return AssistantActionRouter::RoutingServices::ReminderTimeWithoutWording{alone->words, alone->dueAt};
    };
    s.unreadCountdownLength = [](const QString& text) {
        const QString command = CommandPaddingNormalizer::commandText(text);
        // A length the countdown reads is no unread one, nor is a command of the work timer.
        if (TimerIntentDetector::shared().parse(command))
            return std::optional<QString>();
        return TimerIntentDetector::shared().parseUnreadLength(command);
    };
    s.detectWorkTimerStart = [](const QString& command) -> std::optional<QString> {
        const std::optional<TimerIntent> timer = TimerIntentDetector::shared().parse(command);
        if (!timer || timer->action.kind() != TimerIntentAction::Kind::startWork)
            return std::nullopt;
        // An empty string and none differ here: a start that names no task gives an empty string,
        // while none means that the words start no work timer. Turning the empty string into none
        // would lose starts without a task.
        return timer->action.task().value_or(QString());
    };
    s.detectTimerControl = [](const QString& text) -> std::optional<AssistantActionRouter::RoutingServices::DetectedTimerControl> {
        return timerControlOf(CommandPaddingNormalizer::commandText(text));
    };
    s.detectCountdown = [](const QString& text) -> std::optional<AssistantActionRouter::RoutingServices::DetectedCountdown> {
        const std::optional<CountdownTimerIntent> countdown = CountdownTimerIntentDetector::shared().parse(CommandPaddingNormalizer::commandText(text));
        if (!countdown)
            return std::nullopt;
        return AssistantActionRouter::RoutingServices::DetectedCountdown{countdown->seconds, countdown->label};
    };
    using DetectedEvent = AssistantActionRouter::RoutingServices::DetectedCalendarEvent;
    // Shared by the two readings below so that both fill the event alike. The fields are given by
    // position, so their order must follow the declaration of `DetectedCalendarEvent`.
    const auto detected = [](const CalendarEventIntent& event) {
        return DetectedEvent{event.title,      event.words,  event.start,           event.durationMinutes,
                             event.unreadTime, event.repeat, event.unofferedRepeat, event.passedStart};
    };
    // Events are read in the zone of the user's calendar, as reminders are.
    s.detectCalendarEvent = [detected](const QString& text, Date now) -> std::optional<DetectedEvent> {
        // The zone is asked for at each reading and not kept with the services, so services that
        // live long still follow a change of the system's zone.
        const std::optional<CalendarEventIntent> event = CalendarEventIntentDetector::parse(text, now, QTimeZone::systemTimeZone());
        return event ? std::optional(detected(*event)) : std::nullopt;
    };
    s.readEventWords = [detected](const QString& words, Date now) {
        return detected(CalendarEventIntentDetector::readEvent(words, now, QTimeZone::systemTimeZone()));
    };
    s.readEventAdjustment = [](const QString& adjustment, std::optional<Date> currentStart,
                               Date now) -> std::optional<AssistantActionRouter::RoutingServices::EventAdjustment> {
        const std::optional<CalendarEventAdjustment> changed =
            CalendarEventIntentDetector::readAdjustment(adjustment, currentStart, now, QTimeZone::systemTimeZone());
        if (!changed)
            return std::nullopt;
        return AssistantActionRouter::RoutingServices::EventAdjustment{changed->title, changed->start, changed->durationMinutes};
    };
    s.researchPhrases = MultilingualCommandLexicon::researchPhrases();
    s.isMessageCommand = [](const QString& text) { return MessageIntentDetector::shared().parse(text).isMessage; };
    return s;
}

std::function<std::optional<QUuid>(const AssistantActionRouter::Operations::NoteToSave& note, const AccountDataLease& lease)>
captureSaver(SettingsStore* settings, AccountDataScope* scope)
{
    // The saver may be kept and called much later, so the lease is tested at the call and not
    // here. When the account has changed, or a pointer is null, it gives none and the note goes to
    // no account. The settings and the scope must outlive the saver.
    return [settings, scope](const AssistantActionRouter::Operations::NoteToSave& note, const AccountDataLease& owner) -> std::optional<QUuid> {
        if (!settings || !scope || !scope->isCurrent(owner))
            return std::nullopt;
        return settings->addNoteReturningId(note.text, note.categoryName, note.section, note.forceSingleTaskItem, note.preserveCapturedBody, note.id);
    };
}

AssistantActionRouter router()
{
    // A copy, so a later `use` does not alter a router that is already running. Where the
    // settings, the agent runtime, the work timer or the calendar is null, the operations that
    // need it stay unset; research and timer control are set in either case and look at their
    // pointers when called.
    const Services services = installed();
    using Ops = AssistantActionRouter::Operations;
    Ops ops;
    AccountDataScope* scope = services.accountScope;
    ops.isCurrent = [scope](const AccountDataLease& lease) { return scope && scope->isCurrent(lease); };
    ops.now = &presentMoment;
    if (SettingsStore* store = services.settings) {
        ops.notesWritten = [store] { return store->notesWritten(); };
        // The selection a to-do asked for over it points at ("add this to my to-do list").
        ops.addNote = captureSaver(store, scope);
        ops.addNoteReturningId = [store](const Ops::NoteToSave& note) {
            return store->addNoteReturningId(note.text, note.categoryName, note.section, note.forceSingleTaskItem, note.preserveCapturedBody,
                                             note.id);
        };
        ops.hasNote = [store](const QUuid& id) {
            const QList<NoteEntry>& notes = store->notes.get();
            return std::any_of(notes.begin(), notes.end(), [&id](const NoteEntry& note) { return note.id == id; });
        };
        ops.moveNote = [store](const QUuid& id, const QString& drawer) { store->moveNote(id, drawer); };
        // Set as the AI keys set one: the note "Reminder: ..." tied to it, and the same one asked
        // for again answered as already set.
        ops.setReminder = [store, scope](const QString& text, Date due, std::optional<qint64> every, const QUuid& id) -> Ops::ReminderKept {
            using Kept = Ops::ReminderKept::Outcome;
            const ReminderIntent intent{text, due, every ? ReminderRecurrence::make(*every) : std::nullopt};
            // The id goes along so that the stored reminder bears the id of the request.
            // `reminderMade` relies on this after a restart: it looks for the reminder by that id
            // to tell whether it was set.
            const Result<void, ReminderCreationFailure> created =
                TimeCommandReminders::create(*store, scope ? *scope : AccountDataScope::shared(), intent, id);
            if (created)
                return {Kept::set, {}};
            // A repeated request is kept apart from a refusal, because the reminder the user wants
            // does exist. Its answer names the due time, while other failures are told in their
            // own words.
            if (created.error() == ReminderCreationFailure::alreadySet)
                return {Kept::alreadySet, TimeCommandCoordinator::alreadySetMessage(due, presentMoment())};
            return {Kept::refused, userMessage(created.error())};
        };
        ops.remindersWritten = [store] { return store->remindersWritten(); };
        ops.passedReminder = [](Date due, Date now) {
            return Ops::PassedReminderWords{TimeCommandCoordinator::passedReminderMessage(due, now), TimeCommandCoordinator::passedReminderHint()};
        };
        ops.recurrenceLabel = [](qint64 minutes) {
            const std::optional<ReminderRecurrence> recurrence = ReminderRecurrence::make(minutes);
            return recurrence ? recurrence->label() : QString();
        };
        ops.newestMeeting = [store]() -> std::optional<Ops::NewestMeeting> {
            // The first meeting is taken as the newest, so this depends on the list being kept
            // newest first. The test for an empty list must come before `front()`, which may not
            // be called on an empty list.
            const QList<MeetingSession>& meetings = store->meetingSessions.get();
            if (meetings.isEmpty())
                return std::nullopt;
            return Ops::NewestMeeting{meetings.front().summary};
        };
    }
    SettingsStore* settings = services.settings;
    ops.runResearch = [settings, scope](AssistantActionRequest request, AccountDataLease lease) {
        return runResearch(settings, scope, std::move(request), std::move(lease));
    };
    if (LiveAgentRuntime* runtime = installedAgentRuntime()) {
        // The runtime gets a function instead of an answer, so it can ask again while the workflow
        // goes on. A lease tested only once, before the start, would not notice a change of
        // account during a long run.
        ops.runAgentWorkflow = [runtime, scope](AssistantActionRequest request, AccountDataLease lease) {
            return runtime->executeAgentWorkflow(std::move(request), [scope, lease] { return scope && scope->isCurrent(lease); });
        };
    }
    // The pointer becomes null by itself when the engine is destroyed. It is therefore tested
    // twice: here, where none means no such operation, and inside the lambda, where a timer gone
    // since then gives a message.
    if (QPointer<WorkTimerEngine> timer = services.workTimer) {
        ops.workTimer = [timer](Ops::TimerCommand command, const QString& task, Date now) -> Ops::TimerOutcome {
            if (!timer)
                return {false, QStringLiteral("The work timer is not available.")};
            WorkTimerActionOutcome outcome;
            switch (command) {
            case Ops::TimerCommand::start: outcome = timer->start(task, std::nullopt, std::nullopt, now); break;
            case Ops::TimerCommand::pause: outcome = timer->pause(now); break;
            case Ops::TimerCommand::resume: outcome = timer->resume(now); break;
            case Ops::TimerCommand::stop: outcome = timer->stop(now); break;
            }
            return {outcome.didChange, outcome.message};
        };
    }
    ops.timerControl = [countdown = QPointer<CountdownTimerEngine>(services.countdown), work = QPointer<WorkTimerEngine>(services.workTimer)](
                           Ops::TimerCommand command, TimerChoice timer, Date now) -> Ops::TimerOutcome {
        // Carried out as the AI keys carry it out: the same decision of which timer a command
        // reaches, over this account's engines, and a ringing alarm answered by the stop.
        TimeCommandCoordinator::Operations timers;
        // The engines are handed over as functions that may give null, while `now` is fixed for
        // the whole command. A command that reaches both timers thus acts on them at one and the
        // same moment.
        TimeCommandBindings::bindCountdown(timers, [countdown] { return countdown.data(); }, [now] { return now; });
        TimeCommandBindings::bindWorkTimer(timers, [work] { return work.data(); }, [now] { return now; });
        bool answered = false;
        // Captures `answered` by reference, which works because `controlTimer` runs to its end
        // before this lambda returns. The flag is needed because silencing an alarm can leave both
        // states below as they were.
        timers.prepareForStop = [&answered]() -> std::optional<QString> {
            std::optional<QString> ended = stopPreparation() ? stopPreparation()() : std::nullopt;
            answered = ended.has_value();
            return ended;
        };
        // A timer without an engine counts as idle, so the pair can be compared whichever engines
        // exist.
        const auto state = [&countdown, &work] {
            return std::pair{countdown ? countdown->state() : CountdownTimerState::idle, work ? work->state() : WorkTimerState::idle};
        };
        // Read before the command, since the outcome is judged by comparison. If both timers are
        // idle before and after, nothing changed and the message is still returned; if either
        // state differs, the command counts as a change.
        const auto before = state();
        const TimerTarget target = targetOf(timer);
        // Whatever is neither a pause nor a resume becomes a stop. A start does not belong here,
        // as it would come out as a stop; starts go through `workTimer` and `startCountdown`.
        const TimerIntentAction action = command == Ops::TimerCommand::pause    ? TimerIntentAction::pause(target)
                                         : command == Ops::TimerCommand::resume ? TimerIntentAction::resume(target)
                                                                                : TimerIntentAction::stop(target);
        const QString message = TimeCommandCoordinator::controlTimer(timers, action);
        return {answered || state() != before, message};
    };
    ops.reminderDueText = [](Date due, Date now) { return TimeCommandCoordinator::confirmationDateText(due, now); };
    if (QPointer<CountdownTimerEngine> countdown = services.countdown) {
        ops.startCountdown = [countdown](double seconds, const std::optional<QString>& label) -> Ops::TimerOutcome {
            if (!countdown)
                return {false, QStringLiteral("The countdown is not available.")};
            const CountdownTimerActionOutcome outcome = countdown->start(seconds, label, presentMoment());
            return {outcome.didChange, outcome.message};
        };
    }
    if (CalendarIntegrationService* calendar = services.calendar) {
        // This lambda is a coroutine, and its capture lives in the lambda object, not in the
        // coroutine's frame. `calendar` is therefore used only before the wait; code added after
        // the `co_await` must not touch it unless it is first copied into a local. The parameters
        // are taken by value and do live in the frame.
        ops.createCalendarEvent = [calendar](QString title, Date start, qint64 minutes, std::optional<QString> notes, QString identifier)
            -> QCoro::Task<Result<Ops::CalendarEvent, QString>> {
            QCoro::Task<Result<CalendarIntegrationService::EventResult, CalendarIntegrationService::CalendarError>> creating =
                calendar->createCalendarTask(std::move(title), start, minutes, std::move(notes), CalendarIntegrationService::Requester::user,
                                             std::move(identifier));
            const auto created = co_await std::move(creating);
            if (!created.ok())
                co_return Result<Ops::CalendarEvent, QString>(failure(CalendarIntegrationService::description(created.error())));
            co_return Ops::CalendarEvent{created.value().startDate, created.value().eventIdentifier, created.value().connectorMessages};
        };
    }
    return AssistantActionRouter(std::move(ops));
}

std::optional<AssistantActionRequest> routeExplicitAction(const QString& text)
{
    // Only finds out what the words ask for and carries nothing out. The request it returns is run
    // by `execute`, after `keepDirectChange` where a record is wanted.
    return AssistantActionRouter::routeExplicitActionIntent(text, false, routingServices());
}

std::optional<AssistantActionRequest> toDoRequest(const QString& text)
{
    std::optional<AssistantActionRequest> request = routeExplicitAction(text);
    // The words are routed as a whole first and dropped when they turn out to be something else,
    // so a sentence the router reads as a reminder is no to-do here, even if it also mentions one.
    if (!request || request->intent != AssistantActionIntent::createTask)
        return std::nullopt;
    return request;
}

std::optional<AssistantActionRequest> toDoRequest(const QString& text, const std::optional<QString>& selectedText)
{
    std::optional<AssistantActionRequest> request = toDoRequest(text);
    // The selection replaces the request only when the words themselves named no to-do. "Add this
    // to my to-do list" over selected text takes the selection; with nothing selected, or a
    // selection that yields no to-do, the first request stands. A to-do named in the words ignores
    // the selection.
    if (request && selectedText && request->payload.contains(AssistantActionRouter::kToDoUnnamedKey))
        if (std::optional<AssistantActionRequest> selected = AssistantActionRouter::selectedToDoRequest(text, *selectedText))
            return selected;
    return request;
}

bool asksForTheToDoList(const QString& text)
{
    return MultilingualCommandLexicon::asksForTheToDoList(text);
}

std::optional<AssistantActionRequest> calendarEventRequest(const QString& text)
{
    return AssistantActionRouter::parseCalendarTaskRequest(text, false, routingServices());
}

std::optional<AssistantActionRequest> calendarEventRequest(const QString& commandText, const QString& rawText)
{
    if (std::optional<AssistantActionRequest> request = calendarEventRequest(commandText))
        return request;
    // The raw words are a second chance, tried only where they differ from the command text; equal
    // words would just be read twice with the same result.
    return rawText != commandText ? calendarEventRequest(rawText) : std::nullopt;
}

std::optional<AssistantActionRequest> selectedCalendarEventRequest(const QString& selectedText)
{
    return AssistantActionRouter::selectedCalendarEventRequest(selectedText, false, routingServices());
}

QString waitingCalendarHistoryText(const AssistantActionRequest& request)
{
    return QStringLiteral("Calendar event to confirm in the chat: ") + request.details;
}

QString finishedCalendarHistoryText(const AssistantActionRequest& request, const ActionResult& result)
{
    // A refusal says itself what did not happen; the words said stay beside it as the original.
    if (result.status != AssistantActionResultStatus::success)
        return result.userMessage;
    // On success the words said come first: for "dentist at three" the entry reads "dentist at
    // three: " followed by the result's message.
    return request.payload.value(AssistantActionRouter::kTextKey) + QStringLiteral(": ") + result.userMessage;
}

QString dismissedCalendarHistoryText(const AssistantActionProposal& card)
{
    return QStringLiteral("Calendar event not added (dismissed in the chat): ") + card.details;
}

QString waitingNoteMoveHistoryText(const AssistantActionRequest& request)
{
    return QStringLiteral("Note move to confirm in the chat: ") + request.details;
}

QString dismissedNoteMoveHistoryText(const AssistantActionProposal& card)
{
    return QStringLiteral("Note not moved (dismissed in the chat): ") + card.details;
}

namespace {

using I = AssistantActionIntent;

// The account's own data a card or action changes (a note saved or moved, a to-do, a reminder, an
// event, the work timer): none of it is a file change, and yet it is the newest change the user
// made.
bool changesAccountData(AssistantActionIntent intent)
{
    // This list decides which requests get a record. A new kind added here also needs a case in
    // `accountChangeMade`, or a later launch reports it as not made, and its own words in
    // `notMadeBeforeClosing`, whose default speaks of a note. If it is kept in the settings, it
    // needs a case in `accountDataWritten` too.
    switch (intent) {
    case I::createNote:
    case I::moveNoteToDrawer:
    case I::createTask:
    case I::createReminder:
    case I::createCalendarEvent:
    case I::startWorkTimer:
    case I::pauseWorkTimer:
    case I::resumeWorkTimer:
    case I::stopWorkTimer: return true;
    default: return false;
    }
}

std::shared_ptr<TaskStateStore> accountTasks()
{
    AccountDataScope* scope = installed().accountScope;
    // The shared pointer keeps the store alive for whoever holds it, so a coroutine that must go
    // on after a wait takes it into a local first.
    return TaskStateStore::forAccount(scope ? *scope : AccountDataScope::shared());
}

// Kept in the account's task records as the newest change, so that "undo that" is about it (and
// says truly that it cannot undo it) instead of reaching past it to an older file change. Once
// per card or action.
void keepChange(const QUuid& id, AssistantActionIntent intent, const QString& asked, const QString& said)
{
    const std::shared_ptr<TaskStateStore> tasks = accountTasks();
    // The id is written in upper case and without braces, so {67c8...} becomes 67C8.... Lookups by
    // card compare this text, and another spelling would miss the record and let the same change
    // be kept twice.
    const QString card = id.toString(QUuid::WithoutBraces).toUpper();
    if (id.isNull() || tasks->forCard(card))
        return;
    TaskState change = TaskState::make(asked);
    change.cardActionId = card;
    change.resolvedToolName = rawValueOf(intent);
    change.successCount = 1;
    change.voiceResponse = said;
    // Moved to its end state before it is saved, so no later launch takes the record for a change
    // that was cut off in the middle.
    change.advance(TaskLifecycle::done);
    tasks->save(change);
}

// What the work timer was before a timer command, kept with the change: what it did is told from
// what it is after.
const QString kTimerBeforeKey = QStringLiteral("timerBefore");
// These keys are stored in the record's planned details beside the request's own payload and are
// read back by `timerChanged`, possibly in a later launch. Renaming one makes records already on
// disk unreadable for that test.
const QString kTimerPausedKey = QStringLiteral("timerPaused");
const QString kTimerPausesKey = QStringLiteral("timerPauses");

const QString kCountdownBeforeKey = QStringLiteral("countdownBefore");
const QString kCountdownPausedKey = QStringLiteral("countdownPaused");

QMap<QString, QString> timerBefore(SettingsStore* settings, const QMap<QString, QString>& payload)
{
    // The keys present in the result tell `timerChanged` which test to make. A countdown start
    // keeps the countdown's id alone; a command that may reach either timer keeps both timers; one
    // for the work timer keeps only that timer's state.
    const std::optional<CountdownTimerSnapshot> countdown = settings ? settings->activeCountdownSnapshot.get() : std::nullopt;
    const QString countdownId = countdown ? countdown->id.toString(QUuid::WithoutBraces).toUpper() : QString();
    if (payload.contains(AssistantActionRouter::kCountdownSecondsKey))
        return {{kCountdownBeforeKey, countdownId}};
    QMap<QString, QString> before;
    // A pause, resume or stop that may reach the countdown keeps it too.
    if (payload.contains(AssistantActionRouter::kTimerKey) && payload.value(AssistantActionRouter::kTimerKey) != QLatin1String("workTimer")) {
        before.insert(kCountdownBeforeKey, countdownId);
        // A countdown without an end moment is a paused one and gives "1". A running countdown
        // gives "0", and so does having none; the empty id above tells those two apart.
        before.insert(kCountdownPausedKey, countdown && !countdown->endAt ? QStringLiteral("1") : QStringLiteral("0"));
    }
    const std::optional<WorkTimerSnapshot> timer = settings ? settings->activeWorkTimerSnapshot.get() : std::nullopt;
    if (!timer) {
        // An empty id says that no work timer was there, which is what proves a later start.
        // Leaving the key out would instead say that nothing was noted, and `timerChanged` would
        // give up.
        before.insert(kTimerBeforeKey, QString());
        return before;
    }
    before.insert(kTimerBeforeKey, timer->id.toString(QUuid::WithoutBraces).toUpper());
    before.insert(kTimerPausedKey, timer->pauseStartedAt ? QStringLiteral("1") : QStringLiteral("0"));
    // The number of pauses is a second sign for a resume: `timerChanged` accepts one only if this
    // count has changed too.
    before.insert(kTimerPausesKey, QString::number(timer->pauses.size()));
    return before;
}

// Once what the action changed in the account's data was written (whether the disk took it).
QCoro::Task<bool> accountDataWritten(AssistantActionIntent intent)
{
    SettingsStore* settings = installed().settings;
    // Without settings there is nothing that could have been written, so the answer is false.
    // Kinds that the settings do not hold, such as calendar events, fall to the default and have
    // no write to wait for here.
    if (!settings)
        co_return false;
    switch (intent) {
    case I::createNote:
    case I::createTask:
    case I::moveNoteToDrawer: co_return co_await settings->notesWritten();
    case I::createReminder: co_return co_await settings->remindersWritten();
    case I::startWorkTimer:
    case I::pauseWorkTimer:
    case I::resumeWorkTimer:
    case I::stopWorkTimer: co_return co_await settings->workTimerWritten();
    default: co_return true;
    }
}

// The record a direct change kept before it ran, still open.
std::optional<TaskState> openDirectChange(const QUuid& id)
{
    // Gives a copy of the record, and only while it is still open and was planned as a change of
    // the account's data. Asking again after a wait is how callers avoid finishing a record that
    // something else has finished meanwhile.
    std::optional<TaskState> kept = accountTasks()->withId(id);
    if (!kept || kept->isTerminal() || !kept->plannedChange || kept->plannedChange->kind != TaskPlannedChange::Kind::accountData)
        return std::nullopt;
    return kept;
}

// The record of a direct change, finished as it ended: done with what it said, or failed with the
// reply that said why (when nothing of it happened: that the application closed first).
TaskState finishedDirectChange(TaskState change, const std::optional<ActionResult>& result)
{
    // Changes only its own copy and saves nothing, which lets `settleDirectChanges` hold the
    // finished record back until the chat has its reply. Three ends are possible: a success is
    // done; a result that is no success has failed and keeps its message; no result at all has
    // failed as interrupted.
    if (result && result->status == AssistantActionResultStatus::success) {
        change.successCount = 1;
        change.voiceResponse = result->userMessage;
        change.advance(TaskLifecycle::done);
    } else {
        change.failCount = 1;
        if (result) {
            change.voiceResponse = AssistantChatTurns::displayMessage(*result);
        } else {
            const std::optional<AssistantActionIntent> intent =
                change.resolvedToolName ? assistantActionIntentFromString(*change.resolvedToolName) : std::nullopt;
            // A record whose tool name cannot be read back as an intent is told in the words for a
            // note.
            change.voiceResponse = notMadeBeforeClosing(intent.value_or(I::createNote));
        }
        change.errorMessage = result ? result->userMessage : QStringLiteral("Interrupted; nothing of it was made.");
        change.advance(TaskLifecycle::failed);
    }
    return change;
}

void finishDirectChange(const TaskState& change, const std::optional<ActionResult>& result)
{
    accountTasks()->save(finishedDirectChange(change, result));
}

}  // namespace

QString notMadeBeforeClosing(AssistantActionIntent intent)
{
    // What is so now, and what sending it again does.
    const auto said = [](const char* now, const char* again) {
        // For a reminder the sentence ends "no reminder was set. Send it again to set it." Both
        // parts are filled in by one call, so a percent sign in the first could not be taken for
        // the place of the second.
        return QStringLiteral("Ploxen closed before this was done; %1. Send it again to %2.").arg(QLatin1String(now), QLatin1String(again));
    };
    switch (intent) {
    case I::createTask: return said("no to-do was saved", "save it");
    case I::createReminder: return said("no reminder was set", "set it");
    case I::startWorkTimer: return said("no timer was started", "start it");
    case I::pauseWorkTimer: return said("the timer was not paused", "pause it");
    case I::resumeWorkTimer: return said("the timer was not resumed", "resume it");
    case I::stopWorkTimer: return said("the timer was not stopped", "stop it");
    case I::createCalendarEvent: return said("nothing was added to the calendar", "add it");
    case I::moveNoteToDrawer: return said("the note was not moved", "move it");
    default: return said("no note was saved", "save it");
    }
}

QCoro::Task<bool> keepDirectChange(AssistantActionRequest request, QString link, QString asked)
{
    // False without a record being begun. The id is required because the record, the request and
    // whatever note, to-do, reminder or event comes of it share it; with a null id nothing could
    // be matched afterwards.
    if (!changesAccountData(request.intent) || request.id.isNull())
        co_return false;
    // The request's words: after a crash they are what tells the chat the request, should its
    // own save not have landed.
    TaskState change = TaskState::make(asked.trimmed().isEmpty() ? request.title : asked.trimmed());
    // The record is found in two ways: by this id while the change is made and settled, and by the
    // link below, under which the chat is told of the outcome.
    change.id = request.id;
    change.cardActionId = link;
    change.resolvedToolName = rawValueOf(request.intent);
    TaskPlannedChange planned;
    planned.kind = TaskPlannedChange::Kind::accountData;
    planned.details = request.payload;
    // The timer's state must be noted now, before the command runs. Once the command has changed
    // the timer, nothing else tells a pause just made from one that was there already.
    if (AssistantActionRouter::resolvedFeature(request.intent) == AssistantActionResolvedFeature::workTimer) {
        const QMap<QString, QString> before = timerBefore(installed().settings, request.payload);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            planned.details.insert(it.key(), it.value());
    }
    change.plannedChange = planned;
    // An acting record is not at its end, so `execute` finds it open and finishes it. If the
    // application ends first, the next launch finds it open and settles it.
    change.advance(TaskLifecycle::acting);
    // Held in the coroutine's frame so that the store outlives the write, even if the account
    // changes while it is going on.
    const std::shared_ptr<TaskStateStore> tasks = accountTasks();
    QCoro::Task<bool> keeping = tasks->keepBeforeActing(change);
    co_return co_await std::move(keeping);
}

QCoro::Task<ActionResult> execute(AssistantActionRequest request, AccountDataLease lease)
{
    // A local, so that the router stays alive in this frame until the action it runs has ended.
    const AssistantActionRouter actions = router();
    // Set only for calendar events and note moves, the two kinds whose history entry is rewritten
    // below. It can still hold a null id when the request was not spoken, and so it is tested
    // again there.
    const std::optional<QUuid> spoken =
        request.intent == AssistantActionIntent::createCalendarEvent || request.intent == AssistantActionIntent::moveNoteToDrawer
            ? std::optional(QUuid::fromString(request.payload.value(kSpokenHistoryEntryKey)))
            : std::nullopt;
    // Copied before the call below moves the request and the lease away; what follows the wait
    // needs the intent, the id, the title and the account.
    const AssistantActionRequest asked = request;
    const AccountDataLease heldFor = lease;
    QCoro::Task<ActionResult> running = actions.execute(std::move(request), std::move(lease));
    ActionResult result = co_await std::move(running);
    AccountDataScope* scope = installed().accountScope;
    // Records are touched only if the account is still the one the action ran for. After a switch,
    // `accountTasks()` would give the other account's store, and the change would be entered
    // there.
    if (changesAccountData(asked.intent) && scope && scope->isCurrent(heldFor)) {
        // With an open record from `keepDirectChange`, that record is finished, as done or failed.
        // Without one, a success is entered as a new record and a failure leaves no trace in the
        // records.
        if (std::optional<TaskState> kept = openDirectChange(asked.id)) {
            // Done only once what it changed is on disk: the record must never tell a later
            // launch of a change the account's data does not hold.
            if (result.status == AssistantActionResultStatus::success) {
                QCoro::Task<bool> writing = accountDataWritten(asked.intent);
                co_await std::move(writing);
            }
            // The account may have changed, or the record may have been finished, during the
            // write. Both are asked again, and the record is read afresh so that its present
            // content is what gets finished.
            if (scope->isCurrent(heldFor))
                if ((kept = openDirectChange(asked.id)))
                    finishDirectChange(*kept, result);
        } else if (result.status == AssistantActionResultStatus::success) {
            keepChange(asked.id, asked.intent, asked.title, result.userMessage);
        }
    }
    // The words said for it are in history: they now say what became of them.
    if (spoken && !spoken->isNull())
        if (SettingsStore* settings = installed().settings)
            settings->updateHistoryEntry(*spoken, asked.intent == AssistantActionIntent::moveNoteToDrawer ? result.userMessage
                                                                                                         : finishedCalendarHistoryText(asked, result));
    co_return result;
}

std::optional<Result<AssistantActionRouter::RevisedCalendarEvent, QString>> reviseCard(const AssistantActionProposal& card,
                                                                                       const QString& adjustment)
{
    // None says that the card is no calendar card and cannot be revised here. For a calendar card
    // the result holds either the revised event or the words that say why there is none; the card
    // itself stays as it is.
    if (card.type != AssistantActionType::createCalendarTask)
        return std::nullopt;
    return AssistantActionRouter::revisedCalendarEvent(card.payload, adjustment, routingServices());
}

namespace {

// The confirmation ids a card's click hands the agent: its own and those of its actions.
QStringList cardConfirmations(const AssistantActionProposal& card)
{
    // The card's own id goes first and repeated ones are left out. The order matters to
    // `fileChangeOfCard`, which answers from the first record that settles the question.
    QStringList ids;
    if (const QString own = card.payload.value(QStringLiteral("confirmedActionId")); !own.isEmpty())
        ids.append(own);
    for (const AssistantAgentStructuredNextActionPayload& action : card.nextActions)
        if (const std::optional<QString> id = action.runtimeConfirmedActionId(); id && !ids.contains(*id))
            ids.append(*id);
    return ids;
}

// A file change the click on the card began, as the account's task records tell it once they are
// read back from the disk: done, or partly done; none when nothing of it was done.
std::optional<ActionResult> fileChangeOfCard(const AssistantActionProposal& card)
{
    const QStringList ids = cardConfirmations(card);
    if (ids.isEmpty())
        return std::nullopt;
    AccountDataScope* scope = installed().accountScope;
    const std::shared_ptr<TaskStateStore> tasks = TaskStateStore::forAccount(scope ? *scope : AccountDataScope::shared());
    for (const QString& id : ids) {
        const std::optional<TaskState> task = tasks->forCard(id);
        // A record that is absent or still open proves nothing, so the next id is tried.
        if (!task || !task->isTerminal())
            continue;
        const QString said = task->voiceResponse.value_or(QString()).trimmed();
        if (task->lifecycle == TaskLifecycle::done)
            return ActionResult::success(said.isEmpty() ? QStringLiteral("Done.") : said);
        // A change that failed after part of it was done is reported as a failure with its own
        // words. With one success and one failure this card gets an answer; with no success the
        // loop goes on, and none at the end means that nothing was done.
        if (task->successCount > 0)
            return ActionResult::failure(said);
    }
    return std::nullopt;
}

bool sameDrawer(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A note move is done when the note is in the drawer it was moved to, and was in another one when
// it was asked for.
std::optional<ActionResult> noteMoved(const QMap<QString, QString>& payload)
{
    SettingsStore* settings = installed().settings;
    const QUuid id = QUuid::fromString(payload.value(QStringLiteral("noteId")));
    const QString drawer = payload.value(QStringLiteral("categoryName")).trimmed();
    if (!settings || id.isNull() || drawer.isEmpty())
        return std::nullopt;
    const QList<NoteEntry>& notes = settings->notes.get();
    const auto note = std::find_if(notes.begin(), notes.end(), [&id](const NoteEntry& kept) { return kept.id == id; });
    // Drawer names are compared without outer spaces and without regard to case, so " work" and
    // "Work" are one drawer.
    if (note == notes.end() || !sameDrawer(note->categoryName(), drawer))
        return std::nullopt;
    // When the note was in the target drawer from the start, its place there proves no move. From
    // "Ideas" to "Work" and now in "Work" counts as done; from "work" to "Work" does not. A
    // payload that names no earlier drawer is judged by the present place alone.
    if (const QString from = payload.value(QStringLiteral("fromCategoryName")); !from.isEmpty() && sameDrawer(from, drawer))
        return std::nullopt;
    return ActionResult::success(QStringLiteral("Moved note to ") + drawer + QLatin1Char('.'), id.toString(QUuid::WithoutBraces));
}

// A note or to-do a card or request makes has the card's (request's) id (see the router's
// execution).
std::optional<ActionResult> noteMade(const QUuid& id, AssistantActionIntent intent, const QMap<QString, QString>& payload)
{
    SettingsStore* settings = installed().settings;
    if (!settings)
        return std::nullopt;
    const QList<NoteEntry>& notes = settings->notes.get();
    // Found by id alone, so a note whose text was edited since it was made still counts as made.
    const auto note = std::find_if(notes.begin(), notes.end(), [&id](const NoteEntry& kept) { return kept.id == id; });
    if (note == notes.end())
        return std::nullopt;
    // Said as the router says it when it saves one.
    const QString ref = note->id.toString(QUuid::WithoutBraces);
    // The most specific wording wins: a to-do first, then a named drawer, then the section to
    // remember, and plain notes last.
    if (intent == I::createTask)
        return ActionResult::success(QStringLiteral("Saved to To Do."), ref);
    if (const QString drawer = payload.value(QStringLiteral("categoryName")).trimmed(); !drawer.isEmpty())
        return ActionResult::success(QStringLiteral("Saved to ") + drawer + QLatin1Char('.'), ref);
    if (note->section == NoteSection::remember)
        return ActionResult::success(QStringLiteral("Saved to remember."), ref);
    return ActionResult::success(QStringLiteral("Saved to Notes."), ref);
}

// A reminder a request makes has the request's id.
std::optional<ActionResult> reminderMade(const QUuid& id, const QMap<QString, QString>& payload)
{
    SettingsStore* settings = installed().settings;
    if (!settings)
        return std::nullopt;
    const QList<ReminderEntry>& reminders = settings->reminders.get();
    const auto reminder = std::find_if(reminders.begin(), reminders.end(), [&id](const ReminderEntry& kept) { return kept.id == id; });
    if (reminder == reminders.end())
        return std::nullopt;
    // The due time is taken from the stored reminder and not from the request, so the reply tells
    // what is really set.
    return AssistantActionRouter::reminderCreated(
        payload,
        [](qint64 minutes) {
            const std::optional<ReminderRecurrence> recurrence = ReminderRecurrence::make(minutes);
            return recurrence ? recurrence->label() : QString();
        },
        TimeCommandCoordinator::confirmationDateText(reminder->dueAt, presentMoment()));
}

// A timer command changed the timer when it is now as the command leaves it, from what it was
// before (kept with the change).
std::optional<ActionResult> timerChanged(AssistantActionIntent intent, const QMap<QString, QString>& before)
{
    SettingsStore* settings = installed().settings;
    // A countdown started when the account's countdown is now another than the one before.
    if (settings && intent == I::startWorkTimer && before.contains(kCountdownBeforeKey)) {
        // Any other id than the one noted proves the start. With none before, the noted id is
        // empty and any countdown now is a new one; if the countdown is still the one noted, the
        // start never happened.
        const std::optional<CountdownTimerSnapshot> countdown = settings->activeCountdownSnapshot.get();
        if (countdown && countdown->id.toString(QUuid::WithoutBraces).toUpper() != before.value(kCountdownBeforeKey))
            return ActionResult::success(QStringLiteral("Countdown started: ") + TimerDuration::formatDuration(countdown->totalSeconds));
        return std::nullopt;
    }
    // A pause, resume or stop that reached the countdown (the one named, or the one going), from
    // the countdown it found.
    if (settings && intent != I::startWorkTimer && before.contains(kCountdownBeforeKey)
        && (before.value(AssistantActionRouter::kTimerKey) == QLatin1String("countdown") || !before.value(kCountdownBeforeKey).isEmpty())) {
        // A command that named the countdown comes here even if there was none. `was` is then
        // empty and each test below fails, so the answer is none and the work timer is not
        // credited with the command. One that named no timer and found no countdown goes on to the
        // work timer instead.
        const QString was = before.value(kCountdownBeforeKey);
        const std::optional<CountdownTimerSnapshot> countdown = settings->activeCountdownSnapshot.get();
        const bool same = countdown && !was.isEmpty() && countdown->id.toString(QUuid::WithoutBraces).toUpper() == was;
        const bool paused = before.value(kCountdownPausedKey) == QLatin1String("1");
        // Both sides are needed: paused now and not paused before. A countdown that was already
        // paused gives none, since the command did not cause that.
        if (intent == I::pauseWorkTimer && same && !countdown->endAt && !paused)
            return ActionResult::success(QStringLiteral("Countdown paused"));
        if (intent == I::resumeWorkTimer && same && countdown->endAt && paused)
            return ActionResult::success(QStringLiteral("Countdown resumed"));
        // A stop shows in the noted countdown being gone, whether nothing took its place or a
        // newer countdown did.
        if (intent == I::stopWorkTimer && !was.isEmpty() && !same)
            return ActionResult::success(QStringLiteral("Countdown stopped"));
        return std::nullopt;
    }
    // Without this key nothing was noted about the work timer, and its present state alone cannot
    // tell what the command did.
    if (!settings || !before.contains(kTimerBeforeKey))
        return std::nullopt;
    const std::optional<WorkTimerSnapshot> now = settings->activeWorkTimerSnapshot.get();
    const QUuid was = QUuid::fromString(before.value(kTimerBeforeKey));
    const bool same = now && !was.isNull() && now->id == was;
    switch (intent) {
    case I::startWorkTimer:
        // A start is proved only if no timer was there before. With one noted, the timer found now
        // is not taken as this command's work.
        if (now && was.isNull())
            return ActionResult::success(WorkTimerEngine::startedMessage(now->taskName));
        break;
    case I::pauseWorkTimer:
        if (same && now->pauseStartedAt && before.value(kTimerPausedKey) == QLatin1String("0"))
            return ActionResult::success(WorkTimerEngine::pausedMessage);
        break;
    case I::resumeWorkTimer:
        if (same && !now->pauseStartedAt && before.value(kTimerPausedKey) == QLatin1String("1")
            && QString::number(now->pauses.size()) != before.value(kTimerPausesKey))
            return ActionResult::success(WorkTimerEngine::resumedMessage);
        break;
    case I::stopWorkTimer:
        if (!was.isNull() && !(now && now->id == was)) {
            // The timer being gone is not enough: its finished session must be stored under the
            // same id. That session also gives the task's name for the message, as the snapshot no
            // longer holds it.
            const QList<WorkTimerSession>& sessions = settings->workTimerSessions.get();
            const auto session = std::find_if(sessions.begin(), sessions.end(), [&was](const WorkTimerSession& kept) { return kept.id == was; });
            if (session != sessions.end())
                return ActionResult::success(WorkTimerEngine::stoppedMessage(session->taskName));
        }
        break;
    default: break;
    }
    return std::nullopt;
}

// The event a card or request saves under its id (see the router's execution), as the calendar
// holds it; History's entry for a spoken request says so too.
QCoro::Task<std::optional<ActionResult>> eventMade(QUuid id, QMap<QString, QString> payload)
{
    CalendarIntegrationService* calendar = installed().calendar;
    if (!calendar)
        co_return std::nullopt;
    // The calendar is asked by the card's or request's id in upper case without braces. The event
    // must have been saved under this same spelling to be found.
    QCoro::Task<std::optional<CalendarIntegrationService::EventResult>> looking =
        calendar->storedEvent(id.toString(QUuid::WithoutBraces).toUpper());
    const std::optional<CalendarIntegrationService::EventResult> stored = co_await std::move(looking);
    if (!stored)
        co_return std::nullopt;
    const ActionResult done = AssistantActionRouter::calendarEventCreated(payload, stored->startDate, stored->eventIdentifier);
    const QUuid spoken = QUuid::fromString(payload.value(kSpokenHistoryEntryKey));
    if (!spoken.isNull()) {
        if (SettingsStore* settings = installed().settings) {
            // A request with nothing but the payload is enough, since on success
            // `finishedCalendarHistoryText` reads only the words kept in it.
            AssistantActionRequest asked;
            asked.payload = payload;
            settings->updateHistoryEntry(spoken, finishedCalendarHistoryText(asked, done));
        }
    }
    co_return done;
}

// What a change of the account's data did, told from what the account's data holds now; none when
// nothing of it is there.
QCoro::Task<std::optional<ActionResult>> accountChangeMade(QUuid id, AssistantActionIntent intent, QMap<QString, QString> payload)
{
    // Covers the same kinds as `changesAccountData`. For the timer commands the payload must be a
    // record's planned details, because `timerChanged` needs the earlier state that
    // `keepDirectChange` put there.
    switch (intent) {
    case I::createNote:
    case I::createTask: co_return noteMade(id, intent, payload);
    case I::moveNoteToDrawer: co_return noteMoved(payload);
    case I::createReminder: co_return reminderMade(id, payload);
    case I::startWorkTimer:
    case I::pauseWorkTimer:
    case I::resumeWorkTimer:
    case I::stopWorkTimer: co_return timerChanged(intent, payload);
    case I::createCalendarEvent: {
        QCoro::Task<std::optional<ActionResult>> looking = eventMade(id, payload);
        co_return co_await std::move(looking);
    }
    default: co_return std::nullopt;
    }
}

}  // namespace

QCoro::Task<std::optional<ActionResult>> actionAlreadyDone(AssistantActionProposal card)
{
    // File changes are told from the task records, other cards from the account's data. Timer
    // cards give none below: what a timer command did can be judged only against the state noted
    // before it, and a card does not carry that.
    if (card.type == AssistantActionType::agentWorkflow)
        co_return fileChangeOfCard(card);
    const std::optional<AssistantActionIntent> intent = AssistantChatTurns::intentOf(card.type);
    if (!intent || !changesAccountData(*intent) || AssistantActionRouter::resolvedFeature(*intent) == AssistantActionResolvedFeature::workTimer)
        co_return std::nullopt;
    QCoro::Task<std::optional<ActionResult>> looking = accountChangeMade(card.id, *intent, card.payload);
    const std::optional<ActionResult> done = co_await std::move(looking);
    // Done before the application died, it is the newest change as it would have been.
    if (done && done->status == AssistantActionResultStatus::success)
        keepChange(card.id, *intent, card.title, done->userMessage);
    co_return done;
}

std::optional<QString> whyCardCannotRun(const AssistantActionProposal& card)
{
    // A text is the reason to show instead of running the card. None says only that no such reason
    // was found here; the action can still fail when it runs.
    const QMap<QString, QString>& payload = card.payload;
    const auto named = [](const QString& path) { return QFileInfo(path).fileName(); };
    // For /home/me/Docs/a.txt, `named` gives "a.txt" and `folderOf` gives "Docs", so the messages
    // show short names and no whole paths.
    const auto folderOf = [](const QString& path) { return QFileInfo(QFileInfo(path).absolutePath()).fileName(); };
    const auto askAgain = [](const QString& said, const char* toDo) {
        return said + QStringLiteral(" Send the request again to ") + QLatin1String(toDo) + QLatin1Char('.');
    };
    if (card.type == AssistantActionType::moveNoteToDrawer) {
        SettingsStore* settings = installed().settings;
        const QUuid id = QUuid::fromString(payload.value(QStringLiteral("noteId")));
        if (!settings || id.isNull())
            return std::nullopt;
        const QList<NoteEntry>& notes = settings->notes.get();
        if (std::any_of(notes.begin(), notes.end(), [&id](const NoteEntry& note) { return note.id == id; }))
            return std::nullopt;
        return askAgain(QStringLiteral("That note is no longer in your notes, so it was not moved."), "move another note");
    }
    if (card.type != AssistantActionType::agentWorkflow)
        return std::nullopt;
    const std::optional<AssistantRuntimeConfirmationActionID::Parts> parts =
        AssistantRuntimeConfirmationActionID::parts(payload.value(QStringLiteral("confirmedActionId")));
    if (!parts)
        return std::nullopt;
    const QString from = payload.value(QStringLiteral("confirmedSourcePath"));
    const QString to = payload.value(QStringLiteral("confirmedDestinationPath"));
    const QString target = payload.value(QStringLiteral("confirmedTarget"));
    if (parts->tool == QLatin1String("move_file") && !from.isEmpty() && !to.isEmpty()) {
        // Source and destination in the same folder make it a rename, which changes the words of
        // the refusal and the advice: another name instead of another place.
        const bool renames = QFileInfo(from).absolutePath() == QFileInfo(to).absolutePath();
        const QString notDone = renames ? QStringLiteral("was not renamed") : QStringLiteral("was not moved");
        // `exists()` follows a link to its target, so a link that points to nothing would seem to
        // be gone. The test for a link keeps it movable, and the same pair of tests below lets
        // such a link count as taking up the destination's name.
        if (!QFileInfo(from).exists() && !QFileInfo(from).isSymLink())
            return askAgain(QStringLiteral("%1 is no longer in %2, so it %3.").arg(named(from), folderOf(from), notDone),
                            "find it where it is now");
        // Tested before the name itself, since a destination folder that is gone also has nothing
        // in it, and the name would then seem to be free.
        if (!QFileInfo(QFileInfo(to).absolutePath()).isDir())
            return askAgain(QStringLiteral("%1 is no longer there, so %2 %3.").arg(folderOf(to), named(from), notDone), "choose another place");
        if (QFileInfo(to).exists() || QFileInfo(to).isSymLink())
            return askAgain(QStringLiteral("Something named %1 is in %2 now, so %3 %4.").arg(named(to), folderOf(to), named(from), notDone),
                            renames ? "choose another name" : "choose another place");
        return std::nullopt;
    }
    if (parts->tool == QLatin1String("create_folder") && !target.isEmpty()) {
        // The folder above must already be there, as for a move; one that is gone gets its own
        // message.
        if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
            return askAgain(QStringLiteral("%1 is no longer there, so the folder %2 was not made.").arg(folderOf(target), named(target)),
                            "choose another place");
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            return askAgain(QStringLiteral("Something named %1 is in %2 already, so no folder was made.").arg(named(target), folderOf(target)),
                            "choose another name");
        return std::nullopt;
    }
    if (parts->tool == QLatin1String("undo_file_operation") && !target.isEmpty()) {
        // As the undo route takes it: only while the change it names is still the newest one, and
        // its undo was not used.
        const std::optional<TaskState> newest = accountTasks()->newestChange();
        // The target is the id of the change to undo, upper case without braces. All three must
        // hold: a newest change exists, its undo is unused, and it is the one named. Any later
        // change, even one of the account's data, therefore makes the card refuse.
        if (newest && newest->hasUnconsumedUndoAction() && newest->id.toString(QUuid::WithoutBraces).toUpper() == target)
            return std::nullopt;
        return askAgain(QStringLiteral("The file change this would undo is no longer the newest one that can be undone, so nothing was undone."),
                        "undo the newest change");
    }
    return std::nullopt;
}

std::optional<QString> nativeCommandOutcome(const QString& link)
{
    const std::optional<TaskState> task = accountTasks()->forCard(link);
    // Changes of the account's data are left out because `settleDirectChanges` tells the chat of
    // those, with the request and the reply together.
    if (!task || !task->isTerminal() || (task->plannedChange && task->plannedChange->kind == TaskPlannedChange::Kind::accountData))
        return std::nullopt;
    return task->voiceResponse;
}

QCoro::Task<void> settleDirectChanges(AssistantChatTurns::Operations::TellKeptChanges tell)
{
    AccountDataScope* scope = installed().accountScope;
    // Taken once at the start. After each wait, and again when the chat reports back, the account
    // is compared with this lease, so nothing is settled or told for an account that is no longer
    // the one in use.
    const AccountDataLease lease = scope ? scope->current() : AccountDataScope::shared().current();
    const std::shared_ptr<TaskStateStore> tasks = accountTasks();
    const auto current = [scope, lease] { return scope ? scope->isCurrent(lease) : AccountDataScope::shared().isCurrent(lease); };
    QHash<QString, AssistantChatTurns::Operations::KeptChange> kept;
    // The records this launch settles, closed once the chat holds what they tell.
    QList<TaskState> closing;
    // A copy: settling one saves it, which reorders the store's list under a loop over it (and
    // the waits let other changes be saved meanwhile).
    const QList<TaskState> records = tasks->all();
    for (const TaskState& recorded : records) {
        const bool direct = recorded.plannedChange && recorded.plannedChange->kind == TaskPlannedChange::Kind::accountData;
        const std::optional<AssistantActionIntent> intent =
            recorded.resolvedToolName ? assistantActionIntentFromString(*recorded.resolvedToolName) : std::nullopt;
        // Left out are records without a plan for the account's data, without a readable intent or
        // without a link to tell it under, and those whose change is being made in this process
        // right now: they are open because they are running, not because they were cut off.
        if (!direct || !intent || !recorded.cardActionId || TaskStateStore::isBeingMade(recorded.id))
            continue;
        TaskState change = recorded;
        // Stays empty for a record that had already ended. Such a record still goes to the chat
        // with its reply, but it is not added to `closing`, as there is nothing left to close.
        QString asked;
        if (!change.isTerminal()) {
            // The application died while making it: the account's data tells how far it got.
            QCoro::Task<std::optional<ActionResult>> looking = accountChangeMade(change.id, *intent, change.plannedChange->details);
            const std::optional<ActionResult> made = co_await std::move(looking);
            // Ends without telling or saving anything. The records stay open in their own account
            // and are settled the next time it is gone through.
            if (!current())
                co_return;
            // Read again because the record may have been removed or finished during the wait;
            // settling the earlier copy would write over that outcome.
            const std::optional<TaskState> still = tasks->withId(change.id);
            if (!still || still->isTerminal())
                continue;
            LogLine(QStringLiteral("[TaskStates]"))
                .text(QStringLiteral("A change of the account's data the application stopped in the middle of is settled from it"))
                .kv(QStringLiteral("intent"), *recorded.resolvedToolName)
                .kv(QStringLiteral("made"), made.has_value());
            // Finished in memory only. Saving it here would close the record before the chat has
            // its reply, and a launch ending in between would leave neither.
            change = finishedDirectChange(*still, made);
            closing.append(change);
            asked = change.utterance;
        }
        if (!change.voiceResponse || change.voiceResponse->trimmed().isEmpty())
            continue;
        ActionResult result = change.lifecycle == TaskLifecycle::done ? ActionResult::success(*change.voiceResponse)
                                                                      : ActionResult::failure(*change.voiceResponse);
        // The object a reply points to depends on the kind: a note or to-do has the record's own
        // id, while a moved note is named in the planned details. Failures and the other kinds
        // carry no reference.
        if (change.lifecycle == TaskLifecycle::done && (*intent == I::createNote || *intent == I::createTask))
            result.createdObjectRef = change.id.toString(QUuid::WithoutBraces);
        else if (change.lifecycle == TaskLifecycle::done && *intent == I::moveNoteToDrawer)
            result.createdObjectRef = change.plannedChange->details.value(QStringLiteral("noteId"));
        kept.insert(*change.cardActionId, {*intent, result, asked});
    }
    // Closed only once the chat's file holds each request and its reply: a launch that ends before
    // finds the records open and settles them again, and the request is never lost between.
    // Called back, not awaited: a launch that ends before the chat's write leaves nothing waiting.
    tell(std::move(kept), [current, tasks, closing](bool told) {
        // If the chat could not keep the replies, or the account changed, the records stay open
        // and a later launch goes through them again.
        if (!told || !current())
            return;
        // Only records that are still open are saved, so one that was finished while the chat was
        // writing keeps its own ending.
        for (const TaskState& settled : closing)
            if (openDirectChange(settled.id))
                tasks->save(settled);
    });
}

}  // namespace ploxen::LiveAssistantActions
