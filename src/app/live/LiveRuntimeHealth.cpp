/*
 * Builds the health monitor for the running application and the small conversions its snapshots
 * and guards need. The factory turns the given sources into closures: one fills a complete
 * payload, some gather inputs for the guards, and the others carry out what the guards decide. The
 * services and the delegate are fetched again on each call, so the monitor can exist before they
 * do, and missing ones lead to resting values or to no action. The clock, the settings store and
 * the hotkey service are held by reference or pointer and must outlive the monitor. Wall-clock and
 * steady times are converted into each other where a consumer needs the other kind.
 */
#include "app/live/LiveRuntimeHealth.h"

#include "app/AppDelegate.h"
#include "app/AppDelegateServices.h"
#include "app/live/LiveHotkeyService.h"
#include "diagnostics/DiagnosticsBuildInfo.h"
#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "dictation/RecordingCycleService.h"
#include "dictation/DictationLifecycleStage.h"
#include "input/HotkeyEngine.h"
#include "input/HotkeyManager.h"
#include "llm/ManagedCloudCredentialsSource.h"
#include "dictation/PendingRecordingStart.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "records/MemoryStatus.h"
#include "records/STTProviderType.h"
#include "settings/SettingsStore.h"
#include "speech/ProviderManager.h"
#include "speech/SpeechRecognitionStack.h"
#include "speech/SpeechService.h"
#include "ui/notch/AIUIOwner.h"
#include "ui/notch/NotchPresentationService.h"
#include "ui/overlay/OverlaySurface.h"

namespace ploxen {

namespace {

// Moves a wall-clock time onto the steady clock by its age. If the wall time is 10:00:00 and the
// wall clock now reads 10:00:05, the age is 5000 ms and the result is the steady now minus 5 s. A
// wall time that lies ahead of the clock has a negative age and gives a steady time after now.
std::optional<SteadyTime> steadyOf(const std::optional<QDateTime>& wall, const Clock& clock)
{
    // An event that never happened stays absent; it must not turn into some very old time.
    if (!wall)
        return std::nullopt;
    return clock.now() - std::chrono::milliseconds(wall->msecsTo(clock.wallNow()));
}

// The inverse of steadyOf: the age is measured on the steady clock and taken off the wall clock. A
// wall clock changed after the event therefore shifts the reported time, but not the age.
std::optional<QDateTime> wallOf(const std::optional<SteadyTime>& steady, const Clock& clock)
{
    if (!steady)
        return std::nullopt;
    // The cast drops anything below a millisecond, because QDateTime counts in whole milliseconds.
    const auto ago = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - *steady);
    return clock.wallNow().addMSecs(-ago.count());
}

// Collects what the resolver needs from two places: the delegate's state and the services. A
// missing hotkey service counts as not processing, and a missing speech service counts as a usable
// provider, so an application that is still starting does not report that it is preparing.
RuntimeHealthTranscriptionState transcriptionState(const AppDelegateState& state, const AppDelegateServices& s, const Clock& clock)
{
    // The resolver gets the wall time as a Date, so that it can be set against the time of the
    // last failure.
    const Date now = Date::fromDateTime(clock.wallNow());
    RuntimeTranscriptionInputs inputs;
    inputs.isRecording = state.isRecording;
    inputs.hotkeyManagerIsProcessing = s.hotkeys && s.hotkeys->isProcessing();
    inputs.hasPendingRecordingStart = state.pendingRecordingStart.has_value();
    inputs.providerHealth = s.speech && s.speech->isEffectiveProviderPreparing() ? EffectiveProviderHealth::preparing : EffectiveProviderHealth::usable;
    // Without a failure the input keeps its default; the optional is read only when it holds a
    // value.
    if (state.lastTranscriptionFailureAt)
        inputs.lastTranscriptionFailureAt = *state.lastTranscriptionFailureAt;
    return RuntimeHealthTranscription::resolve(inputs, now);
}

// The delegate's state, or the resting state before the delegate exists.
const AppDelegateState& stateOf(const AppDelegate* app)
{
    // A static object, because the function returns a reference that must stay valid after the
    // call. It is const and shared by the callers that run before the delegate exists.
    static const AppDelegateState resting;
    return app ? app->state() : resting;
}

}  // namespace

