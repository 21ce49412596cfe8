#include "agent/AgentExecutionContext.h"

#include "agent/AssistantRuntimeConfirmationActionID.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace ploxen::AgentExecutionChecks {

namespace {

const QString kTrue = QStringLiteral("true");

QString notReadyMessage(const AgentToolingRequirements& r, bool withFile)
{
    if (withFile && r.requiresFilesystemTools)
        return QStringLiteral("Ploxen file search is not ready yet.");
    if (r.requiresLocalAppTools)
        return QStringLiteral("Ploxen app control is not ready yet.");
    if (r.requiresOpenURLTools)
        return QStringLiteral("Ploxen URL opener is not ready yet.");
    if (r.requiresDesktopContextTools)
        return QStringLiteral("Ploxen desktop context is not ready yet.");
    if (r.requiresSelectedTextTools)
        return QStringLiteral("Ploxen selected text reader is not ready yet.");
    if (r.requiresClipboardTools)
        return QStringLiteral("Ploxen clipboard reader is not ready yet.");
    if (r.requiresMacOSAutomationTools)
        return QStringLiteral("Ploxen shortcut runner is not ready yet.");
    return QStringLiteral("Ploxen Agent is not ready yet.");
}

bool anyLocalFamily(const AgentToolingRequirements& r)
{
    return r.requiresLocalAppTools || r.requiresOpenURLTools || r.requiresDesktopContextTools || r.requiresSelectedTextTools
        || r.requiresClipboardTools || r.requiresMacOSAutomationTools;
}

QString startingText(const AgentToolingRequirements& r)
{
    if (r.requiresLocalAppTools)
        return QStringLiteral("The Ploxen app-control runtime is still starting.");
    if (r.requiresOpenURLTools)
        return QStringLiteral("The Ploxen URL opener is still starting.");
    if (r.requiresDesktopContextTools)
        return QStringLiteral("The Ploxen desktop context runtime is still starting.");
    if (r.requiresSelectedTextTools)
        return QStringLiteral("The Ploxen selected text reader is still starting.");
    if (r.requiresClipboardTools)
        return QStringLiteral("The Ploxen clipboard reader is still starting.");
    if (r.requiresMacOSAutomationTools)
        return QStringLiteral("The Ploxen shortcut runner is still starting.");
    return QStringLiteral("The Ploxen file runtime is still starting.");
}

const QString& agentNotReadySuggestion()
{
    static const QString text =
        QStringLiteral("Please wait a moment and try again, or check the connection in Assistant settings.");
    return text;
}

}  // namespace

std::optional<AgentVoiceControlPlan> decodedVoicePlanPayload(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return agentVoiceControlPlanFromJson(document.object());
}

AgentExecutionContext agentExecutionContext(const AssistantActionRequest& request)
{
    const auto& payload = request.payload;
    AgentExecutionContext context;
    if (payload.contains(QStringLiteral("voicePlan")))
        context.voicePlan = decodedVoicePlanPayload(payload.value(QStringLiteral("voicePlan")));
    for (const auto& flag : AgentToolingRequirements::flags())
        context.requirements.*flag.field = payload.value(QString::fromLatin1(flag.key)) == kTrue;
    context.useAssistant2Canary = payload.value(QStringLiteral("useAssistant2Canary")) == kTrue;
    context.executionLane = payload.contains(QStringLiteral("executionLane"))
                                ? payload.value(QStringLiteral("executionLane"))
                                : executionLane(context.voicePlan, context.requirements);
    context.query = payload.contains(QStringLiteral("query")) ? payload.value(QStringLiteral("query")) : request.details;
    context.requiresOpenTopLocalFileMatchProof = context.voicePlan && context.voicePlan->shouldOpenTopLocalFileMatch;
    // The id travels to the runtime as the user's confirmation: only a well-formed id goes on.
    if (payload.contains(QStringLiteral("confirmedActionId")))
        context.confirmedActionId = AssistantRuntimeConfirmationActionID::sanitized(payload.value(QStringLiteral("confirmedActionId")));
    const QString source = payload.value(QStringLiteral("confirmedSourcePath"));
    const QString destination = payload.value(QStringLiteral("confirmedDestinationPath"));
    if (context.confirmedActionId && !source.isEmpty() && !destination.isEmpty())
        context.confirmedMove = std::pair(source, destination);
    if (const QString target = payload.value(QStringLiteral("confirmedTarget")); context.confirmedActionId && !target.isEmpty())
        context.confirmedTarget = target;
    return context;
}

