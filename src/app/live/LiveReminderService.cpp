/*
 * Builds two chains, one showing due reminders inside the application and one sending them as
 * desktop notifications; separate start calls later hand each chain the settings. The constructor
 * wires the pieces from the bottom up, passing raw pointers and references between objects this
 * service owns, so the order of construction and the members' reverse order of destruction both
 * matter. The notch view looks for the timer pill at each call and only logs when there is none.
 * Waking from sleep reaches the notification centre through a workspace observer, which the
 * destructor removes.
 */
#include "app/live/LiveReminderService.h"

#include "audio/SoundManager.h"
#include "notes/reminders/DesktopReminderNotificationCenter.h"
#include "notes/reminders/NoteReminderManager.h"
#include "notes/reminders/ReminderAlertSurfaces.h"
#include "notes/reminders/ReminderNotificationScheduler.h"
#include "platform/Unbound.h"
#include "platform/FreedesktopNotifications.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "platform/x11/X11GlobalPointerMonitor.h"
#include "settings/SettingsStore.h"
#include "ui/notch/TimerNotch.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/reminders/ReminderAuroraPopupController.h"

namespace ploxen {

namespace {

// Stands in until the timer pill's notch view is bound: the panel alone shows a due reminder.
class UnavailableReminderNotchView final : public ReminderNotchView {
public:
    void showReminderCompact(const QString&, double, Date, std::function<void()>, std::function<void()>) override
    {
        // Only the first reminder is logged: exchange returns the old value, so the second call
        // already finds true and leaves.
        if (std::exchange(told_, true))
            return;
        logUnbound(QStringLiteral("reminder notch view"));
    }
    void hideReminderCompact(bool) override {}

private:
    bool told_ = false;
};

// The timer pill at the notch as the reminders' notch view.
class TimerPillReminderNotchView final : public ReminderNotchView {
public:
    // Holds the function rather than a pill, so a pill created or gone after construction is
    // noticed at the next call.
    explicit TimerPillReminderNotchView(std::function<TimerNotch*()> notch) : notch_(std::move(notch)) {}
    void showReminderCompact(const QString& text, double remainingSeconds, Date dueAt, std::function<void()> onSnooze,
                             std::function<void()> onDone) override
    {
        if (TimerNotch* notch = notch_())
            notch->showReminderCompact(text, remainingSeconds, dueAt, std::move(onSnooze), std::move(onDone));
        else
            fallback_.showReminderCompact(text, remainingSeconds, dueAt, std::move(onSnooze), std::move(onDone));
    }
    void hideReminderCompact(bool animated) override
    {
        // Without a pill there is nothing to hide, as the fallback shows nothing.
        if (TimerNotch* notch = notch_())
            notch->hideReminderCompact(animated);
    }

private:
    std::function<TimerNotch*()> notch_;
    UnavailableReminderNotchView fallback_;
};

}  // namespace

LiveReminderService::LiveReminderService(Dependencies dependencies)
    : d_(std::move(dependencies))
{
    // Points at the service behind the reference in the dependencies, so the alarm callbacks below
    // need not capture this object.
    SoundManager* sound = &d_.sound;
    if (d_.timerNotch)
        notch_ = std::make_unique<TimerPillReminderNotchView>(d_.timerNotch);
    else
        notch_ = std::make_unique<UnavailableReminderNotchView>();
    pointer_ = std::make_unique<X11GlobalPointerMonitor>();
    // The alarm loop is started and stopped under the same owner, reminderDue; a stop under
    // another owner would not name this loop.
    panel_ = std::make_unique<ReminderAuroraPopupController>(ReminderAuroraPopupController::Services{
        [sound] { sound->playLoop(QStringLiteral("timerAlarm"), SoundManager::LoopOwner::reminderDue); },
        [sound] { sound->stopLoop(SoundManager::LoopOwner::reminderDue); }, pointer_.get(), {}, QLocale(), &TopOfScreenLayout::shared(),
        d_.announce});
    // Takes plain pointers to the notch view and the panel, so both must exist by now and outlive
    // it.
    dueAlerts_ = std::make_unique<NoteReminderManager>(
        NoteReminderManager::Services{&d_.accountScope, &d_.scheduler, notch_.get(), panel_.get(), sound});

    notifications_ = std::make_unique<FreedesktopNotifications>(d_.sessionBus.value_or(QDBusConnection::sessionBus()),
                                                                QStringLiteral("Ploxen"));
    center_ = std::make_unique<DesktopReminderNotificationCenter>(*notifications_, d_.scheduler);
    Scheduler* scheduler = &d_.scheduler;
    // The clock is asked at each call, so the current time is never one kept from construction.
    // The local scheduler is the timing service; the member scheduler_ is the notification
    // scheduler built here.
    scheduler_ = std::make_unique<ReminderNotificationScheduler>(
        *center_, [scheduler] { return Date::fromDateTime(scheduler->clock().wallNow()); }, d_.accountScope);
    DesktopReminderNotificationCenter* center = center_.get();
    // Wall-clock waits ran slow while the system slept: due notifications go out on waking.
    wakeObserver_ = d_.workspace.onDidWake([center] { center->resynchronize(); });
}

ReminderNotificationCenterClient& LiveReminderService::notificationCenter()
{
    return *center_;
}

LiveReminderService::~LiveReminderService()
{
    // Must come before the members are destroyed: the observer holds a bare pointer to the centre,
    // which a later wake would otherwise follow.
    d_.workspace.removeObserver(wakeObserver_);
}

void LiveReminderService::startNoteReminderManager()
{
    dueAlerts_->start(d_.settings);
}

void LiveReminderService::startReminderNotificationScheduler()
{
    scheduler_->start(d_.settings);
}

void LiveReminderService::hideReminderPopup()
{
    panel_->hide();
}

}  // namespace ploxen
