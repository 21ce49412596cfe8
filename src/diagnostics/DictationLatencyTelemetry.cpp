/*
 * Follows one dictation at a time from its begin call to its finish call and submits a latency
 * report for it. The note methods stamp points onto the active attempt, and the finish methods
 * choose an outcome and pass through finalize, which empties the state, checks the account and
 * hands the report to the feedback store and the log. Beside the attempt, a request scope tracks
 * preview and final speech recognition requests by id and cycle, so that late or foreign callbacks
 * can be told apart and the overlap of previews with the final request can be measured. A preview
 * cycle has to be staged before the attempt begins to be part of it. A change of account throws
 * all of this away without a report.
 */
#include "diagnostics/DictationLatencyTelemetry.h"

#include "diagnostics/BetaParityRuntimeContext.h"
#include "diagnostics/DiagnosticsBuildInfo.h"
#include "diagnostics/DictationLatencyAnalysis.h"
#include "diagnostics/LatencySpan.h"
#include "diagnostics/LocalFeedbackStore.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace ploxen {

namespace {

const QString kLatencyTelemetryTag = QStringLiteral("[DictationLatency]");
const QString kSonvaleASRTag = QStringLiteral("[SonvaleASR]");

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

void logSonvale(const QString& text)
{
    Log::write(LogLevel::Info, QStringLiteral("📊 ") + kSonvaleASRTag + QLatin1Char(' ') + text);
}

// Serves as the default release provider. It is called when a report is built, not when the
// telemetry object is created.
DictationLatencyReleaseInfo processReleaseInfo()
{
    const DiagnosticsBuildInfo build = DiagnosticsBuildInfo::current();
    return {build.releaseChannel, build.bundleVersion};
}

}  // namespace

DictationLatencyTelemetry::DictationLatencyTelemetry(Dependencies dependencies)
    : d_(std::move(dependencies))
{
    // An empty function would throw when finalize calls it, so the default is filled in here;
    // shared() relies on this by passing {}.
    if (!d_.releaseInfo)
        d_.releaseInfo = processReleaseInfo;
    // The handler runs only for the scope's own change notification.
    accountObserver_ = d_.notifications.addObserver(AccountDataScope::kAccountDataDidChange, &d_.accountScope,
                                                    [this](const Notification&) { accountDidChange(); });
}

DictationLatencyTelemetry::~DictationLatencyTelemetry() = default;

DictationLatencyTelemetry& DictationLatencyTelemetry::shared()
{
    // Built on the first call; the language guarantees a single initialisation even if several
    // threads arrive together.
    static DictationLatencyTelemetry telemetry(
        Dependencies{Clock::system(), AccountDataScope::shared(), NotificationCenter::shared(), LocalFeedbackStore::shared(), {}});
    return telemetry;
}

QString DictationLatencyTelemetry::launchOrigin(const QString& executablePath)
{
    // A plain, case-sensitive prefix test; one matching prefix is enough.
    for (const QString& prefix : BetaParity::kCanonicalInstallPrefixes) {
        if (executablePath.startsWith(prefix))
            return QStringLiteral("applications");
    }
    return QStringLiteral("noncanonical");
}

SteadyTime DictationLatencyTelemetry::now() const
{
    return d_.clock.now();
}

// Common path for the note methods. Without an active attempt the change is never run, so notes
// that arrive before the begin or after the finish are dropped silently.
void DictationLatencyTelemetry::update(const std::function<void(DictationLatencyAttemptSnapshot&)>& change)
{
    if (!activeAttempt_)
        return;
    // The change works on a copy that replaces the attempt only once it has returned, so an
    // exception in between leaves the attempt as it was.
    DictationLatencyAttemptSnapshot copy = *activeAttempt_;
    change(copy);
    activeAttempt_ = std::move(copy);
}

