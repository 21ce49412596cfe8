/*
 * Drives one microphone capture from device set-up to a finished WAV image. Set-up, start and stop
 * are separate steps: setupAudioEngine chooses a device and format, startAudioEngine opens it, and
 * stopRecording turns the collected samples into a result for the delegate. A recording belongs to
 * the account lease taken at its start, and that lease is checked again before a result is handed
 * over. Each set-up gets a fresh engineGeneration_, which travels with the tap callback so that
 * blocks of an older capture can be told apart. The sample buffer, converter, owner and generation
 * are shared with the tap thread and guarded by audioDataLock_, while the main thread decides when
 * a recording begins and ends.
 */
#include "audio/AudioEngine.h"

#include "audio/AudioEngineDelegate.h"
#include "audio/DictationSampleRateConverter.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/QtAudioInput.h"

#include <QObject>

namespace ploxen {

namespace {

const QString kAudioEngineTag = QStringLiteral("[AudioEngine]");

void audioEngineLog(const char* emoji, const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kAudioEngineTag, QString::fromUtf8(emoji), level).text(text);
}

const char* yesNo(bool value) { return value ? "YES" : "NO"; }
const char* trueFalse(bool value) { return value ? "true" : "false"; }
const char* oneZero(bool value) { return value ? "1" : "0"; }

}  // namespace

// Dictation leaves the switch and takes the class constants; aiCommand has its own set. The two
// differ in both directions: aiCommand waits longer in silence (1.6 s against 1.2 s) but accepts a
// shorter recording (0.32 s against 0.5 s).
AudioEngine::CaptureThresholds AudioEngine::thresholds(CaptureProfile profile)
{
    switch (profile) {
    case CaptureProfile::aiCommand: return {0.00075f, 1.6, 0.32, 0.00022f};
    case CaptureProfile::dictation: break;
    }
    return {silenceThreshold, silenceDuration, minimumDuration, minAudioContentThreshold};
}

QString AudioEngine::toString(CaptureProfile profile)
{
    return profile == CaptureProfile::aiCommand ? QStringLiteral("aiCommand") : QStringLiteral("dictation");
}

// Accepts exactly the two spellings toString produces, case included, so "AICommand" gives nullopt
// and the caller has to choose a fallback.
std::optional<AudioEngine::CaptureProfile> AudioEngine::captureProfileFromString(const QString& raw)
{
    if (raw == QLatin1String("dictation"))
        return CaptureProfile::dictation;
    if (raw == QLatin1String("aiCommand"))
        return CaptureProfile::aiCommand;
    return std::nullopt;
}

AudioEngine::AudioEngine(AudioInput& input, AccountDataScope& accountScope, Scheduler& scheduler, AudioEngineServices services)
    : input_(input)
    , accountScope_(accountScope)
    , scheduler_(scheduler)
    , services_(std::move(services))
    , mainContext_(std::make_unique<QObject>())
    , engineGeneration_(QUuid::createUuid())
    , savedRecordings_(accountScope, scheduler.clock())
{
    assertMainThread("AudioEngine");
    // Both this observer and the device handler below capture this, so the destructor must detach
    // them before the members they use go away.
    accountObserver_ = accountScope_.notificationCenter().addObserver(
        AccountDataScope::tuskelAccountDataDidChange, &accountScope_, [this](const Notification&) { handleAccountDataChange(); });
    input_.setDevicesChangedHandler([this] { handleDevicesChanged(); });
    // Expired recordings are purged once per engine, at construction; 259200 s is three days.
    purgeExpiredSavedRecordings(savedRecordingRetentionSeconds);
}

AudioEngine::~AudioEngine()
{
    // The callbacks and timers that capture this are detached first, so none of them can run
    // against an engine that cleanup() has half taken down.
    input_.setDevicesChangedHandler({});
    accountObserver_.reset();
    permissionRetryTimer_.cancel();
    recordingLimitTimer_.cancel();
    // Stops the capture and closes the device, so that no buffer reaches this engine once it is
    // gone and the microphone is not left open.
    cleanup();
}

AudioEngine& AudioEngine::shared()
{
    // Both live until the process ends (the capture thread must not be torn down at exit).
    static auto* input = new QtAudioInput;
    static auto* engine = new AudioEngine(*input, AccountDataScope::shared(), Scheduler::main());
    return *engine;
}

