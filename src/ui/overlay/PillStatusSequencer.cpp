/*
 * Turns each progress report into one pill word in steps: contextForPhase picks a word list,
 * explicitLabel looks for a word the report names, and emitLoadingStatus shows the result at once
 * or from a timer. The position in the list, the word last shown and its time are shared by these
 * steps, and cancelLoadingPillSequencer clears the first two. The AI-command, failure and warm-up
 * methods prepare the pill and notch around that core, and cancel the sequencer before writing
 * their own text or resetting the pill. Zero-delay timers push some calls back to the scheduler,
 * so state those calls need is captured beforehand.
 */
#include "ui/overlay/PillStatusSequencer.h"

#include "agent/AgentCommandEffectPresenter.h"
#include "platform/Log.h"
#include "ui/overlay/OverlaySurface.h"

#include <algorithm>

namespace ploxen {

namespace {

// The fragment is looked for anywhere in the lower-cased phase, so it must itself be lower case; a
// prefix or suffix around it in the phase does no harm.
struct PhaseLabel {
    const char* fragment;
    const char* label;  // empty: the agent step label of the text
};

// Tested in this order on the lower-cased phase; the first match wins.
constexpr PhaseLabel kSequencerPhaseLabels[] = {
    {"research_session_begin", "Thinking"},
    {"research_session_update", "Searching"},
    {"research_session_presenting", "Finalizing"},
    {"research_context", "Searching"},
    {"research_searching", "Searching"},
    {"research_collecting", "Analyzing"},
    {"research_synthesizing", "Synthesizing"},
    {"article_researching", "Thinking"},
    {"article_collecting", "Synthesizing"},
    {"article_writing", "Synthesizing"},
    {"answer_thinking", "Thinking"},
    {"answer_collecting", "Analyzing"},
    {"answer_synthesizing", "Synthesizing"},
    {"answer_verifying", "Analyzing"},
    {"agent", ""},
    {"inject", "Working"},
    {"assistant_request", "Working"},
};

// One label for several fragments, any of which is enough. The braced lists live as long as the
// array because each entry is initialised in place; a list copied out of a temporary would dangle.
struct TextLabel {
    std::initializer_list<const char*> fragments;
    const char* label;
};

// Order decides here too: "Finalizing the summary" gives "Summarizing", because "summar" is tested
// before "final". "search" also matches inside "research".
const TextLabel kSequencerTextLabels[] = {
    {{"thinking"}, "Thinking"},
    {{"search"}, "Searching"},
    {{"collect", "analy"}, "Analyzing"},
    {{"synth"}, "Synthesizing"},
    {{"summar"}, "Summarizing"},
    {{"final", "ready", "finish"}, "Finalizing"},
    {{"verify"}, "Analyzing"},
    {{"writing"}, "Synthesizing"},
    {{"translat"}, "Translating"},
};

LogLine sequencerLog(const QString& emoji)
{
    return LogLine(QStringLiteral("[Ploxen]"), emoji);
}

}  // namespace

// The scheduler is held by reference and must outlive this object: timers, clock reads and
// cancellation go through it.
PillStatusSequencer::PillStatusSequencer(Operations operations, Scheduler& scheduler)
    : ops_(std::move(operations))
    , scheduler_(scheduler)
{
}

PillStatusSequencer::~PillStatusSequencer()
{
    pendingEmission_.cancel();
}

// Runs work on the scheduler unless this object has gone by then. Only scheduleLoadingStatusUpdate
// keeps the returned handle; the other callers drop it and rely on the lifetime check, or on a
// token or state test of their own.
TimerHandle PillStatusSequencer::after(double seconds, std::function<void()> work)
{
    // A weak pointer, since a shared one held by the callback would keep lifetime_ alive and the
    // expiry test could never fail.
    std::weak_ptr<int> alive = lifetime_;
    return scheduler_.schedule(secondsToDuration(seconds), [alive, work = std::move(work)] {
        if (!alive.expired())
            work();
    });
}

// Asked afresh at each use, and null when the operation is unset or has no surface, so callers
// test the result and delayed work looks the pill up again.
OverlaySurface* PillStatusSequencer::overlay() const
{
    return ops_.overlay ? ops_.overlay() : nullptr;
}

// The position in the list is the progress, so order matters. explicitLabel's words are looked up
// here by text: "Searching" sits at 1 for aiResearch but is absent from the assistant list, where
// it counts as an unmatched label.
QStringList PillStatusSequencer::loadingPillSequence(LoadingPillContext context)
{
    switch (context) {
    case LoadingPillContext::aiResearch:
        return {QStringLiteral("Thinking"), QStringLiteral("Searching"), QStringLiteral("Analyzing"),
                QStringLiteral("Synthesizing"), QStringLiteral("Summarizing"), QStringLiteral("Finalizing")};
    case LoadingPillContext::assistant:
        return {QStringLiteral("Thinking"), QStringLiteral("Working"), QStringLiteral("Synthesizing"), QStringLiteral("Finishing")};
    case LoadingPillContext::translation:
        return {QStringLiteral("Thinking"), QStringLiteral("Translating"), QStringLiteral("Working"), QStringLiteral("Finishing")};
    case LoadingPillContext::injection:
        return {QStringLiteral("Thinking"), QStringLiteral("Working"), QStringLiteral("Finishing")};
    case LoadingPillContext::general:
        return {QStringLiteral("Processing"), QStringLiteral("Working"), QStringLiteral("Finishing")};
    }
    return {};
}

// Substring tests from the most specific group down, the first hit winning: "agent_research"
// becomes aiResearch, not assistant, and a phase that matches nothing is general.
LoadingPillContext PillStatusSequencer::contextForPhase(const QString& phase)
{
    const QString p = phase.toLower();
    const auto any = [&p](std::initializer_list<const char*> fragments) {
        return std::any_of(fragments.begin(), fragments.end(), [&p](const char* f) { return p.contains(QLatin1String(f)); });
    };
    if (any({"research", "article", "answer"}))
        return LoadingPillContext::aiResearch;
    if (any({"agent", "assistant"}))
        return LoadingPillContext::assistant;
    if (any({"inject"}))
        return LoadingPillContext::injection;
    if (any({"translate", "enhance", "prompt", "rephrase", "fnctrl"}))
        return LoadingPillContext::translation;
    return LoadingPillContext::general;
}

std::optional<QString> PillStatusSequencer::agentStepLabel(const QString& text)
{
    // The agent command presenter owns the rule, so the pill and the agent flow never disagree.
    return AgentCommandEffectPresenter::loadingLabel(text);
}

// The phase outranks the text: "answer_collecting" with the text "Searching the web" gives
// "Analyzing". The text table is reached when no phase entry yields a label, which includes an
// agent phase whose text names no step.
std::optional<QString> PillStatusSequencer::explicitLabel(const QString& text, const QString& phase)
{
    const QString p = phase.toLower();
    const QString trimmed = text.trimmed();
    for (const PhaseLabel& entry : kSequencerPhaseLabels) {
        if (!p.contains(QLatin1String(entry.fragment)))
            continue;
        if (*entry.label)
            return QString::fromLatin1(entry.label);
        // An agent phase names its own step; without one the tests go on.
        if (const auto agent = agentStepLabel(trimmed))
            return agent;
    }
    const QString t = trimmed.toLower();
    for (const TextLabel& entry : kSequencerTextLabels) {
        for (const char* fragment : entry.fragments) {
            if (t.contains(QLatin1String(fragment)))
                return QString::fromLatin1(entry.label);
        }
    }
    return std::nullopt;
}

double PillStatusSequencer::secondsSinceLastUpdate() const
{
    // Before the first word the gap counts as huge, so the dwell test passes and a computed delay
    // comes out as 0.
    if (!lastUpdateAt_)
        return 1e9;
    return std::chrono::duration<double>(scheduler_.clock().now() - *lastUpdateAt_).count();
}

// --- The sequencer -----------------------------------------------------------------------------

void PillStatusSequencer::presentDeterministicLoadingStatus(const QString& text, const QString& phase,
                                                            const QString& ownerSourcePrefix)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    const LoadingPillContext context = contextForPhase(phase);
    const QStringList contextSequence = loadingPillSequence(context);
    bool reset = false;
    // An emptied sequence, as cancelLoadingPillSequencer leaves it, counts as a new start even in
    // the same context. The reset lets a plain first word skip the dwell.
    if (!(context == context_ && !sequence_.isEmpty() && sequence_ == contextSequence)) {
        context_ = context;
        sequence_ = contextSequence;
        index_ = 0;
        reset = true;
    }
    const QString source = ownerSourcePrefix + QLatin1Char('_') + phase;
    const std::optional<QString> label = explicitLabel(trimmed, phase);
    // Highest valid index, held at 0 for an empty list, where value() below then gives an empty
    // string instead of reading out of range.
    const int last = std::max<int>(static_cast<int>(sequence_.size()) - 1, 0);

