#pragma once

// What the completion flow asks of the presenter of a spoken agent command: the status lines
// while the command runs, and the effects of its outcome with a receipt that says which
// conversation to store and how to end the dictation cycle. The default bodies answer as an
// absent presenter: nothing is shown, nothing is stored, and the command ends not successful with
// its own message (the runtime's "not ready" text, say) or with a plain "not available" one.

#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentCommandOutcome.h"
#include "agent/AgentStep.h"
#include "agent/AssistantAgentExecutionOutcome.h"
#include "agent/TrustStateLanguage.h"

#include <QString>

#include <optional>

namespace ploxen {

class AgentCommandEffectPresenter {
public:
    // How the caller ends the dictation cycle.
    struct Completion {
        bool success = false;
        std::optional<QString> errorMessage;
        // For the update of wake-phrase listening ("agentCommand_notReady", "nativeTool_done", ...).
        QString wakeWordReason;
        friend bool operator==(const Completion&, const Completion&) = default;
    };
    // The conversation the caller stores.
    struct Persistence {
        enum class Kind { capabilityConversation, workflowConversation };
        Kind kind = Kind::capabilityConversation;
        QString query;
        // capabilityConversation: the capabilities answer.
        QString message;
        // workflowConversation: the workflow's execution outcome.
        std::optional<AssistantAgentExecutionOutcome> outcome;
        friend bool operator==(const Persistence&, const Persistence&) = default;
    };
    struct Receipt {
        std::optional<Persistence> persistence;
        std::optional<Completion> completion;
        // Neither to store nor to finish: the command was cancelled.
        static Receipt cancelled() { return {}; }
        friend bool operator==(const Receipt&, const Receipt&) = default;
    };

    virtual ~AgentCommandEffectPresenter() = default;

    virtual void apply(TrustStateLanguage /*state*/) {}
    virtual void apply(const AgentCommandProgress& /*progress*/) {}
    virtual void apply(const AgentStep& /*step*/) {}
    virtual Receipt apply(const AgentCommandOutcome& outcome, const QString& /*query*/)
    {
        if (outcome.kind() == AgentCommandOutcome::Kind::cancelled)
            return Receipt::cancelled();
        const QString message = outcome.text().trimmed().isEmpty() ? unavailableMessage() : outcome.text();
        return Receipt{std::nullopt, Completion{false, message, QStringLiteral("agentCommand_notReady")}};
    }

    static QString unavailableMessage() { return QStringLiteral("Agent commands aren't available yet. Nothing was sent."); }
};

}  // namespace ploxen
