#include "assistant/AssistantKnowledgeRetrieval.h"

#include "assistant/AssistantLocalMemoryIndex.h"
#include "assistant/AssistantQuestionClassifiers.h"
#include "text/TextTools.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace ploxen {

namespace {

constexpr int kSnippetCharacters = 220;

QString reference(const QString& prefix, const QUuid& id)
{
    return prefix + id.toString(QUuid::WithoutBraces).toUpper();
}

QString cut(const QString& text, qsizetype characters)
{
    return TextTools::leadingGraphemes(text, characters);
}

double seedScore(double base, const QString& title, const QString& snippet, const QStringList& terms, Date timestamp, Date now)
{
    double score = base;
    const QString lowerTitle = title.toLower();
    const QString lowerSnippet = snippet.toLower();
    for (const QString& term : terms) {
        if (lowerTitle.contains(term))
            score += 4;
        if (lowerSnippet.contains(term))
            score += 2;
    }
    const double ageDays = now.secondsSince(timestamp) / 86400.0;
    return score + std::max(0.0, 2.0 - std::max(0.0, ageDays) / 12.0);
}

template <typename T>
QList<T> firstOf(const std::function<QList<T>()>& source, qsizetype count)
{
    if (!source)
        return {};
    return source().mid(0, count);
}

}  // namespace

AssistantKnowledgeRetrieval::AssistantKnowledgeRetrieval(Sources sources, AssistantLocalMemoryIndex& index, AccountDataScope& scope)
    : sources_(std::move(sources)), index_(index), scope_(scope)
{
}

Date AssistantKnowledgeRetrieval::now() const
{
    return sources_.now ? sources_.now() : Date::fromDateTime(QDateTime::currentDateTimeUtc());
}

double AssistantKnowledgeRetrieval::rankScore(const AssistantKnowledgeRecord& record)
{
    return record.confidence + 0.35 * record.freshnessScore;
}

QStringList AssistantKnowledgeRetrieval::searchTerms(const QString& query)
{
    QStringList terms;
    for (const QString& term : AssistantQuestionClassifiers::expandedTerms(AssistantQuestionClassifiers::normalizedTerms(query), query))
        terms.append(term.toLower());
    return terms;
}

QList<AssistantKnowledgeRecord> AssistantKnowledgeRetrieval::collectSeedCandidates(const QStringList& terms, bool noteReminderIntent,
                                                                                   bool statusContextIntent) const
{
    const Date at = now();
    const auto formatDue = [this](Date due) { return sources_.formatDue ? sources_.formatDue(due) : due.toDateTime().toString(Qt::ISODate); };
    QList<AssistantKnowledgeRecord> seeds;
    const auto add = [&](AssistantKnowledgeSourceType type, const QString& title, const QString& snippet, Date timestamp, const QString& ref,
                         double base) {
        const QString shortSnippet = cut(snippet, kSnippetCharacters);
        seeds.append(AssistantKnowledgeRecord::make(type, title, shortSnippet, timestamp, seedScore(base, title, shortSnippet, terms, timestamp, at),
                                                    ref));
    };
    using Type = AssistantKnowledgeSourceType;

    for (const HistoryEntry& entry : firstOf(sources_.history, 20))
        add(Type::dictation, QStringLiteral("Dictation"), entry.text, entry.timestamp, reference(QStringLiteral("dictation:"), entry.id), 0);

    for (const NoteEntry& note : firstOf(sources_.notes, 20)) {
        const QString category = note.categoryName();
        const QString noteId = note.id.toString(QUuid::WithoutBraces).toUpper();
        add(Type::note, category, note.text, note.createdAt, QStringLiteral("note:") + noteId, noteReminderIntent ? 2.4 : 0);
        for (const NoteTaskItem& task : note.tasks.mid(0, 3)) {
            QString line = task.text + QStringLiteral(" • ") + (task.isDone ? QStringLiteral("done") : QStringLiteral("open"));
            if (task.dueAt)
                line += QStringLiteral(" • due ") + formatDue(*task.dueAt);
            add(Type::note, QStringLiteral("Task • ") + category, line, note.createdAt,
                reference(QStringLiteral("note-task:") + noteId + QLatin1Char(':'), task.id), noteReminderIntent ? 3.1 : 0.6);
        }
        for (const NoteTaskItem& suggestion : note.suggestedTasks.mid(0, 2))
            add(Type::note, QStringLiteral("Suggested task • ") + category, suggestion.text + QStringLiteral(" • suggested"), note.createdAt,
                reference(QStringLiteral("note-suggested-task:") + noteId + QLatin1Char(':'), suggestion.id), noteReminderIntent ? 2.4 : 0.3);
    }

    for (const ReminderEntry& reminder : firstOf(sources_.reminders, 20))
        add(Type::reminder, QStringLiteral("Reminder"),
            reminder.text + QStringLiteral(" • due ") + formatDue(reminder.dueAt) + QStringLiteral(" • ")
                + (reminder.isDone ? QStringLiteral("done") : QStringLiteral("open")),
            reminder.createdAt, reference(QStringLiteral("reminder:"), reminder.id), noteReminderIntent ? 2.8 : 0.4);

    for (const MeetingSession& meeting : firstOf(sources_.meetings, 10)) {
        const QString text = meeting.summary && !meeting.summary->isEmpty() ? *meeting.summary : meeting.transcript;
        add(Type::meeting, QStringLiteral("Meeting"), text, meeting.timestamp, reference(QStringLiteral("meeting:"), meeting.id), 0);
    }

    for (const WorkTimerSession& period : firstOf(sources_.workPeriods, 15)) {
        const QString line = period.taskName + QStringLiteral(" • ") + period.projectName.value_or(QString()) + QStringLiteral(" • ")
                             + QString::number(qint64(period.elapsedSeconds / 60)) + QLatin1Char('m');
        const QString title = period.categoryName.value_or(QString());
        seeds.append(AssistantKnowledgeRecord::make(Type::workTimer, title, line, period.endedAt,
                                                    seedScore(0, title, line, terms, period.endedAt, at),
                                                    reference(QStringLiteral("worktimer:"), period.id)));
    }

    for (const ResearchAnswer& entry : firstOf(sources_.research, 12)) {
        const QString line = QStringLiteral("Q: ") + entry.question + QStringLiteral(" | A: ") + cut(entry.answer, 180);
        seeds.append(AssistantKnowledgeRecord::make(Type::research, QStringLiteral("AI research"), line, entry.timestamp,
                                                    seedScore(0, QStringLiteral("AI research"), line, terms, entry.timestamp, at),
                                                    reference(QStringLiteral("research:"), entry.id)));
    }

    if (statusContextIntent || !terms.isEmpty()) {
        for (const AssistantMemoryEvent& event : firstOf(sources_.events, 30)) {
            if (event.source == QLatin1String("assistant_heartbeat") && !statusContextIntent)
                continue;
            add(Type::assistantEvent, event.title, event.body, event.createdAt, reference(QStringLiteral("event:"), event.id), 0);
        }
    }

    if (sources_.connectorItems)
        seeds.append(sources_.connectorItems(20));
    return seeds;
}

