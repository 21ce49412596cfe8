/*
 * Turns audio formats and microphone permission states into text; the signature and the
 * description write the rate through one helper, so they agree on it.
 */
#include "platform/AudioInput.h"

#include <QLocale>

#include <cmath>

namespace ploxen {

namespace {

// A rate written the way a 64-bit float prints by default: whole numbers keep one decimal
// ("48000.0"), others their shortest exact form ("22050.5").
QString rateText(double rate)
{
    // The finite check and the bound keep the cast to qint64 in range; NaN, infinities and rates
    // from 1e15 up take the general form below.
    if (std::isfinite(rate) && rate == std::floor(rate) && std::fabs(rate) < 1e15)
        return QString::number(qint64(rate)) + QStringLiteral(".0");
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

QString sampleFormatName(AudioSampleFormat format)
{
    switch (format) {
    case AudioSampleFormat::float32: return QStringLiteral("Float32");
    case AudioSampleFormat::float64: return QStringLiteral("Float64");
    case AudioSampleFormat::int16: return QStringLiteral("Int16");
    case AudioSampleFormat::int32: return QStringLiteral("Int32");
    case AudioSampleFormat::other: break;
    }
    return QStringLiteral("Other");
}

}  // namespace

QString AudioInputFormat::signature() const
{
    // The device id goes in last, so a "%1" inside it is not replaced by a later argument. 48000
    // Hz, 2 channels, float32 and id "mic" give "48000.0-2-1-mic".
    return QStringLiteral("%1-%2-%3-%4").arg(rateText(sampleRate)).arg(channelCount).arg(int(sampleFormat)).arg(deviceId);
}

QString AudioInputFormat::description() const
{
    // The three texts are filled in by one call, which leaves place markers inside a device id
    // alone.
    return QStringLiteral("<%1 ch, %2 Hz, %3, device %4>")
        .arg(channelCount)
        .arg(rateText(sampleRate), sampleFormatName(sampleFormat), deviceId.isEmpty() ? QStringLiteral("?") : deviceId);
}

QString describe(MicrophoneAuthorizationStatus status)
{
    switch (status) {
    case MicrophoneAuthorizationStatus::notDetermined: return QStringLiteral("notDetermined");
    case MicrophoneAuthorizationStatus::restricted: return QStringLiteral("restricted");
    case MicrophoneAuthorizationStatus::denied: return QStringLiteral("denied");
    case MicrophoneAuthorizationStatus::authorized: return QStringLiteral("authorized");
    }
    return QStringLiteral("unknown");
}

}  // namespace ploxen
