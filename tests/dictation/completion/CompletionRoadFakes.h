/*
 * Builds a complete dictation set-up in one object: a test sets what the scripted parts should
 * answer, calls `dictate`, then reads the editor's field, the history and what the scripts
 * recorded. The recording cycle passes its completion to the driver, which asks the hand-off and
 * voice-command scripts and passes text to delivery. Delivery reaches back into the cycle through
 * a host that reads the same state, so both agree on which cycle is current and whether it can
 * still take effects. Time is virtual and shared, so waits end when the test advances it.
 */
#pragma once

// The road of a dictation after recognition, in process: the real recording cycle on virtual time,
// the real completion driver, the real polisher, the real text delivery over an in-memory desktop
// whose text editor had the focus when the recording started, and the signed-in account's real
// history. Shared by the driver's tests and its benchmark.

#include "agent/AgentCommandCoordinator.h"
#include "delivery/InAppTextInputRouter.h"
#include "delivery/SystemTextInjectionAdapters.h"
#include "delivery/TextDelivery.h"
#include "delivery/TextDeliveryCoordinator.h"
#include "dictation/DictationCycleControl.h"
#include "dictation/RecordingCycleFakes.h"
#include "dictation/completion/CompletionHandOffs.h"
#include "dictation/completion/PostTranscriptionTaskStarter.h"
#include "dictation/completion/TranscriptionCompletionDriver.h"
#include "records/DictationProcessingRecord.h"
#include "dictation/completion/VoiceCommandService.h"
#include "platform/Async.h"
#include "input/capture/SelectionCapture.h"
#include "platform/InMemoryAccessibility.h"
#include "platform/InMemoryWorkspace.h"
#include "support/LogCapture.h"
#include "support/TextInjectionFakes.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LocalFeedbackSink.h"
#include "text/TextPolisher.h"
#include "text/TinyDictationEditorRuntime.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <set>
#include <vector>

namespace ploxen::test {

// A model layer whose loads always succeed (a scripted inference needs no models).
class LoadedTinyEditorModelLayerOfCompletion final : public TinyEditorModelLayer {
public:
    // Ignores the folder and hands back default-constructed models. That is enough here because
    // the runtime's inference is replaced by a function that does not look at them.
    Result<LoadedModels, QString> load(const QString&) override
    {
        return LoadedModels{};
    }
};

// The desktop's application, the app reported as previous and the captured delivery target all use
// this id. They have to agree, or text would be aimed at a process the in-memory desktop does not
// know.
inline constexpr qint64 kCompletionEditorPid = 4242;
// On the clipboard before a dictation starts, so a test can compare the clipboard with it after a
// delivery.
inline const QString kCompletionUserCopy = QStringLiteral("what the user had copied");

// Text delivery's view of the application, over the same cycle state the recording cycle works on
// (as the running application's delegate gives it).
class CompletionDeliveryHost final : public TextDeliveryHost {
public:
    // Keeps a reference, so the harness has to outlive the host.
    CompletionDeliveryHost(test::RecordingCycleHarness& harness) : h_(harness) {}

