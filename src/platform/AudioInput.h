#pragma once

#include "platform/Clock.h"
#include "platform/Result.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ploxen {

// Sample formats of an input device, numbered like the common PCM formats the recording code logs
// in its format signatures (0 = anything else).
enum class AudioSampleFormat : int { other = 0, float32 = 1, float64 = 2, int16 = 3, int32 = 4 };

struct AudioInputDevice {
    QString id;
    QString name;

    bool operator==(const AudioInputDevice&) const = default;
};

// The format a device delivers once opened (the "hardware format").
struct AudioInputFormat {
    double sampleRate = 0;
    int channelCount = 0;
    AudioSampleFormat sampleFormat = AudioSampleFormat::other;
    QString deviceId;

    bool operator==(const AudioInputFormat&) const = default;

    // "<rate>-<channels>-<sample format number>-<device id>", the rate written like a 64-bit float
    // ("48000.0"): two formats with one signature can share one capture set-up.
    QString signature() const;
    QString description() const;
};

// One block of captured audio, at most AudioInput::kMaxBlockFrames frames, always as 32-bit float
// channels one after another (channel c holds samples [c * frameCount, (c + 1) * frameCount)),
// whatever sample format the device delivers. A block may carry no channel data at all (samples
// empty while frameCount is not 0); consumers drop such blocks.
struct AudioInputBlock {
    AudioInputFormat format;
    int frameCount = 0;
    std::vector<float> samples;
    SteadyTime timestamp;

    int channelCount() const { return frameCount > 0 ? int(samples.size() / size_t(frameCount)) : 0; }
    bool hasChannelData() const { return frameCount > 0 && samples.size() >= size_t(frameCount); }
    const float* channel(int c) const { return samples.data() + size_t(c) * size_t(frameCount); }
};

// Whether the application may record: numbered like the platform permission states the recording
// code logs. On this platform there is no permission prompt: an input device that exists and can be
// opened is "authorized", anything else "denied".
enum class MicrophoneAuthorizationStatus : int { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

struct AudioInputError {
    enum class Kind {
        noDevice,            // no such input device (any more)
        formatNotSupported,  // the device refused the format it was set up with: set up again
        openFailed,          // the device could not be opened
    };
    Kind kind = Kind::openFailed;
    QString description;

    bool operator==(const AudioInputError&) const = default;
};

// The microphone as the recording code needs it: devices, the default one and its format, and one
// capture at a time that hands blocks to a handler on the capture thread.
//
// A device can be kept warm between captures: open and delivering, its audio dropped but for the
// most recent block's worth (the pre-roll). Opening a device takes the sound server from tens of
// milliseconds to seconds before the first audio arrives, and whatever is said meanwhile is lost; a
// capture on a warm device starts with the pre-roll, handed over before `start` returns, and then
// goes on with every frame that arrives after it. Each frame goes to one capture at most: the
// pre-roll holds only audio that arrived while no capture ran, and a start takes it.
class AudioInput {
public:
    static constexpr int kMaxBlockFrames = 2048;
    // Older pre-roll audio is not handed to a starting capture.
    static constexpr Duration kPreRollMaxAge = std::chrono::milliseconds(500);
    // Called on the capture thread, one block at a time, in order.
    using BlockHandler = std::function<void(const AudioInputBlock&)>;

    virtual ~AudioInput() = default;

    // Main thread only.
    virtual std::vector<AudioInputDevice> devices() const = 0;
    virtual std::optional<AudioInputDevice> defaultDevice() const = 0;
    virtual MicrophoneAuthorizationStatus authorizationStatus() const = 0;
    // The format `device` would deliver; none when the device is gone or offers nothing usable.
    virtual std::optional<AudioInputFormat> inputFormat(const AudioInputDevice& device) const = 0;
    // Opens `device` and keeps it warm until `release`. A device already open stays so (a capture
    // running from it goes on); another device is released first, with its capture. The failure
    // says why nothing is warm.
    virtual Result<void, AudioInputError> prewarm(const AudioInputDevice& device) = 0;
    // Opens `device` (or takes it warm) and delivers its audio to `handler` until `stop`, the
    // pre-roll first when the device is warm. A capture already running is stopped first, and
    // another warm device is released. The failure says why nothing runs.
    virtual Result<void, AudioInputError> start(const AudioInputDevice& device, BlockHandler handler) = 0;
    // Stops the capture; a warm device stays open and warm. When it returns, no handler call runs
    // or will run for that capture.
    virtual void stop() = 0;
    // Stops the capture, if any, and closes the device, warm or not.
    virtual void release() = 0;
    // A capture runs.
    virtual bool isRunning() const = 0;
    // A device is held open by `prewarm`.
    virtual bool isWarm() const = 0;
    // A start now would hand over audio from before it: the warm device has a pre-roll that is no
    // older than kPreRollMaxAge.
    virtual bool hasPreRoll() const = 0;
    // Called on the main thread when devices come or go or the default device changes.
    virtual void setDevicesChangedHandler(std::function<void()> handler) = 0;
};

QString describe(MicrophoneAuthorizationStatus status);

}  // namespace ploxen
