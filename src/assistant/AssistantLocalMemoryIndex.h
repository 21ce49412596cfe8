#pragma once

// The assistant's local memory of the signed-in account: at most 1,200 knowledge records (notes,
// reminders, dictations, meetings, research, connector items), one per source reference, newest
// first, with the words ("entities") of each and a graph from every entity to the records that
// carry it; and a scored search over them. Retrieval for grounded replies pushes its candidates in
// and searches; the agent runtime's knowledge and calendar routes search it. Main thread.
//
// Every operation takes the caller's lease: a lease that is no longer current, or one of nobody
// signed in, changes nothing and finds nothing. A new account's records load when its lease first
// arrives. Storage: one JSON file per account ("AssistantLocalMemoryIndex.json" in the account's
// private folder), written after every insertion on the save queue, atomically and owner-only; a
// failed write is logged and the records stay in memory. A stored record that cannot be read is
// kept aside in the file and the rest loads. The graph is derived from the records, so it is
// rebuilt when they load rather than read back.

#include "platform/Clock.h"
#include "platform/Result.h"
#include "records/AssistantKnowledgeRecord.h"
#include "settings/AccountDataScope.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class SerialQueue;

class AssistantLocalMemoryIndex {
public:
    static constexpr qsizetype maxRecords = 1200;
    static const QString kFileName;  // "AssistantLocalMemoryIndex.json"

    using FileWriter = std::function<Result<void, QString>(const QString& path, const QByteArray& content)>;
    struct Dependencies {
        AccountDataScope& scope;
        // Accounts' folders are made below it (AccountDataScope::directory).
        QString baseFolder;
        // Encodes and writes; must outlive the index.
        SerialQueue& saveQueue;
        const Clock* clock = nullptr;  // none: the system clock
        // Empty: AppPaths::writeFileAtomically, owner-only.
        FileWriter writeFile;
    };

    struct IndexedRecord {
        AssistantKnowledgeRecord record;  // its id is not kept: the source reference is the identity
        QStringList entities;             // sorted, unique
    };
    struct EntityNode {
        QStringList refs;                                 // distinct source references, newest record first
        QList<AssistantKnowledgeSourceType> sourceTypes;  // distinct, first seen first
    };

    explicit AssistantLocalMemoryIndex(Dependencies dependencies);
    // Waits for the queued writes.
    ~AssistantLocalMemoryIndex();

    // Inserts or replaces by source reference (within a batch the last one wins), keeps the newest
    // 1,200 by timestamp and saves. Even an empty batch re-sorts, trims and saves.
    void upsert(const QList<AssistantKnowledgeRecord>& records, const AccountDataLease& lease);
    // Removes the records `gone` picks (a deleted note, a disconnected connector's items) and
    // saves when any went.
    void removeRecords(const std::function<bool(const AssistantKnowledgeRecord&)>& gone, const AccountDataLease& lease);
    // The records most relevant to `query`, best first, at most max(1, limit); each a fresh id
    // with its score as confidence. Empty when the query has no entity.
    QList<AssistantKnowledgeRecord> search(const QString& query, qint64 limit, const AccountDataLease& lease);

    // Lower-cased pieces between non-alphanumeric characters, at least three characters long and
    // no stop word; sorted, unique.
    static QStringList extractEntities(const QString& text);
    static QHash<QString, EntityNode> buildEntityGraph(const QList<IndexedRecord>& records);

    // The loaded records of the selected account (for tests and the overview).
    const QList<IndexedRecord>& records() const { return records_; }
    const QHash<QString, EntityNode>& entityGraph() const { return graph_; }
    // Writes what is queued now and waits for it.
    void flush();

private:
    bool selectAccount(const AccountDataLease& lease);
    void load();
    void save();
    QDateTime now() const;

    Dependencies d_;
    std::optional<AccountDataLease> lease_;
    QList<IndexedRecord> records_;
    QHash<QString, EntityNode> graph_;
    Date updatedAt_;
    // Stored elements that could not be read, written back unchanged.
    QJsonArray keptAside_;
};

}  // namespace ploxen