void DictationLatencyTelemetry::beginAttempt(const QString& mode, const QString& trigger, const QString& launchOrigin,
                                             const std::optional<QUuid>& authoritativeCycleID)
{
    // Done before the mode is looked at, so starting any other mode also ends a running dictation,
    // reported as failed.
    if (activeAttempt_)
        finalize(DictationLatencyOutcome::failed, QStringLiteral("superseded_by_new_attempt"));
    if (mode != QLatin1String("dictation"))
        return;
    DictationLatencyAttemptSnapshot attempt;
    attempt.id = QUuid::createUuid();
    attempt.startedAt = now();
    attempt.mode = mode;
    attempt.trigger = trigger;
    attempt.launchOrigin = launchOrigin;
    // The cycle given by the caller wins, then the one stored with the staged preview, then the
    // scope's current cycle. The staged one is preferred to the current one because the scope may
    // have moved on since staging.
    if (authoritativeCycleID)
        attempt.localASRCycleID = authoritativeCycleID;
    else if (stagedLivePreview_)
        attempt.localASRCycleID = stagedLivePreview_->id;
    else
        attempt.localASRCycleID = requestScope_.currentPreviewCycleID();
    // Kept apart from localASRCycleID, which is filled in any case: only this field tells whether
    // the caller insisted on a cycle, and it decides which final requests are accepted.
    attempt.authoritativeLocalASRCycleID = authoritativeCycleID;
    if (stagedLivePreview_)
        attempt.livePreview = stagedLivePreview_->metrics;
    // Staged metrics belong to one attempt; left in place, they would be attached to the next
    // dictation too.
    stagedLivePreview_.reset();
    activeAttempt_ = std::move(attempt);
    // Remembers whose dictation this is, so finalize can drop the report if that account is no
    // longer current.
    activeAttemptOwner_ = d_.accountScope.current();
    LogLine(kLatencyTelemetryTag)
        .text(QStringLiteral("begin"))
        .kv(QStringLiteral("mode"), mode)
        .kv(QStringLiteral("trigger"), trigger)
        .kv(QStringLiteral("launchOrigin"), launchOrigin);
}

void DictationLatencyTelemetry::stageLivePreviewCycle(const LivePreviewLatencyMetrics& metrics)
{
    // The cycle id is captured together with the metrics, so beginAttempt can still link them
    // after the scope's current cycle changes. A second call replaces the first.
    stagedLivePreview_ = StagedLivePreviewCycle{requestScope_.currentPreviewCycleID(), metrics};
    LogLine(QStringLiteral("[SonvalePreview]"), QStringLiteral("📊"))
        .kv(QStringLiteral("mode"), metrics.mode)
        .kv(QStringLiteral("ticks"), metrics.ticksStarted)
        .kv(QStringLiteral("completed"), metrics.ticksCompletedBeforeRelease)
        .kv(QStringLiteral("failed"), metrics.ticksFailedBeforeRelease)
        .kv(QStringLiteral("in_flight_at_release"), metrics.tickInFlightAtRelease ? 1 : 0);
}

void DictationLatencyTelemetry::clearStagedLivePreviewCycle()
{
    stagedLivePreview_.reset();
    requestScope_.beginPreviewCycle();
}

