#pragma once

#include "settings/AccountCollections.h"
#include "settings/AgentModePreferences.h"
#include "settings/ApiKeyPreferences.h"
#include "settings/CloudTextPreferences.h"
#include "settings/DictationPreferences.h"
#include "settings/HistoryStore.h"
#include "settings/InterfacePreferences.h"
#include "settings/IntegrationServerPreferences.h"
#include "settings/LocalModelPreferences.h"
#include "settings/PersonalDictionaryStore.h"
#include "settings/SettingsMigrations.h"
#include "settings/SettingsStoreCore.h"
#include "settings/ShortcutPreferences.h"
#include "settings/SpeechProviderPreferences.h"
#include "settings/TranslationTargetPreferences.h"
#include "platform/NotificationCenter.h"

#include <QObject>

namespace ploxen {

class NoteCaptureServices;
struct AccountDataLease;

// The one store of every user preference and of the signed-in account's data collections; every
// other part reads and changes them through it, on the main thread. Each preference is a
// `Published` member named like its storage key; assigning it runs its change handling (save,
// keep related preferences consistent, tell the services concerned).
//
// The store is assembled from preference areas: each area is a base class holding its published
// members, registering its load, account-switch and push steps with the core in its constructor
// (so the fixed construction order holds without this file knowing every key), and implementing
// its change handling in its own file.
class SettingsStore : public QObject,
                      public SettingsStoreCore,
                      public ShortcutPreferences,
                      public DictationPreferences,
                      public ApiKeyPreferences,
                      public CloudTextPreferences,
                      public AgentModePreferences,
                      public IntegrationServerPreferences,
                      public SpeechProviderPreferences,
                      public LocalModelPreferences,
                      public TranslationTargetPreferences,
                      public InterfacePreferences,
                      public PersonalDictionaryStore,
                      public HistoryStore,
                      public AccountCollections,
                      public SettingsMigrations {
    Q_OBJECT
public:
    SettingsStore(std::shared_ptr<UserDefaults> defaults, AccountDataScope& accountScope, bool synchronizeManagers,
                  const SettingsServices& services, SerialQueue& saveQueue, Scheduler& scheduler);
    ~SettingsStore() override;

    // The application's store: standard defaults, the shared account scope, the live services.
    static SettingsStore& shared();

    // --- Reminder and note operations (SettingsStore+Reminders.cpp, SettingsStore+Notes.cpp) ---
    // The lists change on the main thread only. Called elsewhere, the adds wait for their turn on
    // the main thread and the other operations are queued there; either is dropped when the
    // account changed in between. Every change assigns the whole list, which publishes and saves it.

    // The new reminder's id; none for a blank text, a non-finite due date, an open reminder with
    // the same text, recurrence and a due date less than a minute away, or nobody signed in. `id`:
    // the id it is given (a chat request's, so that its reminder is found again after a crash);
    // none: a new one.
    std::optional<QUuid> addReminder(const QString& text, Date dueAt, const std::optional<QUuid>& noteId = std::nullopt,
                                     const std::optional<ReminderRecurrence>& recurrence = std::nullopt,
                                     const std::optional<QUuid>& id = std::nullopt);
    // Also removes the reminder's tags from every note.
    void deleteReminder(const QUuid& id);
    // Done on a repeating reminder moves it to its next due date instead.
    void setReminderDone(const QUuid& id, bool isDone);
    void snoozeReminder(const QUuid& id, qint64 minutes);
    // A blank text leaves the reminder as it is. The note filed to carry the reminder (its text
    // still what `reminderNoteText` of the old text was filed as) takes the new text too.
    void updateReminderText(const QUuid& id, const QString& text);
    void advanceRecurringReminder(const QUuid& id, Date after);
    void clearCompletedReminders();
    // "Reminder " and the due time of day in the user's locale: the label of a note's reminder tag.
    static QString reminderTagLabel(Date dueAt);
    // "Reminder: " and the reminder's text: the note a spoken reminder is filed with.
    static QString reminderNoteText(const QString& reminderText);

    void addNote(const QString& text);
    // The new note's id; none for a blank text or with nobody signed in. `id`: the id it is given
    // (a chat card's, so that its note is found again after a crash); none: a new one.
    std::optional<QUuid> addNoteReturningId(const QString& text, const std::optional<QString>& categoryName = std::nullopt,
                                            std::optional<NoteSection> preferredSection = std::nullopt,
                                            bool forceSingleTaskItem = false, bool preserveCapturedBody = false,
                                            const std::optional<QUuid>& id = std::nullopt);
    // A blank text leaves the note as it is.
    void updateNote(const QUuid& id, const QString& text);
    void deleteNote(const QUuid& id);
    void setTaskDone(const QUuid& noteId, const QUuid& taskId, bool isDone);
    void updateNoteTags(const QUuid& id, const QList<NoteEnrichmentTag>& tags);
    void moveNote(const QUuid& id, NoteSection section);
    void moveNote(const QUuid& id, const QString& categoryName);
    // The six section titles in board order, then the custom categories.
    QStringList allNoteCategoryNames() const;
    void ensureCustomCategory(const QString& name);
    // Task extraction, suggestions, enrichment and the frontmost application for new notes; a
    // null pointer (the default) stands for none of them. Not owned.
    void setNoteCaptureServices(NoteCaptureServices* services) { noteCaptureServices_ = services; }

private:
    void addReminderTagToNote(const QUuid& noteId, const QUuid& reminderId, Date dueAt);
    std::optional<QUuid> insertReminder(const QString& text, Date dueAt, const std::optional<QUuid>& noteId,
                                        const std::optional<ReminderRecurrence>& recurrence, const AccountDataLease& lease,
                                        const std::optional<QUuid>& id);
    std::optional<QUuid> insertNote(const QString& text, const std::optional<QString>& categoryName,
                                    std::optional<NoteSection> preferredSection, bool forceSingleTaskItem,
                                    bool preserveCapturedBody, const AccountDataLease& lease, const std::optional<QUuid>& id);
    void applyNoteUpdate(const QUuid& id, const QString& text);
    // The text a new note of `text` is filed with: bounded, and cleaned up as a spoken note unless
    // the caller keeps the captured body (or the clean-up would leave nothing).
    QString filedNoteText(const QString& text, bool preserveCapturedBody) const;
    void keepReminderNoteInStep(const QUuid& noteId, const QString& oldText, const QString& newText);
    void addReminderForFirstDatedTask(const NoteEntry& note);
    // Runs `operation` now on the main thread; from elsewhere queues it there, to run only while
    // the store exists and the account of the call is still current.
    void runListOperation(std::function<void()> operation);
    NoteCaptureServices& noteCaptureServices() const;
    Date wallNow() const;
    NoteCaptureServices* noteCaptureServices_ = nullptr;
    // --- End of reminder and note operations ---

private:
    std::function<void()> historyPersistenceWrite() override { return historySnapshotWriteForForcedSave(); }
    void replaceAccountData();
    void syncToManagers();

    NotificationCenter::Token accountDataObserver_;
};

}  // namespace ploxen
