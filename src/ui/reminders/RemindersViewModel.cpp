/*
 * Turns the stored reminders into the rows a page shows and the page's clicks into calls on the
 * settings store. A change in the store reaches rebuild(), which keeps two sorted copies, tells
 * the page and sets a timer for the next change of wording; the row getters work out their text
 * anew on each read. The create form, the edit in progress, the hovered row and the open question
 * live only here, and the first two are also written to the page drafts once keepDrafts has
 * supplied them. Actions that remove something for good and affect a recurring reminder or the
 * whole completed list wait for confirmPending().
 */
#include "ui/reminders/RemindersViewModel.h"

#include "platform/Clock.h"
#include "records/RecordSupport.h"
#include "settings/SettingsStore.h"
#include "settings/ShortcutCaptions.h"
#include "ui/theme/RelativeTimeText.h"
#include "ui/window/PageDrafts.h"
#include "ui/window/PloxenViewType.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace ploxen {

namespace {

const QString kCreateDraft = QStringLiteral("reminders.create");
const QString kEditDraft = QStringLiteral("reminders.edit");

// A name's position is the numeric value of its enumerator: the getters index with the value and
// the setters cast the position back. Both arrays must keep the order of their enums.
const char* const kDraftNames[] = {"off", "hourly", "twoHours", "daily", "custom"};
const char* const kUnitNames[] = {"minutes", "hours"};

std::optional<QUuid> reminderIdFromText(const QString& text)
{
    return records::idFromText(text);
}

QString reminderIdText(const std::optional<QUuid>& id)
{
    return id ? records::idText(*id) : QString();
}

// The pointer leads into the list passed in, so it holds only while that list lives and is not
// changed.
const ReminderEntry* findReminder(const QList<ReminderEntry>& reminders, const QUuid& id)
{
    const auto it = std::find_if(reminders.begin(), reminders.end(), [&](const ReminderEntry& r) { return r.id == id; });
    return it == reminders.end() ? nullptr : &*it;
}

}  // namespace

RemindersViewModel::RemindersViewModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    QPointer<RemindersViewModel> self(this);
    // The guard covers a call that arrives when this object is gone. The rebuild uses the list
    // handed over, because the store's own is still the old one at this moment.
    observer_ = s_.settings.reminders.observe([self](const QList<ReminderEntry>& reminders) {
        if (!self)
            return;
        self->rebuild(reminders);
        // The observers hear before the store keeps the list: look for the link once it has.
        QMetaObject::invokeMethod(self, &RemindersViewModel::consumePendingDeepLinkIfPossible, Qt::QueuedConnection);
    });
    rebuild(s_.settings.reminders());
}

RemindersViewModel::~RemindersViewModel()
{
    // The pending refresh and the observer both refer to this object, so both are withdrawn before
    // it goes.
    refresh_.cancel();
    s_.settings.reminders.removeObserver(observer_);
}

// Keeps a single timer that sets itself again each time it fires. Every rebuild cancels the
// pending one, since a new or changed row may need its wording renewed earlier.
void RemindersViewModel::scheduleRefresh()
{
    refresh_.cancel();
    // Without a scheduler the wording is renewed only when the list changes.
    if (!s_.scheduler)
        return;
    // Just after the next row's wording changes ("in 5 minutes" to "in 4 minutes", falling due), so
    // that no row says "Due in 48 seconds" under its own alert nor a minute that has passed; every
    // 30 s at the latest.
    double delay = kRefreshSeconds;
    const Date current = now();
    // The smallest wait of all rows wins: with rows changing in 12 and 90 seconds and a limit of
    // 30, the timer fires after 12; with the second row alone, after 30.
    for (const ReminderEntry& r : upcoming_)
        delay = std::min(delay, secondsUntilRelativeTextChanges(r.dueAt.secondsSince(current)));
    for (const ReminderEntry& r : completed_)
        delay = std::min(delay, secondsUntilRelativeTextChanges(r.completedAt.value_or(r.dueAt).secondsSince(current)));
    QPointer<RemindersViewModel> self(this);
    refresh_ = s_.scheduler->schedule(secondsToDuration(delay), [self] {
        if (!self)
            return;
        // The lists themselves have not changed. The signal makes the page read the rows again,
        // and they then take a fresh current time.
        Q_EMIT self->listsChanged();
        self->scheduleRefresh();
    });
}

