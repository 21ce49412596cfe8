#pragma once

// The record of one native tool command, from planning to its end, and the store that keeps the
// newest twenty, and the changes undo reaches beyond them ("tasks.json"), so that undo outlives a
// restart. A file change is kept in its
// record on disk before its first item is touched; a record the application died with in the
// middle of its change is settled from what is on disk when the store is next made.

#include "agent/AgentVoiceControlPlan.h"
#include "agent/NativeToolVerifier.h"
#include "agent/ToolRegistry.h"
#include "platform/Result.h"
#include "platform/SerialQueue.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class AccountDataScope;

enum class TaskLifecycle { created, planning, searching, awaitingConfirmation, acting, verifying, done, failed, cancelled };

QString toString(TaskLifecycle lifecycle);
std::optional<TaskLifecycle> taskLifecycleFromString(const QString& raw);

// What stood at a path right after a tool put an item there, read without following a link:
// undo moves back only the item that is still the one moved (same file, unchanged; for a folder
// the same folder), never something put in its place.
struct TaskUndoItemStamp {
    enum class Kind { file, folder, link, other };
    Kind kind = Kind::other;
    qint64 size = 0;          // files and links; 0 for folders
    qint64 modifiedNs = 0;    // files and links; 0 for folders
    QString inode;            // decimal
    QString device;           // decimal

    // The stamp of what stands at `path` now; none when nothing does.
    static std::optional<TaskUndoItemStamp> of(const QString& path);
    QJsonObject toJson() const;
    static std::optional<TaskUndoItemStamp> fromJson(const QJsonValue& value);
    friend bool operator==(const TaskUndoItemStamp&, const TaskUndoItemStamp&) = default;
};

// What undo puts back: each item from `targetPaths` to `sourcePaths`; for a copy ("copy_file")
// each copy at `targetPaths` taken away again, while it still is the copy of its original at
// `sourcePaths`.
struct TaskUndoAction {
    QString toolName;
    QStringList sourcePaths;
    QStringList targetPaths;
    // Pairwise with `targetPaths` when recorded (records of earlier versions have none).
    QList<TaskUndoItemStamp> targetStamps;
    // Folders the action made (a new folder, the sub-folders an organising made), deepest last:
    // undo takes each away again once it is empty, and only then.
    QStringList createdFolders;

    bool isValid() const
    {
        return !toolName.isEmpty() && sourcePaths.size() == targetPaths.size() && (!sourcePaths.isEmpty() || !createdFolders.isEmpty());
    }
    bool removesCopies() const { return toolName == QLatin1String("copy_file"); }
    friend bool operator==(const TaskUndoAction&, const TaskUndoAction&) = default;
};

// A file change a tool is about to make: each item from where to where, with the stamp of what
// stood at its origin just before; the folders it makes (a new folder) or, undoing, takes away
// again; and, undoing, the record whose change goes back. What tells, after a crash, how much of
// it landed: an item landed when what stood at its origin now stands at its destination (the
// same file, not merely one of that name) and no longer at its origin; a copy when a whole copy
// of it stands at its destination; a folder when it is there (or, undoing, gone).
//
// A change of the account's own data (`accountData`: a note, a to-do, a reminder, a timer, a
// calendar event, a note's move) keeps what it was asked to do in `details` (its request's
// payload, and what it is told from); the disk of files says nothing of it, so whoever holds the
// account's data settles it after a crash, not this store.
struct TaskPlannedChange {
    enum class Kind { move, copy, createFolder, undo, accountData };
    Kind kind = Kind::move;
    QStringList fromPaths;
    QStringList toPaths;
    QList<TaskUndoItemStamp> fromStamps;  // pairwise with `fromPaths`
    QStringList folders;
    // Undoing a copy: the copies it takes away (landed when gone).
    QStringList removes;
    std::optional<QUuid> undoes;
    QMap<QString, QString> details;

