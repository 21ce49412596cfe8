#pragma once

// The reminders page of the main window: the active reminders by due date, the foldable completed
// list newest first, inline editing of one reminder's text, the creation popover with its repeat
// rule, and the deep link the main window hands over. It keeps only the page's own state; every
// change goes through the store's reminder operations and the lists are rebuilt from the store's
// published list. Made anew on every entry to the page; main thread only.
//
// Two removals that cannot be taken back ask first: stopping a recurring reminder and clearing
// the completed ones. A reminder the store declines (a duplicate, or nobody signed in) keeps the
// popover open with the reason instead of closing as if it had been made.

#include "platform/Date.h"
#include "platform/Scheduler.h"
#include "records/ReminderEntry.h"

#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ploxen {

class Clock;
class PageDrafts;
class SettingsStore;

class RemindersViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString activeCountText READ activeCountText NOTIFY listsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY listsChanged)
    // {id, text, dueLine, isRecurring, deleteHelp} in due order.
    Q_PROPERTY(QVariantList upcoming READ upcomingRows NOTIFY listsChanged)
    // {id, text, completedLine}, newest completion first.
    Q_PROPERTY(QVariantList completed READ completedRows NOTIFY listsChanged)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY listsChanged)
    Q_PROPERTY(bool completedExpanded READ completedExpanded WRITE setCompletedExpanded NOTIFY stateChanged)
    Q_PROPERTY(QString editingReminderId READ editingReminderId NOTIFY stateChanged)
    Q_PROPERTY(QString editingText READ editingText WRITE setEditingText NOTIFY stateChanged)
    Q_PROPERTY(QString hoveredReminderId READ hoveredReminderId NOTIFY stateChanged)
    Q_PROPERTY(QStringList howToSteps READ howToSteps CONSTANT)
    // The empty list's example, naming the AI command shortcut as the user's binding reads.
    Q_PROPERTY(QString emptyHint READ emptyHint CONSTANT)
    // The creation popover.
    Q_PROPERTY(bool isCreatePopoverShown READ isCreatePopoverShown WRITE setCreatePopoverShown NOTIFY formChanged)
    Q_PROPERTY(QString pendingReminderText READ pendingReminderText WRITE setPendingReminderText NOTIFY formChanged)
    Q_PROPERTY(int pendingMinutes READ pendingMinutes WRITE setPendingMinutes NOTIFY formChanged)
    Q_PROPERTY(QString pendingRecurrence READ pendingRecurrence WRITE setPendingRecurrence NOTIFY formChanged)
    Q_PROPERTY(int customRecurrenceValue READ customRecurrenceValue WRITE setCustomRecurrenceValue NOTIFY formChanged)
    Q_PROPERTY(QString customRecurrenceUnit READ customRecurrenceUnit WRITE setCustomRecurrenceUnit NOTIFY formChanged)
    // Why the last "Create" stored nothing; empty otherwise.
    Q_PROPERTY(QString createStatusMessage READ createStatusMessage NOTIFY formChanged)
    // The question waiting for an answer: {kind, title, message, confirmTitle}; empty for none.
    Q_PROPERTY(QVariantMap confirmation READ confirmation NOTIFY confirmationChanged)