QList<AssistantKnowledgeRecord> AssistantKnowledgeRetrieval::mergeCandidateSets(const QList<AssistantKnowledgeRecord>& primary,
                                                                                const QList<AssistantKnowledgeRecord>& indexedMatches)
{
    QList<AssistantKnowledgeRecord> merged;
    QHash<QString, qsizetype> position;
    for (const QList<AssistantKnowledgeRecord>* set : {&primary, &indexedMatches}) {
        for (const AssistantKnowledgeRecord& record : *set) {
            const auto held = position.constFind(record.sourceRef);
            if (held == position.constEnd()) {
                position.insert(record.sourceRef, merged.size());
                merged.append(record);
                continue;
            }
            AssistantKnowledgeRecord& kept = merged[*held];
            if (rankScore(kept) < rankScore(record) || record.timestamp.secondsSinceReferenceDate() > kept.timestamp.secondsSinceReferenceDate())
                kept = record;
        }
    }
    return merged;
}

QList<AssistantKnowledgeRecord> AssistantKnowledgeRetrieval::finalizeRankedCandidates(const QList<AssistantKnowledgeRecord>& collected,
                                                                                      const QList<AssistantKnowledgeRecord>& indexedMatches,
                                                                                      bool statusContextIntent, int limit)
{
    QList<AssistantKnowledgeRecord> merged = mergeCandidateSets(collected, indexedMatches);
    if (!statusContextIntent)
        merged.removeIf([](const AssistantKnowledgeRecord& record) { return record.sourceType == AssistantKnowledgeSourceType::assistantEvent; });
    std::stable_sort(merged.begin(), merged.end(), [](const AssistantKnowledgeRecord& a, const AssistantKnowledgeRecord& b) {
        const double ra = rankScore(a);
        const double rb = rankScore(b);
        if (ra != rb)
            return ra > rb;
        return a.timestamp.secondsSinceReferenceDate() > b.timestamp.secondsSinceReferenceDate();
    });
    return merged.mid(0, std::max(0, limit));
}

void AssistantKnowledgeRetrieval::seedIndex(const QString& query, const AccountDataLease& lease) const
{
    const QString lower = query.toLower();
    if (AssistantQuestionClassifiers::isSmallTalkQuery(lower) || !scope_.isCurrent(lease) || !lease.accountID)
        return;
    index_.upsert(collectSeedCandidates(searchTerms(query), AssistantQuestionClassifiers::queryLikelyNotesOrReminders(lower),
                                        AssistantQuestionClassifiers::queryRequestsStatusContext(lower)),
                  lease);
}

QList<AssistantKnowledgeRecord> AssistantKnowledgeRetrieval::rankedCandidates(const QString& query, int limit, const AccountDataLease& lease) const
{
    const QString lower = query.toLower();
    if (AssistantQuestionClassifiers::isSmallTalkQuery(lower) || !scope_.isCurrent(lease))
        return {};
    const bool status = AssistantQuestionClassifiers::queryRequestsStatusContext(lower);
    const QList<AssistantKnowledgeRecord> seeds =
        collectSeedCandidates(searchTerms(query), AssistantQuestionClassifiers::queryLikelyNotesOrReminders(lower), status);
    index_.upsert(seeds, lease);
    if (!scope_.isCurrent(lease))
        return {};
    if (sources_.gone)
        index_.removeRecords(sources_.gone, lease);
    const QList<AssistantKnowledgeRecord> matches = index_.search(query, std::max(2 * limit, 16), lease);
    if (!scope_.isCurrent(lease))
        return {};
    return finalizeRankedCandidates(seeds, matches, status, limit);
}

