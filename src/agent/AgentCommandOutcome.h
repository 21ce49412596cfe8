#pragma once

// The single outcome of one spoken agent command, and the result of a native tool run it may
// carry. The effect presenter turns it into hints, chat or summary openings and the end of the
// dictation cycle.

#include "agent/AssistantAgentExecutionOutcome.h"

#include <QString>

#include <optional>
#include <utility>

namespace ploxen {

struct AgentCommandNativeResult {
    QString response;                    // the sentence that reports what the native tool did
    bool succeeded = false;              // the task ended done without failed steps
    std::optional<QString> errorMessage; // the task's error text, if any
    // The tool only looked (a find): its sentence answers the user's question and is kept as an
    // answer, not only shown in passing.
    bool isAnswer = false;

    friend bool operator==(const AgentCommandNativeResult&, const AgentCommandNativeResult&) = default;
};

class AgentCommandOutcome {
public:
    enum class Kind {
        capabilities, // `text`: the answer about the agent's abilities, cleaned for display
        native,       // `nativeResult` and `completionReason`
        unsupported,  // `text`: why the command was refused
        notReady,     // `text`: the runtime's readiness message
        workflow,     // `workflowOutcome`
        cancelled,    // the dictation cycle stopped being current first
    };

    // Completion reasons of a native run: a rule-based plan, or one the model classified.
    static QString nativeDoneReason() { return QStringLiteral("nativeTool_done"); }
    static QString nativeUnderstoodReason() { return QStringLiteral("nativeTool_understood"); }

    static AgentCommandOutcome capabilities(QString text) { return AgentCommandOutcome(Kind::capabilities, std::move(text)); }
    static AgentCommandOutcome native(AgentCommandNativeResult result, QString completionReason);
    static AgentCommandOutcome unsupported(QString text) { return AgentCommandOutcome(Kind::unsupported, std::move(text)); }
    static AgentCommandOutcome notReady(QString text) { return AgentCommandOutcome(Kind::notReady, std::move(text)); }
    static AgentCommandOutcome workflow(AssistantAgentExecutionOutcome outcome);
    static AgentCommandOutcome cancelled() { return AgentCommandOutcome(Kind::cancelled, {}); }

    Kind kind() const { return kind_; }
    // capabilities, unsupported and notReady; empty for the others.
    const QString& text() const { return text_; }
    // native only; empty for the others.
    const std::optional<AgentCommandNativeResult>& nativeResult() const { return nativeResult_; }
    const QString& completionReason() const { return completionReason_; }
    // workflow only.
    const std::optional<AssistantAgentExecutionOutcome>& workflowOutcome() const { return workflowOutcome_; }

    // For log lines and test messages: "notReady(Agent starting...)", "native(nativeTool_done)".
    QString description() const;

    friend bool operator==(const AgentCommandOutcome&, const AgentCommandOutcome&) = default;

private:
    AgentCommandOutcome(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    QString text_;
    std::optional<AgentCommandNativeResult> nativeResult_;
    QString completionReason_;
    std::optional<AssistantAgentExecutionOutcome> workflowOutcome_;
};

QString toString(AgentCommandOutcome::Kind kind);  // the case name

}  // namespace ploxen
