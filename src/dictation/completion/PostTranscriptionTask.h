#pragma once

// The post-transcription task of a dictation that leaves the deterministic fast path. It checks
// that it is still wanted, blocks a command mixed into thought notes, and tries the command
// branches in a fixed order: research follow-up, research, time commands, transforms of the
// selected or on-screen text, the save of the selection (or of the screen) as a note, to-do or
// memory, prompt enhancement and message composition. A
// transcript that takes none of them reaches the pre-polish gate: it is finalised unpolished (the
// skip road) or cleaned up through the post-processing coordinator (processing service, output
// guards, deterministic fallback) and delivered through the delivery entry. The history entry's
// processing record, the completion finalizer and the automation status words follow each road.
//
// Every effect passes the cycle's guards: after each wait the task asks whether it is cancelled
// and whether its cycle may still take effects (same cycle, same account), and drops a late result
// silently otherwise (one log line naming the cycle). Nothing is delivered, saved or written to
// history after a cancellation or an account switch, on any road. The cycle ends through its
// finish guard only, so at most one terminal outcome is applied.
//
// A prompt enhancement or a composed message is delivered in place of the transcript and
// finalised without clean-up. A transform of selected or on-screen text runs to its own end.
// Branches of work a host does not provide (research, the transform, the enhancer or the
// composer, when unset) end the dictation completed without injection, not successful, and keep
// its transcript in history. A research command that researched nothing (it failed, or its
// follow-up had nothing to work on) does not end as a success either. A save of the selection that did not succeed is shown as such and
// pastes nothing: the command's words never land in the document as dictation.
//
// A value type over its operations; each run keeps its own copy of them. Main thread only.

#include "agent/ActionResult.h"
#include "agent/AssistantActionRequest.h"
#include "agent/SelectionCaptureDirective.h"
#include "dictation/DictationPostProcessingCoordinator.h"
#include "dictation/completion/DictationCompletionFinalizer.h"
#include "dictation/completion/PostTranscriptionTaskStarter.h"
#include "delivery/TextDeliveryService.h"
#include "records/AssistantKnowledgeRecord.h"
#include "records/ExactTextReplacementResult.h"
#include "records/TextModelRun.h"
#include "notes/timers/TimeCommandCoordinator.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/Date.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QMap>

#include <functional>
#include <optional>

namespace ploxen {

struct DictationProcessingRecord;

class PostTranscriptionTask final : public PostTranscriptionTaskStarter {
public:
    using RecordTransform = std::function<DictationProcessingRecord(const DictationProcessingRecord&)>;

    // The branches of other subsystems the task hands a transcript to.
    enum class Branch { researchFollowUp, research, textTransform, promptEnhance, messageCompose };
    static QString toString(Branch branch);

    // How a generated text's delivery ends: its panel language, the source a success reports, the
    // panel that shows it when it cannot go in, and whether it is also copied then.
    struct GeneratedTextDelivery {
        QString panelLanguage;
        QString successSource;
        QString panelSource;
        bool allowPanelFallback = false;
        bool copyOnPanelFallback = false;
    };

