/*
 * Runs the task that takes a finished transcript to its ending, through a command branch or
 * through clean-up and delivery, and checks the journal, the cycle's endings and the history
 * record. PostTaskHarness binds the task's operations to fakes that share one journal, around the
 * application's own cycle finalizer, clean-up coordinator and completion finalizer. A test scripts
 * the clean-up engine and sets the harness fields, adjusts the request from request(), and then
 * calls task() and run(). That order matters, because task() decides from the fields which
 * optional operations exist. Virtual time places cancellations and cycle changes exactly inside a
 * wait.
 */
#include "dictation/completion/PostTranscriptionTask.h"

#include "commands/transform/TextTransformCommand.h"
#include "records/DictationProcessingRecord.h"
#include "research/ResearchFollowUpCoordinator.h"
#include "platform/Async.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>
#include <memory>
#include <vector>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

// The recogniser's words and the model's text differ in capitals and in the final full stop, so a
// test can tell which of the two was delivered or stored.
const QString kPostTaskRaw = QStringLiteral("so the meeting moves to thursday at ten");
const QString kPostTaskModelText = QStringLiteral("So the meeting moves to Thursday at ten.");

// A clean-up engine that answers as scripted after a delay of virtual time.
class PostTaskScriptedService final : public DictationProcessingService {
public:
    PostTaskScriptedService(Scheduler& scheduler, DictationProcessingAnswer answer, Duration delay)
        : scheduler_(scheduler), answer_(std::move(answer)), delay_(delay)
    {
    }

    // The request is noted before the wait, so requests shows that the engine was asked even when
    // its answer is dropped later. The cancellation token is ignored: a cancelled run still gets
    // its answer after the full delay, and keeping that answer out is left to the task.
    DictationProcessingTask process(DictationProcessingExecutionRequest request, CancellationToken) override
    {
        requests.push_back(request);
        co_await sleepFor(scheduler_, delay_);
        // A copy is returned, which leaves the scripted answer in place for another call.
        co_return DictationProcessingAnswer(answer_);
    }

    std::vector<DictationProcessingExecutionRequest> requests;

private:
    Scheduler& scheduler_;
    DictationProcessingAnswer answer_;
    Duration delay_;
};

// Builds a successful engine answer. The draft starts from kPostTaskRaw whatever the request said,
// and text becomes its final text. The source ends up in the record's stage name: "long_llm" is
// stored as "post_processing:long_llm". A model run given here is what the history trace is
// expected to name.
DictationProcessingAnswer postTaskModelAnswer(const QString& text, const QString& source,
                                              std::optional<QString> fallback = std::nullopt,
                                              std::optional<TextModelRun> model = std::nullopt)
{
    TranscriptDraft draft = TranscriptDraft::fromRawTranscript(kPostTaskRaw).applyingFinalText(text);
    return DictationProcessingExecutionResult{draft, source, std::move(fallback), std::move(model)};
}

// The application around the task: the cycle's real finish rules, a delivery entry that answers
// as scripted and ends the cycle the way the real one does, a history of processing records, and
// the real finalizer over journalled store operations.
// What the fake composer answers, and its presentation, which journals what the composer's own
// would show: the failure's toast, the finalizing status and the live-data warning.
struct ComposerAnswer {
    // An answer left at its defaults is a failure: present() then shows failureMessage as a toast
    // and returns the fallback text.
    bool composed = false;
    QString text;
    bool hasEnrichmentFailures = false;
    QString failureMessage;
    QString debugLabel;
    std::optional<TextAuthor> author = std::nullopt;
};

struct PostTaskHarness {
    // The cycle is begun at once, so the task may apply its effects from the start. A test takes
    // that right away by finishing this cycle or by beginning another one.
    explicit PostTaskHarness(VirtualTime& t) : time(t) { cycles.begin(cycle); }

    VirtualTime& time;
    DictationCycleID cycle;
    DictationCycleFinalizer cycles;
    std::vector<DictationCycleOutcome> endings;   // applied finishes only
    std::vector<std::optional<QString>> messages;  // of completions without injection
    std::vector<TextDeliveryService::Injection> injections;
    // Taken from the task context rather than from the request, so it shows that the delivery ran
    // bound to its cycle.
    std::vector<std::optional<QUuid>> deliveryCycles;  // the cycle bound while delivering
    // Read when the task delivers. It decides in completeDelivery whether the cycle ends there and
    // which result goes into the record.
    TextDeliveryDisposition disposition = TextDeliveryDisposition::injectedIntoExternalApp;
    QStringList journal;
    QStringList statuses;
    QStringList routes;
    // Whether the other subsystems' branches take the transcripts handed to them.
    bool branchesTaken = false;
    ExactTextReplacementResult replacementResult = ExactTextReplacementResult::success;
    // Filled when the task updates an entry's record, so an empty map proves that no record was
    // written, as long as the test has not called record() itself.
    std::map<QUuid, DictationProcessingRecord> records;
    QUuid historyID = QUuid::createUuid();
    // Saving the selection: the cycle's selection now, what each fresh capture finds (none once
    // the list runs out), and what the saves answer.
    std::optional<CapturedTextSnapshot> currentSelection;
    // Used up from the front, one element for each fresh read. An empty element and a list that
    // has run out look the same to the task: nothing was selected.
    std::vector<std::optional<CapturedTextSnapshot>> captures;
    ActionResult actionResult = ActionResult::success(QStringLiteral("Saved to Notes"), QStringLiteral("0b7e6f2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b"));
    std::optional<QString> screenPreview;
    // What the prompt enhancer and the message composer answer after a second; none: this build
    // has neither.
    std::optional<PostTranscriptionTask::PromptEnhancement> enhancement;
    // Whether the transform of selected or on-screen text is part of the build, and what it says
    // wrote the text it showed.
    bool transforms = false;
    std::optional<TextAuthor> transformAuthor;
    // Whether research is part of the build, and what it hands back after a second (none: the
    // task must end).
    bool research = false;
    std::optional<PostTranscriptionTask::ResearchHandOver> researchHandOver;
    std::optional<ComposerAnswer> composed;
    // What the user's own records say, for a dictation that asks for a forgotten name.
    QList<AssistantKnowledgeRecord> nameEvidence;
    // By default the screen cannot be read either, so a save that finds neither a selection nor a
    // screen ends as unavailable unless a test sets another result.
    ActionResult screenResult{AssistantActionResultStatus::unavailable, QStringLiteral("I couldn't read enough from the current screen."),
                              std::nullopt, std::nullopt};
    std::shared_ptr<PostTaskScriptedService> service;

    // Turns a scripted answer into the message object the task works with. The answer and the
    // status callback are captured by value because the task calls these functions after the
    // composer's coroutine has returned.
    PostTranscriptionTask::ComposedMessage presented(const ComposerAnswer& answer,
                                                     const std::function<void(const QString&, const QString&)>& status)
    {
        PostTranscriptionTask::ComposedMessage message;
        // A composed answer returns its own text and true. A failed one returns the task's
        // fallback text and false, and it alone shows a toast, so the journal tells the two apart.
        message.present = [this, answer](const QString& fallbackText) {
            if (answer.composed)
                return PostTranscriptionTask::ComposeReceipt{true, answer.text};
            journal << QStringLiteral("toast(%1)").arg(answer.failureMessage);
            return PostTranscriptionTask::ComposeReceipt{false, fallbackText};
        };
        message.presentFinalizing = [status] { status(QStringLiteral("Finalizing email..."), QStringLiteral("email_finalizing")); };
        message.presentEnrichmentWarning = [this, answer] {
            if (answer.hasEnrichmentFailures)
                journal << QStringLiteral("toast(Some live data could not be resolved)");
        };
        // A failed delivery names the recovery source for the panel and the other dispositions the
        // ordinary one. That is why a message pasted into another application is journalled with
        // "message-composer-panel".
        message.deliveryOutcome = [](TextDeliveryDisposition disposition) {
            return PostTranscriptionTask::ComposeDeliveryOutcome{
                QStringLiteral("delivery ") + toString(disposition),
                disposition == TextDeliveryDisposition::failed ? QStringLiteral("message-composer-recovery") : QStringLiteral("message-composer-panel")};
        };
        message.panelLanguage = QStringLiteral("Email");
        message.successSource = QStringLiteral("message-composer");
        message.directPanelSource = QStringLiteral("message-composer-panel-direct");
        message.deliveryLogContext = QStringLiteral("Message composer");
        message.author = answer.author;
        return message;
    }

    // Passes the outcome to the cycle's own rules and keeps it only if it was applied. A second
    // finish of the same cycle, or one for a cycle that has been replaced, returns false and
    // leaves endings as it was, so comparing endings with a single outcome proves that the cycle
    // ended once.
    bool finish(const DictationCycleOutcome& outcome, const DictationCycleID& id)
    {
        if (cycles.finish(id, outcome) != DictationCycleFinishDecision::applied)
            return false;
        endings.push_back(outcome);
        return true;
    }

    // Has to run before task(), which hands the engine on as it is at that moment. Tests whose
    // branch ends before any clean-up may leave it out, but then service is null and its requests
    // cannot be looked at.
    void script(DictationProcessingAnswer answer, Duration delay = 2s)
    {
        service = std::make_shared<PostTaskScriptedService>(time.scheduler(), std::move(answer), delay);
    }

