#pragma once

// Carries one spoken agent command to exactly one outcome. In a fixed order it answers a question
// about the agent's own abilities, runs a native tool for a rule-based voice plan, refuses a
// destructive file command, runs a native tool for a plan the language model classified, or runs
// an agent workflow in the managed runtime once that is ready. It holds no services: everything
// comes through `Operations`, and per run through the caller's `Callbacks`. After every awaited
// operation it asks whether the dictation cycle that started it is still current and gives
// `cancelled` when it is not. Main thread only; keeps no state between runs.

#include "agent/ActionResult.h"
#include "agent/AgentCommandOutcome.h"
#include "agent/AgentStep.h"
#include "agent/AgentVoiceControlPlan.h"
#include "agent/AssistantActionRequest.h"
#include "agent/AssistantAgentExecutionOutcome.h"
#include "agent/NativeToolDispatcher.h"
#include "agent/TrustStateLanguage.h"
#include "agent/UserCommandReadiness.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ploxen {

class FileSelection;
class TrustStateDelegate;

struct AgentCommandRequest {
    QString query;                                   // as recognised; passed on unchanged
    bool hasFinderSelection = false;                 // items selected in the file manager
    std::optional<QString> frontmostApplicationName;
    bool useAssistant2Canary = false;                // for the workflow request builder only
    // The request without the padding said around it ("could you please ..."), as the routing
    // of the command reads it; empty reads `query`.
    QString commandText;
    // What the change a native tool makes keeps as the card it carries out: the chat message a
    // typed command answers (none for a spoken one).
    std::optional<QString> cardActionId;
};

class AgentCommandProgress {
public:
    enum class Kind {
        notReady,  // `message` says why the runtime cannot take the command
        answering, // a capabilities answer is being prepared
        starting,  // a workflow is being prepared and the runtime made ready
        thinking,  // the workflow is running
    };

    static AgentCommandProgress notReady(QString message) { return {Kind::notReady, std::move(message)}; }
    static AgentCommandProgress answering() { return {Kind::answering, {}}; }
    static AgentCommandProgress starting() { return {Kind::starting, {}}; }
    static AgentCommandProgress thinking() { return {Kind::thinking, {}}; }

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }

    friend bool operator==(const AgentCommandProgress&, const AgentCommandProgress&) = default;

private:
    AgentCommandProgress(Kind kind, QString message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    QString message_;
};

class AgentCommandCoordinator {
public:
    // A prompt in; true when the user approved.
    using ConfirmationHandler = std::function<QCoro::Task<bool>(QString prompt)>;
    using StepHandler = std::function<void(const AgentStep&)>;
    // Cleans a reply for display (model scaffolding, greetings, self-introductions).
    using UserFacingSanitizer = std::function<QString(const QString&)>;

    // The services a run reaches, each called on the main thread. Every member must be set, but
    // `unanswerable`.
    struct Operations {
        // A request for the capabilities answer when the text asks what the agent can do.
        std::function<std::optional<AssistantActionRequest>(const QString& text)> routeCapabilities;
        std::function<QCoro::Task<ActionResult>(AssistantActionRequest request)> executeAction;
        // The rule-based voice plan of the text, if one applies.
        std::function<std::optional<AgentVoiceControlPlan>(const QString& text)> nativeVoicePlan;
        // The language model's plan for one native operation, if it finds one; or the file its plan
        // found for a question that finding does not answer.
        std::function<QCoro::Task<AgentVoicePlanUnderstood>(QString text, bool hasFinderSelection,
                                                            std::optional<QString> frontmostApplicationName)>
            classify;
        // Carries out a plan with native tools, reporting stages to `trustStates` and asking
        // `confirm` before steps that need approval.
        std::function<QCoro::Task<AgentCommandNativeResult>(QString text, AgentVoiceControlPlan plan,
                                                            std::shared_ptr<TrustStateDelegate> trustStates,
                                                            ConfirmationHandler confirm, std::optional<QString> cardActionId)>
            dispatchNative;
        std::function<bool(const QString& text)> isUnsupportedDestructiveCommand;
        // What to say to a request that nothing here can answer (what is on the calendar), before
        // any model or run is asked; none, or left empty: the command goes on.
        std::function<std::optional<QString>(const QString& text)> unanswerable;
        // `fileToRead`: the file the model's plan found for a question about it, none otherwise.
        std::function<AssistantActionRequest(const QString& text, bool useAssistant2Canary,
                                             const std::optional<AgentVoiceControlPlan>& fileToRead)>
            makeWorkflowRequest;
        // Makes the runtime ready; `stepped` hears each step its set-up and start take meanwhile
        // (a slow start that moves on is still under way).
        std::function<QCoro::Task<UserCommandReadiness>(bool requiresModelProvider, std::function<void()> stepped)> ensureReady;
        // Runs the workflow request for the text; each streamed step goes to `onStep`.
        std::function<QCoro::Task<AssistantAgentExecutionOutcome>(AssistantActionRequest request, QString text,
                                                                  StepHandler onStep)>
            executeWorkflow;

        // Bound to the application's services. Those that do not exist on this platform yet answer
        // as absent or unavailable, so a command ends refused or not ready, never pretended done.
        // Native tools see the file manager's items through `selection` (none: nothing selected).
        // `tools`: the services the native tools reach outside this subsystem (language models,
        // web research, reminders, file search); none: those tools say they are unavailable.
        static Operations live(const FileSelection* selection = nullptr,
                               std::shared_ptr<const NativeToolDispatcher::Environment> tools = nullptr);
    };

    // Supplied per run by the caller, bound to the command's dictation cycle. A presentation
    // callback left empty does nothing; an empty `isCurrent` counts as current, an empty
    // `confirm` as declined.
    struct Callbacks {
        std::function<bool()> isCurrent;                          // cheap, no side effects
        std::function<void(TrustStateLanguage)> setTrustState;    // presents and returns at once
        ConfirmationHandler confirm;                              // may wait for the user
        std::function<void(const AgentCommandProgress&)> progress;
        StepHandler agentStep;
        // A step of the runtime's set-up or start while the command waits for it; shown nowhere
        // (the pill keeps "Starting agent…"), it only says the command is still moving.
        std::function<void()> runtimeStep;
    };

    // Without operations the live ones are used. Without a sanitizer the capabilities answer
    // is only trimmed (the application passes the assistant chat's clean-up).
    explicit AgentCommandCoordinator(std::optional<Operations> operations = std::nullopt,
                                     UserFacingSanitizer sanitizeForUserFacingOutput = {});

    Operations operations;
    UserFacingSanitizer sanitizeForUserFacingOutput;

    // Never throws; exactly one outcome. The run keeps its own copies of the operations and
    // callbacks, so the coordinator may go away while it is under way.
    QCoro::Task<AgentCommandOutcome> run(AgentCommandRequest request, Callbacks callbacks) const;

    static QString unsupportedDestructiveMessage();

    // Whether the text is a destructive file command, refused because the agent does not delete
    // files: its first word, after a leading "please" or "bitte" and without punctuation around
    // it, is "delete", "trash", "lösche" or "loesche" in any case. The live binding's rule.
    static bool isUnsupportedDestructiveFileCommand(const QString& text);
};

}  // namespace ploxen