    // What the prompt enhancer of the text transforms is asked and answers.
    struct PromptEnhanceRequest {
        // The match routing found: its confidence and the prompt spoken after the trigger.
        double confidence = 0;
        std::optional<QString> extractedBody;
        QString rawText;
        QString normalizedCommandText;
        std::optional<QString> selectedText;
        std::optional<QString> outputLanguageHint;
    };
    // The enhancer's presenter decides what the user sees; the task applies it once it knows the
    // command is still wanted, and the deferred part after the history entry was written.
    struct PromptEnhancement {
        enum class Kind { enhanced, failed, missingSource };
        Kind kind = Kind::failed;
        QString text;         // the enhanced prompt
        QString historyText;  // missingSource: what the history entry says instead
        QString backend, provider, model, route;
        // The result panel's language label and the source tags of the delivery and of the panel.
        QString panelLanguage, successSource, panelSource;
        std::function<void()> present;              // the outcome's immediate effects
        std::function<void()> presentAfterHistory;  // what shows once the history entry is written
        // The prompt enhanced was the user's selection, which a paste would replace.
        bool madeFromSelection = false;
        // enhanced: what wrote the prompt (the model its rung asked, or the fixed template).
        std::optional<TextAuthor> author = std::nullopt;
    };
    // What the message composer of the text transforms is asked, reports and answers.
    struct MessageComposeRequest {
        QString rawText;
        std::optional<QString> recipient;
        std::optional<QString> body;
        QString languageHint;  // "auto" when the recogniser named none
        double recordingDurationSeconds = 0;
    };
    // What the composer's presentation leaves the task to do with a run's result: deliver `text`,
    // or finish without inserting anything (the failure is already shown).
    struct ComposeReceipt {
        bool deliver = false;
        QString text;
    };
    // A delivery outcome as the composer words it in the log and names its panel.
    struct ComposeDeliveryOutcome {
        QString logSuffix;
        QString panelSource;
    };
    // A compose run's result with the composer's own presentation of it, which the task applies
    // while its cycle is current: `present` logs the result and, when nothing was composed, shows
    // why; then, for a composed text, `presentFinalizing` before its delivery and
    // `presentEnrichmentWarning` after it (nothing when every live lookup answered).
    struct ComposedMessage {
        std::function<ComposeReceipt(const QString& fallbackText)> present;
        std::function<void()> presentFinalizing;
        std::function<void()> presentEnrichmentWarning;
        std::function<ComposeDeliveryOutcome(TextDeliveryDisposition disposition)> deliveryOutcome;
        // The panel's language, the source names of a delivery and of a panel shown directly, and
        // the context of the delivery's log line.
        QString panelLanguage;
        QString successSource;
        QString directPanelSource;
        QString deliveryLogContext;
        // composed: what wrote the text (the model whose draft passed, or the fixed rules).
        std::optional<TextAuthor> author = std::nullopt;
    };

    // What a research command hands back to the task: the text the later steps work on (the
    // research's final text, else the transcript), whether it researched, and whether a text it
    // typed is still on its way (that delivery then completes the overlay).
    struct ResearchHandOver {
        QString workingText;
        bool didResearch = false;
        bool deliveryOwnsCompletion = false;
        // No language model wrote the answer: the history trace names none.
        bool answeredWithoutModel = false;
        // Of those, an answer read from a public service (a quote, the weather), not worked out here.
        bool answerReadFromService = false;
        // The model that wrote what was shown (a summary), named in the history trace.
        std::optional<TextModelRun> textModel = std::nullopt;
        // What was shown ended the dictation already (a brief the workspace opened): its text
        // still reaches history.
        bool presentationEndedCycle = false;
    };

    // Every member must be set; all are called on the main thread.
    struct Operations {
        // --- The cycle ---------------------------------------------------------------------
        // The cycle is the current one, still running, and its account is current.
        std::function<bool(const DictationCycleID& cycle)> canApplyEffect;
        // The cycle's finish guard; true when this call ended it.
        std::function<bool(const DictationCycleOutcome& outcome, const DictationCycleID& cycle)> finishCycle;
        // Ends the cycle completed without injection and completes the overlay with the message,
        // keeping a preview card when asked; true when this call ended it.
        std::function<bool(bool success, const std::optional<QString>& message, bool preserveNodePreview, const DictationCycleID& cycle)>
            completeWithoutInjection;
        // The automation status word of the moment (a no-op unless automation asked for it).
        std::function<void(const QString& word)> writeStatus;
        std::function<void(const QString& reason)> endSentenceSession;
        std::function<void(const QString& text, double seconds)> showToast;
        // The final text on the pill (command modes).
        std::function<void(const QString& text)> showTranscribedText;
        // "Polishing..." on the pill while the clean-up runs.
        std::function<void()> showPolishingStatus;
        // A composing branch's status on the pill: the command style in command modes or when
        // asked, the dictation style otherwise.
        std::function<void(const QString& text, const QString& phase, bool commandStyle)> showProcessingStatus;
        std::function<void(const QString& text, double seconds)> showHint;
        // Whether the transcript asks for its content to be formatted (reported, not acted on).
        std::function<bool(const QString& text)> detectsFormatIntent;