    // Binds the operations to this harness by pointer, so the harness must outlive the task and
    // its run. Two kinds of field behave differently: whether enhancement, transforms, composed or
    // research is set is read now and decides which operations exist, whereas results such as
    // disposition, replacementResult or actionResult are read when the operation runs.
    PostTranscriptionTask task()
    {
        PostTranscriptionTask::Operations ops;
        ops.canApplyEffect = [this](const DictationCycleID& id) { return cycles.canApplyEffect(id); };
        ops.finishCycle = [this](const DictationCycleOutcome& outcome, const DictationCycleID& id) { return finish(outcome, id); };
        ops.completeWithoutInjection = [this](bool success, const std::optional<QString>& message, bool preserve,
                                              const DictationCycleID& id) {
            // The message is kept even if the cycle's rules refuse the ending, so an empty
            // messages list proves that the task did not try to complete the dictation this way.
            messages.push_back(message);
            if (preserve)
                journal << QStringLiteral("preserve-preview");
            return finish(DictationCycleOutcome::completedWithoutInjection(success), id);
        };
        ops.writeStatus = [this](const QString& word) { statuses << word; };
        ops.endSentenceSession = [this](const QString& reason) { journal << QStringLiteral("end-session(%1)").arg(reason); };
        ops.showToast = [this](const QString& text, double) { journal << QStringLiteral("toast(%1)").arg(text); };
        ops.showTranscribedText = [this](const QString& text) { journal << QStringLiteral("pill-text(%1)").arg(text); };
        ops.showPolishingStatus = [this] { journal << QStringLiteral("polishing"); };
        ops.showProcessingStatus = [this](const QString& text, const QString& phase, bool commandStyle) {
            journal << QStringLiteral("status(%1,%2,%3)").arg(text, phase, commandStyle ? QStringLiteral("command") : QStringLiteral("dictation"));
        };
        ops.showHint = [this](const QString& text, double seconds) { journal << QStringLiteral("hint(%1,%2)").arg(text).arg(seconds); };
        // The automatic-insertion setting alone decides here whether a message goes into a field
        // or into a panel.
        ops.messageGoesIntoAnInput = [](bool autoInject) { return autoInject; };
        ops.presentGeneratedTextPanel = [this](const QString& text, const QString& language, const QString& source) {
            journal << QStringLiteral("panel(%1,%2,%3)").arg(text, language, source);
        };
        ops.updateHistoryText = [this](const QUuid&, const QString& text) { journal << QStringLiteral("history-text(%1)").arg(text); };
        ops.recordMemoryEvent = [this](const QString& source, const QString& title, const QString& body, const QMap<QString, QString>& metadata) {
            journal << QStringLiteral("memory(%1,%2,%3,%4)").arg(source, title, body, QStringList(metadata.values()).join(QLatin1Char('/')));
        };
        ops.detectsFormatIntent = [](const QString&) { return false; };
        ops.executeTimeCommand = [this](std::optional<CountdownTimerIntent> countdown, std::optional<ReminderIntent> reminder,
                                        std::optional<TimerIntent> timer,
                                        std::optional<TimeCommandRefusal>) -> QCoro::Task<std::optional<TimeCommandOutcome>> {
            // Without an intent there is no outcome, and the task goes on to the next branch. With
            // several, the name written below follows the order countdown, reminder, timer. The
            // final text is "Timer 2:00" whichever of them ran, so history shows that the
            // outcome's text was used rather than the transcript.
            if (!countdown && !reminder && !timer)
                co_return std::nullopt;
            journal << QStringLiteral("time-command(%1)").arg(countdown ? QStringLiteral("countdown") : reminder ? QStringLiteral("reminder")
                                                                                                                  : QStringLiteral("timer"));
            co_return TimeCommandOutcome{QStringLiteral("Timer 2:00"), reminder.has_value(),
                                         TimeCommandPresentation::toast(QStringLiteral("Timer started"))};
        };
        ops.presentTimeCommand = [this](const TimeCommandPresentation&) { journal << QStringLiteral("present-time-command"); };
        // Without an enhancement the operation stays unbound and the task turns to runBranch
        // instead, which the branch tests see as "branch(prompt_enhance)". The transform, composer
        // and research blocks below work in the same way.
        if (enhancement) {
            ops.enhancePrompt = [this](PostTranscriptionTask::PromptEnhanceRequest request,
                                       std::function<void(const QString&, const QString&)> showStatus)
                -> QCoro::Task<PostTranscriptionTask::PromptEnhancement> {
                journal << QStringLiteral("enhance(%1)").arg(request.selectedText.value_or(QStringLiteral("-")));
                showStatus(QStringLiteral("Enhancing prompt..."), QStringLiteral("prompt_enhance"));
                co_await sleepFor(time.scheduler(), 1s);
                // The scripted value is copied and given its two callbacks here, since they need
                // this harness. They are journalled under different names because the order
                // matters: one belongs before the history update and one after it.
                PostTranscriptionTask::PromptEnhancement answer = *enhancement;
                answer.present = [this] { journal << QStringLiteral("present"); };
                answer.presentAfterHistory = [this] { journal << QStringLiteral("present-after-history"); };
                co_return answer;
            };
        }
        // The transform takes a second and then names its author. It does not finish the cycle, so
        // an empty endings list shows that the task left the ending to the transform.
        if (transforms) {
            ops.runTextTransform = [this](PostTranscriptionTaskRequest request) -> QCoro::Task<std::optional<TextAuthor>> {
                journal << QStringLiteral("transform(%1)").arg(request.text);
                co_await sleepFor(time.scheduler(), 1s);
                journal << QStringLiteral("transform-done");
                co_return transformAuthor;
            };
        }
        if (composed) {
            ops.composeMessage = [this](PostTranscriptionTask::MessageComposeRequest request,
                                        std::function<void(const QString& text, const QString& phase)> status)
                -> QCoro::Task<PostTranscriptionTask::ComposedMessage> {
                journal << QStringLiteral("compose(%1,%2)").arg(request.recipient.value_or(QStringLiteral("-")), request.languageHint);
                // The two statuses are half a second apart and the text is ready after one second.
                // A cycle replaced at 700 ms has therefore shown both of these statuses and must
                // show nothing that comes later.
                status(QStringLiteral("Gathering details..."), QStringLiteral("email_gathering"));
                co_await sleepFor(time.scheduler(), 500ms);
                status(QStringLiteral("Writing email..."), QStringLiteral("email_writing"));
                co_await sleepFor(time.scheduler(), 500ms);
                co_return presented(*composed, status);
            };
        }
        if (research) {
            ops.beginResearchSession = [this](const QUuid&, const PostTranscriptionTaskRequest&, bool overlayOnly) {
                // An overlay-only session is written as "pill" and the other kind as "notch".
                journal << QStringLiteral("session-begin(%1)").arg(overlayOnly ? "pill" : "notch");
            };
            ops.finishResearchSession = [this](const QUuid&, bool forceFinish) {
                journal << QStringLiteral("session-finish(%1)").arg(forceFinish ? "force" : "-");
            };
            ops.runResearch = [this](PostTranscriptionTaskRequest, std::optional<QUuid> session)
                -> QCoro::Task<std::optional<PostTranscriptionTask::ResearchHandOver>> {
                // Notes whether a session id came with the call, which shows that the session was
                // opened before the research started.
                journal << QStringLiteral("research(%1)").arg(session ? "session" : "-");
                // The second of waiting gives a test time to end the cycle or cancel the token
                // while the research is still running.
                co_await sleepFor(time.scheduler(), 1s);
                co_return std::optional<PostTranscriptionTask::ResearchHandOver>(researchHandOver);
            };
        }
        ops.runBranch = [this](PostTranscriptionTask::Branch branch, const PostTranscriptionTaskRequest&) {
            journal << QStringLiteral("branch(%1)").arg(PostTranscriptionTask::toString(branch));
            // While this answers false, nobody has taken the transcript, and the task has to end
            // the cycle itself as unsuccessful.
            return branchesTaken;
        };
        ops.notePostProcessingCompleted = [this] { journal << QStringLiteral("post-processing-completed"); };
        ops.currentSelectionSnapshot = [this] { return currentSelection; };
        ops.captureSelectionSnapshot = [this]() -> QCoro::Task<std::optional<CapturedTextSnapshot>> {
            journal << QStringLiteral("capture-selection");
            if (captures.empty())
                co_return std::nullopt;
            const std::optional<CapturedTextSnapshot> next = captures.front();
            captures.erase(captures.begin());
            co_return next;
        };
        ops.reactivatePreviousWorkApp = [this]() -> QCoro::Task<void> {
            journal << QStringLiteral("reactivate");
            // Bringing the application back takes 200 ms. Together with the task's own 90 ms
            // pauses this lets a test stop the clock between two reads of the selection.
            co_await sleepFor(time.scheduler(), 200ms);
        };
        ops.sleep = [this](Duration delay) -> QCoro::Task<void> {
            journal << QStringLiteral("sleep(%1)").arg(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count());
            co_await sleepFor(time.scheduler(), delay);
        };
        ops.executeAssistantAction = [this](AssistantActionRequest request, AccountDataLease) -> QCoro::Task<ActionResult> {
            // The directive and the text are taken from the request's payload, so the journal
            // shows exactly what would be saved, after trimming.
            journal << QStringLiteral("save-selection(%1,%2)").arg(request.payload.value(QStringLiteral("selectionCaptureDirective")),
                                                                   request.payload.value(QStringLiteral("text")));
            co_return actionResult;
        };
        ops.captureScreenSavePreviewText = [this](std::optional<QString> language) -> QCoro::Task<std::optional<QString>> {
            journal << QStringLiteral("screen-preview(%1)").arg(language.value_or(QStringLiteral("-")));
            co_return screenPreview;
        };
        ops.executeScreenCaptureSaveDirective = [this](SelectionCaptureDirective directive, std::optional<QString>) -> QCoro::Task<ActionResult> {
            journal << QStringLiteral("save-screen(%1)").arg(toString(directive));
            co_return screenResult;
        };
        ops.presentCaptureSaveResult = [this](const ActionResult& result, const std::optional<QString>& preview) {
            journal << QStringLiteral("present-capture(%1,%2)").arg(toString(result.status), preview.value_or(QStringLiteral("-")));
        };
        ops.replaceExactTrailingText = [this](QString expected, QString replacement,
                                              ExactTextReplacementTarget) -> QCoro::Task<ExactTextReplacementResult> {
            journal << QStringLiteral("replace(%1 -> %2)").arg(expected, replacement);
            // These 300 ms come after the clean-up, so they count towards the whole task but not
            // towards its polish figure.
            co_await sleepFor(time.scheduler(), 300ms);
            co_return replacementResult;
        };
        ops.recordRecentTurn = [this](const QString& text, const RecentDictationDecisionBuffer::Scope&) {
            journal << QStringLiteral("recent-turn(%1)").arg(text);
        };
        ops.completeAfterInjection = [this](const QString& source) {
            journal << QStringLiteral("injected(%1)").arg(source);
            // Ends the cycle that the running code is bound to, not one named by the caller. If
            // the task lost that binding across a wait, no ending would be recorded and the test
            // would notice.
            if (const auto bound = DictationCycleTaskContext::cycleID())
                finish(DictationCycleOutcome::delivered(), *bound);
        };
        ops.writeCapturedOutput = [this](const QString& text) { journal << QStringLiteral("capture(%1)").arg(text); };
        ops.noteDeliveryStarted = [this] { journal << QStringLiteral("delivery-started"); };
        ops.noteDeliveryOutcome = [this](const QString& outcome) { journal << QStringLiteral("delivery-outcome(%1)").arg(outcome); };
        // The real coordinator and the polisher's deterministic road over the scripted engine. The
        // output guard lets the candidate through: its own tests judge candidates.
        auto coordination = DictationPostProcessingCoordinator::Operations::live(service);
        // Lets the candidate pass with no reason against it, so a test gets exactly the text it
        // scripted.
        coordination.guardPlainOutput = [](const QString&, const QString& candidate, const PolishRequest&, bool) {
            return PlainDictationOutputGuardResult{candidate, std::nullopt};
        };
        coordination.thoughtAwareSafetyFallbackReason = [](const QString&, const QString&, const QString&,
                                                           const std::optional<QMap<QString, QString>>&) -> std::optional<QString> {
            return std::nullopt;
        };
        ops.process = [coordinator = DictationPostProcessingCoordinator(nullptr, coordination)](
                          DictationPostProcessingCoordinatorRequest request, CancellationToken token) {
            return coordinator.process(std::move(request), std::move(token));
        };
        ops.nameGroundingEvidence = [this](std::optional<QUuid> excluding) -> QCoro::Task<QList<AssistantKnowledgeRecord>> {
            // The task is expected to exclude the entry being dictated from its own evidence, and
            // the journal names it as "this-entry" when it does. The wait that follows is where a
            // test can replace the cycle.
            journal << QStringLiteral("name-evidence(%1)").arg(excluding == historyID ? QStringLiteral("this-entry") : QStringLiteral("-"));
            co_await sleepFor(time.scheduler(), 200ms);
            co_return nameEvidence;
        };
        ops.notePostProcessingRoute = [this](const QString& route) { routes << route; };
        ops.deliver = [this](const TextDeliveryService::Injection& injection) {
            // Delivering only notes the injection and reports the disposition. The cycle is ended
            // in completeDelivery, so the two steps can be checked apart.
            injections.push_back(injection);
            const auto bound = DictationCycleTaskContext::cycleID();
            deliveryCycles.push_back(bound ? std::optional(bound->rawValue()) : std::nullopt);
            return disposition;
        };
        ops.completeDelivery = [this](TextDeliveryDisposition outcome, const QString&, const PostTranscriptionTask::GeneratedTextDelivery& how)
            -> std::optional<TextDeliveryResult> {
            journal << QStringLiteral("complete(%1,%2)").arg(toString(outcome), how.panelLanguage);
            // Written only when the text does not come from plain dictation, which keeps the
            // journal of an ordinary delivery to its "complete" line.
            if (how.successSource != PostTranscriptionTask::kDeliverySource)
                journal << QStringLiteral("delivery-sources(%1,%2,%3,%4)")
                               .arg(how.successSource, how.panelSource, how.allowPanelFallback ? QStringLiteral("fallback") : QStringLiteral("-"),
                                    how.copyOnPanelFallback ? QStringLiteral("copy") : QStringLiteral("-"));
            // As the delivery entry: it ends the cycle the running code is bound to.
            const std::optional<DictationCycleID> bound = DictationCycleTaskContext::cycleID();
            // Text injected into a field ends the cycle as delivered. A pending paste returns no
            // result and leaves the cycle open, because its outcome comes later. The remaining
            // dispositions end it as a success without injection, with the text copied for pasting
            // by hand.
            switch (outcome) {
            case TextDeliveryDisposition::injectedIntoPloxenInput:
            case TextDeliveryDisposition::injectedIntoExternalApp:
                if (bound)
                    finish(DictationCycleOutcome::delivered(), *bound);
                return outcome == TextDeliveryDisposition::injectedIntoPloxenInput ? TextDeliveryResult::insertedIntoPloxen
                                                                                   : TextDeliveryResult::pastedUnverified;
            case TextDeliveryDisposition::externalDeliveryPending:
                return std::nullopt;
            default:
                if (bound)
                    finish(DictationCycleOutcome::completedWithoutInjection(true), *bound);
                return TextDeliveryResult::copiedForManualPaste;
            }
        };
        ops.verifyAndRecordRecentDelivery = [this](const QString& text, const RecentExternalDictationContext&) {
            journal << QStringLiteral("recent-verify(%1)").arg(text);
        };
        ops.resetRecentDictations = [this] { journal << QStringLiteral("recent-reset"); };
        ops.updateProcessingRecord = [this](const QUuid& id, const PostTranscriptionTask::RecordTransform& transform) {
            // The transform receives the stored record, or a newly made one if the entry has none
            // yet, and its result replaces it. Successive updates of one entry therefore build on
            // each other.
            records[id] = transform(records[id]);
        };
        // The finalizer gets operations of its own. Its completion is journalled as
        // "telemetry-completed" and the task's as "post-processing-completed", so a test can tell
        // which of the two reported.
        DictationCompletionFinalizer::Operations bookkeeping;
        bookkeeping.updateHistoryText = [this](const QUuid&, const QString& text) { journal << QStringLiteral("history-text(%1)").arg(text); };
        bookkeeping.recordPostProcessingDuration = [this](const QUuid& id, qint64 ms) {
            records[id] = records[id].recordingStageDuration(DictationCompletionFinalizer::kPostProcessingStageName, ms);
        };
        bookkeeping.notePostProcessingCompleted = [this] { journal << QStringLiteral("telemetry-completed"); };
        // The finalizer and the task read the same virtual clock, which makes durations exact: an
        // engine delay of 2500 ms is recorded as 2500.
        auto finalizer = DictationCompletionFinalizer(bookkeeping, [this] { return now(); });
        ops.finalize = [finalizer](DictationCompletionFinalizationRequest request) { return finalizer.finalize(std::move(request)); };
        ops.shouldExtractActions = [] { return false; };
        ops.now = [this] { return now(); };
        return PostTranscriptionTask(std::move(ops));
    }

    Date now() const { return Date::fromDateTime(time.clock().wallNow()); }

    // A plain English dictation with automatic insertion on and a history entry. The words stand
    // in three places: text, result.text and processingRequest.rawTranscript. A test that dictates
    // something else to the clean-up has to change at least the first and the last, or the engine
    // is given words other than those the task routes.
    PostTranscriptionTaskRequest request() const
    {
        PostTranscriptionTaskRequest request;
        request.cycleID = cycle;
        request.text = kPostTaskRaw;
        request.result.text = kPostTaskRaw;
        request.result.language = QStringLiteral("en");
        request.autoInject = true;
        request.processingRequest.rawTranscript = kPostTaskRaw;
        request.processingRequest.routePlan = DictationRoutePlan{DictationProcessingRoute::localDecisionsOnly, true};
        request.historyEntryId = historyID;
        return request;
    }

    // Looking up an entry that has no record creates an empty one. To show that nothing was
    // recorded, a test has to check records.empty() and must not call this first.
    const DictationProcessingRecord& record() { return records[historyID]; }
};

class PostTranscriptionTaskTest : public ::testing::Test {
protected:
    // Runs the task while `midway` happens after `after` of virtual time, then lets it end.
    void run(const PostTranscriptionTaskRequest& request, Duration after = 0s, const std::function<void()>& midway = {})
    {
        // With the defaults the clock simply moves on by sixty seconds, longer than any delay that
        // tests using this helper script. A test passes after and midway to act inside a wait, for
        // example to cancel one second into a clean-up of five. The last check catches a task that
        // still waits for something.
        PostTranscriptionTask task = harness.task();
        auto running = task.run(request);
        time.advance(after);
        if (midway)
            midway();
        time.advance(60s);
        EXPECT_TRUE(running.isReady()) << "the task did not finish";
    }

    // Declared before the harness, which keeps a reference to it.
    VirtualTime time;
    PostTaskHarness harness{time};
    LogCapture logs;
};

// Follows a dictation along the whole road: the word-count trigger selects the "long_cleanup"
// route, the engine answers after 2.5 seconds, the text is injected and the cycle ends once. The
// 2500 ms appear twice in the record, under the engine's source and under the finalizer's stage,
// since the engine is the only thing that takes time here.
TEST_F(PostTranscriptionTaskTest, CleanupRoadDeliversTheModelTextRecordsItAndEndsTheCycleOnce)
{
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")), 2500ms);
    PostTranscriptionTaskRequest request = harness.request();
    request.cleanupTrigger = DictationCleanupTrigger::wordCount;
    run(request);

    ASSERT_EQ(harness.injections.size(), 1u);
    const auto& injection = harness.injections.front();
    EXPECT_EQ(injection.text, kPostTaskModelText);
    EXPECT_EQ(injection.injectionMode, PloxenTextInjectionMode::append);
    EXPECT_EQ(injection.externalDeliveryPolicy, ExternalDeliveryPolicy::terminalResultRequired);
    EXPECT_TRUE(injection.setOffFromTextBeforeCursor) << "a dictation's words are set off from the text before them";
    EXPECT_EQ(injection.historyEntryId, harness.historyID);
    // The delivery must run bound to this cycle, because the ending is applied to whichever cycle
    // is bound at that moment.
    EXPECT_EQ(harness.deliveryCycles.front(), harness.cycle.rawValue());

    EXPECT_EQ(harness.endings, std::vector<DictationCycleOutcome>{DictationCycleOutcome::delivered()});
    EXPECT_EQ(harness.routes, QStringList{QStringLiteral("long_cleanup")});
    const DictationProcessingExecutionRequest& execution = harness.service->requests.front();
    EXPECT_EQ(execution.processingRequest.rawTranscript, kPostTaskRaw);
    EXPECT_EQ(execution.cleanupTrigger, DictationCleanupTrigger::wordCount);
    EXPECT_TRUE(execution.isPlainDictation);

    const DictationProcessingRecord& record = harness.record();
    EXPECT_EQ(record.stageDurationsMs.value(QStringLiteral("post_processing:long_llm")), 2500);
    EXPECT_EQ(record.stageDurationsMs.value(DictationCompletionFinalizer::kPostProcessingStageName), 2500);
    EXPECT_EQ(record.deliveryResult, TextDeliveryResult::pastedUnverified);
    EXPECT_TRUE(harness.journal.contains(QStringLiteral("history-text(%1)").arg(kPostTaskModelText)));
    EXPECT_TRUE(harness.journal.contains(QStringLiteral("telemetry-completed")));
}

