#pragma once

#include "platform/AudioInput.h"

#include <memory>

namespace ploxen {

// Real form over Qt Multimedia: devices from QMediaDevices, capture with a QAudioSource that lives
// on its own thread (the capture thread), asking for 32-bit float at the device's preferred rate
// and channel count and falling back on the device's preferred format when float is refused.
// Whatever arrives is cut into blocks of at most kMaxBlockFrames frames and split into float
// channels before the handler sees it. A warm device keeps its QAudioSource started between
// captures, reading its audio into the pre-roll. Construct and use on the main thread.
class QtAudioInput final : public AudioInput {
public:
    QtAudioInput();
    ~QtAudioInput() override;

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
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ploxen
