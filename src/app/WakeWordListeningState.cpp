#include "app/WakeWordListeningState.h"

#include "platform/Log.h"
#include "platform/MainThread.h"

#include <QStringList>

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
    const bool recording = host_.isRecording();
    const bool processing = host_.isHotkeyProcessing();
    if (enabled && !recording && !processing) {
        listener_.startListening();
        LogLine("[Tuskel]", QStringLiteral("🗣️")).text(QStringLiteral("Wake word listening enabled | reason=") + reason);
        return;
    }
    listener_.stopListening();
    LogLine("[Tuskel]", QStringLiteral("🗣️"))
        .text(QStringLiteral("Wake word listening paused | reason=") + reason + QStringLiteral(" | enabled=") + flag(enabled)
              + QStringLiteral(" | isRecording=") + flag(recording) + QStringLiteral(" | processing=") + flag(processing));
}

namespace VoiceStopCommand {

bool isTerminalVoiceStopCommand(const QString& transcript)
{
    // QString::trimmed removes the same white space and line breaks that split the words below.
    const QString text = transcript.toLower().trimmed();
    if (text.isEmpty())
        return false;
    QStringList words;
    QString current;
    for (QChar c : text) {
        if (c.isSpace()) {
            if (!current.isEmpty())
                words << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        words << current;

    static const QString punctuation = QStringLiteral(".,!?;:");
    QString last = words.last();
    qsizetype begin = 0, end = last.size();
    while (begin < end && punctuation.contains(last.at(begin)))
        ++begin;
    while (end > begin && punctuation.contains(last.at(end - 1)))
        --end;
    last = last.mid(begin, end - begin);
    if (last != QLatin1String("stop") && last != QLatin1String("stopp"))
        return false;
    if (words.size() == 1)
        return true;
    const QString& before = words.at(words.size() - 2);
    return before.endsWith(QLatin1Char('.')) || before.endsWith(QLatin1Char('!')) || before.endsWith(QLatin1Char('?'));
}

}  // namespace VoiceStopCommand

LockedRecordingVoiceStop::LockedRecordingVoiceStop(Scheduler& scheduler, std::function<void()> endLockedRecording)
    : scheduler_(scheduler)
    , endLockedRecording_(std::move(endLockedRecording))
{
}

LockedRecordingVoiceStop::~LockedRecordingVoiceStop()
{
    cancel();
}

void LockedRecordingVoiceStop::handlePartialResult(const QString& transcript, bool isLockedRecording)
{
    assertMainThread("LockedRecordingVoiceStop::handlePartialResult");
    if (!isLockedRecording)
        return;
    LogLine("[Tuskel]", QStringLiteral("🎤")).text(QStringLiteral("Locked mode - checking for 'stop' command"));
    // One stop per recording: later partials that still end in "stop" do not move it.
    if (pending_.isValid() || !VoiceStopCommand::isTerminalVoiceStopCommand(transcript))
        return;
    LogLine("[Tuskel]", QStringLiteral("🛑")).text(QStringLiteral("Voice command 'Stop' detected!"));
    LogLine("[Tuskel]", QStringLiteral("🛑")).text(QStringLiteral("Ending locked recording in 0.5s..."));
    pending_ = scheduler_.schedule(kStopDelay, [this] {
        pending_ = {};
        if (endLockedRecording_)
            endLockedRecording_();
    });
}

void LockedRecordingVoiceStop::cancel()
{
    pending_.cancel();
    pending_ = {};
}

}  // namespace ploxen
