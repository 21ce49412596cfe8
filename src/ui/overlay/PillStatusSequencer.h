#pragma once

// The delegate's status layer on the recording pill. Free-form progress reports of dictation, AI
// commands, research and the agent become short words from a fixed sequence per context
// ("Thinking", "Searching", "Analyzing" ...): a plain next word stays at least 0.9 s before the
// following one replaces it (within one dwell only the newest reaches the pill), while explicit
// phase labels show at once and the sequence never steps back. It also decides whether the notch
// or the pill shows AI-command progress, shows and takes down visible AI-command failures, ends a
// failed compact text command's cycle, and runs the start-up warm-up status ("Ploxen Ready").
//
// Everything it reads of the delegate and does to the overlay and notch comes in `Operations`,
// whose unset members answer as an absent service. Delays run on the injected scheduler; stale
// work is dropped by an epoch (the sequencer) or a token (a failure's timed reset). Main thread.

#include "platform/Scheduler.h"
#include "ui/overlay/LoadingPillContext.h"
#include "ui/overlay/ProcessingStatusService.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class OverlaySurface;

class PillStatusSequencer final : public ProcessingStatusService {
public:
    struct Operations {
        std::function<OverlaySurface*()> overlay;
        std::function<bool()> compactNotchPresentationEnabled;
        // The delegate's state.
        std::function<bool()> isAIMode;  // the input mode is an AI or agent command
        std::function<bool()> isAICommandRunning;
        std::function<bool()> isAICommandRunningOrPresenting;
        std::function<bool()> aiUIOwnerIsNotch;
        std::function<std::optional<QUuid>()> aiInteractionToken;
        std::function<bool()> hasActiveResearchSession;
        std::function<bool()> hasCurrentResearchSession;
        std::function<bool()> isResearchUIIdle;
        std::function<bool()> isRecording;
        std::function<bool()> isHotkeyProcessing;
        std::function<bool()> launchIntroOwnsStartupVisuals;
        // Progress the processing watchdog counts.
        std::function<void()> noteProcessingProgress;
        // The notch.
        std::function<void(bool pinned, const QString& reason)> setNotchAIPresentationPinned;
        std::function<void(bool force)> cancelAndHideNotch;
        std::function<void(const QString& phase, const std::optional<QUuid>& token)> handAIPresentationToOverlay;
        std::function<bool()> notchAgentWorkingVisible;
        std::function<bool()> notchOwnsAIPresentation;
        std::function<void(const QString& phase, const std::optional<QUuid>& token)> scheduleNotchVisibilityGuard;
        std::function<void()> cancelNotchVisibilityGuard;
        std::function<void(bool success, bool preserveNodePreview, bool preserveVisibleFailure)> completeAICommandPresentation;
        // The dictation cycle of a failed compact command (its identity as text).
        std::function<std::optional<QString>()> currentCycleId;
        std::function<bool(const QString& cycleId, const QString& reason)> finishCycleAsFailed;
        std::function<bool(const QString& cycleId, std::function<void()> effect)> applyPostTerminalEffect;
        // Leaves command mode: not locked, dictation, trigger key; in AI mode with the notch off
        // also forgets the interaction and hands the AI presentation back to the pill.
        std::function<void(bool aiMode, bool compactNotchOn)> resetAfterCompactCommandFailure;
        std::function<void()> markAICommandPresentationFailed;
        std::function<void(const QVariantMap& userInfo)> postTranscriptionCompleted;
        std::function<void(const QString& reason)> updateWakeWordListeningState;
        // The start-up warm-up.
        std::function<bool()> startupWarmupStatusActive;
        std::function<void(bool active)> setStartupWarmupStatusActive;
        std::function<void()> cancelStartupWarmupTasks;
        // The managed chat client's readiness step (nobody waits for it).
        std::function<void()> ensureManagedCloudReady;
    };

    static constexpr double loadingPillMinimumDwellSeconds = 0.9;
    static constexpr double startupWarmupReadyPulseSeconds = 1.1;

    PillStatusSequencer(Operations operations, Scheduler& scheduler = Scheduler::main());
    ~PillStatusSequencer() override;

    static QStringList loadingPillSequence(LoadingPillContext context);
    static LoadingPillContext contextForPhase(const QString& phase);
    // The explicit word a report names (by its phase, else its text); none for a plain report.
    static std::optional<QString> explicitLabel(const QString& text, const QString& phase);
    // The short pill label of an agent progress text ("Thinking" for the agent's thinking and
    // working lines; texts of 35 characters or more cut to 31 and "..."); none for an empty one.
    static std::optional<QString> agentStepLabel(const QString& text);

    // --- ProcessingStatusService ---------------------------------------------------------------
    void presentAICommandProcessingStatus(const QString& text, const QString& phase) override;
    void presentDeterministicLoadingStatus(const QString& text, const QString& phase,
                                           const QString& ownerSourcePrefix) override;
    void showVisibleAICommandFailure(const QString& text, double durationSeconds) override;

    void showProcessingPill(const QString& text);
    void clearProcessingPill(bool resetVisibleFailure) override;
    void cancelLoadingPillSequencer() override;
    void updateMessageComposeProcessingStatus(const QString& text, const QString& phase) override;
    bool currentNotchOwnsResearchStatus(bool isOverlayOnly, bool modeIsAICommand) const override;
    bool syncOverlayWithNotchAIOwnership(const QString& phase, const std::optional<QUuid>& token) override;
    void completeCompactTextCommandFailure(const QString& message, double duration, bool preserveNodePreview) override;
    bool canPresentStartupWarmupStatus() const;
    void completeStartupWarmupStatusFlow(bool showReadyState);
    void cancelStartupWarmupStatusFlow(const QString& reason);
    void prewarmManagedTextCommandCredentials();
    // Run before the pill itself shows a processing text: the sequencer and any visible failure
    // make room for it.
    void prepareForProcessingPill();

    // Inspection.
    LoadingPillContext loadingPillContext() const { return context_; }
    const QStringList& currentSequence() const { return sequence_; }
    int sequenceIndex() const { return index_; }
    const QString& lastLoadingPillText() const { return lastText_; }
    const std::optional<QString>& lastLoadingPillSource() const { return lastSource_; }
    quint64 epoch() const { return epoch_; }
    bool hasPendingEmission() const { return pendingEmission_.isValid(); }
    const std::optional<QUuid>& visibleFailureResetToken() const { return failureToken_; }

private:
    void scheduleLoadingStatusUpdate(const QString& word, const QString& source);
    void emitLoadingStatus(const QString& word, const QString& source);
    void cancelPendingEmission();
    void resetPillAfterWarmup();
    double secondsSinceLastUpdate() const;
    OverlaySurface* overlay() const;
    bool flag(const std::function<bool()>& f) const { return f && f(); }
    TimerHandle after(double seconds, std::function<void()> work);

    Operations ops_;
    Scheduler& scheduler_;
    TimerHandle pendingEmission_;
    QStringList sequence_;
    int index_ = 0;
    LoadingPillContext context_ = LoadingPillContext::general;
    QString lastText_;
    std::optional<QString> lastSource_;
    std::optional<SteadyTime> lastUpdateAt_;  // none: the distant past
    quint64 epoch_ = 0;
    std::optional<QUuid> failureToken_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace ploxen
