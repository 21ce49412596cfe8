/*
 * Turns connector states into the cards of a settings page and carries presses back to the
 * connector manager. The manager owns the states; this model keeps just the last message and the
 * provider whose disconnect awaits confirmation. Connecting and testing go straight to the
 * manager, while disconnecting takes two steps: primary() marks the provider as pending, then
 * confirmDisconnect() or cancelDisconnect() settles it. Answers arrive through callbacks that end
 * in show().
 */
#include "ui/settings/ConnectionsSettingsModel.h"

#include <QPointer>
#include <QVariantMap>

namespace ploxen {

namespace ConnectionsSettingsRules {

namespace {
// The manager's detail for a connector it cannot reach because nobody is signed in.
const QString kSignInDetail = QStringLiteral("Sign in to connect");
}  // namespace

// Label and tone come from the status alone, except for `unavailable`, where needsReauth and the
// detail text decide. With the sign-in detail and no reauth needed it reads "Not connected" in
// muted; the same detail with needsReauth set reads "Reconnect" in orange.
StatusLine statusLine(const AssistantConnectorState& state)
{
    using S = AssistantConnectorState::Status;
    switch (state.status) {
    case S::disconnected: return {QStringLiteral("Not connected"), QStringLiteral("muted")};
    case S::connecting: return {QStringLiteral("Finish sign-in"), QStringLiteral("blue")};
    case S::connected: return {QStringLiteral("Connected"), QStringLiteral("green")};
    case S::unavailable:
        // Signed out, nothing needs fixing: the connector is simply not connected, and the card's
        // detail line says why.
        if (!state.needsReauth && state.detail.trimmed().compare(kSignInDetail, Qt::CaseInsensitive) == 0)
            return {QStringLiteral("Not connected"), QStringLiteral("muted")};
        return {state.needsReauth ? QStringLiteral("Reconnect") : QStringLiteral("Needs attention"), QStringLiteral("orange")};
    }
    return {};
}

// Being connected wins over needsReauth. primary() branches on the same isConnected() test, so the
// label and the action agree; a change to one needs the other.
QString primaryButton(const AssistantConnectorState& state)
{
    if (state.isConnected())
        return QStringLiteral("Disconnect");
    return state.needsReauth ? QStringLiteral("Reconnect") : QStringLiteral("Connect");
}

QString description(AssistantConnectorProvider provider)
{
    switch (provider) {
    case AssistantConnectorProvider::googleCalendar:
        return QStringLiteral("Let Ploxen read upcoming events and create confirmed calendar events.");
    case AssistantConnectorProvider::outlookCalendar:
        return QStringLiteral("Let Ploxen read your Outlook schedule and create confirmed events.");
    case AssistantConnectorProvider::notion:
        return QStringLiteral("Send notes, meeting summaries, and action outputs to Notion.");
    case AssistantConnectorProvider::slack:
        return QStringLiteral("Search channels and messages, then send only after confirmation.");
    }
    return {};
}

}  // namespace ConnectionsSettingsRules

ConnectionsSettingsModel::ConnectionsSettingsModel(ConnectorManager& connectors, QObject* parent, ImageResource imageResource)
    : QObject(parent)
    , connectors_(connectors)
    , imageResource_(std::move(imageResource))
{
    connect(&connectors_, &ConnectorManager::statesChanged, this, &ConnectionsSettingsModel::cardsChanged);
}

// Built anew from the manager on each read, one card per provider in the order of allCases(). An
// absent detail becomes an empty string, the button label is empty while available() is false, and
// the logo is empty when no image resolver was given.
QVariantList ConnectionsSettingsModel::cards() const
{
    namespace P = AssistantConnectorProviders;
    QVariantList list;
    for (const AssistantConnectorProvider provider : P::allCases()) {
        const AssistantConnectorState state = connectors_.state(provider);
        const auto line = ConnectionsSettingsRules::statusLine(state);
        list << QVariantMap{{QStringLiteral("id"), P::id(provider)},
                            {QStringLiteral("name"), P::displayName(provider)},
                            {QStringLiteral("description"), ConnectionsSettingsRules::description(provider)},
                            {QStringLiteral("status"), line.label},
                            {QStringLiteral("statusTone"), line.tone},
                            {QStringLiteral("detail"), connectors_.userFacingConnectionDetail(provider).value_or(QString())},
                            {QStringLiteral("primary"), available() ? ConnectionsSettingsRules::primaryButton(state) : QString()},
                            {QStringLiteral("connected"), state.isConnected()},
                            {QStringLiteral("tint"), P::tint(provider)},
                            {QStringLiteral("logo"), imageResource_ ? imageResource_(P::brandAssetName(provider)).toString() : QString()},
                            {QStringLiteral("symbol"), P::fallbackSymbolName(provider)}};
    }
    return list;
}

QString ConnectionsSettingsModel::pendingDisconnectTitle() const
{
    return pending_ ? QStringLiteral("Disconnect %1?").arg(AssistantConnectorProviders::displayName(*pending_))
                    : QStringLiteral("Disconnect tool?");
}

void ConnectionsSettingsModel::appear()
{
    connectors_.refreshStatesFromStorage();
    // Emitted here as well, so the page reads the cards again whether or not the refresh itself
    // reported a change.
    Q_EMIT cardsChanged();
}

void ConnectionsSettingsModel::show(const QString& sentence)
{
    // Signals even when the sentence is the same as before, so a repeated test with the same
    // answer is still announced.
    message_ = sentence;
    Q_EMIT messageChanged();
}

void ConnectionsSettingsModel::primary(const QString& id)
{
    const auto provider = AssistantConnectorProviders::fromId(id);
    if (!provider)
        return;
    // The state is read at the time of the press, not taken from the card shown. A connected
    // provider is just marked as pending here; nothing is disconnected until confirmDisconnect().
    if (connectors_.state(*provider).isConnected()) {
        pending_ = provider;
        Q_EMIT pendingChanged();
        return;
    }
    // The manager may answer after this model is destroyed, so the callback holds a guarded
    // pointer and drops the sentence if the model is gone. The one callback serves both of
    // connectProvider()'s handlers.
    QPointer<ConnectionsSettingsModel> self(this);
    const auto say = [self](const QString& sentence) {
        if (self)
            self->show(sentence);
    };
    connectors_.connectProvider(*provider, say, say);
}

void ConnectionsSettingsModel::test(const QString& id)
{
    const auto provider = AssistantConnectorProviders::fromId(id);
    if (!provider)
        return;
    QPointer<ConnectionsSettingsModel> self(this);
    connectors_.testConnection(*provider, [self](const QString& sentence) {
        if (self)
            self->show(sentence);
    });
}

void ConnectionsSettingsModel::cancelDisconnect()
{
    // With nothing pending there is no change to announce, so a second cancel, or one after a
    // confirm, does nothing.
    if (!pending_)
        return;
    pending_.reset();
    Q_EMIT pendingChanged();
}

void ConnectionsSettingsModel::confirmDisconnect()
{
    if (!pending_)
        return;
    // Copies the provider out and clears pending_ in one step, before the signal and the manager
    // call. Listeners then already see no pending disconnect, and a second confirm stops at the
    // check above instead of disconnecting twice.
    const AssistantConnectorProvider provider = *std::exchange(pending_, std::nullopt);
    Q_EMIT pendingChanged();
    QPointer<ConnectionsSettingsModel> self(this);
    connectors_.disconnectConfirmed(provider, [self](const QString& sentence) {
        if (self)
            self->show(sentence);
    });
}

}  // namespace ploxen
