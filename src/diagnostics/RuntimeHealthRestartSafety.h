#pragma once

// Whether a health file says the application may be restarted automatically without interrupting
// the user, and whether key capture looked ready when it was written. A pure decision over the
// file's bytes.

#include <QByteArray>
#include <QString>

#include <optional>

namespace ploxen {

struct RuntimeHealthRestartSafetyResult {
    bool safeToRestart = false;
    // "invalid_health_json", "transcription_state_not_ready", "pending_recording_start",
    // "ready_no_pending_recording", "transcription_state_recording" / "_processing" / "_loading".
    QString reason;
    bool hotkeyLooksReady = false;

    bool operator==(const RuntimeHealthRestartSafetyResult&) const = default;
};

namespace RuntimeHealthRestartSafety {

// Reads six keys (each may be missing or null); a key of another JSON type, or bytes that are not
// a JSON object, make the document unreadable.
RuntimeHealthRestartSafetyResult evaluate(const QByteArray& jsonData);
RuntimeHealthRestartSafetyResult evaluate(const std::optional<QString>& transcriptionState,
                                          const std::optional<QString>& pendingRecordingStartReason,
                                          std::optional<bool> eventTapCreated, std::optional<bool> axTrusted,
                                          const std::optional<QString>& hotkeyState, const std::optional<QString>& hotkeyLastFailureReason);

}  // namespace RuntimeHealthRestartSafety
}  // namespace ploxen
