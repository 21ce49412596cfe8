#include "assistant/AssistantAgentEnvelopes.h"

#include "assistant/AssistantMemoryStore.h"
#include "assistant/AssistantConversationalReplies.h"
#include "assistant/AssistantResponseSanitizer.h"
#include "platform/Regex.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace ploxen::AssistantAgentEnvelopes {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Lower-cased, diacritics folded away, trimmed.
QString folded(const QString& text)
{
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    }
    return out.trimmed();
}

}  // namespace

QString fileOperationContextBlock(const std::optional<AssistantFileOperationContext>& fileOperation)
{
    if (!fileOperation)
        return QStringLiteral("FILE OPERATION CONTEXT\nnone");
    QStringList lines{QStringLiteral("FILE OPERATION CONTEXT"),
                      QStringLiteral("Mode: ") + rawValueOf(fileOperation->mode),
                      QStringLiteral("Target root path: ") + fileOperation->targetRootPath.value_or(QStringLiteral("none")),
                      QStringLiteral("Organization strategy: ")
                          + (fileOperation->organizationStrategy ? rawValueOf(*fileOperation->organizationStrategy) : QStringLiteral("none")),
                      QStringLiteral("Requested sort: ") + (fileOperation->requestedSort ? rawValueOf(*fileOperation->requestedSort) : QStringLiteral("none")),
                      QStringLiteral("Requires confirmation before write: ") + yesNo(fileOperation->requiresConfirmation),
                      QStringLiteral("Mode rules:")};
    switch (fileOperation->mode) {
    case AssistantFileOperationMode::inspect:
        lines << QStringLiteral("- Read-only mode. Inspect, list, summarize, and group the files or folders.")
              << QStringLiteral("- Do not create, move, rename, or delete anything.");
        break;
    case AssistantFileOperationMode::plan:
        lines << QStringLiteral("- Planning mode. Inspect the target folder and propose a clean folder structure.")
              << QStringLiteral("- Do not create, move, rename, or delete anything yet.")
              << QStringLiteral("- The final answer should describe the planned destination groups clearly so the app can ask for confirmation.");
        break;
    case AssistantFileOperationMode::execute:
        lines << QStringLiteral("- Execution mode. Carry out the approved organization plan now.")
              << QStringLiteral("- Allowed actions: create folders and move files.")
              << QStringLiteral("- Never overwrite existing files. If a name conflicts, rename safely with a numbered suffix.")
              << QStringLiteral("- Skip hidden files, app bundles, aliases, symlinks, locked files, and in-use files unless the user explicitly asked for them.")
              << QStringLiteral("- Do not delete anything.");
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

QString fileArtifactContextBlock(const QList<AssistantSessionFileArtifact>& artifacts)
{
    if (artifacts.isEmpty())
        return QStringLiteral("LAST FILE ARTIFACT CONTEXT\nnone");
    QStringList blocks;
    for (qsizetype a = 0; a < std::min<qsizetype>(3, artifacts.size()); ++a) {
        const AssistantSessionFileArtifact& artifact = artifacts[a];
        QStringList lines{QStringLiteral("Artifact ID: ") + uuidText(artifact.id), QStringLiteral("Source query: ") + artifact.sourceQuery,
                          QStringLiteral("Target root path: ") + artifact.targetRootPath.value_or(QStringLiteral("none")), QStringLiteral("Items:")};
        for (qsizetype i = 0; i < std::min<qsizetype>(20, artifact.items.size()); ++i) {
            const AssistantAgentFileResultPayload& item = artifact.items[i];
            lines.append(QStringLiteral("- [") + rawValueOf(item.kind) + QStringLiteral("] ") + item.name + QStringLiteral(" | path: ") + item.path);
        }
        if (artifact.truncatedCount >= 1)
            lines.append(QStringLiteral("- ...") + QString::number(artifact.truncatedCount) + QStringLiteral(" more not shown"));
        if (artifact.items.isEmpty() && artifact.truncatedCount < 1)
            lines.append(QString());
        blocks.append(lines.join(QLatin1Char('\n')));
    }
    return QStringLiteral("LAST FILE ARTIFACT CONTEXT\n") + blocks.join(QStringLiteral("\n\n"));
}

bool shouldIncludePriorFileArtifactContext(const QString& message)
{
    static const Regex pattern(QStringLiteral(
        "\\b(them|those|these|it|that file|that folder|that one|this file|this folder|this one|previous|prior|last result|previous result|"
        "same file|same files|first one|second one|third one|fourth one|fifth one|the first|the second|the third|the fourth|the fifth|"
        "1st|2nd|3rd|4th|5th)\\b"));
    const QString normalized = folded(message);
    return !normalized.isEmpty() && pattern.matches(normalized);
}

bool shouldIncludePriorUndoContext(const QString& message)
{
    static const Regex pattern(QStringLiteral(
        "\\b(undo|undo\\s+(that|it|this|last|previous|the\\s+(move|rename|organize|file action|file operation|change)))\\b"));
    const QString normalized = folded(message);
    if (normalized.isEmpty())
        return false;
    return pattern.matches(normalized) || normalized.contains(QLatin1String("rueckgaengig"))
        || message.toLower().contains(QStringLiteral("rückgängig"));
}

QString conversationEnvelope(const AssistantMemoryStore& store, const QString& userMessage, AssistantConversationRoutingMode routingMode,
                             const std::optional<AssistantFileOperationContext>& fileOperation, int maxTurns, const QString& localOverview)
{
    const AssistantThreadMetadata& thread = store.threadMetadata();
    const QString summary = thread.rollingSummary.trimmed();
    const QString anchor = thread.lastTopicAnchor.value_or(QString()).trimmed();
    QString toolContext = QStringLiteral("none");
    if (const auto& turn = thread.lastToolBackedTurn) {
        toolContext = QStringList{QStringLiteral("Last tool-backed turn:"), QStringLiteral("- Query: ") + turn->query,
                                  QStringLiteral("- Filesystem: ") + yesNo(turn->usedFilesystemTools),
                                  QStringLiteral("- Web/live: ") + yesNo(turn->usedFetchTools)}
                          .join(QLatin1Char('\n'));
    }
    return QStringList{QStringLiteral("THREAD CONTEXT"),
                       QStringLiteral("Thread ID: ") + uuidText(thread.threadID),
                       QStringLiteral("Routing mode: ") + rawValueOf(routingMode),
                       QStringLiteral("Rolling summary:"),
                       summary.isEmpty() ? QStringLiteral("none") : summary,
                       QString(),
                       QStringLiteral("RECENT THREAD"),
                       AssistantConversationalReplies::recentConversationContext(store.messages(), userMessage, maxTurns),
                       QString(),
                       QStringLiteral("LOCAL PLOXEN OVERVIEW"),
                       localOverview,
                       QString(),
                       QStringLiteral("LAST TOPIC ANCHOR"),
                       anchor.isEmpty() ? QStringLiteral("none") : anchor,
                       QString(),
                       QStringLiteral("LAST TOOL CONTEXT"),
                       toolContext,
                       QString(),
                       fileOperationContextBlock(fileOperation),
                       QString(),
                       QStringLiteral("USER MESSAGE"),
                       userMessage.trimmed()}
        .join(QLatin1Char('\n'));
}

QString filesystemEnvelope(const AssistantMemoryStore& store, const QString& userMessage,
                           const std::optional<AssistantFileOperationContext>& fileOperation)
{
    const QString message = userMessage.trimmed();
    const auto& turn = store.threadMetadata().lastToolBackedTurn;
    QList<AssistantSessionFileArtifact> artifacts;
    if (turn && shouldIncludePriorFileArtifactContext(message))
        artifacts = turn->fileArtifacts;
    QString undo = QStringLiteral("LAST UNDO ACTION CONTEXT\nnone");
    if (turn && turn->undoFollowUp && shouldIncludePriorUndoContext(message)) {
        const AssistantUndoFollowUpContext& context = *turn->undoFollowUp;
        undo = QStringList{QStringLiteral("LAST UNDO ACTION CONTEXT"), QStringLiteral("Tool name: undo_file_operation"),
                           QStringLiteral("Query: ") + context.query, QStringLiteral("Confirmed action id: ") + context.confirmedActionId,
                           QStringLiteral("Journal id: ") + context.journalId.value_or(QStringLiteral("none")),
                           QStringLiteral("Journal path: ") + context.journalPath.value_or(QStringLiteral("none"))}
                   .join(QLatin1Char('\n'));
    }
    return QStringList{QStringLiteral("FILE WORKFLOW CONTEXT"),
                       QStringLiteral("- Focus only on the user's local files and folders for this request."),
                       QStringLiteral("- Use tool results as the source of truth."),
                       QStringLiteral("- Keep the answer compact when structured UI results already carry the file list."),
                       QStringLiteral("- If the user says \"them\", \"those files\", or refers to a previous result, use LAST FILE ARTIFACT CONTEXT before running a fresh search."),
                       QStringLiteral("- If the user says \"undo that\", use LAST UNDO ACTION CONTEXT and preview the undo before changing files."),
                       QString(),
                       fileOperationContextBlock(fileOperation),
                       QString(),
                       fileArtifactContextBlock(artifacts),
                       QString(),
                       undo,
                       QString(),
                       QStringLiteral("USER MESSAGE"),
                       message}
        .join(QLatin1Char('\n'));
}

void syncAgentConversationID(AssistantMemoryStore& store, const std::optional<QString>& id)
{
    store.setActiveAgentConversationID(id);
}

void registerExternalConversationContext(AssistantMemoryStore& store, const QString& question, const QString& answer)
{
    QStringList parts;
    for (const QString& part : {question.trimmed(), answer.trimmed()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    const QString joined = parts.join(QLatin1Char(' '));
    if (joined.isEmpty())
        return;
    AssistantThreadMetadata thread = store.threadMetadata();
    if (const auto anchor = AssistantResponseSanitizer::topicAnchorCandidate(joined); anchor && !anchor->isEmpty())
        thread.lastTopicAnchor = anchor;
    thread.activeAgentConversationID.reset();
    store.setThreadMetadata(thread);
}

QString worklogTail(const QString& path, int maxLines)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString content = decoder.decode(file.readAll());
    if (decoder.hasError())
        return {};
    const QStringList lines = content.split(QLatin1Char('\n'));
    return lines.mid(std::max<qsizetype>(0, lines.size() - maxLines)).join(QLatin1Char('\n'));
}

}  // namespace ploxen::AssistantAgentEnvelopes