// Withdraws the owner and the generation before anything else: from then on isCurrentRecording
// fails for the old lease and blocks of the running capture carry an outdated generation. The
// recording is then cancelled without a call to the delegate.
void AudioEngine::handleAccountDataChange()
{
    {
        std::lock_guard lock(audioDataLock_);
        recordingOwner_.reset();
        engineGeneration_ = QUuid::createUuid();
        audioData_.clear();
        sampleRateConverter_.reset();
    }
    // Must come before cancelInputClose(): cancelling a running recording goes through
    // stopCapture, which may arm the warm-hold timer again.
    cancelRecording();
    // Closes the device, so that no audio heard before the change is kept for the next account's
    // recording; the next start rebuilds and opens it again.
    cancelInputClose();
    input_.release();
    resetCaptureEvidence();
    engineNeedsRebuild_ = true;
}

// Just marks the set-up as outdated, so a recording in progress is not interrupted here;
// startRecording does the rebuild. Without a set-up there is nothing to mark, as the next one
// reads the device afresh.
void AudioEngine::handleDevicesChanged()
{
    if (!audioEngine_)
        return;
    engineNeedsRebuild_ = true;
    audioEngineLog("⚠️", QStringLiteral("Engine configuration changed - will rebuild before next recording"), LogLevel::Warning);
}

void AudioEngine::prewarm()
{
    assertMainThread("AudioEngine::prewarm");
    if (prewarmed_) {
        audioEngineLog("⏭️", QStringLiteral("prewarm() called but already prewarmed - skipping"));
        return;
    }
    const MicrophoneAuthorizationStatus status = input_.authorizationStatus();
    audioEngineLog("🔧", QStringLiteral("prewarm() called - mic status: %1").arg(int(status)));
    switch (status) {
    case MicrophoneAuthorizationStatus::notDetermined:
        // prewarmed_ stays false and no poll starts, so a later prewarm() or startRecording()
        // looks at the status again.
        return;
    case MicrophoneAuthorizationStatus::authorized:
        microphoneUnavailableTold_ = false;
        setupAudioEngine();
        prewarmed_ = true;
        audioEngineLog("✅", QStringLiteral("prewarm() complete - engine ready"));
        return;
    case MicrophoneAuthorizationStatus::restricted:
    case MicrophoneAuthorizationStatus::denied:
        startPermissionRetryTimer();
        if (!microphoneUnavailableTold_ && microphoneUnavailableHandler_) {
            // Set before the handler is called, so that a handler which calls back into prewarm()
            // is not told a second time.
            microphoneUnavailableTold_ = true;
            microphoneUnavailableHandler_(status);
        }
        return;
    }
}

// Clears prewarmed_ because prewarm() would otherwise return at once. microphoneUnavailableTold_
// is left alone, so a retry that is refused again does not repeat the message to the user.
void AudioEngine::retryPermission()
{
    audioEngineLog("🔄", QStringLiteral("Manual permission retry requested"));
    prewarmed_ = false;
    prewarm();
}

void AudioEngine::startPermissionRetryTimer()
{
    permissionRetryTimer_.cancel();
    // Forgetting the last status makes the first tick, one interval from now, count as a change
    // and be logged.
    polledStatus_.reset();
    permissionRetryTimer_ = scheduleRepeating(permissionPollInterval, [this] { permissionTick(); });
}

void AudioEngine::permissionTick()
{
    const MicrophoneAuthorizationStatus status = input_.authorizationStatus();
    // Without a microphone the poll runs for as long as the application does: a line every
    // look would bury the rest of the log.
    const bool changed = polledStatus_ != status;
    polledStatus_ = status;
    if (changed)
        audioEngineLog("🔄", QStringLiteral("Checking microphone permission... status: %1").arg(int(status)));
    switch (status) {
    case MicrophoneAuthorizationStatus::restricted:
    case MicrophoneAuthorizationStatus::denied:
        if (changed)
            audioEngineLog("⏳", QStringLiteral("Still waiting for microphone permission..."));
        return;
    case MicrophoneAuthorizationStatus::authorized:
        audioEngineLog("✅", QStringLiteral("Microphone permission now granted! Setting up engine..."));
        microphoneUnavailableTold_ = false;
        // Cancels the chain from inside its own tick; scheduleRepeating looks at the flag again
        // after the tick, so no further call is queued.
        permissionRetryTimer_.cancel();
        permissionRetryTimer_ = {};
        setupAudioEngine();
        prewarmed_ = true;
        audioEngineLog("✅", QStringLiteral("Engine ready after permission retry"));
        return;
    case MicrophoneAuthorizationStatus::notDetermined:
        return;
    }
}

