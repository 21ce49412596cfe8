/*
 * Joins the automation harness and the application URL router to the running application: both
 * call back into this object through its host interfaces, and it forwards their requests to the
 * delegate or to the service that owns the work. The services are fetched afresh through
 * services() on each use, and a missing one turns the request into a no-op, a refusal or an empty
 * answer. The recording state and the cycle's id come from the attached delegate, so before
 * attach() nothing counts as recording. Calls meant for the harness go out through the hooks.
 */
#include "app/live/LiveAutomationService.h"

#include "settings/SettingsStore.h"
#include "input/capture/SelectionCapture.h"
#include "diagnostics/BetaParityRuntimeContext.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "input/HotkeyInputState.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "app/shell/WindowService.h"
#include "dictation/RecordingCycleService.h"
#include "text/DictationTextPipelinePrewarmer.h"
#include "input/HotkeyService.h"
#include "input/capture/RunningApplicationsService.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ploxen {

LiveAutomationService::LiveAutomationService(Dependencies dependencies)
    : d_(std::move(dependencies))
{
    // Only d_ is filled when *this is handed over here: hooks_ and router_ are still null and no
    // delegate is attached. The latency recorder falls back to the process-wide one when none was
    // injected.
    QAAutomationHooks::Dependencies hooks{*this,
                                          d_.scheduler,
                                          d_.fixtureQueue,
                                          d_.environment,
                                          d_.defaults,
                                          d_.latency ? d_.latency : &DictationLatencyTelemetry::shared(),
                                          DictationLatencyTelemetry::launchOrigin(QCoreApplication::applicationFilePath())};
    hooks_ = std::make_unique<QAAutomationHooks>(std::move(hooks));
    // The router takes the hooks by reference, so hooks_ has to be filled first. Members are
    // destroyed in reverse order of declaration, so router_ goes before the hooks it was given.
    router_ = std::make_unique<AppURLRouter>(*this, *hooks_, d_.scheduler, d_.notifications);
}

LiveAutomationService::~LiveAutomationService() = default;

void LiveAutomationService::scheduleQAAutomationAutorunIfNeeded()
{
    hooks_->scheduleQAAutomationAutorunIfNeeded();
}

void LiveAutomationService::logBetaParityRuntimeContext(const QString& trigger)
{
    BetaParityRuntimeContext context;
    context.trigger = trigger;
    // canonicalFilePath resolves symbolic links and gives an empty string when the path names no
    // existing file.
    context.currentPath = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    context.bundleIdentifier = SelectionCapture::ownApplicationId();
    context.signing = QStringLiteral("unknown");
    const AppDelegateServices s = services();
    // Without a hotkey service the three input fields keep the context's defaults. Otherwise both
    // flags are read off the one state: readyEventTap gives a tap and trust, missingAccessibility
    // gives neither, and any other state gives trust without a tap.
    if (s.hotkeys) {
        context.hotkeyInputState = toString(s.hotkeys->inputState());
        context.eventTapCreated = s.hotkeys->inputState() == HotkeyInputState::readyEventTap;
        context.axTrusted = s.hotkeys->inputState() != HotkeyInputState::missingAccessibility;
    }
    context.soundEnabled = d_.settings.soundEnabled();
    context.soundRecordingEnabled = d_.settings.soundRecordingEnabled();
    context.soundEffect = d_.settings.soundEffect();
    context.soundVolume = d_.settings.soundEffectsVolume();
    BetaParity::logRuntimeContext(context);
}

void LiveAutomationService::processQAAutomationDictation(const QString& text, const RunningApplicationInfo& targetApp)
{
    hooks_->processQAAutomationDictation(text, targetApp);
}

void LiveAutomationService::writeQAAutomationStatusIfNeeded(const QString& status)
{
    hooks_->writeQAAutomationStatusIfNeeded(status);
}

void LiveAutomationService::writeQAAutomationCapturedOutputIfNeeded(const QString& text, bool fromAutomationRun)
{
    hooks_->writeQAAutomationCapturedOutputIfNeeded(text, fromAutomationRun);
}

std::optional<QUuid> LiveAutomationService::qaAutomationCycleID() const
{
    // The QPointer turns null once the delegate is destroyed, so a late call finds no cycle
    // instead of a dangling object.
    if (!delegate_ || !delegate_->state().currentDictationCycleID)
        return std::nullopt;
    return delegate_->state().currentDictationCycleID->rawValue();
}

bool LiveAutomationService::isRecording() const
{
    return delegate_ && delegate_->state().isRecording;
}

bool LiveAutomationService::isProcessing() const
{
    const AppDelegateServices s = services();
    return s.hotkeys && s.hotkeys->isProcessing();
}

QString LiveAutomationService::ownBundleIdentifier() const
{
    return SelectionCapture::ownApplicationId();
}

