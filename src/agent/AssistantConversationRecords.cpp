/*
 * Turns the payload of a finished answer into what later turns need: the list of files it produced
 * and the details for undoing a file operation. Both builders accept a missing payload and then
 * return nothing. `AssistantUndoFollowUpContext::make` keeps the journal path as the runtime gave
 * it; `localJournalPath` later resolves it on disk, so its answer can change as files come and go.
 */
#include "agent/AssistantConversationRecords.h"

#include "agent/AssistantRuntimeConfirmationActionID.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace ploxen {

QList<AssistantSessionFileArtifact> AssistantSessionFileArtifact::artifacts(const std::optional<AssistantAgentRenderPayload>& payload,
                                                                            const QString& query,
                                                                            const std::optional<AssistantFileOperationContext>& fileOperation,
                                                                            const Clock& clock)
{
    if (!payload)
        return {};
    QList<AssistantAgentFileResultPayload> collected;
    QSet<QString> seen;
    const auto collect = [&](const AssistantAgentFileResultPayload& item) {
        // Trimming serves the blank test alone. The path is stored and compared untrimmed and
        // case-sensitively, so "/a/x" and "/a/X" count as two files.
        if (item.path.trimmed().isEmpty())
            return;
        // The set grows only for a new path, so an unchanged size marks a duplicate.
        const qsizetype before = seen.size();
        seen.insert(item.path);
        if (seen.size() != before)
            collected << item;
    };
    // Results go first, so when a path is also in a group, the result's details are the ones kept.
    for (const auto& result : payload->fileResults)
        collect(result);
    for (const auto& group : payload->fileGroups) {
        for (const auto& entry : group.items)
            collect(AssistantAgentFileResultPayload::from(entry));
    }
    if (collected.isEmpty())
        return {};
    AssistantSessionFileArtifact artifact;
    artifact.createdAt = Date::fromDateTime(clock.wallNow());
    artifact.sourceQuery = query;
    artifact.targetRootPath = fileOperation ? fileOperation->targetRootPath : std::nullopt;
    // With 100 unique files, `mid` keeps the first 80 and `truncatedCount` becomes 20; with 60 it
    // keeps all of them and the count is 0.
    artifact.items = collected.mid(0, kMaxItems);
    artifact.truncatedCount = std::max<qint64>(0, collected.size() - artifact.items.size());
    return {artifact};
}

std::optional<AssistantUndoFollowUpContext> AssistantUndoFollowUpContext::make(const std::optional<AssistantAgentRenderPayload>& payload)
{
    if (!payload || !payload->structuredPayload || payload->structuredPayload->workflow != AssistantAgentStructuredWorkflow::file)
        return std::nullopt;
    // An action that lacks a needed part is skipped rather than ending the search, so a later
    // complete one can still be chosen.
    for (const auto& action : payload->structuredPayload->nextActions) {
        const auto entry = [&action](const char* key) { return action.payload.value(QString::fromLatin1(key)).trimmed(); };
        if (entry("toolName").toLower() != QLatin1String("undo_file_operation"))
            continue;
        // The id in the payload wins; the action's own id is tried only when the first is missing
        // or rejected by `sanitized`.
        std::optional<QString> confirmed = AssistantRuntimeConfirmationActionID::sanitized(entry("confirmedActionId"));
        if (!confirmed)
            confirmed = AssistantRuntimeConfirmationActionID::sanitized(action.id);
        if (!confirmed)
            continue;
        const QString query = entry("query");
        if (query.isEmpty())
            continue;
        const QString journalId = entry("journalId");
        const QString journalPath = entry("journalPath");
        // Either journal field is enough. The empty one becomes nullopt below, so a returned
        // context has at least one of the two.
        if (journalId.isEmpty() && journalPath.isEmpty())
            continue;
        return AssistantUndoFollowUpContext{query, *confirmed, journalId.isEmpty() ? std::nullopt : std::optional<QString>(journalId),
                                            journalPath.isEmpty() ? std::nullopt : std::optional<QString>(journalPath)};
    }
    return std::nullopt;
}

std::optional<QString> AssistantUndoFollowUpContext::localJournalPath(const QString& workspaceRoot) const
{
    if (!journalPath)
        return std::nullopt;
    // `canonicalFilePath` resolves links and ".." and returns an empty string for a path that does
    // not exist, hence the empty checks here and below.
    const QString root = QFileInfo(workspaceRoot).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    // A relative journal path is read against the workspace, never the process's own folder.
    const QString journal = QFileInfo(QDir(root), *journalPath).canonicalFilePath();
    if (journal.isEmpty())
        return std::nullopt;
    // The closing slash makes the match stop at a folder boundary: root "/work" must not accept
    // "/work2/j.json". A root of "/" already ends in one, and a second would match nothing. The
    // root itself is refused as a journal too.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!journal.startsWith(prefix))
        return std::nullopt;
    return journal;
}

}  // namespace ploxen
