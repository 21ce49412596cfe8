#pragma once

// The post-transcription task of a dictation on a model route: it runs the clean-up through the
// post-processing coordinator (processing service, output guards, deterministic fallback),
// delivers the settled text through the delivery entry, records the draft, the clean-up's
// fallbacks and the delivery in the history entry by its id, hands the bookkeeping to the
// completion finalizer, and ends the cycle.
//
// Every effect passes the cycle's guards: after each wait the task asks whether its cycle may
// still take effects and drops a late result silently otherwise (one log line naming the cycle).
// The cycle ends through its finish guard only (the delivery's own ending, a completion without
// injection, or a cancellation), so at most one terminal outcome is applied.
//
// Work of intents that belong to other subsystems (messages, research, translation, reminders,
// timers, rewrites) is not built here: such a dictation ends completed without injection, not
// successful, and keeps its transcript in history.
//
// A value type over its operations; each run keeps its own copy of them. Main thread only.

#include "dictation/DictationPostProcessingCoordinator.h"
#include "dictation/completion/DictationCompletionFinalizer.h"
#include "dictation/completion/PostTranscriptionTaskStarter.h"
#include "delivery/TextDeliveryService.h"
#include "platform/CancellationToken.h"
#include "platform/Date.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

struct DictationProcessingRecord;

class PostTranscriptionTask final : public PostTranscriptionTaskStarter {
public:
    using RecordTransform = std::function<DictationProcessingRecord(const DictationProcessingRecord&)>;

    // Every member must be set; all are called on the main thread.
    struct Operations {
        // --- The cycle ---------------------------------------------------------------------
        // The cycle is the current one, still running, and its account is current.
        std::function<bool(const DictationCycleID& cycle)> canApplyEffect;
        // The cycle's finish guard; true when this call ended it.
        std::function<bool(const DictationCycleOutcome& outcome, const DictationCycleID& cycle)> finishCycle;
        // Ends the cycle completed without injection and completes the overlay with the message;
        // true when this call ended it.
        std::function<bool(bool success, const std::optional<QString>& message, const DictationCycleID& cycle)>
            completeWithoutInjection;

        // --- Clean-up ----------------------------------------------------------------------
        std::function<QCoro::Task<DictationPostProcessingCoordinatorOutcome>(DictationPostProcessingCoordinatorRequest request,
                                                                             CancellationToken token)>
            process;
        std::function<void(const QString& route)> notePostProcessingRoute;

        // --- Delivery ----------------------------------------------------------------------
        std::function<TextDeliveryDisposition(const TextDeliveryService::Injection& injection)> deliver;
        // The end of the delivery for the disposition: the cycle ends as delivered, or the text
        // is copied for manual paste and the cycle ends without injection; none while an external
        // paste is still on its way (its own finishing step ends the cycle then).
        std::function<std::optional<TextDeliveryResult>(TextDeliveryDisposition disposition, const QString& text,
                                                        const QString& panelLanguage)>
            completeDelivery;
        std::function<void(const QString& text, const RecentExternalDictationContext& context)> verifyAndRecordRecentDelivery;
        std::function<void()> resetRecentDictations;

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

    const Operations& operations() const { return operations_; }

    // Shown when a dictation asked for work this build does not have.
    static QString unavailableMessage();
    // The success source the delivery reports for text this task delivered.
    static inline const QString kDeliverySource = QStringLiteral("post-processing");

private:
    Operations operations_;
};

}  // namespace ploxen
