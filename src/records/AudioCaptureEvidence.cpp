/*
 * Writes the evidence of one recording as JSON, reads it back, and recognises virtual input
 * devices by name. There are two writers, one giving a `QJsonObject` and one giving bytes in a
 * fixed order and number format; they share the keys and the rule for non-finite levels. Both
 * readers end in `fromJson`, which accepts the evidence whole or not at all.
 */
#include "records/AudioCaptureEvidence.h"

#include "records/JsonCoding.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <cmath>

namespace ploxen {

namespace {

// Shared by both writers and the reader. Renaming a required key makes JSON stored under the old
// one unreadable; renaming a device name key silently loses that name.
const QString kName = QStringLiteral("inputDeviceName");
const QString kUniqueID = QStringLiteral("inputDeviceUniqueID");
const QString kVirtual = QStringLiteral("isVirtualInputDevice");
const QString kBufferCount = QStringLiteral("bufferCount");
const QString kAverage = QStringLiteral("averageRMS");
const QString kPeak = QStringLiteral("peakRMS");
const QString kVoiced = QStringLiteral("voicedBufferCount");

// JSON cannot carry NaN or infinities: such a level is written as 0.
float finiteLevel(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

QByteArray shortestFloat(float value)
{
    // The shortest form of a finite float fits easily in 32 characters, for example
    // "-1.1754944e-38". `to_chars` writes no terminating zero, so the length has to come from
    // `result.ptr`.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, finiteLevel(value));
    return QByteArray(buffer, int(result.ptr - buffer));
}

QByteArray jsonString(const QString& text)
{
    // A one-element array gives Qt's own string escaping; strip the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Compact output puts no spaces inside the brackets, so exactly one character goes at each
    // end: ["Mic"] becomes "Mic" with its quotes.
    return array.mid(1, array.size() - 2);
}

}  // namespace

float AudioCaptureEvidence::voicedBufferRatio() const
{
    // Guards the division. With 12 buffers, 3 of them voiced, the result is 0.25.
    if (bufferCount < 1)
        return 0;
    return float(voicedBufferCount) / float(bufferCount);
}

QJsonObject AudioCaptureEvidence::toJson() const
{
    QJsonObject object;
    json::putOptional(object, kName, inputDeviceName);
    json::putOptional(object, kUniqueID, inputDeviceUniqueID);
    object.insert(kVirtual, isVirtualInputDevice);
    object.insert(kBufferCount, bufferCount);
    // Widening to double exposes the float's rounding: 0.1f is held here as about
    // 0.100000001490116, whereas `toJsonBytes` writes 0.1.
    object.insert(kAverage, double(finiteLevel(averageRMS)));
    object.insert(kPeak, double(finiteLevel(peakRMS)));
    object.insert(kVoiced, voicedBufferCount);
    return object;
}

QByteArray AudioCaptureEvidence::toJsonBytes() const
{
    // Assembled by hand because `QJsonObject` sorts its keys and so cannot keep the field order.
    // Absent names add no member, and joining the list puts commas only between members that
    // exist.
    QByteArrayList members;
    const auto key = [](const QString& k) { return jsonString(k) + ':'; };
    if (inputDeviceName)
        members << key(kName) + jsonString(*inputDeviceName);
    if (inputDeviceUniqueID)
        members << key(kUniqueID) + jsonString(*inputDeviceUniqueID);
    members << key(kVirtual) + (isVirtualInputDevice ? "true" : "false");
    members << key(kBufferCount) + QByteArray::number(bufferCount);
    members << key(kAverage) + shortestFloat(averageRMS);
    members << key(kPeak) + shortestFloat(peakRMS);
    members << key(kVoiced) + QByteArray::number(voicedBufferCount);
    return '{' + members.join(',') + '}';
}

std::optional<AudioCaptureEvidence> AudioCaptureEvidence::fromJson(const QJsonObject& object)
{
    json::ObjectReader reader(object);
    AudioCaptureEvidence evidence;
    evidence.inputDeviceName = reader.optionalString(kName);
    evidence.inputDeviceUniqueID = reader.optionalString(kUniqueID);
    evidence.isVirtualInputDevice = reader.requiredBool(kVirtual);
    evidence.bufferCount = reader.requiredInt(kBufferCount);
    evidence.averageRMS = float(reader.requiredDouble(kAverage));
    evidence.peakRMS = float(reader.requiredDouble(kPeak));
    evidence.voicedBufferCount = reader.requiredInt(kVoiced);
    // One check after all the reads covers every field, so a partly filled `evidence` is never
    // returned.
    if (!reader.ok())
        return std::nullopt;
    return evidence;
}

std::optional<AudioCaptureEvidence> AudioCaptureEvidence::fromJsonBytes(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON whose top level is an array is refused too, as is empty input.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

bool isVirtualInputDeviceName(const QString& name)
{
    // The markers of virtual and combined devices, and the monitor sources PulseAudio and
    // PipeWire offer beside every output ("Monitor of Built-in Audio"), which record what plays
    // rather than a microphone.
    static const char* const markers[] = {"blackhole", "loopback", "soundflower", "virtual", "aggregate", "multi-output", "monitor of"};
    // The markers are lower-case and matched anywhere in the name, so "BlackHole 2ch" is found
    // through "blackhole 2ch". A new marker must be lower-case as well or it can never match.
    const QString lowered = name.toLower();
    for (const char* marker : markers) {
        if (lowered.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

}  // namespace ploxen
