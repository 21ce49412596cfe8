#pragma once

// The dictation latency recorder: times one plain dictation from the moment its recording stops
// until its text is delivered, shown in a panel or given up, and stores one report per finished
// dictation as a local feedback entry (never uploaded).
//
// Callers note their moments as they happen:
//   recording cycle   beginAttempt (at the stop), noteAudioReady, noteTranscriptionStarted,
//                     finishCancelled("too_short"), finishWithoutInjection(false, reason)
//   speech            noteLocalASRRequestStarted / Completed / Failed for every on-device request
//   live preview      clearStagedLivePreviewCycle (cycle begins), stageLivePreviewCycle (release)
//   completion        noteTranscriptionCompleted, notePostProcessingRoute, noteProcessingStep(s),
//                     notePostProcessingCompleted
//   delivery          noteDeliveryStarted, noteDeliveryOutcome, noteDeliveryCompleted,
//                     noteVisiblePanelPresented
//   overlay           noteFirstTokenVisible (first non-blank partial text)
//   presentation      finishSuccessAfterInjection, finishWithoutInjection
//
// At most one attempt is open. Notes without an open attempt change nothing; start moments and the
// route keep their first value, outcomes and transcript facts their last. An attempt opened while
// nobody is signed in, or finished after the account changed, is dropped without a report. Main
// thread only.

#include "diagnostics/DictationLatencyAttemptSnapshot.h"
#include "diagnostics/DictationLatencyPayload.h"
#include "diagnostics/DictationLatencyTranscription.h"
#include "diagnostics/DictationTelemetryService.h"
#include "diagnostics/LivePreviewLatencyMetrics.h"
#include "diagnostics/LocalASRRequestFacts.h"
#include "diagnostics/SonvaleASRRequestScopeState.h"
#include "platform/NotificationCenter.h"
#include "settings/AccountDataScope.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class Clock;
class LocalFeedbackSink;

class DictationLatencyTelemetry final : public DictationTelemetryService {
public:
    struct Dependencies {
        const Clock& clock;
        AccountDataScope& accountScope;
        NotificationCenter& notifications;
        LocalFeedbackSink& feedback;
        // The release values every report carries; by default the process's build information.
        std::function<DictationLatencyReleaseInfo()> releaseInfo;
    };

    // One processing step of `noteProcessingSteps`.
    struct StepTiming {
        QString name;
        SteadyTime startedAt;
        SteadyTime endedAt;
    };

    explicit DictationLatencyTelemetry(Dependencies dependencies);
    ~DictationLatencyTelemetry() override;
    DictationLatencyTelemetry(const DictationLatencyTelemetry&) = delete;
    DictationLatencyTelemetry& operator=(const DictationLatencyTelemetry&) = delete;

    // The process's recorder over the shared account scope, notification center and local
    // feedback file, made on first use on the main thread.
    static DictationLatencyTelemetry& shared();

    // "applications" for a copy installed under /usr or /opt, else "noncanonical".
    static QString launchOrigin(const QString& executablePath);

    // Closes an open attempt as failed ("superseded_by_new_attempt"), then opens a new one when
    // `mode` is exactly "dictation".
    void beginAttempt(const QString& mode, const QString& trigger, const QString& launchOrigin,
                      const std::optional<QUuid>& authoritativeCycleID);

    void stageLivePreviewCycle(const LivePreviewLatencyMetrics& metrics);
    void clearStagedLivePreviewCycle();

    void noteLocalASRRequestStarted(const LocalASRRequestSnapshot& request, SteadyTime startedAt);
    void noteLocalASRRequestCompleted(const LocalASRRequestMetrics& metrics, SteadyTime completedAt);
    void noteLocalASRRequestFailed(const LocalASRRequestSnapshot& request, const QString& errorType,
                                   const std::optional<LocalASRRequestMetrics>& metrics, SteadyTime completedAt);
    // The same, at the recorder's clock's present moment.
    void noteLocalASRRequestStarted(const LocalASRRequestSnapshot& request);
    void noteLocalASRRequestCompleted(const LocalASRRequestMetrics& metrics);
    void noteLocalASRRequestFailed(const LocalASRRequestSnapshot& request, const QString& errorType,
                                   const std::optional<LocalASRRequestMetrics>& metrics);

