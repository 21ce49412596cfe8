#include "agent/AgentDisplayResult.h"

#include "agent/AgentFileResults.h"

#include "records/NotchProgressPhase.h"

#include <QRegularExpression>

#include <array>
#include <tuple>

namespace ploxen {

std::optional<AgentErrorCategory> AgentErrorCategories::classify(const QString& message)
{
    static const std::array<std::pair<AgentErrorCategory, const char*>, 4> kPhraseRules{{
        {AgentErrorCategory::backendDown, "cannot connect|cannotconnecttohost|connection refused"},
        {AgentErrorCategory::network, "timed out|timeout|urlsession"},
        {AgentErrorCategory::rateLimit, "429|rate limit|too many requests"},
        {AgentErrorCategory::toolMissing, "tool not found|not available|unavailable"},
    }};
    const QString lower = message.toLower();
    const auto containsAny = [&lower](const char* phrases) {
        for (const QString& phrase : QString::fromLatin1(phrases).split(QLatin1Char('|')))
            if (lower.contains(phrase))
                return true;
        return false;
    };
    for (const auto& [category, phrases] : kPhraseRules)
        if (containsAny(phrases))
            return category;
    if (lower.contains(QLatin1String("mcp")) && lower.contains(QLatin1String("missing")))
        return AgentErrorCategory::toolMissing;
    if (containsAny("error|failed|500|502|503"))
        return AgentErrorCategory::generic;
    return std::nullopt;
}

std::optional<QString> AgentResultParser::safeFolderName(const QString& title)
{
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    name = name.trimmed();
    // The title comes from the agent: ".." would name the target's parent, a hidden name a
    // settings folder.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return std::nullopt;
    return name;
}

bool AgentResultParser::isLowValueActionConfirmationTitle(const QString& title)
{
    static const QRegularExpression kWhiteSpaceRun(QStringLiteral("\\s+"));
    static const std::array<const char*, 6> kLowValueTitles{"scanning folder", "checking folder", "checked folder",
                                                            "folder scanned",  "scan folder",     "searching folder"};
    const QString normalised = title.toLower().replace(kWhiteSpaceRun, QStringLiteral(" ")).trimmed();
    for (const char* lowValue : kLowValueTitles)
        if (normalised == QLatin1String(lowValue))
            return true;
    return false;
}

AgentDisplayResult AgentResultParser::parse(const QString& query, const QList<AgentStep>& steps, const QString& finalText)
{
    AgentDisplayResult display;
    display.query = query;
    display.rawMarkdown = finalText;
    display.steps = steps;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const AgentStep& step = steps.at(i);
        if (step.kind == AgentStepKind::error) {
            AgentResultItem item;
            item.kind = AgentResultItem::Kind::error;
            item.text = step.text.value_or(QStringLiteral("Unknown error"));
            const auto category = AgentErrorCategories::classify(item.text);
            item.canRetry = category ? AgentErrorCategories::canRetry(*category) : true;
            display.items.append(item);
            continue;
        }
        if (step.kind != AgentStepKind::toolCall)
            continue;
        const QString name = step.toolName.value_or(QStringLiteral("unknown"));
        const QString friendly = NotchProgressPhase::friendlyToolName(name);
        std::optional<QString> result;
        bool isError = false;
        if (i + 1 < steps.size() && steps.at(i + 1).kind == AgentStepKind::toolResult) {
            result = steps.at(i + 1).toolResultContent;
            isError = steps.at(i + 1).toolResultIsError.value_or(false);
            ++i;
        }
        AgentResultItem item;
        // A write whose result is an error changed nothing that can be confirmed: it shows as a
        // failed trace, never as a change made.
        if (!step.isWriteOperation() || isLowValueActionConfirmationTitle(friendly) || isError) {
            item.kind = AgentResultItem::Kind::toolTrace;
            item.toolName = name;
            item.friendlyName = friendly;
            item.args = step.toolArguments;
            item.result = result;
            item.isError = isError;
        } else {
            item.kind = AgentResultItem::Kind::actionConfirmation;
            item.friendlyName = friendly;
            item.detail = result.value_or(step.toolArguments.value_or(QString())).left(300);
            item.undoAvailable = false;
        }
        display.items.append(item);
    }
    display.items.append(extractFileResults(steps, finalText));
    if (!finalText.trimmed().isEmpty()) {
        AgentResultItem answer;
        answer.kind = AgentResultItem::Kind::markdown;
        answer.text = finalText;
        display.items.append(answer);
    }
    // The latest frame of each kind wins.
    static_cast<AssistantAgentOrchestrationFrames&>(display) = AssistantAgentOrchestrationFrames::latestOf(steps);
    return display;
}

}  // namespace ploxen