QJsonObject confirmedChange(const AgentExecutionContext& context)
{
    const std::optional<AssistantRuntimeConfirmationActionID::Parts> parts =
        context.confirmedActionId ? AssistantRuntimeConfirmationActionID::parts(*context.confirmedActionId) : std::nullopt;
    if (!parts)
        return {};
    if (parts->tool == QLatin1String("move_file") && context.confirmedMove)
        return {{QStringLiteral("sourcePath"), context.confirmedMove->first}, {QStringLiteral("destinationPath"), context.confirmedMove->second}};
    if (parts->tool == QLatin1String("create_folder") && context.confirmedTarget)
        return {{QStringLiteral("path"), *context.confirmedTarget}};
    if (parts->tool == QLatin1String("undo_file_operation") && context.confirmedTarget)
        return {{QStringLiteral("taskId"), *context.confirmedTarget}};
    return {};
}

QString agentRuntimeNotReadyMessage(const AgentToolingRequirements& requirements)
{
    return notReadyMessage(requirements, true);
}

ReadinessWait readinessWait(const AgentExecutionContext& context)
{
    const AgentToolingRequirements& r = context.requirements;
    ReadinessWait wait;
    wait.timeoutSeconds = r.requiresFilesystemTools || anyLocalFamily(r) ? 14 : 10;
    const bool anyFamily = r.requiresFilesystemTools || r.requiresFetchTools || r.requiresWorkspaceShellTools || anyLocalFamily(r);
    wait.requiresModelProvider =
        !anyFamily && (context.executionLane == QLatin1String("model") || context.executionLane.isEmpty());
    return wait;
}

std::optional<ActionResult> readinessFailure(const AgentToolingRequirements& requirements, const UserCommandReadiness& readiness)
{
    switch (readiness.kind()) {
    case UserCommandReadiness::Kind::ready: return std::nullopt;
    case UserCommandReadiness::Kind::starting:
        return ActionResult::failure(startingText(requirements), QStringLiteral("Try the same request again in a moment."));
    case UserCommandReadiness::Kind::notConfigured:
        // An agent the user switched off is not "not ready yet": it stays off until they turn it on.
        if (readiness.isAgentOff())
            return ActionResult::failure(UserCommandReadiness::agentOffHeadline, UserCommandReadiness::agentOffRecovery);
        [[fallthrough]];
    case UserCommandReadiness::Kind::failed:
        return ActionResult::failure(agentRuntimeNotReadyMessage(requirements), readiness.userMessage());
    }
    return std::nullopt;
}

bool needsToolStatusRefresh(const AgentToolingRequirements& r)
{
    return r.requiresFilesystemTools || r.requiresFetchTools || anyLocalFamily(r);
}

std::optional<ActionResult> preflightFailure(const AgentToolingRequirements& r, const AgentAvailabilitySnapshot& snapshot)
{
    if (!snapshot.isAgentOperational) {
        if (!needsToolStatusRefresh(r))
            return ActionResult::failure(QStringLiteral("Ploxen Agent is not ready yet."), agentNotReadySuggestion());
        if (r.requiresFilesystemTools)
            return ActionResult::failure(notReadyMessage(r, true), snapshot.fileSearchRecoverySuggestion(r));
        if (anyLocalFamily(r))
            return ActionResult::failure(
                notReadyMessage(r, false),
                QStringLiteral("Try again in a moment, or restart the local assistant in Assistant settings."));
        return ActionResult::failure(QStringLiteral("Ploxen Agent is not ready yet."), agentNotReadySuggestion());
    }
    if (snapshot.hasInvalidCustomMCPConfig || snapshot.runtimeIssue == AgentProcessManager::RuntimeIssue::mcpConfigInvalid)
        return ActionResult::failure(QStringLiteral("A broken custom integration is blocking Ploxen tools."),
                                     snapshot.fileAccessRepairDetail());
    return std::nullopt;
}

std::optional<bool> boolValue(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes") || text == QLatin1String("y"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no") || text == QLatin1String("n"))
        return false;
    return std::nullopt;
}

std::optional<QString> stringValue(const QJsonValue& value)
{
    if (value.isString()) {
        const QString trimmed = value.toString().trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Integral values print as digits, never in exponent form.
        if (number == std::floor(number) && std::abs(number) < 1e300)
            return QString::number(number, 'f', 0);
        return QString::number(number, 'g', 17);
    }
    return std::nullopt;
}

}  // namespace ploxen::AgentExecutionChecks