// --- Lists ---------------------------------------------------------------------------------------

QList<ReminderEntry> RemindersViewModel::upcoming(const QList<ReminderEntry>& reminders)
{
    QList<ReminderEntry> out;
    // Only the done flag decides, so an overdue reminder stays here and sorts to the top until it
    // is marked done. Reminders due at the same moment keep their stored order.
    std::copy_if(reminders.begin(), reminders.end(), std::back_inserter(out), [](const ReminderEntry& r) { return !r.isDone; });
    std::stable_sort(out.begin(), out.end(), [](const ReminderEntry& a, const ReminderEntry& b) { return a.dueAt < b.dueAt; });
    return out;
}

// Newest first. An entry without a completion time is ordered by its due time, the same substitute
// that completedRows and scheduleRefresh use, so order, wording and timer agree.
QList<ReminderEntry> RemindersViewModel::completed(const QList<ReminderEntry>& reminders)
{
    QList<ReminderEntry> out;
    std::copy_if(reminders.begin(), reminders.end(), std::back_inserter(out), [](const ReminderEntry& r) { return r.isDone; });
    std::stable_sort(out.begin(), out.end(), [](const ReminderEntry& a, const ReminderEntry& b) {
        return a.completedAt.value_or(a.dueAt) > b.completedAt.value_or(b.dueAt);
    });
    return out;
}

// The difference is positive for a time still to come and negative for one that has passed.
QString RemindersViewModel::relativeText(Date when, Date now, const QLocale& locale)
{
    return relativeTimeText(when.secondsSince(now), locale, RelativeTimeStyle::named);
}

// The recurrence is expressed in minutes, whatever unit the form shows.
std::optional<ReminderRecurrence> RemindersViewModel::recurrenceFor(RecurrenceDraft draft, int customValue, CustomRecurrenceUnit unit)
{
    switch (draft) {
    case RecurrenceDraft::off:
        return std::nullopt;
    case RecurrenceDraft::hourly:
        return ReminderRecurrence::make(60);
    case RecurrenceDraft::twoHours:
        return ReminderRecurrence::make(120);
    case RecurrenceDraft::daily:
        return ReminderRecurrence::make(1440);
    case RecurrenceDraft::custom: {
        // Anything below 1 becomes 1. Custom 3 in hours gives 3 * 60 = 180 minutes, and 0 in
        // minutes gives 1. The 64-bit type keeps the multiplication from overflowing an int.
        const qint64 n = std::max(customValue, 1);
        return ReminderRecurrence::make(unit == CustomRecurrenceUnit::hours ? n * 60 : n);
    }
    }
    return std::nullopt;
}

// Works from the list it is given, not from the store, since the observer calls it before the
// store has taken the new list over.
void RemindersViewModel::rebuild(const QList<ReminderEntry>& reminders)
{
    upcoming_ = upcoming(reminders);
    completed_ = completed(reminders);
    Q_EMIT listsChanged();
    scheduleRefresh();
}

Date RemindersViewModel::now() const
{
    return Date::fromDateTime(s_.clock.wallNow());
}

QString RemindersViewModel::activeCountText() const
{
    return QString::number(upcoming_.size()) + QStringLiteral(" active");
}

QVariantList RemindersViewModel::upcomingRows() const
{
    // Read once, so that all rows of one reading are measured from the same moment.
    const Date current = now();
    QVariantList rows;
    for (const ReminderEntry& r : upcoming_) {
        QString due = QStringLiteral("Due ") + relativeText(r.dueAt, current, s_.locale);
        if (r.recurrence)
            due += QStringLiteral(" \u2022 ") + r.recurrence->label();
        // The page knows a reminder only by this id text and hands it back to the row actions. The
        // delete wording follows requestDelete, which treats a recurring reminder differently.
        rows.append(QVariantMap{{QStringLiteral("id"), reminderIdText(r.id)},
                                {QStringLiteral("text"), r.text},
                                {QStringLiteral("dueLine"), due},
                                {QStringLiteral("isRecurring"), r.recurrence.has_value()},
                                {QStringLiteral("deleteHelp"), r.recurrence ? QStringLiteral("Stop recurring reminder")
                                                                            : QStringLiteral("Delete reminder")}});
    }
    return rows;
}