// The check line names the settings as they are: the level chosen and whether a minimum is
// enforced, which plain dictation leaves without effect.
TEST_F(PostTranscriptionTaskTest, TheCheckLineNamesTheLevelAndTheMinimumSetting)
{
    for (const bool enforced : {false, true}) {
        SCOPED_TRACE(enforced ? "minimum enforced" : "no minimum");
        VirtualTime localTime;
        // Each round has a harness and a clock of its own, while the log capture belongs to the
        // fixture and keeps both rounds' lines. The enforcedMin value in the expected text tells
        // them apart.
        PostTaskHarness local{localTime};
        local.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
        PostTranscriptionTaskRequest request = local.request();
        request.polishLevel = PolishLevel::light;
        request.effectivePolishLevel = PolishLevel::light;
        request.enforceMinimumPolishLevel = enforced;
        auto running = local.task().run(request);
        localTime.advance(60s);
        ASSERT_TRUE(running.isReady());
        EXPECT_TRUE(logs.contains(QStringLiteral("Polish check PASSED - level: light, enforcedMin=%1, formatIntent: false, effective: light")
                                      .arg(enforced ? QStringLiteral("true") : QStringLiteral("false"))))
            << logs.texts().join(QLatin1Char('\n')).toStdString();
    }
}

// The clean-up's trace names the model whose answer was delivered, on the device or in the
// cloud, and no other; where no model's answer was kept (a time-out), it names none, whatever the
// entry was stored with.
TEST_F(PostTranscriptionTaskTest, TheCleanupsTraceNamesTheModelWhoseAnswerWasDelivered)
{
    const struct {
        const char* name;
        QString mode;
        std::optional<TextModelRun> model;
        // The expected trace: the on-device model, the cloud model and the source that is named
        // when no model wrote the text. Each row fills one of the three.
        std::optional<QString> local, cloud, source;
    } cases[] = {
        {"the cloud clean-up", QStringLiteral("short_cloud_llm"), TextModelRun{QStringLiteral("llama-3.3-70b-versatile"), false},
         std::nullopt, QStringLiteral("llama-3.3-70b-versatile"), std::nullopt},
        {"the on-device model", QStringLiteral("long_llm"), TextModelRun{QStringLiteral("tuskel-trained/Kettrin"), true},
         QStringLiteral("tuskel-trained/Kettrin"), std::nullopt, std::nullopt},
        {"a timed-out clean-up", QStringLiteral("short_cloud_timeout"), std::nullopt, std::nullopt, std::nullopt,
         DictationProcessingTrace::kWrittenByRules},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime localTime;
        PostTaskHarness local{localTime};
        local.script(postTaskModelAnswer(kPostTaskModelText, c.mode, std::nullopt, c.model));
        DictationProcessingTrace stored;
        // The entry starts out with both models named, as the settings would store them. That
        // makes the check a real one: the name that does not apply has to be removed, not merely
        // left unset.
        stored.selectedLocalModelID = QStringLiteral("selected-local-model");
        stored.cloudModelID = QStringLiteral("preset-cloud-model");
        local.records[local.historyID] = DictationProcessingRecord::make({.backend = QStringLiteral("cloud"), .trace = stored});
        PostTranscriptionTaskRequest request = local.request();
        request.cleanupTrigger = DictationCleanupTrigger::wordCount;
        PostTranscriptionTask task = local.task();
        auto running = task.run(request);
        localTime.advance(60s);
        ASSERT_TRUE(running.isReady());
        ASSERT_EQ(local.injections.size(), 1u);
        ASSERT_TRUE(local.record().trace);
        EXPECT_EQ(local.record().trace->selectedLocalModelID, c.local);
        EXPECT_EQ(local.record().trace->cloudModelID, c.cloud);
        EXPECT_EQ(local.record().trace->textSource, c.source);
    }
}

// "I changed my mind. Final decision: green." after an earlier "The colour is blue.": the earlier
// turn is rewritten in place, never appended again; a replacement that did not happen pastes nothing
// and says why.
struct PostTaskLaterDecisionCase {
    const char* name;
    ExactTextReplacementResult result;
    // What the history record keeps as the delivery result once the replacement has been tried.
    std::optional<TextDeliveryResult> recorded;
    QStringList shown;  // toasts and the turn kept for the next decision
    DictationCycleOutcome ending;
};

void PrintTo(const PostTaskLaterDecisionCase& c, std::ostream* os) { *os << c.name; }

class PostTranscriptionLaterDecisionTest : public PostTranscriptionTaskTest,
                                           public ::testing::WithParamInterface<PostTaskLaterDecisionCase> {};

TEST_P(PostTranscriptionLaterDecisionTest, TheEarlierTurnsAreReplacedInPlaceOrNothingIsPasted)
{
    // The request carries the earlier sentence and its replacement as a pair. The clean-up still
    // runs and is told the replacement text, but the text it answers is not injected: what reaches
    // the other application is "The colour is green.", put where "The colour is blue." stood.
    const PostTaskLaterDecisionCase& c = GetParam();
    harness.replacementResult = c.result;
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("short_cloud_llm")));
    PostTranscriptionTaskRequest request = harness.request();
    request.isThoughtAwareSmartDictation = true;
    request.recentExternalDictationContext = RecentExternalDictationContext{};
    request.laterDecisionReplacement = std::pair(QStringLiteral("The colour is blue."), QStringLiteral("The colour is green."));
    run(request);

    EXPECT_TRUE(harness.injections.empty()) << "nothing is appended";
    EXPECT_TRUE(harness.journal.contains(QStringLiteral("replace(The colour is blue. -> The colour is green.)")));
    EXPECT_EQ(harness.record().deliveryResult, c.recorded);
    EXPECT_EQ(harness.journal.filter(QRegularExpression(QStringLiteral("^(toast|recent-turn)"))), c.shown);
    EXPECT_EQ(harness.endings, std::vector<DictationCycleOutcome>{c.ending});
    EXPECT_EQ(harness.service->requests.front().laterDecisionReplacementText, QStringLiteral("The colour is green."));
}

// Only a verified replacement keeps the new turn for a later decision. An unverified one still
// counts as delivered, but warns the user and keeps no turn. In the last two rows the text was not
// changed: the record says blocked, the cycle ends as unsuccessful, and the toast gives the
// reason.
INSTANTIATE_TEST_SUITE_P(
    Results, PostTranscriptionLaterDecisionTest,
    ::testing::Values(
        PostTaskLaterDecisionCase{"verified", ExactTextReplacementResult::success, TextDeliveryResult::pastedVerified,
                                  {QStringLiteral("recent-turn(The colour is green.)")}, DictationCycleOutcome::delivered()},
        PostTaskLaterDecisionCase{"unverified", ExactTextReplacementResult::appliedUnverified, TextDeliveryResult::pastedUnverified,
                                  {QStringLiteral("toast(Decision applied. Check the selection before typing.)")},
                                  DictationCycleOutcome::delivered()},
        PostTaskLaterDecisionCase{"selection_unverified", ExactTextReplacementResult::selectionStateUnverified,
                                  TextDeliveryResult::blocked, {QStringLiteral("toast(Text unchanged. Check the active selection before typing.)")},
                                  DictationCycleOutcome::completedWithoutInjection(false)},
        PostTaskLaterDecisionCase{"target_gone", ExactTextReplacementResult::targetUnavailable, TextDeliveryResult::blocked,
                                  {QStringLiteral("toast(Couldn’t safely separate context. Nothing was pasted.)")},
                                  DictationCycleOutcome::completedWithoutInjection(false)}),
    [](const auto& info) { return std::string(info.param.name); });

struct PostTaskDeliveryCase {
    const char* name;
    TextDeliveryDisposition disposition;
    // Empty for a pending paste: the task has finished by then, and its cycle is still open.
    std::vector<DictationCycleOutcome> endings;  // right after the task; a pending paste ends it later
    std::optional<TextDeliveryResult> recorded;
    QString recentBookkeeping;  // with a recent external dictation context; empty: none
};

void PrintTo(const PostTaskDeliveryCase& c, std::ostream* os) { *os << c.name; }

class PostTranscriptionDeliveryTest : public PostTranscriptionTaskTest,
                                      public ::testing::WithParamInterface<PostTaskDeliveryCase> {};

TEST_P(PostTranscriptionDeliveryTest, TheDispositionDecidesWhoEndsTheCycleAndWhatHistoryKeeps)
{
    const PostTaskDeliveryCase& c = GetParam();
    harness.disposition = c.disposition;
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("short_cloud_llm")));
    PostTranscriptionTaskRequest request = harness.request();
    // Without this context there is no recent dictation to keep or forget, so the bookkeeping that
    // the rows compare would not be reached.
    request.recentExternalDictationContext = RecentExternalDictationContext{};
    run(request);

    EXPECT_EQ(harness.endings, c.endings);
    EXPECT_EQ(harness.record().deliveryResult, c.recorded);
    // The filter matches the recent-turn, recent-verify and recent-reset lines alike, so the
    // comparison also shows that no second kind of bookkeeping was done.
    const QStringList recent = harness.journal.filter(QStringLiteral("recent-"));
    EXPECT_EQ(recent, c.recentBookkeeping.isEmpty() ? QStringList{} : QStringList{c.recentBookkeeping});
    EXPECT_TRUE(harness.journal.contains(QStringLiteral("complete(%1,en)").arg(toString(c.disposition))));
}

// Text that went into another application is verified and remembered, while the application's own
// input and the panel clear what was remembered. A pending paste does neither and records no
// result, since nobody knows yet how it will end.
INSTANTIATE_TEST_SUITE_P(
    Dispositions, PostTranscriptionDeliveryTest,
    ::testing::Values(
        PostTaskDeliveryCase{"own_input", TextDeliveryDisposition::injectedIntoPloxenInput, {DictationCycleOutcome::delivered()},
                             TextDeliveryResult::insertedIntoPloxen, QStringLiteral("recent-reset")},
        PostTaskDeliveryCase{"external", TextDeliveryDisposition::injectedIntoExternalApp, {DictationCycleOutcome::delivered()},
                             TextDeliveryResult::pastedUnverified,
                             QStringLiteral("recent-verify(%1)").arg(kPostTaskModelText)},
        PostTaskDeliveryCase{"pending", TextDeliveryDisposition::externalDeliveryPending, {}, std::nullopt, {}},
        PostTaskDeliveryCase{"panel", TextDeliveryDisposition::fallbackToPanel,
                             {DictationCycleOutcome::completedWithoutInjection(true)}, TextDeliveryResult::copiedForManualPaste,
                             QStringLiteral("recent-reset")}),
    [](const auto& info) { return std::string(info.param.name); });

// The performance line's polish figure is the clean-up alone: 2.5 s of model, then 0.3 s of
// replacing the earlier turn that belong to the whole task only.
TEST_F(PostTranscriptionTaskTest, PerformanceLineSeparatesThePolishFromTheWholeTask)
{
    harness.replacementResult = ExactTextReplacementResult::success;
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("short_cloud_llm")), 2500ms);
    PostTranscriptionTaskRequest request = harness.request();
    request.result.latencyMs = 640;
    request.recentExternalDictationContext = RecentExternalDictationContext{};
    request.laterDecisionReplacement = std::pair(QStringLiteral("The colour is blue."), QStringLiteral("The colour is green."));
    run(request);
    const QStringList lines = logs.texts().filter(QStringLiteral("Post-processing completed in"));
    // One line only, so that the figures below cannot come from another run.
    ASSERT_EQ(lines.size(), 1);
    const QRegularExpressionMatch figures = QRegularExpression(
        QStringLiteral("^⚡ \\[Performance\\] Post-processing completed in (\\d+)ms \\(Transcription: 640ms \\+ Polish: 2500ms\\)$")).match(lines.front());
    ASSERT_TRUE(figures.hasMatch()) << lines.front().toStdString();
    // The engine takes 2500 ms and the replacement 300 ms, 2800 in all. The bound of 2799 leaves
    // one millisecond of slack.
    EXPECT_GE(figures.captured(1).toInt(), 2799) << "the whole task includes the replacement";
}