    bool isAutomationRecording() const override { return s().currentRecordingTrigger == RecordingTriggerSource::qaAutomation; }
    bool isPlainTriggerKeyDictation() const override
    {
        return s().currentInputMode == InputMode::dictation && s().currentRecordingTrigger == RecordingTriggerSource::hotkey;
    }
    bool isDictationInFlight() const override
    {
        // A pending overlay counts only while the finalizer still accepts effects for the current
        // cycle. Once that cycle is closed, an overlay left pending no longer makes a dictation
        // look in flight. The id is tested before it is dereferenced, as there may be no cycle.
        const bool pendingCycle = s().overlayCompletionState == OverlayCompletionState::pending && s().currentDictationCycleID
                                  && s().dictationCycleFinalizer.canApplyEffect(*s().currentDictationCycleID);
        return s().isRecording || h_.hotkeys.processing || pendingCycle;
    }
    std::optional<RunningApplicationInfo> capturedPreferredExternalApp() const override
    {
        return s().capturedPreferredExternalAppForInjection;
    }
    std::optional<ExactTextReplacementTarget> capturedExternalDeliveryTarget() const override
    {
        return s().capturedExternalDeliveryTarget;
    }
    // The cycle bound to the running task, which can differ from the current one: a task started
    // for an earlier dictation keeps its own id after a new recording begins. No binding gives
    // nullopt.
    std::optional<QUuid> taskCycleID() const override
    {
        const std::optional<DictationCycleID> bound = DictationCycleTaskContext::cycleID();
        return bound ? std::optional(bound->rawValue()) : std::nullopt;
    }
    std::optional<QUuid> currentCycleID() const override
    {
        return s().currentDictationCycleID ? std::optional(s().currentDictationCycleID->rawValue()) : std::nullopt;
    }
    bool canApplyEffect(const QUuid& cycle) const override { return s().dictationCycleFinalizer.canApplyEffect(DictationCycleID(cycle)); }
    // The effect is handed to the cycle control rather than called here, so the control decides
    // whether it runs, and its answer is returned.
    bool applyCycleEffect(const QUuid& cycle, const std::function<void()>& effect) override
    {
        return h_.c().control().apply(effect, DictationCycleID(cycle));
    }
    // Takes a separate path from the ordinary effect above, for work that belongs after the
    // cycle's end.
    bool applyPostTerminalEffect(const QUuid& cycle, const std::function<void()>& effect) override
    {
        return h_.c().control().applyPostTerminalEffect(effect, DictationCycleID(cycle));
    }
    bool isOverlayCompletionPending() const override { return s().overlayCompletionState == OverlayCompletionState::pending; }
    bool completeOverlayAfterFirstInjection(const QString&, const std::optional<QUuid>& cycle) override
    {
        // An explicit cycle wins, then the task's, then the current one. If a task bound to cycle
        // A calls this without an id while B is current, A is finished and B is left alone. With
        // none of the three, nothing is finished and the answer is false.
        const std::optional<QUuid> resolved = cycle ? cycle : taskCycleID() ? taskCycleID() : currentCycleID();
        return resolved && h_.c().control().finishCycle(DictationCycleOutcome::delivered(), DictationCycleID(*resolved));
    }
    bool completeOverlayWithoutInjection(bool success, const std::optional<QString>& message, bool preserve,
                                         const std::optional<QUuid>& cycle) override
    {
        // Unlike the method above, a missing cycle is not resolved here. It is passed on as
        // nullopt and the recording cycle deals with it.
        return h_.c().completeOverlayWithoutInjection(success, message, preserve,
                                                      cycle ? std::optional(DictationCycleID(*cycle)) : std::nullopt);
    }
    void recordDeliveryInHistory(const QUuid& id, TextDeliveryResult result) override
    {
        // The change is given as a function from the old record to a new one. `result` is captured
        // by value, so the function does not depend on this call's arguments.
        h_.settings.updateHistoryProcessingRecord(id, [result](const DictationProcessingRecord& record) {
            return record.recordingDelivery(result);
        });
    }
    // Points into the harness's state, so what delivery adds is visible to the cycle and to a test
    // reading that state.
    RecentDictationDecisionBuffer* recentDictationDecisionBuffer() override { return &h_.state.recentDictationDecisionBuffer; }
    void noteDeliveryStarted() override
    {
        if (onDeliveryStarted)
            onDeliveryStarted();
    }