// Chooses the default device and reads its format without opening it. On either early return
// audioEngine_ is empty, because a previous set-up was cleaned away first; callers therefore test
// audioEngine_ to learn whether this worked.
void AudioEngine::setupAudioEngine()
{
    {
        // Buffers of a capture started before this set-up are dropped from now on.
        std::lock_guard lock(audioDataLock_);
        engineGeneration_ = QUuid::createUuid();
    }
    audioEngineLog("🔧", QStringLiteral("setupAudioEngine() called"));
    if (audioEngine_)
        cleanup();

    const std::optional<AudioInputDevice> device = input_.defaultDevice();
    if (!device) {
        audioEngineLog("❌", QStringLiteral("Failed to create AVAudioEngine"), LogLevel::Error);
        return;
    }
    audioEngineLog("✅", QStringLiteral("AVAudioEngine() created"));
    const std::vector<AudioInputDevice> devices = input_.devices();
    audioEngineLog("🔍", QStringLiteral("Found %1 audio input devices").arg(devices.size()));
    if (!devices.empty())
        audioEngineLog("🎙️", QStringLiteral("Using microphone: %1").arg(device->name));

    const std::optional<AudioInputFormat> format = input_.inputFormat(*device);
    if (!format) {
        audioEngineLog("❌", QStringLiteral("Input device offers no usable format: %1").arg(device->name), LogLevel::Error);
        return;
    }
    audioEngineLog("✅", QStringLiteral("Got inputNode"));
    configuredHardwareFormatSignature_ = format->signature();
    audioEngineLog("✅", QStringLiteral("Got hardware format: %1").arg(format->description()));
    audioEngineLog("✅", QStringLiteral("Created target format"));
    audioEngineLog("📍", QStringLiteral("Installing tap on inputNode..."));
    // This assignment is what makes the engine count as set up; the tap callback itself is handed
    // over later, in startAudioEngine.
    audioEngine_ = CaptureSetup{*device, *format};
    audioEngineLog("✅", QStringLiteral("Tap installed successfully"));
    audioEngineLog("🔨", QStringLiteral("Calling audioEngine.prepare()..."));
    // The device itself opens at the start: a microphone held open while nobody dictates keeps
    // the desktop's recording indicator on and wakes this process for every buffer.
    audioEngineLog("✅", QStringLiteral("audioEngine.prepare() completed"));
    engineNeedsRebuild_ = false;
}

// Closes the device and forgets the set-up, the samples and any armed diagnostics. It leaves
// isRecording_ and recordingOwner_ as they are, which lets startRecording rebuild in the middle of
// a start without losing the recording it has just begun.
void AudioEngine::cleanup()
{
    cancelInputClose();
    input_.release();
    audioEngine_.reset();
    configuredHardwareFormatSignature_.reset();
    engineNeedsRebuild_ = false;
    {
        std::lock_guard lock(audioDataLock_);
        audioData_.clear();
        sampleRateConverter_.reset();
    }
    clearStartupDictationDiagnostics();
    audioEngineLog("", QStringLiteral("Cleaned up resources"));
}

// Asks the input afresh instead of reading audioEngine_, so that startRecording can compare what
// the device offers now with what was set up. No device and no usable format both give nullopt.
std::optional<QString> AudioEngine::currentHardwareFormatSignature() const
{
    const std::optional<AudioInputDevice> device = input_.defaultDevice();
    if (!device)
        return std::nullopt;
    const std::optional<AudioInputFormat> format = input_.inputFormat(*device);
    if (!format)
        return std::nullopt;
    return format->signature();
}

