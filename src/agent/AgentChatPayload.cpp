/*
 * Turns a finished agent run into the payload that gets drawn. chatPayload sorts the display items
 * into lists, searches the steps for a structured payload, and lets that payload and the caller's
 * file operation settle one file context. Files, groups, plan, receipt and text are then derived
 * in that order, the later ones judged by the earlier. Files and groups named by the structured
 * payload outrank those taken from the display items. No state is kept between calls, so the order
 * inside chatPayload is the one to respect.
 */
#include "agent/AgentChatPayload.h"

#include "agent/AgentAnswerMarkdown.h"
#include "agent/AgentFileGroups.h"
#include "agent/AgentFileResults.h"
#include "agent/AgentPendingProposals.h"
#include "agent/AssistantPayloadCoding.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ploxen {

namespace {

const QString kStructuredPayloadTool = QStringLiteral("tuskel_ui_payload");

bool isStructuredPayloadTool(const std::optional<QString>& name)
{
    // The whole name has to match, whatever its case; a step without a name is not a match.
    return name && name->toLower() == kStructuredPayloadTool;
}

std::optional<AssistantAgentStructuredPayload> chatPayloadDecoded(const QByteArray& json)
{
    auto decoded = payload::decodeText<AssistantAgentStructuredPayload>(json);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded).value();
}

// The file context a file workflow's payload sets: its mode, and the folder and strategy of its
// primary next action, receipt or first folder result, else the caller's.
std::optional<AssistantFileOperationContext> chatPayloadFileContext(const AssistantAgentStructuredPayload& structured,
                                                                   const std::optional<AssistantFileOperationContext>& caller)
{
    using Mode = AssistantAgentStructuredExecutionMode;
    // Filled by every branch that does not return, which is what lets *mode be read further down
    // without a check. A new execution mode needs a branch here that sets it or returns.
    std::optional<AssistantFileOperationMode> mode;
    switch (structured.executionMode) {
    case Mode::inspect: mode = AssistantFileOperationMode::inspect; break;
    case Mode::plan: mode = AssistantFileOperationMode::plan; break;
    case Mode::confirm:
    case Mode::execute:
    case Mode::receipt: mode = AssistantFileOperationMode::execute; break;
    case Mode::draft:
        // A draft does not say which operation is meant, so it borrows the caller's mode; with no
        // caller there is no context at all, and chatPayload goes on without one.
        if (!caller)
            return std::nullopt;
        mode = caller->mode;
        break;
    }

    QMap<QString, QString> primary;
    for (const AssistantAgentStructuredNextActionPayload& action : structured.nextActions) {
        if (action.style == AssistantAgentStructuredNextActionStyle::primary || action.isRuntimeConfirmationAction()) {
            primary = action.payload;
            break;
        }
    }
    // Also reached when the chosen action carried an empty payload: the first action's payload
    // then stands in, and if that is empty too, the lookups below find nothing.
    if (primary.isEmpty() && !structured.nextActions.isEmpty())
        primary = structured.nextActions.constFirst().payload;
    const auto fromPayload = [&primary](const char* key) -> std::optional<QString> {
        const auto found = primary.constFind(QLatin1String(key));
        return found == primary.cend() ? std::nullopt : std::optional<QString>(*found);
    };
    std::optional<QString> firstFolder;
    for (const AssistantAgentStructuredPrimaryResultPayload& result : structured.primaryResults) {
        if (result.kind == AssistantAgentStructuredPrimaryResultKind::folder) {
            firstFolder = result.path;
            break;
        }
    }
    const std::optional<QString> receiptRoot = structured.executionReceipt ? structured.executionReceipt->targetRootPath : std::nullopt;
    const std::optional<QString> callerRoot = caller ? caller->targetRootPath : std::nullopt;
    // A batch move has two folders, and the context stands for the one the files come from. With
    // sourceRootPath /home/u/Downloads and targetRootPath /home/u/Sorted, batch_move_files gives
    // Downloads and another tool name gives Sorted. The caller's folder also moves up from last
    // place to second, ahead of the target.
    const bool movesFromSource = fromPayload("toolName").value_or(QString()).toLower() == QLatin1String("batch_move_files");
    const QList<std::optional<QString>> sources =
        movesFromSource ? QList<std::optional<QString>>{fromPayload("sourceRootPath"), callerRoot, fromPayload("targetRootPath"), receiptRoot, firstFolder}
                        : QList<std::optional<QString>>{fromPayload("targetRootPath"), receiptRoot, firstFolder, callerRoot};
    AssistantFileOperationContext context;
    context.mode = *mode;
    for (const std::optional<QString>& source : sources)
        if (source) {
            context.targetRootPath = source;
            break;
        }
    // A strategy text that matches no known raw value is passed over rather than ending the
    // choice, so the receipt's strategy and then the caller's still get their turn.
    if (const auto strategy = fromPayload("strategy"); strategy && caseOfRawValue<AssistantFileOrganizationStrategy>(*strategy))
        context.organizationStrategy = caseOfRawValue<AssistantFileOrganizationStrategy>(*strategy);
    else if (structured.executionReceipt && structured.executionReceipt->strategy)
        context.organizationStrategy = structured.executionReceipt->strategy;
    else if (caller)
        context.organizationStrategy = caller->organizationStrategy;
    // The payload has no say in sorting or confirmation: the caller's settings carry over
    // unchanged. Without a caller, whatever is not a plain look asks for confirmation, so plan and
    // execute give true and inspect gives false.
    if (caller) {
        context.requestedSort = caller->requestedSort;
        context.requiresConfirmation = caller->requiresConfirmation;
    } else {
        context.requiresConfirmation = context.mode != AssistantFileOperationMode::inspect;
    }
    return context;
}