// A preview request only enters the request scope. A final request is also tied to the active
// attempt, which from then on expects callbacks for this request id.
void DictationLatencyTelemetry::noteLocalASRRequestStarted(const LocalASRRequestSnapshot& request, SteadyTime startedAt)
{
    qsizetype activePreviewRequests = 0;
    if (request.purpose == LocalASRRequestPurpose::livePreview) {
        // Registered before the count is taken, so the logged number can include this request.
        requestScope_.registerPreviewRequest(request.id, startedAt, request.cycleID);
        activePreviewRequests = requestScope_.previewRequests(request.cycleID.value_or(requestScope_.currentPreviewCycleID())).size();
    } else if (!activeAttempt_) {
        // With no attempt to tie it to, a final request is logged but not registered; the count is
        // then asked for without naming a cycle.
        activePreviewRequests = requestScope_.previewRequests(std::nullopt).size();
    } else {
        // Changes go to a copy, so the early return below leaves the active attempt untouched.
        DictationLatencyAttemptSnapshot attempt = *activeAttempt_;
        if (!SonvaleASRRequestScopeState::acceptsFinalRequestStart(attempt.authoritativeLocalASRCycleID, request.cycleID)) {
            logSonvale(QStringLiteral("request_start_ignored=%1 purpose=%2 reason=cycle_mismatch").arg(uuidText(request.id), toString(request.purpose)));
            return;
        }
        // Later sources are only fallbacks: the attempt's authoritative cycle comes first, then
        // the request's own, then the one the attempt already has, and the scope's current cycle
        // last.
        QUuid cycle = requestScope_.currentPreviewCycleID();
        if (attempt.authoritativeLocalASRCycleID)
            cycle = *attempt.authoritativeLocalASRCycleID;
        else if (request.cycleID)
            cycle = *request.cycleID;
        else if (attempt.localASRCycleID)
            cycle = *attempt.localASRCycleID;
        // A further accepted final request overwrites these three values, after which callbacks
        // are checked against the newer request id.
        attempt.localASRCycleID = cycle;
        attempt.expectedFinalLocalASRRequestID = request.id;
        attempt.localASRFinalStartedAt = startedAt;
        // Stores the cycle under the request id, so a callback that carries no cycle of its own
        // can still be matched.
        requestScope_.registerFinalRequest(request.id, cycle);
        activePreviewRequests = requestScope_.previewRequests(cycle).size();
        // Without staged metrics the count goes into an "off" record, so the report has a
        // livePreview entry even when no preview was staged.
        LivePreviewLatencyMetrics metrics = attempt.livePreview.value_or(LivePreviewLatencyMetrics::off());
        metrics.activeRequestsAtFinalStart = int(activePreviewRequests);
        attempt.livePreview = metrics;
        activeAttempt_ = std::move(attempt);
    }
    logSonvale(QStringLiteral("request_started=%1 purpose=%2 selected_mode=%3 preview_mode=%4 active_preview_requests=%5")
                   .arg(uuidText(request.id), toString(request.purpose), request.selectedMode, request.previewMode)
                   .arg(activePreviewRequests));
}

void DictationLatencyTelemetry::noteLocalASRRequestCompleted(const LocalASRRequestMetrics& metrics, SteadyTime completedAt)
{
    if (metrics.purpose == LocalASRRequestPurpose::livePreview) {
        finishPreviewRequest(metrics.requestID, metrics.cycleID, completedAt);
        return;
    }
    // The mapping is taken out before any check, so entries do not pile up for requests whose
    // attempt has ended or whose callback is refused.
    const std::optional<QUuid> mappedCycle = requestScope_.removeFinalRequestCycle(metrics.requestID);
    if (!activeAttempt_)
        return;
    // A cycle named by the callback itself outranks the one remembered at the start.
    const std::optional<QUuid> callbackCycle = metrics.cycleID ? metrics.cycleID : mappedCycle;
    DictationLatencyAttemptSnapshot attempt = *activeAttempt_;
    if (!SonvaleASRRequestScopeState::acceptsFinalCallback(attempt.expectedFinalLocalASRRequestID, attempt.localASRCycleID,
                                                           metrics.requestID, callbackCycle)) {
        logSonvale(QStringLiteral("callback_ignored=completion request=%1 reason=request_or_cycle_mismatch").arg(uuidText(metrics.requestID)));
        return;
    }
    // Must run before localASRFinalStartedAt is reset, because the overlap is measured from that
    // point and nothing is added without it.
    closeActivePreviewOverlap(completedAt, attempt);
    attempt.localASR = metrics.json;
    attempt.localASRFinalStartedAt.reset();
    activeAttempt_ = std::move(attempt);
}