// "What was the name of our designer from Berlin?" in a thought-aware dictation: the clean-up is
// given the one name the user's own records affirm; other dictations never read the records, and a
// cycle replaced while they are read is not cleaned up at all.
TEST_F(PostTranscriptionTaskTest, AForgottenNameIsRecalledFromTheUsersOwnRecords)
{
    const QString question = QStringLiteral("What was the name of our designer from Berlin?");
    // The record states the name together with the description that the question gives, which is
    // what lets the name be resolved.
    const AssistantKnowledgeRecord affirming{.sourceType = AssistantKnowledgeSourceType::note,
                                             .snippet = QStringLiteral("Mara Voss is our designer from Berlin."),
                                             .sourceDomain = AssistantKnowledgeDomain::local};
    const struct {
        const char* name;
        bool thoughtAware;
        bool replacedMeanwhile;
        QStringList asked;
        // An empty list and no list mean different things: the clean-up ran without any name to go
        // by, or it did not run at all.
        std::optional<QStringList> candidates;  // none: the clean-up never ran
    } cases[] = {
        {"thought_aware_recalls", true, false, {QStringLiteral("name-evidence(this-entry)")}, QStringList{QStringLiteral("Mara Voss")}},
        {"plain_dictation_does_not_ask", false, false, {}, QStringList{}},
        {"replaced_cycle_stops", true, true, {QStringLiteral("name-evidence(this-entry)")}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PostTaskHarness h(time);
        h.script(postTaskModelAnswer(question, QStringLiteral("short_cloud_llm")), 1s);
        h.nameEvidence = {affirming};
        PostTranscriptionTaskRequest request = h.request();
        request.text = question;
        request.processingRequest.rawTranscript = question;
        // The dictionary holds two names, but the records speak for just one. "Jon Ek" must not
        // turn up among the candidates merely because the dictionary knows it.
        request.processingRequest.polishRequest.dictionary =
            QMap<QString, QString>{{QStringLiteral("mara voss"), QStringLiteral("Mara Voss")}, {QStringLiteral("jon ek"), QStringLiteral("Jon Ek")}};
        request.isThoughtAwareSmartDictation = c.thoughtAware;
        PostTranscriptionTask task = h.task();
        auto running = task.run(request);
        // The records take 200 ms to read, so at 100 ms the task is in the middle of reading them.
        // A cycle replaced now has to be noticed before the engine is asked.
        time.advance(100ms);
        if (c.replacedMeanwhile)
            h.cycles.begin(DictationCycleID());
        time.advance(60s);
        EXPECT_TRUE(running.isReady());

        EXPECT_EQ(h.journal.filter(QStringLiteral("name-evidence")), c.asked);
        if (!c.candidates) {
            EXPECT_TRUE(h.service->requests.empty());
            EXPECT_TRUE(h.injections.empty());
            continue;
        }
        ASSERT_EQ(h.service->requests.size(), 1u);
        EXPECT_EQ(h.service->requests.front().polishRequest.groundedNameCandidates, *c.candidates);
    }
    // The capture spans the three rounds, and the count is one: the plain dictation did not read
    // the records, and the replaced cycle stopped before a name was resolved.
    EXPECT_EQ(logs.count({QStringLiteral("groundedNameEvidence records=1 resolved=1")}), 1);
}

// A plain dictation is not lost when the engine fails. The rules' own text is delivered and
// stored, the cycle ends as delivered, and the engine's error code is kept with a prefix:
// "model_timeout" becomes "polish_error_model_timeout". The text is checked to be neither empty
// nor the model's.
TEST_F(PostTranscriptionTaskTest, ModelFailureDeliversTheDeterministicTextAndRecordsWhy)
{
    harness.script(failure(DictationProcessingError::engine(QStringLiteral("model_timeout"))), 8s);
    run(harness.request());

    ASSERT_EQ(harness.injections.size(), 1u);
    const QString delivered = harness.injections.front().text;
    EXPECT_FALSE(delivered.isEmpty());
    EXPECT_NE(delivered, kPostTaskModelText);
    EXPECT_EQ(harness.endings, std::vector<DictationCycleOutcome>{DictationCycleOutcome::delivered()});
    EXPECT_TRUE(harness.record().fallbackReasons.contains(QStringLiteral("polish_error_model_timeout")));
    EXPECT_TRUE(harness.journal.contains(QStringLiteral("history-text(%1)").arg(delivered)));
}

TEST_F(PostTranscriptionTaskTest, LateResultOfAnEndedOrReplacedCycleIsDropped)
{
    struct Case {
        const char* name;
        // How the cycle is lost while the engine works: by being ended, or by a newer one taking
        // its place.
        std::function<void(PostTaskHarness&)> meanwhile;
    };
    const Case cases[] = {
        {"watchdog_ended_it",
         [](PostTaskHarness& h) { h.finish(DictationCycleOutcome::failed(QStringLiteral("processing_watchdog")), h.cycle); }},
        {"newer_cycle_began", [](PostTaskHarness& h) { h.cycles.begin(DictationCycleID()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostTaskHarness h(time);
        h.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")), 30s);
        PostTranscriptionTask task = h.task();
        auto running = task.run(h.request());
        // Ten seconds into an answer that takes thirty, so the change comes while the task waits
        // and the result arrives for a cycle that is no longer its own.
        time.advance(10s);
        c.meanwhile(h);
        // Remembered because the first case has already added an ending, the watchdog's. The task
        // must not add another in either case.
        const auto endingsBefore = h.endings;
        time.advance(60s);

        EXPECT_TRUE(running.isReady());
        EXPECT_TRUE(h.injections.empty());
        EXPECT_EQ(h.endings, endingsBefore);
        EXPECT_TRUE(h.records.empty());
        EXPECT_TRUE(h.journal.filter(QRegularExpression(QStringLiteral("^(history-text|complete\\(|recent-|telemetry)"))).isEmpty())
            << h.journal.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(logs.contains(QStringLiteral("Post-transcription result dropped reason=stale")));
}

// The cancel comes one second into a clean-up of five. The cycle is still this task's own, so the
// task ends it as cancelled with a reason. Compare a request cancelled before the start, where the
// task leaves the cycle open.
TEST_F(PostTranscriptionTaskTest, CancelledTaskDeliversNothingAndEndsItsCycleAsCancelled)
{
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")), 5s);
    const PostTranscriptionTaskRequest request = harness.request();
    // The request is const and the task works on its own copy, yet the cancel reaches it: copies
    // of a token share one state.
    run(request, 1s, [&] { request.token.cancel(); });

    EXPECT_TRUE(harness.injections.empty());
    EXPECT_EQ(harness.endings,
              std::vector<DictationCycleOutcome>{DictationCycleOutcome::cancelled(QStringLiteral("post_processing_cancelled"))});
}

// The branch order over scripted operations: what the routing found decides which branch takes
// the transcript, in a fixed order, and what is left reaches the pre-polish gate.
struct PostTaskBranchCase {
    const char* name;
    std::function<void(PostTranscriptionTaskRequest&)> setUp;
    QStringList journal;  // branch and time-command steps, in order
    bool cleanedUp;       // the clean-up engine ran
    // None when the task is expected to leave the cycle open.
    std::optional<DictationCycleOutcome> ending;
    std::optional<ActionResult> saveAnswer = std::nullopt;  // what a save of the selection answers
};

void PrintTo(const PostTaskBranchCase& c, std::ostream* os) { *os << c.name; }

class PostTranscriptionBranchTest : public PostTranscriptionTaskTest, public ::testing::WithParamInterface<PostTaskBranchCase> {};

TEST_P(PostTranscriptionBranchTest, TheFirstBranchThatAppliesTakesTheTranscript)
{
    const PostTaskBranchCase& c = GetParam();
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    PostTranscriptionTaskRequest request = harness.request();
    c.setUp(request);
    // Only a row that needs another answer changes it; otherwise the harness keeps its successful
    // save.
    if (c.saveAnswer)
        harness.actionResult = *c.saveAnswer;
    run(request);

    // Deliveries, statuses and history lines are left out, so a row lists just the steps that show
    // which branch acted and in what order.
    const QStringList steps = harness.journal.filter(QRegularExpression(
        QStringLiteral("^(branch|time-command|present-time-command|reactivate|capture-selection|sleep|save-|present-capture)")));
    EXPECT_EQ(steps, c.journal);
    EXPECT_EQ(!harness.service->requests.empty(), c.cleanedUp);
    // An absent ending is compared as such, which keeps a cycle left open distinct from one that
    // ended unsuccessfully.
    EXPECT_EQ(harness.endings.empty() ? std::nullopt : std::optional(harness.endings.front()), c.ending);
}

// How the cycle ends when a branch applies but nothing takes the transcript: the user's command
// was not carried out, so it is no success, and the words are not pasted as dictation instead.
const DictationCycleOutcome kUnavailableEnding = DictationCycleOutcome::completedWithoutInjection(false);

INSTANTIATE_TEST_SUITE_P(
    Order, PostTranscriptionBranchTest,
    ::testing::Values(
        PostTaskBranchCase{"follow_up_before_research",
                           [](PostTranscriptionTaskRequest& r) {
                               // Both flags are set and only the follow-up is handed over, so the
                               // order of the two checks decides.
                               r.routing.hasResearchFollowUpIntent = true;
                               r.routing.hasResearchIntent = true;
                           },
                           {QStringLiteral("branch(research_follow_up)")}, false, kUnavailableEnding},
        PostTaskBranchCase{"research_before_time_commands",
                           [](PostTranscriptionTaskRequest& r) {
                               // The countdown must not start: research takes the transcript, and
                               // the missing time-command line in the expected steps shows it.
                               r.routing.hasResearchIntent = true;
                               r.routing.countdownIntent = CountdownTimerIntent{60};
                           },
                           {QStringLiteral("branch(research)")}, false, kUnavailableEnding},
        PostTaskBranchCase{"countdown_then_gate_skips_clean_up",
                           [](PostTranscriptionTaskRequest& r) {
                               // The countdown is carried out and shown, and the message branch is
                               // then passed over although its flag is set. The gate skips
                               // clean-up, and the cycle ends as a success without injection.
                               r.routing.hasCountdownIntent = true;
                               r.routing.countdownIntent = CountdownTimerIntent{120};
                               r.routing.hasMessageIntent = true;
                           },
                           {QStringLiteral("time-command(countdown)"), QStringLiteral("present-time-command")}, false,
                           DictationCycleOutcome::completedWithoutInjection(true)},
        PostTaskBranchCase{"transform_of_the_selection",
                           [](PostTranscriptionTaskRequest& r) {
                               // A spoken wish to translate goes to the transform branch and not
                               // to clean-up. Transforms are not bound in this suite, so the
                               // branch line stands for the hand-over.
                               ComposedTextCommandIntent translate;
                               translate.wantsTranslate = true;
                               r.routing.composedTextCommand = translate;
                               r.routing.hasTranslateIntent = true;
                           },
                           {QStringLiteral("branch(text_transform)")}, false, kUnavailableEnding},
        PostTaskBranchCase{"saved_selection_skips_the_composing_branches",
                           [](PostTranscriptionTaskRequest& r) {
                               // The selection is already in the request, so the other application
                               // is neither brought back nor read again. The successful save uses
                               // up the command, and the message flag has no effect.
                               r.text = QStringLiteral("save this as a note");
                               r.routing.selectionCaptureDirective = SelectionCaptureDirective::note;
                               r.routing.hasMessageIntent = true;
                               r.capturedSelection = QStringLiteral("Buy oat milk");
                           },
                           {QStringLiteral("save-selection(note,Buy oat milk)"), QStringLiteral("present-capture(success,Buy oat milk)")},
                           false, DictationCycleOutcome::completedWithoutInjection(true)},
        PostTaskBranchCase{"a_failed_save_still_lets_the_message_branch_run",
                           [](PostTranscriptionTaskRequest& r) {
                               // The same request with a save that fails: the failure is shown and
                               // the message branch still gets its turn. The ending is that
                               // branch's unsuccessful one.
                               r.text = QStringLiteral("save this as a note");
                               r.routing.selectionCaptureDirective = SelectionCaptureDirective::note;
                               r.routing.hasMessageIntent = true;
                               r.capturedSelection = QStringLiteral("Buy oat milk");
                           },
                           {QStringLiteral("save-selection(note,Buy oat milk)"), QStringLiteral("present-capture(failed,Buy oat milk)"),
                            QStringLiteral("branch(message)")},
                           false, kUnavailableEnding, ActionResult::failure(QStringLiteral("I couldn't save the selection."))},
        PostTaskBranchCase{"reminder_looks_for_the_selection_but_saves_nothing",
                           [](PostTranscriptionTaskRequest& r) {
                               // The reminder is carried out first. The directive then has the
                               // selection looked for three times with pauses of 90 ms between,
                               // and each read finds nothing because captures is empty. Nothing is
                               // saved, not even the screen, and the cycle keeps the reminder's
                               // success.
                               r.routing.selectionCaptureDirective = SelectionCaptureDirective::todo;
                               r.routing.hasReminderIntent = true;
                               r.routing.reminderIntent = ReminderIntent{QStringLiteral("call Bob"), Date{}, std::nullopt};
                           },
                           {QStringLiteral("time-command(reminder)"), QStringLiteral("present-time-command"), QStringLiteral("reactivate"),
                            QStringLiteral("capture-selection"), QStringLiteral("sleep(90)"), QStringLiteral("capture-selection"),
                            QStringLiteral("sleep(90)"), QStringLiteral("capture-selection")},
                           false, DictationCycleOutcome::completedWithoutInjection(true)},
        PostTaskBranchCase{"prompt_enhancement", [](PostTranscriptionTaskRequest& r) { r.routing.hasPromptEnhanceIntent = true; },
                           {QStringLiteral("branch(prompt_enhance)")}, false, kUnavailableEnding},
        PostTaskBranchCase{"message", [](PostTranscriptionTaskRequest& r) { r.routing.hasMessageIntent = true; },
                           {QStringLiteral("branch(message)")}, false, kUnavailableEnding},
        PostTaskBranchCase{"plain_dictation_is_cleaned_up", [](PostTranscriptionTaskRequest&) {}, {}, true,
                           DictationCycleOutcome::delivered()},
        PostTaskBranchCase{"polish_off_skips_clean_up",
                           [](PostTranscriptionTaskRequest& r) { r.effectivePolishLevel = PolishLevel::off; }, {}, false,
                           DictationCycleOutcome::completedWithoutInjection(true)},
        PostTaskBranchCase{"a_trigger_keeps_clean_up_open",
                           [](PostTranscriptionTaskRequest& r) {
                               // Polishing is off, as in the row above, but an active trigger
                               // outweighs the level, so the engine runs and its text is
                               // delivered.
                               r.effectivePolishLevel = PolishLevel::off;
                               r.hasActiveCleanupTrigger = true;
                           },
                           {}, true, DictationCycleOutcome::delivered()},
        PostTaskBranchCase{"empty_transcript_skips_clean_up",
                           [](PostTranscriptionTaskRequest& r) {
                               // Here the trigger is active and still does not help: with no words
                               // there is nothing to clean up.
                               r.text.clear();
                               r.hasActiveCleanupTrigger = true;
                           },
                           {}, false, DictationCycleOutcome::completedWithoutInjection(true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostTranscriptionTaskTest, TheTransformOfTheSelectionRunsToItsEndAndNothingElseFollows)
{
    // Set before task() is called, which binds the transform operation only when it finds this
    // flag.
    harness.transforms = true;
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    PostTranscriptionTaskRequest request = harness.request();
    ComposedTextCommandIntent translate;
    translate.wantsTranslate = true;
    request.routing.composedTextCommand = translate;
    request.routing.hasTranslateIntent = true;
    // A second intent that would apply on its own. It shows that the task returns after the
    // transform instead of going on to the composing branches.
    request.routing.hasMessageIntent = true;
    run(request);
    EXPECT_EQ(harness.journal.filter(QRegularExpression(QStringLiteral("^(branch|transform|compose)"))),
              (QStringList{QStringLiteral("transform(") + request.text + QLatin1Char(')'), QStringLiteral("transform-done")}));
    // The transform ends the dictation itself: no clean-up, no unavailable ending, no finalising.
    EXPECT_TRUE(harness.service->requests.empty());
    // The transform in the harness does not touch the cycle, so an ending found here would have
    // come from the task.
    EXPECT_TRUE(harness.endings.empty());
    EXPECT_EQ(logs.count({QStringLiteral("unbound: ")}), 0);
}

// The transform's history trace names what wrote the text it showed, and only that; a transform
// that showed nothing leaves the trace as the dictation stored it.
TEST_F(PostTranscriptionTaskTest, ATransformsTraceNamesWhatWroteTheTextItShowed)
{
    const struct {
        const char* name;
        std::optional<TextAuthor> author;
        std::optional<QString> local, cloud, source;
    } cases[] = {
        {"a cloud model", TextAuthor::byModel({QStringLiteral("openai/gpt-oss-20b"), false}), std::nullopt, QStringLiteral("openai/gpt-oss-20b"),
         std::nullopt},
        {"the on-device model", TextAuthor::byModel({QStringLiteral("qwen3.5-2b"), true}), QStringLiteral("qwen3.5-2b"), std::nullopt,
         std::nullopt},
        {"the backend's screen analysis", TextAuthor::bySource(DictationProcessingTrace::kAnsweredByWebService), std::nullopt, std::nullopt,
         DictationProcessingTrace::kAnsweredByWebService},
        {"nothing shown", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime localTime;
        PostTaskHarness local{localTime};
        local.transforms = true;
        // The author is read after the transform's second of work and becomes the only thing from
        // which the trace can learn a name.
        local.transformAuthor = c.author;
        DictationProcessingTrace trace;
        // The stored trace names a level but no model, so a model found afterwards must have come
        // from the transform.
        trace.polishLevel = QStringLiteral("medium");
        local.records[local.historyID] = DictationProcessingRecord::make({.backend = QStringLiteral("cloud"), .trace = trace});
        PostTranscriptionTaskRequest request = local.request();
        request.mode = DictationJobInputMode::aiCommand;
        ComposedTextCommandIntent translate;
        translate.wantsTranslate = true;
        request.routing.composedTextCommand = translate;
        request.routing.hasTranslateIntent = true;
        PostTranscriptionTask task = local.task();
        auto running = task.run(request);
        localTime.advance(60s);
        ASSERT_TRUE(running.isReady());
        ASSERT_TRUE(local.journal.contains(QStringLiteral("transform-done")));
        ASSERT_TRUE(local.record().trace);
        EXPECT_EQ(local.record().trace->selectedLocalModelID, c.local);
        EXPECT_EQ(local.record().trace->cloudModelID, c.cloud);
        EXPECT_EQ(local.record().trace->textSource, c.source);
    }
}

// The composing branches over a scripted enhancer and composer: what each answer shows, where
// the text goes, and that it is finalised without clean-up; a failure or a missing source never
// shows a success, and a cycle that ended meanwhile gets nothing.
struct PostTaskComposingCase {
    const char* name;
    std::function<void(PostTranscriptionTaskRequest&, PostTaskHarness&)> setUp;
    // A status that is missing here is as telling as one that is present: the list is compared
    // whole and in order.
    QStringList shown;  // statuses, toasts, hints, panels, deliveries, memory and history, in order
    std::optional<PloxenTextInjectionMode> injected;
    std::optional<DictationCycleOutcome> ending;
    // When set, another cycle begins 700 ms into the run, before the enhancer or the composer has
    // answered.
    bool replacedMeanwhile = false;
};

void PrintTo(const PostTaskComposingCase& c, std::ostream* os) { *os << c.name; }

class PostTranscriptionComposingTest : public PostTranscriptionTaskTest, public ::testing::WithParamInterface<PostTaskComposingCase> {};

TEST_P(PostTranscriptionComposingTest, TheComposedTextIsDeliveredAndFinalisedOrTheUserIsToldWhyNot)
{
    const PostTaskComposingCase& c = GetParam();
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    PostTranscriptionTaskRequest request = harness.request();
    // Given before setUp, so a row could still change it. The enhancer's journal line shows that
    // this selection, not the spoken command, is what it works on.
    request.capturedSelection = QStringLiteral("make a todo app");
    c.setUp(request, harness);
    // At 700 ms the enhancer still has 300 ms to go, and the composer is past its second status
    // but has no text yet.
    run(request, 700ms, [&] {
        if (c.replacedMeanwhile)
            harness.cycles.begin(DictationCycleID());
    });

    EXPECT_EQ(harness.journal.filter(QRegularExpression(
                  QStringLiteral("^(enhance|present|compose|status|toast|hint|panel|complete|delivery-sources|memory|history-text|branch)"))),
              c.shown);
    EXPECT_EQ(harness.injections.empty() ? std::nullopt : std::optional(harness.injections.front().injectionMode), c.injected);
    if (!harness.injections.empty()) {
        // Composed text may be long and was not spoken word for word, so it goes only into a
        // target confirmed as editable.
        EXPECT_TRUE(harness.injections.front().requireConfirmedEditableTarget);
        EXPECT_EQ(harness.injections.front().historyEntryId, harness.historyID);
    }
    EXPECT_EQ(harness.endings.empty() ? std::nullopt : std::optional(harness.endings.front()), c.ending);
    EXPECT_TRUE(harness.service->requests.empty()) << "a composed text is never cleaned up";
}

// A successful enhancement. Its two callbacks are left empty, because the harness fills them in on
// the copy it hands out.
const PostTranscriptionTask::PromptEnhancement kEnhanced{PostTranscriptionTask::PromptEnhancement::Kind::enhanced,
                                                         QStringLiteral("Build a to-do app with tags and due dates."), QString(),
                                                         QStringLiteral("cloud"), QStringLiteral("groq"), QStringLiteral("llama"),
                                                         QStringLiteral("managed"), QStringLiteral("Prompt"), QStringLiteral("prompt-enhance"),
                                                         QStringLiteral("prompt-enhance-panel-fallback"), {}, {}};
// The enhancer had nothing to work on. It carries no text to deliver, only the sentence that goes
// into history.
const PostTranscriptionTask::PromptEnhancement kNoSource{PostTranscriptionTask::PromptEnhancement::Kind::missingSource, QString(),
                                                         QStringLiteral("Prompt enhance requested but no source text was available."),
                                                         {}, {}, {}, {}, {}, {}, {}, {}, {}};
// A complete message without gaps in its live data; rows that need gaps set the flag on a copy.
const ComposerAnswer kComposed{true, QStringLiteral("Hi Sam, the meeting moves to Thursday at ten."), false, {}, {}};

INSTANTIATE_TEST_SUITE_P(
    Answers, PostTranscriptionComposingTest,
    ::testing::Values(
        PostTaskComposingCase{"enhanced_prompt_replaces_the_selection",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // The enhanced text replaces the selection it was made from. The
                                  // memory line lists its metadata by key, as QMap sorts them,
                                  // which is why "cloud/llama/groq/managed" differs from the order
                                  // of the fields in kEnhanced.
                                  r.routing.hasPromptEnhanceIntent = true;
                                  h.enhancement = kEnhanced;
                              },
                              {QStringLiteral("enhance(make a todo app)"), QStringLiteral("status(Enhancing prompt...,prompt_enhance,command)"),
                               QStringLiteral("present"), QStringLiteral("complete(injected_external_app,Prompt)"),
                               QStringLiteral("delivery-sources(prompt-enhance,prompt-enhance-panel-fallback,fallback,copy)"),
                               QStringLiteral("memory(prompt_enhance,Prompt enhanced,%1,cloud/llama/groq/managed)").arg(kEnhanced.text),
                               QStringLiteral("history-text(%1)").arg(kEnhanced.text)},
                              PloxenTextInjectionMode::replaceSelection, DictationCycleOutcome::delivered()},
        PostTaskComposingCase{"the_notch_keeps_the_enhancing_status",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // Two switches act here. With the notch owning the status, the
                                  // enhancing line is not shown again. With transcripts not kept,
                                  // both the memory line and the history line are gone, while the
                                  // delivery itself stays the same.
                                  r.routing.hasPromptEnhanceIntent = true;
                                  r.notchOwnsResearchStatus = true;
                                  r.allowsTranscriptPersistence = false;
                                  h.enhancement = kEnhanced;
                              },
                              {QStringLiteral("enhance(make a todo app)"), QStringLiteral("present"),
                               QStringLiteral("complete(injected_external_app,Prompt)"),
                               QStringLiteral("delivery-sources(prompt-enhance,prompt-enhance-panel-fallback,fallback,copy)")},
                              PloxenTextInjectionMode::replaceSelection, DictationCycleOutcome::delivered()},
        PostTaskComposingCase{"no_prompt_to_enhance_is_explained",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // Without a source nothing is delivered. The user sees why,
                                  // history gets the explanation, and the second presentation has
                                  // to wait until that explanation is stored.
                                  r.routing.hasPromptEnhanceIntent = true;
                                  h.enhancement = kNoSource;
                              },
                              {QStringLiteral("enhance(make a todo app)"), QStringLiteral("status(Enhancing prompt...,prompt_enhance,command)"),
                               QStringLiteral("present"), QStringLiteral("history-text(Prompt enhance requested but no source text was available.)"),
                               QStringLiteral("present-after-history")},
                              std::nullopt, DictationCycleOutcome::completedWithoutInjection(false)},
        PostTaskComposingCase{"a_transcript_not_kept_is_not_rewritten",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // The same answer without permission to keep transcripts: the
                                  // history line falls away and both presentations remain, so the
                                  // user is still told.
                                  r.routing.hasPromptEnhanceIntent = true;
                                  r.allowsTranscriptPersistence = false;
                                  h.enhancement = kNoSource;
                              },
                              {QStringLiteral("enhance(make a todo app)"), QStringLiteral("status(Enhancing prompt...,prompt_enhance,command)"),
                               QStringLiteral("present"), QStringLiteral("present-after-history")},
                              std::nullopt, DictationCycleOutcome::completedWithoutInjection(false)},
        PostTaskComposingCase{"enhancer_failure_shows_no_success",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // A default enhancement is a failure. It is presented, so the
                                  // user learns of it, but history keeps the words, no later
                                  // presentation follows and the cycle ends as unsuccessful.
                                  r.routing.hasPromptEnhanceIntent = true;
                                  h.enhancement = PostTranscriptionTask::PromptEnhancement{};
                              },
                              {QStringLiteral("enhance(make a todo app)"), QStringLiteral("status(Enhancing prompt...,prompt_enhance,command)"),
                               QStringLiteral("present")},
                              std::nullopt, DictationCycleOutcome::completedWithoutInjection(false)},
        PostTaskComposingCase{"message_goes_into_the_focused_field",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // The message is appended at the cursor rather than put in place
                                  // of the selection. If the paste falls back to a panel, it is
                                  // not copied as well: the last field of the delivery line is
                                  // "-", where an enhanced prompt has "copy".
                                  r.routing.hasMessageIntent = true;
                                  r.routing.messageRecipient = QStringLiteral("Sam");
                                  h.composed = kComposed;
                              },
                              {QStringLiteral("compose(Sam,en)"), QStringLiteral("status(Gathering details...,email_gathering,dictation)"),
                               QStringLiteral("status(Writing email...,email_writing,dictation)"),
                               QStringLiteral("status(Finalizing email...,email_finalizing,dictation)"),
                               QStringLiteral("complete(injected_external_app,Email)"),
                               QStringLiteral("delivery-sources(message-composer,message-composer-panel,fallback,-)"),
                               QStringLiteral("history-text(%1)").arg(kComposed.text)},
                              PloxenTextInjectionMode::append, DictationCycleOutcome::delivered()},
        PostTaskComposingCase{"message_without_automatic_insertion_is_a_panel",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // With automatic insertion off there is no injection at all: the
                                  // text goes straight to a panel under its own source name. The
                                  // warning about unresolved live data follows the panel, so the
                                  // user sees the text first, and the cycle still ends as a
                                  // success.
                                  r.routing.hasMessageIntent = true;
                                  r.mode = DictationJobInputMode::aiCommand;
                                  r.autoInject = false;
                                  ComposerAnswer withGaps = kComposed;
                                  withGaps.hasEnrichmentFailures = true;
                                  h.composed = withGaps;
                              },
                              {QStringLiteral("compose(-,en)"), QStringLiteral("status(Gathering details...,email_gathering,command)"),
                               QStringLiteral("status(Writing email...,email_writing,command)"),
                               QStringLiteral("status(Finalizing email...,email_finalizing,command)"),
                               QStringLiteral("panel(%1,Email,message-composer-panel-direct)").arg(kComposed.text),
                               QStringLiteral("toast(Some live data could not be resolved)"), QStringLiteral("history-text(%1)").arg(kComposed.text)},
                              std::nullopt, DictationCycleOutcome::completedWithoutInjection(true)},
        PostTaskComposingCase{"composer_failure_pastes_nothing_and_shows_no_success",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // The composer's statuses have been shown by the time it fails.
                                  // After the toast there must be no finalizing status, no panel
                                  // and no history line.
                                  r.routing.hasMessageIntent = true;
                                  h.composed = ComposerAnswer{false, {}, false, QStringLiteral("Couldn't draft email"),
                                                                                      QStringLiteral("timeout")};
                              },
                              {QStringLiteral("compose(-,en)"), QStringLiteral("status(Gathering details...,email_gathering,dictation)"),
                               QStringLiteral("status(Writing email...,email_writing,dictation)"), QStringLiteral("toast(Couldn't draft email)")},
                              std::nullopt, DictationCycleOutcome::completedWithoutInjection(false)},
        PostTaskComposingCase{"a_cycle_replaced_while_composing_gets_nothing",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // Both early statuses appear within the first 700 ms. The
                                  // finished message then belongs to a cycle that has been
                                  // replaced, so it is neither shown nor stored, and no ending is
                                  // applied.
                                  r.routing.hasMessageIntent = true;
                                  h.composed = kComposed;
                              },
                              {QStringLiteral("compose(-,en)"), QStringLiteral("status(Gathering details...,email_gathering,dictation)"),
                               QStringLiteral("status(Writing email...,email_writing,dictation)")},
                              std::nullopt, std::nullopt, true},
        PostTaskComposingCase{"a_cycle_replaced_while_enhancing_shows_nothing_of_it",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // The enhancer would answer with a failure, and not even that
                                  // may be presented, because another cycle is on screen by then.
                                  r.routing.hasPromptEnhanceIntent = true;
                                  h.enhancement = PostTranscriptionTask::PromptEnhancement{};
                              },
                              {QStringLiteral("enhance(make a todo app)"), QStringLiteral("status(Enhancing prompt...,prompt_enhance,command)")},
                              std::nullopt, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A composed text's history trace names what wrote it, as its branch says: the model of the
// enhancer's rung or the template, the composer's model or its deterministic draft; a branch that
// composed nothing names nothing.
TEST_F(PostTranscriptionTaskTest, AComposedTextsTraceNamesWhatWroteIt)
{
    const TextAuthor cloud = TextAuthor::byModel({QStringLiteral("openai/gpt-oss-120b"), false});
    const TextAuthor onDevice = TextAuthor::byModel({QStringLiteral("qwen3.5-2b"), true});
    const TextAuthor rules = TextAuthor::bySource(DictationProcessingTrace::kWrittenByRules);
    // Copies the constant and changes the author alone, so the rows differ only in who wrote the
    // prompt.
    const auto enhanced = [](std::optional<TextAuthor> author) {
        PostTranscriptionTask::PromptEnhancement enhancement = kEnhanced;
        enhancement.author = author;
        return enhancement;
    };
    // A failed message can be given an author too. The last row does so with the cloud model, to
    // show that an author counts only when a text was in fact composed.
    const auto composed = [](bool done, std::optional<TextAuthor> author) {
        ComposerAnswer message = done ? kComposed
                                                              : ComposerAnswer{false, {}, false,
                                                                                                       QStringLiteral("Couldn't draft email"),
                                                                                                       QStringLiteral("timeout")};
        message.author = author;
        return message;
    };
    const struct {
        const char* name;
        std::optional<PostTranscriptionTask::PromptEnhancement> enhancement;
        std::optional<ComposerAnswer> message;
        std::optional<QString> local, cloudModel, source;
    } cases[] = {
        {"a prompt enhanced in the cloud", enhanced(cloud), std::nullopt, std::nullopt, QStringLiteral("openai/gpt-oss-120b"), std::nullopt},
        {"a prompt enhanced on the device", enhanced(onDevice), std::nullopt, QStringLiteral("qwen3.5-2b"), std::nullopt, std::nullopt},
        {"a prompt from the template", enhanced(rules), std::nullopt, std::nullopt, std::nullopt, DictationProcessingTrace::kWrittenByRules},
        {"a message the model wrote", std::nullopt, composed(true, cloud), std::nullopt, QStringLiteral("openai/gpt-oss-120b"), std::nullopt},
        {"the deterministic draft", std::nullopt, composed(true, rules), std::nullopt, std::nullopt, DictationProcessingTrace::kWrittenByRules},
        {"no message composed", std::nullopt, composed(false, cloud), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime localTime;
        PostTaskHarness local{localTime};
        local.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
        local.enhancement = c.enhancement;
        local.composed = c.message;
        // Only the level is stored beforehand, so a model or a source found later was written by
        // the branch under test.
        DictationProcessingTrace trace;
        trace.polishLevel = QStringLiteral("medium");
        local.records[local.historyID] = DictationProcessingRecord::make({.backend = QStringLiteral("cloud"), .trace = trace});
        PostTranscriptionTaskRequest request = local.request();
        request.capturedSelection = QStringLiteral("make a todo app");
        // A row fills either the enhancement or the message, and the matching intent follows from
        // it. The operation and the intent are therefore set together.
        request.routing.hasPromptEnhanceIntent = c.enhancement.has_value();
        request.routing.hasMessageIntent = c.message.has_value();
        PostTranscriptionTask task = local.task();
        auto running = task.run(request);
        localTime.advance(60s);
        ASSERT_TRUE(running.isReady());
        ASSERT_TRUE(local.record().trace);
        EXPECT_EQ(local.record().trace->selectedLocalModelID, c.local);
        EXPECT_EQ(local.record().trace->cloudModelID, c.cloudModel);
        EXPECT_EQ(local.record().trace->textSource, c.source);
    }
}

// --- What is made of the selected text ---------------------------------------------------------

const QString kSelectedParagraph = QStringLiteral("Costs went up everywhere this year. The report has the numbers.");

// A research follow-up on the selection ("summarize this", "add research to this"), with the
// focused field taking text: whether its presentation replaces the selection.
bool followUpReplacesTheSelection(ResearchFollowUpAction action, bool instantRewrites)
{
    // Takes the follow-up through both of its stages, the coordinator's outcome and the effects
    // assembled from it, and reports whether the first effect replaces the selection.
    VirtualTime time;
    using Summary = Result<ResearchSummaryDocument, ResearchError>;
    const ResearchSummaryDocument written{QStringLiteral("Summary"), QStringLiteral("# Costs\n- They rose."), 1, std::nullopt, std::nullopt};
    ResearchFollowUpCoordinator::Operations ops;
    // The session holds no earlier results and a fresh capture finds nothing, so the selected text
    // in the request is the only material to work with.
    ops.sessionSnapshot = [] { return ResearchSessionSnapshot{}; };
    ops.resultAtIndex = [](int) -> std::optional<PaperResult> { return std::nullopt; };
    ops.captureSelection = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    ops.summarize = [written](QString, QList<PaperResult>) -> ResearchTask<ResearchSummaryDocument> { co_return Summary(written); };
    ops.summarizeSelection = [written](QString, std::optional<QString>) -> ResearchTask<ResearchSummaryDocument> { co_return Summary(written); };
    ops.search = [](ResearchIntent, int) -> ResearchTask<QList<PaperResult>> { co_return Result<QList<PaperResult>, ResearchError>(QList<PaperResult>{}); };
    ops.buildHowToGuide = [](QString, QList<PaperResult>) -> QCoro::Task<HowToGuide> { co_return HowToGuide{}; };
    ops.resultSummary = [](const PaperResult&) { return QString(); };
    ops.researchNotes = [](const QString&, const QList<PaperResult>&) { return QString(); };
    ResearchFollowUpCoordinatorRequest request;
    request.intent = ResearchFollowUpIntent{action};
    request.selectedText = kSelectedParagraph;
    // Automatic insertion is on in each run, so when the selection is not replaced, it is the
    // instant-rewrite setting that prevented it.
    request.autoInject = true;
    request.instantSelectedTextRewriteEnabled = instantRewrites;
    request.hasResearchCloudAccess = true;
    const ResearchFollowUpCoordinator coordinator(std::move(ops));
    const ResearchFollowUpOutcome outcome =
        finishOn(time, coordinator.execute(request, {}, [] { return QStringLiteral("Research needs cloud access."); }));
    // The coordinator's wish is passed on to the assembly, and the answer below is read from the
    // assembled effects. An outcome without output asks for nothing.
    const bool asksToReplace = outcome.output && outcome.output->shouldReplaceSelection;
    const ResearchPresentationAssemblyResult assembly = ResearchPresentationAssembly::followUp(outcome, asksToReplace);
    return !assembly.effects.isEmpty() && assembly.effects.front().kind == ResearchPresentationEffect::Kind::replaceSelection;
}

// A spoken transform of the selection of a kind, the host proposing to type the result in.
bool transformReplacesTheSelection(TextTransformKind kind, bool instantRewrites)
{
    // Stops at the resolution of the command, which already fixes where the result will go; no
    // transform is run.
    TextTransformCommand::ResolutionInput input;
    input.kind = kind;
    input.selectionSnapshot = CapturedTextSnapshot(kSelectedParagraph, QStringLiteral("Zenity"), QStringLiteral("Zenity"),
                                                   CapturedTextPath::selection, CapturedTextMethod::accessibilitySelection, false);
    // The host proposes typing the result in each time. A different target in the pending
    // transform was therefore chosen by resolve(), on account of the setting below.
    input.proposedDeliveryTarget = TextCommandDeliveryTarget::inject;
    input.instantSelectedTextRewriteEnabled = instantRewrites;
    const std::optional<PendingTextTransform> pending = TextTransformCommand::resolve(input);
    return pending && pending->deliveryTarget == TextCommandDeliveryTarget::inject;
}

// The selected prompt enhanced by the post-transcription task: whether the task types it in.
bool promptEnhancementReplacesTheSelection(bool instantRewrites)
{
    // Runs the complete task on a harness of its own and looks at where the enhanced prompt ended
    // up, rather than at a decision in between.
    VirtualTime time;
    PostTaskHarness harness(time);
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    harness.enhancement = PostTranscriptionTask::PromptEnhancement{PostTranscriptionTask::PromptEnhancement::Kind::enhanced,
                                                                   QStringLiteral("Summarise the cost report for the board."), QString(),
                                                                   QStringLiteral("cloud"), QStringLiteral("groq"), QStringLiteral("llama"),
                                                                   QStringLiteral("managed"), QStringLiteral("Prompt"), QStringLiteral("prompt-enhance"),
                                                                   QStringLiteral("prompt-enhance-panel-fallback"), {}, {}, true};
    PostTranscriptionTaskRequest request = harness.request();
    request.capturedSelection = kSelectedParagraph;
    request.routing.hasPromptEnhanceIntent = true;
    request.instantSelectedTextRewriteEnabled = instantRewrites;
    PostTranscriptionTask task = harness.task();
    auto running = task.run(request);
    time.advance(60s);
    EXPECT_TRUE(running.isReady()) << "the task did not finish";
    // This source name belongs to a prompt shown directly. It differs from the panel that a failed
    // paste falls back to.
    const bool shown = harness.journal.contains(QStringLiteral("panel(Summarise the cost report for the board.,Prompt,prompt-enhance-panel-direct)"));
    // Exactly one of the two has to be true. The check also fails when the prompt was neither
    // typed in nor shown, which would lose it.
    EXPECT_NE(shown, !harness.injections.empty()) << "the enhanced prompt is typed in or shown, never both";
    return !harness.injections.empty();
}

// Every road that makes something of the selected text and would type it where the selection
// stands: the user's text is replaced only with instant rewrites on, and otherwise the result is
// shown for them to take.
TEST(PostTranscriptionSelectedText, WhatIsMadeOfTheSelectionTakesItsPlaceOnlyWithInstantRewritesOn)
{
    // Each road is a function from the instant-rewrite setting to whether the selection gets
    // replaced. A new command that would type over the selection belongs in this list, so that it
    // is held to the same rule.
    const std::vector<std::pair<const char*, std::function<bool(bool)>>> roads = {
        {"summarize_this", [](bool on) { return followUpReplacesTheSelection(ResearchFollowUpAction::summarizeSelection(), on); }},
        {"add_research_to_this", [](bool on) { return followUpReplacesTheSelection(ResearchFollowUpAction::augmentSelectionWithResearch(), on); }},
        {"translate_this", [](bool on) { return transformReplacesTheSelection(TextTransformKind::translate, on); }},
        {"fix_the_grammar", [](bool on) { return transformReplacesTheSelection(TextTransformKind::grammarCorrect, on); }},
        {"make_this_formal", [](bool on) { return transformReplacesTheSelection(TextTransformKind::rewrite, on); }},
        {"give_me_a_summary_of_this", [](bool on) { return transformReplacesTheSelection(TextTransformKind::summarize, on); }},
        {"analyze_this", [](bool on) { return transformReplacesTheSelection(TextTransformKind::analyze, on); }},
        {"write_an_email_about_this", [](bool on) { return transformReplacesTheSelection(TextTransformKind::email, on); }},
        {"write_a_post_from_this", [](bool on) { return transformReplacesTheSelection(TextTransformKind::generate, on); }},
        {"enhance_this_prompt", [](bool on) { return promptEnhancementReplacesTheSelection(on); }},
    };
    for (const auto& [road, replaces] : roads) {
        for (const bool instant : {false, true})
            EXPECT_EQ(replaces(instant), instant) << road << (instant ? " with instant rewrites on" : " with instant rewrites off");
    }
}

TEST_F(PostTranscriptionTaskTest, ATimeCommandIsFinalisedWithItsOwnTextAndNothingIsPasted)
{
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    PostTranscriptionTaskRequest request = harness.request();
    request.text = QStringLiteral("set a timer for two minutes");
    request.routing.hasCountdownIntent = true;
    request.routing.countdownIntent = CountdownTimerIntent{120};
    // The entry was stored with the models the settings selected; none of them ran.
    DictationProcessingTrace trace;
    // None of the models named here ran, so their names must be gone afterwards. The level is a
    // setting, not an author, and has to survive.
    trace.selectedLocalModelID = QStringLiteral("tuskel-trained/Kettrin");
    trace.cloudModelID = QStringLiteral("cloud-text-model");
    trace.polishLevel = QStringLiteral("medium");
    harness.records[harness.historyID] = DictationProcessingRecord::make({.backend = QStringLiteral("local"), .trace = trace});
    run(request);

    EXPECT_TRUE(harness.injections.empty());
    EXPECT_TRUE(harness.journal.contains(QStringLiteral("history-text(Timer 2:00)")));
    ASSERT_TRUE(harness.record().trace);
    EXPECT_EQ(harness.record().trace->selectedLocalModelID, std::nullopt);
    EXPECT_EQ(harness.record().trace->cloudModelID, std::nullopt);
    EXPECT_EQ(harness.record().trace->polishLevel, QStringLiteral("medium"));
    // The last status shows how far the task came: up to the gate before clean-up, and not beyond
    // it.
    EXPECT_EQ(harness.statuses.last(), QStringLiteral("dictation_pre_polish_reached"));
    // The level is medium and the text is not empty, so neither of them caused the skip: the time
    // command did. The count of 27 is the length of "set a timer for two minutes", which means the
    // gate reports the spoken words and not the final "Timer 2:00".
    EXPECT_TRUE(logs.contains(QStringLiteral("Polish SKIPPED - polishLevel=medium, rawText.isEmpty=false, rawText.count=27")));
}

// A time command the coordinator refuses (a reminder not set, a reminder or countdown that cannot be
// set as said) ends the dictation as a failure that says why, with that text in history and nothing
// pasted; one carried out ends it as a success.
TEST_F(PostTranscriptionTaskTest, ARefusedTimeCommandEndsTheDictationAsAFailureThatSaysWhy)
{
    TimeCommandCoordinator::Operations timers;  // the store refuses every reminder
    // The countdown is the one operation given here, so it can succeed while reminders have
    // nowhere to be stored.
    timers.startCountdown = [](double, const std::optional<QString>&) { return QStringLiteral("Countdown started: 01:00"); };
    const TimeCommandCoordinator coordinator(timers);
    // An hour ahead of the real clock, so that a refusal is due to the wording or to the store and
    // not to a time already past.
    const Date due = Date::fromDateTime(QDateTime::currentDateTimeUtc().addSecs(3600));
    const struct {
        const char* name;
        std::optional<CountdownTimerIntent> countdown;
        std::optional<ReminderIntent> reminder;
        // Only the beginning is compared, as the full sentence may go on after it.
        const char* finalStart;
        bool refused;
        // A refusal that was settled before any intent could be built, as with a reminder that
        // says nothing to be reminded of. Such a row has neither a countdown nor a reminder.
        std::optional<TimeCommandRefusal> unset = std::nullopt;
    } cases[] = {
        {"a repeat no reminder keeps", std::nullopt,
         ReminderIntent{QStringLiteral("stand up"), due, std::nullopt, std::nullopt, QStringLiteral("every weekday")},
         "Reminder not set: a reminder repeats every day or every week", true},
        {"a time that does not read", std::nullopt,
         ReminderIntent{QStringLiteral("book the dentist"), due, std::nullopt, QStringLiteral("next week")},
         "Reminder not set: I couldn't read the time", true},
        {"a reminder the store refuses", std::nullopt, ReminderIntent{QStringLiteral("stand up"), due},
         "Reminder not saved: it could not be stored.", true},
        {"a countdown", CountdownTimerIntent{60}, std::nullopt, "Countdown started: 01:00", false},
        {"a reminder with nothing to be reminded of", std::nullopt, std::nullopt, "Reminder not set: what should I remind you about?", true,
         TimeCommandRefusal{TimeCommandRefusal::Kind::reminderWithoutWording, QStringLiteral("tomorrow at 8")}},
        {"a countdown whose length does not read", std::nullopt, std::nullopt, "Timer not set: I couldn't read the length \u201Ca few minutes\u201D", true,
         TimeCommandRefusal{TimeCommandRefusal::Kind::countdownWithoutLength, QStringLiteral("a few minutes")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime localTime;
        PostTaskHarness local{localTime};
        local.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
        PostTranscriptionTaskRequest request = local.request();
        request.routing.countdownIntent = c.countdown;
        request.routing.reminderIntent = c.reminder;
        request.routing.hasReminderIntent = c.reminder.has_value();
        request.routing.timeCommandRefusal = c.unset;
        PostTranscriptionTask task = local.task();
        // Takes the harness's operations and swaps a single one, so the real coordinator words the
        // answers while the rest is still journalled. The changed set needs a new task, built
        // below.
        PostTranscriptionTask::Operations ops = task.operations();
        ops.executeTimeCommand = [&coordinator](std::optional<CountdownTimerIntent> countdown, std::optional<ReminderIntent> reminder,
                                                std::optional<TimerIntent> timer, std::optional<TimeCommandRefusal> refusal) {
            return coordinator.executeFirst(std::move(countdown), std::move(reminder), std::move(timer), std::move(refusal));
        };
        auto running = PostTranscriptionTask(ops).run(request);
        localTime.advance(60s);
        ASSERT_TRUE(running.isReady());

        const QStringList history = local.journal.filter(QStringLiteral("history-text("));
        ASSERT_EQ(history.size(), 1) << local.journal.join(" | ").toStdString();
        // Cuts the text out of its journal line: "history-text(" has 13 characters, and the
        // closing bracket is the last one.
        const QString finalText = history.first().mid(13).chopped(1);
        EXPECT_TRUE(finalText.startsWith(QString::fromUtf8(c.finalStart))) << finalText.toStdString();
        EXPECT_EQ(local.endings, std::vector<DictationCycleOutcome>{DictationCycleOutcome::completedWithoutInjection(!c.refused)});
        // The dictation is completed once. A refusal passes its final text as the message, so the
        // user reads the same sentence that history keeps; a success passes none.
        EXPECT_EQ(local.messages, std::vector<std::optional<QString>>{c.refused ? std::optional(finalText) : std::nullopt});
        EXPECT_TRUE(local.injections.empty());
    }
}

TEST_F(PostTranscriptionTaskTest, TheSkipRoadWritesNothingAfterACancelOrAnAccountSwitch)
{
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "account switched");
        PostTaskHarness h(time);
        h.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
        PostTranscriptionTaskRequest request = h.request();
        request.effectivePolishLevel = PolishLevel::off;
        PostTranscriptionTask task = h.task();
        // The time command runs, then the user cancels or switches account before the gate.
        request.routing.countdownIntent = CountdownTimerIntent{60};
        auto ops = task.operations();
        // A copy that shares its state with the request's token, so cancelling it cancels the
        // running task.
        const CancellationToken token = request.token;
        // The presentation is the last step before the gate, which makes it the moment to
        // interfere. The time command has already run by now, and still neither its text may reach
        // history nor may an ending be applied.
        ops.presentTimeCommand = [&](const TimeCommandPresentation&) {
            if (cancelled)
                token.cancel();
            else
                h.cycles.begin(DictationCycleID());
        };
        auto running = PostTranscriptionTask(ops).run(request);
        time.advance(60s);
        EXPECT_TRUE(running.isReady());
        EXPECT_TRUE(h.journal.filter(QStringLiteral("history-text")).isEmpty());
        EXPECT_TRUE(h.endings.empty());
    }
}

TEST_F(PostTranscriptionTaskTest, PlainDictationReportsItsSmartFormatPolicy)
{
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    PostTranscriptionTaskRequest request = harness.request();
    // Plain dictation does not follow this mode. The log has to say that the mode was overridden
    // with autoFormat.
    request.outputMode = OutputMode::rewrite;
    request.processingRequest.polishRequest.dictionaryMode = DictionaryMode::preserveAndNearMiss;
    ComposedTextCommandIntent wishes;
    // Wishes no transform takes: clean-up goes on and reports them.
    wishes.wantsHashtags = true;
    // With hashtags and a content draft wished for but no transform to carry them out, the text is
    // cleaned up as usual and the wishes are reported as suppressed.
    wishes.wantsContentDraft = true;
    request.routing.composedTextCommand = wishes;
    run(request);
    EXPECT_TRUE(logs.contains(QStringLiteral("Dictation smart-format policy overriding outputMode rewrite → autoFormat")));
    EXPECT_TRUE(logs.contains(QStringLiteral("dictionary=exact+nearMiss nearMiss=on smartFormatting=on")));
    EXPECT_TRUE(logs.contains(QStringLiteral("suppressedHigherLevelIntents=contentDraft,hashtags")));

    // A capture of its own is needed here: the fixture's log already holds the
    // "smartFormatting=on" line of the run above, and the check below expects none.
    test::LogCapture commandLogs;
    PostTaskHarness command(time);
    command.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    PostTranscriptionTaskRequest aiCommand = command.request();
    aiCommand.mode = DictationJobInputMode::aiCommand;
    auto running = command.task().run(aiCommand);
    time.advance(60s);
    EXPECT_TRUE(commandLogs.texts().filter(QStringLiteral("smartFormatting=on")).isEmpty()) << "only plain dictation reports it";
}

// The policy line says what the dictionary does: nothing is claimed kept when no dictionary
// applies.
TEST_F(PostTranscriptionTaskTest, ThePolicyLineNamesTheDictionaryModeInForce)
{
    const std::pair<DictionaryMode, const char*> cases[] = {
        {DictionaryMode::none, "dictionary=none nearMiss=off smartFormatting=on"},
        {DictionaryMode::preserveExactOnly, "dictionary=exact nearMiss=off smartFormatting=on"},
        {DictionaryMode::preserveAndNearMiss, "dictionary=exact+nearMiss nearMiss=on smartFormatting=on"},
    };
    for (const auto& [mode, line] : cases) {
        // A fresh capture for each mode, so that a line written in an earlier round cannot satisfy
        // the check.
        test::LogCapture modeLogs;
        PostTaskHarness h(time);
        h.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
        PostTranscriptionTaskRequest request = h.request();
        request.processingRequest.polishRequest.dictionaryMode = mode;
        auto running = h.task().run(request);
        time.advance(60s);
        // The near-miss flag follows the mode: it is on for preserveAndNearMiss and off for the
        // other two, whereas smart formatting stays on for all three.
        EXPECT_TRUE(modeLogs.contains(QStringLiteral("🛡️ [DICTATION_POLICY] ") + QString::fromLatin1(line))) << line;
    }
}

TEST_F(PostTranscriptionTaskTest, EntryMarksACancelledStartAndAMixedUtilityBlock)
{
    PostTranscriptionTaskRequest request = harness.request();
    // One flag from the routing and one from the request itself, to show that the mark draws on
    // both. The other entries have to read false.
    request.routing.hasTimerIntent = true;
    request.shouldPreferSmartStructuredDictation = true;
    EXPECT_EQ(PostTranscriptionTask::entryMark(request),
              QStringLiteral("dictation_polish_task_entered_research_false_followup_false_translate_false_grammar_false_prompt_false"
                             "_rephrase_false_selection_false_reminder_false_countdown_false_timer_true_message_false_coding_false"
                             "_thought_false_smart_true"));

    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    PostTranscriptionTaskRequest cancelled = harness.request();
    // Cancelled before the task starts, so it must leave at its first check without asking the
    // engine or ending the cycle.
    cancelled.token.cancel();
    run(cancelled);
    EXPECT_EQ(harness.statuses.last(), QStringLiteral("dictation_polish_task_cancelled"));
    EXPECT_TRUE(harness.endings.empty()) << "whoever cancelled owns the cycle's outcome";

    PostTaskHarness blocked(time);
    blocked.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    PostTranscriptionTaskRequest mixed = blocked.request();
    // A thought note mixed with a command is refused as a whole. The translation is not carried
    // out, the words are not cleaned up, a toast says that nothing was sent, and the cycle ends as
    // unsuccessful.
    mixed.shouldBlockMixedThoughtAwareUtility = true;
    mixed.routing.hasTranslateIntent = true;
    auto running = blocked.task().run(mixed);
    time.advance(10s);
    EXPECT_TRUE(blocked.statuses.last().startsWith(QStringLiteral("dictation_mixed_utility_blocked_translate_true_grammar_false")));
    EXPECT_TRUE(blocked.journal.contains(QStringLiteral("toast(Thought notes cannot be mixed with a command. Nothing was sent.)")));
    EXPECT_EQ(blocked.endings, std::vector<DictationCycleOutcome>{DictationCycleOutcome::completedWithoutInjection(false)});
    EXPECT_TRUE(blocked.service->requests.empty());
}

struct PostTaskUndeliveredCase {
    const char* name;
    // Off means that the text is stored but not injected.
    bool autoInject;
    bool thoughtAware;
    bool modelFails;
    DictationCycleOutcome ending;
    QString historyText;  // the finalizer's visible-text update; empty: none
};

void PrintTo(const PostTaskUndeliveredCase& c, std::ostream* os) { *os << c.name; }

class PostTranscriptionUndeliveredTest : public PostTranscriptionTaskTest,
                                         public ::testing::WithParamInterface<PostTaskUndeliveredCase> {};

TEST_P(PostTranscriptionUndeliveredTest, EndsWithoutInjectionExactlyOnce)
{
    const PostTaskUndeliveredCase& c = GetParam();
    // The failure is converted by name because the two arms of the conditional need a common type.
    harness.script(c.modelFails ? DictationProcessingAnswer(failure(DictationProcessingError::engine(QStringLiteral("offline"))))
                                : postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    PostTranscriptionTaskRequest request = harness.request();
    request.autoInject = c.autoInject;
    request.isThoughtAwareSmartDictation = c.thoughtAware;
    run(request);

    EXPECT_TRUE(harness.injections.empty());
    // Compared as a whole list, so a second ending fails the test as well as a wrong one.
    EXPECT_EQ(harness.endings, std::vector<DictationCycleOutcome>{c.ending});
    const QStringList historyTexts = harness.journal.filter(QStringLiteral("history-text("));
    EXPECT_EQ(historyTexts, c.historyText.isEmpty() ? QStringList{} : QStringList{QStringLiteral("history-text(%1)").arg(c.historyText)});
}

// With insertion off, a cleaned text still counts as a success and replaces the words in history.
// When the engine fails, these roads end as unsuccessful and leave history alone. The last row has
// insertion on: a thought-aware dictation does not fall back to the rules' text as a plain one
// does, so nothing is pasted.
INSTANTIATE_TEST_SUITE_P(
    Roads, PostTranscriptionUndeliveredTest,
    ::testing::Values(
        PostTaskUndeliveredCase{"auto_inject_off", false, false, false, DictationCycleOutcome::completedWithoutInjection(true),
                                kPostTaskModelText},
        PostTaskUndeliveredCase{"auto_inject_off_model_failed", false, false, true,
                                DictationCycleOutcome::completedWithoutInjection(false), {}},
        PostTaskUndeliveredCase{"thought_aware_model_failed", true, true, true,
                                DictationCycleOutcome::completedWithoutInjection(false), {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Saving the selection: which text is saved, when the previous application is brought back and
// the selection read again, and when the screen is saved instead.
CapturedTextSnapshot postTaskSelection(const char* text, bool ownWindow = false)
{
    // ownWindow marks a capture that came from the application's own window. Such text must not be
    // saved as the user's selection.
    return CapturedTextSnapshot(QString::fromUtf8(text), QStringLiteral("Editor"), QStringLiteral("org.example.editor"),
                                CapturedTextPath::selection, CapturedTextMethod::accessibilitySelection, ownWindow);
}

struct PostTaskSelectionCase {
    const char* name;
    std::function<void(PostTranscriptionTaskRequest&, PostTaskHarness&)> setUp;
    QStringList steps;
    DictationCycleOutcome ending;
};

void PrintTo(const PostTaskSelectionCase& c, std::ostream* os) { *os << c.name; }

class PostTranscriptionSelectionTest : public PostTranscriptionTaskTest,
                                       public ::testing::WithParamInterface<PostTaskSelectionCase> {};

TEST_P(PostTranscriptionSelectionTest, SavesTheSelectionItFindsOrTheScreen)
{
    const PostTaskSelectionCase& c = GetParam();
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    PostTranscriptionTaskRequest request = harness.request();
    // The wording matters to the rows, since a captured text that merely repeats this command does
    // not count as a selection.
    request.text = QStringLiteral("save this as a note");
    request.routing.selectionCaptureDirective = SelectionCaptureDirective::note;
    c.setUp(request, harness);
    run(request);

    // The waits and the reads are compared along with the saves, so a row also fixes how many
    // attempts are made and when they stop.
    EXPECT_EQ(harness.journal.filter(QRegularExpression(QStringLiteral("^(reactivate|capture-selection|sleep|save-|screen-|present-capture)"))),
              c.steps);
    EXPECT_TRUE(harness.service->requests.empty()) << "a save is never cleaned up";
    EXPECT_TRUE(harness.injections.empty()) << "nothing is pasted";
    EXPECT_EQ(harness.endings, std::vector<DictationCycleOutcome>{c.ending});
}

// In the first row the selection arrives as " Buy oat milk\n" and is saved and shown as "Buy oat
// milk". It was captured at the key press, so no further read is needed.
INSTANTIATE_TEST_SUITE_P(
    Selections, PostTranscriptionSelectionTest,
    ::testing::Values(
        PostTaskSelectionCase{"selection_at_the_key_press",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness&) { r.capturedSelectionSnapshot = postTaskSelection(" Buy oat milk\n"); },
                              {QStringLiteral("save-selection(note,Buy oat milk)"), QStringLiteral("present-capture(success,Buy oat milk)")},
                              DictationCycleOutcome::completedWithoutInjection(true)},
        PostTaskSelectionCase{"own_window_text_is_never_saved_and_the_second_read_finds_it",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // The text of the application's own window is passed over. The
                                  // previous application is brought back, the first read finds
                                  // nothing, and the second, 90 ms later, finds the text. A third
                                  // read is not made.
                                  r.capturedSelectionSnapshot = postTaskSelection("Ploxen settings: polish level medium", true);
                                  h.captures = {std::nullopt, postTaskSelection("Quarterly numbers")};
                              },
                              {QStringLiteral("reactivate"), QStringLiteral("capture-selection"), QStringLiteral("sleep(90)"),
                               QStringLiteral("capture-selection"), QStringLiteral("save-selection(note,Quarterly numbers)"),
                               QStringLiteral("present-capture(success,Quarterly numbers)")},
                              DictationCycleOutcome::completedWithoutInjection(true)},
        PostTaskSelectionCase{"an_empty_read_ends_the_retries_and_the_cycles_selection_is_taken",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // A read that returns only spaces is different from one that
                                  // returns nothing: it ends the retries at once, without a pause.
                                  // The task then takes the selection that the cycle holds now.
                                  r.capturedSelectionSnapshot = postTaskSelection("Ploxen history", true);
                                  h.currentSelection = postTaskSelection("Draft agenda");
                                  h.captures = {postTaskSelection("   ")};
                              },
                              {QStringLiteral("reactivate"), QStringLiteral("capture-selection"),
                               QStringLiteral("save-selection(note,Draft agenda)"), QStringLiteral("present-capture(success,Draft agenda)")},
                              DictationCycleOutcome::completedWithoutInjection(true)},
        PostTaskSelectionCase{"an_echo_of_the_command_is_no_selection_so_the_screen_is_saved",
                              [](PostTranscriptionTaskRequest& r, PostTaskHarness& h) {
                                  // This differs from the spoken "save this as a note" only in its
                                  // capital and its full stop, and so counts as an echo. After
                                  // three empty reads the screen is saved instead, with a preview
                                  // taken first in the language of the dictation.
                                  r.capturedSelection = QStringLiteral("Save this as a note.");
                                  h.screenPreview = QStringLiteral("Weekly report");
                                  h.screenResult = ActionResult::success(QStringLiteral("Saved to Notes"));
                              },
                              {QStringLiteral("reactivate"), QStringLiteral("capture-selection"), QStringLiteral("sleep(90)"),
                               QStringLiteral("capture-selection"), QStringLiteral("sleep(90)"), QStringLiteral("capture-selection"),
                               QStringLiteral("screen-preview(en)"), QStringLiteral("save-screen(note)"),
                               QStringLiteral("present-capture(success,Weekly report)")},
                              DictationCycleOutcome::completedWithoutInjection(true)},
        PostTaskSelectionCase{"an_unreadable_screen_is_shown_and_ends_unsuccessful",
                              [](PostTranscriptionTaskRequest&, PostTaskHarness&) {},
                              {QStringLiteral("reactivate"), QStringLiteral("capture-selection"), QStringLiteral("sleep(90)"),
                               QStringLiteral("capture-selection"), QStringLiteral("sleep(90)"), QStringLiteral("capture-selection"),
                               QStringLiteral("screen-preview(en)"), QStringLiteral("save-screen(note)"),
                               QStringLiteral("present-capture(unavailable,-)")},
                              DictationCycleOutcome::completedWithoutInjection(false)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostTranscriptionTaskTest, AFailedSaveIsShownAndTheCommandIsNeverPastedAsDictation)
{
    // The engine is scripted with the command itself. If the task went on to clean-up after the
    // failed save, this sentence would be pasted into the user's text.
    harness.script(postTaskModelAnswer(QStringLiteral("Save this as a to-do."), QStringLiteral("long_llm")));
    harness.actionResult = ActionResult::failure(QStringLiteral("I couldn't save the selection."));
    PostTranscriptionTaskRequest request = harness.request();
    request.text = QStringLiteral("save this as a to-do");
    // A high level would normally lead to clean-up, so an idle engine below is due to the save
    // command and not to the setting.
    request.effectivePolishLevel = PolishLevel::heavy;
    request.routing.selectionCaptureDirective = SelectionCaptureDirective::todo;
    request.capturedSelection = QStringLiteral("Call the plumber");
    run(request);

    EXPECT_TRUE(harness.journal.contains(QStringLiteral("present-capture(failed,Call the plumber)")));
    EXPECT_TRUE(harness.service->requests.empty());
    EXPECT_TRUE(harness.injections.empty());
    EXPECT_EQ(harness.endings, std::vector<DictationCycleOutcome>{DictationCycleOutcome::completedWithoutInjection(false)});
}

TEST_F(PostTranscriptionTaskTest, NothingIsSavedWhenTheUserCancelsOrSwitchesAccountWhileTheSelectionIsReadAgain)
{
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "account switched");
        PostTaskHarness h(time);
        h.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
        // The second read would find a text. What keeps it from being saved is the check that
        // follows the pause, and nothing else.
        h.captures = {std::nullopt, postTaskSelection("Quarterly numbers")};
        PostTranscriptionTaskRequest request = h.request();
        request.text = QStringLiteral("save this as a note");
        request.routing.selectionCaptureDirective = SelectionCaptureDirective::note;
        PostTranscriptionTask task = h.task();
        auto running = task.run(request);
        // Bringing the application back takes 200 ms and the first read follows at once, so at 250
        // ms the task is 50 ms into its pause of 90.
        time.advance(250ms);  // brought back, first read done, waiting to read again
        if (cancelled)
            request.token.cancel();
        else
            h.cycles.begin(DictationCycleID());
        time.advance(60s);
        EXPECT_TRUE(running.isReady());
        EXPECT_TRUE(h.journal.filter(QRegularExpression(QStringLiteral("^(save-|present-capture|history-text)"))).isEmpty())
            << h.journal.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(h.endings.empty());
    }
}

// --- Research ------------------------------------------------------------------------------------

namespace {

struct ResearchSessionCase {
    const char* name;
    bool research;
    // A follow-up to earlier research, which may be set together with research itself. In that
    // case there is still one session.
    bool followUp;
    DictationJobInputMode mode;
    QStringList journal;
};

void PrintTo(const ResearchSessionCase& c, std::ostream* os) { *os << c.name; }

class PostTranscriptionResearchSessionTest : public PostTranscriptionTaskTest, public ::testing::WithParamInterface<ResearchSessionCase> {};

TEST_P(PostTranscriptionResearchSessionTest, OneSessionIsOpenedBeforeTheResearchAndEndedWhenTheTaskEnds)
{
    const ResearchSessionCase& c = GetParam();
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    // Binds the research and session operations; without it the task would hand the transcript to
    // runBranch and open no session.
    harness.research = true;
    harness.researchHandOver = PostTranscriptionTask::ResearchHandOver{QStringLiteral("Answer: sleep"), true, false};
    PostTranscriptionTaskRequest request = harness.request();
    request.routing.hasResearchIntent = c.research;
    request.routing.hasResearchFollowUpIntent = c.followUp;
    request.mode = c.mode;
    run(request);

    // The session has to be opened first, since the research call is given its id, and closed
    // last.
    EXPECT_EQ(harness.journal.filter(QRegularExpression(QStringLiteral("^(session|research)"))), c.journal);
}

// Two rules show in the rows. An AI command opens the session in the pill, and the other two modes
// open it in the notch. A follow-up forces the end of the session, also when research is set with
// it, while research alone lets a session that still presents stay.
INSTANTIATE_TEST_SUITE_P(
    Sessions, PostTranscriptionResearchSessionTest,
    ::testing::Values(
        ResearchSessionCase{"research_leaves_a_presenting_session", true, false, DictationJobInputMode::aiCommand,
                            {QStringLiteral("session-begin(pill)"), QStringLiteral("research(session)"), QStringLiteral("session-finish(-)")}},
        ResearchSessionCase{"follow_up_forces_the_end", false, true, DictationJobInputMode::dictation,
                            {QStringLiteral("session-begin(notch)"), QStringLiteral("research(session)"), QStringLiteral("session-finish(force)")}},
        ResearchSessionCase{"both_force_the_end", true, true, DictationJobInputMode::agentCommand,
                            {QStringLiteral("session-begin(notch)"), QStringLiteral("research(session)"), QStringLiteral("session-finish(force)")}},
        ResearchSessionCase{"no_research_no_session", false, false, DictationJobInputMode::aiCommand, {}}),
    [](const ::testing::TestParamInfo<ResearchSessionCase>& info) { return std::string(info.param.name); });

TEST_F(PostTranscriptionTaskTest, ResearchHandsItsTextToTheSkipRoadAndNoTimeCommandOrMessageRunsAfterIt)
{
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    harness.research = true;
    // Set so that the composer is bound. The absence of a compose line then shows that the branch
    // was passed over, not that there was nobody to call.
    harness.composed = ComposerAnswer{true, QStringLiteral("Hi")};
    // The first flag says that the research took the transcript. The countdown and the message are
    // skipped because of it; with the flag false, a countdown does run afterwards.
    harness.researchHandOver = PostTranscriptionTask::ResearchHandOver{QStringLiteral("Answer: sleep"), true, false};
    PostTranscriptionTaskRequest request = harness.request();
    request.routing.hasResearchIntent = true;
    request.routing.hasMessageIntent = true;
    request.routing.hasCountdownIntent = true;
    request.routing.countdownIntent = CountdownTimerIntent{60};
    run(request);

    EXPECT_FALSE(harness.journal.contains(QStringLiteral("time-command(countdown)")));
    EXPECT_FALSE(harness.journal.join(QLatin1Char(' ')).contains(QStringLiteral("compose(")));
    EXPECT_TRUE(harness.service->requests.empty());
    // The text handed back replaces the spoken words in history, even though it went through no
    // clean-up.
    EXPECT_TRUE(harness.journal.contains(QStringLiteral("history-text(Answer: sleep)")));
    EXPECT_EQ(harness.endings, std::vector<DictationCycleOutcome>{DictationCycleOutcome::completedWithoutInjection(true)});
}

// Results the summary workspace took end the dictation within the research itself: the entry
// still gets the research's text, and the task completes nothing a second time; a task cancelled
// meanwhile keeps nothing.
TEST_F(PostTranscriptionTaskTest, ResearchThatEndedTheDictationByItsPresentationStillKeepsItsTextInHistory)
{
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled meanwhile" : "as shown");
        VirtualTime localTime;
        PostTaskHarness local{localTime};
        local.research = true;
        local.researchHandOver =
            PostTranscriptionTask::ResearchHandOver{QStringLiteral("Research (Web): heat pumps (2 results)"), true, true, false, false, std::nullopt, true};
        PostTranscriptionTaskRequest request = local.request();
        request.mode = DictationJobInputMode::aiCommand;
        request.routing.hasResearchIntent = true;
        // The workspace took the brief while the research ran: its presentation ended the dictation.
        PostTranscriptionTask task = local.task();
        auto running = task.run(request);
        // Half a second in, the research still has another half to run, so the ending below comes
        // from within it.
        localTime.advance(500ms);
        // Asserted because the rest of the test rests on it: the cycle must have been open until
        // now and must be closed when the research returns.
        ASSERT_TRUE(local.finish(DictationCycleOutcome::completedWithoutInjection(true), local.cycle));
        if (cancelled)
            request.token.cancel();
        localTime.advance(60s);
        ASSERT_TRUE(running.isReady());
        EXPECT_EQ(local.journal.contains(QStringLiteral("history-text(Research (Web): heat pumps (2 results))")), !cancelled)
            << local.journal.join(QLatin1Char(' ')).toStdString();
        // The one ending is the one applied above, so the task has added none.
        EXPECT_EQ(local.endings.size(), 1u);
    }
}

// A research answer that no model wrote (the clock, a sum, a quote) leaves a trace that names no
// model; one a model wrote keeps the models the settings chose.
TEST_F(PostTranscriptionTaskTest, AResearchAnswerNoModelWroteNamesNoModelInItsTrace)
{
    for (const bool withoutModel : {true, false}) {
        SCOPED_TRACE(withoutModel ? "without a model" : "by a model");
        VirtualTime localTime;
        PostTaskHarness local{localTime};
        local.research = true;
        // The fourth field is the one under test: it says that no model took part in the answer.
        local.researchHandOver = PostTranscriptionTask::ResearchHandOver{QStringLiteral("Answer: current time in Tokyo"), true, false, withoutModel};
        DictationProcessingTrace trace;
        // Both names come from the settings. They have to disappear when no model wrote the answer
        // and to stay when the hand-over merely leaves its author open.
        trace.selectedLocalModelID = QStringLiteral("tuskel-trained/Kettrin");
        trace.cloudModelID = QStringLiteral("cloud-text-model");
        trace.polishLevel = QStringLiteral("medium");
        local.records[local.historyID] = DictationProcessingRecord::make({.backend = QStringLiteral("cloud"), .trace = trace});
        PostTranscriptionTaskRequest request = local.request();
        request.mode = DictationJobInputMode::aiCommand;
        request.routing.hasResearchIntent = true;
        PostTranscriptionTask task = local.task();
        auto running = task.run(request);
        localTime.advance(60s);
        ASSERT_TRUE(running.isReady());

        EXPECT_TRUE(local.journal.contains(QStringLiteral("history-text(Answer: current time in Tokyo)")));
        ASSERT_TRUE(local.record().trace);
        EXPECT_EQ(local.record().trace->selectedLocalModelID, withoutModel ? std::nullopt : trace.selectedLocalModelID);
        EXPECT_EQ(local.record().trace->cloudModelID, withoutModel ? std::nullopt : trace.cloudModelID);
        EXPECT_EQ(local.record().trace->polishLevel, QStringLiteral("medium"));
    }
}

// What research hands back names what wrote the answer: a summary's cloud model, the clock or a sum
// worked out on this computer, the weather read from its service.
TEST_F(PostTranscriptionTaskTest, AResearchAnswersTraceSaysWhatWroteIt)
{
    using HandOver = PostTranscriptionTask::ResearchHandOver;
    const QString model = QStringLiteral("llama-3.3-70b-versatile");
    // The hand-overs differ in who wrote the answer: a named model, this computer, or a web
    // service. The fifth field sets the weather apart from the clock; both came without a model.
    const struct {
        const char* name;
        HandOver handOver;
        std::optional<QString> cloud, source;
    } cases[] = {
        {"a summary", HandOver{QStringLiteral("Selection summary generated"), true, false, false, false, TextModelRun{model, false}}, model,
         std::nullopt},
        {"the clock", HandOver{QStringLiteral("Answer: current time in Tokyo"), true, false, true, false, std::nullopt}, std::nullopt,
         DictationProcessingTrace::kAnsweredOnDevice},
        {"the weather", HandOver{QStringLiteral("Answer: weather in Oslo"), true, false, true, true, std::nullopt}, std::nullopt,
         DictationProcessingTrace::kAnsweredByWebService},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime localTime;
        PostTaskHarness local{localTime};
        local.research = true;
        local.researchHandOver = c.handOver;
        DictationProcessingTrace trace;
        // Seeded with both names, so that the summary's own model has to replace the preset one
        // and the on-device name has to go in each row.
        trace.selectedLocalModelID = QStringLiteral("selected-local-model");
        trace.cloudModelID = QStringLiteral("preset-cloud-model");
        local.records[local.historyID] = DictationProcessingRecord::make({.backend = QStringLiteral("cloud"), .trace = trace});
        PostTranscriptionTaskRequest request = local.request();
        request.mode = DictationJobInputMode::aiCommand;
        request.routing.hasResearchIntent = true;
        PostTranscriptionTask task = local.task();
        auto running = task.run(request);
        localTime.advance(60s);
        ASSERT_TRUE(running.isReady());
        ASSERT_TRUE(local.record().trace);
        EXPECT_EQ(local.record().trace->selectedLocalModelID, std::nullopt);
        EXPECT_EQ(local.record().trace->cloudModelID, c.cloud);
        EXPECT_EQ(local.record().trace->textSource, c.source);
    }
}

TEST_F(PostTranscriptionTaskTest, ResearchThatResearchedNothingDoesNotEndAsASuccessUnlessATimeCommandRanAfterIt)
{
    // Without a countdown nothing at all was done for the user, so the ending is unsuccessful.
    // With one, the time command runs after the empty research and its success becomes the ending.
    const std::pair<bool, bool> cases[] = {{false, false}, {true, true}};  // countdown, success
    for (const auto& [countdown, success] : cases) {
        VirtualTime localTime;
        PostTaskHarness local{localTime};
        local.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
        local.research = true;
        // The hand-over returns the spoken words and says that no research was done, which leaves
        // the transcript open to the branches that follow.
        local.researchHandOver = PostTranscriptionTask::ResearchHandOver{kPostTaskRaw, false, false};
        PostTranscriptionTaskRequest request = local.request();
        request.routing.hasResearchIntent = true;
        if (countdown)
            request.routing.countdownIntent = CountdownTimerIntent{60};
        PostTranscriptionTask task = local.task();
        auto running = task.run(request);
        localTime.advance(60s);
        ASSERT_TRUE(running.isReady());
        EXPECT_EQ(local.journal.contains(QStringLiteral("time-command(countdown)")), countdown);
        EXPECT_EQ(local.endings, std::vector<DictationCycleOutcome>{DictationCycleOutcome::completedWithoutInjection(success)}) << countdown;
    }
}

TEST_F(PostTranscriptionTaskTest, ResearchThatEndsTheTaskLeavesTheCycleToWhoeverCancelledItAndStillEndsTheSession)
{
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    harness.research = true;
    // No hand-over means that the task has to stop here. It neither ends the cycle nor writes to
    // history.
    harness.researchHandOver = std::nullopt;
    PostTranscriptionTaskRequest request = harness.request();
    request.routing.hasResearchIntent = true;
    run(request);

    EXPECT_TRUE(harness.endings.empty());
    // The session is closed on this road too and as the very last step; otherwise it would stay
    // open after a task that stopped early.
    EXPECT_EQ(harness.journal.last(), QStringLiteral("session-finish(-)"));
    EXPECT_FALSE(harness.journal.join(QLatin1Char(' ')).contains(QStringLiteral("history-text(")));
}

TEST_F(PostTranscriptionTaskTest, AFollowUpDeliveryStillOnItsWayCompletesThePillItself)
{
    harness.script(postTaskModelAnswer(kPostTaskModelText, QStringLiteral("long_llm")));
    harness.research = true;
    // The last flag given here says that a delivery is still under way. The task must then leave
    // the completion to that delivery, or the pill would report an end before the text has
    // arrived.
    harness.researchHandOver = PostTranscriptionTask::ResearchHandOver{QStringLiteral("Summary"), true, true};
    PostTranscriptionTaskRequest request = harness.request();
    request.routing.hasResearchFollowUpIntent = true;
    run(request);

    // Both lists are checked because messages also notes an attempt that the cycle's rules would
    // have refused.
    EXPECT_TRUE(harness.messages.empty());
    EXPECT_TRUE(harness.endings.empty());
}

}  // namespace
