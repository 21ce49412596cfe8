#include "app/shell/AppWindowNavigation.h"

#include "records/AppNotifications.h"
#include "platform/Log.h"

#include <QPointer>

namespace ploxen {

AppWindowNavigation::AppWindowNavigation(AppWindowNavigationHost& host, AppWindowCoordinator& coordinator,
                                         Scheduler& scheduler, NotificationCenter& center,
                                         SettingsWindowDelegate* windowDelegate, QObject* parent)
    : QObject(parent)
    , host_(host)
    , coordinator_(coordinator)
    , scheduler_(scheduler)
    , center_(center)
    , windowDelegate_(windowDelegate)
{
}

AppWindowNavigation::~AppWindowNavigation()
{
    startupSettingsRevealWorkItem_.cancel();
}

void AppWindowNavigation::cancelStartupReveal()
{
    startupSettingsRevealWorkItem_.cancel();
    startupSettingsRevealWorkItem_ = TimerHandle();
}

void AppWindowNavigation::openSettings(Presentation presentation)
{
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🔧")).text(QStringLiteral("openSettings() called"));
    cancelStartupReveal();
    coordinator_.showSettings(presentation, windowDelegate_);
}

void AppWindowNavigation::openSection(QLatin1StringView notification, QVariantMap userInfo, Presentation presentation)
{
    openSettings(presentation);
    NotificationCenter* center = &center_;
    const QString name(notification);
    // The navigator's window outlives it (both belong to the delegate); the centre is the
    // application's, so the posted call may outlive this object safely.
    scheduler_.schedule(Duration::zero(), [center, name, userInfo] { center->post(name, nullptr, userInfo); });
}

void AppWindowNavigation::openNotes(const std::optional<QUuid>& noteId)
{
    openSection(AppNotifications::showNotes, AppNotifications::showNotesInfo(noteId));
}

void AppWindowNavigation::openReminders(const std::optional<QUuid>& reminderId)
{
    openSection(AppNotifications::showReminders, AppNotifications::showRemindersInfo(reminderId));
}

void AppWindowNavigation::openAssistantChat(Presentation presentation)
{
    openSection(AppNotifications::showAssistantTab, {}, presentation);
}

void AppWindowNavigation::scheduleStartupSettingsRevealIfAppropriate()
{
    cancelStartupReveal();
    const bool activateFirst = !host_.hasCompletedOnboarding();
    QPointer<AppWindowNavigation> self(this);
    startupSettingsRevealWorkItem_ = scheduler_.schedule(kStartupRevealDelay, [self, activateFirst] {
        if (!self)
            return;
        self->startupSettingsRevealWorkItem_ = TimerHandle();
        // Before onboarding the reveal takes the focus: never in the middle of a dictation, whose
        // text would then find its target gone. It comes once the dictation is over.
        if (activateFirst && self->isDictationInFlight()) {
            self->scheduleStartupSettingsRevealIfAppropriate();
            return;
        }
        if (activateFirst)
            self->host_.activateApplication();
        if (self->shouldRevealSettingsWindowAfterLaunchIntro())
            self->openSettings(Presentation::startupReveal);
    });
}

bool AppWindowNavigation::isDictationInFlight() const
{
    return host_.isRecording() || host_.hasPendingRecordingStart() || host_.isHotkeyDown() || host_.isProcessingDictation();
}

bool AppWindowNavigation::shouldRevealSettingsWindowAfterLaunchIntro() const
{
    if (!host_.hasCompletedOnboarding())
        return true;
    if (!host_.isApplicationActive())
        return false;
    if (coordinator_.isSettingsVisible())
        return false;
    if (coordinator_.isMeetingVisible() || host_.isRecording())
        return false;
    if (host_.hasPendingRecordingStart())
        return false;
    return !host_.isHotkeyDown();
}

void AppWindowNavigation::prewarmSettingsWindowIfIdle()
{
    if (coordinator_.hasSettingsWindow() || host_.isRecording() || host_.hasPendingRecordingStart()
        || host_.isHotkeyDown() || !host_.hasCompletedOnboarding())
        return;
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🔥")).text(QStringLiteral("Prewarming settings window (idle)"));
    coordinator_.ensureSettingsWindowCreated();
}

}  // namespace ploxen
