#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

// The structured plan of a spoken agent command, made by the rule-based router or the
// language-model classifier and carried out by the native tools. The agent command flow only
// hands it on.
struct AgentVoiceControlPlan {
    QString intent;
    bool shouldOpenTopLocalFileMatch = false;
    // What the plan is for and what it needs, as the classifier read the request.
    QStringList capabilities;
    QString userGoal;
    QStringList actionPlan;
    // Checks the native tools make before acting, such as asking the user to confirm a change.
    QStringList safetyChecks;
    std::optional<QString> clarification;
    QStringList exampleUtterances;
    QStringList entities;
    QStringList paths;
    QStringList apps;
    QStringList services;
    QStringList constraints;
    QStringList targetRoots;
    QStringList fileTypes;
    QStringList nameHints;
    std::optional<QString> operation;
    std::optional<QString> fileSearchQuery;
    // Made by the language model rather than the rules: what it opens is asked about first, as
    // the model may have read more into the words than the user said. Not stored.
    bool classifiedByModel = false;

    friend bool operator==(const AgentVoiceControlPlan&, const AgentVoiceControlPlan&) = default;
};

// The language model's reading of a spoken command: the plan a native tool carries out; or, for a
// question that plan would only find or open a file for, the file it found, which the agent is to
// read to answer it.
struct AgentVoicePlanUnderstood {
    std::optional<AgentVoiceControlPlan> native;
    std::optional<AgentVoiceControlPlan> fileToRead;
};

// The plan's JSON form, the same wherever it travels (the routing payload, the runtime request,
// the stored task record): every field under its own name, the intent as its capitalised code
// ("ManageFiles"), the capabilities as their codes, absent optionals left out. In memory the
// intent keeps its case name ("manageFiles").
QJsonObject toJson(const AgentVoiceControlPlan& plan);
// Strict: a missing required member, a value of the wrong type, an intent code outside the
// seventeen or a capability outside the five fails the whole plan. Unknown keys are ignored;
// a null optional is absent.
std::optional<AgentVoiceControlPlan> agentVoiceControlPlanFromJson(const QJsonValue& value);

// "ManageFiles" for "manageFiles"; none for a text that names no intent.
std::optional<QString> agentVoiceControlIntentCode(const QString& intent);
// "manageFiles" for exactly "ManageFiles"; none for any other text.
std::optional<QString> agentVoiceControlIntentFromCode(const QString& code);

}  // namespace ploxen