    // Called when a delivery that reports its result begins.
    std::function<void()> onDeliveryStarted;

private:
    const DictationCycleState& s() const { return h_.state; }
    test::RecordingCycleHarness& h_;
};

// A post-transcription task that takes every hand-over and keeps it.
struct CompletionPostTaskRecorder final : PostTranscriptionTaskStarter {
    std::vector<PostTranscriptionTaskRequest> started;
    // Sets the answer only. With false the request is still recorded, so a test can inspect a
    // hand-over that was refused.
    bool takes = true;
    bool start(const PostTranscriptionTaskRequest& request) override
    {
        started.push_back(request);
        return takes;
    }
};

// Command detection as a test scripts it: with no preflight given, the absent subsystem's answers.
struct CompletionHandOffsScript final : CompletionHandOffs {
    // Overrides the whole answer when set, whatever the text or mode. Set it before dictating.
    std::optional<CommandPreflight> preflight;
    CommandRouting routing;
    // The selection flag from each preflight call, in call order, recorded whether or not the
    // answer is scripted.
    std::vector<bool> externalSelections;
    CommandPreflight commandPreflight(const QString& text, DictationJobInputMode mode, bool externalSelectionAtPress,
                                      bool thoughtAwareActive) override
    {
        externalSelections.push_back(externalSelectionAtPress);
        // The qualified name calls the base class directly. An unqualified call would come back to
        // this override and recurse without end.
        return preflight ? *preflight : CompletionHandOffs::commandPreflight(text, mode, externalSelectionAtPress, thoughtAwareActive);
    }
    std::vector<CommandPreflight> routedPreflights;
    CommandRouting routeCommand(const QString&, DictationJobInputMode, const CommandPreflight& preflight, bool) override
    {
        // The parameter hides the member of the same name, so this records the preflight the
        // driver passed on, not the scripted one. The routing returned does not depend on it.
        routedPreflights.push_back(preflight);
        return routing;
    }
    // Agent commands are taken and kept when `takesAgentCommands`.
    bool takesAgentCommands = false;
    std::vector<std::pair<AgentCommandRequest, bool>> agentCommands;
    // The processing record of the words each agent command was handed.
    std::vector<DictationProcessingRecord> agentCommandRecords;
    bool runAgentCommand(const AgentCommandRequest& request, bool recordHistory, const DictationCycleID&,
                         const DictationProcessingRecord& heard) override
    {
        // A refused command leaves no trace in either list. When taken, both grow together, so
        // entry i of one belongs to entry i of the other.
        if (takesAgentCommands) {
            agentCommands.emplace_back(request, recordHistory);
            agentCommandRecords.push_back(heard);
        }
        return takesAgentCommands;
    }
    // The disposition after routing; none: the absent subsystem's answer.
    std::optional<PostRoute> postRoute;
    PostRoute postRouteDisposition(const QString& text, DictationJobInputMode mode, const CommandRouting& found) override
    {
        // As with the preflight, the base is called by its qualified name to avoid recursion when
        // no disposition is scripted.
        return postRoute ? *postRoute : CompletionHandOffs::postRouteDisposition(text, mode, found);
    }
    std::vector<GeneralAssistantRequestIntent> assistantRequests;
    // The history entry each model answer's request was handed, general and universal in order.
    std::vector<std::optional<QUuid>> answerHistoryEntries;
    // Accepts without a switch, unlike the universal fallback. The history entry is kept even when
    // it is nullopt, so the two lists stay in step as long as no universal query is taken.
    bool handleGeneralAssistantRequest(const GeneralAssistantRequestIntent& request, const QString&, const std::optional<QString>&, bool,
                                       const DictationCycleID&, const std::optional<QUuid>& historyEntry) override
    {
        assistantRequests.push_back(request);
        answerHistoryEntries.push_back(historyEntry);
        return true;
    }
    // The universal fallback is taken only when a test says so; otherwise its road is unbound.
    bool takesUniversalFallback = false;
    std::vector<QString> universalQueries;
    bool handleUniversalAICommandFallback(const QString&, const QString& query, const DictationCycleID&,
                                          const std::optional<QUuid>& historyEntry) override
    {
        // Refuses before recording anything, so an empty `universalQueries` can also mean that the
        // fallback was offered and turned down.
        if (!takesUniversalFallback)
            return false;
        universalQueries.push_back(query);
        answerHistoryEntries.push_back(historyEntry);
        return true;
    }
    // Commands the agent's keys asked about; they ask for an event when `asksForEvent`, or when
    // they are `eventAskedBy`.
    bool asksForEvent = false;
    QString eventAskedBy;
    QStringList eventQuestions;
    bool asksForCalendarEvent(const QString& commandText) override
    {
        eventQuestions << commandText;
        // The question is recorded before it is answered, so refusals show up too. The emptiness
        // check keeps an unset `eventAskedBy` from matching an empty command. The match is exact:
        // with "book lunch" set, "Book lunch" does not ask for an event.
        return asksForEvent || (!eventAskedBy.isEmpty() && commandText == eventAskedBy);
    }
    struct CalendarRequest {
        QString rawText;
        QString commandText;
        std::optional<QUuid> historyEntry;
        std::optional<QString> selectedText;
    };
    std::vector<CalendarRequest> calendarRequests;
    // Takes what it is given, whatever `asksForEvent` says. Whether a request arrives at all is
    // decided by the driver after asking the question above.
    bool handleCalendarEventRequest(const QString& rawText, const QString& commandText, const DictationCycleID&,
                                    const std::optional<QUuid>& historyEntry, const std::optional<QString>& selectedText) override
    {
        calendarRequests.push_back({rawText, commandText, historyEntry, selectedText});
        return true;
    }
    // The words asked about a to-do; they ask for one when `asksForToDos`.
    bool asksForToDos = false;
    QStringList toDoQuestions;
    // Notes the words before answering, so a test can tell "asked and declined" from "not asked".
    bool asksForToDo(const QString& rawText) override
    {
        toDoQuestions << rawText;
        return asksForToDos;
    }
    struct ToDoRequest {
        QString rawText;
        std::optional<QUuid> historyEntry;
        std::optional<QString> selectedText;
    };
    std::vector<ToDoRequest> toDoRequests;
    bool handleToDoRequest(const QString& rawText, const DictationCycleID&, const std::optional<QUuid>& historyEntry,
                           const std::optional<QString>& selectedText) override
    {
        toDoRequests.push_back({rawText, historyEntry, selectedText});
        return true;
    }
    // The words asked about a note's move; they ask for one when `asksToMoveNotes`.
    bool asksToMoveNotes = false;
    QStringList noteMoveQuestions;
    bool asksToMoveANote(const QString& rawText) override
    {
        noteMoveQuestions << rawText;
        return asksToMoveNotes;
    }
    std::vector<ToDoRequest> noteMoveRequests;
    bool handleNoteMoveRequest(const QString& rawText, const DictationCycleID&, const std::optional<QUuid>& historyEntry) override
    {
        // Reuses the to-do request's shape. A note move carries no selected text, so that last
        // field is left out and stays nullopt.
        noteMoveRequests.push_back({rawText, historyEntry});
        return true;
    }
    // Fixed answers: a file selection is reported for whichever application is asked about, and
    // the frontmost name agrees with that by naming a file manager.
    bool hasFileManagerSelection(const QString&) override { return true; }
    std::optional<QString> frontmostApplicationName() override { return QStringLiteral("Files"); }
};

// Voice commands as a test scripts them: what the parser finds, and what running it gives after
// `executionTakes` of virtual time.
// The parse facts the completion logs: the rule, whether a prefix was spoken, the word count.
inline CommandParseMeta commandMetaOfCompletion(const QString& rule, bool usedPrefix, int wordCount)
{
    CommandParseMeta meta;
    meta.matchedRule = rule;
    meta.usedPrefix = usedPrefix;
    meta.wordCount = wordCount;
    return meta;
}

// A command's payload as the journal names it: its text, or the text of its Markdown.
inline QString commandLabelOfCompletion(const VoiceCommand& command)
{
    // The Markdown payload is looked at first, and the plain text is used only when there is none.
    return command.markdownCommand() ? command.markdownCommand()->text() : command.text();
}

// `parsed` and `result` are returned unchanged whatever the input, so set them before dictating.
// Left unset, `parsed` means that no command was found.
struct ScriptedVoiceCommandsOfCompletion final : VoiceCommandService {
    explicit ScriptedVoiceCommandsOfCompletion(Scheduler& s) : scheduler(s) {}
    Scheduler& scheduler;
    std::optional<Parsed> parsed;
    CommandExecutionResult result;
    // Virtual time. The default second fits within the three seconds that `dictate` advances at
    // its end; with a much longer value a test has to advance the clock itself before it looks for
    // the result.
    Duration executionTakes = std::chrono::seconds(1);
    QStringList ran;
    std::vector<ParseContext> contexts;
    // The texts the parser was asked about.
    QStringList asked;