// Requires a set-up, since audioEngine_ is dereferenced unchecked. On failure it changes no
// recording state; the caller decides between a retry and a cancel.
Result<void, AudioInputError> AudioEngine::startAudioEngine()
{
    audioEngineLog("🚀", QStringLiteral("Calling audioEngine.start()..."));
    audioEngineLog("🎙️", QStringLiteral("Input warm: %1, audio from before the press: %2")
                  .arg(QLatin1String(yesNo(input_.isWarm())), QLatin1String(yesNo(input_.hasPreRoll()))));
    // Copied under the lock and captured by value: the callback keeps the generation it was
    // started with, even after a rebuild has replaced the member.
    QUuid generation;
    {
        std::lock_guard lock(audioDataLock_);
        generation = engineGeneration_;
    }
    auto started = input_.start(audioEngine_->device,
                                [this, generation](const AudioInputBlock& block) { processAudioBuffer(block, generation); });
    if (started) {
        audioEngineLog("✅", QStringLiteral("audioEngine.start() succeeded!"));
        audioEngineLog("🎙️", QStringLiteral("Recording started successfully"));
    }
    return started;
}

// Runs in a fixed order: check the account, prewarm if needed, rebuild an outdated set-up, reset
// the recording state, then open the device. Failures after the reset go through cancelRecording
// and reportStartFailure, so the engine is idle again when the delegate hears of them.
AudioEngine::StartResult AudioEngine::startRecording()
{
    assertMainThread("AudioEngine::startRecording");
    if (isRecording_)
        return {StartResult::Status::alreadyRecording, std::nullopt};

    // The lease ties the whole recording to the account signed in at this moment; later checks
    // compare against it, not against whoever is signed in by then.
    const AccountDataLease lease = accountScope_.current();
    if (!lease.accountID) {
        audioEngineLog("⚠️", QStringLiteral("startRecording() ignored - nobody is signed in"), LogLevel::Warning);
        return {StartResult::Status::notSignedIn, std::nullopt};
    }

    const std::optional<QUuid> token = services_.currentLatencyToken ? services_.currentLatencyToken() : std::nullopt;
    if (services_.logLatencyMark) {
        services_.logLatencyMark(QStringLiteral("audio_start_entry"), token,
                                 {{QStringLiteral("prewarmed"), QString::fromLatin1(oneZero(prewarmed_))},
                                  {QStringLiteral("has_engine"), QString::fromLatin1(oneZero(audioEngine_.has_value()))}});
    }
    audioEngineLog("🎬", QStringLiteral("startRecording() - isPrewarmed: %1, audioEngine: %2")
                 .arg(QLatin1String(trueFalse(prewarmed_)), QLatin1String(yesNo(audioEngine_.has_value()))));

    if (!prewarmed_) {
        audioEngineLog("🔧", QStringLiteral("Not prewarmed yet - calling prewarm()..."));
        prewarm();
        audioEngineLog("✅", QStringLiteral("prewarm() returned"));
    }

    if (audioEngine_) {
        const std::optional<QString> current = currentHardwareFormatSignature();
        // A missing device also counts as a difference: with a configured signature and current
        // empty, setupAudioEngine runs, finds no device and leaves audioEngine_ empty. The branch
        // for a missing engine further down then tries once more and reports the failure.
        if (engineNeedsRebuild_ || !configuredHardwareFormatSignature_ || configuredHardwareFormatSignature_ != current) {
            audioEngineLog("🔄", QStringLiteral("Rebuilding audio engine before recording (needsRebuild=%1 configured=%2 current=%3)")
                         .arg(engineNeedsRebuild_ ? 1 : 0)
                         .arg(configuredHardwareFormatSignature_.value_or(QStringLiteral("nil")),
                              current.value_or(QStringLiteral("nil"))));
            setupAudioEngine();
        }
    }

    {
        // Everything a previous recording may have left is cleared in one locked step together
        // with the new owner, so the tap thread never sees the new owner beside old samples.
        std::lock_guard lock(audioDataLock_);
        audioData_.clear();
        sampleRateConverter_.reset();
        sampleRateConversionFailed_ = false;
        recordingOwner_ = lease;
        silenceStartTime_.reset();
    }
    resetCaptureEvidence();
    recordingStartTime_ = scheduler_.clock().now();
    lockedModeStartTime_.reset();
    hasLoggedFirstBuffer_ = false;
    // Set before the device is opened, so that it already holds when the first block arrives. The
    // failure paths below need it too: cancelRecording skips its teardown when no recording is
    // running.
    isRecording_ = true;
    audioEngineLog("📝", QStringLiteral("Recording state initialized"));

    // Reached with no set-up when the microphone was unavailable at prewarm or when a rebuild
    // found no device. The permission status then decides which of two errors is reported:
    // setupFailed when access is granted, permissionDenied otherwise.
    if (!audioEngine_) {
        audioEngineLog("🔌", QStringLiteral("audioEngine is nil - need to set it up"));
        const MicrophoneAuthorizationStatus status = input_.authorizationStatus();
        audioEngineLog("🔍", QStringLiteral("Current permission status: %1 (.notDetermined=0, .restricted=1, .denied=2, .authorized=3)")
                     .arg(int(status)));
        if (status == MicrophoneAuthorizationStatus::authorized) {
            audioEngineLog("✅", QStringLiteral("Permission already authorized - setting up engine"));
            setupAudioEngine();
            audioEngineLog("✅", QStringLiteral("setupAudioEngine() completed"));
            if (!audioEngine_) {
                audioEngineLog("❌", QStringLiteral("Cannot start - engine setup failed (audioEngine is still nil)"), LogLevel::Error);
                cancelRecording();
                return reportStartFailure(AudioError::setupFailed, lease);
            }
        } else {
            audioEngineLog("❌", QStringLiteral("Microphone permission unavailable (status=%1) - cannot start recording").arg(int(status)),
                LogLevel::Error);
            audioEngineLog("💡", QStringLiteral("No usable microphone: check that one is connected and chosen as the input in the sound settings"));
            cancelRecording();
            return reportStartFailure(AudioError::permissionDenied, lease);
        }
    }

    audioEngineLog("✅", QStringLiteral("audioEngine is ready - attempting to start()"));
    {
        std::lock_guard lock(startupDiagnosticsLock_);
        // The recorder may be gone although it was armed: a rebuild earlier in this start runs
        // cleanup(), which drops it.
        if (startupDiagnostics_)
            startupDiagnostics_->noteEngineStart(prewarmed_, configuredHardwareFormatSignature_);
    }
    if (services_.logLatencyMark)
        services_.logLatencyMark(QStringLiteral("audio_engine_start_call"), token, {});

    // A start that needed no rebuild may still have the close timer of the previous recording
    // pending; cancelling it here also makes isHoldingInputWarm() false.
    cancelInputClose();
    const auto started = startAudioEngine();
    if (started)
        return {StartResult::Status::started, std::nullopt};

    const AudioInputError& error = started.error();
    // Just a refused format is worth a second attempt, since a new set-up reads the format again;
    // other errors end the start at once.
    if (error.kind != AudioInputError::Kind::formatNotSupported) {
        audioEngineLog("❌", QStringLiteral("audioEngine.start() failed with error: %1").arg(error.description), LogLevel::Error);
        audioEngineLog("", QStringLiteral("Failed to start: AudioInputError(kind=%1, description=%2)").arg(int(error.kind)).arg(error.description),
            LogLevel::Error);
        // Clears recordingOwner_, which is why the lease is passed on separately for the account
        // check in reportStartFailure.
        cancelRecording();
        return reportStartFailure(error, lease);
    }

    // The device refused the format it was set up with (it changed underneath): set up once more
    // and try once more.
    engineNeedsRebuild_ = true;
    audioEngineLog("🔁", QStringLiteral("Rebuilding engine after format mismatch and retrying start"));
    setupAudioEngine();
    if (!audioEngine_) {
        cancelRecording();
        return reportStartFailure(AudioError::setupFailed, lease);
    }
    const auto retried = startAudioEngine();
    if (retried)
        return {StartResult::Status::started, std::nullopt};
    audioEngineLog("❌", QStringLiteral("Retry after rebuild also failed: %1").arg(retried.error().description), LogLevel::Error);
    // The set-up just before this cleared the mark, so it is set again to make the next start read
    // the device anew instead of reusing a format that was refused.
    engineNeedsRebuild_ = true;
    cancelRecording();
    return reportStartFailure(retried.error(), lease);
}

