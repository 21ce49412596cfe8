// Per-buffer processing on the tap thread, locked mode with its duration limit, and the capture
// evidence, WAV image, content diagnostic and live-preview snapshot of AudioEngine.
#include "audio/AudioEngine.h"

#include "audio/AudioEngineDelegate.h"
#include "audio/DictationSampleRateConverter.h"
#include "records/RecordingLimits.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace ploxen {

namespace {

const QString kAudioEngineProcessingTag = QStringLiteral("[AudioEngine]");

void audioEngineProcessingLog(const char* emoji, const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kAudioEngineProcessingTag, QString::fromUtf8(emoji), level).text(text);
}

// Root-mean-square of `count` samples; 0 for none.
float rootMeanSquare(const float* samples, int count)
{
    if (count <= 0)
        return 0;
    // Squares are summed in double, because adding many small values in float would lose precision
    // over a long buffer.
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return float(std::sqrt(sum / count));
}

}  // namespace

// Checks that the buffer belongs to the running recording, measures its raw level, updates the
// evidence and diagnostics, decides whether silence ends the recording, and only then mixes,
// amplifies and appends it to `audioData_`. The level is taken before any gain, so the silence
// decision does not depend on the amplification further down.
void AudioEngine::processAudioBuffer(const AudioInputBlock& block, const QUuid& tapGeneration)
{
    // Held to the end of the function, so the generation, the owner and the appended samples
    // belong together. The evidence and diagnostics locks are taken inside it; code that holds one
    // of those must not then wait for this one, or the two threads could deadlock.
    std::lock_guard lock(audioDataLock_);
    // A buffer from a tap of another generation is dropped before it can touch any counter, timer
    // or sample.
    if (tapGeneration != engineGeneration_)
        return;
    const std::optional<AccountDataLease> owner = recordingOwner_;
    if (!owner || !accountScope_.isCurrent(*owner) || !isRecording_)
        return;
    // A block that announces frames but carries no samples has no float data to work on.
    if (block.frameCount < 0 || block.samples.size() < size_t(block.frameCount))
        return;

    const int frames = block.frameCount;
    const float level = rootMeanSquare(block.samples.data(), frames);
    // The profile is read once per buffer, so the voiced count and the silence check use the same
    // thresholds even if the profile changes meanwhile.
    const CaptureThresholds limits = thresholds(captureProfile_.load());

    {
        std::lock_guard evidence(captureEvidenceLock_);
        ++captureBufferCount_;
        captureRMSSum_ += double(level);
        capturePeakRMS_ = std::max(capturePeakRMS_, level);
        if (level >= limits.voicedLevel)
            ++captureVoicedBufferCount_;
    }
    {
        std::lock_guard diagnostics(startupDiagnosticsLock_);
        if (startupDiagnostics_) {
            if (hasLoggedFirstBuffer_)
                startupDiagnostics_->noteBufferRms(level);
            else
                startupDiagnostics_->noteFirstBufferRms(level);
        }
    }
    // Set only after the diagnostics block, which reads the flag to tell the first buffer from
    // later ones.
    hasLoggedFirstBuffer_ = true;

    // The lease travels with the task and is checked again on the main thread, since the recording
    // may have ended or changed by the time the task runs.
    postToMain([this, lease = *owner, level] {
        if (isCurrentRecording(lease) && delegate_)
            delegate_->audioLevelUpdated(level * meterScale);
    });

    // Tested before the level: while the hotkey is held or locked mode is on, silence of any
    // length neither starts the timer nor stops the recording.
    if (isHotkeyHeld() || isLockedMode()) {
        if (silenceStartTime_)
            audioEngineProcessingLog("🎙️", QStringLiteral("Hold active - clearing silence timer"));
        silenceStartTime_.reset();
    } else if (level >= limits.voicedLevel) {
        if (silenceStartTime_)
            audioEngineProcessingLog("🔊", QStringLiteral("Sound detected, resetting silence timer"));
        silenceStartTime_.reset();
    } else if (!silenceStartTime_) {
        // The first quiet buffer only starts the timer and is still recorded, as are those after
        // it until the limit is passed. With a limit of 2 s and silence from 10.0 s, a buffer at
        // 12.0 s is kept, and one at 12.1 s asks for the stop.
        silenceStartTime_ = scheduler_.clock().now();
        audioEngineProcessingLog("🔇", QStringLiteral("Silence detected, starting timer..."));
    } else if (secondsSince(*silenceStartTime_) > limits.silenceSeconds) {
        audioEngineProcessingLog("🛑", QString::asprintf("Silence duration exceeded (%.1fs), auto-stopping...", limits.silenceSeconds));
        postToMain([this, lease = *owner] {
            if (isCurrentRecording(lease))
                stopRecording();
        });
        // The buffer that ends the silence run is not part of the recording.
        return;
    }

    // Gain is chosen for the whole buffer from its raw level, so neighbouring buffers on either
    // side of `quietGainLevel` are amplified differently.
    const float gain = level < quietGainLevel ? quietBufferGain : audioGain;
    std::vector<float> mono(size_t(std::max(frames, 0)));
    const float* left = block.channel(0);
    // Both the announced format and the block itself must have a second channel before it is read.
    // The two are averaged, so 0.2 and 0.4 give 0.3 before gain; channels after the second are
    // ignored.
    if (block.format.channelCount >= 2 && block.channelCount() >= 2) {
        const float* right = block.channel(1);
        for (int i = 0; i < frames; ++i)
            mono[size_t(i)] = (left[i] + right[i]) * 0.5f * gain;
    } else {
        for (int i = 0; i < frames; ++i)
            mono[size_t(i)] = left[i] * gain;
    }

    // The converter is made from the sample rate of the first buffer that gets here, then reused.
    // If creation fails, this buffer is lost and the next one tries again.
    if (!sampleRateConverter_) {
        sampleRateConverter_ = DictationSampleRateConverter::create(block.format.sampleRate);
        if (!sampleRateConverter_) {
            sampleRateConversionFailed_ = true;
            return;
        }
    }
    // A failure is remembered and reported at stop; later buffers are still converted.
    if (!sampleRateConverter_->append(mono, audioData_))
        sampleRateConversionFailed_ = true;
}

