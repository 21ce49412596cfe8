#pragma once

#include <QString>

#include <mutex>
#include <optional>

namespace ploxen {

// What the microphone knew and measured during one of the first dictations after launch, for the
// start-up diagnostics to classify the attempt.
struct StartupDictationDiagnosticsSnapshot {
    double launchAgeSeconds = 0;
    int attemptIndex = 0;
    bool isPrewarmed = false;
    bool engineWasReady = false;
    std::optional<QString> inputFormatSignature;
    bool firstBufferReceived = false;
    std::optional<float> firstBufferRms;
    std::optional<float> averageRms;
    std::optional<float> peakRms;
    int bufferCount = 0;

    bool operator==(const StartupDictationDiagnosticsSnapshot&) const = default;
};

// One armed attempt. The main thread arms it and reads it out; the tap thread feeds it buffer
// levels. Every field is guarded by the recorder's own lock.
class StartupDictationDiagnosticsRecorder {
public:
    StartupDictationDiagnosticsRecorder(int attemptIndex, double launchAgeSeconds, bool isPrewarmed, bool engineWasReady,
                                        std::optional<QString> inputFormatSignature);

    // At engine start: the engine's state then; a known signature replaces the armed one.
    void noteEngineStart(bool isPrewarmed, const std::optional<QString>& inputFormatSignature);
    // The first buffer of the recording.
    void noteFirstBufferRms(float rms);
    // Every later buffer.
    void noteBufferRms(float rms);

    StartupDictationDiagnosticsSnapshot snapshot() const;

private:
    void addLocked(float rms);

    mutable std::mutex lock_;
    const int attemptIndex_;
    const double launchAgeSeconds_;
    bool isPrewarmed_;
    bool engineWasReady_;
    std::optional<QString> inputFormatSignature_;
    bool firstBufferReceived_ = false;
    std::optional<float> firstBufferRms_;
    float rmsSum_ = 0;
    float peakRms_ = 0;
    int bufferCount_ = 0;
};

}  // namespace ploxen
