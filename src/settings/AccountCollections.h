#pragma once

#include "records/MeetingSession.h"
#include "records/NoteEntry.h"
#include "records/ReminderEntry.h"
#include "settings/Published.h"
#include "records/TimerRecords.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro6/qcoro/qcorotask.h>

#include <atomic>
#include <memory>
#include <optional>

namespace ploxen {

class SettingsStore;
class UserDefaults;

// The parts of a saved meeting that post-processing fills in; an absent value keeps the stored one.
struct MeetingSessionUpdate {
    std::optional<QString> summary {};
    std::optional<QString> keyPoints {};
    std::optional<MeetingSummaryDocument> summaryDocument {};
    std::optional<MeetingKeyPointsDocument> keyPointsDocument {};
};

// The signed-in account's notes, reminders, custom note categories, saved meetings, finished work
// sessions, the snapshots of a running work timer and countdown, and of a finished countdown still
// waiting for its answer. Each lives in the account's
// own suite under its property's name (JSON bytes; the categories as a list of strings), is loaded
// when the store is built and when the account changes, and is written whole on the save queue
// into the suite of the account current when the save was requested. With nobody signed in, or
// while the account data is being replaced, nothing is loaded or written.
//
// Notes, reminders and categories save on every assignment; meetings, work sessions and the two
// snapshots are saved by the operations that change them (the savers below).
//
// A stored list loads element by element: an element that cannot be read is kept under
// "<key>.undecodableElements" and the rest loads; a stored value that is no list at all (or a
// snapshot that cannot be read) is copied under "<key>.undecodable" before anything can overwrite
// it, so the first edit after a bad load does not wipe the user's data (StoredCollectionCoding).
class AccountCollections {
public:
    Published<QList<NoteEntry>> notes{QStringLiteral("notes"), {}};
    Published<QList<ReminderEntry>> reminders{QStringLiteral("reminders"), {}};
    // Always normalised (normalizeCustomCategoryList); assigning another list assigns its
    // normalised form and saves only that.
    Published<QStringList> customNoteCategories{QStringLiteral("customNoteCategories"), {}};
    // The notes being enriched now. Memory only.
    Published<QSet<QUuid>> enrichmentSuggestions{QStringLiteral("enrichmentSuggestions"), {}};
    Published<QList<MeetingSession>> meetingSessions{QStringLiteral("meetingSessions"), {}};
    Published<QList<WorkTimerSession>> workTimerSessions{QStringLiteral("workTimerSessions"), {}};
    Published<std::optional<WorkTimerSnapshot>> activeWorkTimerSnapshot{QStringLiteral("activeWorkTimerSnapshot"), std::nullopt};
    Published<std::optional<CountdownTimerSnapshot>> activeCountdownSnapshot{QStringLiteral("activeCountdownSnapshot"),
                                                                              std::nullopt};
    // The countdowns that finished and whose alerts the user has not answered yet, oldest first:
    // each kept until its own answer, so that its alert waits across every ending of the process.
    Published<QList<CountdownTimerSnapshot>> finishedCountdownSnapshots{QStringLiteral("finishedCountdownSnapshots"), {}};

    // The category the assistant's to-do actions give a note that needs one.
    static const QString defaultTodoCategoryName;  // "To Do"

    // Names trimmed; empty ones, the titles of the six fixed note sections (ignoring case) and
    // case-insensitive repeats dropped (the first written form stays); input order kept.
    static QStringList normalizeCustomCategoryList(const QStringList& names);

