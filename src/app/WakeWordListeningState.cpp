#include "app/WakeWordListeningState.h"

#include "platform/Log.h"
#include "platform/MainThread.h"

namespace ploxen {

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

WakeWordListeningState::WakeWordListeningState(WakeWordListeningHost& host, WakeWordListenerControl& listener)
    : host_(host)
    , listener_(listener)
{
}

void WakeWordListeningState::updateWakeWordListeningState(const QString& reason)
{
    assertMainThread("WakeWordListeningState::updateWakeWordListeningState");
    listener_.updateConfiguration(host_.wakeWordConfiguration());
    const bool enabled = host_.wakeWordEnabled();
    // A meeting is a recording for the listener: the log's flag says whether anything records.
    const bool recording = host_.isRecording() || host_.isMeetingRecording();
    const bool processing = host_.isHotkeyProcessing();
    if (enabled && !recording && !processing) {
        listener_.startListening();
        LogLine("[Ploxen]", QStringLiteral("🗣️")).text(QStringLiteral("Wake word listening enabled | reason=") + reason);
        return;
    }
    listener_.stopListening();
    LogLine("[Ploxen]", QStringLiteral("🗣️"))
        .text(QStringLiteral("Wake word listening paused | reason=") + reason + QStringLiteral(" | enabled=") + flag(enabled)
              + QStringLiteral(" | isRecording=") + flag(recording) + QStringLiteral(" | processing=") + flag(processing));
}

}  // namespace ploxen