QVariantList RemindersViewModel::completedRows() const
{
    const Date current = now();
    QVariantList rows;
    for (const ReminderEntry& r : completed_) {
        rows.append(QVariantMap{{QStringLiteral("id"), reminderIdText(r.id)},
                                {QStringLiteral("text"), r.text},
                                {QStringLiteral("completedLine"),
                                 QStringLiteral("Completed ") + relativeText(r.completedAt.value_or(r.dueAt), current, s_.locale)}});
    }
    return rows;
}

void RemindersViewModel::setCompletedExpanded(bool expanded)
{
    // Setting the same value again sends no signal, which also stops a two-way binding in the page
    // from going round in circles. The other setters keep the same rule.
    if (completedExpanded_ == expanded)
        return;
    completedExpanded_ = expanded;
    Q_EMIT stateChanged();
}

void RemindersViewModel::toggleCompleted()
{
    setCompletedExpanded(!completedExpanded_);
}

// Empty while no reminder is being edited.
QString RemindersViewModel::editingReminderId() const
{
    return reminderIdText(editingId_);
}

void RemindersViewModel::setEditingText(const QString& text)
{
    if (editingText_ == text)
        return;
    editingText_ = text;
    // The draft is renewed with each change of the text, so what was typed is there if the page is
    // built again before the edit is saved.
    keepEditDraft();
    Q_EMIT stateChanged();
}

QString RemindersViewModel::hoveredReminderId() const
{
    return reminderIdText(hoveredId_);
}

QStringList RemindersViewModel::howToSteps() const
{
    return PloxenViewTypes::howToSteps(PloxenViewType::reminders).value_or(QStringList());
}

QString RemindersViewModel::emptyHint() const
{
    return QStringLiteral("Try %1: \"remind me in 5 minutes to send the report\"").arg(ShortcutCaptions::action(ShortcutAction::aiCommandMode));
}

// --- Creation ------------------------------------------------------------------------------------

void RemindersViewModel::setCreatePopoverShown(bool shown)
{
    if (createShown_ == shown)
        return;
    // Only the flag changes here. The typed text and its draft stay for the next
    // openCreatePopover, whereas cancelCreate gives them up.
    createShown_ = shown;
    Q_EMIT formChanged();
}

void RemindersViewModel::setPendingReminderText(const QString& text)
{
    if (pendingText_ == text)
        return;
    pendingText_ = text;
    // The status speaks of the text that was declined, so it goes as soon as that text changes.
    createStatus_.clear();
    keepCreateDraft();
    Q_EMIT formChanged();
}

// Only the four offered choices are taken; another number is ignored without a signal.
void RemindersViewModel::setPendingMinutes(int minutes)
{
    if (pendingMinutes_ == minutes || (minutes != 5 && minutes != 15 && minutes != 30 && minutes != 60))
        return;
    pendingMinutes_ = minutes;
    keepCreateDraft();
    Q_EMIT formChanged();
}

QString RemindersViewModel::pendingRecurrence() const
{
    return QString::fromLatin1(kDraftNames[static_cast<int>(recurrence_)]);
}

// An unknown name changes nothing, and neither does the name of the current choice.
void RemindersViewModel::setPendingRecurrence(const QString& raw)
{
    for (int i = 0; i < 5; ++i) {
        if (raw == QLatin1String(kDraftNames[i]) && static_cast<int>(recurrence_) != i) {
            recurrence_ = static_cast<RecurrenceDraft>(i);
            keepCreateDraft();
            Q_EMIT formChanged();
        }
    }
}

void RemindersViewModel::setCustomRecurrenceValue(int value)
{
    // Clamping comes before the comparison, so a 0 entered while the value is 1 counts as no
    // change and sends no signal.
    value = std::clamp(value, 1, kCustomMaximum);
    if (customValue_ == value)
        return;
    customValue_ = value;
    keepCreateDraft();
    Q_EMIT formChanged();
}

QString RemindersViewModel::customRecurrenceUnit() const
{
    return QString::fromLatin1(kUnitNames[static_cast<int>(customUnit_)]);
}

void RemindersViewModel::setCustomRecurrenceUnit(const QString& raw)
{
    for (int i = 0; i < 2; ++i) {
        if (raw == QLatin1String(kUnitNames[i]) && static_cast<int>(customUnit_) != i) {
            customUnit_ = static_cast<CustomRecurrenceUnit>(i);
            keepCreateDraft();
            Q_EMIT formChanged();
        }
    }
}