    // Queue a write of one collection as it is now (the snapshots: their removal when there is
    // none). Main thread; nothing with nobody signed in or while the account data is replaced.
    void saveNotesSnapshotAsync();
    // Once the notes (reminders) writes queued so far have run (on the main thread): whether the
    // last of them reached the disk. A refused write is not lost: the account's defaults keep the
    // value and write it again later, and at quit. Whoever tells the user a note or reminder is
    // saved asks this first (WriteConfirmation).
    QCoro::Task<bool> notesWritten();
    QCoro::Task<bool> remindersWritten();
    // The same for the work timer (its running timer and its finished sessions).
    QCoro::Task<bool> workTimerWritten();
    void saveRemindersSnapshotAsync();
    void saveMeetingSessionsAsync();
    // Puts the meeting first (replacing the one with its id), writes the list and, when the store
    // synchronises the services and the account is still the same, records it in the assistant's
    // memory afterwards. From another thread: waits for the main thread, and drops the meeting
    // when the account changed meanwhile.
    void saveMeetingSession(const MeetingSession& session);
    // Fills in the given parts of the stored meeting in place and writes the list. False when no
    // stored meeting has the id (nothing changes); from another thread the update is posted to
    // the main thread, for the account current now, and false is returned.
    bool updateMeetingSession(const QUuid& id, const MeetingSessionUpdate& update);
    // Removes every saved meeting with the id at once and writes the list.
    void deleteMeetingSession(const QUuid& id);
    void saveWorkTimerSessionsAsync();
    void saveActiveWorkTimerSnapshotAsync();
    void saveActiveCountdownSnapshotAsync();
    void saveFinishedCountdownSnapshotsAsync();

    // The timer operations: each changes its property and queues the write at once (main thread).
    // A snapshot of none removes the key.
    void setActiveCountdownSnapshot(std::optional<CountdownTimerSnapshot> snapshot);
    void clearActiveCountdownSnapshot();
    void setFinishedCountdownSnapshots(QList<CountdownTimerSnapshot> snapshots);
    // Removes the finished countdown `id` kept in `suite`, an account's that is not current (one
    // whose waiting alert was answered as it signed out), queued behind the writes made for it.
    void forgetFinishedCountdownSnapshot(std::shared_ptr<UserDefaults> suite, const QUuid& id);
    // The finished countdowns `suite` keeps, oldest first (also the single one an earlier version
    // kept); any that does not read counts as none.
    static QList<CountdownTimerSnapshot> storedFinishedCountdowns(UserDefaults& suite);
    void setActiveWorkTimerSnapshot(std::optional<WorkTimerSnapshot> snapshot);
    void clearActiveWorkTimerSnapshot();
    // Puts the session first, writes the list and, when the store synchronises the services and
    // the account is still the same, records it in the assistant's memory afterwards.
    void saveWorkTimerSession(const WorkTimerSession& session);
    // Removes every session with the id; the list is written even when none matched.
    void deleteWorkTimerSession(const QUuid& id);
    // Rename the first session with the id (names trimmed; empty ones take their defaults);
    // nothing is written when no session has it.
    void updateWorkTimerSessionName(const QUuid& id, const QString& taskName);
    void updateWorkTimerSessionMetadata(const QUuid& id, const QString& taskName, const QString& projectName,
                                        const QString& categoryName);

protected:
    explicit AccountCollections(SettingsStore& store);

private:
    void installChangeHandling();
    // The stored categories of the current account, normalised; empty without a list of strings.
    QStringList storedCustomNoteCategories() const;

    void loadMeetingSessions();
    void upsertMeetingSession(const MeetingSession& session);
    void loadWorkTimerSessions();
    void loadActiveWorkTimerSnapshot();
    void loadActiveCountdownSnapshot();
    void loadFinishedCountdownSnapshots();
    void loadNotes();
    void loadReminders();

    // The suite a saver writes to now: none with nobody signed in or while accounts change.
    std::shared_ptr<UserDefaults> saveDestination() const;

    QCoro::Task<bool> lastWriteReachedDisk(std::shared_ptr<std::atomic<bool>> outcome);

    SettingsStore& store_;
    // Whether the last notes (reminders, work timer) write reached the disk; written on the save
    // queue.
    std::shared_ptr<std::atomic<bool>> notesWriteOutcome_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> remindersWriteOutcome_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> workTimerWriteOutcome_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace ploxen
