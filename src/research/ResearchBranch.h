#pragma once

// The research commands of a dictation, run for the post-transcription task: a follow-up on the
// last results or on the selected text ("summarize result 2", "add research to this"), or a new
// research request, asking first which reading of a vague how-to topic the user means. The branch
// builds the request, waits for the research flow, turns its outcome into presentation effects and
// applies them one at a time, reacts to what each presentation reports (finishing the research
// session, completing the cycle after an insertion), and hands the research's text and whether it
// researched back to the task, which goes on with its time commands and later steps.
//
// Nothing is presented once the task was cancelled or its cycle replaced, and no effect is applied
// or reported on once the account changed: the branch then answers nothing and the task ends. A
// clarification question still open when the task is cancelled is closed. A value type over its
// operations. Main thread.

#include "records/DeliveryResults.h"
#include "dictation/completion/PostTranscriptionTaskStarter.h"
#include "input/capture/FocusedTextField.h"
#include "research/ResearchEffectPresenters.h"
#include "research/ResearchExecutionProgress.h"

#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class ResearchBranch {
public:
    // The research commands routing found in the transcript.
    struct Intents {
        std::optional<ResearchIntent> research;
        std::optional<ResearchFollowUpIntent> followUp;
    };

    // What the task goes on with.
    struct HandOver {
        QString workingText;  // the research's final text, else the transcript
        bool didResearch = false;
        // An insertion of the follow-up still waits for its target: that delivery completes the
        // overlay, not the task.
        bool deliveryOwnsCompletion = false;
        // What was shown came from no language model (a utility answer, a fixed text).
        bool answeredWithoutModel = false;
        // Of those, a quote or the weather, read from a public service.
        bool answerReadFromService = false;
        // The model that wrote what was shown (a summary), where the branch knows it.
        std::optional<TextModelRun> textModel = std::nullopt;
        // What was shown ended the dictation already (a brief the workspace opened): the task
        // still keeps its text in history, but completes nothing.
        bool presentationEndedCycle = false;

        friend bool operator==(const HandOver&, const HandOver&) = default;
    };

    // Every member must be set; all are called on the main thread.
    struct Operations {
        // --- The cycle and the account ------------------------------------------------------
        std::function<bool(const DictationCycleID& cycle)> canApplyEffect;
        std::function<bool(const AccountDataLease& lease)> isLeaseCurrent;

        // --- Access ------------------------------------------------------------------------
        // Someone is signed in, an own key serves research, or managed-cloud credentials exist.
        std::function<bool()> hasResearchCloudAccess;
        std::function<std::optional<QString>()> signedInUserID;
        std::function<bool()> usingOwnResearchKey;

        // --- Primary research ----------------------------------------------------------------
        // Shows "Finding..." or "Researching..." and moves the session to searching.
        std::function<void(const ResearchIntent& intent, const std::optional<QUuid>& session, bool notchOwnsResearchStatus)>
            startResearchStatus;
        std::function<QCoro::Task<ResearchPrimaryFlowOutcome>(ResearchPrimaryFlowRequest request,
                                                              std::function<void(const ResearchPrimaryFlowProgress&)> onProgress)>
            executePrimary;
        // A progress report carries the intent it is about: the flow may search another than the
        // command's (the news intent of a bare "latest news").
        std::function<void(const ResearchPrimaryFlowProgress& progress, bool notchOwnsResearchStatus, const std::optional<QUuid>& session)>
            showPrimaryProgress;
        std::function<bool()> shouldShowResearchNotchProgress;
        std::function<QCoro::Task<ResearchPrimaryEffectReceipt>(ResearchPrimaryPresentationEffect effect,
                                                                ResearchPrimaryEffectPresenterContext context)>
            applyPrimaryEffect;
        std::function<void(const ResearchPrimaryEffectReceipt& receipt, const ResearchPrimaryEffectPresenterContext& context)>
            applyPrimaryDeferredPresentation;
        std::function<void(const QUuid& session)> markResearchPresenting;
        std::function<void(const QUuid& session, bool failed, bool forceFinish)> finishResearchUISession;
        std::function<void(bool failed, const QString& reason)> forceFinalizeResearchCycle;

        // --- Follow-ups ------------------------------------------------------------------------
        std::function<QCoro::Task<ResearchFollowUpOutcome>(ResearchFollowUpCoordinatorRequest request,
                                                           std::function<void()> onResearchingContext)>
            executeFollowUp;
        // "Researching context..." on the pill.
        std::function<void()> showResearchingContext;
        // The focused element, read only for a result that would replace the selection.
        std::function<QCoro::Task<FocusedTextField>()> focusedTextField;
        // The presenter's own operations; its insertion is the branch's `insertText`.
        ResearchFollowUpEffectPresenter::Operations followUpPresenter;
        // Types the text where the user works, waiting for the target's terminal result;
        // `onDelivered` hears that result when the delivery is still pending.
        std::function<TextDeliveryDisposition(const QString& text, std::function<void(TextDeliveryResult)> onDelivered)> insertText;
        std::function<void(const QString& text)> showToast;
        // Finishes the cycle as delivered after a text went in.
        std::function<void(const QString& source, const DictationCycleID& cycle)> completeOverlayAfterFirstInjection;

        // --- Clarification -----------------------------------------------------------------
        std::function<std::optional<ClarificationPrompt>(const ResearchIntent& intent)> clarificationPrompt;
        // "Clarifying…" for the session, when it is still the active one.
        std::function<void(const QUuid& session)> showClarifyingStatus;
        // The option the user picked; none when the panel was closed. The panel closes when the
        // token is cancelled.
        std::function<QCoro::Task<std::optional<QString>>(ClarificationPrompt prompt, CancellationToken token)> resolveClarification;
    };

    explicit ResearchBranch(Operations operations) : ops_(std::move(operations)) {}

    // Runs the follow-up when there is one, else the research (after a clarification for a vague
    // how-to). None when the task must end here.
    QCoro::Task<std::optional<HandOver>> run(PostTranscriptionTaskRequest request, Intents intents,
                                             std::optional<QUuid> researchSessionID) const;

    // The answer's time budget: 5500 ms for a recording up to 10 s, else (or unknown) 8500 ms.
    static int researchTimeoutMs(double recordingDurationSeconds);
    // The intent a clarification answer stands for: the routed one with the chosen topic, shown
    // in the panel; the routed one unchanged when nothing usable was chosen.
    static ResearchIntent chosenIntent(const ResearchIntent& routed, const std::optional<QString>& answer);

private:
    Operations ops_;
};

}  // namespace ploxen