    QString word;
    bool forced = false;
    int matched = -1;
    if (label) {
        for (int i = 0; i < sequence_.size(); ++i) {
            if (sequence_.at(i).toLower() == label->toLower()) {
                matched = i;
                break;
            }
        }
    }
    // A listed label moves the index forward at most, yet its word is shown either way. With
    // index_ at 4 in aiResearch, "Searching" (position 1) is displayed, index_ stays 4, and the
    // next plain report gives "Summarizing".
    if (matched >= 0) {
        index_ = std::min(last, std::max(index_, matched));
        word = *label;
        forced = true;
    } else {
        // Takes the current word and moves on for the next report, stopping at the last one. A
        // label outside the list uses up a step as well, though its own word is shown.
        const int i = std::min(index_, last);
        index_ = std::min(last, i + 1);
        if (label) {
            word = *label;
            forced = true;
        } else {
            word = sequence_.value(i);
            forced = reset;
        }
    }

    // The word is already on the pill. A forced report also drops a queued word, which would
    // otherwise replace it shortly after; a plain one leaves the queue alone. The recorded source
    // and time stay as they were.
    if (word == lastText_) {
        if (forced)
            cancelPendingEmission();
        return;
    }
    if (forced || secondsSinceLastUpdate() >= loadingPillMinimumDwellSeconds) {
        cancelPendingEmission();
        emitLoadingStatus(word, source);
        return;
    }
    // The index has already advanced, so a queued word can be skipped. In general, plain reports
    // at 0, 0.3 and 0.5 s show "Processing", queue "Working" for 0.9 s, then put "Finishing" in
    // its place for the same moment.
    scheduleLoadingStatusUpdate(word, source);
}