// A status that is present is shown with its own text whatever preparing says. The flag only
// chooses the text for an absent one: with no effective status, an on-device status and preparing
// true, the first field reads "Loading 0%" and the second the on-device text.
LiveHealthSpeechStatus liveHealthSpeechStatus(const std::optional<STTProviderStatus>& effective,
                                              const std::optional<STTProviderStatus>& onDevice, bool preparing)
{
    const QString absent = preparing ? QStringLiteral("Loading 0%") : QStringLiteral("Unavailable: Not registered");
    return {effective ? effective->displayText() : absent, onDevice ? onDevice->displayText() : absent};
}

// The checks run in order of precedence: the switch wins over a missing model, and a missing model
// wins over the status. With the switch off the answer is "disabled" even if a model is resolved
// and loaded.
QString liveHealthLocalAssistantState(bool useLocalLLM, std::optional<LocalLLMModel> resolved,
                                      const std::function<LocalLLMStatus(LocalLLMModel)>& status)
{
    if (!useLocalLLM)
        return QStringLiteral("disabled");
    if (!resolved)
        return QStringLiteral("needs_reselection");
    // An empty status function is allowed and counts as a model that is not loaded; calling it
    // unchecked would throw.
    return RuntimeHealthStates::localAssistantState(status ? status(*resolved) : LocalLLMStatus::notLoaded());
}