AssistantAgentFileExecutionReceiptPayload chatPayloadReceipt(const AssistantAgentStructuredExecutionReceiptPayload& declared)
{
    AssistantAgentFileExecutionReceiptPayload receipt;
    receipt.targetRootPath = declared.targetRootPath.value_or(QStringLiteral("selected folder"));
    receipt.strategy = declared.strategy;
    // A missing count becomes 0, which chatPayload reads as nothing moved when it decides whether
    // a run that only proposed changes keeps its receipt.
    receipt.movedCount = declared.movedCount.value_or(0);
    receipt.createdFolders = declared.createdFolders;
    receipt.renamedItems = declared.renamedItems;
    receipt.skippedItems = declared.skippedItems;
    receipt.needsAttention = declared.needsAttention;
    return receipt;
}

}  // namespace

// Walks the value depth first and stops at the first match, without checking that the match
// decodes. Strings, numbers, booleans and null end a branch, so JSON packed inside a string is not
// opened.
std::optional<QJsonObject> AgentResultParser::structuredPayloadCandidate(const QJsonValue& value)
{
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            if (auto found = structuredPayloadCandidate(element))
                return found;
        return std::nullopt;
    }
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // Tested before going deeper, so an object that qualifies is returned whole even if one of its
    // members qualifies too. Only the presence of the two keys counts, not their values.
    if (object.contains(QLatin1String("workflow")) && object.contains(QLatin1String("executionMode")))
        return object;
    // These wrappers go before the sweep over all members, which runs in key order. If both
    // "extra" and "result" hold a match, "result" is taken although "extra" sorts first.
    for (const char* wrapper : {"payload", "result", "content", "output", "value"})
        if (object.contains(QLatin1String(wrapper)))
            if (auto found = structuredPayloadCandidate(object.value(QLatin1String(wrapper))))
                return found;
    for (auto member = object.constBegin(); member != object.constEnd(); ++member)
        if (auto found = structuredPayloadCandidate(member.value()))
            return found;
    return std::nullopt;
}

std::optional<AssistantAgentStructuredPayload> AgentResultParser::decodeStructuredPayload(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const QByteArray bytes = text->toUtf8();
    // The text may be the payload itself; only when that fails is it parsed as plain JSON and
    // searched for a payload wrapped in something else.
    if (auto direct = chatPayloadDecoded(bytes))
        return direct;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    const QJsonValue top = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const std::optional<QJsonObject> candidate = structuredPayloadCandidate(top);
    if (!candidate)
        return std::nullopt;
    // The decoder takes bytes, so the object found is written out again. It gets one chance: if it
    // does not decode, no further object in the text is searched for.
    return chatPayloadDecoded(QJsonDocument(*candidate).toJson(QJsonDocument::Compact));
}