void PillStatusSequencer::scheduleLoadingStatusUpdate(const QString& word, const QString& source)
{
    // Waits for the rest of the dwell: 0.3 s after the last word, the delay is 0.6 s.
    const double delay = std::max(0.0, loadingPillMinimumDwellSeconds - secondsSinceLastUpdate());
    const quint64 epoch = epoch_;
    cancelPendingEmission();
    pendingEmission_ = after(delay, [this, word, source, epoch] {
        // A second guard beside the timer's cancellation: cancelLoadingPillSequencer raises
        // epoch_, so a word queued before it is not shown after it.
        if (epoch != epoch_)
            return;
        emitLoadingStatus(word, source);
    });
}

// Records the word, source and time even without a pill, so dwell and repeat checks still work.
// Progress is noted here and not per report, so a repeated or replaced word does not count.
void PillStatusSequencer::emitLoadingStatus(const QString& word, const QString& source)
{
    pendingEmission_ = {};
    lastUpdateAt_ = scheduler_.clock().now();
    lastText_ = word;
    lastSource_ = source;
    if (OverlaySurface* pill = overlay())
        pill->setProcessingStatus(word);
    if (flag(ops_.isHotkeyProcessing) && ops_.noteProcessingProgress)
        ops_.noteProcessingProgress();
}

void PillStatusSequencer::cancelPendingEmission()
{
    pendingEmission_.cancel();
    pendingEmission_ = {};
}

// Leaves lastUpdateAt_ and failureToken_ alone: a visible failure keeps its timed reset, and
// callers that want it gone clear the token themselves.
void PillStatusSequencer::cancelLoadingPillSequencer()
{
    cancelPendingEmission();
    sequence_.clear();
    index_ = 0;
    lastText_.clear();
    lastSource_.reset();
    ++epoch_;
}

// --- The pill ----------------------------------------------------------------------------------

