#include "assistant/ConnectorManager.h"

#include <QTimer>

namespace ploxen {

namespace AssistantConnectorProviders {

QColor tint(AssistantConnectorProvider provider)
{
    switch (provider) {
    case AssistantConnectorProvider::googleCalendar: return QColor::fromRgbF(0.2f, 0.52f, 0.98f);
    case AssistantConnectorProvider::outlookCalendar: return QColor::fromRgbF(0.0f, 0.46f, 0.9f);
    case AssistantConnectorProvider::notion: return QColor::fromRgbF(0.2f, 0.2f, 0.2f);
    case AssistantConnectorProvider::slack: return QColor::fromRgbF(0.29f, 0.19f, 0.5f);
    }
    return {};
}

QString fallbackSymbolName(AssistantConnectorProvider provider)
{
    switch (provider) {
    case AssistantConnectorProvider::googleCalendar: return QStringLiteral("calendar.badge.plus");
    case AssistantConnectorProvider::outlookCalendar: return QStringLiteral("envelope.badge");
    case AssistantConnectorProvider::notion: return QStringLiteral("doc.text");
    case AssistantConnectorProvider::slack: return QStringLiteral("bubble.left.and.bubble.right");
    }
    return {};
}

}  // namespace AssistantConnectorProviders

AssistantConnectorState UnavailableConnectorManager::state(AssistantConnectorProvider) const
{
    AssistantConnectorState state;
    // Nothing was ever connected: the service is not in trouble, it is just not there.
    state.status = AssistantConnectorState::Status::disconnected;
    state.detail = QStringLiteral("Not available in this build");
    return state;
}

void UnavailableConnectorManager::answer(AssistantConnectorProvider provider, Sentence done)
{
    const QString sentence = AssistantConnectorProviders::displayName(provider)
                             + QStringLiteral(" connections are not available in this build.");
    QTimer::singleShot(0, this, [done = std::move(done), sentence] { done(sentence); });
}

void UnavailableConnectorManager::connectProvider(AssistantConnectorProvider provider, Sentence done)
{
    answer(provider, std::move(done));
}

void UnavailableConnectorManager::testConnection(AssistantConnectorProvider provider, Sentence done)
{
    answer(provider, std::move(done));
}

void UnavailableConnectorManager::disconnectConfirmed(AssistantConnectorProvider provider, Sentence done)
{
    answer(provider, std::move(done));
}

}  // namespace ploxen