// Mirrors the completion path, but keeps the error type as the failure reason and also logs failed
// previews.
void DictationLatencyTelemetry::noteLocalASRRequestFailed(const LocalASRRequestSnapshot& request, const QString& errorType,
                                                          const std::optional<LocalASRRequestMetrics>& metrics, SteadyTime completedAt)
{
    if (request.purpose == LocalASRRequestPurpose::livePreview) {
        finishPreviewRequest(request.id, request.cycleID, completedAt);
    } else {
        const std::optional<QUuid> mappedCycle = requestScope_.removeFinalRequestCycle(request.id);
        if (!activeAttempt_)
            return;
        const std::optional<QUuid> callbackCycle = request.cycleID ? request.cycleID : mappedCycle;
        DictationLatencyAttemptSnapshot attempt = *activeAttempt_;
        if (!SonvaleASRRequestScopeState::acceptsFinalCallback(attempt.expectedFinalLocalASRRequestID, attempt.localASRCycleID,
                                                               request.id, callbackCycle)) {
            logSonvale(QStringLiteral("callback_ignored=failure request=%1 reason=request_or_cycle_mismatch").arg(uuidText(request.id)));
            return;
        }
        closeActivePreviewOverlap(completedAt, attempt);
        attempt.localASRFinalStartedAt.reset();
        // A failure without metrics clears localASR, so figures from an earlier request in the
        // same attempt do not sit beside this failure.
        attempt.localASR = metrics ? std::optional(metrics->json) : std::nullopt;
        attempt.localASRFailureReason = errorType;
        activeAttempt_ = std::move(attempt);
    }
    logSonvale(QStringLiteral("request_failed=%1 purpose=%2 selected_mode=%3 error_type=%4")
                   .arg(uuidText(request.id), toString(request.purpose), request.selectedMode, errorType));
}

void DictationLatencyTelemetry::noteLocalASRRequestStarted(const LocalASRRequestSnapshot& request)
{
    // The overloads without a time use the moment of the call; the others let the caller supply
    // it.
    noteLocalASRRequestStarted(request, now());
}

void DictationLatencyTelemetry::noteLocalASRRequestCompleted(const LocalASRRequestMetrics& metrics)
{
    noteLocalASRRequestCompleted(metrics, now());
}

void DictationLatencyTelemetry::noteLocalASRRequestFailed(const LocalASRRequestSnapshot& request, const QString& errorType,
                                                          const std::optional<LocalASRRequestMetrics>& metrics)
{
    noteLocalASRRequestFailed(request, errorType, metrics, now());
}

// Adds the overlap of one finished preview to the attempt. It counts only while a final request is
// running and when the cycles agree.
void DictationLatencyTelemetry::finishPreviewRequest(const QUuid& id, const std::optional<QUuid>& callbackCycleID, SteadyTime completedAt)
{
    // Removed first, whatever the checks below decide, so a finished preview is not counted again
    // as still running when the final request closes.
    const std::optional<SonvaleASRPreviewRequestActivity> activity = requestScope_.removePreviewRequest(id);
    if (!activity || !activeAttempt_ || !activeAttempt_->localASRFinalStartedAt)
        return;
    // Only a cycle that the callback names and that differs is refused; a callback without one is
    // accepted on its request id.
    if (callbackCycleID && *callbackCycleID != activity->cycleID) {
        logSonvale(QStringLiteral("callback_ignored=preview_completion request=%1 reason=request_cycle_mismatch").arg(uuidText(id)));
        return;
    }
    if (activeAttempt_->localASRCycleID && *activeAttempt_->localASRCycleID != activity->cycleID) {
        logSonvale(QStringLiteral("callback_ignored=preview_completion request=%1 reason=cycle_mismatch").arg(uuidText(id)));
        return;
    }
    // Overlaps are summed per preview request: two previews contributing 40 and 25 ms leave 65,
    // even if they ran at the same time.
    update([&](DictationLatencyAttemptSnapshot& attempt) {
        attempt.previewOverlapAccumulatedMs +=
            SonvaleASRRequestScopeState::overlapTerm(activity->startedAt, *attempt.localASRFinalStartedAt, completedAt);
        LivePreviewLatencyMetrics metrics = attempt.livePreview.value_or(LivePreviewLatencyMetrics::off());
        metrics.overlapWithFinalMs = int(attempt.previewOverlapAccumulatedMs);
        attempt.livePreview = metrics;
    });
}