// An empty text also means fresh minutes and recurrence: choices changed earlier without typing
// anything do not carry over to the next opening.
void RemindersViewModel::openCreatePopover()
{
    // What a close from outside left comes back; Cancel, Escape and a create emptied it.
    if (pendingText_.isEmpty())
        resetForm();
    createStatus_.clear();
    createShown_ = true;
    keepCreateDraft();
    Q_EMIT formChanged();
}

// Sets the fields only. The callers send formChanged and see to the draft and the status
// themselves. With the custom value 1 in hours, choosing "custom" first means 60 minutes.
void RemindersViewModel::resetForm()
{
    pendingText_.clear();
    pendingMinutes_ = kDefaultMinutes;
    recurrence_ = RecurrenceDraft::off;
    customValue_ = 1;
    customUnit_ = CustomRecurrenceUnit::hours;
}

void RemindersViewModel::cancelCreate()
{
    resetForm();
    createStatus_.clear();
    // There are no drafts until keepDrafts has been called.
    if (drafts_)
        drafts_->drop(this, kCreateDraft);
    createShown_ = false;
    Q_EMIT formChanged();
}

// Takes up the page's drafts and restores what they hold; from then on each change of the form or
// the edit is written to them. Both parts set the fields directly and signal once at their end, so
// restoring does not write the drafts back.
void RemindersViewModel::keepDrafts(PageDrafts& drafts)
{
    drafts_ = &drafts;
    const QVariantMap form = drafts.value(kCreateDraft).toMap();
    // keepCreateDraft stores a form only when it has text, so a stored form means one was left
    // unfinished, and the popover is opened again for it.
    if (!form.isEmpty()) {
        pendingText_ = form.value(QStringLiteral("text")).toString();
        pendingMinutes_ = form.value(QStringLiteral("minutes"), kDefaultMinutes).toInt();
        // The number is cast to the enum and later used as an index into kDraftNames, so it must
        // stay within 0 to 4. A missing entry reads as 0, which is "off".
        recurrence_ = static_cast<RecurrenceDraft>(std::clamp(form.value(QStringLiteral("recurrence")).toInt(), 0, 4));
        customValue_ = std::clamp(form.value(QStringLiteral("customValue"), 1).toInt(), 1, kCustomMaximum);
        customUnit_ = static_cast<CustomRecurrenceUnit>(std::clamp(form.value(QStringLiteral("customUnit")).toInt(), 0, 1));
        createShown_ = true;
        Q_EMIT formChanged();
    }
    const QVariantMap edit = drafts.value(kEditDraft).toMap();
    const std::optional<QUuid> editing = reminderIdFromText(edit.value(QStringLiteral("id")).toString());
    // The edit resumes only if its reminder still exists. The text comes from the draft and not
    // from the reminder, so that unsaved words return.
    if (editing && findReminder(s_.settings.reminders(), *editing)) {
        editingId_ = editing;
        editingText_ = edit.value(QStringLiteral("text")).toString();
        Q_EMIT stateChanged();
    }
}

void RemindersViewModel::keepCreateDraft()
{
    if (!drafts_)
        return;
    // The text decides whether there is a draft at all: changed minutes or recurrence alone are
    // not kept, and emptying the text removes what was stored.
    if (pendingText_.isEmpty()) {
        drafts_->drop(this, kCreateDraft);
        return;
    }
    drafts_->keep(this, kCreateDraft,
                  QVariantMap{{QStringLiteral("text"), pendingText_},
                              {QStringLiteral("minutes"), pendingMinutes_},
                              {QStringLiteral("recurrence"), static_cast<int>(recurrence_)},
                              {QStringLiteral("customValue"), customValue_},
                              {QStringLiteral("customUnit"), static_cast<int>(customUnit_)}});
}

// Follows editingId_: with none set the draft is removed, which is how cancelEdit clears it.
void RemindersViewModel::keepEditDraft()
{
    if (!drafts_)
        return;
    if (!editingId_) {
        drafts_->drop(this, kEditDraft);
        return;
    }
    drafts_->keep(this, kEditDraft, QVariantMap{{QStringLiteral("id"), reminderIdText(editingId_)}, {QStringLiteral("text"), editingText_}});
}

