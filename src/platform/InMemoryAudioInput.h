#pragma once

#include "platform/AudioInput.h"
#include "platform/AudioPreRoll.h"
#include "platform/WavFile.h"

#include <deque>
#include <mutex>

namespace ploxen {

// In-memory form for tests and automation: devices are declared, starts can be made to fail, and
// audio is pushed in by hand (`deliver`) or replayed from a WAV image or synthetic channels in
// blocks, with a pacing call after each block so that a test can move its virtual time by the
// block's duration. Deliveries run on the calling thread, which plays the capture thread; they may
// come from any thread. Audio delivered to a warm device while no capture runs is kept as its
// pre-roll, as the real form keeps it.
class InMemoryAudioInput final : public AudioInput {
public:
    struct Device {
        AudioInputDevice device;
        // What the device delivers; its deviceId is filled in from `device`.
        AudioInputFormat format;
    };
    using Pace = std::function<void(Duration blockDuration)>;

    // `clock` stamps the blocks.
    explicit InMemoryAudioInput(const Clock& clock);
    ~InMemoryAudioInput() override;

    // A device of `rate` Hz, `channels` channels and 32-bit float samples.
    static Device floatDevice(const QString& id, const QString& name, double rate, int channels);

    // Replaces the devices (the default one first unless `defaultId` names another) and, like a
    // real device change, calls the devices-changed handler.
    void setDevices(std::vector<Device> devices, std::optional<QString> defaultId = std::nullopt);
    // Overrides the status; by default a default device with a format means "authorized".
    void setAuthorizationStatus(std::optional<MicrophoneAuthorizationStatus> status);
    // The next start fails with `error` (errors queue up, one per start).
    void failNextStart(AudioInputError error);

    int startCount() const;
    std::optional<AudioInputDevice> runningDevice() const;
    std::optional<AudioInputDevice> warmDevice() const;

    // Hands `block` to the running capture; false when nothing runs (a warm device still keeps it
    // as pre-roll). An empty format takes the device's format; the timestamp is the clock's now.
    bool deliver(AudioInputBlock block);
    // Delivers `audio` in blocks of `blockFrames` (at most kMaxBlockFrames) in the running
    // device's format and calls `pace` after each block. Stops when the capture stops. Gives the
    // frames delivered, or an error when nothing runs or the audio does not match the format.
    Result<qint64, QString> replay(const WavAudio& audio, const Pace& pace = {}, int blockFrames = kMaxBlockFrames);
    Result<qint64, QString> replayFile(const QString& wavPath, const Pace& pace = {}, int blockFrames = kMaxBlockFrames);

    std::vector<AudioInputDevice> devices() const override;
    std::optional<AudioInputDevice> defaultDevice() const override;
    MicrophoneAuthorizationStatus authorizationStatus() const override;
    std::optional<AudioInputFormat> inputFormat(const AudioInputDevice& device) const override;
    Result<void, AudioInputError> prewarm(const AudioInputDevice& device) override;
    Result<void, AudioInputError> start(const AudioInputDevice& device, BlockHandler handler) override;
    void stop() override;
    void release() override;
    bool isRunning() const override;
    bool isWarm() const override;
    bool hasPreRoll() const override;
    void setDevicesChangedHandler(std::function<void()> handler) override;

private:
    const Clock& clock_;
    // Held for a whole delivery, so that `stop` returns only after the handler has.
    std::mutex deliveryMutex_;
    mutable std::mutex mutex_;
    std::vector<Device> devices_;
    std::optional<QString> defaultId_;
    std::optional<MicrophoneAuthorizationStatus> status_;
    std::deque<AudioInputError> startFailures_;
    int startCount_ = 0;
    std::optional<Device> running_;
    BlockHandler handler_;
    std::optional<Device> warm_;
    AudioPreRoll preRoll_;
    std::function<void()> devicesChanged_;
};

}  // namespace ploxen
