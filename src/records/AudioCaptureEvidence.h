#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ploxen {

// What the microphone delivered during one recording: which device, whether it was a virtual one,
// how many buffers, how loud (levels are the root-mean-square of channel 0 before gain, full scale
// 1.0) and how many buffers reached the profile's voiced level. Travels with the recording's WAV
// image and is stored beside failed audio as JSON.
struct AudioCaptureEvidence {
    std::optional<QString> inputDeviceName;
    std::optional<QString> inputDeviceUniqueID;
    bool isVirtualInputDevice = false;
    qint64 bufferCount = 0;
    float averageRMS = 0;
    float peakRMS = 0;
    qint64 voicedBufferCount = 0;

    bool operator==(const AudioCaptureEvidence&) const = default;

    static AudioCaptureEvidence empty() { return {}; }

    // voicedBufferCount / bufferCount; 0 without buffers.
    float voicedBufferRatio() const;

    // Keys are the field names; the two names are left out when absent.
    QJsonObject toJson() const;
    // The same object as bytes with the keys in field order and each level in its shortest form
    // that reads back as the same 32-bit value.
    QByteArray toJsonBytes() const;
    // Nothing when a required key is missing or of the wrong type, or a name is not text.
    static std::optional<AudioCaptureEvidence> fromJson(const QJsonObject& object);
    static std::optional<AudioCaptureEvidence> fromJsonBytes(const QByteArray& bytes);
};

// True when a device name marks a virtual or combined device ("BlackHole 2ch", "Studio Aggregate
// Device", a sound server's "Monitor of …" source), in any letter case.
bool isVirtualInputDeviceName(const QString& name);

}  // namespace ploxen