void AudioEngine::stopCapture()
{
    // A dictation often follows another within seconds: the input stays open for a while, so
    // that the next start hands over the audio from its press at once instead of waiting for the
    // sound server to open the device.
    if (input_.isRunning() && audioEngine_) {
        // Asked for while the capture still runs, before stop(). A refusal is merely logged: the
        // recording ends normally and the next start opens the device itself.
        if (const auto warmed = input_.prewarm(audioEngine_->device); !warmed)
            audioEngineLog("⚠️", QStringLiteral("Input not kept open: %1").arg(warmed.error().description), LogLevel::Warning);
    }
    input_.stop();
    cancelInputClose();
    // The timer is armed only if the input really stayed open. With inputWarmHold at 30 s, a start
    // after 10 s cancels the timer and reuses the open input, while a start after 40 s opens the
    // device again.
    if (input_.isWarm())
        inputCloseTimer_ = scheduler_.schedule(inputWarmHold, [this] { closeIdleInput(); });
}

// Closes the device but keeps audioEngine_, so the next start can open it again without a new
// set-up if the format still matches. The handle is emptied first, so that isHoldingInputWarm()
// turns false.
void AudioEngine::closeIdleInput()
{
    inputCloseTimer_ = {};
    if (isRecording_ || input_.isRunning())
        return;
    input_.release();
    audioEngineLog("🎙️", QStringLiteral("Input closed: no recording for %1 s").arg(std::chrono::duration_cast<std::chrono::seconds>(inputWarmHold).count()));
    if (services_.inputClosedAtRest)
        services_.inputClosedAtRest();
}