// Accounts for previews still registered when the final request ends. Those that finished earlier
// were added by finishPreviewRequest and have left the scope, and those finishing later find no
// final start and add nothing, so no preview counts twice. The caller stores the changed attempt.
void DictationLatencyTelemetry::closeActivePreviewOverlap(SteadyTime at, DictationLatencyAttemptSnapshot& attempt) const
{
    if (!attempt.localASRFinalStartedAt)
        return;
    attempt.previewOverlapAccumulatedMs += requestScope_.overlapMilliseconds(attempt.localASRCycleID, *attempt.localASRFinalStartedAt, at);
    LivePreviewLatencyMetrics metrics = attempt.livePreview.value_or(LivePreviewLatencyMetrics::off());
    metrics.overlapWithFinalMs = int(attempt.previewOverlapAccumulatedMs);
    attempt.livePreview = metrics;
}

void DictationLatencyTelemetry::noteAudioReady(qint64 audioBytes, double recordingDurationSeconds)
{
    const SteadyTime at = now();
    update([&](DictationLatencyAttemptSnapshot& a) {
        // The first call fixes the time, while size and duration take the values of the latest
        // call.
        if (!a.audioReadyAt)
            a.audioReadyAt = at;
        a.audioBytes = audioBytes;
        a.audioDurationSeconds = recordingDurationSeconds;
    });
}

void DictationLatencyTelemetry::noteTranscriptionStarted()
{
    const SteadyTime at = now();
    update([&](DictationLatencyAttemptSnapshot& a) {
        // A repeated start keeps the earliest time, so a second try counts as part of the same
        // wait.
        if (!a.transcriptionStartedAt)
            a.transcriptionStartedAt = at;
    });
}

void DictationLatencyTelemetry::noteTranscriptionCompleted(const DictationLatencyTranscription& result)
{
    const SteadyTime at = now();
    update([&](DictationLatencyAttemptSnapshot& a) {
        // Unlike the start, the latest completion wins. With a start at 100 ms and completions at
        // 600 and 900, requestToTranscriptMs is 800.
        a.transcriptCompletedAt = at;
        a.provider = result.provider;
        a.model = result.model;
        a.isLocal = result.isLocal;
        a.providerLatencyMs = result.latencyMs;
        // Without diagnostics a default value stands in, so the timings below are overwritten too
        // and none remain from an earlier result.
        const DictationLatencyRouteDiagnostics diagnostics = result.diagnostics.value_or(DictationLatencyRouteDiagnostics{});
        // The route comes from the diagnostics when there are any; otherwise only local and cloud
        // can be told apart.
        a.providerRoute = result.diagnostics ? diagnostics.route
                                             : (result.isLocal ? QStringLiteral("local") : QStringLiteral("cloud_unknown"));
        a.proxyRttMs = diagnostics.proxyRttMs;
        a.providerProcessingMs = diagnostics.providerProcessingMs;
        a.edgePostOverheadMs = diagnostics.edgePostOverheadMs;
        a.authValidationMs = diagnostics.authValidationMs;
        a.formDataParseMs = diagnostics.formDataParseMs;
        a.accessChecksMs = diagnostics.accessChecksMs;
        a.upstreamRequestMs = diagnostics.upstreamRequestMs;
        a.postGroqWritebackMs = diagnostics.postGroqWritebackMs;
    });
}

