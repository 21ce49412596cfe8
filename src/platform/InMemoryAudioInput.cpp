/*
 * Stands in for a microphone: blocks pushed in by deliver() or replay() go to the handler of the
 * running capture, or into the pre-roll while a device is only warm. Two mutexes guard this:
 * deliveryMutex_ orders deliveries against start, stop, prewarm and release, and mutex_ guards the
 * fields. Where both are needed, deliveryMutex_ is taken first. A block handler runs with
 * deliveryMutex_ held but mutex_ free, so it may ask for state such as isRunning(), but calling
 * stop() or deliver() from it would deadlock.
 */
#include "platform/InMemoryAudioInput.h"

#include <algorithm>

namespace ploxen {

InMemoryAudioInput::InMemoryAudioInput(const Clock& clock)
    : clock_(clock)
    , preRoll_(kPreRollMaxAge)
{
}

InMemoryAudioInput::~InMemoryAudioInput() = default;

InMemoryAudioInput::Device InMemoryAudioInput::floatDevice(const QString& id, const QString& name, double rate, int channels)
{
    return {{id, name}, {rate, channels, AudioSampleFormat::float32, id}};
}

void InMemoryAudioInput::setDevices(std::vector<Device> devices, std::optional<QString> defaultId)
{
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        for (Device& d : devices)
            d.format.deviceId = d.device.id;
        devices_ = std::move(devices);
        // Without a given id the first device becomes the default. The running and warm devices
        // are copies, so replacing the list does not end a capture.
        defaultId_ = defaultId ? defaultId : (devices_.empty() ? std::nullopt : std::optional(devices_.front().device.id));
        changed = devicesChanged_;
    }
    // Called after mutex_ is released, so the handler can ask for devices() or start a capture.
    if (changed)
        changed();
}

void InMemoryAudioInput::setAuthorizationStatus(std::optional<MicrophoneAuthorizationStatus> status)
{
    std::lock_guard lock(mutex_);
    status_ = status;
}

void InMemoryAudioInput::failNextStart(AudioInputError error)
{
    std::lock_guard lock(mutex_);
    startFailures_.push_back(std::move(error));
}

int InMemoryAudioInput::startCount() const
{
    std::lock_guard lock(mutex_);
    return startCount_;
}

std::optional<AudioInputDevice> InMemoryAudioInput::runningDevice() const
{
    std::lock_guard lock(mutex_);
    if (!running_)
        return std::nullopt;
    return running_->device;
}

std::optional<AudioInputDevice> InMemoryAudioInput::warmDevice() const
{
    std::lock_guard lock(mutex_);
    if (!warm_)
        return std::nullopt;
    return warm_->device;
}

bool InMemoryAudioInput::deliver(AudioInputBlock block)
{
    std::lock_guard delivery(deliveryMutex_);
    BlockHandler handler;
    {
        std::lock_guard lock(mutex_);
        // A running device takes precedence over a warm one; with neither, the block is dropped.
        const std::optional<Device>& source = running_ ? running_ : warm_;
        if (!source)
            return false;
        if (block.format == AudioInputFormat{})
            block.format = source->format;
        block.timestamp = clock_.now();
        if (!running_ || !handler_) {
            // The result is false although the block is kept: it says whether a handler got the
            // audio.
            preRoll_.keep(block);  // a warm device only: a running one has a handler
            return false;
        }
        handler = handler_;
    }
    handler(block);
    return true;
}

Result<qint64, QString> InMemoryAudioInput::replay(const WavAudio& audio, const Pace& pace, int blockFrames)
{
    AudioInputFormat format;
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return failure(QStringLiteral("No capture is running"));
        // Copied, because the capture can stop while the replay goes on. Nothing is resampled or
        // remixed, so the audio must match this format exactly.
        format = running_->format;
    }
    if (audio.channelCount() != format.channelCount || audio.sampleRate != format.sampleRate)
        return failure(QStringLiteral("Audio of %1 Hz, %2 channels does not match the device's %3 Hz, %4 channels")
                           .arg(audio.sampleRate)
                           .arg(audio.channelCount())
                           .arg(format.sampleRate)
                           .arg(format.channelCount));
    // A size of 0 or less becomes 1, without which the loop would never advance.
    const int step = std::clamp(blockFrames, 1, kMaxBlockFrames);
    const qint64 total = audio.frameCount();
    qint64 done = 0;
    while (done < total) {
        // The last block takes what is left: 1000 frames in steps of 400 go out as 400, 400 and
        // 200.
        const int count = int(std::min<qint64>(step, total - done));
        AudioInputBlock block;
        block.format = format;
        block.frameCount = count;
        block.samples.reserve(size_t(count) * size_t(format.channelCount));
        // Samples are laid out channel by channel, not interleaved: two channels of 3 frames give
        // L L L R R R.
        for (const std::vector<float>& channel : audio.channels)
            block.samples.insert(block.samples.end(), channel.begin() + done, channel.begin() + done + count);
        // A capture that stops midway is not an error; the result is the count of frames delivered
        // so far. If the device is still warm, the refused block goes into its pre-roll without
        // being counted.
        if (!deliver(std::move(block)))
            break;
        done += count;
        // 480 frames at 48000 Hz make 10 ms. No lock is held here, so `pace` may stop the capture,
        // and the next block then ends the loop.
        if (pace)
            pace(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(count / format.sampleRate)));
    }
    return done;
}

