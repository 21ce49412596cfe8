#include "audio/AudioError.h"

namespace ploxen {

QString describe(AudioError error)
{
    switch (error) {
    case AudioError::tooShort: return QStringLiteral("Recording too short");
    case AudioError::tooQuiet: return QStringLiteral("No speech detected");
    case AudioError::engineNotReady: return QStringLiteral("Audio engine not ready");
    case AudioError::setupFailed: return QStringLiteral("Failed to setup audio engine");
    case AudioError::permissionDenied: return QStringLiteral("Microphone permission denied");
    }
    return {};
}

QString toString(AudioError error)
{
    switch (error) {
    case AudioError::tooShort: return QStringLiteral("tooShort");
    case AudioError::tooQuiet: return QStringLiteral("tooQuiet");
    case AudioError::engineNotReady: return QStringLiteral("engineNotReady");
    case AudioError::setupFailed: return QStringLiteral("setupFailed");
    case AudioError::permissionDenied: return QStringLiteral("permissionDenied");
    }
    return {};
}

QString describe(const RecordingError& error)
{
    if (const auto* audio = std::get_if<AudioError>(&error))
        return describe(*audio);
    return std::get<AudioInputError>(error).description;
}

}  // namespace ploxen
