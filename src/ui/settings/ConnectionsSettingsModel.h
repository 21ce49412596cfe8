#pragma once

// The Connections page: one card per cloud connector with its state and buttons (Connect or
// Reconnect, and Test and Disconnect while connected), a confirmation before a disconnection, and
// under the cards the sentence of the last connector call that finished. The page does no
// connector work itself; every call goes to the ConnectorManager.

#include "assistant/ConnectorManager.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ploxen {

namespace ConnectionsSettingsRules {
// The card's status line: {label, tone ("muted", "blue", "green", "orange")}.
struct StatusLine {
    QString label;
    QString tone;
    bool operator==(const StatusLine&) const = default;
};
StatusLine statusLine(const AssistantConnectorState& state);
// "Disconnect", "Reconnect" or "Connect".
QString primaryButton(const AssistantConnectorState& state);
QString description(AssistantConnectorProvider provider);
}  // namespace ConnectionsSettingsRules

class ConnectionsSettingsModel final : public QObject {
    Q_OBJECT
    // Per connector: {id, name, description, status, statusTone, detail (empty: none), primary (empty: no button),
    // connected, tint, logo (the address of its mark; empty: none, the symbol stands in), symbol}.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    // Whether connecting can work here; without it the cards offer no button.
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The connector whose disconnection waits for confirmation; empty: none.
    Q_PROPERTY(QString pendingDisconnectTitle READ pendingDisconnectTitle NOTIFY pendingChanged)
    Q_PROPERTY(bool disconnectPending READ disconnectPending NOTIFY pendingChanged)

public:
    // `imageResource` gives the address of an image resource by its name, empty when there is none.
    using ImageResource = std::function<QUrl(const QString& name)>;
    explicit ConnectionsSettingsModel(ConnectorManager& connectors, QObject* parent = nullptr, ImageResource imageResource = {});

    QVariantList cards() const;
    bool available() const { return connectors_.canConnect(); }
    QString message() const { return message_.value_or(QString()); }
    QString pendingDisconnectTitle() const;
    bool disconnectPending() const { return pending_.has_value(); }

    // The page is shown: the states are reloaded.
    Q_INVOKABLE void appear();
    // The card's primary button: connect (or reconnect), or ask to disconnect when connected.
    Q_INVOKABLE void primary(const QString& id);
    Q_INVOKABLE void test(const QString& id);
    Q_INVOKABLE void cancelDisconnect();
    Q_INVOKABLE void confirmDisconnect();

Q_SIGNALS:
    void cardsChanged();
    void messageChanged();
    void pendingChanged();

private:
    void show(const QString& sentence);

    ConnectorManager& connectors_;
    ImageResource imageResource_;
    std::optional<QString> message_;
    std::optional<AssistantConnectorProvider> pending_;
};

}  // namespace ploxen