void AudioEngine::enableLockedMode(bool enforceDurationLimit, bool startLimitFromNow)
{
    assertMainThread("AudioEngine::enableLockedMode");
    setLockedMode(true);
    warningPlayed_ = false;
    if (enforceDurationLimit) {
        const SteadyTime now = scheduler_.clock().now();
        // Chooses where the limit counts from. If locked mode starts 40 s into a recording,
        // `startLimitFromNow` gives it the full time; otherwise those 40 s are already used up.
        // With no start time known, counting begins now.
        lockedModeStartTime_ = startLimitFromNow && isRecording_ ? now : recordingStartTime_.value_or(now);
        // Cancels a timer left from an earlier call, so that repeated calls do not leave two of
        // them checking the limit.
        stopRecordingLimitTimer();
        startRecordingLimitTimer();
        audioEngineProcessingLog("🔒", QStringLiteral("Locked mode enabled - duration limits %1").arg(QStringLiteral("on")));
    } else {
        lockedModeStartTime_.reset();
        stopRecordingLimitTimer();
        audioEngineProcessingLog("🔒", QStringLiteral("Locked mode enabled - duration limits %1").arg(QStringLiteral("off")));
    }
}

// Leaves the recording itself running; with the hotkey released, later buffers are subject to the
// silence timer again.
void AudioEngine::disableLockedMode()
{
    assertMainThread("AudioEngine::disableLockedMode");
    setLockedMode(false);
    lockedModeStartTime_.reset();
    stopRecordingLimitTimer();
}

void AudioEngine::startRecordingLimitTimer()
{
    recordingLimitTimer_ = scheduleRepeating(recordingLimitCheckInterval, [this] { checkRecordingLimit(); });
}

void AudioEngine::stopRecordingLimitTimer()
{
    recordingLimitTimer_.cancel();
    recordingLimitTimer_ = {};
    // Lets the next timed run give its own warning.
    warningPlayed_ = false;
}

