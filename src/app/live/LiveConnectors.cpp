#include "app/live/LiveConnectors.h"

#include "account/AuthManager.h"
#include "assistant/CloudConnectorManager.h"
#include "llm/ProxyClient.h"
#include "platform/Async.h"
#include "platform/BrowserLauncher.h"
#include "platform/Scheduler.h"
#include "settings/AccountDataScope.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>

namespace ploxen {

namespace {

CloudConnectorManager::Operations operationsOver(AuthManager& account)
{
    QPointer<AuthManager> auth(&account);
    auto browser = std::make_shared<DesktopBrowserLauncher>();
    CloudConnectorManager::Operations ops = CloudConnectorManager::over(
        ProxyClient::shared(),
        [auth]() -> QCoro::Task<std::optional<QString>> {
            if (!auth)
                co_return std::nullopt;
            std::optional<QString> token = co_await auth->ensureAccessToken();
            co_return token;
        },
        [browser](const QUrl& url) { return browser->openInDefaultBrowser(url); },
        [](Duration delay) -> QCoro::Task<void> { co_await sleepFor(Scheduler::main(), delay); });
    ops.tokenWaitsForUser = [auth] { return auth && auth->sessionWaitsForKeyring(); };
    return ops;
}

}  // namespace

ConnectorManager& LiveConnectors::manager(AuthManager& account)
{
    // Owned by the application object, so it goes before the event loop's objects do.
    static QPointer<CloudConnectorManager> made;
    if (!made)
        made = new CloudConnectorManager(operationsOver(account), AccountDataScope::shared(), QCoreApplication::instance());
    return *made;
}

QJsonObject LiveConnectors::statusItem(const ConnectorManager& connectors, AssistantConnectorProvider provider)
{
    const AssistantConnectorState state = connectors.state(provider);
    const auto status = [&state] {
        switch (state.status) {
        case AssistantConnectorState::Status::disconnected: return QStringLiteral("disconnected");
        case AssistantConnectorState::Status::connecting: return QStringLiteral("connecting");
        case AssistantConnectorState::Status::connected: return QStringLiteral("connected");
        case AssistantConnectorState::Status::unavailable: break;
        }
        return QStringLiteral("unavailable");
    };
    QStringList capabilities;
    for (const ConnectorCapability capability : AssistantConnectorProviders::capabilities(provider))
        capabilities.append(rawValueOf(capability));
    capabilities.sort();
    const auto date = [](const std::optional<QDateTime>& when) {
        return when ? QJsonValue(when->toUTC().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
    };
    return {{QStringLiteral("provider"), AssistantConnectorProviders::id(provider)},
            {QStringLiteral("displayName"), AssistantConnectorProviders::displayName(provider)},
            {QStringLiteral("status"), status()},
            {QStringLiteral("detail"), state.detail},
            {QStringLiteral("connected"), state.isConnected()},
            {QStringLiteral("needsReauth"), state.needsReauth},
            {QStringLiteral("capabilities"), QJsonArray::fromStringList(capabilities)},
            {QStringLiteral("providerAccountLabel"), state.providerAccountLabel ? QJsonValue(*state.providerAccountLabel) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("lastConnectedAt"), date(state.lastConnectedAt)},
            {QStringLiteral("lastSyncedAt"), date(state.lastSyncedAt)}};
}

void LiveConnectors::bindRoutes(AgentLoopbackRoutes::Operations& ops, ConnectorManager& connectors)
{
    QPointer<ConnectorManager> manager(&connectors);
    ops.connectorStatus = keepingCaptures([manager]() -> QCoro::Task<AgentLoopbackConnectorStatus> {
        AgentLoopbackConnectorStatus answer;
        if (!manager)
            co_return answer;
        answer.refreshed = co_await manager->refreshStatesFromCloud();
        if (!manager)
            co_return answer;
        for (const AssistantConnectorProvider provider : AssistantConnectorProviders::allCases())
            answer.items.append(statusItem(*manager, provider));
        co_return answer;
    });
    ops.connectorSession = [manager](QString provider) -> QCoro::Task<ConnectorConnectResult> {
        const std::optional<AssistantConnectorProvider> which = AssistantConnectorProviders::fromId(provider);
        if (!manager || !which)
            co_return ConnectorConnectResult{false, QStringLiteral("Connections are not available right now."), QStringLiteral("CONNECTOR_SESSION_UNAVAILABLE")};
        ConnectorConnectResult result = co_await manager->connectResult(*which);
        co_return result;
    };
    ops.connectorAction = [manager](QString provider, QString action, QJsonObject input, std::optional<QString> key,
                                    bool confirmed) -> QCoro::Task<Result<QJsonObject, AgentLoopbackConnectorFailure>> {
        const std::optional<AssistantConnectorProvider> which = AssistantConnectorProviders::fromId(provider);
        if (!manager || !which)
            co_return failure(AgentLoopbackConnectorFailure{QStringLiteral("Connections are not available right now."), false});
        const ConnectorActionResult result =
            co_await manager->performConnectorAction(*which, std::move(action), std::move(input), std::move(key), confirmed);
        if (!result)
            co_return failure(AgentLoopbackConnectorFailure{result.error().description, ConnectorManager::actionFailureNeedsReauth(result.error())});
        co_return QJsonObject(result.value());
    };
}

SummaryWorkspaceController::Services::ConnectorCalls LiveConnectors::workspaceCalls(ConnectorManager& connectors)
{
    using Options = std::optional<QList<ConnectorPickerOption>>;
    QPointer<ConnectorManager> manager(&connectors);
    const auto gone = [](AssistantConnectorProvider provider) {
        return ConnectorDeliveryResult{ConnectorDeliveryResult::Kind::unavailable,
                                       AssistantConnectorProviders::displayName(provider) + QStringLiteral(" is not available right now.")};
    };
    SummaryWorkspaceController::Services::ConnectorCalls calls;
    calls.searchNotionDestinations = [manager](QString query, int limit) -> QCoro::Task<Options> {
        if (!manager)
            co_return std::nullopt;
        const ConnectorOptionsResult found = co_await manager->searchNotionDestinations(std::move(query), limit);
        if (!found)
            co_return std::nullopt;
        co_return Options(found.value());
    };
    calls.listSlackChannels = [manager](int limit) -> QCoro::Task<Options> {
        if (!manager)
            co_return std::nullopt;
        const ConnectorOptionsResult found = co_await manager->listSlackChannels(limit);
        if (!found)
            co_return std::nullopt;
        co_return Options(found.value());
    };
    // Each call is one press of the workspace's button: a new nonce, so a deliberate repeat is a
    // new write.
    calls.deliverNote = [manager, gone](ConnectorNotePayload note, QString destination) -> QCoro::Task<ConnectorDeliveryResult> {
        if (!manager)
            co_return gone(AssistantConnectorProvider::notion);
        QString press = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ConnectorDeliveryResult result =
            co_await manager->deliverNote(AssistantConnectorProvider::notion, std::move(note), std::move(destination), std::move(press));
        co_return result;
    };
    calls.sendSlackMessage = [manager, gone](QString channel, QString text, std::optional<QString> threadTs) -> QCoro::Task<ConnectorDeliveryResult> {
        if (!manager)
            co_return gone(AssistantConnectorProvider::slack);
        QString press = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ConnectorDeliveryResult result = co_await manager->sendSlackMessage(std::move(channel), std::move(text), std::move(threadTs), std::move(press));
        co_return result;
    };
    calls.deliverCalendarEvent = [manager, gone](AssistantConnectorProvider provider,
                                                 ConnectorCalendarEventPayload event) -> QCoro::Task<ConnectorDeliveryResult> {
        if (!manager)
            co_return gone(provider);
        QString press = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ConnectorDeliveryResult result = co_await manager->deliverCalendarEvent(provider, std::move(event), std::move(press));
        co_return result;
    };
    return calls;
}

}  // namespace ploxen