std::optional<AssistantAgentStructuredPayload> AgentResultParser::structuredPayload(const QList<AgentStep>& steps)
{
    QList<std::optional<QString>> candidates;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const AgentStep& step = steps.at(i);
        if (step.kind != AgentStepKind::toolResult || !step.toolResultContent)
            continue;
        // A result step may lack the tool's name, so a call to the UI tool directly before it
        // identifies it as well. The i > 0 test keeps the first step from reading before the list.
        const bool afterCall = i > 0 && steps.at(i - 1).kind == AgentStepKind::toolCall && isStructuredPayloadTool(steps.at(i - 1).toolName);
        if (isStructuredPayloadTool(step.toolName) || afterCall)
            candidates.append(step.toolResultContent);
    }
    // Walked from the end so that the latest payload wins. With three results of which the last
    // does not decode, the second is tried next, and the first only if that fails too.
    for (auto candidate = candidates.crbegin(); candidate != candidates.crend(); ++candidate)
        if (auto decoded = decodeStructuredPayload(*candidate))
            return decoded;
    return std::nullopt;
}

AssistantAgentRenderPayload AgentResultParser::chatPayload(const AgentDisplayResult& result,
                                                           const std::optional<AssistantFileOperationContext>& fileOperation)
{
    using Kind = AgentResultItem::Kind;
    QStringList markdownParts;
    QList<AssistantAgentFileResultPayload> itemFiles;
    QList<AssistantAgentToolTracePayload> traces;
    QList<AssistantAgentActionConfirmationPayload> confirmations;
    QList<AssistantAgentErrorPayload> errors;
    for (const AgentResultItem& item : result.items) {
        switch (item.kind) {
        case Kind::markdown:
            if (!item.text.trimmed().isEmpty())
                markdownParts.append(item.text);
            break;
        case Kind::fileResult: {
            AssistantAgentFileResultPayload file;
            file.id = item.id;
            file.name = item.name;
            file.path = item.path;
            // isDir asks the file system, and a path that does not exist answers false, so a
            // vanished folder is shown as a file.
            file.kind = QFileInfo(item.path).isDir() ? AssistantAgentFileEntryKind::folder : AssistantAgentFileEntryKind::file;
            file.size = item.size;
            if (item.modified)
                file.modified = Date::fromDateTime(*item.modified);
            itemFiles.append(file);
            break;
        }
        case Kind::toolTrace: traces.append({item.id, item.toolName, item.friendlyName, item.args, item.result, item.isError}); break;
        case Kind::actionConfirmation: confirmations.append({item.id, item.friendlyName, item.detail, item.undoAvailable}); break;
        case Kind::error: errors.append({item.id, item.text, item.canRetry}); break;
        }
    }

    const std::optional<AssistantAgentStructuredPayload> structured = structuredPayload(result.steps);
    // Implies that structured is set, which is what makes the later dereferences behind
    // fileWorkflow valid.
    const bool fileWorkflow = structured && structured->workflow == AssistantAgentStructuredWorkflow::file;
    const std::optional<AssistantFileOperationContext> context = fileWorkflow ? chatPayloadFileContext(*structured, fileOperation) : fileOperation;

    // The two sources are not merged: the items' files are used only when the structured payload
    // yields none, so a file listed by both does not appear twice.
    QList<AssistantAgentFileResultPayload> candidates = structured ? structuredFileResults(*structured) : QList<AssistantAgentFileResultPayload>{};
    if (candidates.isEmpty())
        candidates = itemFiles;
    // A proposed write names the files it would change wherever they are; the scope of a look does
    // not hide them.
    const bool proposesWrite = !AgentPendingProposals::issuedConfirmationIds(result.steps).isEmpty();
    const QList<AssistantAgentFileResultPayload> files = proposesWrite ? candidates : filterFileResults(candidates, context);
    // Read off the counts: 5 candidates of which 3 pass the filter gives true. With a proposed
    // write both lists are the same and this is false.
    const bool hidden = files.size() != candidates.size();

    QList<AssistantAgentFileGroupPayload> groups = structured ? structuredFileGroups(*structured) : QList<AssistantAgentFileGroupPayload>{};
    if (groups.isEmpty() && !files.isEmpty())
        groups = buildFileGroups(files, context);
    if (!proposesWrite)
        groups = filterFileGroups(groups, context);
    // A tidy whose moves wait for the user's click plans what the card moves: the groups of the
    // folder it looked at are not what confirming it does.
    const std::optional<AssistantAgentFilePlanPayload> plan =
        proposesWrite && !fileWorkflow ? buildProposedFilePlan(result.steps, context) : buildFilePlan(groups, context);
    std::optional<AssistantAgentFileExecutionReceiptPayload> receipt;
    // A receipt the agent declared outranks one worked out from the steps, but only in a file
    // workflow.
    if (fileWorkflow && structured->executionReceipt)
        receipt = chatPayloadReceipt(*structured->executionReceipt);
    else
        receipt = buildExecutionReceipt(result.steps, context);
    // A run that only proposed its changes has done nothing yet: no receipt until the user's click
    // has them carried out.
    if (receipt && proposesWrite && receipt->movedCount == 0 && !receipt->renamedCount && receipt->createdFolders.isEmpty()
        && receipt->renamedItems.isEmpty())
        receipt.reset();

    // Taken after the receipt may have been dropped, so a run that only proposed changes does not
    // count as having one.
    const bool hasStructuredFileContext = !files.isEmpty() || !groups.isEmpty() || plan || receipt;
    const bool hasOperationalTrace = !traces.isEmpty() || !confirmations.isEmpty() || !result.steps.isEmpty();
    const AgentSeparatedMarkdown separated = separatedMarkdownContent(sanitizedMarkdownParts(markdownParts, files), context,
                                                                      hasStructuredFileContext, hasOperationalTrace);
    QString markdown = separated.markdown;
    if (structured) {
        const bool includeOptions = !fileWorkflow && structured->nextActions.isEmpty();
        // A payload that yields no text, or only blanks, leaves the cleaned answer in place rather
        // than emptying it.
        if (const std::optional<QString> text = markdownFromStructuredPayload(*structured, includeOptions); text && !text->trimmed().isEmpty())
            markdown = *text;
    }
    const std::optional<QStringList> pathOnly = pathOnlyFindFileResultPaths(result.steps, result.rawMarkdown);
    // An answer the agent gave from what it read in the files ("which of my files mentions the
    // crane") is the answer asked for: a count of the files it looked at would hide it.
    const bool answeredFromContents = !plan && !receipt && errors.isEmpty() && !markdown.trimmed().isEmpty()
                                      && std::any_of(result.steps.cbegin(), result.steps.cend(), [](const AgentStep& step) {
                                             const QString name = step.toolName.value_or(QString()).toLower();
                                             // A result without an error flag counts as a success.
                                             // Names are matched by substring, so a prefixed name
                                             // such as fs_read_file counts; read_text_file needs
                                             // its own test because it does not contain read_file.
                                             return step.kind == AgentStepKind::toolResult && !step.toolResultIsError.value_or(false)
                                                    && (name.contains(QLatin1String("read_file")) || name.contains(QLatin1String("read-file"))
                                                        || name.contains(QLatin1String("read_text_file")));
                                         });
    // Three cases in rank order: a bare list of paths replaces the text, an answer drawn from file
    // contents is left as it is, and the rest goes through compacting.
    if (pathOnly && !pathOnly->isEmpty())
        markdown = pathOnly->join(QLatin1Char('\n'));
    else if (!answeredFromContents)
        markdown = compactMarkdownIfNeeded(markdown, context, files, groups, plan, receipt, !errors.isEmpty());
    // Comes last so that it overrides whatever text was chosen above. It needs an empty result: if
    // 2 of 5 files passed the filter, those are shown and the text stays.
    if (hidden && files.isEmpty() && groups.isEmpty() && context && context->mode == AssistantFileOperationMode::inspect)
        markdown = QStringLiteral("I checked %1, but the agent returned results from a different folder. I hid them instead of showing a wrong answer.")
                       .arg(humanFolderLabel(context->targetRootPath, std::nullopt));

    AssistantAgentRenderPayload payload;
    payload.query = result.query;
    payload.markdown = markdown;
    payload.structuredPayload = structured;
    payload.reasoningDetails = structured && structured->reasoningDetails ? structured->reasoningDetails : separated.reasoningDetails;
    payload.toolTraces = traces;
    payload.fileResults = files;
    payload.fileGroups = groups;
    if (context)
        payload.fileOperationMode = context->mode;
    payload.filePlan = plan;
    payload.fileExecutionReceipt = receipt;
    for (const AssistantAgentActionConfirmationPayload& confirmation : confirmations)
        if (!isLowValueActionConfirmationTitle(confirmation.action))
            payload.actionConfirmations.append(confirmation);
    // Assigning through the base reference writes only the frames part of payload, so the fields
    // set above keep their values.
    static_cast<AssistantAgentOrchestrationFrames&>(payload) = result;
    payload.errors = errors + errorsForHiddenOutOfScopeResults(hidden, context);
    return payload;
}

}  // namespace ploxen