void DictationLatencyTelemetry::noteFirstTokenVisible()
{
    const SteadyTime at = now();
    update([&](DictationLatencyAttemptSnapshot& a) {
        // Later text updates must not move this point, since the report measures the wait for the
        // first one.
        if (!a.firstTokenVisibleAt)
            a.firstTokenVisibleAt = at;
    });
}

void DictationLatencyTelemetry::notePostProcessingRoute(const QString& route)
{
    update([&](DictationLatencyAttemptSnapshot& a) {
        if (!a.postProcessingRoute)
            a.postProcessingRoute = route;
    });
}

void DictationLatencyTelemetry::notePostProcessingCompleted()
{
    const SteadyTime at = now();
    update([&](DictationLatencyAttemptSnapshot& a) {
        if (!a.postProcessingCompletedAt)
            a.postProcessingCompletedAt = at;
    });
}

void DictationLatencyTelemetry::noteProcessingStep(const QString& name, SteadyTime startedAt, SteadyTime endedAt)
{
    // Steps are appended in the order of the calls, so a name noted twice gives two entries.
    update([&](DictationLatencyAttemptSnapshot& a) { a.processingSteps << DictationLatencyStepMetric::between(name, startedAt, endedAt); });
}

void DictationLatencyTelemetry::noteProcessingSteps(const QList<StepTiming>& steps)
{
    if (steps.isEmpty())
        return;
    // One update for the whole list copies the attempt once instead of once per step.
    update([&](DictationLatencyAttemptSnapshot& a) {
        for (const StepTiming& step : steps)
            a.processingSteps << DictationLatencyStepMetric::between(step.name, step.startedAt, step.endedAt);
    });
}

void DictationLatencyTelemetry::noteDeliveryStarted()
{
    const SteadyTime at = now();
    update([&](DictationLatencyAttemptSnapshot& a) {
        if (!a.deliveryStartedAt)
            a.deliveryStartedAt = at;
    });
}

void DictationLatencyTelemetry::noteDeliveryOutcome(const QString& outcome)
{
    const SteadyTime at = now();
    // Each call replaces both values, so the last delivery decides the outcome and the end of the
    // delivery span.
    update([&](DictationLatencyAttemptSnapshot& a) {
        a.lastDeliveryOutcome = outcome;
        a.deliveryCompletedAt = at;
    });
}

void DictationLatencyTelemetry::noteDeliveryCompleted(const std::optional<QString>& outcome, SteadyTime completedAt)
{
    update([&](DictationLatencyAttemptSnapshot& a) {
        // A completion without an outcome moves the end time but keeps the outcome noted before.
        if (outcome)
            a.lastDeliveryOutcome = outcome;
        a.deliveryCompletedAt = completedAt;
    });
}

void DictationLatencyTelemetry::noteDeliveryCompleted(const std::optional<QString>& outcome, const QDateTime& completedAt)
{
    // Carries a wall-clock time over to the monotonic clock by its age: a delivery completed 300
    // ms ago becomes now() minus 300 ms.
    const qint64 agoMs = completedAt.msecsTo(d_.clock.wallNow());
    noteDeliveryCompleted(outcome, now() - std::chrono::milliseconds(agoMs));
}

void DictationLatencyTelemetry::noteVisiblePanelPresented()
{
    const SteadyTime at = now();
    update([&](DictationLatencyAttemptSnapshot& a) {
        // A panel may appear without a noted delivery start, so the latest earlier stage stands
        // in. With post-processing done at 900 ms and the panel shown at 960, deliveryMs is 60;
        // with neither stage noted, start and end coincide and it is 0.
        if (!a.deliveryStartedAt)
            a.deliveryStartedAt = a.postProcessingCompletedAt ? a.postProcessingCompletedAt
                                                              : a.transcriptCompletedAt ? a.transcriptCompletedAt : std::optional(at);
        a.lastDeliveryOutcome = QStringLiteral("panel_presented");
        a.deliveryCompletedAt = at;
    });
}