void PillStatusSequencer::prepareForProcessingPill()
{
    // Clearing the token turns the failure's pending reset into a no-op, so it cannot blank the
    // text about to be shown.
    failureToken_.reset();
    cancelLoadingPillSequencer();
}

void PillStatusSequencer::showProcessingPill(const QString& text)
{
    OverlaySurface* pill = overlay();
    // With no pill to run the preparation, it is done here, so queued words and an old failure are
    // dropped all the same.
    if (!pill) {
        prepareForProcessingPill();
        return;
    }
    // The pill's own sequence: it calls prepareForProcessingPill first when wired to this layer.
    pill->showProcessingPill(text);
}

void PillStatusSequencer::clearProcessingPill(bool resetVisibleFailure)
{
    cancelLoadingPillSequencer();
    if (resetVisibleFailure)
        failureToken_.reset();
    if (OverlaySurface* pill = overlay()) {
        pill->resetTransientHintSurfaces(false, true);
        pill->setDetachedProcessingPillEnabled(false);
    }
}

void PillStatusSequencer::presentAICommandProcessingStatus(const QString& text, const QString& phase)
{
    // Tested here as well as in presentDeterministicLoadingStatus, because a blank report must not
    // hide the notch or change the pill's state first.
    if (text.trimmed().isEmpty())
        return;
    // Background work changes the word alone; the notch and the pill's visibility and state stay
    // as they are.
    if (!flag(ops_.isAIMode) && !flag(ops_.isAICommandRunning) && !flag(ops_.hasActiveResearchSession)) {
        presentDeterministicLoadingStatus(text, phase, QStringLiteral("ai_command_background"));
        return;
    }
    if (ops_.setNotchAIPresentationPinned)
        ops_.setNotchAIPresentationPinned(false, phase);
    if (ops_.cancelAndHideNotch)
        ops_.cancelAndHideNotch(true);
    if (ops_.handAIPresentationToOverlay) {
        // The token is read now, so the deferred handover names the interaction this report
        // belongs to, even if another begins before it runs.
        const std::optional<QUuid> token = ops_.aiInteractionToken ? ops_.aiInteractionToken() : std::nullopt;
        after(0, [this, phase, token] { ops_.handAIPresentationToOverlay(phase, token); });
    }
    // The pill is unhidden and put in the processing state before the word is sent to it.
    if (OverlaySurface* pill = overlay()) {
        pill->setAIPresentationHidden(false);
        pill->setState(OverlayState::processing);
    }
    presentDeterministicLoadingStatus(text, phase, QStringLiteral("ai_command"));
}

void PillStatusSequencer::updateMessageComposeProcessingStatus(const QString& text, const QString& phase)
{
    if (flag(ops_.isAIMode))
        presentAICommandProcessingStatus(text, phase);
    else
        presentDeterministicLoadingStatus(text, phase, QStringLiteral("message"));
}

bool PillStatusSequencer::currentNotchOwnsResearchStatus(bool isOverlayOnly, bool modeIsAICommand) const
{
    if (!flag(ops_.compactNotchPresentationEnabled) || isOverlayOnly)
        return false;
    return flag(ops_.aiUIOwnerIsNotch) || flag(ops_.hasActiveResearchSession) || modeIsAICommand;
}

// Sets the pill's hidden flag both ways, so a call after the notch loses ownership brings the pill
// back. The visibility guard follows the same answer: scheduled while the notch owns, cancelled
// otherwise.
bool PillStatusSequencer::syncOverlayWithNotchAIOwnership(const QString& phase, const std::optional<QUuid>& token)
{
    const bool owns = flag(ops_.compactNotchPresentationEnabled)
                      && (flag(ops_.notchAgentWorkingVisible) || flag(ops_.notchOwnsAIPresentation));
    if (OverlaySurface* pill = overlay())
        pill->setAIPresentationHidden(owns);
    if (!owns) {
        if (ops_.cancelNotchVisibilityGuard)
            ops_.cancelNotchVisibilityGuard();
    } else if (ops_.scheduleNotchVisibilityGuard) {
        ops_.scheduleNotchVisibilityGuard(phase, token);
    }
    return owns;
}