void AudioEngine::cancelInputClose()
{
    inputCloseTimer_.cancel();
    inputCloseTimer_ = {};
}

// The delegate hears of the failure only while the lease is still current, but the returned result
// carries the error in either case.
AudioEngine::StartResult AudioEngine::reportStartFailure(const RecordingError& error, const AccountDataLease& lease)
{
    if (accountScope_.isCurrent(lease) && delegate_)
        delegate_->recordingFailed(error);
    return {StartResult::Status::failed, error};
}

// Stops the input first, then flushes, checks and packages the samples. A recording ends in one
// delegate call, recordingCompleted or recordingFailed, unless its account is no longer current;
// then the delegate is told nothing.
void AudioEngine::stopRecording()
{
    assertMainThread("AudioEngine::stopRecording");
    if (!isRecording_)
        return;
    std::optional<AccountDataLease> owner;
    {
        std::lock_guard lock(audioDataLock_);
        owner = recordingOwner_;
    }
    if (!owner || !accountScope_.isCurrent(*owner)) {
        cancelRecording();
        return;
    }

    {
        // Under the audio lock, so that a buffer being processed now is the last one appended.
        std::lock_guard lock(audioDataLock_);
        isRecording_ = false;
    }
    setLockedMode(false);
    lockedModeStartTime_.reset();
    stopRecordingLimitTimer();
    stopCapture();

    bool conversionFailed = false;
    {
        std::lock_guard lock(audioDataLock_);
        // Has to wait until the input is stopped and happen before audioData_ is read, because
        // finish() is given the sample buffer to complete. The flag is sticky: a conversion
        // failure noted earlier in the recording also fails it here.
        if (sampleRateConverter_ && !sampleRateConverter_->finish(audioData_))
            sampleRateConversionFailed_ = true;
        sampleRateConverter_.reset();
        conversionFailed = sampleRateConversionFailed_;
    }
    // Shared by the exits below. It takes audioDataLock_, which is not recursive, so it must not
    // be called with that lock held.
    const auto discardAudio = [this] {
        std::lock_guard lock(audioDataLock_);
        audioData_.clear();
    };

    if (conversionFailed) {
        discardAudio();
        if (isCurrentRecording(*owner) && delegate_)
            delegate_->recordingFailed(AudioError::setupFailed);
        return;
    }

    // Uses the profile in force at the stop. A recording of 0.40 s fails as tooShort under
    // dictation (0.5 s) but passes under aiCommand (0.32 s).
    const double minimum = thresholds(captureProfile()).minimumSeconds;
    if (recordingStartTime_) {
        const double elapsed = secondsSince(*recordingStartTime_);
        if (elapsed < minimum) {
            audioEngineLog("", QString::asprintf("Recording too short (%.2fs < %.2fs)", elapsed, minimum));
            discardAudio();
            if (isCurrentRecording(*owner) && delegate_)
                delegate_->recordingFailed(AudioError::tooShort);
            return;
        }
    }

    qsizetype recordedBytes = 0;
    {
        std::lock_guard lock(audioDataLock_);
        recordedBytes = audioData_.size();
    }
    audioEngineLog("📊", QStringLiteral("Checking audio content... (%1 bytes recorded)").arg(recordedBytes));
    // The outcome chooses nothing but the mark in the log line; a recording without content is
    // still delivered.
    const bool hasContent = hasAudioContent();
    audioEngineLog(hasContent ? "✅" : "⚠️", QStringLiteral("Legacy audio content diagnostic"));

    QByteArray samples;
    {
        std::lock_guard lock(audioDataLock_);
        // QByteArray shares its data on copy, so the lock is held briefly and the WAV image is
        // built without making the tap thread wait.
        samples = audioData_;
    }
    const std::optional<QByteArray> wav = createWAVData(samples);
    if (!isCurrentRecording(*owner))
        return;
    // At 32000 bytes per second the limit of 4294967259 sample bytes is reached after about 134217
    // s.
    if (!wav) {
        // About 37 hours of audio: more than a WAV header can describe.
        audioEngineLog("❌", QStringLiteral("Recording too long for a WAV image (%1 bytes)").arg(samples.size()), LogLevel::Error);
        discardAudio();
        if (delegate_)
            delegate_->recordingFailed(AudioError::setupFailed);
        return;
    }

    audioEngineLog("", QStringLiteral("Recording stopped, %1 bytes").arg(wav->size()));
    // Cleared before saving, so that afterwards the name belongs to this recording or is absent,
    // never to an earlier one.
    lastSavedRecordingFileName_.reset();
    if (services_.saveAudioRecordings && services_.saveAudioRecordings()) {
        if (services_.saveRecording)
            lastSavedRecordingFileName_ = services_.saveRecording(*wav, *owner);
        else
            saveAudioToDisk(*wav, *owner);
    }

    const AudioCaptureEvidence evidence = finishCaptureEvidence();
    // Checked once more because the save callback has run since the last check.
    if (isCurrentRecording(*owner) && delegate_)
        delegate_->recordingCompleted(*wav, evidence);
    discardAudio();
}

