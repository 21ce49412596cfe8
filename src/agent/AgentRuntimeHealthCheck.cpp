#include "agent/AgentRuntimeHealthCheck.h"

#include "agent/TuskelLocalAgentAuth.h"
#include "platform/Async.h"
#include "platform/HttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

QCoro::Task<void> ask(HttpClient& http, HttpRequest request, std::function<void(int, QByteArray)> done)
{
    const auto result = co_await http.send(std::move(request));
    if (result.ok())
        done(result.value().status, result.value().body);
    else
        done(0, {});
}

}  // namespace

AgentProcessManager::HealthStatus parseHealth(int status, const QByteArray& body)
{
    AgentProcessManager::HealthStatus health;
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    if (status != 200 || json.value(QStringLiteral("status")).toString() != QStringLiteral("ok"))
        return health;
    health.isHealthy = true;
    const QJsonValue ready = json.value(QStringLiteral("ready"));
    health.isReady = ready.isUndefined() || ready.toBool(false);
    if (json.value(QStringLiteral("runtime")).isString())
        health.runtimeId = json.value(QStringLiteral("runtime")).toString();
    return health;
}

std::optional<ToolReport> parseToolReport(int status, const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (status != 200 || !document.isObject())
        return std::nullopt;
    ToolReport report;
    for (const QJsonValue& tool : document.object().value(QStringLiteral("tools")).toArray()) {
        const QString name = tool.isString() ? tool.toString() : tool.toObject().value(QStringLiteral("name")).toString();
        if (!name.isEmpty())
            report.tools.append(name);
    }
    const QJsonValue error = document.object().value(QStringLiteral("errorMessage"));
    if (error.isString())
        report.errorMessage = error.toString();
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