// Writes straight to the pill, past the word list and the dwell, so the sequencer is cancelled
// first to keep a queued word from overwriting the message.
void PillStatusSequencer::showVisibleAICommandFailure(const QString& text, double durationSeconds)
{
    const QUuid token = QUuid::createUuid();
    failureToken_ = token;
    cancelLoadingPillSequencer();
    if (OverlaySurface* pill = overlay()) {
        pill->resetTransientHintSurfaces(false, true);
        pill->setDetachedProcessingPillEnabled(false);
        pill->setAIPresentationHidden(false);
        pill->setState(OverlayState::processing);
        pill->setProcessingStatus(text);
    }
    after(durationSeconds, [this, token] {
        // A newer failure holds another token and a cleared one holds none; both stop this reset.
        // With A shown at 0 s and B at 2 s, each for 3 s, A's timer at 3 s does nothing and B
        // stays until 5 s.
        if (failureToken_ != token)
            return;
        failureToken_.reset();
        OverlaySurface* pill = overlay();
        if (!pill)
            return;
        pill->setProcessingStatus(QString());
        // While recording, the text is cleared but the pill is not shrunk.
        if (!flag(ops_.isRecording))
            pill->resetToMini(false);
    });
}

// Finishes the cycle, shows the message, then cleans up on a later scheduler turn through
// applyPostTerminalEffect. Without a current cycle, or if it cannot be finished as failed, nothing
// is shown or posted.
void PillStatusSequencer::completeCompactTextCommandFailure(const QString& message, double duration, bool preserveNodePreview)
{
    const std::optional<QString> cycle = ops_.currentCycleId ? ops_.currentCycleId() : std::nullopt;
    if (!cycle)
        return;
    if (!ops_.finishCycleAsFailed || !ops_.finishCycleAsFailed(*cycle, QStringLiteral("compact_text_command_failure")))
        return;
    showVisibleAICommandFailure(message, duration);
    after(0, [this, cycle = *cycle, message, duration, preserveNodePreview] {
        if (!ops_.applyPostTerminalEffect)
            return;
        ops_.applyPostTerminalEffect(cycle, [this, cycle, message, duration, preserveNodePreview] {
            // These answers are read before resetAfterCompactCommandFailure, which leaves command
            // mode and so could change them. An unset isResearchUIIdle reads as false, which
            // counts here as research not being idle.
            const bool aiMode = flag(ops_.isAIMode);
            const bool compactNotch = flag(ops_.compactNotchPresentationEnabled);
            const bool researchOwns = aiMode
                                      && ((compactNotch && flag(ops_.aiUIOwnerIsNotch)) || flag(ops_.hasActiveResearchSession)
                                          || !flag(ops_.isResearchUIIdle));
            if (ops_.resetAfterCompactCommandFailure)
                ops_.resetAfterCompactCommandFailure(aiMode, compactNotch);
            OverlaySurface* pill = overlay();
            if (aiMode && compactNotch) {
                if (ops_.completeAICommandPresentation)
                    ops_.completeAICommandPresentation(false, preserveNodePreview, true);
            } else {
                if (ops_.markAICommandPresentationFailed)
                    ops_.markAICommandPresentationFailed();
                if (pill)
                    pill->setAIPresentationHidden(false);
            }
            if (pill) {
                pill->setLockedMode(false);
            }
            // The failure token survives this call, so the timer started by
            // showVisibleAICommandFailure still ends the message.
            cancelLoadingPillSequencer();
            if (pill) {
                pill->resetTransientHintSurfaces(false, true);
                pill->setDetachedProcessingPillEnabled(false);
                pill->clearPartialText();
                pill->clearModeBadge();
            }
            const QVariantMap failed{{QStringLiteral("success"), false}, {QStringLiteral("error"), message}};
            // Research keeps the presentation, so the pill is hidden again, even if it was
            // unhidden above, and the delayed reset notice is skipped; the wake word state is
            // updated at once.
            if (researchOwns) {
                if (pill)
                    pill->setAIPresentationHidden(true);
                if (ops_.postTranscriptionCompleted)
                    ops_.postTranscriptionCompleted(failed);
                if (ops_.updateWakeWordListeningState)
                    ops_.updateWakeWordListeningState(QStringLiteral("completeCompactTextCommandFailure:researchOwns"));
                return;
            }
            if (ops_.postTranscriptionCompleted)
                ops_.postTranscriptionCompleted(failed);
            // The extra 0.15 s places the reset notice after the failure's own timer, which
            // started earlier with the same duration: a 3 s message ends before the notice at 3.15
            // s or later.
            after(duration + 0.15, [this, cycle] {
                if (!ops_.applyPostTerminalEffect)
                    return;
                const bool ran = ops_.applyPostTerminalEffect(cycle, [this] {
                    if (ops_.postTranscriptionCompleted)
                        ops_.postTranscriptionCompleted({{QStringLiteral("reset"), true}});
                    if (ops_.updateWakeWordListeningState)
                        ops_.updateWakeWordListeningState(QStringLiteral("completeCompactTextCommandFailure"));
                });
                // The cycle effect was refused, so neither the reset notice nor the wake word
                // update happened; only the log tells.
                if (!ran)
                    sequencerLog(QStringLiteral("🧭")).text(QStringLiteral("Deferred terminal cycle effect ignored cycle=%1").arg(cycle));
            });
        });
    });
}

