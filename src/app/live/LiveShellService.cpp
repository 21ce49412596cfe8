#include "app/live/LiveShellService.h"
#include "app/shell/ApplicationActivity.h"

#include "research/ResearchSummaryPanelController.h"

#include "app/AppReleaseInfo.h"
#include "app/UpdateManager.h"
#include "app/live/LiveMainWindow.h"
#include "settings/SettingsStore.h"
#include "platform/Log.h"
#include "records/AppNotifications.h"
#include "ui/overlay/PillComponentPreviewWindow.h"
#include "dictation/RecordingCycleService.h"
#include "input/HotkeyService.h"
#include "notes/timers/TimerPresentationService.h"
#include "audio/SoundLoopService.h"
#include "platform/Clock.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"

#include <QGuiApplication>

namespace ploxen {

LiveShellService::LiveShellService(Dependencies dependencies)
    : d_(std::move(dependencies)), workTimerMenu_(workTimerMenuServices())
{
    menuBar_ = std::make_unique<MenuBarController>(*this, d_.scheduler, d_.notifications, d_.statusItemFactory, d_.popoverFactory);
}

AppWindowCoordinator& LiveShellService::windowCoordinator()
{
    // The coordinator may be made before the delegate is attached (the meeting window asks for it
    // while the services are built): its research retry asks the delegate of the moment.
    if (!windows_) {
        ResearchRetryHandler retry = [this](QString question) {
            return (delegate_ ? delegate_->researchRetryHandler() : unavailableResearchRetryHandler())(std::move(question));
        };
        windows_ = std::make_unique<AppWindowCoordinator>(d_.notifications, std::move(retry), d_.settingsWindowFactory,
                                                          d_.meetingWindowFactory);
        windows_->setFrameAutosaveDefaults(d_.settings.accountScope().defaultsDomain().standard());
        windows_->setMainWindowControllerFactory(mainWindow_);
    }
    return *windows_;
}

AppWindowNavigation& LiveShellService::windowNavigation()
{
    if (!navigation_)
        navigation_ = std::make_unique<AppWindowNavigation>(*this, windowCoordinator(), d_.scheduler, d_.notifications, this);
    return *navigation_;
}

void LiveShellService::onSettingsWindowWillClose()
{
    if (delegate_)
        delegate_->settingsWindowWillClose();
}

LiveShellService::~LiveShellService()
{
    // The navigation's pending reveal refers to the window coordinator.
    navigation_.reset();
}

// --- MenuBarService -------------------------------------------------------------------------
// The delegate observes the notifications and hands them on here, so the controller does not
// observe them itself (each would be handled twice).

void LiveShellService::setupMenuBar()
{
    menuBar_->setupMenuBar();
}

void LiveShellService::refreshUpdateMenuItems()
{
    menuBar_->refreshUpdateMenuItems();
}

void LiveShellService::setRecordingMenuItemTitle(const QString& title)
{
    menuBar_->setRecordingMenuTitle(title == QLatin1String("Stop Recording"));
}

void LiveShellService::hidePillComponentPreview()
{
    menuBar_->hidePillComponentPreview();
}

void LiveShellService::handleShowPillComponentPreview()
{
    menuBar_->handleShowPillComponentPreview();
}

void LiveShellService::handleTranscriptionRetryRequested(const Notification& notification)
{
    menuBar_->handleTranscriptionRetryRequested(notification);
}

void LiveShellService::handleTransientProcessingInfoRequested(const Notification& notification)
{
    menuBar_->handleTransientProcessingInfoRequested(notification);
}

void LiveShellService::handleOnboardingDidComplete()
{
    menuBar_->handleOnboardingDidComplete();
}

void LiveShellService::tryPresentPendingMenuBarWelcomePopover(const QString& trigger)
{
    menuBar_->tryPresentPendingMenuBarWelcomePopover(trigger);
}

void LiveShellService::dismissMenuBarWelcomePopover(bool markSeen)
{
    menuBar_->dismissMenuBarWelcomePopover(markSeen);
}

// --- MenuBarHost ----------------------------------------------------------------------------

void LiveShellService::toggleRecording()
{
    if (delegate_)
        delegate_->toggleRecording();
}

void LiveShellService::togglePauseResumeWorkTimer()
{
    workTimerMenu_.togglePauseResume();
}

void LiveShellService::stopWorkTimerFromMenu()
{
    workTimerMenu_.stop();
}

void LiveShellService::showFinishedCountdownFromMenu()
{
    workTimerMenu_.showFinishedCountdown();
}

void LiveShellService::openWorkTimerFromMenu()
{
    openSettings(Presentation::standard);
    d_.notifications.post(QString(AppNotifications::showWorkTimer));
}

WorkTimerMenuState LiveShellService::workTimerMenuState() const
{
    return workTimerMenu_.menuState();
}

WorkTimerMenu::Services LiveShellService::workTimerMenuServices()
{
    WorkTimerMenu::Services s;
    s.countdown = [this] { return d_.services ? d_.services().countdownTimerEngine : nullptr; };
    s.work = [this] { return d_.services ? d_.services().workTimerEngine : nullptr; };
    s.now = [this] { return Date::fromDateTime(d_.scheduler.clock().wallNow()); };
    s.pendingCountdownAlertLabel = [this] {
        const AppDelegateServices services = d_.services ? d_.services() : AppDelegateServices();
        return services.timers ? services.timers->pendingCountdownCompletionLabel() : std::nullopt;
    };
    s.clearPendingCountdownAlert = [this] {
        if (const AppDelegateServices services = d_.services ? d_.services() : AppDelegateServices(); services.timers)
            services.timers->clearCountdownCompletionAlert(true, false);
    };
    s.showPendingCountdownAlert = [this] {
        if (const AppDelegateServices services = d_.services ? d_.services() : AppDelegateServices(); services.timers)
            services.timers->showPendingCountdownAlert();
    };
    s.stopAlarms = [this] {
        if (const AppDelegateServices services = d_.services ? d_.services() : AppDelegateServices(); services.soundLoops) {
            // The timers' alarm: a reminder's rings on until the reminder is answered.
            services.soundLoops->stopLoop(SoundLoopService::LoopOwner::countdownDue);
        }
    };
    s.toast = [this](const QString& message) {
        if (delegate_ && delegate_->overlayWindow())
            delegate_->overlayWindow()->showToast(message, std::nullopt);
    };
    s.refresh = [this] { refreshWorkTimerUI(); };
    return s;
}

void LiveShellService::refreshWorkTimerUI()
{
    // The timer presentation writes the menu entries as the first step of its refresh.
    if (const AppDelegateServices s = d_.services ? d_.services() : AppDelegateServices(); s.timers) {
        s.timers->refreshWorkTimerUI();
        return;
    }
    applyWorkTimerMenu();
}

void LiveShellService::applyWorkTimerMenu()
{
    menuBar_->applyWorkTimerMenuState(workTimerMenu_.menuState());
}

void LiveShellService::giveFeedback()
{
    LogLine("[Ploxen]", QStringLiteral("💬")).text(QStringLiteral("Feedback requested from the menu"));
    if (giveFeedback_)
        giveFeedback_();
}

void LiveShellService::openAccount()
{
    // What the account button asks for: the account popover, which the account's windows answer.
    d_.notifications.post(QString(AppNotifications::tuskelShowAccountAuth));
}

void LiveShellService::openPloxenHome()
{
    if (delegate_)
        delegate_->openPloxenHome();
}

void LiveShellService::openSettings()
{
    openSettings(Presentation::standard);
}

void LiveShellService::quitApp()
{
    if (quitRequest_)
        quitRequest_();
    else if (delegate_)
        delegate_->quitApp();
}

QString LiveShellService::releaseMenuBarText() const
{
    return AppReleaseInfo::menuBarText();
}

QString LiveShellService::updateButtonTitle() const
{
    return d_.updates.buttonTitle();
}

void LiveShellService::refreshUpdates(UpdateRefresh kind, std::function<void()> done)
{
    d_.updates.refreshIfNeeded(kind == UpdateRefresh::forced, std::move(done));
}

void LiveShellService::openUpdateDestination()
{
    d_.updates.openUpdateDestination();
}

bool LiveShellService::isApplicationActive() const
{
    // As the delegate counts it: the tray's menu or the account popover in front is no activation,
    // and revealing the main window after the launch greeting would cover the popover in use.
    return applicationActiveOutsidePanels();
}

bool LiveShellService::hasCompletedOnboarding() const
{
    return d_.settings.hasCompletedOnboarding();
}

void LiveShellService::activateApplication()
{
    // X11 has no activation of an application as such: showing a window raises and focuses it,
    // which the reveal that follows does.
}

bool LiveShellService::isRecording() const
{
    return delegate_ && delegate_->state().isRecording;
}

bool LiveShellService::hasPendingRecordingStart() const
{
    return delegate_ && delegate_->state().pendingRecordingStart.has_value();
}

bool LiveShellService::isHotkeyDown() const
{
    const AppDelegateServices s = d_.services();
    return s.hotkeys && s.hotkeys->isHotkeyDown();
}

bool LiveShellService::isProcessingDictation() const
{
    const AppDelegateServices s = d_.services();
    return s.hotkeys && s.hotkeys->isProcessing();
}

bool LiveShellService::hasSeenMenuBarWelcomePopover() const
{
    return d_.settings.hasSeenMenuBarWelcomePopover();
}

void LiveShellService::setHasSeenMenuBarWelcomePopover()
{
    d_.settings.hasSeenMenuBarWelcomePopover = true;
}

bool LiveShellService::isOnboardingPromptOwnerActive() const
{
    return d_.isOnboardingPromptOwnerActive();
}

void LiveShellService::retrySpeechModelSetup()
{
    LogLine("[Ploxen]", QStringLiteral("🔁")).text(QStringLiteral("Speech model setup retry chosen from the menu"));
    if (const AppDelegateServices s = d_.services(); s.recordingCycle)
        s.recordingCycle->retryLocalTranscriptionSetup();
}

void LiveShellService::retryTranscription(const QUuid& dictationId)
{
    if (const AppDelegateServices s = d_.services(); s.recordingCycle)
        s.recordingCycle->retryTranscription(dictationId);
}

void LiveShellService::showTransientProcessingInfo(const QString& text, double seconds, OverlayHintPillStyle style)
{
    // The delegate's own notice, as the other roads show one: held for its time over the end of
    // the dictation it tells about (a delivery's words come just before the completion's reset,
    // which a processing look would not outlast). The pill's notice has one look.
    (void)style;
    if (delegate_)
        delegate_->showTransientProcessingInfo(text, seconds);
}

bool LiveShellService::isPillComponentPreviewEnabled() const
{
    return d_.settings.enablePillComponentPreview();
}

void LiveShellService::showPillComponentPreviewWindow()
{
    if (!pillPreview_)
        pillPreview_ = std::make_unique<PillComponentPreviewWindow>(PillComponentPreviewWindow::Operations::live(d_.workspace));
    pillPreview_->showPillComponentPreview();
}

void LiveShellService::hidePillComponentPreviewWindow()
{
    // Never shown: there is nothing on screen to take away.
    if (pillPreview_)
        pillPreview_->hidePillComponentPreview();
}

// --- WindowService --------------------------------------------------------------------------

void LiveShellService::prewarmSummaryWorkspace()
{
    // Loaded at launch, the page would keep the web engine resident (about 120 MB more, measured)
    // in every run that never shows a document: it loads when a text command or research starts.
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🪟")).text(QStringLiteral("Summary workspace page loads when a command that may show it starts"));
}

void LiveShellService::closeSummaryWorkspace()
{
    if (summaryPanel_)
        summaryPanel_->close();
}

void LiveShellService::prewarmSettingsWindowIfIdle()
{
    windowNavigation().prewarmSettingsWindowIfIdle();
}

void LiveShellService::prepareSettingsWindow()
{
    windowCoordinator().prepareSettingsWindow(LiveMainWindow::firstPageSources());
}

namespace {

AppWindowNavigation::Presentation navigationPresentation(WindowService::Presentation presentation)
{
    return presentation == WindowService::Presentation::withoutTheKeyboard ? AppWindowNavigation::Presentation::withoutTheKeyboard
                                                                          : AppWindowNavigation::Presentation::standard;
}

}  // namespace

void LiveShellService::openSettings(Presentation presentation)
{
    windowNavigation().openSettings(navigationPresentation(presentation));
}

void LiveShellService::openNotes(const std::optional<QUuid>& noteId)
{
    windowNavigation().openNotes(noteId);
}

void LiveShellService::openAssistantChat(Presentation presentation)
{
    windowNavigation().openAssistantChat(navigationPresentation(presentation));
}

void LiveShellService::hideSettings()
{
    if (windows_)
        windows_->hideSettings();
}

void LiveShellService::scheduleStartupSettingsRevealIfAppropriate()
{
    // Only when the launch rules allow it: a first launch (onboarding), or an active application
    // with no window, recording or held key.
    windowNavigation().scheduleStartupSettingsRevealIfAppropriate();
}

int LiveShellService::visibleWindowCountExcludingOverlay() const
{
    if (!windows_)
        return 0;
    return int(windows_->isSettingsVisible()) + int(windows_->isMeetingVisible());
}

void LiveShellService::hideApplication()
{
    if (!windows_)
        return;
    windows_->hideSettings();
    windows_->hideMeeting();
}

bool LiveShellService::handEscapeToWindowThatCameUp(QObject* pressedIn)
{
    if (!EscapeWithoutTheKeyboard::shared().handOverUnclaimed(pressedIn))
        return false;
    LogLine(QStringLiteral("[Ploxen]")).text(QStringLiteral("Escape handed to the window that came up over the one it was pressed in"));
    return true;
}

// --- UpdateService --------------------------------------------------------------------------

std::shared_ptr<void> LiveShellService::observeState(std::function<void()> onState)
{
    if (!onState)
        return {};
    onState();
    auto connection = std::make_shared<QMetaObject::Connection>(
        QObject::connect(&d_.updates, &UpdateManager::stateChanged, &d_.updates, [onState] { onState(); }));
    return std::shared_ptr<void>(connection.get(), [connection](void*) { QObject::disconnect(*connection); });
}

void LiveShellService::refreshIfNeeded(bool force)
{
    d_.updates.refreshIfNeeded(force);
}

}  // namespace ploxen
