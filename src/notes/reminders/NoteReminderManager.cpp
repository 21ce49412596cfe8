#include "notes/reminders/NoteReminderManager.h"

#include "notes/reminders/ReminderAlertSurfaces.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "settings/SettingsStore.h"

#include <QMetaObject>

namespace ploxen {

NoteReminderManager::NoteReminderManager(Services services, QObject* parent)
    : QObject(parent)
    , services_(services)
{
    Q_ASSERT(services_.accountScope && services_.scheduler && services_.notch && services_.panel && services_.sounds);
    AccountDataScope* scope = services_.accountScope;
    accountObserver_ = scope->notificationCenter().addObserver(
        AccountDataScope::tuskelAccountDataDidChange, scope, [this](const Notification&) { accountDataDidChange(); }, this);
}

NoteReminderManager::~NoteReminderManager()
{
    timer_.cancel();
    unsubscribe();
}

Date NoteReminderManager::now() const
{
    return Date::fromDateTime(services_.scheduler->clock().wallNow());
}

void NoteReminderManager::start(SettingsStore& settings)
{
    unsubscribe();
    settings_ = &settings;
    startedAt_ = now();
    // Store changes arrive on a later turn of the main loop, once the new list is in place.
    const auto evaluateLater = [this](const auto&) { evaluateSoon(); };
    notesObserver_ = settings.notes.observe(evaluateLater);
    remindersObserver_ = settings.reminders.observe(evaluateLater);
    scheduleTick();
    evaluateNow(now());
}

void NoteReminderManager::evaluateSoon()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            scheduleTick();
            evaluateNow(now());
        },
        Qt::QueuedConnection);
}

void NoteReminderManager::scheduleTick()
{
    timer_.cancel();
    // Every 30 s, and at the very moment the next item falls due or a snooze ends: an alert a
    // whole interval late is no alert at its time.
    Duration delay = kEvaluationInterval;
    if (settings_) {
        const Date current = now();
        if (const auto next = DueReminderChoice::nextChange(settings_->notes(), settings_->reminders(), current, snoozes_))
            delay = std::min(delay, std::max(Duration::zero(), secondsToDuration(next->secondsSince(current))));
    }
    timer_ = services_.scheduler->schedule(delay, [this] {
        scheduleTick();
        evaluateNow(now());
    });
}

void NoteReminderManager::unsubscribe()
{
    if (settings_) {
        if (notesObserver_)
            settings_->notes.removeObserver(*notesObserver_);
        if (remindersObserver_)
            settings_->reminders.removeObserver(*remindersObserver_);
    }
    notesObserver_.reset();
    remindersObserver_.reset();
}

void NoteReminderManager::stop()
{
    timer_.cancel();
    timer_ = {};
    unsubscribe();
    // The reminders' alarm; a finished countdown's is the countdown's.
    services_.sounds->stopLoop(SoundLoopService::LoopOwner::reminderDue);
    services_.panel->hide();
    services_.notch->hideReminderCompact(false);
    clearActiveReminder();
    activeOwner_.reset();
    settings_.clear();
    snoozes_ = {};
    startedAt_.reset();
}

void NoteReminderManager::setActiveReminder(std::optional<ActiveNoteReminder> reminder)
{
    if (activeReminder_ == reminder)
        return;
    activeReminder_ = std::move(reminder);
    Q_EMIT activeReminderChanged();
}

void NoteReminderManager::evaluateNow(Date referenceDate)
{
    if (!services_.accountScope->current().accountID || !settings_)
        return;
    std::optional<Date> dueAfter;
    if (activeReminder_ && !closeIfAnsweredElsewhere(referenceDate)) {
        // The alert showing keeps its place against items that were already due when it came;
        // one that has come due since rings as the first did.
        dueAfter = activatedAt_;
        if (!dueAfter)
            return;
    }
    auto item = DueReminderChoice::choose(settings_->notes(), settings_->reminders(), referenceDate, snoozes_, dueAfter);
    if (!item)
        return;
    if (activeReminder_)
        services_.sounds->stopLoop(SoundLoopService::LoopOwner::reminderDue);
    activateReminder(*item);
}