public:
    static constexpr qint64 kSnoozeMinutes = 10;
    static constexpr int kDefaultMinutes = 5;
    static constexpr int kCustomMaximum = 999;

    enum class RecurrenceDraft { off, hourly, twoHours, daily, custom };
    enum class CustomRecurrenceUnit { minutes, hours };

    struct Services {
        SettingsStore& settings;
        const Clock& clock;
        // The main window's pending reminder id: read it, and clear it once the page opened it.
        std::function<std::optional<QUuid>()> pendingDeepLink = [] { return std::nullopt; };
        std::function<void()> clearPendingDeepLink = [] {};
        QLocale locale = QLocale::system();
        // Wakes the page so that its relative due texts follow the clock; without one they change
        // only with the list.
        Scheduler* scheduler = nullptr;
    };

    // The longest the due texts stand before they are worded again; they are also worded again
    // right after each reminder falls due.
    static constexpr double kRefreshSeconds = 30;

    explicit RemindersViewModel(Services services, QObject* parent = nullptr);
    ~RemindersViewModel() override;

    // The lists, derived from the store's current list on every read.
    static QList<ReminderEntry> upcoming(const QList<ReminderEntry>& reminders);
    static QList<ReminderEntry> completed(const QList<ReminderEntry>& reminders);
    // The platform's named relative wording ("in 5 minutes", "tomorrow", "now", "3 hours ago"),
    // in the largest unit of which at least one whole has passed or is left.
    static QString relativeText(Date when, Date now, const QLocale& locale);
    // The stored interval of a repeat choice; none for off.
    static std::optional<ReminderRecurrence> recurrenceFor(RecurrenceDraft draft, int customValue, CustomRecurrenceUnit unit);

    QString activeCountText() const;
    bool isEmpty() const { return upcoming_.isEmpty() && completed_.isEmpty(); }
    QVariantList upcomingRows() const;
    QVariantList completedRows() const;
    int completedCount() const { return static_cast<int>(completed_.size()); }
    bool completedExpanded() const { return completedExpanded_; }
    void setCompletedExpanded(bool expanded);
    QString editingReminderId() const;
    QString editingText() const { return editingText_; }
    void setEditingText(const QString& text);
    QString hoveredReminderId() const;
    QStringList howToSteps() const;
    QString emptyHint() const;

    bool isCreatePopoverShown() const { return createShown_; }
    void setCreatePopoverShown(bool shown);
    QString pendingReminderText() const { return pendingText_; }
    void setPendingReminderText(const QString& text);
    int pendingMinutes() const { return pendingMinutes_; }
    void setPendingMinutes(int minutes);
    QString pendingRecurrence() const;
    void setPendingRecurrence(const QString& raw);
    int customRecurrenceValue() const { return customValue_; }
    void setCustomRecurrenceValue(int value);
    QString customRecurrenceUnit() const;
    void setCustomRecurrenceUnit(const QString& raw);
    QString createStatusMessage() const { return createStatus_; }
    QVariantMap confirmation() const;

    // The creation form and a row's edit, typed and not created or saved, are kept in `drafts`
    // from now on, and what an earlier reminders page kept there comes back: the popover open on
    // its form, the row in its edit.
    void keepDrafts(PageDrafts& drafts);

    // The header's "Create Reminder": the popover, with what a close from outside left in the form
    // or a fresh one.
    Q_INVOKABLE void openCreatePopover();
    // The form's Cancel and Escape: the popover closes and what it held is not kept for later.
    Q_INVOKABLE void cancelCreate();
    Q_INVOKABLE void confirmCreateReminder();

    // Rows.
    Q_INVOKABLE void startEditing(const QString& id);
    Q_INVOKABLE void commitEdit(const QString& id);
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void hoverEntered(const QString& id);
    Q_INVOKABLE void hoverExited(const QString& id);
    Q_INVOKABLE void markDone(const QString& id);
    Q_INVOKABLE void snooze(const QString& id);
    // A one-off reminder goes at once; a recurring one asks first.
    Q_INVOKABLE void requestDelete(const QString& id);
    Q_INVOKABLE void toggleCompleted();
    // Asks first; the answer clears every completed reminder.
    Q_INVOKABLE void requestClearCompleted();
    Q_INVOKABLE void confirmPending();
    Q_INVOKABLE void cancelPending();

    // The main window's pending id changed, or the page came on screen.
    Q_INVOKABLE void consumePendingDeepLinkIfPossible();

Q_SIGNALS:
    // Words for a screen reader of what a row's button or the form did: the row goes, or changes
    // its line, where the keyboard was.
    void announced(const QString& words);
    void listsChanged();
    void stateChanged();
    void formChanged();
    void confirmationChanged();

private:
    struct Confirmation {
        enum class Kind { stopRecurring, clearCompleted } kind;
        std::optional<QUuid> id;
    };

    void rebuild(const QList<ReminderEntry>& reminders);
    void scheduleRefresh();
    Date now() const;
    void setConfirmation(std::optional<Confirmation> confirmation);

    void keepCreateDraft();
    void resetForm();
    void keepEditDraft();

    Services s_;
    PageDrafts* drafts_ = nullptr;
    QList<ReminderEntry> upcoming_;
    QList<ReminderEntry> completed_;
    quint64 observer_ = 0;
    TimerHandle refresh_;

    bool createShown_ = false;
    QString pendingText_;
    int pendingMinutes_ = kDefaultMinutes;
    RecurrenceDraft recurrence_ = RecurrenceDraft::off;
    int customValue_ = 1;
    CustomRecurrenceUnit customUnit_ = CustomRecurrenceUnit::hours;
    QString createStatus_;

    std::optional<QUuid> editingId_;
    QString editingText_;
    std::optional<QUuid> hoveredId_;
    bool completedExpanded_ = false;
    std::optional<Confirmation> confirmation_;
};

}  // namespace ploxen
