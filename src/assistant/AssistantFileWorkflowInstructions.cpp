#include "assistant/AssistantFileWorkflowInstructions.h"

#include "agent/AgentDisplayResult.h"
#include "assistant/AssistantMemoryStore.h"
#include "platform/RawValues.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <variant>

namespace ploxen::AssistantFileWorkflowInstructions {

namespace {

using Kind = AssistantAgentStructuredNextActionKind;
using Style = AssistantAgentStructuredNextActionStyle;

struct InstructionEntry {
    QString name;
    QString path;
    std::optional<QString> destinationPath;
};

struct InstructionContext {
    AssistantActionProposal card;
    std::optional<QString> targetRootPath;
    QList<InstructionEntry> entries;
    bool copies = false;  // else the files move
    QStringList destinationPreviews;
};

AssistantAgentStructuredNextActionPayload nextAction(const char* id, const char* label, Kind kind, Style style, const char* followUp,
                                                      const QMap<QString, QString>& payload)
{
    AssistantAgentStructuredNextActionPayload action;
    action.id = QString::fromLatin1(id);
    action.label = QString::fromLatin1(label);
    action.kind = kind;
    action.style = style;
    action.followUpText = QString::fromLatin1(followUp);
    action.payload = payload;
    return action;
}

std::optional<AssistantAgentRenderPayload> sourcePayload(const AssistantMemoryStore& store, const AssistantActionProposal& card)
{
    if (!card.sourceMessageID)
        return std::nullopt;
    for (const AssistantChatMessage& message : store.messages()) {
        if (message.id == *card.sourceMessageID)
            return message.agentPayload;
    }
    return std::nullopt;
}

QString joinedPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QList<InstructionEntry> instructionEntries(const std::optional<AssistantAgentRenderPayload>& payload,
                                           const std::optional<QString>& targetRootPath)
{
    QList<InstructionEntry> entries;
    if (!payload)
        return entries;
    QMap<QString, QString> planned;
    if (payload->filePlan) {
        for (const auto& destination : payload->filePlan->destinations) {
            if (!planned.contains(destination.title))
                planned.insert(destination.title, destination.destinationPath);
        }
    }
    QSet<QString> seen;
    for (const AssistantAgentFileGroupPayload& group : payload->fileGroups) {
        std::optional<QString> folder;
        if (targetRootPath) {
            if (const auto safe = AgentResultParser::safeFolderName(group.title))
                folder = joinedPath(*targetRootPath, *safe);
        }
        if (planned.contains(group.title))
            folder = planned.value(group.title);
        for (const AssistantAgentFileEntryPayload& item : group.items) {
            if (item.kind != AssistantAgentFileEntryKind::file || seen.contains(item.path))
                continue;
            seen.insert(item.path);
            entries.append({item.name, item.path, folder});
        }
    }
    if (!entries.isEmpty())
        return entries;
    for (const AssistantAgentFileResultPayload& result : payload->fileResults) {
        if (result.kind != AssistantAgentFileEntryKind::file || seen.contains(result.path))
            continue;
        seen.insert(result.path);
        entries.append({result.name, result.path, targetRootPath});
    }
    return entries;
}

bool asksToCopy(const QStringList& texts)
{
    QString normalized;
    for (const QChar c : texts.join(QLatin1Char(' ')).toLower()) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                          || QStringLiteral("äöüß").contains(c);
        normalized += kept ? c : QLatin1Char(' ');
    }
    normalized = normalized.simplified();
    for (const char* word : {"copy", "copies", "copied", "duplicate", "duplicates", "kopier", "kopiere", "kopieren"}) {
        if (normalized.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

std::optional<InstructionContext> instructionContext(const AssistantMemoryStore& store, const AssistantActionProposal& card)
{
    const std::optional<AssistantAgentRenderPayload> payload = sourcePayload(store, card);
    InstructionContext context{card, std::nullopt, {}, false, {}};
    if (card.fileOperation && card.fileOperation->targetRootPath)
        context.targetRootPath = card.fileOperation->targetRootPath;
    else if (payload && payload->filePlan)
        context.targetRootPath = payload->filePlan->targetRootPath;
    else if (payload && payload->fileExecutionReceipt)
        context.targetRootPath = payload->fileExecutionReceipt->targetRootPath;
    context.entries = instructionEntries(payload, context.targetRootPath);
    QStringList texts{card.title, card.details};
    if (card.payload.contains(QStringLiteral("query")))
        texts.append(card.payload.value(QStringLiteral("query")));
    if (payload)
        texts << payload->query << payload->markdown;
    context.copies = asksToCopy(texts);
    if (payload && payload->filePlan) {
        for (const auto& destination : payload->filePlan->destinations.mid(0, 4))
            context.destinationPreviews.append(destination.title + QStringLiteral(" -> ") + destination.destinationPath);
    }
    if (!context.targetRootPath && context.entries.isEmpty())
        return std::nullopt;
    return context;
}

// The folder a path lies in.
QString parentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

void openFolders(const InstructionContext& context, const Desktop& desktop)
{
    if (!desktop.openFolder)
        return;
    QStringList folders;
    if (context.targetRootPath)
        folders.append(*context.targetRootPath);
    QStringList parents;
    for (const InstructionEntry& entry : context.entries) {
        const QString parent = parentFolder(entry.path);
        if (!parent.isEmpty() && !parents.contains(parent))
            parents.append(parent);
    }
    std::sort(parents.begin(), parents.end());
    folders += parents.mid(0, 2);
    // Only a folder opens: a file named here would go to whatever application opens its type.
    for (const QString& folder : folders) {
        if (desktop.isFolder && desktop.isFolder(folder))
            desktop.openFolder(folder);
    }
}

QString shellQuoted(const QString& value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// Posts the text as written, records the follow-up and hands the text back.
QString post(AssistantMemoryStore& store, const AssistantActionProposal& card, const QString& title, const QString& text, bool withEvent)
{
    AssistantReply reply;
    reply.content = text;
    reply.routingMode = AssistantConversationRoutingMode::explicitAction;
    reply.verbatim = true;
    store.appendAssistantMessage(reply);
    if (withEvent) {
        store.recordEvent(QStringLiteral("assistant_action_follow_up"), title, text.trimmed(),
                          {{QStringLiteral("proposalId"), card.id.toString(QUuid::WithoutBraces).toUpper()},
                           {QStringLiteral("type"), rawValueOf(card.type)}});
    }
    return text;
}

struct Variant {
    Kind kind;
    QString notOffered;
    QString noContext;
};

// The common start: the card, if it is still waiting and offers this road, and what it is about.
std::variant<QString, InstructionContext> startOf(AssistantMemoryStore& store, const QUuid& cardId, const Variant& variant)
{
    store.setPendingClarificationRequest(std::nullopt);
    const std::optional<AssistantActionProposal> card = store.actionProposal(cardId);
    if (!card)
        return QStringLiteral("Action not found.");
    if (card->status != AssistantActionStatus::pending)
        return QStringLiteral("This action is already processed.");
    if (!supportsNextAction(*card, variant.kind))
        return post(store, *card, QString(), variant.notOffered, false);
    std::optional<InstructionContext> context = instructionContext(store, *card);
    if (!context)
        return post(store, *card, QString(), variant.noContext, false);
    return std::move(*context);
}

}  // namespace

QMap<QString, QString> inferredActionPayload(const QString& query, const AssistantFileOperationContext& fileOperation)
{
    QMap<QString, QString> payload{{QStringLiteral("query"), query}};
    if (fileOperation.targetRootPath && !fileOperation.targetRootPath->isEmpty())
        payload.insert(QStringLiteral("targetRootPath"), *fileOperation.targetRootPath);
    if (fileOperation.organizationStrategy)
        payload.insert(QStringLiteral("strategy"), rawValueOf(*fileOperation.organizationStrategy));
    if (fileOperation.requestedSort)
        payload.insert(QStringLiteral("requestedSort"), rawValueOf(*fileOperation.requestedSort));
    return payload;
}

QList<AssistantAgentStructuredNextActionPayload> defaultNextActions(const QString& query, const AssistantFileOperationContext& fileOperation)
{
    const QMap<QString, QString> payload = inferredActionPayload(query, fileOperation);
    const bool inspects = fileOperation.mode == AssistantFileOperationMode::inspect;
    QList<AssistantAgentStructuredNextActionPayload> actions;
    if (!inspects)
        actions.append(nextAction("automatic", "Do It Automatically", Kind::automatic, Style::primary, "Do it automatically.", payload));
    actions.append(nextAction("finder", "Use Files", Kind::finder, inspects ? Style::primary : Style::secondary, "Use Files.", payload));
    actions.append(nextAction("terminal", "Show Terminal Commands", Kind::terminal, Style::secondary, "Show terminal commands.", payload));
    return actions;
}

QList<AssistantAgentStructuredNextActionPayload> resolvedNextActions(const AssistantActionProposal& card)
{
    if (!card.nextActions.isEmpty())
        return card.nextActions;
    if (!card.fileOperation)
        return {};
    const QString query = card.payload.contains(QStringLiteral("query")) ? card.payload.value(QStringLiteral("query")) : card.details;
    return defaultNextActions(query, *card.fileOperation);
}

bool supportsNextAction(const AssistantActionProposal& card, AssistantAgentStructuredNextActionKind kind)
{
    const auto actions = resolvedNextActions(card);
    return actions.isEmpty() || std::any_of(actions.begin(), actions.end(), [kind](const auto& action) { return action.kind == kind; });
}

bool supportsAutomaticConfirmation(const AssistantActionProposal& card)
{
    const auto actions = resolvedNextActions(card);
    return actions.isEmpty() || std::any_of(actions.begin(), actions.end(), [](const auto& action) {
               return action.kind == Kind::automatic || action.kind == Kind::confirm;
           });
}

QString presentFinderInstructions(AssistantMemoryStore& store, const QUuid& cardId, const Desktop& desktop)
{
    auto started = startOf(store, cardId,
                           {Kind::finder, QStringLiteral("This workflow does not have a folder to open in Files right now."),
                            QStringLiteral("I can help with the steps in Files as soon as I have a clearer file list or target folder.")});
    if (const QString* answer = std::get_if<QString>(&started))
        return *answer;
    const InstructionContext& context = std::get<InstructionContext>(started);
    openFolders(context, desktop);
    QStringList lines{QStringLiteral("I opened the relevant folders in Files so you can finish this manually."), QString(),
                      QStringLiteral("In Files, ") + (context.copies ? QStringLiteral("copy") : QStringLiteral("move"))
                          + QStringLiteral(" the visible files into ") + context.targetRootPath.value_or(QStringLiteral("the target folder"))
                          + QLatin1Char('.')};
    if (context.copies)
        lines.append(QStringLiteral("Tip: hold Ctrl while dragging if you want Files to copy instead of move."));
    if (!context.entries.isEmpty()) {
        lines << QString() << QStringLiteral("Visible files:");
        for (const InstructionEntry& entry : context.entries.mid(0, 6)) {
            QString line = QStringLiteral("- ") + entry.name;
            if (entry.destinationPath && !entry.destinationPath->isEmpty())
                line += QStringLiteral(" -> ") + *entry.destinationPath;
            lines.append(line);
        }
    }
    if (!context.destinationPreviews.isEmpty()) {
        lines << QString() << QStringLiteral("Suggested destinations:");
        for (const QString& preview : context.destinationPreviews)
            lines.append(QStringLiteral("- ") + preview);
    }
    if (supportsAutomaticConfirmation(context.card))
        lines << QString() << QStringLiteral("If you want the full batch handled for you, use Do It Automatically.");
    return post(store, context.card, QStringLiteral("Files follow-up"), lines.join(QLatin1Char('\n')), true);
}

QString presentTerminalCommands(AssistantMemoryStore& store, const QUuid& cardId)
{
    auto started = startOf(store, cardId,
                           {Kind::terminal, QStringLiteral("This workflow does not have terminal commands available right now."),
                            QStringLiteral("I can show terminal commands as soon as I have a clearer file list or target folder.")});
    if (const QString* answer = std::get_if<QString>(&started))
        return *answer;
    const InstructionContext& context = std::get<InstructionContext>(started);
    const QList<InstructionEntry> shown = context.entries.mid(0, 8);
    // "--" ends the options: a path that begins with "-" stays a path.
    QStringList commands;
    if (context.card.fileOperation && context.card.fileOperation->mode == AssistantFileOperationMode::inspect) {
        // A look is done again by looking: the folder's listing and the files it showed, where
        // they lie. Moving them into folders named for their kinds would be another job.
        if (context.targetRootPath && !context.targetRootPath->isEmpty())
            commands.append(QStringLiteral("ls -la -- ") + shellQuoted(*context.targetRootPath));
        QStringList paths;
        for (const InstructionEntry& entry : shown)
            paths.append(shellQuoted(entry.path));
        if (!paths.isEmpty())
            commands.append(QStringLiteral("ls -l -- ") + paths.join(QLatin1Char(' ')));
    } else {
        if (context.targetRootPath)
            commands.append(QStringLiteral("mkdir -p -- ") + shellQuoted(*context.targetRootPath));
        QStringList destinations;
        for (const InstructionEntry& entry : shown) {
            if (entry.destinationPath && !entry.destinationPath->isEmpty() && !destinations.contains(*entry.destinationPath))
                destinations.append(*entry.destinationPath);
        }
        std::sort(destinations.begin(), destinations.end());
        for (const QString& destination : destinations)
            commands.append(QStringLiteral("mkdir -p -- ") + shellQuoted(destination));
        for (const InstructionEntry& entry : shown) {
            const std::optional<QString> destination = entry.destinationPath ? entry.destinationPath : context.targetRootPath;
            if (!destination || destination->isEmpty())
                continue;
            commands.append((context.copies ? QStringLiteral("cp -R -- ") : QStringLiteral("mv -- ")) + shellQuoted(entry.path)
                            + QLatin1Char(' ') + shellQuoted(*destination));
        }
    }
    // Nothing to run: no empty code block that reads as if the commands were lost.
    if (commands.isEmpty())
        return post(store, context.card, QString(),
                    QStringLiteral("I can show terminal commands as soon as I have a clearer file list or target folder."), false);
    QStringList lines{context.entries.size() > 8
                          ? QStringLiteral("Here are terminal commands for the visible sample files from this workflow. They cover the "
                                           "previewed files in chat, not the hidden rest of the batch.")
                          : QStringLiteral("Here are terminal commands for the visible files in this workflow."),
                      QString(), QStringLiteral("```bash")};
    lines += commands;
    lines.append(QStringLiteral("```"));
    if (supportsAutomaticConfirmation(context.card))
        lines << QString() << QStringLiteral("If you want the whole workflow handled inside Ploxen, use Do It Automatically.");
    return post(store, context.card, QStringLiteral("Terminal follow-up"), lines.join(QLatin1Char('\n')), true);
}

}  // namespace ploxen::AssistantFileWorkflowInstructions