// Only the members of the sources are copied or pointed to, not the struct itself, so the caller
// may pass a temporary. The objects behind its references still have to outlive the returned
// monitor.
std::unique_ptr<RuntimeHealthMonitor> makeLiveRuntimeHealthMonitor(const LiveRuntimeHealthSources& sources)
{
    const Clock& clock = sources.scheduler.clock();
    SettingsStore* settings = &sources.settings;
    LiveHotkeyService* hotkeys = &sources.hotkeys;
    const auto services = sources.services;
    const auto delegate = sources.delegate;
    const QProcessEnvironment environment = sources.environment;

    // The last callback brings work back to the main thread; the function is moved along, since it
    // is run from there and not here.
    RuntimeHealthReporter::Dependencies reporting{sources.scheduler, sources.queue, [](bool host) { return RuntimeHealthReporter::defaultFileURL(host); },
                                                  [](std::function<void()> work) { postToMainThread(std::move(work)); }};
    // A desktop test sees the periodic checks run without waiting their 15 s: whole seconds.
    if (const int seconds = environment.value(QStringLiteral("PLOXEN_HEALTH_CHECK_SECONDS")).toInt(); seconds > 0)
        reporting.heartbeatSeconds = seconds;
    // The snapshot and the guards are assigned further down, before d is moved into the monitor.
    // An unset, non-numeric or fractional interval such as "2.5" converts to 0 above and leaves
    // the default heartbeat in place.
    RuntimeHealthMonitor::Dependencies d{
        reporting,
        clock, {}, [environment] {
            return QAAutomationAutorunPolicy::isRequested(environment);
        },
        {}};

    const auto localModelStatus = sources.localModelStatus;
    const auto agentProcessMemory = sources.agentProcessMemory;
    // Runs once for each snapshot. The services and the delegate are read a single time at the
    // top, so that all fields of one payload come from the same set. The clock is captured by
    // reference to the scheduler's own object, not to a local, and so stays valid after the
    // factory returns.
    d.snapshot = [&clock, settings, hotkeys, services, delegate, localModelStatus, agentProcessMemory](const QDateTime& now) {
        const AppDelegateServices s = services();
        const AppDelegate* app = delegate();
        const AppDelegateState& state = stateOf(app);
        HotkeyManager& manager = hotkeys->engine().manager();
        RuntimeHealthPayload p;
        p.timestamp = RuntimeHealthPayload::formatInstant(now);
        const DiagnosticsBuildInfo build = DiagnosticsBuildInfo::current();
        p.app_version = build.appVersion;
        p.build_id = build.bundleVersion;

        // The input state is read once, because both the hotkey state and the enabled flag below
        // depend on it and must agree.
        const HotkeyInputState input = manager.inputState()();
        p.hotkey_state = toString(RuntimeHealthStates::resolveHotkey(state.hotkeyRecoveryCircuitOpenedAt.has_value(), false, input));
        p.event_tap_created = manager.eventTapCreated()();
        p.fallback_monitor_active = manager.usingFallbackMonitor();
        p.ax_trusted = manager.isAccessibilityTrusted();
        // Enabled needs both facts: the tap was created and the input state says that the tap is
        // what delivers events. A tap that exists while the state is anything else counts as
        // created but not enabled.
        p.event_tap_enabled = manager.eventTapCreated()() && input == HotkeyInputState::readyEventTap;
        p.event_tap_unrecoverable = false;
        p.hotkey_engine_state = manager.fnEngineStateDescription();
        if (const auto at = manager.lastHotkeyEventAt())
            p.hotkey_last_event_at = RuntimeHealthPayload::formatInstant(*at);
        if (const auto source = manager.lastHotkeyEventSource())
            p.hotkey_last_event_source = toString(*source);
        p.hotkey_last_failure_reason = toString(manager.lastFailureReason());
        const HotkeyPowerDebugState power = manager.powerDebugState();
        p.hotkey_is_key_down = power.isHotkeyDown;
        p.hotkey_suppress_until_release = power.suppressFnUntilRelease;

        // The managed cloud's credentials as this build holds them; no authentication error
        // codes are reported by it yet.
        RuntimeHealthProxySnapshot proxy;
        if (s.managedCloud) {
            // Only the presence of the tokens goes into the payload, not their contents; the
            // health file must stay free of credentials.
            proxy.hasDeviceToken = s.managedCloud->deviceToken().has_value();
            proxy.hasCloudSession = s.managedCloud->cloudSessionToken().has_value();
            // Registration is derived from the device token, so these two flags are equal in every
            // payload.
            proxy.isRegistered = proxy.hasDeviceToken;
        }
        p.proxy_registered = proxy.isRegistered;
        p.has_device_token = proxy.hasDeviceToken;
        p.has_cloud_session = proxy.hasCloudSession;
        p.last_cloud_auth_code = proxy.lastAuthCode;
        // The first argument is true only with both the device token and the cloud session. A
        // device token alone is passed on as registered without a session.
        p.cloud_state = toString(RuntimeHealthStates::resolveCloud(proxy.hasDeviceToken && proxy.hasCloudSession, proxy.lastAuthCode.has_value(),
                                                                    proxy.isRegistered, proxy.hasDeviceToken));

        p.recording_locked = state.isLockedRecording;
        p.recording_requires_hotkey_release = state.currentRecordingRequiresPhysicalHotkeyRelease;
        // The start is kept on the steady clock while the file holds wall-clock times, so it is
        // converted first. Outside a recording, or without a start time, both fields keep their
        // defaults and no old start is reported.
        if (state.isRecording) {
            if (const auto started = wallOf(state.recordingStartTime, clock)) {
                p.recording_started_at = RuntimeHealthPayload::formatInstant(*started);
                p.recording_age_seconds = RuntimeHealthStates::recordingAgeSeconds(*started, now);
            }
        }
        // These three are fixed texts; no account state is read for them.
        p.auth_storage_mode = QStringLiteral("versioned_keychain");
        p.auth_migration_state = QStringLiteral("done");
        p.auth_session_state = QStringLiteral("signed_out");
        p.transcription_state = toString(transcriptionState(state, s, clock));
        p.dictation_lifecycle_stage = toString(state.processing.stage);

        const OverlaySurface* overlay = app ? app->overlayWindow() : nullptr;
        const bool overlayExists = overlay && overlay->isAvailable();
        p.overlay_state = overlayExists ? QStringLiteral("mini") : QStringLiteral("uninitialized");
        p.overlay_visible = false;
        // This call reads overlay_visible and dictation_lifecycle_stage back from the payload, so
        // both must be filled in before it. Either research session id, the active or the current
        // one, is enough to count as research.
        p.overlay_progress_owner = toString(RuntimeHealthStates::resolveOverlayProgressOwner(
            std::nullopt, p.overlay_visible, state.pendingRecordingStart.has_value(), state.processing.pendingTranscriptionJob.has_value(),
            p.dictation_lifecycle_stage, state.activeResearchSessionId || state.currentResearchSessionId, false,
            state.startupWarmupStatusActive, s.speech && s.speech->isTranscriptionInProgress()));

        // Values for the time before the registry exists: the effective provider is taken to be
        // the selected one, and the mode follows from whether that is the on-device recognizer.
        // The registry's answers replace them below.
        const QString selected = STTProvider::persistedRawValue(settings->selectedProvider());
        p.selected_transcription_provider = selected;
        p.effective_transcription_provider = selected;
        const bool preparing = s.speech && s.speech->isEffectiveProviderPreparing();
        std::optional<STTProviderStatus> effectiveStatus;
        std::optional<STTProviderStatus> onDeviceStatus;
        p.active_transcription_mode = settings->selectedProvider() == STTProviderType::sonvaleParakeet ? QStringLiteral("Local") : QStringLiteral("Cloud");
        p.local_transcription_setup_phase = QStringLiteral("Preparing");
        // Without a registry both statuses stay empty and the speech fields get the text for an
        // absent status.
        if (const ProviderManager* registry = SpeechRecognitionStack::current()) {
            // The registry's view: a failed on-device setup is its error, while the provider
            // itself still shows the step it failed at.
            const EffectiveTranscriptionModeSnapshot mode = registry->effectiveTranscriptionModeSnapshot();
            p.effective_transcription_provider = mode.effectiveProvider.effectiveProviderID;
            effectiveStatus = mode.effectiveProvider.status;
            onDeviceStatus = registry->adminSonvaleStatus();
            p.active_transcription_mode = mode.routeTagText();
            p.local_transcription_setup_phase = mode.localSetup.chipText();
            p.temporary_cloud_transcription_fallback = mode.usesTemporaryCloudFallback;
        }
        const LiveHealthSpeechStatus speech = liveHealthSpeechStatus(effectiveStatus, onDeviceStatus, preparing);
        p.effective_transcription_status = speech.effectiveStatus;
        p.parakeet_init_state = speech.parakeetInitState;
        p.local_assistant_state =
            liveHealthLocalAssistantState(settings->useLocalLLM(), settings->resolvedSelectedLLMModel(), localModelStatus);
        // Sampled at most a minute old: on the main thread the sampler answers from its cache and
        // refreshes in the background, so the file never waits for the process table.
        if (agentProcessMemory) {
            const AgentProcessMemorySampler::Snapshot agent = agentProcessMemory(std::chrono::seconds(60));
            p.openwork_process_count = agent.processCount;
            p.openwork_rss_mb = agent.rssMB;
        }
        // The division yields whole megabytes before the agent's share is added: 314572800 bytes
        // give 300, and with 120 for the agent processes the sum is 420. The agent field must be
        // set first; without a sampler it has its default.
        p.tuskel_family_memory_mb = qint64(ResidentMemory::currentBytes() / (1024 * 1024)) + p.openwork_rss_mb;
        if (state.pendingRecordingStart)
            p.pending_recording_start_reason = state.pendingRecordingStart->reason;
        p.last_error = RuntimeHealthStates::lastError(proxy.lastAuthMessage, state.lastTranscriptionFailureMessage, manager.lastStartError()());
        return p;
    };

    RuntimeHealthGuards::Operations& g = d.guards;
    // Inputs for the Fn watchdog. The manager notes its events in wall time, so both times are
    // moved onto the steady clock, where a change of the system time cannot make a gap look longer
    // or shorter once converted.
    g.fnWatchdogInputs = [&clock, hotkeys, services, delegate] {
        const AppDelegateServices s = services();
        const AppDelegate* app = delegate();
        HotkeyManager& manager = hotkeys->engine().manager();
        RuntimeHealthGuards::FnWatchdogInputs in;
        in.isRecording = app && app->state().isRecording;
        in.isProcessing = s.hotkeys && s.hotkeys->isProcessing();
        in.triggerKeyIsFn = s.hotkeys && s.hotkeys->currentHotkey() == HotkeyType::fn;
        in.lastRawFnDownObservedAt = steadyOf(manager.lastRawFnDownObservedAt(), clock);
        in.lastHotkeyDelegateDispatchAt = steadyOf(manager.lastHotkeyDelegateDispatchAt(), clock);
        return in;
    };
    // Without a delegate or a hotkey service the default inputs are returned unchanged, because a
    // key state cannot be judged with half of the facts.
    g.releaseGuardInputs = [hotkeys, services, delegate] {
        const AppDelegateServices s = services();
        const AppDelegate* app = delegate();
        RuntimeHealthGuards::ReleaseGuardInputs in;
        if (!app || !s.hotkeys)
            return in;
        const AppDelegateState& state = app->state();
        HotkeyManager& manager = hotkeys->engine().manager();
        in.isRecording = state.isRecording;
        in.isLockedRecording = state.isLockedRecording;
        in.isHotkeyTrigger = state.currentRecordingTrigger == RecordingTriggerSource::hotkey;
        in.requiresPhysicalHotkeyRelease = state.currentRecordingRequiresPhysicalHotkeyRelease;
        // For a trigger key other than Fn this and the physical state below come from the same
        // query, so they normally agree; only with Fn can the two differ.
        in.managerReportsKeyDown = s.hotkeys->isHotkeyDown();
        in.engineIsIdle = manager.fnEngineStateDescription() == QLatin1String("idle");
        // Only the Fn stand-in can be read off the keyboard here; for other trigger keys the
        // manager's own view stands in for the physical state.
        in.hotkeyIsPhysicallyDown = s.hotkeys->currentHotkey() == HotkeyType::fn ? s.hotkeys->isFnPhysicallyDown() : s.hotkeys->isHotkeyDown();
        // Passed on as it is, because the delegate already keeps the start on the steady clock.
        in.recordingStartTime = state.recordingStartTime;
        return in;
    };
    // Gathers who should be showing the AI presentation and what is hidden. Without a delegate the
    // defaults are returned.
    g.aiPresentationInputs = [settings, services, delegate] {
        const AppDelegateServices s = services();
        const AppDelegate* app = delegate();
        RuntimeHealthGuards::AIPresentationInputs in;
        if (!app)
            return in;
        const AppDelegateState& state = app->state();
        in.isRecording = state.isRecording;
        in.isProcessing = s.hotkeys && s.hotkeys->isProcessing();
        in.hasActiveResearchSession = state.activeResearchSessionId.has_value();
        in.overlayAIPresentationHidden = app->overlayWindow() && app->overlayWindow()->isAIPresentationHidden();
        in.compactNotchPresentationEnabled = settings->enableNotchCompactPresentation();
        // A missing notch service counts as not owning the presentation, the same as a hidden one.
        in.notchOwnsAIPresentation = s.notch && !s.notch->isNotchPresentationHidden();
        in.aiOwnerIsNotch = state.aiUIOwner == AIUIOwner::notch;
        return in;
    };
    g.markDelegateDispatchMissing = [hotkeys] { hotkeys->engine().manager().markDelegateDispatchMissing(); };
    // The services are fetched when the guard acts, not when it is set up, so a service created
    // later is found and an absent one makes this a no-op.
    g.evaluateHotkeyHealth = [services](const QString& trigger) {
        if (const AppDelegateServices s = services(); s.hotkeys)
            s.hotkeys->evaluateHotkeyHealth(trigger);
    };
    g.stopRecording = [services] {
        if (const AppDelegateServices s = services(); s.recordingCycle)
            s.recordingCycle->stopRecording();
    };
    g.recoverAIUIPresentation = [delegate](const QString& reason) {
        if (AppDelegate* app = delegate())
            app->recoverAIUIPresentation(reason);
    };
    // The release guard writes the health file through the monitor that runs it.
    auto self = std::make_shared<RuntimeHealthMonitor*>(nullptr);
    // The closure is made before the monitor, so it shares a slot that is still null at this
    // point; a call before the slot is filled does nothing. The slot holds a plain pointer because
    // the monitor owns this closure, and an owning pointer back would keep both alive forever.
    g.updateRuntimeHealthFile = [self](const QString& trigger) {
        if (*self)
            (*self)->updateRuntimeHealthFile(trigger);
    };
    // d is moved from here on, so the guards and the snapshot must be complete by now. The slot is
    // filled right after construction.
    auto monitor = std::make_unique<RuntimeHealthMonitor>(std::move(d));
    *self = monitor.get();
    return monitor;
}

}  // namespace ploxen
