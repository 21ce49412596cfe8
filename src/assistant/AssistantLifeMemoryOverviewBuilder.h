#pragma once

// The chat's answer to an overview question about the user's own local activity ("summarize my
// dictations", "what topics are in my notes about the launch", "Überblick über meine
// Erinnerungen"), written without a model: the question's wording decides whether it asks for an
// overview, of which kind of data and on which topic; the account's items are sorted into labelled
// topic clusters by fixed keyword rules, and a Markdown checkpoint (headline, finding, key themes,
// what it means, recent evidence, coverage) comes back with references to the newest items. Also
// the building blocks other answers share: the one-line compaction of a text and the matching
// normalisation. Pure; main thread (the relative-time text comes from the caller).

#include "assistant/AssistantKnowledgeRetrieval.h"
#include "assistant/AssistantMemoryRecords.h"
#include "platform/Date.h"
#include "records/AssistantKnowledgeRecord.h"
#include "records/HistoryEntry.h"
#include "records/MeetingSession.h"
#include "records/NoteEntry.h"
#include "records/ReminderEntry.h"
#include "records/TimerRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

// The account's local data at the moment of one overview question, each list as its owner keeps
// it (history, research and events newest first).
struct AssistantLifeMemoryOverviewSnapshot {
    QList<HistoryEntry> dictations;
    QList<NoteEntry> notes;
    QList<ReminderEntry> reminders;
    QList<MeetingSession> meetings;
    // Finished sessions, each with its category and project (the defaults when the user chose none).
    QList<WorkTimerSession> workTimers;
    QList<AssistantKnowledgeRetrieval::ResearchAnswer> research;
    QList<AssistantMemoryEvent> events;
    // Lifetime dictated words and time saved, as the user reads them ("12,345", "2h 5m").
    QString totalWordsLabel;
    QString timeSavedLabel;
};

struct AssistantLifeMemoryOverviewResult {
    QString message;  // Markdown
    QList<AssistantSourceReference> sourceRefs;
};

namespace AssistantLifeMemoryOverviewBuilder {

struct MemoryItem {
    AssistantKnowledgeSourceType sourceType = AssistantKnowledgeSourceType::note;
    QString title;
    QString body;
    Date timestamp;
    QString sourceRef;  // "note:<UPPER-CASE-UUID>", ...
};

struct TopicCluster {
    QString label;
    QList<MemoryItem> items;
    // The newest item's time; the distant past without items.
    Date latestAt() const;
};

// How long before (or after) `now` a moment lies, abbreviated ("5 min. ago").
using RelativeTime = std::function<QString(Date when, Date now)>;

// The checkpoint for `question`; none when the question asks for no overview.
std::optional<AssistantLifeMemoryOverviewResult> build(const QString& question, const AssistantLifeMemoryOverviewSnapshot& snapshot,
                                                       Date now, const RelativeTime& relative);

// The snapshot as uniform items, every source when none is requested (events only then), each
// source capped at its first entries (dictations 240, notes 160, reminders 120, meetings 80, work
// timers 120, research 120, events 120); the cap counts entries a filter skips.
QList<MemoryItem> memoryItems(const AssistantLifeMemoryOverviewSnapshot& snapshot, std::optional<AssistantKnowledgeSourceType> requestedSource);
// Whether `text` holds one of `needles` as a plain substring.
bool containsAny(const QStringList& needles, const QString& text);
// A topic phrase without its trailing source phrase ("in my notes …"), time phrases and edge
// punctuation; empty when what is left is shorter than 3 characters or only names the data
// ("my dictations", "themen").
QString cleanupTopicFocus(const QString& focus);
// The words of 4 or more characters that are no stop words, most frequent first, then in
// code-point order.
QStringList significantTerms(const QString& text);
// The catalogue topic whose keywords the item's body holds most often (substrings: "ui" is in
// "build"); the earlier topic wins a tie; "Other captured context" when none.
QString topicLabel(const MemoryItem& item);
// Items grouped by topic label: "Other captured context" last, then more items first, then the
// newer latest item first; stable otherwise.
QList<TopicCluster> topicClusters(const QList<MemoryItem>& items);
// "1 note, 2 dictations": a count and noun per source type, in the locale's case-insensitive
// order (digits compare as characters: "10 notes" before "2 dictations").
QString sourceSummary(const QList<MemoryItem>& items);
// Runs of white space as one space, trimmed, and a text longer than `maxLength` characters cut to
// them, back to its last white space, with "…".
QString compactSingleLine(const QString& text, qsizetype maxLength);
// Lower case, diacritics folded (ß stays), anything but a-z, 0-9, äöüß and white space a space,
// white space collapsed and trimmed.
QString normalizedForMatching(const QString& text);

inline const QString kOtherTopicLabel = QStringLiteral("Other captured context");

}  // namespace AssistantLifeMemoryOverviewBuilder
}  // namespace ploxen
