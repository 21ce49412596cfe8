#pragma once

// The in-application alarm clock of the signed-in account's note tasks and reminders. Evaluates
// on start, on every change of the notes or reminders and every 30 seconds; raises the one due
// item (DueReminderChoice) in the notch's reminder view and the floating due-alert panel, with the
// alarm unless the item fell due before monitoring began; and applies the user's answer (done,
// snooze, dismiss) through the store's note and reminder operations; an alert put away without an
// answer (its panel clicked away, closed or covered) is dismissed. At most one alert shows: an
// item that comes due while it shows takes its place with its own alarm (the earlier one stays
// open and comes back once the newer is answered), and an alert whose item was completed, snoozed
// or removed elsewhere closes. Main thread only.

#include "audio/SoundLoopService.h"
#include "notes/reminders/ActiveNoteReminder.h"
#include "notes/reminders/DueReminderChoice.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "settings/AccountDataScope.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace ploxen {

class ReminderDueAlertPanel;
class ReminderNotchView;
class SettingsStore;

class NoteReminderManager final : public QObject {
    Q_OBJECT
public:
    struct Services {
        AccountDataScope* accountScope = nullptr;
        Scheduler* scheduler = nullptr;  // its clock's wall time is "now"
        ReminderNotchView* notch = nullptr;
        ReminderDueAlertPanel* panel = nullptr;
        SoundLoopService* sounds = nullptr;
    };

    static constexpr Duration kEvaluationInterval = std::chrono::seconds(30);
    static constexpr qint64 kBannerSnoozeMinutes = 10;
    static constexpr double kDismissQuietSeconds = 120;

    explicit NoteReminderManager(Services services, QObject* parent = nullptr);
    ~NoteReminderManager() override;

    // Watches `settings` from now on (again: replaces the subscriptions and the timer).
    void start(SettingsStore& settings);
    // Ends watching and forgets every alert, snooze and start time.
    void stop();
    void evaluateNow(Date referenceDate);

    const std::optional<ActiveNoteReminder>& activeReminder() const { return activeReminder_; }
    void markDone(Date referenceDate);
    void snooze(qint64 minutes);
    void dismiss();

Q_SIGNALS:
    void activeReminderChanged();

private:
    Date now() const;
    void setActiveReminder(std::optional<ActiveNoteReminder> reminder);
    void activateReminder(const ActiveNoteReminder& item);
    // Closes the alert when its item is no longer open and due in the store, finishing the answer
    // given elsewhere as the card's own would; true when it closed.
    bool closeIfAnsweredElsewhere(Date referenceDate);
    void clearActiveReminder();
    // Runs the action only while the manager, the lease and this very alert are still current.
    std::function<void()> guardedAction(const AccountDataLease& lease, const QUuid& alertId, std::function<void()> action);
    void closePresentations(bool animated);
    void snoozeUntil(const ActiveNoteReminder& item, Date until);
    void scheduleTick();
    // Evaluates on the next turn of the main loop (and sets the next round from then).
    void evaluateSoon();
    void unsubscribe();
    void accountDataDidChange();
    bool ownerIsCurrent() const;

    Services services_;
    std::optional<ActiveNoteReminder> activeReminder_;
    QPointer<SettingsStore> settings_;
    TimerHandle timer_;
    std::optional<quint64> notesObserver_;
    std::optional<quint64> remindersObserver_;
    DueReminderSnoozes snoozes_;
    std::optional<Date> startedAt_;
    NotificationCenter::Token accountObserver_;
    std::optional<AccountDataLease> activeOwner_;
    // When the alert showing was raised: what falls due after it rings in its place.
    std::optional<Date> activatedAt_;
};

}  // namespace ploxen