    // The change of moving (or copying) each of `from` to the same place in `to`, stamped now;
    // none when an origin has nothing to stamp.
    static std::optional<TaskPlannedChange> items(Kind kind, const QStringList& from, const QStringList& to);
    QJsonObject toJson() const;
    static std::optional<TaskPlannedChange> fromJson(const QJsonValue& value);
    friend bool operator==(const TaskPlannedChange&, const TaskPlannedChange&) = default;
};

struct TaskState {
    QUuid id;
    QString utterance;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<AgentVoiceControlPlan> voicePlan;
    std::optional<QString> resolvedToolName;
    std::optional<RiskLevel> riskLevel;
    QStringList resolvedPaths;
    TaskLifecycle lifecycle = TaskLifecycle::created;
    std::optional<QString> confirmationPrompt;
    int successCount = 0;
    int failCount = 0;
    std::optional<QString> errorMessage;
    std::optional<QString> voiceResponse;
    std::optional<ToolVerificationMethod> verificationMethod;
    std::optional<bool> verificationSucceeded;
    std::optional<QString> verificationSummary;
    std::optional<TaskUndoAction> undoAction;
    std::optional<QDateTime> undoConsumedAt;
    // The change it is making, kept before the first item is touched (see `TaskStateStore`).
    std::optional<TaskPlannedChange> plannedChange;
    // The confirmation id of the chat card whose click this record carries out.
    std::optional<QString> cardActionId;
    // Its undo was let go: it lay beyond what the store keeps of undo (see `TaskStateStore`).
    bool undoLetGo = false;

    // A fresh record made now.
    static TaskState make(const QString& utterance, const QDateTime& now = QDateTime::currentDateTimeUtc());

    bool isTerminal() const
    {
        return lifecycle == TaskLifecycle::done || lifecycle == TaskLifecycle::failed || lifecycle == TaskLifecycle::cancelled;
    }
    // Done, or failed after part of it was done (what was done goes back).
    bool hasUnconsumedUndoAction() const
    {
        return madeAChange() && undoAction && undoAction->isValid() && !undoConsumedAt;
    }
    // It changed something for the user (files, a note, a reminder): done, or failed with part of
    // it done; an undo and a look that only reads are no change of their own.
    bool madeAChange() const;
    bool isUndo() const;

    void advance(TaskLifecycle to, const QDateTime& now = QDateTime::currentDateTimeUtc());
    void recordVerification(ToolVerificationMethod method, const ToolVerificationResult& result);
    // Also stamps what stands at each target path now (`TaskUndoItemStamp`).
    void recordUndoAction(const QString& toolName, const QStringList& sourcePaths, const QStringList& targetPaths,
                          const QDateTime& now = QDateTime::currentDateTimeUtc(), const QStringList& createdFolders = {});
    void markUndoConsumed(const QDateTime& at);

    // The stored form: time stamps as seconds since 2001-01-01 UTC, the id in upper case.
    QJsonObject toJson() const;
    static std::optional<TaskState> fromJson(const QJsonValue& value);

    friend bool operator==(const TaskState&, const TaskState&) = default;
};

// "Removed the copy a.pdf from Desktop.", "Removed the copies a.pdf and b.pdf from Desktop.".
QString removedCopiesSentence(const QStringList& copies);
// What the undo of a copy asks before it takes the copy away: "Remove the copy a.pdf from Desktop?".
QString removeCopiesQuestion(const QStringList& copies);
// What "undo that" says of a newest change it cannot undo, naming it by what the user was told
// of it: "Nothing was undone: the last change (Moved note to Work) cannot be undone."; of one
// whose undo the store let go: "Nothing was undone: the last change (Moved a.pdf to Documents) can
// no longer be undone; Ploxen keeps the undo of its newest changes only.".
QString cannotUndoSentence(const TaskState& change);

// The plan's own JSON form: its field names as keys.