void RemindersViewModel::confirmCreateReminder()
{
    // A text of white space alone does nothing, and the form stays open without a status.
    const QString text = pendingText_.trimmed();
    if (text.isEmpty())
        return;
    // The time counts from the confirmation and not from the opening of the form: 15 minutes is
    // 900 seconds from now.
    const Date due = now().addingSeconds(pendingMinutes_ * 60.0);
    const std::optional<ReminderRecurrence> recurrence = recurrenceFor(recurrence_, customValue_, customUnit_);
    if (s_.settings.addReminder(text, due, std::nullopt, recurrence)) {
        createStatus_.clear();
        createShown_ = false;
        resetForm();
        if (drafts_)
            drafts_->drop(this, kCreateDraft);
        Q_EMIT announced(QStringLiteral("Reminder created"));
    } else {
        // Declined: say why and keep what was typed, rather than close as if it had been made.
        const QList<ReminderEntry>& stored = s_.settings.reminders();
        const bool duplicate = std::any_of(stored.begin(), stored.end(), [&](const ReminderEntry& r) {
            return !r.isDone && r.text.compare(text, Qt::CaseInsensitive) == 0;
        });
        createStatus_ = duplicate ? QStringLiteral("Not created: the same reminder is already due within a minute.")
                                  : QStringLiteral("Not created: sign in to keep reminders.");
    }
    // Sent for both outcomes: the page sees either the closed, emptied form or the status beside
    // the text that was kept.
    Q_EMIT formChanged();
}

// --- Rows ----------------------------------------------------------------------------------------

void RemindersViewModel::startEditing(const QString& id)
{
    // An id that does not parse or is no longer stored leaves the current edit as it is. A valid
    // one replaces that edit, and its unsaved text is not written to the store.
    const std::optional<QUuid> parsed = reminderIdFromText(id);
    const ReminderEntry* reminder = parsed ? findReminder(s_.settings.reminders(), *parsed) : nullptr;
    if (!reminder)
        return;
    editingId_ = reminder->id;
    editingText_ = reminder->text;
    keepEditDraft();
    Q_EMIT stateChanged();
}

// The text saved is editingText_, so the store must be updated before cancelEdit empties it.
void RemindersViewModel::commitEdit(const QString& id)
{
    if (const std::optional<QUuid> parsed = reminderIdFromText(id))
        s_.settings.updateReminderText(*parsed, editingText_);
    cancelEdit();
}

void RemindersViewModel::cancelEdit()
{
    // The id has to be reset before keepEditDraft runs; with it still set, an empty text would be
    // stored as the draft instead of the draft being removed.
    editingId_.reset();
    editingText_.clear();
    keepEditDraft();
    Q_EMIT stateChanged();
}

// When the pointer moves from row A to row B, B's entry may come before A's exit. The hover is
// then already B, and hoverExited for A does not match and leaves it alone.
void RemindersViewModel::hoverEntered(const QString& id)
{
    const std::optional<QUuid> parsed = reminderIdFromText(id);
    if (hoveredId_ == parsed)
        return;
    hoveredId_ = parsed;
    Q_EMIT stateChanged();
}

void RemindersViewModel::hoverExited(const QString& id)
{
    // Another row may have claimed the hover already.
    if (!hoveredId_ || hoveredId_ != reminderIdFromText(id))
        return;
    hoveredId_.reset();
    Q_EMIT stateChanged();
}

void RemindersViewModel::markDone(const QString& id)
{
    const std::optional<QUuid> parsed = reminderIdFromText(id);
    // Checked first so that nothing is announced for a reminder that has gone since the page drew
    // its row.
    if (!parsed || !findReminder(s_.settings.reminders(), *parsed))
        return;
    s_.settings.setReminderDone(*parsed, true);
    Q_EMIT announced(QStringLiteral("Reminder marked done."));
}

void RemindersViewModel::snooze(const QString& id)
{
    const std::optional<QUuid> parsed = reminderIdFromText(id);
    if (!parsed || !findReminder(s_.settings.reminders(), *parsed))
        return;
    s_.settings.snoozeReminder(*parsed, kSnoozeMinutes);
    // The words take their number from the constant that was passed to the store, so the two
    // cannot differ.
    Q_EMIT announced(QStringLiteral("Reminder snoozed for %1 minutes.").arg(kSnoozeMinutes));
}

