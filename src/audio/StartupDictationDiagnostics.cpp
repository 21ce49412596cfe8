#include "audio/StartupDictationDiagnostics.h"

#include <algorithm>

namespace ploxen {

StartupDictationDiagnosticsRecorder::StartupDictationDiagnosticsRecorder(int attemptIndex, double launchAgeSeconds,
                                                                         bool isPrewarmed, bool engineWasReady,
                                                                         std::optional<QString> inputFormatSignature)
    : attemptIndex_(attemptIndex)
    , launchAgeSeconds_(launchAgeSeconds)
    , isPrewarmed_(isPrewarmed)
    , engineWasReady_(engineWasReady)
    , inputFormatSignature_(std::move(inputFormatSignature))
{
}

void StartupDictationDiagnosticsRecorder::noteEngineStart(bool isPrewarmed, const std::optional<QString>& inputFormatSignature)
{
    std::lock_guard lock(lock_);
    isPrewarmed_ = isPrewarmed;
    engineWasReady_ = true;
    if (inputFormatSignature)
        inputFormatSignature_ = inputFormatSignature;
}

void StartupDictationDiagnosticsRecorder::noteFirstBufferRms(float rms)
{
    std::lock_guard lock(lock_);
    firstBufferReceived_ = true;
    firstBufferRms_ = rms;
    addLocked(rms);
}

void StartupDictationDiagnosticsRecorder::noteBufferRms(float rms)
{
    std::lock_guard lock(lock_);
    addLocked(rms);
}

void StartupDictationDiagnosticsRecorder::addLocked(float rms)
{
    ++bufferCount_;
    rmsSum_ += rms;
    peakRms_ = std::max(peakRms_, rms);
}

StartupDictationDiagnosticsSnapshot StartupDictationDiagnosticsRecorder::snapshot() const
{
    std::lock_guard lock(lock_);
    StartupDictationDiagnosticsSnapshot out;
    out.launchAgeSeconds = launchAgeSeconds_;
    out.attemptIndex = attemptIndex_;
    out.isPrewarmed = isPrewarmed_;
    out.engineWasReady = engineWasReady_;
    out.inputFormatSignature = inputFormatSignature_;
    out.firstBufferReceived = firstBufferReceived_;
    out.firstBufferRms = firstBufferRms_;
    if (bufferCount_ >= 1) {
        out.averageRms = rmsSum_ / float(bufferCount_);
        out.peakRms = peakRms_;
    }
    out.bufferCount = bufferCount_;
    return out;
}

}  // namespace ploxen