// The records, newest first, in memory: the newest twenty, and beyond them the changes "undo
// that" can still reach one undo after another (each is kept until it is undone or a newer change
// that cannot be undone stands before it), at most `maxUndoReach` of them and no more than fit in
// `maxUndoBytes` from the newest record down (the newest change's undo is kept whatever its size):
// the change beyond that keeps what the user was told of it and lets go of its undo, which "undo
// that" says when it comes to it, and nothing older is reached. The finished ones, and those in the middle
// of a change kept before it started, are written to the file in the background, one write after
// another, each replacing the whole file atomically. Records that do not decode are kept aside
// beside the file, never dropped with the rest. A record the file holds in the middle of its
// change (the application died there) is settled when the store is made, from what is on disk:
// done with its undo when every item landed, failed with what did land (and its undo) when only
// some did, failed with nothing changed when none did; an undo that landed uses up the undo of
// the record it took back. Main thread.
class TaskStateStore {
public:
    static constexpr int maxRetained = 20;
    // What undo reaches, one undo after another: far more than anyone takes back in a row, and a
    // file read in a moment.
    static constexpr int maxUndoReach = 50;
    static constexpr qsizetype maxUndoBytes = 1024 * 1024;
    // Replaces the file at `path` with `content`, atomically; the error text when it could not.
    using FileWriter = std::function<Result<void, QString>(const QString& path, const QByteArray& content)>;

    // The store of the signed-in account: "TaskStates/Accounts/<id>/tasks.json" below the support
    // folder, so one account's undo never moves another's files; memory only while signed out.
    // A new store when the account changed; holders of the old one keep it until they are done.
    // Main thread.
    static std::shared_ptr<TaskStateStore> forAccount(const AccountDataScope& scope);
    // What the stores `forAccount` makes from now on write with (tests pass one that fails the way
    // a full disk does); empty: AppPaths::writeFileAtomically. The next store reads its file anew.
    static void useFileWriter(FileWriter writer);

    // `writeFile` empty: AppPaths::writeFileAtomically.
    explicit TaskStateStore(std::optional<QString> storageLocation, std::function<QDateTime()> now = {}, FileWriter writeFile = {});
    ~TaskStateStore();

    void save(const TaskState& state);
    // Saves `state`, which is about to make its planned change, and waits until the file holds
    // it: the change may start only then. False when it could not be written (nothing may be
    // changed then); true at once for a store that keeps nothing on disk.
    QCoro::Task<bool> keepBeforeActing(TaskState state);
    // The record that carries out the click on the chat card with this confirmation id.
    std::optional<TaskState> forCard(const QString& cardActionId) const;
    std::optional<TaskState> withId(const QUuid& id) const;
    // Whether this process is making the change of the record now (kept with `keepBeforeActing`
    // and not finished yet).
    static bool isBeingMade(const QUuid& id);
    QStringList lastResolvedPaths() const;
    std::optional<TaskState> lastTerminalState() const;
    std::optional<TaskState> lastUndoable() const;
    // The newest change not yet undone, undoable or not (`TaskState::madeAChange`): what "undo
    // that" is about. Undo records are passed over, so undo after undo goes further back.
    std::optional<TaskState> newestChange() const;
    void markUndoConsumed(const QUuid& taskID);
    QList<TaskState> recent(int limit) const;
    const QList<TaskState>& all() const { return recent_; }
    void clear();
    // Waits until every requested write has been carried out (for tests and shutdown).
    void waitForWrites();

    const std::optional<QString>& storageLocation() const { return location_; }

    // A record the application died with in the middle of its change, as what is on disk now
    // says it ended (see the class). `undone`: the record whose undo it used up, when it did.
    static TaskState settledFromDisk(TaskState interrupted, std::optional<QUuid>* undone = nullptr);

private:
    void writeFile();
    QByteArray encodedFile() const;
    // Beyond the bounds of undo, undo is let go; over `maxRetained`, the oldest records undo can no
    // longer reach go (see the class).
    void dropWhatUndoCannotReach();
    void settleInterrupted();

    std::optional<QString> location_;
    std::function<QDateTime()> now_;
    FileWriter writeFile_;
    QList<TaskState> recent_;
    std::shared_ptr<SerialQueue> writes_;
};

}  // namespace ploxen