// --- Start-up warm-up --------------------------------------------------------------------------

bool PillStatusSequencer::canPresentStartupWarmupStatus() const
{
    // Any visible activity rules the warm-up status out. Unset operations read as false and so do
    // not block it.
    return !flag(ops_.launchIntroOwnsStartupVisuals) && !flag(ops_.isRecording) && !flag(ops_.isHotkeyProcessing)
           && !flag(ops_.hasActiveResearchSession) && !flag(ops_.hasCurrentResearchSession)
           && !flag(ops_.isAICommandRunningOrPresenting);
}

void PillStatusSequencer::resetPillAfterWarmup()
{
    cancelLoadingPillSequencer();
    failureToken_.reset();
    if (OverlaySurface* pill = overlay()) {
        pill->resetTransientHintSurfaces(false, true);
        pill->setDetachedProcessingPillEnabled(false);
        pill->resetToMini(false);
        // Replaces the "Ploxen Ready" text that completeStartupWarmupStatusFlow may have set.
        pill->setSuccessStatus(QStringLiteral("Done"));
    }
}

void PillStatusSequencer::completeStartupWarmupStatusFlow(bool showReadyState)
{
    const bool shown = canPresentStartupWarmupStatus();
    sequencerLog(QStringLiteral("🔥")).text(QStringLiteral("Startup warmup status flow completed ready=%1 shown=%2").arg(int(showReadyState)).arg(int(shown)));
    if (shown) {
        if (showReadyState) {
            if (OverlaySurface* pill = overlay()) {
                pill->setSuccessStatus(QStringLiteral("Ploxen Ready"));
                pill->setState(OverlayState::success);
            }
            after(startupWarmupReadyPulseSeconds, [this] {
                // Asked again because a recording or command may have begun during the 1.1 s
                // pulse; the pill is then left to it.
                if (canPresentStartupWarmupStatus())
                    resetPillAfterWarmup();
            });
        } else {
            resetPillAfterWarmup();
        }
    }
    // Runs whether or not anything was shown, and without waiting for the pulse to end.
    if (ops_.setStartupWarmupStatusActive)
        ops_.setStartupWarmupStatusActive(false);
}

void PillStatusSequencer::cancelStartupWarmupStatusFlow(const QString& reason)
{
    if (ops_.cancelStartupWarmupTasks)
        ops_.cancelStartupWarmupTasks();
    if (ops_.setStartupWarmupStatusActive)
        ops_.setStartupWarmupStatusActive(false);
    if (OverlaySurface* pill = overlay()) {
        pill->setSuccessStatus(QStringLiteral("Done"));
        pill->dismissHintPill(true);
    }
    sequencerLog(QStringLiteral("🧊")).text(QStringLiteral("Startup warmup status flow cancelled: %1").arg(reason));
}

void PillStatusSequencer::prewarmManagedTextCommandCredentials()
{
    // Tested once, before scheduling: ops_ is set in the constructor and not changed afterwards,
    // so the deferred call finds the same operation.
    if (ops_.ensureManagedCloudReady)
        after(0, [this] { ops_.ensureManagedCloudReady(); });
}

}  // namespace ploxen
