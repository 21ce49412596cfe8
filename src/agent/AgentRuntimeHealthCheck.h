#pragma once

// The two questions the manager asks its runtime over loopback HTTP: is it healthy and ready
// (`/health`, 3 s), and which tools has it loaded (`/mcp/status`, 4 s). Each carries the bearer
// token of the launch; a failed or malformed answer is simply "not healthy" or "no report".

#include "agent/AgentProcessManager.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

class HttpClient;

namespace AgentRuntimeHealthCheck {

struct ToolReport {
    QStringList tools;
    std::optional<QString> errorMessage;
};

// What a /health answer (status code and body) says.
AgentProcessManager::HealthStatus parseHealth(int status, const QByteArray& body);
// A /mcp/status answer: the names of the tools listed (as names or as objects with a "name").
std::optional<ToolReport> parseToolReport(int status, const QByteArray& body);

void healthStatus(HttpClient& http, const AgentProcessManager::RuntimeEndpoint& endpoint,
                  std::function<void(AgentProcessManager::HealthStatus)> done);
void toolReport(HttpClient& http, const AgentProcessManager::RuntimeEndpoint& endpoint,
                std::function<void(std::optional<ToolReport>)> done);

}  // namespace AgentRuntimeHealthCheck

}  // namespace ploxen