void AudioEngine::checkRecordingLimit()
{
    if (!isRecording_ || !isLockedMode())
        return;
    std::optional<AccountDataLease> owner;
    {
        // The lease is copied under the lock shared with the tap thread, and the lock is released
        // before the warning sound and logging below.
        std::lock_guard lock(audioDataLock_);
        owner = recordingOwner_;
    }
    if (!owner || !accountScope_.isCurrent(*owner))
        return;
    const std::optional<SteadyTime> start = lockedModeStartTime_ ? lockedModeStartTime_ : recordingStartTime_;
    if (!start)
        return;
    const double elapsed = secondsSince(*start);
    const double maximum = RecordingLimits::currentMaxSeconds;
    const double lead = RecordingLimits::warningBeforeEndSeconds;
    const double remaining = maximum - elapsed;

    // The flag limits the warning to one per timer run, although this check repeats. With a
    // maximum of 600 s and a lead of 60 s, the first check at 540 s or later gives it.
    if (remaining <= lead && !warningPlayed_) {
        warningPlayed_ = true;
        if (services_.playLimitWarning)
            services_.playLimitWarning();
        audioEngineProcessingLog("⚠️", QString::asprintf("Recording limit warning - %.0fs remaining", remaining), LogLevel::Warning);
        // Fractions are cut off, so 59.7 s remaining is reported as 59.
        postToMain([this, lease = *owner, seconds = int(std::trunc(remaining))] {
            if (audioEngine_ && isCurrentRecording(lease) && delegate_)
                delegate_->recordingLimitWarning(seconds);
        });
    }
    // Deliberately independent of the warning: a check that comes late can post both, the warning
    // first.
    if (elapsed >= maximum) {
        audioEngineProcessingLog("🛑", QString::asprintf("Recording limit reached (%.0fs), auto-stopping", maximum));
        postToMain([this, lease = *owner] {
            if (!audioEngine_ || !isCurrentRecording(lease))
                return;
            // With a delegate set, ending the recording is left to it; the engine stops by itself
            // only when there is none.
            if (delegate_)
                delegate_->recordingLimitReached();
            else
                stopRecording();
        });
    }
}

void AudioEngine::resetCaptureEvidence()
{
    // The device is queried before the lock is taken, so the tap thread never waits on that query
    // to record its evidence.
    const std::optional<AudioInputDevice> device = input_.defaultDevice();
    std::lock_guard lock(captureEvidenceLock_);
    captureInputDeviceName_ = device ? std::optional(device->name) : std::nullopt;
    captureInputDeviceUniqueID_ = device ? std::optional(device->id) : std::nullopt;
    captureUsesVirtualInputDevice_ = device && isVirtualInputDeviceName(device->name);
    captureBufferCount_ = 0;
    captureRMSSum_ = 0;
    capturePeakRMS_ = 0;
    captureVoicedBufferCount_ = 0;
}

// Reads the counters without clearing them; they keep growing or stand until
// `resetCaptureEvidence` runs.
AudioCaptureEvidence AudioEngine::finishCaptureEvidence()
{
    AudioCaptureEvidence evidence;
    {
        std::lock_guard lock(captureEvidenceLock_);
        evidence.inputDeviceName = captureInputDeviceName_;
        evidence.inputDeviceUniqueID = captureInputDeviceUniqueID_;
        evidence.isVirtualInputDevice = captureUsesVirtualInputDevice_;
        evidence.bufferCount = captureBufferCount_;
        // This is the mean of the buffer levels, not the level of the whole recording: buffers at
        // 0.1 and 0.3 give 0.2, whatever their lengths. No buffers give 0.
        evidence.averageRMS = captureBufferCount_ < 1 ? 0.0f : float(captureRMSSum_ / double(captureBufferCount_));
        evidence.peakRMS = capturePeakRMS_;
        evidence.voicedBufferCount = captureVoicedBufferCount_;
    }
    // Kept in a named variable because the formatting call reads its raw pointer.
    const QByteArray device = evidence.inputDeviceName.value_or(QStringLiteral("unknown")).toUtf8();
    audioEngineProcessingLog("", QString::asprintf("captureEvidence device=%s virtual=%d buffers=%lld avgRMS=%.6f peakRMS=%.6f voicedRatio=%.4f",
                              device.constData(), evidence.isVirtualInputDevice ? 1 : 0, static_cast<long long>(evidence.bufferCount),
                              double(evidence.averageRMS), double(evidence.peakRMS), double(evidence.voicedBufferRatio())));
    return evidence;
}

