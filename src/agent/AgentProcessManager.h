#pragma once

// The local agent runtime as the Assistant settings see and drive it: the runtime's process
// (status, start-up phase, issue, last error, the tools it reported), its provisioner, its health
// endpoint and the application's loopback API. Everything is read on the main thread; `changed`
// announces any change. The asynchronous calls answer on the main thread.

#include "agent/UserCommandReadiness.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

class AgentProcessManager : public QObject {
    Q_OBJECT

public:
    enum class Status { notInstalled, installing, starting, ready, error };
    enum class StartupPhase { idle, preparing, launching, healthChecking, ready, failed };
    enum class RuntimeIssue {
        nodeMissing,
        launchFailed,
        localAPIFailed,
        healthTimeout,
        mcpConfigInvalid,
        mcpToolsLoading,
        mcpStatusTimeout,
        staleGeneratedAgent,
        localRuntimeDisabled,
    };
    enum class StartupSource { appStart, quickSetup, restart, checkConnection, manualStart };

    static QString headline(RuntimeIssue issue);
    // What the user reads for the current issue: for a launch failure the failure's own text
    // when there is one (the launch error, the exit of a runtime that ran, a changed
    // configuration), which the generic headline would misstate; the same for a health time-out
    // of a runtime that had answered (`afterRunning`), which did pass its health check; otherwise
    // the headline.
    static QString issueText(RuntimeIssue issue, const std::optional<QString>& lastError, bool afterRunning = false);
    static QString recoveryHint(RuntimeIssue issue);
    static const QString localRuntimeDisabledMessage;

    // What the runtime's /health answered; both flags false when it did not answer.
    struct HealthStatus {
        bool isHealthy = false;
        bool isReady = false;
        std::optional<QString> runtimeId;
        // The runtime is one the application manages.
        bool isOpenDozuveRuntime() const;
    };

    struct State {
        Status status = Status::notInstalled;
        StartupPhase startupPhase = StartupPhase::idle;
        // The agent is on and its core service online.
        bool isOperational = false;
        std::optional<RuntimeIssue> runtimeIssue;
        std::optional<QString> lastError;
        // The failure ended a runtime that had run and answered (it was killed, crashed or
        // stopped answering), not a start.
        bool failedAfterRunning = false;
        // The runtime is set up and not running, with nothing wrong: stopped after a while without
        // requests, or not yet started since launch. The next request starts it by itself, with
        // no set-up; its tools load then.
        bool restsUntilNextRequest = false;
        // The names of the tools the runtime last reported available; none before a report and
        // while the agent or the local runtime is off.
        std::optional<QStringList> loadedTools;
        std::optional<QDateTime> lastSuccessfulCoreHealthCheckAt;
        std::optional<QDateTime> lastSuccessfulMCPStatusCheckAt;
        // The provisioner.
        bool isProvisioning = false;
        QString provisionStep;  // e.g. "Installing dependencies..."
        // How far the provisioner's run has come, 0 to 1.
        double provisionProgress = 0;
        std::optional<QString> provisionerError;
        // The application's loopback API.
        bool localAPIRunning = false;
        std::optional<QString> localAPIError;
    };

    using QObject::QObject;
    ~AgentProcessManager() override = default;

    virtual State state() const = 0;
    // Return at once; the effects arrive through `changed`.
    virtual void start(StartupSource source) = 0;
    // A start that first switches the agent on, when the local runtime may run at all.
    virtual void startIfEnabled(StartupSource source) { start(source); }
    virtual void stop() = 0;
    virtual void clearProvisionerError() = 0;
    // Gets the runtime ready for a command, starting or installing it as needed, while the Agent
    // switch is on; with the switch off it answers `UserCommandReadiness::agentOff()` and starts
    // nothing. The set-up and quick set-up turn the switch on before they ask.
    virtual void ensureReadyForUserCommand(double timeoutSeconds, bool requiresModelProvider,
                                           std::function<void(UserCommandReadiness)> done) = 0;
    // Renews the tool report; `done` once it is applied (or superseded).
    virtual void refreshMCPStatus(std::function<void()> done) = 0;
    virtual void healthStatus(std::function<void(HealthStatus)> done) = 0;

    // Where the application reaches the runtime it launched: its port and the token of this launch.
    // None unless the listener on that port is the runtime process itself, so that the token never
    // goes to a process that took the port.
    struct RuntimeEndpoint {
        quint16 port = 0;
        QString token;
    };
    virtual std::optional<RuntimeEndpoint> runtimeEndpoint() const { return std::nullopt; }
    // A model answers the agent's turns without the managed cloud or a provider key (a downloaded
    // local model).
    virtual bool hasKeylessModelLane() const { return false; }
    // A user command began: a pending idle stop is called off.
    virtual void noteUserCommandActivity() {}
    // A user command ended: the runtime stops after `delaySeconds` (120 when none) without another.
    virtual void scheduleIdleStopAfterUserCommand(std::optional<double> delaySeconds = std::nullopt) { (void)delaySeconds; }
    // The agent's configuration changed: a running runtime is stopped after `delaySeconds` so that
    // the next start reads the new configuration; requests within the delay collapse into one.
    virtual void scheduleConfigurationRefresh(double delaySeconds = 0.9) { (void)delaySeconds; }

Q_SIGNALS:
    void changed();
};

// This build has no agent runtime: nothing starts, every answer says so, and no check ever
// reports it healthy.
class UnavailableAgentProcessManager final : public AgentProcessManager {
    Q_OBJECT

public:
    static const QString unavailableMessage;

    using AgentProcessManager::AgentProcessManager;

    State state() const override;
    void start(StartupSource) override {}
    void startIfEnabled(StartupSource) override {}
    void stop() override {}
    void clearProvisionerError() override {}
    void ensureReadyForUserCommand(double, bool, std::function<void(UserCommandReadiness)> done) override;
    void refreshMCPStatus(std::function<void()> done) override;
    void healthStatus(std::function<void(HealthStatus)> done) override;
};

}  // namespace ploxen