void DictationLatencyTelemetry::finishCancelled(const QString& reason)
{
    if (activeAttempt_)
        finalize(DictationLatencyOutcome::cancelled, reason);
}

void DictationLatencyTelemetry::finishSuccessAfterInjection()
{
    if (!activeAttempt_)
        return;
    // Only the three texts tested below select their own outcome; a missing or different one is
    // reported as completed without injection.
    const QString last = activeAttempt_->lastDeliveryOutcome.value_or(QString());
    DictationLatencyOutcome outcome = DictationLatencyOutcome::completedWithoutInjection;
    if (last == QLatin1String("injected_external_app"))
        outcome = DictationLatencyOutcome::injectedIntoExternalApp;
    else if (last == QLatin1String("injected_ploxen_input"))
        outcome = DictationLatencyOutcome::injectedIntoPloxenInput;
    else if (last == QLatin1String("panel_presented"))
        outcome = DictationLatencyOutcome::panelPresented;
    finalize(outcome, std::nullopt);
}

// The failure reason is used only when `success` is false; a successful finish reports none.
void DictationLatencyTelemetry::finishWithoutInjection(bool success, const std::optional<QString>& failureReason)
{
    if (!activeAttempt_)
        return;
    if (!success) {
        finalize(DictationLatencyOutcome::failed, failureReason);
        return;
    }
    // An unset optional compares unequal to the text, so an attempt without a noted delivery takes
    // the second outcome.
    const bool panel = activeAttempt_->lastDeliveryOutcome == QStringLiteral("panel_presented");
    finalize(panel ? DictationLatencyOutcome::panelPresented : DictationLatencyOutcome::completedWithoutInjection, std::nullopt);
}

// The single exit for attempts that may be reported. The state is emptied before anything is
// submitted, so a call coming back in from there finds no active attempt.
void DictationLatencyTelemetry::finalize(DictationLatencyOutcome outcome, const std::optional<QString>& failureReason)
{
    const std::optional<DictationLatencyAttemptSnapshot> attempt = std::move(activeAttempt_);
    const std::optional<AccountDataLease> owner = std::move(activeAttemptOwner_);
    // Moving from an optional leaves it engaged, so without these resets the attempt would still
    // look active.
    activeAttempt_.reset();
    activeAttemptOwner_.reset();
    // No report is made without an account, or when the account has changed since the attempt
    // began; the attempt is gone either way.
    if (!attempt || !owner || !owner->accountID || !d_.accountScope.isCurrent(*owner))
        return;
    const DictationLatencyPayload payload = DictationLatencyPayloadBuilder::build(*attempt, now(), d_.clock.wallNow(), outcome,
                                                                                  failureReason, d_.releaseInfo());
    submit(payload, outcome);
}

void DictationLatencyTelemetry::submit(const DictationLatencyPayload& payload, DictationLatencyOutcome outcome)
{
    d_.feedback.submitLocal(DictationLatencyPayloadBuilder::feedbackSubmission(payload, outcome));
    LogLine(kLatencyTelemetryTag)
        .text(QStringLiteral("submitted"))
        .kv(QStringLiteral("outcome"), payload.outcome)
        .kv(QStringLiteral("route"), payload.providerRoute.value_or(QStringLiteral("unknown")))
        .kv(QStringLiteral("total"), QString::number(payload.totalMs) + QStringLiteral("ms"));
    LogLine(kLatencyTelemetryTag).text(QStringLiteral("summary ") + CloudDictationLatencyAnalyzer::compactSummary(payload));
}

// Discards rather than finalizes, so nothing measured under the former account is reported. The
// fresh request scope also forgets open requests, whose late callbacks then find no entry.
void DictationLatencyTelemetry::accountDidChange()
{
    activeAttempt_.reset();
    activeAttemptOwner_.reset();
    stagedLivePreview_.reset();
    requestScope_ = SonvaleASRRequestScopeState();
}

}  // namespace ploxen
