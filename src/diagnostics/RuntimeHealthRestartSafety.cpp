#include "diagnostics/RuntimeHealthRestartSafety.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ploxen::RuntimeHealthRestartSafety {

namespace {

// A key's value: absent when missing or null; nothing at all (unreadable) for another type.
template <typename T>
bool readRestartKey(const QJsonObject& object, const char* key, std::optional<T>& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.isBool())
            return false;
        out = value.toBool();
    } else {
        if (!value.isString())
            return false;
        out = value.toString();
    }
    return true;
}

}  // namespace

RuntimeHealthRestartSafetyResult evaluate(const QByteArray& jsonData)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(jsonData, &error);
    const RuntimeHealthRestartSafetyResult invalid{false, QStringLiteral("invalid_health_json"), false};
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return invalid;
    const QJsonObject object = document.object();
    std::optional<QString> transcription, pending, hotkey, failure;
    std::optional<bool> tap, trusted;
    if (!readRestartKey(object, "transcription_state", transcription) || !readRestartKey(object, "pending_recording_start_reason", pending)
        || !readRestartKey(object, "event_tap_created", tap) || !readRestartKey(object, "ax_trusted", trusted)
        || !readRestartKey(object, "hotkey_state", hotkey) || !readRestartKey(object, "hotkey_last_failure_reason", failure))
        return invalid;
    return evaluate(transcription, pending, tap, trusted, hotkey, failure);
}

RuntimeHealthRestartSafetyResult evaluate(const std::optional<QString>& transcriptionState,
                                          const std::optional<QString>& pendingRecordingStartReason, std::optional<bool> eventTapCreated,
                                          std::optional<bool> axTrusted, const std::optional<QString>& hotkeyState,
                                          const std::optional<QString>& hotkeyLastFailureReason)
{
    RuntimeHealthRestartSafetyResult result;
    result.hotkeyLooksReady = eventTapCreated.value_or(false) && axTrusted.value_or(false) && hotkeyState == QStringLiteral("ready_event_tap")
                              && (!hotkeyLastFailureReason || *hotkeyLastFailureReason == QLatin1String("none"));
    if (!transcriptionState) {
        result.reason = QStringLiteral("transcription_state_not_ready");
        return result;
    }
    const QString state = transcriptionState->trimmed().toLower();
    const QString pending = pendingRecordingStartReason.value_or(QString()).trimmed();
    if (state == QLatin1String("ready")) {
        result.safeToRestart = pending.isEmpty();
        result.reason = pending.isEmpty() ? QStringLiteral("ready_no_pending_recording") : QStringLiteral("pending_recording_start");
        return result;
    }
    if (state == QLatin1String("recording") || state == QLatin1String("processing") || state == QLatin1String("loading")) {
        result.reason = QStringLiteral("transcription_state_") + state;
        return result;
    }
    result.reason = QStringLiteral("transcription_state_not_ready");
    return result;
}

}  // namespace ploxen::RuntimeHealthRestartSafety