        // --- Research ----------------------------------------------------------------------
        // A research command or a follow-up on earlier results: unset while this build has no
        // research, and the branch then ends unavailable. `runResearch` answers what the task goes
        // on with, or none when it must end (cancelled, the cycle or the account replaced).
        std::function<QCoro::Task<std::optional<ResearchHandOver>>(PostTranscriptionTaskRequest request, std::optional<QUuid> session)>
            runResearch;
        // Opens the research session that shows the command's progress (in the pill only when
        // `overlayOnly`), and ends it again when the task ends, unless a research presentation has
        // already ended it; set with `runResearch`.
        std::function<void(const QUuid& session, const PostTranscriptionTaskRequest& request, bool overlayOnly)> beginResearchSession;
        std::function<void(const QUuid& session, bool forceFinish)> finishResearchSession;

        // --- Branches ----------------------------------------------------------------------
        // Runs the first time command present, or says why a reminder or countdown plainly asked
        // for is not set; none when the transcript carries none.
        std::function<QCoro::Task<std::optional<TimeCommandOutcome>>(std::optional<CountdownTimerIntent> countdown,
                                                                     std::optional<ReminderIntent> reminder,
                                                                     std::optional<TimerIntent> timer,
                                                                     std::optional<TimeCommandRefusal> refusal)>
            executeTimeCommand;
        std::function<void(const TimeCommandPresentation& presentation)> presentTimeCommand;
        // Hands the transcript to another subsystem's branch, which then ends the cycle; false when
        // this build has no such branch.
        std::function<bool(Branch branch, const PostTranscriptionTaskRequest& request)> runBranch;
        // The transform of selected or on-screen text ("make this more formal", "summarize this
        // page"), which ends the cycle itself and answers what wrote the text it showed (none when
        // it showed nothing); unset while this build has none (the branch then ends unavailable).
        std::function<QCoro::Task<std::optional<TextAuthor>>(PostTranscriptionTaskRequest request)> runTextTransform;
        // --- Composing branches -------------------------------------------------------------
        // The prompt enhancer and the message composer; unset while this build has none, and the
        // branch then ends unavailable. The callbacks are called on the main thread meanwhile.
        // `showStatus` shows the enhancer's working status while the command is still wanted.
        std::function<QCoro::Task<PromptEnhancement>(PromptEnhanceRequest request,
                                                     std::function<void(const QString& text, const QString& stage)> showStatus)>
            enhancePrompt;
        // `updateProcessingStatus` shows the composer's status of each phase while the command is
        // still wanted.
        std::function<QCoro::Task<ComposedMessage>(MessageComposeRequest request,
                                                   std::function<void(const QString& text, const QString& phase)> updateProcessingStatus)>
            composeMessage;
        // Whether a composed message goes into an input (this application's or the focused field)
        // rather than a panel.
        std::function<bool(bool autoInject)> messageGoesIntoAnInput;
        std::function<void(const QString& text, const QString& panelLanguage, const QString& source)> presentGeneratedTextPanel;
        std::function<void(const QUuid& historyEntryID, const QString& text)> updateHistoryText;
        std::function<void(const QString& source, const QString& title, const QString& body, const QMap<QString, QString>& metadata)>
            recordMemoryEvent;

        // --- Saving the selection or the screen ---------------------------------------------
        // The selection the cycle holds now, else the one taken at the key press.
        std::function<std::optional<CapturedTextSnapshot>()> currentSelectionSnapshot;
        // A fresh capture of the selection, with the clipboard fallback; none at its budget.
        std::function<QCoro::Task<std::optional<CapturedTextSnapshot>>()> captureSelectionSnapshot;
        // Brings the application that was in front before the command back, when it is not.
        std::function<QCoro::Task<void>()> reactivatePreviousWorkApp;
        std::function<QCoro::Task<void>(Duration delay)> sleep;
        // Saves the selection as the request asks, for the lease's account.
        std::function<QCoro::Task<ActionResult>(AssistantActionRequest request, AccountDataLease lease)> executeAssistantAction;
        // The visible screen's text, condensed for a save; none when nothing usable was read.
        std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> languageHint)> captureScreenSavePreviewText;
        std::function<QCoro::Task<ActionResult>(SelectionCaptureDirective directive, std::optional<QString> languageHint)>
            executeScreenCaptureSaveDirective;
        // The saved capture's preview, or its message.
        std::function<void(const ActionResult& result, const std::optional<QString>& previewText)> presentCaptureSaveResult;

