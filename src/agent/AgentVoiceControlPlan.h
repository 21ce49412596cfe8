#pragma once

#include <QString>

namespace ploxen {

// The structured plan of a spoken agent command, made by the rule-based router or the
// language-model classifier and carried out by the native tools. The agent command flow only
// hands it on; the fields beyond these arrive with the router that makes plans.
struct AgentVoiceControlPlan {
    QString intent;
    bool shouldOpenTopLocalFileMatch = false;

    friend bool operator==(const AgentVoiceControlPlan&, const AgentVoiceControlPlan&) = default;
};

}  // namespace ploxen