namespace {

const ReminderEntry* findReminder(const QList<ReminderEntry>& reminders, const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    const auto it = std::find_if(reminders.cbegin(), reminders.cend(), [&](const ReminderEntry& r) { return r.id == *id; });
    return it == reminders.cend() ? nullptr : &*it;
}

const NoteTaskItem* findTask(const QList<NoteEntry>& notes, const QUuid& noteId, const QUuid& taskId)
{
    for (const NoteEntry& note : notes) {
        if (note.id != noteId)
            continue;
        const auto it = std::find_if(note.tasks.cbegin(), note.tasks.cend(), [&](const NoteTaskItem& t) { return t.id == taskId; });
        return it == note.tasks.cend() ? nullptr : &*it;
    }
    return nullptr;
}

}  // namespace

bool NoteReminderManager::closeIfAnsweredElsewhere(Date referenceDate)
{
    const ActiveNoteReminder item = *activeReminder_;
    const ReminderEntry* reminder = findReminder(settings_->reminders(), item.reminderId);
    enum class Answer { none, gone, done, snoozed } answer = Answer::none;
    std::optional<Date> snoozedUntil;
    if (item.isStandaloneReminder()) {
        if (!reminder)
            answer = Answer::gone;
        else if (reminder->isDone)
            answer = Answer::done;
        else if (referenceDate < reminder->dueAt)
            // Snoozed, or a repeating one moved on by its done: quiet until its new time.
            answer = Answer::snoozed, snoozedUntil = reminder->dueAt;
    } else if (const NoteTaskItem* task = findTask(settings_->notes(), item.noteId, item.taskId); !task) {
        answer = Answer::gone;
    } else if (task->isDone) {
        answer = Answer::done;
    } else if (!task->dueAt || referenceDate < *task->dueAt) {
        // Given another time: it alerts then.
        answer = Answer::gone;
    } else if (reminder && reminder->isDone) {
        answer = Answer::done;
    } else if (reminder && referenceDate < reminder->dueAt) {
        answer = Answer::snoozed, snoozedUntil = reminder->dueAt;
    }
    if (answer == Answer::none)
        return false;

    closePresentations(true);
    if (answer == Answer::snoozed && snoozedUntil)
        snoozeUntil(item, *snoozedUntil);
    if (answer == Answer::done && !item.isStandaloneReminder()) {
        // Done on one of the pair is done on both, as the card's done is: the task left open
        // would ring again at once.
        if (reminder && !reminder->isDone && !reminder->recurrence)
            settings_->setReminderDone(reminder->id, true);
        settings_->setTaskDone(item.noteId, item.taskId, true);
    }
    clearActiveReminder();
    return true;
}

void NoteReminderManager::clearActiveReminder()
{
    activatedAt_.reset();
    setActiveReminder(std::nullopt);
}

std::function<void()> NoteReminderManager::guardedAction(const AccountDataLease& lease, const QUuid& alertId,
                                                         std::function<void()> action)
{
    return [self = QPointer(this), lease, alertId, action = std::move(action)] {
        if (!self || !self->services_.accountScope->isCurrent(lease) || !self->activeReminder_ || self->activeReminder_->id != alertId)
            return;
        action();
    };
}

void NoteReminderManager::activateReminder(const ActiveNoteReminder& item)
{
    const AccountDataLease lease = services_.accountScope->current();
    if (!lease.accountID)
        return;
    activeOwner_ = lease;
    activatedAt_ = now();
    setActiveReminder(item);
    const double remaining = std::max(item.dueAt.secondsSince(now()), 0.0);
    // An item that fell due while nothing watched (before launch or the last account change)
    // alerts without sound.
    const bool playSound = !startedAt_ || item.dueAt > *startedAt_;
    const auto snoozeAction = guardedAction(lease, item.id, [this] { snooze(kBannerSnoozeMinutes); });
    const auto doneAction = guardedAction(lease, item.id, [this] { markDone(now()); });
    const auto dismissAction = guardedAction(lease, item.id, [this] { dismiss(); });
    // Put away without an answer (a click elsewhere, Escape, the window manager, another panel
    // over it): left open, it comes back as a dismissed one does.
    const auto wentAwayAction = [self = QPointer(this), lease, id = item.id](AlertCardDeparture departure) {
        if (!self)
            return;
        NoteReminderManager* manager = self.data();
        manager->guardedAction(lease, id, [manager, departure] {
            LogLine(QStringLiteral("[NoteReminderManager]"), QStringLiteral("🔕"))
                .text(QStringLiteral("Due alert put away without an answer"))
                .kv(QStringLiteral("way"), toString(departure))
                .kv(QStringLiteral("quietSeconds"), qint64(kDismissQuietSeconds));
            manager->dismiss();
        })();
    };
    LogLine(QStringLiteral("[NoteReminderManager]"), QStringLiteral("🔔"))
        .text(QStringLiteral("Due alert shown"))
        .kv(QStringLiteral("kind"), item.isStandaloneReminder() ? QStringLiteral("reminder") : QStringLiteral("task"))
        .kv(QStringLiteral("sound"), playSound);
    services_.notch->showReminderCompact(item.taskText, remaining, item.dueAt, snoozeAction, doneAction);
    services_.panel->showDueAlert(item.taskText, item.dueAt, playSound, doneAction, snoozeAction, dismissAction, wentAwayAction);
}