    void noteAudioReady(qint64 audioBytes, double recordingDurationSeconds) override;
    void noteTranscriptionStarted() override;
    void noteTranscriptionCompleted(const DictationLatencyTranscription& result) override;
    void noteFirstTokenVisible();
    void notePostProcessingRoute(const QString& route);
    void notePostProcessingCompleted();
    // Records the step's name and rounded length only: prompts, models and reasons that callers
    // know at this point are deliberately not kept.
    void noteProcessingStep(const QString& name, SteadyTime startedAt, SteadyTime endedAt);
    void noteProcessingSteps(const QList<StepTiming>& steps);

    void noteDeliveryStarted();
    // Any delivery disposition or result code; "injected_ploxen_input", "injected_external_app"
    // and "panel_presented" decide the outcome of a successful finish.
    void noteDeliveryOutcome(const QString& outcome);
    void noteDeliveryCompleted(const std::optional<QString>& outcome, SteadyTime completedAt);
    // The same with a wall-clock moment (as the text injector reports it), placed on the
    // recorder's own clock.
    void noteDeliveryCompleted(const std::optional<QString>& outcome, const QDateTime& completedAt);
    void noteVisiblePanelPresented();

    void finishCancelled(const QString& reason);
    void finishSuccessAfterInjection();
    void finishWithoutInjection(bool success, const std::optional<QString>& failureReason);

    // --- DictationTelemetryService: the recording cycle's notes ---------------------------------
    void beginLatencyAttempt(const QString& mode, const QString& trigger, const QString& launchOrigin,
                             const std::optional<QUuid>& cycleID) override
    {
        beginAttempt(mode, trigger, launchOrigin, cycleID);
    }
    bool hasOpenLatencyAttempt(const QUuid& cycleID) const override
    {
        return activeAttempt_ && activeAttempt_->authoritativeLocalASRCycleID == cycleID;
    }
    void finishLatencyAttemptCancelled(const QString& reason) override { finishCancelled(reason); }
    void finishLatencyAttemptWithoutInjection(bool success, const std::optional<QString>& failureReason) override
    {
        finishWithoutInjection(success, failureReason);
    }

    // For tests and the health file: the open attempt, if any.
    const std::optional<DictationLatencyAttemptSnapshot>& activeAttempt() const { return activeAttempt_; }
    const SonvaleASRRequestScopeState& requestScope() const { return requestScope_; }

private:
    struct StagedLivePreviewCycle {
        QUuid id;
        LivePreviewLatencyMetrics metrics;
    };

    SteadyTime now() const;
    // Runs `change` on the open attempt; nothing without one.
    void update(const std::function<void(DictationLatencyAttemptSnapshot&)>& change);
    void finalize(DictationLatencyOutcome outcome, const std::optional<QString>& failureReason);
    void submit(const DictationLatencyPayload& payload, DictationLatencyOutcome outcome);
    void finishPreviewRequest(const QUuid& id, const std::optional<QUuid>& callbackCycleID, SteadyTime completedAt);
    void closeActivePreviewOverlap(SteadyTime at, DictationLatencyAttemptSnapshot& attempt) const;
    void accountDidChange();

    Dependencies d_;
    std::optional<DictationLatencyAttemptSnapshot> activeAttempt_;
    std::optional<AccountDataLease> activeAttemptOwner_;
    std::optional<StagedLivePreviewCycle> stagedLivePreview_;
    SonvaleASRRequestScopeState requestScope_;
    NotificationCenter::Token accountObserver_;
};

}  // namespace ploxen
