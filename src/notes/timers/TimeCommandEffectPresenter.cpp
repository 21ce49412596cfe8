/*
 * Binds a time command's effects to the application's objects as closures, then plays them for one
 * presentation. The binding step leaves a closure empty where its object is absent, and the
 * playing step skips empty closures, so neither needs to know which parts exist. A refusal takes a
 * short path of its own; the other presentations share the success mark at the start and the timer
 * refresh at the end.
 */
#include "notes/timers/TimeCommandEffectPresenter.h"

#include "records/AppNotifications.h"
#include "audio/SoundManager.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "notes/timers/TimeCommandCoordinator.h"

namespace ploxen {

namespace {

template <typename F, typename... Args>
void callIfSet(const F& operation, Args&&... args)
{
    if (operation)
        operation(std::forward<Args>(args)...);
}

}  // namespace

TimeCommandEffectPresenter TimeCommandEffectPresenter::live(TimeCommandOverlay* overlayWindow,
                                                            TimeCommandNotch* notchPresentation,
                                                            SoundManager* sounds, NotificationCenter& notifications,
                                                            std::function<void()> openSettings,
                                                            std::function<void()> openReminders,
                                                            std::function<void()> refreshWorkTimerUI)
{
    // The closures below keep raw pointers and a reference, so the sound manager and the
    // notification centre must also outlive the presenter.
    Operations operations;
    if (overlayWindow) {
        operations.markOverlaySuccess = [overlayWindow] { overlayWindow->markSuccess(); };
        operations.showToast = [overlayWindow](const QString& message, double seconds) { overlayWindow->showToast(message, seconds); };
        operations.showReminderPreview = [overlayWindow](const QString& text, double duration,
                                                         std::function<void()> onOpen) {
            overlayWindow->showReminderPreview(text, duration, std::move(onOpen));
        };
    }
    if (sounds) {
        operations.playNoteSaved = [sounds] { sounds->playNoteSaved(); };
        operations.playError = [sounds] { sounds->playError(); };
    }
    if (notchPresentation)
        operations.cancelNotch = [notchPresentation](bool force) { notchPresentation->cancelAndHide(force); };
    operations.openSettings = std::move(openSettings);
    operations.showWorkTimer = [&notifications] { notifications.post(QString(AppNotifications::showWorkTimer)); };
    operations.refreshWorkTimerUI = std::move(refreshWorkTimerUI);
    operations.openReminders = std::move(openReminders);
    return TimeCommandEffectPresenter(std::move(operations));
}

void TimeCommandEffectPresenter::apply(const TimeCommandPresentation& presentation) const
{
    // A refusal is itself a Toast, so it has to be caught before the success mark and the Toast
    // branch below, which would otherwise show it as a success.
    if (presentation.isRefusal()) {
        // Nothing was done: no success look, and no toast that the failure's own message on the
        // pill would cover at once.
        callIfSet(operations_.playError);
        // The early return skips the refresh at the end, so it is made here too.
        callIfSet(operations_.refreshWorkTimerUI);
        return;
    }
    callIfSet(operations_.markOverlaySuccess);

    const auto& value = presentation.value();
    if (const auto* toast = std::get_if<TimeCommandPresentation::Toast>(&value)) {
        // A toast that names its own time keeps it: a countdown replacement with 4.0 seconds stays
        // that long, one without stays 1.15.
        callIfSet(operations_.showToast, toast->message, toast->seconds.value_or(kToastDurationSeconds));
    } else if (const auto* preview = std::get_if<TimeCommandPresentation::ReminderPreview>(&value)) {
        callIfSet(operations_.playNoteSaved);
        std::function<void()> onOpen;
        // With nothing to open, `onOpen` stays empty and the card is shown without an action.
        // Otherwise it owns a copy of the closure and not `this`, because the user may click after
        // the presenter is gone.
        if (operations_.openReminders) {
            // Opened later, from its own main-thread turn: the preview's click handler returns
            // before the reminders page takes over the window.
            onOpen = [openReminders = operations_.openReminders] { postToMainThread(openReminders); };
        }
        callIfSet(operations_.showReminderPreview, preview->text, kReminderPreviewDurationSeconds, std::move(onOpen));
        callIfSet(operations_.cancelNotch, true);
    } else if (const auto* panel = std::get_if<TimeCommandPresentation::OpenTimerPanel>(&value)) {
        callIfSet(operations_.openSettings);
        callIfSet(operations_.showWorkTimer);
        callIfSet(operations_.showToast, panel->message, kToastDurationSeconds);
    }

    callIfSet(operations_.refreshWorkTimerUI);
}

}  // namespace ploxen