void RemindersViewModel::requestDelete(const QString& id)
{
    const std::optional<QUuid> parsed = reminderIdFromText(id);
    const ReminderEntry* reminder = parsed ? findReminder(s_.settings.reminders(), *parsed) : nullptr;
    if (!reminder)
        return;
    // A recurring reminder is only put up for confirmation, and confirmPending deletes it; one
    // that comes once is deleted at once. The question holds the id and not the pointer, because
    // the list may change before the answer.
    if (reminder->recurrence) {
        setConfirmation(Confirmation{Confirmation::Kind::stopRecurring, reminder->id});
    } else {
        s_.settings.deleteReminder(reminder->id);
        Q_EMIT announced(QStringLiteral("Deleted reminder."));
    }
}

void RemindersViewModel::requestClearCompleted()
{
    // With nothing completed there is nothing to ask about.
    if (!completed_.isEmpty())
        setConfirmation(Confirmation{Confirmation::Kind::clearCompleted, std::nullopt});
}

// An empty map means that no question is open. The texts are made on each read, so the count is
// that of the completed list at that moment.
QVariantMap RemindersViewModel::confirmation() const
{
    if (!confirmation_)
        return {};
    if (confirmation_->kind == Confirmation::Kind::clearCompleted) {
        const qsizetype n = completed_.size();
        return {{QStringLiteral("kind"), QStringLiteral("clearCompleted")},
                {QStringLiteral("title"), QStringLiteral("Clear completed reminders?")},
                {QStringLiteral("message"), n == 1 ? QStringLiteral("1 completed reminder will be removed. This cannot be undone.")
                                                   : QString::number(n) + QStringLiteral(" completed reminders will be removed. This cannot be undone.")},
                {QStringLiteral("confirmTitle"), QStringLiteral("Clear")}};
    }
    // The reminder may have gone while its question was open, in which case the quotation marks
    // enclose nothing.
    const ReminderEntry* reminder = confirmation_->id ? findReminder(s_.settings.reminders(), *confirmation_->id) : nullptr;
    return {{QStringLiteral("kind"), QStringLiteral("stopRecurring")},
            {QStringLiteral("title"), QStringLiteral("Stop recurring reminder?")},
            {QStringLiteral("message"), QStringLiteral("\u201C") + (reminder ? reminder->text : QString()) +
                                            QStringLiteral("\u201D will not remind you again. This cannot be undone.")},
            {QStringLiteral("confirmTitle"), QStringLiteral("Stop Reminder")}};
}

// There is room for one question, so a new one replaces an unanswered one.
void RemindersViewModel::setConfirmation(std::optional<Confirmation> confirmation)
{
    confirmation_ = confirmation;
    Q_EMIT confirmationChanged();
}

void RemindersViewModel::confirmPending()
{
    // The question is taken away before it is acted on, so a second confirmation finds none and
    // deletes nothing. The signal also goes out first, which lets the page close the question
    // before the lists change.
    const std::optional<Confirmation> asked = std::exchange(confirmation_, std::nullopt);
    Q_EMIT confirmationChanged();
    if (!asked)
        return;
    if (asked->kind == Confirmation::Kind::clearCompleted) {
        s_.settings.clearCompletedReminders();
        Q_EMIT announced(QStringLiteral("Cleared completed reminders."));
    } else if (asked->id) {
        s_.settings.deleteReminder(*asked->id);
        Q_EMIT announced(QStringLiteral("Stopped recurring reminder."));
    }
}

void RemindersViewModel::cancelPending()
{
    setConfirmation(std::nullopt);
}

// --- Deep link -----------------------------------------------------------------------------------

void RemindersViewModel::consumePendingDeepLinkIfPossible()
{
    // Runs after every change of the list. A link to a reminder that is not stored yet stays
    // pending and is tried again at the next change.
    const std::optional<QUuid> id = s_.pendingDeepLink();
    if (!id)
        return;
    const ReminderEntry* reminder = findReminder(s_.settings.reminders(), *id);
    if (!reminder)
        return;
    editingId_ = reminder->id;
    editingText_ = reminder->text;
    Q_EMIT stateChanged();
    // Cleared only now that the reminder was found; left pending, the link would start the edit
    // afresh at every later change of the list.
    s_.clearPendingDeepLink();
}

}  // namespace ploxen