// Ends a recording without a result and without telling the delegate. The owner is withdrawn even
// when nothing is running, because stopRecording leaves it set and isCurrentRecording would go on
// accepting that lease.
void AudioEngine::cancelRecording()
{
    assertMainThread("AudioEngine::cancelRecording");
    {
        std::lock_guard lock(audioDataLock_);
        recordingOwner_.reset();
    }
    if (!isRecording_)
        return;
    audioEngineLog("", QStringLiteral("Recording cancelled"));
    clearStartupDictationDiagnostics();
    {
        std::lock_guard lock(audioDataLock_);
        isRecording_ = false;
    }
    setLockedMode(false);
    lockedModeStartTime_.reset();
    stopRecordingLimitTimer();
    // Called with the audio lock free: the tap thread needs that lock to finish the block it is
    // working on.
    stopCapture();
    std::lock_guard lock(audioDataLock_);
    audioData_.clear();
    sampleRateConverter_.reset();
    sampleRateConversionFailed_ = false;
}

// Takes effect at once, even during a recording, since stopRecording reads the profile when it
// runs. The value is atomic, so it can be read from another thread without a lock.
void AudioEngine::setCaptureProfile(CaptureProfile profile)
{
    captureProfile_ = profile;
    audioEngineLog("🎚️", QStringLiteral("Capture profile set to %1").arg(toString(profile)));
}

bool AudioEngine::isLockedMode() const
{
    std::lock_guard lock(lockedModeLock_);
    return isLockedMode_;
}

// Changes the flag alone, not the limit timer or its start time; stopRecording and cancelRecording
// reset those separately.
void AudioEngine::setLockedMode(bool locked)
{
    std::lock_guard lock(lockedModeLock_);
    isLockedMode_ = locked;
}

bool AudioEngine::isHotkeyHeld() const
{
    std::lock_guard lock(hotkeyHeldLock_);
    return isHotkeyHeld_;
}

// Follows the key, not the recording: stopRecording and cancelRecording leave this flag untouched.
void AudioEngine::setHotkeyHeld(bool held)
{
    std::lock_guard lock(hotkeyHeldLock_);
    isHotkeyHeld_ = held;
}

// True when the lease is both the one this recording started with and still the current account.
// The owner is copied out, so the account scope is not called under the audio lock; callers must
// not hold that lock, or this would deadlock.
bool AudioEngine::isCurrentRecording(const AccountDataLease& lease) const
{
    std::optional<AccountDataLease> owner;
    {
        std::lock_guard lock(audioDataLock_);
        owner = recordingOwner_;
    }
    return owner && *owner == lease && accountScope_.isCurrent(lease);
}

