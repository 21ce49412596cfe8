#pragma once

// What of the user's own data bears on a chat question, best first: seed records from the
// account's dictations, notes with their tasks and suggestions, reminders, meetings, finished work
// periods, research answers, assistant events and the connectors' cached items, each scored
// against the question's search terms and its age; the seeds are written into the knowledge index
// (so it learns the account's items as they are now), the index is searched, and both sets merge
// by source reference. Also the blocks that ground the model's reply in those records: the
// coverage lines and the context digest. Main thread; the index is synchronous, so nothing here
// awaits.

#include "assistant/AssistantMemoryRecords.h"
#include "platform/Date.h"
#include "records/AssistantKnowledgeRecord.h"
#include "records/HistoryEntry.h"
#include "records/MeetingSession.h"
#include "records/NoteEntry.h"
#include "records/ReminderEntry.h"
#include "records/TimerRecords.h"
#include "settings/AccountDataScope.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ploxen {

class AssistantLocalMemoryIndex;

class AssistantKnowledgeRetrieval {
public:
    struct ResearchAnswer {
        QUuid id;
        QString question;
        QString answer;
        Date timestamp;
    };
    // The signed-in account's collections as their owners keep them (newest first, except where
    // the owner keeps another order); an unset one is empty.
    struct Sources {
        std::function<QList<HistoryEntry>()> history;
        std::function<QList<NoteEntry>()> notes;
        std::function<QList<ReminderEntry>()> reminders;
        std::function<QList<MeetingSession>()> meetings;
        // Each with its category (the default one when the user chose none).
        std::function<QList<WorkTimerSession>()> workPeriods;
        std::function<QList<ResearchAnswer>()> research;
        std::function<QList<AssistantMemoryEvent>()> events;
        // The connectors' cached items of linked providers, as knowledge records, at most `limit`.
        std::function<QList<AssistantKnowledgeRecord>(int limit)> connectorItems;
        // Whether an indexed record names a local item that no longer exists (a deleted note, a
        // removed reminder); such records leave the index before it is searched.
        std::function<bool(const AssistantKnowledgeRecord&)> gone;
        // A due time as a medium date with a short time.
        std::function<QString(Date)> formatDue;
        std::function<Date()> now;
    };

    AssistantKnowledgeRetrieval(Sources sources, AssistantLocalMemoryIndex& index, AccountDataScope& scope);

    // At most `limit` records, best first; empty for small talk or when `lease` is not current.
    // Records of deleted items leave the index first.
    QList<AssistantKnowledgeRecord> rankedCandidates(const QString& query, int limit, const AccountDataLease& lease) const;
    // Writes the seeds of `query` into the index for `lease` (what a search of the index then
    // finds); nothing for small talk.
    void seedIndex(const QString& query, const AccountDataLease& lease) const;

    // The normalised terms of the question with the expansions of shopping and reminder words.
    static QStringList searchTerms(const QString& query);
    // In source order: dictations, each note followed by its tasks and suggestions, reminders,
    // meetings, work periods, research, events (only with terms or a status question), connector
    // items.
    QList<AssistantKnowledgeRecord> collectSeedCandidates(const QStringList& terms, bool noteReminderIntent, bool statusContextIntent) const;
    static QList<AssistantKnowledgeRecord> finalizeRankedCandidates(const QList<AssistantKnowledgeRecord>& collected,
                                                                    const QList<AssistantKnowledgeRecord>& indexedMatches,
                                                                    bool statusContextIntent, int limit);
    // One record per source reference: a later one replaces the held one when it ranks higher or
    // is newer. No defined order.
    static QList<AssistantKnowledgeRecord> mergeCandidateSets(const QList<AssistantKnowledgeRecord>& primary,
                                                              const QList<AssistantKnowledgeRecord>& indexedMatches);
    // confidence + 0.35 × freshness.
    static double rankScore(const AssistantKnowledgeRecord& record);

    // "- local_matches: Note 3, Dictation 2", "- connector_matches: …", "- indexed_sources: …";
    // each only when it has something to say.
    static QStringList buildCoverageLines(const QList<AssistantKnowledgeRecord>& records, const QList<AssistantIndexedSourceSnapshot>& indexedSources);
    // "Label count" pairs, largest count first, equal counts by label ignoring case.
    static QString summarizeCoverageGroups(const QList<AssistantKnowledgeRecord>& records);
    // The compacted memory, the coverage, the relevant records and, for a log question, the work
    // log's tail (`worklogTail(30)`; empty when there is none).
    static QString buildContextDigest(const QString& query, const QList<AssistantKnowledgeRecord>& records, const QStringList& coverageLines,
                                      const QString& compactedSummary, const std::function<QString(int maxLines)>& worklogTail);
    // The account's work log: one line per finished work period, oldest first ("- Dec 20, 2026,
    // 9:00 AM · Write report · Ploxen / Development · 1h 25m"); the last `maxLines` lines joined
    // with line feeds; empty without periods.
    static QString worklogTail(const QList<WorkTimerSession>& periods, int maxLines, const std::function<QString(Date)>& formatDate);

private:
    Date now() const;

    Sources sources_;
    AssistantLocalMemoryIndex& index_;
    AccountDataScope& scope_;
};

}  // namespace ploxen
