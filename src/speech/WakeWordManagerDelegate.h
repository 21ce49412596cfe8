#pragma once

// What the wake-phrase listener reports, and to whom: its errors with their user-facing texts,
// and the delegate that hears detections and errors (the application delegate). Kept apart from
// the listener so that the delegate's header stays light.

#include <QString>

#include <optional>

namespace ploxen {

enum class WakeWordManagerError { audioEngineStartFailed, microphonePermissionMissing, speechPermissionMissing,
                                  recognizerUnavailable, onDeviceRecognitionUnavailable, recognitionFailed };

QString wakeWordErrorDescription(WakeWordManagerError error, const QString& message = {});

class WakeWordManagerDelegate {
public:
    virtual ~WakeWordManagerDelegate() = default;
    virtual void wakeWordDetected(const QString& phrase, float confidence, const std::optional<QString>& trailingText) = 0;
    virtual void wakeWordError(WakeWordManagerError error, const QString& description) = 0;
};

}  // namespace ploxen
