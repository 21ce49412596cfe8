/*
 * Asks the runtime one of two questions and turns the answer into a plain value for a callback.
 * Each entry point builds its request with requestFor, hands it to the coroutine ask and starts
 * that detached, so the result arrives through done and not as a return value. A transport failure
 * is folded into status 0 with an empty body, so the parsers see the same kind of input for every
 * outcome.
 */
#include "agent/AgentRuntimeHealthCheck.h"

#include "agent/AgentRuntimeClient.h"
#include "agent/TuskelLocalAgentAuth.h"
#include "platform/Async.h"
#include "platform/HttpClient.h"


namespace ploxen::AgentRuntimeHealthCheck {

namespace {

HttpRequest requestFor(const AgentProcessManager::RuntimeEndpoint& endpoint, const char* path, std::chrono::milliseconds timeout)
{
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(endpoint.port).arg(QLatin1String(path)));
    request.setHeader(TuskelLocalAgentAuth::authorizationHeaderName.toLatin1(),
                      TuskelLocalAgentAuth::authorizationHeaderValue(endpoint.token).toUtf8());
    request.timeout = timeout;
    request.maximumResponseBytes = 1024 * 1024;
    return request;
}

// The request and the callback are taken by value, so they live in the coroutine while it is
// suspended. The client is only referenced and must outlive the request.
QCoro::Task<void> ask(HttpClient& http, HttpRequest request, std::function<void(int, QByteArray)> done)
{
    const auto result = co_await http.send(std::move(request));
    if (result.ok())
        done(result.value().status, result.value().body);
    else
        done(0, {});
}

}  // namespace

// The client's readers decide what an answer says; the manager keeps only what it acts on.
AgentProcessManager::HealthStatus parseHealth(int status, const QByteArray& body)
{
    const LocalAgentClient::HealthStatus read = LocalAgentClient::healthStatusFrom(status, body);
    AgentProcessManager::HealthStatus health;
    health.isHealthy = read.isHealthy;
    // Readiness counts only together with health: an answer read as ready but not healthy gives
    // isReady false.
    health.isReady = read.isHealthy && read.isReady;
    health.runtimeId = read.runtime;
    return health;
}

std::optional<ToolReport> parseToolReport(int status, const QByteArray& body)
{
    const auto read = LocalAgentClient::mcpStatusFrom(status, body);
    if (!read)
        return std::nullopt;
    ToolReport report;
    for (const LocalAgentClient::MCPStatus::Tool& tool : read->tools) {
        // Nameless tools are dropped, so a report can hold an empty list. That differs from
        // nullopt, which means the answer could not be read.
        if (!tool.name.isEmpty())
            report.tools.append(tool.name);
    }
    report.errorMessage = read->errorMessage;
    return report;
}

void healthStatus(HttpClient& http, const AgentProcessManager::RuntimeEndpoint& endpoint,
                  std::function<void(AgentProcessManager::HealthStatus)> done)
{
    startDetached(ask(http, requestFor(endpoint, "/health", std::chrono::seconds(3)),
                      [done = std::move(done)](int status, const QByteArray& body) { done(parseHealth(status, body)); }),
                  QStringLiteral("agent runtime health"));
}

void toolReport(HttpClient& http, const AgentProcessManager::RuntimeEndpoint& endpoint,
                std::function<void(std::optional<ToolReport>)> done)
{
    startDetached(ask(http, requestFor(endpoint, "/mcp/status", std::chrono::seconds(4)),
                      [done = std::move(done)](int status, const QByteArray& body) { done(parseToolReport(status, body)); }),
                  QStringLiteral("agent runtime tool status"));
}

}  // namespace ploxen::AgentRuntimeHealthCheck
