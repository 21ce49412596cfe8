#include "ui/agent/AgentTurnContentModel.h"

#include "platform/ControlCharacters.h"
#include "ui/agent/AgentFileActionPresentation.h"
#include "ui/agent/AgentFileCard.h"
#include "ui/agent/AgentFileResultSections.h"
#include "ui/agent/AgentOrchestrationStrip.h"
#include "ui/agent/AgentToolTraceText.h"

namespace ploxen {

namespace {

QVariantList traceMaps(const QList<AgentTurnTrace>& traces)
{
    QVariantList out;
    for (const AgentTurnTrace& t : traces) {
        QVariantMap map{{QStringLiteral("friendlyName"), t.friendlyName},
                        {QStringLiteral("toolName"), t.toolName},
                        {QStringLiteral("showsToolName"), AgentToolTraceText::showsToolName(t.friendlyName, t.toolName)},
                        {QStringLiteral("isError"), t.isError},
                        {QStringLiteral("args"), t.args ? AgentToolTraceText::formatJSON(*t.args) : QString()},
                        {QStringLiteral("result"), t.result ? AgentToolTraceText::shortenedResult(*t.result) : QString()}};
        out.append(map);
    }
    return out;
}

QVariantMap summaryMap(const AgentFileActionSummary& s)
{
    return {{QStringLiteral("title"), s.title},   {QStringLiteral("subtitle"), s.subtitle},
            {QStringLiteral("path"), s.path},     {QStringLiteral("detail"), s.detail},
            {QStringLiteral("badge"), s.badge},   {QStringLiteral("isWarning"), s.isWarning}};
}

QVariantMap fileMap(const QString& name, const QString& path, AssistantAgentFileEntryKind kind, std::optional<qint64> size,
                    std::optional<Date> modified, Date now)
{
    // A file's name is shown exactly: a control or a bidirectional override in it shows as an
    // escape rather than reordering or hiding what follows. The path itself stays for the actions.
    return {{QStringLiteral("name"), withControlCharactersShown(name)},
            {QStringLiteral("path"), path},
            {QStringLiteral("shownPath"), withControlCharactersShown(path)},
            {QStringLiteral("kind"), AgentFileCard::kindLabel(kind)},
            {QStringLiteral("details"), AgentFileCard::detailTexts(size, modified, now).join(QStringLiteral("   "))}};
}

}  // namespace

AgentTurnContentModel::AgentTurnContentModel(const AssistantAgentRenderPayload& payload, AgentTurnContent::Presentation presentation,
                                             std::function<void(const QString&)> onRetry, FileActions fileActions, Date now,
                                             QObject* parent)
    : QObject(parent)
    , content_(payload, presentation)
    , onRetry_(std::move(onRetry))
    , fileActions_(std::move(fileActions))
    , now_(now)
{
    if (content_.showsOrchestrationStrip()) {
        const AgentOrchestrationStrip strip(payload);
        strip_ = {{QStringLiteral("title"), strip.title()},         {QStringLiteral("state"), strip.stateWord()},
                  {QStringLiteral("summary"), strip.compactSummary()}, {QStringLiteral("subtitle"), strip.subtitle()},
                  {QStringLiteral("pills"), strip.pills()},         {QStringLiteral("guardrails"), strip.guardrailText()}};
    }
    if (payload.filePlan) {
        QVariantMap card = summaryMap(AgentFileActionPresentation::planSummary(*payload.filePlan));
        card.insert(QStringLiteral("kind"), QStringLiteral("plan"));
        summaryCards_.append(card);
    }
    if (payload.fileExecutionReceipt) {
        QVariantMap card = summaryMap(AgentFileActionPresentation::receiptSummary(*payload.fileExecutionReceipt));
        card.insert(QStringLiteral("kind"), QStringLiteral("receipt"));
        QVariantList lists;
        for (const AgentFileResultSections::ReceiptList& list : AgentFileResultSections::receiptLists(*payload.fileExecutionReceipt))
            lists.append(QVariantMap{{QStringLiteral("title"), list.title},
                                     {QStringLiteral("tint"), list.tint},
                                     {QStringLiteral("items"), list.items},
                                     {QStringLiteral("more"), list.more}});
        card.insert(QStringLiteral("lists"), lists);
        summaryCards_.append(card);
    }
    if (!payload.fileGroups.isEmpty())
        groupPayloads_ = payload.fileGroups;
    else
        resultPayloads_ = payload.fileResults;
}

QVariantList AgentTurnContentModel::files() const
{
    if (!files_) {
        files_.emplace();
        for (const AssistantAgentFileResultPayload& r : resultPayloads_)
            files_->append(fileMap(r.name, r.path, r.kind, r.size, r.modified, now_));
    }
    return *files_;
}

QVariantList AgentTurnContentModel::fileGroups() const
{
    if (!fileGroups_) {
        fileGroups_.emplace();
        for (const AssistantAgentFileGroupPayload& group : groupPayloads_) {
            const AgentFileResultSections::GroupHeader header = AgentFileResultSections::groupHeader(group);
            QVariantList files;
            QStringList paths;
            for (const AssistantAgentFileEntryPayload& e : group.items) {
                files.append(fileMap(e.name, e.path, e.kind, e.size, e.modified, now_));
                paths.append(e.path);
            }
            fileGroups_->append(QVariantMap{{QStringLiteral("id"), group.id.toString(QUuid::WithoutBraces)},
                                            {QStringLiteral("title"), group.title},
                                            {QStringLiteral("count"), header.count},
                                            {QStringLiteral("size"), header.size},
                                            {QStringLiteral("subtitle"), header.subtitle},
                                            {QStringLiteral("hiddenNote"), header.hiddenNote},
                                            {QStringLiteral("files"), files},
                                            {QStringLiteral("paths"), paths}});
        }
    }
    return *fileGroups_;
}

QVariantList AgentTurnContentModel::progressTraces() const
{
    return traceMaps(content_.progressStepTraces());
}

QString AgentTurnContentModel::toolCallsHeader() const
{
    return AgentToolTraceText::sectionLabel(int(content_.toolTraces.size()));
}

QVariantList AgentTurnContentModel::toolTraces() const
{
    return traceMaps(content_.toolTraces);
}

QString AgentTurnContentModel::reasoningSnippet() const
{
    return AgentTurnContent::compactReasoningSnippet(reasoningText());
}

QVariantList AgentTurnContentModel::confirmations() const
{
    QVariantList out;
    if (!content_.shouldShowActionConfirmations())
        return out;
    for (const AssistantAgentActionConfirmationPayload& c : content_.distinctActionConfirmations())
        out.append(QVariantMap{{QStringLiteral("action"), c.action}, {QStringLiteral("detail"), c.detail}});
    return out;
}

QVariantMap AgentTurnContentModel::repairAdvice() const
{
    const auto advice = content_.repairAdvice();
    if (!advice)
        return {};
    return {{QStringLiteral("title"), advice->title}, {QStringLiteral("detail"), advice->detail}};
}

QVariantList AgentTurnContentModel::errors() const
{
    QVariantList out;
    for (const AssistantAgentErrorPayload& e : content_.errors)
        out.append(QVariantMap{{QStringLiteral("message"), e.message}, {QStringLiteral("canRetry"), e.canRetry && bool(onRetry_)}});
    return out;
}

void AgentTurnContentModel::retry() const
{
    if (onRetry_)
        onRetry_(content_.query);
}

void AgentTurnContentModel::openFile(const QString& path) const
{
    AgentFileCard::open(path, fileActions_.openUrl, fileActions_.reveal);
}

void AgentTurnContentModel::revealFile(const QString& path) const
{
    fileActions_.reveal(path);
}

void AgentTurnContentModel::copyPath(const QString& path) const
{
    fileActions_.copyText(path);
}

}  // namespace ploxen
