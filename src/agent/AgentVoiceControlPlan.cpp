#include "agent/AgentVoiceControlPlan.h"
#include "records/JsonCoding.h"

#include <QJsonArray>

#include <algorithm>
#include <array>
#include <utility>

namespace ploxen {

namespace {

// Case name and JSON code of every intent, in declaration order.
constexpr std::array<std::pair<const char*, const char*>, 17> kIntentCodes{{
    {"refactorCode", "RefactorCode"},
    {"editFile", "EditFile"},
    {"runCommand", "RunCommand"},
    {"organizeDesktop", "OrganizeDesktop"},
    {"manageFiles", "ManageFiles"},
    {"searchWeb", "SearchWeb"},
    {"readDocs", "ReadDocs"},
    {"analyzeDocument", "AnalyzeDocument"},
    {"draftDocument", "DraftDocument"},
    {"openApplication", "OpenApplication"},
    {"openURL", "OpenURL"},
    {"activeApplication", "ActiveApplication"},
    {"selectedText", "SelectedText"},
    {"clipboard", "Clipboard"},
    {"macOSAutomation", "MacOSAutomation"},
    {"queryIntegration", "QueryIntegration"},
    {"syncExternalApp", "SyncExternalApp"},
}};

constexpr std::array<const char*, 5> kCapabilityCodes{"codeExecutionAndFileEditing", "desktopAutomation", "informationRetrieval",
                                                      "documentProcessing", "appIntegrations"};

// The list members in field order.
constexpr std::array<std::pair<const char*, QStringList AgentVoiceControlPlan::*>, 11> kPlanLists{{
    {"actionPlan", &AgentVoiceControlPlan::actionPlan},
    {"safetyChecks", &AgentVoiceControlPlan::safetyChecks},
    {"exampleUtterances", &AgentVoiceControlPlan::exampleUtterances},
    {"entities", &AgentVoiceControlPlan::entities},
    {"paths", &AgentVoiceControlPlan::paths},
    {"apps", &AgentVoiceControlPlan::apps},
    {"services", &AgentVoiceControlPlan::services},
    {"constraints", &AgentVoiceControlPlan::constraints},
    {"targetRoots", &AgentVoiceControlPlan::targetRoots},
    {"fileTypes", &AgentVoiceControlPlan::fileTypes},
    {"nameHints", &AgentVoiceControlPlan::nameHints},
}};

constexpr std::array<std::pair<const char*, std::optional<QString> AgentVoiceControlPlan::*>, 3> kPlanOptionals{{
    {"clarification", &AgentVoiceControlPlan::clarification},
    {"operation", &AgentVoiceControlPlan::operation},
    {"fileSearchQuery", &AgentVoiceControlPlan::fileSearchQuery},
}};

}  // namespace

std::optional<QString> agentVoiceControlIntentCode(const QString& intent)
{
    for (const auto& [name, code] : kIntentCodes) {
        if (intent == QLatin1String(name))
            return QString::fromLatin1(code);
    }
    return std::nullopt;
}

std::optional<QString> agentVoiceControlIntentFromCode(const QString& code)
{
    for (const auto& [name, known] : kIntentCodes) {
        if (code == QLatin1String(known))
            return QString::fromLatin1(name);
    }
    return std::nullopt;
}

QJsonObject toJson(const AgentVoiceControlPlan& plan)
{
    // A plan whose intent names none of the seventeen is written as it is and reads back as no plan.
    QJsonObject object{
        {QStringLiteral("intent"), agentVoiceControlIntentCode(plan.intent).value_or(plan.intent)},
        {QStringLiteral("capabilities"), QJsonArray::fromStringList(plan.capabilities)},
        {QStringLiteral("userGoal"), plan.userGoal},
        {QStringLiteral("shouldOpenTopLocalFileMatch"), plan.shouldOpenTopLocalFileMatch},
    };
    for (const auto& [key, field] : kPlanLists)
        object.insert(QLatin1String(key), QJsonArray::fromStringList(plan.*field));
    for (const auto& [key, field] : kPlanOptionals) {
        if (plan.*field)
            object.insert(QLatin1String(key), *(plan.*field));
    }
    return object;
}

std::optional<AgentVoiceControlPlan> agentVoiceControlPlanFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    AgentVoiceControlPlan plan;
    const QJsonValue intent = object.value(QLatin1String("intent"));
    const QJsonValue goal = object.value(QLatin1String("userGoal"));
    const QJsonValue open = object.value(QLatin1String("shouldOpenTopLocalFileMatch"));
    if (!intent.isString() || !goal.isString() || !open.isBool())
        return std::nullopt;
    const std::optional<QString> intentName = agentVoiceControlIntentFromCode(intent.toString());
    if (!intentName)
        return std::nullopt;
    plan.intent = *intentName;
    plan.userGoal = goal.toString();
    plan.shouldOpenTopLocalFileMatch = open.toBool();

    const std::optional<QStringList> capabilities = json::stringList(object.value(QLatin1String("capabilities")));
    if (!capabilities)
        return std::nullopt;
    for (const QString& capability : *capabilities) {
        if (std::none_of(kCapabilityCodes.begin(), kCapabilityCodes.end(),
                         [&](const char* code) { return capability == QLatin1String(code); }))
            return std::nullopt;
    }
    plan.capabilities = *capabilities;
    for (const auto& [key, field] : kPlanLists) {
        std::optional<QStringList> list = json::stringList(object.value(QLatin1String(key)));
        if (!list)
            return std::nullopt;
        plan.*field = std::move(*list);
    }
    for (const auto& [key, field] : kPlanOptionals) {
        const QJsonValue member = object.value(QLatin1String(key));
        if (member.isUndefined() || member.isNull())
            continue;
        if (!member.isString())
            return std::nullopt;
        plan.*field = member.toString();
    }
    return plan;
}

}  // namespace ploxen
