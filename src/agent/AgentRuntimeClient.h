#pragma once

// `LocalAgentClient`: the application's client of its local agent runtime. It asks the runtime
// for its health and its tools, runs one agent request to its whole answer, and runs one as a
// stream of steps. It keeps nothing between requests: the runtime's address and the launch's
// token are read anew for each one, and several requests may run at once.

#include "agent/AgentResultAssembly.h"
#include "agent/AgentStep.h"
#include "agent/AgentVoiceControlPlan.h"
#include "platform/CancellationToken.h"
#include "platform/HttpClient.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro6/qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace ploxen {

class Clock;

struct AgentClientError {
    enum class Kind {
        httpError,        // the runtime answered outside 200 to 299
        invalidURL,       // the runtime's address does not form a URL
        invalidResponse,  // the answer is JSON but not an object
        invalidJSON,      // the answer is not JSON
        transport,        // refused, timed out, cut off, cancelled: `transportError` says which
    };
    Kind kind = Kind::transport;
    int status = 0;
    std::optional<QString> message;  // the runtime's own message of an HTTP error
    HttpError transportError;
    QString parseError;

    std::optional<int> statusCode() const;
    std::optional<QString> backendMessage() const;
    // "Agent backend returned HTTP 500: message", "Invalid agent backend URL", ...
    QString errorDescription() const;
};

class LocalAgentClient {
public:
    enum class AgentProfile { general, filesystem, generalCanary };
    static QString rawValue(AgentProfile profile);  // "tuskel-pro", "tuskel-files", "tuskel-pro-canary"
    static std::optional<AgentProfile> profileFromRawValue(const QString& raw);

    struct HealthStatus {
        bool isHealthy = false;
        bool isReady = false;
        std::optional<QString> runtime;
        std::optional<QString> agent;
        std::optional<QString> runtimeRoot;
        std::optional<QString> upstreamCommit;
        std::optional<QString> adapterMode;
        std::optional<QString> unavailableReason;

        // The runtime names itself as one the application manages (case ignored, not trimmed).
        bool isOpenDozuveRuntime() const;
        friend bool operator==(const HealthStatus&, const HealthStatus&) = default;
    };

    struct MCPStatus {
        struct Tool {
            QString name;
            QString description;
            bool available = true;
            std::optional<QString> unavailableReason;
            bool readOnly = false;
            std::optional<QString> executionLane;
            bool requiresConfirmation = false;
            friend bool operator==(const Tool&, const Tool&) = default;
        };
        QStringList serverNames;
        int totalTools = 0;
        QList<Tool> tools;
        std::optional<QString> errorMessage;
        friend bool operator==(const MCPStatus&, const MCPStatus&) = default;
    };

    struct Request {
        QString message;
        std::optional<QString> conversationId;
        AgentProfile agentProfile = AgentProfile::general;
        std::optional<AgentVoiceControlPlan> voicePlan;
        std::optional<QString> executionLane;
        std::optional<QString> confirmedActionId;
        // The change the confirmed card showed, handed back with its id (see
        // `AgentRequest::makeTextRequestBody`); empty for none.
        QJsonObject confirmedChange;
    };

    static constexpr std::chrono::seconds healthTimeout{3};
    static constexpr std::chrono::seconds mcpStatusTimeout{4};
    static constexpr std::chrono::seconds textExecutionTimeout{75};
    static constexpr std::chrono::seconds streamExecutionTimeout{90};
    // The timeouts above are pauses without a byte; a whole run still has an end.
    static constexpr std::chrono::minutes longestRun{15};

    struct Configuration {
        // The runtime's address (the `proModeAgentURL` preference) and the token of its launch,
        // both asked for every request.
        std::function<QString()> baseURL;
        std::function<QString()> agentToken;
        QString home;  // where "~" of a voice plan points
        // The longest pause in a streamed answer before the run counts as timed out.
        std::chrono::milliseconds streamIdleTimeout = streamExecutionTimeout;
    };

    LocalAgentClient(HttpClient& http, const Clock& clock, Configuration configuration);

    // Never fails: every failure gives the unreachable status (all false, nothing named).
    QCoro::Task<HealthStatus> healthStatus();
    // Healthy, ready and one of ours.
    QCoro::Task<bool> healthCheck();
    // None on every failure.
    QCoro::Task<std::optional<MCPStatus>> mcpStatus();

    QCoro::Task<Result<AgentResult, AgentClientError>> execute(Request request, CancellationToken token = {});

    // Runs the request as a stream: `onStep` gets each step as it arrives, in order, on this
    // client's thread, and never after the task ended or the token was cancelled. A connection
    // lost after the final answer ends normally; lost before it, the run fails with an error for
    // which `isRecoverableStreamClose` is true, and the steps already delivered stand.
    using StepHandler = std::function<void(const AgentStep&)>;
    QCoro::Task<Result<void, AgentClientError>> stream(Request request, StepHandler onStep, CancellationToken token = {});
    static bool isRecoverableStreamClose(const AgentClientError& error);

    // The answers read on their own.
    static HealthStatus healthStatusFrom(int status, const QByteArray& body);
    static std::optional<MCPStatus> mcpStatusFrom(int status, const QByteArray& body);
    // The "error" or "message" of a JSON object when not blank, else the body's trimmed UTF-8 text.
    static std::optional<QString> backendErrorMessage(const QByteArray& body);

private:
    std::optional<HttpRequest> prepared(const QString& path, std::chrono::milliseconds idle) const;
    HttpRequest preparedPost(HttpRequest request, const Request& agentRequest) const;

    HttpClient& http_;
    const Clock& clock_;
    Configuration configuration_;
};

}  // namespace ploxen