    std::optional<Parsed> parse(const QString& text, const ParseContext& context) override
    {
        contexts.push_back(context);
        asked << text;
        return parsed;
    }
    CommandExecutionResult execute(const VoiceCommand& command) override
    {
        ran << QStringLiteral("execute(%1)").arg(commandLabelOfCompletion(command));
        return result;
    }
    // The command is taken by value because the coroutine suspends, and a reference could dangle
    // by the time it resumes. The cancellation token is unnamed and so ignored: cancelling does
    // not shorten the sleep here.
    QCoro::Task<CommandExecutionResult> executeAsync(VoiceCommand command, CancellationToken) override
    {
        // Noted before the sleep, so the entry shows that execution began, not that it finished.
        // `result` is read after the sleep, so a change made during the wait is what gets
        // returned.
        ran << QStringLiteral("executeAsync(%1)").arg(commandLabelOfCompletion(command));
        co_await sleepFor(scheduler, executionTakes);
        co_return result;
    }
};

// 180 words: enough for the long clean-up on word count alone.
inline QString longDictationOfCompletion()
{
    // Ten words repeated 18 times give 180. The phrase ends in a space so that the repeats stay
    // apart; without it "team" and "we" would join at 17 seams, leaving 163 words. The trim
    // removes the last space.
    return QStringLiteral("we need to plan the release and tell the team ").repeated(18).trimmed();
}

// Supplies the two answers the cycle needs at the start of a recording: which application was in
// front, and which editable target in it to remember for delivery.
inline RecordingCycle::Operations editorFocusedOperations()
{
    RecordingCycle::Operations ops;
    const RunningApplicationInfo editor{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), kCompletionEditorPid};
    ops.previousApp = [editor] { return std::optional(editor); };
    // With no application there is no target. Otherwise the target is built from the app it was
    // given, so its process id matches the one the desktop registers.
    ops.captureExactEditableTarget = [](const std::optional<RunningApplicationInfo>& app) -> std::optional<ExactTextReplacementTarget> {
        if (!app)
            return std::nullopt;
        return ExactTextReplacementTarget::make(app->bundleIdentifier, qint32(app->processIdentifier), QStringLiteral("Draft"));
    };
    return ops;
}

