#include "app/live/LiveConnectors.h"

#include "account/AuthManager.h"
#include "assistant/CloudConnectorManager.h"
#include "llm/ProxyClient.h"
#include "platform/Async.h"
#include "platform/BrowserLauncher.h"
#include "platform/Scheduler.h"
#include "settings/AccountDataScope.h"

#include <QCoreApplication>
#include <QPointer>

namespace ploxen {

namespace {

CloudConnectorManager::Operations operationsOver(AuthManager& account)
{
    QPointer<AuthManager> auth(&account);
    auto browser = std::make_shared<DesktopBrowserLauncher>();
    return CloudConnectorManager::over(
        ProxyClient::shared(),
        [auth]() -> QCoro::Task<std::optional<QString>> {
            if (!auth)
                co_return std::nullopt;
            std::optional<QString> token = co_await auth->ensureAccessToken();
            co_return token;
        },
        [browser](const QUrl& url) { return browser->openInDefaultBrowser(url); },
        [](Duration delay) -> QCoro::Task<void> { co_await sleepFor(Scheduler::main(), delay); });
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

}  // namespace ploxen