        // Thought notes with a command in them: the recent decisions are forgotten.
        std::function<void()> resetRecentDictations;

        // --- Clean-up ----------------------------------------------------------------------
        std::function<QCoro::Task<DictationPostProcessingCoordinatorOutcome>(DictationPostProcessingCoordinatorRequest request,
                                                                             CancellationToken token)>
            process;
        // The account's own records that may say who a described person is (notes, earlier
        // dictations), leaving out this dictation's history entry.
        std::function<QCoro::Task<QList<AssistantKnowledgeRecord>>(std::optional<QUuid> excludingHistoryEntryID)>
            nameGroundingEvidence;
        std::function<void(const QString& route)> notePostProcessingRoute;
        std::function<void()> notePostProcessingCompleted;

        // --- Delivery ----------------------------------------------------------------------
        std::function<TextDeliveryDisposition(const TextDeliveryService::Injection& injection)> deliver;
        // The end of the delivery for the disposition: the cycle ends as delivered, or the text
        // is copied for manual paste and the cycle ends without injection; none while an external
        // paste is still on its way (its own finishing step ends the cycle then).
        std::function<std::optional<TextDeliveryResult>(TextDeliveryDisposition disposition, const QString& text,
                                                        const GeneratedTextDelivery& how)>
            completeDelivery;
        std::function<void(const QString& text, const RecentExternalDictationContext& context)> verifyAndRecordRecentDelivery;

        // --- Later decisions ---------------------------------------------------------------
        // Replaces `expected`, which must end at the target's cursor, by `replacement`.
        std::function<QCoro::Task<ExactTextReplacementResult>(QString expected, QString replacement, ExactTextReplacementTarget target)>
            replaceExactTrailingText;
        // Records a delivered text as the newest turn a later decision may replace.
        std::function<void(const QString& text, const RecentDictationDecisionBuffer::Scope& scope)> recordRecentTurn;
        // Finishes the cycle as delivered after a text went in and collapses the pill.
        std::function<void(const QString& source)> completeAfterInjection;
        std::function<void(const QString& text)> writeCapturedOutput;
        std::function<void()> noteDeliveryStarted;
        std::function<void(const QString& outcome)> noteDeliveryOutcome;

        // --- History and bookkeeping -------------------------------------------------------
        std::function<void(const QUuid& historyEntryID, RecordTransform transform)> updateProcessingRecord;
        std::function<QCoro::Task<DictationCompletionFinalizationResult>(DictationCompletionFinalizationRequest request)>
            finalize;
        // The user's "extract actions" setting.
        std::function<bool()> shouldExtractActions;
        std::function<Date()> now;
    };

    explicit PostTranscriptionTask(Operations operations);

    // Starts `run` without waiting for it; always true.
    bool start(const PostTranscriptionTaskRequest& request) override;
    // The whole task; never throws. The task may outlive this object.
    QCoro::Task<void> run(PostTranscriptionTaskRequest request) const;

    // The first intent routing found whose work is not dictation, by its log name ("message",
    // "research", "translate", ...); none when the processing service finishes the transcript.
    static std::optional<QString> utilityIntent(const CompletionHandOffs::CommandRouting& routing);
    // The automation mark of the task's entry: each routing flag with its truth value.
    static QString entryMark(const PostTranscriptionTaskRequest& request);
    // Whether the pre-polish gate finalises unpolished: after research, a time command or a
    // save of the selection (`handled`), for research and translations, an empty transcript, or
    // when nothing asks for the clean-up.
    static bool shouldSkipCleanup(const PostTranscriptionTaskRequest& request, bool handled);

    // How often, and how far apart, the selection is read again when none was found.
    static constexpr int kSelectionCaptureAttempts = 3;
    static constexpr Duration kSelectionCaptureRetryDelay = std::chrono::milliseconds(90);
    static FinalizedTextOrigin finalizedTextOrigin(const PostTranscriptionTaskRequest& request);

    const Operations& operations() const { return operations_; }

    // Shown when a dictation asked for a branch's work this build does not have.
    static QString unavailableMessage(Branch branch);
    // The success source the delivery reports for text this task delivered.
    static inline const QString kDeliverySource = QStringLiteral("polish");

private:
    Operations operations_;
};

}  // namespace ploxen