// The whole road after recognition, in process: the real recording cycle on virtual time, the real
// driver, the real polisher, the real text delivery over an in-memory desktop whose text editor had
// the focus when the recording started, and the signed-in account's real history.
struct CompletionRoad {
    // `withEditor`: the word-deletion editor, loaded from a folder of valid manifests, answers
    // with `editorAnswer`.
    explicit CompletionRoad(bool withEditor = false)
    {
        // Runs before the driver's services are filled in, because they take the raw `editor`
        // pointer. Without `withEditor` that pointer stays null and the driver gets no editor.
        if (withEditor) {
            // The files are written before the runtime is created, so they are in place whenever
            // it reads the folder.
            writeEditorManifests();
            TinyDictationEditorRuntime::Environment environment;
            environment.scheduler = &h.h.time.scheduler();
            environment.resourceFolder = editorFolder.path();
            environment.modelLayer = std::make_shared<LoadedTinyEditorModelLayerOfCompletion>();
            // Reads `editorAnswer` at the time of the call, so a test may set it after
            // constructing the road. It must be set before the first inference, since calling an
            // empty std::function throws.
            environment.inference = [this](const QString& text, const TinyDictationEditorRuntime::Resources&, SteadyTime) {
                return editorAnswer(text);
            };
            // Runs the load on the calling thread, which keeps the test free of real threads and
            // makes the order of events repeatable.
            environment.runInBackground = [](std::function<void()> load) { load(); };
            editor = std::make_unique<TinyDictationEditorRuntime>(std::move(environment));
        }
        desktop.addApplication(QStringLiteral("org.gnome.TextEditor"), kCompletionEditorPid, QStringLiteral("Text Editor"));
        desktop.setFrontmost(kCompletionEditorPid);
        desktop.setPreferredExternalApp(kCompletionEditorPid);
        desktop.clipboard.copyFromOtherApplication(kCompletionUserCopy);
        // The text is seven characters long, so cursor 7 stands at its end and text inserted there
        // follows the existing words.
        desktop.field(kCompletionEditorPid).text = QStringLiteral("Notes: ");
        desktop.field(kCompletionEditorPid).cursor = 7;

        // Delivery is assembled from the inside out: observer, injector, injecting adapter,
        // coordinator, then the delivery itself. Each step takes a pointer or reference to the one
        // before, so the order cannot be changed.
        SystemTextInjectionDeliveryObserver::Services observing;
        observing.tracker = &tracker;
        observing.scheduler = &h.h.time.scheduler();
        observer = std::make_unique<SystemTextInjectionDeliveryObserver>(observing);
        TextInjector::Adapters adapters = desktop.adapters();
        adapters.observer = observer.get();
        injector = std::make_unique<TextInjector>(adapters);
        injecting = std::make_unique<TextInjectorDeliveryInjecting>(*injector);
        coordinator = std::make_unique<TextDeliveryCoordinator>(*injecting, copier);
        InAppTextInputRouter::Services inApp;
        inApp.notifications = &h.h.notifications;
        // Says that the application itself is not in front, in keeping with the editor being the
        // frontmost application.
        inApp.isApplicationActive = [] { return false; };
        router = std::make_unique<InAppTextInputRouter>(std::move(inApp));
        TextDelivery::Services deliveryServices;
        deliveryServices.host = &host;
        deliveryServices.coordinator = coordinator.get();
        deliveryServices.inApp = router.get();
        // One desktop object serves as accessibility, workspace and selection, so delivery sees
        // the same fields that the injector's adapters write to.
        deliveryServices.accessibility = &desktop;
        deliveryServices.workspace = &desktop;
        deliveryServices.selection = &desktop;
        deliveryServices.capture = &capture;
        deliveryServices.tracker = &tracker;
        deliveryServices.scheduler = &h.h.time.scheduler();
        delivery = std::make_unique<TextDelivery>(std::move(deliveryServices));

        // These pointers lead to members of this road, and the lambdas below capture `this`. The
        // road therefore has to stay where it was constructed for as long as it is used.
        TranscriptionCompletionDriver::Services services;
        services.scheduler = &h.h.time.scheduler();
        services.accountScope = &h.h.scope;
        services.settings = &h.settings;
        services.notifications = &h.h.notifications;
        services.hotkeys = &h.hotkeys;
        services.polisher = &polisher;
        services.delivery = delivery.get();
        services.handOffs = &handOffs;
        services.voiceCommands = &voiceCommands;
        services.postTask = &postTask;
        services.latency = &latency;
        services.editor = editor.get();
        TranscriptionCompletionDriver::Operations ops;
        // Goes into the shared journal, so a test can check where the sound falls among the other
        // recorded events.
        ops.playErrorSound = [this] { h.journal.add(QStringLiteral("Sound.error")); };
        // This and the operations after it read the road's members when called, so a test can
        // change them after construction. An unset `stopPhrase` gives false.
        ops.isWakeStopPhrase = [this](const QString& text, bool enabled) { return stopPhrase && stopPhrase(text, enabled); };
        ops.isAdminAccount = [this] { return isAdminAccount; };
        ops.capturedSelectionAtPress = [this] { return selectionAtPress; };
        ops.hasDownloadedLocalModel = [this](LocalLLMModel model) { return downloadedModels.count(model) > 0; };
        driver = std::make_unique<TranscriptionCompletionDriver>(services, ops);
        // The link goes both ways: the driver is given the cycle it acts on, and the cycle's
        // completion is forwarded to the driver. With only one of them, either the driver would
        // have no cycle or no transcription would reach it.
        driver->attach(&h.c());
        h.completion.forward = driver.get();
    }