Result<qint64, QString> InMemoryAudioInput::replayFile(const QString& wavPath, const Pace& pace, int blockFrames)
{
    auto audio = WavFile::read(wavPath);
    if (!audio)
        return failure(audio.error());
    return replay(audio.value(), pace, blockFrames);
}

std::vector<AudioInputDevice> InMemoryAudioInput::devices() const
{
    std::lock_guard lock(mutex_);
    std::vector<AudioInputDevice> out;
    for (const Device& d : devices_)
        out.push_back(d.device);
    return out;
}

std::optional<AudioInputDevice> InMemoryAudioInput::defaultDevice() const
{
    std::lock_guard lock(mutex_);
    for (const Device& d : devices_) {
        // A default id that matches no device gives no default, rather than the first device.
        if (defaultId_ && d.device.id == *defaultId_)
            return d.device;
    }
    return std::nullopt;
}

MicrophoneAuthorizationStatus InMemoryAudioInput::authorizationStatus() const
{
    {
        std::lock_guard lock(mutex_);
        // The lock's scope ends before defaultDevice() and inputFormat(), which lock the same
        // non-recursive mutex themselves.
        if (status_)
            return *status_;
    }
    const auto device = defaultDevice();
    return device && inputFormat(*device) ? MicrophoneAuthorizationStatus::authorized : MicrophoneAuthorizationStatus::denied;
}

std::optional<AudioInputFormat> InMemoryAudioInput::inputFormat(const AudioInputDevice& device) const
{
    std::lock_guard lock(mutex_);
    for (const Device& d : devices_) {
        // A device with a rate or channel count of zero counts as having no format, which makes
        // authorizationStatus() report "denied" when it is the default.
        if (d.device.id == device.id && d.format.sampleRate > 0 && d.format.channelCount > 0)
            return d.format;
    }
    return std::nullopt;
}

Result<void, AudioInputError> InMemoryAudioInput::prewarm(const AudioInputDevice& device)
{
    std::lock_guard delivery(deliveryMutex_);
    std::lock_guard lock(mutex_);
    // Warming the same device again keeps the pre-roll gathered so far.
    if (warm_ && warm_->device.id == device.id)
        return {};
    const auto found = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.device.id == device.id; });
    if (found == devices_.end())
        return failure(AudioInputError{AudioInputError::Kind::noDevice, QStringLiteral("No input device %1").arg(device.id)});
    // A capture on another device ends here, while one on this device goes on. An unknown device
    // has already returned above and changes nothing.
    if (running_ && running_->device.id != device.id) {
        running_.reset();
        handler_ = nullptr;
    }
    warm_ = *found;
    preRoll_.clear();
    return {};
}

Result<void, AudioInputError> InMemoryAudioInput::start(const AudioInputDevice& device, BlockHandler handler)
{
    // Takes both mutexes itself, so it must come before the locks below. It also means that a
    // start that fails still ends the previous capture.
    stop();
    std::lock_guard delivery(deliveryMutex_);
    std::optional<AudioInputBlock> preRoll;
    BlockHandler first;
    {
        std::lock_guard lock(mutex_);
        ++startCount_;
        // A queued error is used up before the device is looked up, and the start counts all the
        // same. The warm device and its pre-roll survive it.
        if (!startFailures_.empty()) {
            AudioInputError error = startFailures_.front();
            startFailures_.pop_front();
            return failure(std::move(error));
        }
        const auto found = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.device.id == device.id; });
        if (found == devices_.end())
            return failure(AudioInputError{AudioInputError::Kind::noDevice, QStringLiteral("No input device %1").arg(device.id)});
        if (warm_ && warm_->device.id == device.id) {
            // Must be read before the clear below. Starting another device than the warm one gets
            // no pre-roll and ends the warmth.
            preRoll = preRoll_.recent(clock_.now());
        } else {
            warm_.reset();
        }
        preRoll_.clear();
        running_ = *found;
        handler_ = std::move(handler);
        first = handler_;
    }
    // Like a warm device, the audio from just before the start goes first, before this returns.
    if (preRoll)
        first(*preRoll);
    return {};
}

// Waits for a handler in progress, so none runs after this returns. A warm device stays warm, and
// later blocks go to its pre-roll.
void InMemoryAudioInput::stop()
{
    std::lock_guard delivery(deliveryMutex_);
    std::lock_guard lock(mutex_);
    running_.reset();
    handler_ = nullptr;
}

// Unlike stop(), also gives up the warm device and its kept audio.
void InMemoryAudioInput::release()
{
    std::lock_guard delivery(deliveryMutex_);
    std::lock_guard lock(mutex_);
    running_.reset();
    handler_ = nullptr;
    warm_.reset();
    preRoll_.clear();
}

bool InMemoryAudioInput::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_.has_value();
}

bool InMemoryAudioInput::isWarm() const
{
    std::lock_guard lock(mutex_);
    return warm_.has_value();
}

bool InMemoryAudioInput::hasPreRoll() const
{
    std::lock_guard lock(mutex_);
    // A device started without prewarm has none, and kept audio stops counting once the clock has
    // moved too far past it.
    return warm_ && preRoll_.hasRecent(clock_.now());
}

void InMemoryAudioInput::setDevicesChangedHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    devicesChanged_ = std::move(handler);
}

}  // namespace ploxen
