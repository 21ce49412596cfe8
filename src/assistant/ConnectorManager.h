#pragma once

// The assistant's cloud connectors (Google Calendar, Outlook Calendar, Notion, Slack): each one's
// state, and the connect, test and disconnect calls, each answering with a sentence for the user.
// Main thread; `statesChanged` announces any change of a state.

#include "records/AssistantConnectorProvider.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

namespace AssistantConnectorProviders {
// Beside the raw values and display names of records/AssistantConnectorProvider.h.
QColor tint(AssistantConnectorProvider provider);
QString fallbackSymbolName(AssistantConnectorProvider provider);
}  // namespace AssistantConnectorProviders

struct AssistantConnectorState {
    enum class Status { disconnected, connecting, connected, unavailable };
    Status status = Status::disconnected;
    QString detail = QStringLiteral("Disconnected");
    std::optional<QDateTime> lastConnectedAt;
    std::optional<QDateTime> tokenExpiresAt;
    std::optional<QDateTime> lastSyncedAt;
    bool needsReauth = false;
    std::optional<QString> providerAccountLabel;
    bool isConnected() const { return status == Status::connected; }
    bool operator==(const AssistantConnectorState&) const = default;
};

class ConnectorManager : public QObject {
    Q_OBJECT

public:
    using Sentence = std::function<void(QString)>;
    using QObject::QObject;
    ~ConnectorManager() override = default;

    virtual AssistantConnectorState state(AssistantConnectorProvider provider) const = 0;
    // Whether connecting can work at all; false where no connector backend exists.
    virtual bool canConnect() const { return true; }
    // Reloads the stored states, then refreshes them from the backend in the background.
    virtual void refreshStatesFromStorage() = 0;
    virtual void connectProvider(AssistantConnectorProvider provider, Sentence done) = 0;
    virtual void testConnection(AssistantConnectorProvider provider, Sentence done) = 0;
    virtual void disconnectConfirmed(AssistantConnectorProvider provider, Sentence done) = 0;

Q_SIGNALS:
    void statesChanged();
};

// This build has no connector backend: no connector is connected, none can be, and every call
// says so.
class UnavailableConnectorManager final : public ConnectorManager {
    Q_OBJECT

public:
    using ConnectorManager::ConnectorManager;

    AssistantConnectorState state(AssistantConnectorProvider provider) const override;
    bool canConnect() const override { return false; }
    void refreshStatesFromStorage() override {}
    void connectProvider(AssistantConnectorProvider provider, Sentence done) override;
    void testConnection(AssistantConnectorProvider provider, Sentence done) override;
    void disconnectConfirmed(AssistantConnectorProvider provider, Sentence done) override;

private:
    void answer(AssistantConnectorProvider provider, Sentence done);
};

}  // namespace ploxen