// Judges the stored 16-bit samples, after gain and conversion, against `contentLevel`, whereas the
// silence timer judges raw input against `voicedLevel`.
bool AudioEngine::hasAudioContent() const
{
    QByteArray samples;
    {
        std::lock_guard lock(audioDataLock_);
        // `QByteArray` shares its data until one side changes it, so this copy is cheap and the
        // scan runs without blocking the tap thread.
        samples = audioData_;
    }
    if (samples.size() < 2)
        return false;
    const qsizetype n = samples.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < n; i += 10) {
        const double value = double(qFromLittleEndian<qint16>(samples.constData() + i * 2)) / 32767.0;
        sum += value * value;
    }
    // Every tenth sample went in: n / 10 of them, and at least the first one, so that fewer than
    // ten samples never divide by zero.
    const qsizetype counted = std::max<qsizetype>(1, n / 10);
    const double level = std::sqrt(sum / double(counted));
    const float threshold = thresholds(captureProfile()).contentLevel;
    audioEngineProcessingLog("🎚️", QString::asprintf("Overall RMS: %.6f (min threshold: %.6f)", level, double(threshold)));
    if (level < threshold) {
        audioEngineProcessingLog("⚠️", QStringLiteral("Audio below minimum content threshold - truly silent"), LogLevel::Warning);
        return false;
    }
    return true;
}

std::optional<QByteArray> AudioEngine::snapshotWAVDataForLivePreview(double minimumDurationSeconds) const
{
    QByteArray samples;
    {
        std::lock_guard lock(audioDataLock_);
        if (!recordingOwner_ || !accountScope_.isCurrent(*recordingOwner_))
            return std::nullopt;
        samples = audioData_;
    }
    if (samples.isEmpty())
        return std::nullopt;
    const double duration = double(samples.size()) / double(bytesPerSecond);
    // Written as a negated comparison so that a NaN minimum also yields no snapshot.
    if (!(minimumDurationSeconds <= duration))
        return std::nullopt;
    return createWAVData(samples);
}

std::optional<QByteArray> AudioEngine::wavHeader(qint64 sampleByteCount)
{
    // Sizes are refused here, before the casts to 32-bit fields below.
    if (sampleByteCount < 0 || sampleByteCount > maxWavSampleBytes)
        return std::nullopt;
    // The buffer starts uninitialized, so the writes below must cover all 44 bytes without a gap.
    QByteArray header(44, Qt::Uninitialized);
    char* p = header.data();
    std::memcpy(p, "RIFF", 4);
    // The size field leaves out the first 8 bytes of the file: 1000 sample bytes give 1036.
    qToLittleEndian<quint32>(quint32(sampleByteCount + 36), p + 4);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(quint16(channels), p + 22);
    qToLittleEndian<quint32>(quint32(sampleRate), p + 24);
    qToLittleEndian<quint32>(quint32(bytesPerSecond), p + 28);
    // The 2 bytes per frame and the 16 bits in the next field are fixed for mono 16-bit samples;
    // they must change together with `channels` and the converter's output.
    qToLittleEndian<quint16>(2, p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    std::memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(quint32(sampleByteCount), p + 40);
    return header;
}

std::optional<QByteArray> AudioEngine::createWAVData(const QByteArray& samples)
{
    // Empty samples give a bare 44-byte header, and a refused size passes through as no value.
    std::optional<QByteArray> image = wavHeader(samples.size());
    if (image)
        image->append(samples);
    return image;
}

}  // namespace ploxen