bool NoteReminderManager::ownerIsCurrent() const
{
    return activeOwner_ && services_.accountScope->isCurrent(*activeOwner_);
}

void NoteReminderManager::closePresentations(bool animated)
{
    services_.sounds->stopLoop(SoundLoopService::LoopOwner::reminderDue);
    services_.panel->hide();
    services_.notch->hideReminderCompact(animated);
}

void NoteReminderManager::markDone(Date referenceDate)
{
    if (!ownerIsCurrent() || !activeReminder_ || !settings_)
        return;
    const ActiveNoteReminder item = *activeReminder_;
    closePresentations(true);
    if (item.reminderId) {
        const QList<ReminderEntry>& reminders = settings_->reminders();
        const auto reminder = std::find_if(reminders.cbegin(), reminders.cend(),
                                           [&](const ReminderEntry& r) { return r.id == *item.reminderId; });
        if (reminder != reminders.cend() && reminder->recurrence) {
            // The repeating reminder moves on; its note task stays open.
            settings_->advanceRecurringReminder(*item.reminderId, referenceDate);
            clearActiveReminder();
            evaluateNow(referenceDate);
            return;
        }
        settings_->setReminderDone(*item.reminderId, true);
    }
    settings_->setTaskDone(item.noteId, item.taskId, true);
    clearActiveReminder();
}

void NoteReminderManager::snoozeUntil(const ActiveNoteReminder& item, Date until)
{
    snoozes_.byTask.insert(item.taskId, until);
    snoozes_.byTaskKey.insert(DueReminderChoice::contentKey(item.noteId, item.taskText), until);
    // The quiet time ends at its own moment, not at the next 30 s turn.
    if (timer_.isValid())
        scheduleTick();
}

void NoteReminderManager::snooze(qint64 minutes)
{
    if (!ownerIsCurrent() || !activeReminder_)
        return;
    const ActiveNoteReminder item = *activeReminder_;
    closePresentations(true);
    snoozeUntil(item, now().addingSeconds(static_cast<double>(minutes) * 60.0));
    if (item.reminderId && settings_)
        settings_->snoozeReminder(*item.reminderId, minutes);
    clearActiveReminder();
    // An earlier item it stood in front of, still unanswered, takes the card again at once.
    evaluateSoon();
}

void NoteReminderManager::dismiss()
{
    if (!ownerIsCurrent())
        return;
    if (activeReminder_)
        snoozeUntil(*activeReminder_, now().addingSeconds(kDismissQuietSeconds));
    closePresentations(true);
    clearActiveReminder();
    // An earlier item it stood in front of, still unanswered, takes the card again at once, not
    // at the next round: it waits for its own answer.
    evaluateSoon();
}

void NoteReminderManager::accountDataDidChange()
{
    assertMainThread("NoteReminderManager::accountDataDidChange");
    if (settings_) {
        services_.sounds->stopLoop(SoundLoopService::LoopOwner::reminderDue);
        services_.panel->hide();
        services_.notch->hideReminderCompact(false);
    }
    clearActiveReminder();
    activeOwner_.reset();
    snoozes_ = {};
    startedAt_ = now();
}

}  // namespace ploxen
