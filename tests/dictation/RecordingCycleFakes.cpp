/*
 * Turns what the recording cycle does to its neighbours into lines of text in one shared journal,
 * so a test can check both the calls and their order across fakes. The fakes answer from plain
 * fields that a test sets beforehand, and the speech registry plays back queued scripts, waiting
 * on the scheduler's virtual time. The harness wires the fakes into a real cycle and attaches it.
 * Its dictate() then plays the microphone's part: start, let time pass, stop, and hand over the
 * audio, since the audio fake itself delivers none.
 */
#include "dictation/RecordingCycleFakes.h"

#include "platform/Async.h"
#include "platform/WavFile.h"

#include <cmath>

namespace ploxen::test {

namespace {

// Journal lines are compared as text, so this fixes the spelling of booleans that expectations
// must match, as in "Audio.hotkeyHeld(true)".
QString onOff(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Without a default branch, a value outside the listed states falls through to the empty string
// and is journaled as "Pill.state()".
QString pillName(RecordingCyclePresentation::PillState state)
{
    using P = RecordingCyclePresentation::PillState;
    switch (state) {
    case P::mini: return QStringLiteral("mini");
    case P::idle: return QStringLiteral("idle");
    case P::loading: return QStringLiteral("loading");
    case P::listening: return QStringLiteral("listening");
    case P::locked: return QStringLiteral("locked");
    case P::processing: return QStringLiteral("processing");
    case P::success: return QStringLiteral("success");
    case P::recoverable: return QStringLiteral("recoverable");
    case P::error: return QStringLiteral("error");
    }
    return {};
}

QString styleName(RecordingCyclePresentation::HintStyle style)
{
    using S = RecordingCyclePresentation::HintStyle;
    switch (style) {
    case S::processing: return QStringLiteral("processing");
    case S::notice: return QStringLiteral("notice");
    case S::failure: return QStringLiteral("failure");
    case S::success: return QStringLiteral("success");
    }
    return {};
}

}  // namespace

// Keeps journal order and repeated lines. The match is case-sensitive and on plain text, so
// "Audio.st" finds both "Audio.start" and "Audio.stop", and an empty prefix returns the whole
// journal.
QStringList CycleJournal::matching(const QString& prefix) const
{
    QStringList out;
    for (const QString& call : calls) {
        if (call.startsWith(prefix))
            out << call;
    }
    return out;
}

// --- Microphone, keys, health, telemetry -------------------------------------------------------------

void CycleAudioFake::setHotkeyHeld(bool held) { j.add(QStringLiteral("Audio.hotkeyHeld(%1)").arg(onOff(held))); }

void CycleAudioFake::enableLockedMode(bool enforce, bool fromNow)
{
    j.add(QStringLiteral("Audio.lockedMode(%1,%2)").arg(onOff(enforce), onOff(fromNow)));
}

// The minimum length is ignored: the caller gets whatever the test put in soFar, even when nothing
// is being captured, and nullopt when it was left unset.
std::optional<QByteArray> CycleAudioFake::snapshotWAVDataForLivePreview(double) const
{
    return soFar;
}

void CycleAudioFake::setCaptureProfile(CaptureProfile profile)
{
    j.add(QStringLiteral("Audio.profile(%1)").arg(profile == CaptureProfile::aiCommand ? QStringLiteral("aiCommand") : QStringLiteral("dictation")));
}

DictationAudioService::StartResult CycleAudioFake::startRecording()
{
    // Journaled before the outcome is decided, so a start that the script refuses leaves this line
    // too. To tell the two apart, look at capturing or at what the cycle did next.
    j.add(QStringLiteral("Audio.start"));
    capturing = startStatus == StartResult::Status::started;
    return {startStatus, std::nullopt};
}

// Ends the capture without producing a recording. The finished audio reaches the cycle only when
// the test calls recordingCompleted(), as dictate() does.
void CycleAudioFake::stopRecording()
{
    j.add(QStringLiteral("Audio.stop"));
    capturing = false;
}

void CycleAudioFake::cancelRecording()
{
    j.add(QStringLiteral("Audio.cancel"));
    capturing = false;
}

// The launch age is dropped; only the attempt number reaches the journal and the snapshot.
void CycleAudioFake::configureStartupDictationDiagnostics(int attempt, double)
{
    j.add(QStringLiteral("Audio.startupDiagnostics(%1)").arg(attempt));
    // Starts from a blank snapshot so that nothing from an earlier attempt carries over.
    diagnostics = StartupDictationDiagnosticsSnapshot{};
    diagnostics->attemptIndex = attempt;
}

void CycleAudioFake::clearStartupDictationDiagnostics() { diagnostics.reset(); }

std::optional<StartupDictationDiagnosticsSnapshot> CycleAudioFake::consumeStartupDictationDiagnosticsSnapshot()
{
    // Hands the snapshot over once: the exchange empties the field, so a second call without a new
    // configure gets nullopt.
    return std::exchange(diagnostics, std::nullopt);
}

void CycleHotkeysFake::setProcessing(bool value)
{
    // This is the flag isProcessing() answers with, and dictate() reads it to learn whether the
    // stop was accepted.
    processing = value;
    j.add(QStringLiteral("Hotkeys.processing(%1)").arg(onOff(value)));
}

void CycleTelemetryFake::beginLatencyAttempt(const QString& mode, const QString& trigger, const QString& origin,
                                             const std::optional<QUuid>& cycle)
{
    // The cycle's id stays out of the line but is still passed to the forwarded recorder. The
    // journal entry comes first, so lines written while forwarding would follow it.
    j.add(QStringLiteral("Telemetry.begin(%1,%2,%3)").arg(mode, trigger, origin));
    if (forwardTo)
        forwardTo->beginLatencyAttempt(mode, trigger, origin, cycle);
}

void CycleTelemetryFake::noteAudioReady(qint64 bytes, double seconds)
{
    j.add(QStringLiteral("Telemetry.audioReady(%1)").arg(bytes));
    if (forwardTo)
        forwardTo->noteAudioReady(bytes, seconds);
}

void CycleTelemetryFake::noteTranscriptionStarted()
{
    j.add(QStringLiteral("Telemetry.transcriptionStarted"));
    if (forwardTo)
        forwardTo->noteTranscriptionStarted();
}

void CycleTelemetryFake::noteTranscriptionCompleted(const DictationLatencyTranscription& result)
{
    j.add(QStringLiteral("Telemetry.transcriptionCompleted(%1)").arg(result.provider.value_or(QString())));
    if (forwardTo)
        forwardTo->noteTranscriptionCompleted(result);
}

void CycleTelemetryFake::finishLatencyAttemptCancelled(const QString& reason)
{
    j.add(QStringLiteral("Telemetry.cancelled(%1)").arg(reason));
    if (forwardTo)
        forwardTo->finishLatencyAttemptCancelled(reason);
}

void CycleTelemetryFake::finishLatencyAttemptWithoutInjection(bool success, const std::optional<QString>& reason)
{
    // A missing reason becomes empty text, so a success without one reads
    // "Telemetry.withoutInjection(true,)", comma included.
    j.add(QStringLiteral("Telemetry.withoutInjection(%1,%2)").arg(onOff(success), reason.value_or(QString())));
    if (forwardTo)
        forwardTo->finishLatencyAttemptWithoutInjection(success, reason);
}

// --- Registry -------------------------------------------------------------------------------------------

ScriptedRegistry::Readiness ScriptedRegistry::ready(Duration delay, std::optional<STTProviderStatus> status, QStringList progress)
{
    Readiness readiness;
    readiness.delay = delay;
    // Passing nullopt here scripts a failure: ensureEffectiveProviderReady() then answers with the
    // default "not ready" error unless the test replaces it.
    readiness.status = std::move(status);
    readiness.progress = std::move(progress);
    return readiness;
}

ScriptedRegistry::Transcription ScriptedRegistry::says(const QString& text, Duration delay, QStringList partials)
{
    Transcription transcription;
    transcription.delay = delay;
    transcription.text = text;
    transcription.partials = std::move(partials);
    return transcription;
}

ScriptedRegistry::Transcription ScriptedRegistry::failsWith(SpeechError error)
{
    Transcription transcription;
    // Absent text is what makes transcribe() answer with the error. An empty string would count as
    // a successful, empty transcript.
    transcription.text.reset();
    transcription.error = std::move(error);
    return transcription;
}

QCoro::Task<Result<EffectiveSTTProviderSnapshot, SpeechError>> ScriptedRegistry::ensureEffectiveProviderReady(
    ReadinessProgress progress, CancellationToken token)
{
    // Counted on entry, so attempts that later fail or are cancelled are included.
    ++readinessCalls;
    // Copied, not referenced: pop_front() destroys the queue's element, and the script is still
    // needed after the wait below. The queue must hold at least one entry, because front() on an
    // empty deque is undefined.
    const Readiness script = readiness.front();
    // With A and B queued, the first call plays A and removes it; the second and later calls play
    // B.
    if (readiness.size() > 1)
        readiness.pop_front();
    // Messages go out before the wait, all with the fixed fraction 0.5, even when the script ends
    // in failure or the wait is cancelled.
    for (const QString& message : script.progress) {
        if (progress)
            progress(0.5, message);
    }
    // A false result means the token was cancelled. Returning here, like the scripted failure
    // below, leaves the stored snapshot as it was.
    if (!co_await sleepFor(scheduler_, script.delay, token))
        co_return failure(SpeechError::cancelled());
    if (!script.status)
        co_return failure(script.error);
    // Read after the wait, so changes a test makes to the snapshot meanwhile are included. Only
    // the status is replaced, and storing the result keeps effectiveProviderSnapshot() in
    // agreement with this answer.
    EffectiveSTTProviderSnapshot answer = snapshot;
    answer.status = *script.status;
    snapshot = answer;
    co_return answer;
}

QCoro::Task<Result<STTTranscriptionResult, SpeechError>> ScriptedRegistry::transcribe(Request request, RouteEventHandler routeEvent,
                                                                                   PartialTranscriptHandler progress,
                                                                                   CancellationToken token)
{
    // A copy for the same reason as in the readiness script: the element may be removed before the
    // coroutine resumes.
    const Transcription script = transcriptions.front();
    if (transcriptions.size() > 1)
        transcriptions.pop_front();
    // Recorded before the wait, so calls also lists requests that end in failure or cancellation.
    // A request without a vocabulary context is recorded with no bundle identifier.
    calls.push_back({request.audioData, request.cycleID, request.recordingDurationSeconds,
                     request.vocabularyContext ? request.vocabularyContext->appBundleIdentifier() : std::nullopt});
    // Raised before the callbacks, so a handler that asks isTranscriptionInProgress() during a
    // route event or partial sees true.
    inProgress = true;
    if (script.routeEvent && routeEvent)
        routeEvent(*script.routeEvent);
    for (const QString& partial : script.partials) {
        if (progress)
            progress(partial, 0.5f);
    }
    // The outcome is kept in a variable so the flag can be lowered first. Returning straight from
    // a cancelled wait would leave the registry looking busy.
    const bool slept = co_await sleepFor(scheduler_, script.delay, token);
    inProgress = false;
    if (!slept)
        co_return failure(SpeechError::cancelled());
    if (!script.text)
        co_return failure(script.error);
    STTTranscriptionResult result;
    result.text = *script.text;
    result.language = QStringLiteral("en");
    // A fixed figure, unrelated to the scripted delay: a transcription scripted to take ten hours
    // still reports 120.
    result.latencyMs = 120;
    // Provider, model and isLocal all follow onDevice, so a scripted result cannot mix a local
    // provider with a cloud model.
    result.providerInfo.provider = script.onDevice ? QStringLiteral("sonvale-parakeet") : QStringLiteral("groq-cloud");
    result.providerInfo.model = script.onDevice ? QStringLiteral("parakeet-tdt-0.6b-v3") : QStringLiteral("whisper-large-v3-turbo");
    result.providerInfo.isLocal = script.onDevice;
    result.shortened = script.shortened;
    result.heardText = script.heard;
    co_return result;
}

// --- Presentation ----------------------------------------------------------------------------------

void PresentationFake::setPillState(PillState state) { j.add(QStringLiteral("Pill.state(%1)").arg(pillName(state))); }

void PresentationFake::resetPillToMini(bool preserving)
{
    j.add(QStringLiteral("Pill.resetToMini(%1)").arg(onOff(preserving)));
}

void PresentationFake::setPartialText(const QString& text, float) { j.add(QStringLiteral("Pill.partial(%1)").arg(text)); }

void PresentationFake::setModeBadge(const std::optional<QString>& label, const std::optional<QImage>&)
{
    // The image is not recorded, and a missing label reads "Pill.badge(none)", which a label
    // spelled "none" would also give.
    j.add(QStringLiteral("Pill.badge(%1)").arg(label.value_or(QStringLiteral("none"))));
}

void PresentationFake::setLockedLook(bool locked) { j.add(QStringLiteral("Pill.locked(%1)").arg(onOff(locked))); }

void PresentationFake::showToast(const QString& text, double seconds)
{
    // The number is written in its short form, so 2.0 seconds appears as "2" and 2.5 as "2.5".
    j.add(QStringLiteral("Pill.toast(%1,%2)").arg(text).arg(seconds));
}

void PresentationFake::showTranslationTargetPicker(const QList<TranslationTargetLanguage>&, const QString& selected,
                                                   std::function<void(const QString&)> onSelect)
{
    j.add(QStringLiteral("Pill.picker(%1)").arg(selected));
    // Kept so a test can play the user's choice by calling it. A later picker replaces it, while
    // clearing the picker only adds a journal line and leaves it in place.
    pickerSelection = std::move(onSelect);
}

void PresentationFake::showTransientProcessingInfo(const QString& text, double seconds, HintStyle style)
{
    // This line has no "Pill." prefix, so matching("Pill.") does not return it.
    j.add(QStringLiteral("Info(%1,%2,%3)").arg(text).arg(seconds).arg(styleName(style)));
}

void PresentationFake::showCommandHintBanner(const QString& text, double seconds, const std::optional<QString>& title,
                                             std::function<void()> action)
{
    j.add(QStringLiteral("Banner(%1,%2,%3)").arg(text).arg(seconds).arg(title.value_or(QString())));
    // Empty when the banner came without an action, so check it before calling; invoking an empty
    // std::function throws.
    bannerAction = std::move(action);
}

void PresentationFake::presentCompletionWithoutInjection(bool success, const std::optional<QString>& error, bool preserve,
                                                         const DictationCycleID&)
{
    j.add(QStringLiteral("Completion.withoutInjection(%1,%2,%3)").arg(onOff(success), error.value_or(QString()), onOff(preserve)));
}

void PresentationFake::setNotchAIPresentationPinned(bool pinned, const QString& reason)
{
    j.add(QStringLiteral("Notch.pinned(%1,%2)").arg(onOff(pinned), reason));
}

void PresentationFake::hideNotch(bool force) { j.add(QStringLiteral("Notch.hide(%1)").arg(onOff(force))); }

void PresentationFake::handAIPresentationToOverlay(const QString& phase, const std::optional<QUuid>&)
{
    j.add(QStringLiteral("Notch.toOverlay(%1)").arg(phase));
}

void PresentationFake::closeResearchPanel(bool animated) { j.add(QStringLiteral("Research.close(%1)").arg(onOff(animated))); }

// --- Harness ------------------------------------------------------------------------------------------

QByteArray wavOfSeconds(double seconds)
{
    WavAudio audio;
    audio.sampleRate = 16000;
    // Rounds to the nearest frame instead of cutting off, so a product just below a whole number
    // loses no frame. 0.5 seconds gives 8000 frames.
    const int frames = int(std::lround(seconds * 16000.0));
    // A negative length is clamped to zero and gives a WAV without samples; converted directly to
    // size_t it would ask for an enormous buffer.
    std::vector<float> samples(size_t(std::max(frames, 0)));
    // A step of 0.05 radians per sample at 16000 samples a second is a tone of about 127 Hz, with
    // a peak of a tenth of full scale.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.1f * float(std::sin(double(i) * 0.05));
    audio.channels.push_back(std::move(samples));
    return WavFile::encodePcm16(audio);
}

AudioCaptureEvidence speechEvidence(bool silent)
{
    AudioCaptureEvidence evidence;
    evidence.inputDeviceName = QStringLiteral("Built-in Microphone");
    // Stays at 40 even when silent: buffers arrived but carried no level, which differs from a
    // microphone that delivered nothing. With speech, 30 of the 40 count as voiced.
    evidence.bufferCount = 40;
    evidence.averageRMS = silent ? 0.0f : 0.05f;
    evidence.peakRMS = silent ? 0.0f : 0.2f;
    evidence.voicedBufferCount = silent ? 0 : 30;
    return evidence;
}

RecordingCycleHarness::RecordingCycleHarness(RecordingCycle::Operations operations)
{
    registry.snapshot.status = STTProviderStatus::ready();
    registry.snapshot.selectedProviderType = STTProviderType::groqCloud;
    // Taken from the virtual clock, so the app's age grows only as the test advances time.
    state.appLaunchDate = h.time.clock().now();
    state.dictationAccountLease = h.scope.current();
    RecordingCycle::Services services;
    // The same scheduler drives the scripted registry, so one advance() moves both the cycle's
    // timers and the scripted delays.
    services.scheduler = &h.time.scheduler();
    services.accountScope = &h.scope;
    services.settings = &settings;
    services.notifications = &h.notifications;
    services.audio = &audio;
    services.hotkeys = &hotkeys;
    services.registry = &registry;
    services.health = &health;
    services.telemetry = &telemetry;
    services.retryCache = &retryCache;
    services.completion = &completion;
    services.keyMonitor = &keys;
    services.responders = &responders;
    services.clipboard = &clipboard;
    CycleJournal* j = &journal;
    if (!operations.playStartSound)
        operations.playStartSound = [j] { j->add(QStringLiteral("Sound.start")); };
    if (!operations.playStopSound)
        operations.playStopSound = [j] { j->add(QStringLiteral("Sound.stop")); };
    if (!operations.playErrorSound)
        operations.playErrorSound = [j] { j->add(QStringLiteral("Sound.error")); };
    if (!operations.pauseMedia)
        operations.pauseMedia = [j] { j->add(QStringLiteral("Media.pause")); };
    if (!operations.resumeMedia)
        operations.resumeMedia = [j] { j->add(QStringLiteral("Media.resume")); };
    cycle = std::make_unique<RecordingCycle>(services, std::move(operations));
    // Attached only after construction, and before the test can reach the cycle through c().
    cycle->attach(&state, &presentation, &commandHotkeys);
}

RecordingCycleHarness::~RecordingCycleHarness()
{
    // Detaches and destroys the cycle in the destructor body, while the fakes it holds pointers to
    // are still alive; members are destroyed only after the body ends.
    cycle->detachFromDelegate();
    cycle.reset();
}

void RecordingCycleHarness::dictate(double seconds, std::optional<QByteArray> audioData, InputMode mode)
{
    cycle->startRecording(false, mode, RecordingTriggerSource::hotkey);
    // Runs what falls due during the hold, so timers the cycle set at the start fire before the
    // stop.
    advance(secondsToDuration(seconds));
    cycle->stopRecording();
    // The audio is handed over only if recording has ended and processing has begun. Otherwise the
    // call returns quietly, so a test expecting a transcript should check that one arrived.
    if (state.isRecording || !hotkeys.processing)
        return;  // dropped by the stop
    // dictate(2.0) delivers 32000 frames by default. The evidence reports speech even when the
    // caller passes its own audio, so a silent recording needs a direct recordingCompleted() call.
    // Scripted delays have not elapsed yet; the test still has to advance time.
    cycle->recordingCompleted(audioData ? *audioData : wavOfSeconds(seconds), speechEvidence());
}

}  // namespace ploxen::test
