#pragma once

#include "records/AudioCaptureEvidence.h"
#include "diagnostics/QAAutomationRequests.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace ploxen {

// A WAV fixture read for an automation dictation: its bytes and the duration its header gives.
struct QAAutomationAudioFixturePayload {
    QByteArray data;
    double durationSeconds = 0;
};

namespace QAAutomationAudioFixturePolicy {

inline constexpr qint64 maximumFileSizeBytes = 20'971'520;

// Where the fixture of `request` lies: only inside the folder named by
// TUSKEL_QA_AUDIO_FIXTURE_ROOT (absolute), with links resolved on both sides, so a name or a link
// that leads out of the folder finds nothing. The file must be a regular ".wav" file of 1 to
// maximumFileSizeBytes bytes, and the master switch must be on. Nothing otherwise.
std::optional<QString> fixturePath(const QAAutomationAudioDictationRequest& request, const QProcessEnvironment& environment);

// What the microphone would have reported for a recording as long as the fixture: one buffer per
// 20 ms (at least 1, at most 1,000,000), all voiced, at fixed levels.
AudioCaptureEvidence captureEvidence(double durationSeconds);

}  // namespace QAAutomationAudioFixturePolicy

namespace QAAutomationWAVMetadata {

// The duration (data size / byte rate) of an integer-PCM RIFF/WAVE image whose chunks all fit
// inside its RIFF size and whose format fields agree with each other; nothing otherwise.
std::optional<double> durationSeconds(const QByteArray& data);

}  // namespace QAAutomationWAVMetadata

// Reads a fixture whole and accepts it only when it holds 1 to maximumFileSizeBytes bytes, its
// header gives a duration and its samples decode as PCM. Blocking: call it off the main thread.
Result<QAAutomationAudioFixturePayload, QString> loadQAAutomationAudioFixture(const QString& path);

}  // namespace ploxen