    // A dictation of `seconds` that the recogniser hears as `words`, run until its delivery ended.
    void dictate(const QString& words, double seconds = 2.0, InputMode mode = InputMode::dictation, bool onDevice = false)
    {
        test::ScriptedRegistry::Transcription said = test::ScriptedRegistry::says(words);
        said.onDevice = onDevice;
        // Replaces the scripted list instead of adding to it, so nothing unused from an earlier
        // call is heard in this one.
        h.registry.transcriptions = {said};
        h.dictate(seconds, std::nullopt, mode);
        // Extra virtual time after the recording, so that delayed steps such as a scripted
        // command's wait can finish before the test looks.
        h.advance(std::chrono::seconds(3));
    }
    // The whole field, including the "Notes: " that was there before the dictation, so comparisons
    // have to allow for it.
    QString fieldText() { return desktop.field(kCompletionEditorPid).text; }
    QList<HistoryEntry> history() const { return h.settings.history(); }

    test::LogCapture log;
    // Declared ahead of the members below that take its scheduler, clock or notifications in their
    // initialisers. Members are initialised in declaration order, so moving it down would hand
    // them an object not yet constructed.
    test::RecordingCycleHarness h{editorFocusedOperations()};
    FakeInjectionDesktop desktop{h.h.time.scheduler()};
    InMemoryAccessibility ax;
    InMemoryWorkspace workspace;
    // Works over its own accessibility and workspace objects, not the desktop that delivery writes
    // to. A selection meant for it has to be set up there.
    SelectionCapture capture{SelectionCaptureServices{&ax, &workspace, nullptr, nullptr, {},
                                                      [this](qint64 pid) { return workspace.runningApplication(pid); }, {}}};
    LastInsertionTracker tracker{h.h.time.clock()};
    std::unique_ptr<SystemTextInjectionDeliveryObserver> observer;
    std::unique_ptr<TextInjector> injector;
    std::unique_ptr<TextInjectorDeliveryInjecting> injecting;
    SystemManualTextPasteboardCopier copier{desktop.clipboard};
    std::unique_ptr<TextDeliveryCoordinator> coordinator;
    std::unique_ptr<InAppTextInputRouter> router;
    CompletionDeliveryHost host{h};
    std::unique_ptr<TextDelivery> delivery;
    TextPolisher polisher;
    // The latency recorder the driver notes its steps in; its reports are kept here.
    struct FeedbackOfCompletion final : LocalFeedbackSink {
        std::vector<FeedbackSubmission> entries;
        void submitLocal(const FeedbackSubmission& entry) override { entries.push_back(entry); }
    } latencyReports;
    // Takes the sink declared just above by name, so the two must keep this order. It runs on the
    // harness's clock, so latencies are measured in virtual time.
    DictationLatencyTelemetry latency{DictationLatencyTelemetry::Dependencies{h.h.time.clock(), h.h.scope, h.h.notifications,
                                                                              latencyReports, {}}};
    CompletionHandOffsScript handOffs;
    ScriptedVoiceCommandsOfCompletion voiceCommands{h.h.time.scheduler()};
    CompletionPostTaskRecorder postTask;
    std::unique_ptr<TranscriptionCompletionDriver> driver;