QString AssistantKnowledgeRetrieval::summarizeCoverageGroups(const QList<AssistantKnowledgeRecord>& records)
{
    QList<std::pair<QString, qsizetype>> groups;
    for (const AssistantKnowledgeRecord& record : records) {
        const QString label = record.sourceLabel();
        auto found = std::find_if(groups.begin(), groups.end(), [&label](const auto& group) { return group.first == label; });
        if (found == groups.end())
            groups.append({label, 1});
        else
            ++found->second;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(groups.begin(), groups.end(), [&collator](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return collator.compare(a.first, b.first) < 0;
    });
    QStringList parts;
    for (const auto& [label, count] : groups)
        parts.append(label + QLatin1Char(' ') + QString::number(count));
    return parts.join(QStringLiteral(", "));
}

QStringList AssistantKnowledgeRetrieval::buildCoverageLines(const QList<AssistantKnowledgeRecord>& records,
                                                            const QList<AssistantIndexedSourceSnapshot>& indexedSources)
{
    QList<AssistantKnowledgeRecord> local;
    QList<AssistantKnowledgeRecord> connector;
    for (const AssistantKnowledgeRecord& record : records)
        (record.sourceDomain == AssistantKnowledgeDomain::local ? local : connector).append(record);
    QStringList lines;
    if (const QString summary = summarizeCoverageGroups(local); !summary.isEmpty())
        lines.append(QStringLiteral("- local_matches: ") + summary);
    if (const QString summary = summarizeCoverageGroups(connector); !summary.isEmpty())
        lines.append(QStringLiteral("- connector_matches: ") + summary);
    if (!indexedSources.isEmpty()) {
        QStringList labels;
        for (const AssistantIndexedSourceSnapshot& source : indexedSources)
            labels.append(source.summaryLabel());
        lines.append(QStringLiteral("- indexed_sources: ") + labels.join(QStringLiteral(", ")));
    }
    return lines;
}

QString AssistantKnowledgeRetrieval::buildContextDigest(const QString& query, const QList<AssistantKnowledgeRecord>& records,
                                                        const QStringList& coverageLines, const QString& compactedSummary,
                                                        const std::function<QString(int)>& worklogTail)
{
    QStringList lines;
    if (!compactedSummary.isEmpty())
        lines << QStringLiteral("[Compacted Memory]") << compactedSummary << QString();
    if (!coverageLines.isEmpty())
        lines << QStringLiteral("[Source Coverage]") << coverageLines << QString();
    lines << QStringLiteral("[Relevant Memory]");
    for (const AssistantKnowledgeRecord& record : records)
        lines << QStringLiteral("- ") + record.sourceLabel() + QStringLiteral(": ") + record.title + QStringLiteral(" :: ") + record.snippet;
    if (records.isEmpty())
        lines << QStringLiteral("- none");
    const QString lower = query.toLower();
    if (lower.contains(QLatin1String("worklog")) || lower.contains(QLatin1String("log")) || lower.contains(QLatin1String("today")))
        lines << QString() << QStringLiteral("[Worklog Tail]") << (worklogTail ? worklogTail(30) : QString());
    return lines.join(QLatin1Char('\n'));
}

QString AssistantKnowledgeRetrieval::worklogTail(const QList<WorkTimerSession>& periods, int maxLines, const std::function<QString(Date)>& formatDate)
{
    QList<WorkTimerSession> ordered = periods;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const WorkTimerSession& a, const WorkTimerSession& b) { return a.startedAt < b.startedAt; });
    QStringList lines;
    for (const WorkTimerSession& period : ordered) {
        const qint64 minutes = qint64(std::max(0.0, period.elapsedSeconds) / 60);
        const QString duration = minutes >= 60 ? QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60) : QStringLiteral("%1m").arg(minutes);
        QStringList placement;
        for (const std::optional<QString>& part : {period.projectName, period.categoryName}) {
            if (part && !part->trimmed().isEmpty())
                placement.append(part->trimmed());
        }
        QStringList fields{formatDate ? formatDate(period.startedAt) : period.startedAt.toDateTime().toString(Qt::ISODate)};
        fields.append(period.taskName.trimmed().isEmpty() ? QStringLiteral("Untitled task") : period.taskName.simplified());
        if (!placement.isEmpty())
            fields.append(placement.join(QStringLiteral(" / ")));
        fields.append(duration);
        lines.append(QStringLiteral("- ") + fields.join(QStringLiteral(" · ")));
    }
    return lines.mid(std::max<qsizetype>(0, lines.size() - std::max(0, maxLines))).join(QLatin1Char('\n'));
}

}  // namespace ploxen
