#include "app/NullAppDelegateServices.h"

#include "audio/AudioEngine.h"
#include "platform/Log.h"

#include <QDesktopServices>

namespace ploxen {

AppDelegateServices NullAppDelegateServices::services()
{
    // Each entry refers back to this object, which must therefore outlive every use of the bundle.
    AppDelegateServices s;
    s.accountSession = this;
    s.diagnostics = this;
    s.health = this;
    s.automation = this;
    s.menuBar = this;
    s.timers = this;
    s.windows = this;
    s.agentRuntime = this;
    s.notch = this;
    s.overlays = this;
    s.speech = this;
    s.localLLM = this;
    s.updates = this;
    s.permissions = this;
    s.hotkeys = this;
    s.audio = this;
    s.sound = this;
    s.soundLoops = this;
    s.memory = this;
    s.reminders = this;
    s.managedCloud = this;
    s.recordingCycle = this;
    s.applications = this;
    s.processingStatus = this;
    s.research = this;
    s.delivery = this;
    return s;
}

// The callback runs before this returns, so the caller must be ready for it by then. The empty
// result holds no subscription, and no later call follows.
std::shared_ptr<void> NullAppDelegateServices::observeState(std::function<void()> onState)
{
    // The one state there is, told at once.
    if (onState)
        onState();
    return {};
}

QString NullAppDelegateServices::formattedMemoryUsage() const
{
    return ResidentMemory::formatted(ResidentMemory::currentBytes());
}

MemoryStatus NullAppDelegateServices::memoryStatus() const
{
    return MemoryStatus::forResidentBytes(ResidentMemory::currentBytes());
}

QCoro::Task<LivePreviewTranscription> NullAppDelegateServices::transcribeForLivePreview(QByteArray, std::optional<QUuid>,
                                                                                      CancellationToken)
{
    // No recognizer yet: the preview sees a failure and shows nothing.
    co_return failure(LivePreviewTranscriptionError::failed(QStringLiteral("ProviderUnavailable")));
}

std::optional<QByteArray> AudioEngineDictationService::snapshotWAVDataForLivePreview(double minimumDurationSeconds) const
{
    return engine_.snapshotWAVDataForLivePreview(minimumDurationSeconds);
}

void AudioEngineDictationService::setDelegate(AudioEngineDelegate* delegate)
{
    engine_.setDelegate(delegate);
}

void AudioEngineDictationService::prewarm()
{
    engine_.prewarm();
}

void AudioEngineDictationService::setHotkeyHeld(bool held)
{
    engine_.setHotkeyHeld(held);
}

bool AudioEngineDictationService::hasReceivedFirstBuffer() const
{
    return engine_.hasReceivedFirstBuffer();
}

void AudioEngineDictationService::enableLockedMode(bool enforceDurationLimit, bool startLimitFromNow)
{
    engine_.enableLockedMode(enforceDurationLimit, startLimitFromNow);
}

void DesktopApplicationsService::openURL(const QUrl& url)
{
    // An address without a scheme, such as "example.org/page", gives an empty string and is
    // refused like "file" is.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        // Only the scheme is logged, which keeps a path or query out of the log.
        LogLine("[Tuskel]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Refused to open a non-web address"))
            .kv(QStringLiteral("scheme"), scheme);
        return;
    }
    QDesktopServices::openUrl(url);
}

}  // namespace ploxen