    bool isAdminAccount = false;
    // The local models whose files are downloaded.
    std::set<LocalLLMModel> downloadedModels;
    // What the trigger key's press captured as selected.
    std::optional<CapturedTextSnapshot> selectionAtPress;
    // Whether a wake-phrase recording's words are only a stop phrase; none: never.
    std::function<bool(const QString&, bool)> stopPhrase;
    // The folder and its manifests are deleted with the road. It is declared before the editor, so
    // the editor is destroyed first.
    QTemporaryDir editorFolder;
    std::function<Result<TinyDictationEditOutcome, QString>(const QString&)> editorAnswer;
    std::unique_ptr<TinyDictationEditorRuntime> editor;

private:
    // Writes the three files the editor runtime is given to load. Both manifests carry the same
    // checkpoint value, "abc", under different keys.
    void writeEditorManifests()
    {
        const auto write = [this](const QString& name, const QJsonObject& json) {
            QFile file(editorFolder.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(QJsonDocument(json).toJson());
        };
        write(QStringLiteral("runtime_manifest.json"),
              QJsonObject{{QStringLiteral("schema"), QStringLiteral("tuskel_tiny_editor_runtime_v1")},
                          {QStringLiteral("confidence_threshold"), 0.8},
                          {QStringLiteral("maximum_tokens"), 256},
                          {QStringLiteral("training_checkpoint_sha256"), QStringLiteral("abc")}});
        write(QStringLiteral("plus_manifest.json"),
              QJsonObject{{QStringLiteral("schema"), QStringLiteral("tiny_b_plus_replay6_research_v1")},
                          {QStringLiteral("threshold"), 0.95},
                          {QStringLiteral("dimensions"), QJsonArray{1536, 64, 2}},
                          {QStringLiteral("pooling"),
                           QStringLiteral("mean_first_subtoken_per_word; empty group zeros; unique indices in each group")},
                          {QStringLiteral("harm_class"), 1},
                          {QStringLiteral("feature_groups"),
                           QJsonArray{QStringLiteral("deleted_words"), QStringLiteral("left_retained_run_neighbors"),
                                      QStringLiteral("right_retained_run_neighbors"), QStringLiteral("all_words")}},
                          {QStringLiteral("checkpoint_sha256"), QStringLiteral("abc")},
                          {QStringLiteral("encoder_count"), 1}});
        write(QStringLiteral("tokenizer.json"),
              QJsonObject{{QStringLiteral("pre_tokenizer"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Metaspace")},
                                                                        {QStringLiteral("prepend_scheme"), QStringLiteral("always")},
                                                                        {QStringLiteral("add_prefix_space"), true}}}});
    }
};


}  // namespace ploxen::test
