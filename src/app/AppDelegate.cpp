#include "app/AppDelegate.h"

#include "app/AppDelegateCoordinators.h"
#include "app/AppDelegateStartupWarmupBridge.h"
#include "records/AppNotifications.h"
#include "records/RecordingStateChange.h"
#include "settings/SettingsStore.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "audio/DictationAudioService.h"
#include "audio/SoundLoopService.h"
#include "diagnostics/AutomationHooksService.h"
#include "dictation/ListeningHints.h"
#include "dictation/RecordingCycleService.h"
#include "input/HotkeyService.h"
#include "input/capture/RunningApplicationsService.h"
#include "speech/SpeechService.h"

namespace ploxen {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

const QString AppDelegate::showPillComponentPreview = QStringLiteral("showPillComponentPreview");
const QString AppDelegate::transcriptionRetryRequested = QStringLiteral("transcriptionRetryRequested");
const QString AppDelegate::transientProcessingInfoRequested = QStringLiteral("transientProcessingInfoRequested");
const QString AppDelegate::proxyAuthStateChanged = QStringLiteral("ProxyAuthStateChanged");
const QUrl AppDelegate::homePageURL = QUrl(QStringLiteral("https://ploxen.app"));

bool AppDelegateServices::isComplete() const
{
    return accountSession && diagnostics && health && automation && menuBar && timers && windows && agentRuntime && notch
           && overlays && speech && localLLM && updates && permissions && hotkeys && audio && sound && soundLoops && memory
           && reminders && managedCloud && recordingCycle && applications && processingStatus && research && delivery
           && nativeToolConfirmation;
}

AppDelegate::AppDelegate(SettingsStore& settings, AccountDataScope& accountScope, NotificationCenter& notifications,
                         Scheduler& scheduler, AppDelegateServices services, Options options, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , accountScope_(accountScope)
    , notifications_(notifications)
    , scheduler_(scheduler)
    , services_(services)
    , options_(std::move(options))
    , cycleControl_(state_, DictationCycleControl::Services{&accountScope, services_.hotkeys, services_.health, &scheduler,
                                                             [speech = services_.speech] {
                                                                 return speech->isTranscriptionInProgress();
                                                             }})
    , commandHotkeyLifecycle_(scheduler)
    , researchAnswerCoordinator_(options_.researchAnswerOperations)
    , coordinators_(std::make_unique<AppDelegateCoordinators>())
{
    Q_ASSERT(services_.isComplete());
    state_.appLaunchDate = now();
    state_.dictationAccountLease = accountScope.current();
    setObjectName(QStringLiteral("AppDelegate"));
    if (options_.constructionSteps)
        options_.constructionSteps();
}

AppDelegate::~AppDelegate()
{
    // The services outlive the delegate: none may call into it any more.
    services_.recordingCycle->detachFromDelegate();
    services_.audio->setDelegate(nullptr);
    services_.speech->setTranscriptionDelegate(nullptr);
    services_.speech->setWakeWordDelegate(nullptr);
    commandHotkeyLifecycle_.cancelAll();
    startupDictationReleaseGraceTask_.cancel();
    deferredStartupPromptWorkItem_.cancel();
}

void AppDelegate::cancelActiveSTTTask()
{
    if (state_.activeSTTTask)
        state_.activeSTTTask->cancel();
    state_.activeSTTTask.reset();
    state_.activeSTTTaskToken.reset();
    state_.managedCloudPhaseStartedAt.reset();
}

bool AppDelegate::isCurrentResearchLifecycleOverlayOnly() const
{
    const std::optional<QUuid> session = state_.activeResearchSessionId ? state_.activeResearchSessionId : state_.currentResearchSessionId;
    return session && state_.overlayOnlyResearchSessionIds.count(*session) > 0;
}

bool AppDelegate::shouldShowResearchNotchProgress() const
{
    return isCompactNotchPresentationEnabled() && !isCurrentResearchLifecycleOverlayOnly();
}

bool AppDelegate::isCompactNotchPresentationEnabled() const
{
    return settings_.enableNotchCompactPresentation();
}

std::optional<RunningApplicationInfo> AppDelegate::runningApplication(const std::optional<QString>& snapshotBundleIdentifier) const
{
    if (!snapshotBundleIdentifier || snapshotBundleIdentifier->isEmpty())
        return std::nullopt;
    const auto applications = services_.applications->runningApplications(*snapshotBundleIdentifier);
    if (applications.empty())
        return std::nullopt;
    return applications.front();
}

std::function<void(const QString&)> AppDelegate::makeTranslationTargetSelection()
{
    QPointer<AppDelegate> self(this);
    SettingsStore* settings = &settings_;
    return [self, settings](const QString& code) {
        // The choice is the user's preference even when the recording is gone.
        settings->selectTranslationTargetLanguage(code);
        if (!self)
            return;
        const TranslationTargetLanguage target = settings->activeTranslationTargetLanguage();
        self->state_.translateTargetAtRecordingStart = target;
        if (self->overlayWindow_) {
            self->overlayWindow_->setListeningHint(ListeningHints::text(InputMode::translate, self->state_.isLockedRecording, target.name));
        }
    };
}

std::function<void()> AppDelegate::makeDelayedQAAutomationDictation(const QString& text, const RunningApplicationInfo& targetApp)
{
    QPointer<AppDelegate> self(this);
    return [self, text, targetApp] {
        if (!self)
            return;
        const bool terminated = self->services_.applications->isTerminated(targetApp);
        const bool recording = self->state_.isRecording;
        const bool processing = self->services_.hotkeys->isProcessing();
        if (terminated || recording || processing) {
            LogLine("[Ploxen]", QStringLiteral("🧪"))
                .text(QStringLiteral("QA dictation delayed abort | targetTerminated=%1 recording=%2 processing=%3")
                          .arg(boolText(terminated), boolText(recording), boolText(processing)));
            return;
        }
        self->services_.automation->processQAAutomationDictation(text, targetApp);
    };
}

std::function<void(const QUrl&)> AppDelegate::makeAnswerPanelLinkAction(const AccountDataLease& lease)
{
    // Needs no delegate: the lease alone decides.
    AccountDataScope* scope = &accountScope_;
    RunningApplicationsService* applications = services_.applications;
    return [scope, applications, lease](const QUrl& url) {
        if (scope->isCurrent(lease))
            applications->openURL(url);
    };
}

std::function<void()> AppDelegate::makeCountdownAlertDismissal()
{
    QPointer<AppDelegate> self(this);
    return [self] {
        if (!self)
            return;
        // Its own alarm: a reminder's rings on until the reminder is answered.
        self->services_.soundLoops->stopLoop(SoundLoopService::LoopOwner::countdownDue);
    };
}

void AppDelegate::postPloxenTextInjectionOnMainThread(const QVariantMap& userInfo)
{
    if (isMainThread()) {
        notifications_.post(QString(AppNotifications::ploxenTextInputInject), nullptr, userInfo);
        return;
    }
    QPointer<AppDelegate> self(this);
    postToMainThread([self, userInfo] {
        if (self)
            self->notifications_.post(QString(AppNotifications::ploxenTextInputInject), nullptr, userInfo);
    });
}

qint64 AppDelegate::healthFileAgeSeconds(const QDateTime& captured, const QDateTime& given)
{
    // Integer division truncates toward zero; a time in the future is no age at all.
    return std::max<qint64>(0, given.msecsTo(captured) / 1000);
}

void AppDelegate::postRecordingStateChanged(bool isRecording, bool isLocked)
{
    AppNotifications::RecordingStateChange change;
    change.isRecording = isRecording;
    change.isLocked = isLocked;
    AppNotifications::post(notifications_, AppNotifications::recordingStateChanged, change.userInfo());
}

void AppDelegate::audioLevelUpdated(float level)
{
    services_.recordingCycle->audioLevelUpdated(level);
}

void AppDelegate::recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence& captureEvidence)
{
    services_.recordingCycle->recordingCompleted(audioData, captureEvidence);
}

void AppDelegate::recordingFailed(const RecordingError& error)
{
    services_.recordingCycle->recordingFailed(error);
}

void AppDelegate::recordingLimitWarning(int secondsRemaining)
{
    services_.recordingCycle->recordingLimitWarning(secondsRemaining);
}

void AppDelegate::recordingLimitReached()
{
    services_.recordingCycle->recordingLimitReached();
}

}  // namespace ploxen