// Queued even when called from the main thread, so the work runs later, and the recording it was
// posted for may have ended by then.
void AudioEngine::postToMain(std::function<void()> work)
{
    QMetaObject::invokeMethod(mainContext_.get(), std::move(work), Qt::QueuedConnection);
}

// Builds a repeating timer from one-shot calls, each scheduling the next after its tick. With a 2
// s period the ticks come at about 2, 4 and 6 s, each later by the time the earlier ticks took.
// The closure uses this, so the handle must be cancelled before the engine goes away, as the
// destructor does.
TimerHandle AudioEngine::scheduleRepeating(Duration period, std::function<void()> tick)
{
    // One flag for the whole chain of one-shot calls: cancelling it ends the repetition.
    auto cancelled = std::make_shared<bool>(false);
    // The function holds just a weak pointer to itself; a strong one would be a cycle that never
    // frees it. The pending scheduled call owns it, so it is released once no further call is
    // queued.
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, period, tick = std::move(tick), cancelled, weakStep = std::weak_ptr(step)] {
        if (*cancelled)
            return;
        tick();
        // The tick may have cancelled its own timer, as permissionTick does once access is
        // granted.
        if (*cancelled)
            return;
        if (auto next = weakStep.lock())
            scheduler_.schedule(period, [next] { (*next)(); });
    };
    scheduler_.schedule(period, [step] { (*step)(); });
    return TimerHandle(cancelled);
}

void AudioEngine::saveAudioToDisk(const QByteArray& wav, const AccountDataLease& owner)
{
    assertMainThread("AudioEngine::saveAudioToDisk");
    // A failed save leaves the name as it was, which is empty when called from stopRecording.
    if (std::optional<QString> name = savedRecordings_.save(wav, owner))
        lastSavedRecordingFileName_ = std::move(name);
}

void AudioEngine::purgeExpiredSavedRecordings(double maxAgeSeconds)
{
    savedRecordings_.purgeExpired(maxAgeSeconds);
}

void AudioEngine::clearSavedRecordings()
{
    savedRecordings_.clear();
}

qint64 AudioEngine::getSavedRecordingsSize() const
{
    return savedRecordings_.totalSize();
}

void AudioEngine::configureStartupDictationDiagnostics(int attemptIndex, double launchAgeSeconds)
{
    assertMainThread("AudioEngine::configureStartupDictationDiagnostics");
    const bool engineReady = audioEngine_.has_value();
    {
        std::lock_guard lock(startupDiagnosticsLock_);
        // Replaces a recorder that was armed but never read, so the figures belong to the latest
        // attempt. It captures the engine state before the start, which shows whether that attempt
        // began with a set-up already in place.
        startupDiagnostics_ = std::make_shared<StartupDictationDiagnosticsRecorder>(
            attemptIndex, launchAgeSeconds, prewarmed_, engineReady, configuredHardwareFormatSignature_);
    }
    LogLine(kAudioEngineTag, QStringLiteral("🧪"))
        .text(QString::asprintf("Startup dictation diagnostics armed | attempt=%d | launchAge=%.2fs | prewarmed=%s | "
                                "engineReady=%s | inputFormat=",
                                attemptIndex, launchAgeSeconds, oneZero(prewarmed_), oneZero(engineReady))
              + configuredHardwareFormatSignature_.value_or(QStringLiteral("nil")));
}

void AudioEngine::clearStartupDictationDiagnostics()
{
    std::lock_guard lock(startupDiagnosticsLock_);
    startupDiagnostics_.reset();
}

// Moves the recorder out under the lock, so a second call finds none and returns nullopt. The
// snapshot is taken after the lock is released, so the recorder's work does not hold up others
// waiting for it.
std::optional<StartupDictationDiagnosticsSnapshot> AudioEngine::consumeStartupDictationDiagnosticsSnapshot()
{
    std::shared_ptr<StartupDictationDiagnosticsRecorder> recorder;
    {
        std::lock_guard lock(startupDiagnosticsLock_);
        recorder = std::move(startupDiagnostics_);
        startupDiagnostics_.reset();
    }
    if (!recorder)
        return std::nullopt;
    return recorder->snapshot();
}

// Reads the same scheduler clock that set recordingStartTime_; times from another clock would give
// meaningless differences. A start 250 ms ago yields 0.25.
double AudioEngine::secondsSince(SteadyTime start) const
{
    return std::chrono::duration<double>(scheduler_.clock().now() - start).count();
}

}  // namespace ploxen