std::optional<RunningApplicationInfo> LiveAutomationService::runningApplication(const QString& bundleIdentifier) const
{
    // The desktop's list of applications by id, when the application service knows one.
    const AppDelegateServices s = services();
    if (!s.applications)
        return std::nullopt;
    const auto found = s.applications->runningApplications(bundleIdentifier);
    if (found.empty())
        return std::nullopt;
    // Several processes can share one application id; the first one listed stands for the
    // application.
    return found.front();
}

std::optional<RunningApplicationInfo> LiveAutomationService::runningApplication(qint64 processIdentifier) const
{
    return d_.applicationOfProcess(processIdentifier);
}

bool LiveAutomationService::isTerminated(const RunningApplicationInfo& application) const
{
    // A process still found by its id settles the question. Only when that lookup finds nothing is
    // the application service asked, and without that service the application counts as
    // terminated.
    if (d_.applicationOfProcess(application.processIdentifier))
        return false;
    const AppDelegateServices s = services();
    return !s.applications || s.applications->isTerminated(application);
}

void LiveAutomationService::activate(const RunningApplicationInfo& application)
{
    d_.workspace.activate(application.processIdentifier);
}

void LiveAutomationService::setQAAutomationPreferredExternalAppOverride(const std::optional<RunningApplicationInfo>& application)
{
    preferredExternalAppOverride_ = application;
}

void LiveAutomationService::startRecording(bool locked, QAAutomationRecordingTrigger trigger)
{
    const AppDelegateServices s = services();
    // Only the qaAutomation trigger is passed on as automation; another trigger is treated as the
    // hotkey. Without a recording service the request is dropped.
    if (s.recordingCycle)
        s.recordingCycle->startRecording(locked, InputMode::dictation,
                                         trigger == QAAutomationRecordingTrigger::qaAutomation ? RecordingTriggerSource::qaAutomation
                                                                                              : RecordingTriggerSource::hotkey);
}

void LiveAutomationService::stopRecording()
{
    const AppDelegateServices s = services();
    if (s.recordingCycle)
        s.recordingCycle->stopRecording();
}

void LiveAutomationService::processQAAutomationAgentCommand(const QString& text)
{
    if (delegate_)
        delegate_->processQAAutomationAgentCommand(text);
}

bool LiveAutomationService::captureQAAutomationDeliveryTarget(const RunningApplicationInfo& target)
{
    const AppDelegateServices s = services();
    return s.recordingCycle && s.recordingCycle->captureQAAutomationDeliveryTarget(target);
}

void LiveAutomationService::completeQAAutomationDictation(const QString& text, const RunningApplicationInfo& target)
{
    const AppDelegateServices s = services();
    // A true answer from the service ends the matter. With no service, or a false answer, the
    // warning carries the length of the text and not the text: a dictation of 12 characters is
    // logged as chars 12.
    if (s.recordingCycle && s.recordingCycle->completeQAAutomationDictation(text, target))
        return;
    LogLine("[Ploxen]", QStringLiteral("🧪"), LogLevel::Warning)
        .text(QStringLiteral("QA dictation not delivered"))
        .kv(QStringLiteral("reason"), QStringLiteral("delivery_unavailable"))
        .kv(QStringLiteral("chars"), static_cast<qint64>(text.size()))
        .kv(QStringLiteral("target"), target.bundleIdentifier);
}

std::optional<QAAutomationCycleRefusal> LiveAutomationService::beginQAAutomationAudioCycle(const QAAutomationAudioFixturePayload& payload,
                                                                                         const RunningApplicationInfo& target)
{
    const AppDelegateServices s = services();
    // An empty result means that the cycle began. A missing recording service is reported as
    // recognizerUnavailable, and a false answer from the service as cycleBusy.
    if (!s.recordingCycle)
        return QAAutomationCycleRefusal::recognizerUnavailable;
    if (!s.recordingCycle->beginQAAutomationAudioCycle(payload.durationSeconds, target))
        return QAAutomationCycleRefusal::cycleBusy;
    return std::nullopt;
}

void LiveAutomationService::prewarmDictationTextPipeline(const QString& reason)
{
    DictationTextPipelinePrewarmer::shared().prewarmInBackground(reason);
}

void LiveAutomationService::recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence& captureEvidence)
{
    const AppDelegateServices s = services();
    if (s.recordingCycle)
        s.recordingCycle->recordingCompleted(audioData, captureEvidence);
}

bool LiveAutomationService::handleSocialAuthCallbackURL(const QUrl& url)
{
    return d_.authCallback(url);
}

void LiveAutomationService::openSettings()
{
    const AppDelegateServices s = services();
    if (s.windows)
        s.windows->openSettings(WindowService::Presentation::standard);
}

}  // namespace ploxen
