#pragma once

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

}  // namespace ploxen
