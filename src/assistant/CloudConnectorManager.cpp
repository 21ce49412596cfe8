#include "assistant/CloudConnectorManager.h"

#include "platform/Async.h"

#include <QPointer>

#include <array>

namespace ploxen {

namespace {

using Status = AssistantConnectorState::Status;
using namespace AssistantConnectorProviders;

bool containsMarker(const QString& lower, bool withParentPage)
{
    for (const char* marker : {"nango", "supabase", "oauth", "client id", "redirect uri", "integration id", "secret", "token", "scope"}) {
        if (lower.contains(QLatin1String(marker)))
            return true;
    }
    return withParentPage && lower.contains(QLatin1String("parent page"));
}

}  // namespace

CloudConnectorManager::CloudConnectorManager(Operations operations, AccountDataScope& scope, QObject* parent)
    : ConnectorManager(parent), ops_(std::move(operations)), scope_(scope), lease_(scope.current())
{
    // The states are the account's: another account starts from the default and asks again.
    accountObserver_ = scope_.notificationCenter().addObserver(
        AccountDataScope::kAccountDataDidChange, &scope_,
        [this](const Notification&) {
            lease_ = scope_.current();
            states_.clear();
            Q_EMIT statesChanged();
            refreshStatesFromStorage();
        },
        this);
}

CloudConnectorManager::~CloudConnectorManager()
{
    *alive_ = false;
}

AssistantConnectorState CloudConnectorManager::state(AssistantConnectorProvider provider) const
{
    return states_.value(provider, AssistantConnectorState{});
}

void CloudConnectorManager::setState(AssistantConnectorProvider provider, AssistantConnectorState state)
{
    if (states_.value(provider) == state && states_.contains(provider))
        return;
    states_.insert(provider, std::move(state));
    Q_EMIT statesChanged();
}

void CloudConnectorManager::setUnavailable(AssistantConnectorProvider provider, const QString& detail, const AssistantConnectorState& from)
{
    AssistantConnectorState state = from;
    state.status = Status::unavailable;
    state.detail = detail;
    setState(provider, state);
}

std::optional<QString> CloudConnectorManager::cleanProviderAccountLabel(const std::optional<QString>& label)
{
    if (!label)
        return std::nullopt;
    const QString trimmed = label->trimmed();
    if (trimmed.isEmpty() || containsMarker(trimmed.toLower(), false))
        return std::nullopt;
    return trimmed;
}

QString CloudConnectorManager::userFacingCloudDetail(const QString& detail, Status status, bool needsReauth)
{
    const QString trimmed = detail.trimmed();
    if (containsMarker(trimmed.toLower(), true)) {
        if (needsReauth)
            return QStringLiteral("Reconnect this tool to keep using it.");
        switch (status) {
        case Status::disconnected: return QStringLiteral("Disconnected");
        case Status::connecting: return QStringLiteral("Finish sign-in");
        case Status::connected: return QStringLiteral("Connected");
        case Status::unavailable: return QStringLiteral("Connection check failed");
        }
    }
    if (!trimmed.isEmpty())
        return trimmed;
    switch (status) {
    case Status::disconnected: return QStringLiteral("Not connected");
    case Status::connecting: return QStringLiteral("Finish sign-in");
    case Status::connected: return QStringLiteral("Connected");
    case Status::unavailable: break;
    }
    return needsReauth ? QStringLiteral("Reconnect") : QStringLiteral("Needs attention");
}

void CloudConnectorManager::applyCloudStates(const QList<ConnectorCloudState>& cloud)
{
    for (const AssistantConnectorProvider provider : allCases()) {
        const auto found = std::find_if(cloud.begin(), cloud.end(), [&](const ConnectorCloudState& s) { return s.provider == id(provider); });
        if (found == cloud.end()) {
            setState(provider, AssistantConnectorState{});
            continue;
        }
        AssistantConnectorState state;
        state.status = found->status == QLatin1String("connected") ? Status::connected
            : found->status == QLatin1String("pending")            ? Status::connecting
            : found->status == QLatin1String("reauth_required") || found->status == QLatin1String("unavailable") ? Status::unavailable
                                                                                                                   : Status::disconnected;
        state.needsReauth = found->status == QLatin1String("reauth_required");
        state.providerAccountLabel = cleanProviderAccountLabel(found->providerAccountLabel);
        state.detail = state.status == Status::connected && state.providerAccountLabel
            ? QStringLiteral("Connected as ") + *state.providerAccountLabel
            : userFacingCloudDetail(found->detail, state.status, state.needsReauth);
        state.lastConnectedAt = found->connectedAt;
        state.lastSyncedAt = found->lastCheckedAt ? found->lastCheckedAt : found->connectedAt;
        setState(provider, state);
    }
}

QCoro::Task<bool> CloudConnectorManager::refreshStatesFromCloud()
{
    const std::shared_ptr<bool> alive = alive_;
    const AccountDataLease lease = lease_;
    // Awaited in a statement of its own: GCC 12 destroys the result of a co_await inside a
    // conditional expression twice (a double free of the token).
    std::optional<QString> token;
    if (ops_.ensureAccessToken)
        token = co_await ops_.ensureAccessToken();
    if (!*alive || !leaseHolds(lease))
        co_return false;
    if (!token || token->isEmpty()) {
        for (const AssistantConnectorProvider provider : allCases())
            setUnavailable(provider, QStringLiteral("Sign in to connect"), state(provider));
        co_return false;
    }
    const Result<ConnectorStatusResponse, QString> status = co_await ops_.fetchStatus(*token);
    // A reply for an account no longer shown is dropped.
    if (!*alive || !leaseHolds(lease))
        co_return false;
    if (!status) {
        for (const AssistantConnectorProvider provider : allCases())
            setUnavailable(provider, QStringLiteral("Connection check failed"), state(provider));
        co_return false;
    }
    applyCloudStates(status.value().connectors);
    co_return true;
}

void CloudConnectorManager::refreshStatesFromStorage()
{
    for (const AssistantConnectorProvider provider : allCases()) {
        if (!states_.contains(provider))
            states_.insert(provider, AssistantConnectorState{});
    }
    startDetached(refreshStatesFromCloud(), QStringLiteral("connector_refresh"));
}

QCoro::Task<QString> CloudConnectorManager::connect(AssistantConnectorProvider provider)
{
    const std::shared_ptr<bool> alive = alive_;
    const AccountDataLease lease = lease_;
    const QString name = displayName(provider);
    const QString couldNotStart = name + QStringLiteral(" connection could not start. Try again in a moment.");
    const AssistantConnectorState before = state(provider);
    AssistantConnectorState connecting = before;
    connecting.status = Status::connecting;
    connecting.detail = QStringLiteral("Connecting...");
    connecting.tokenExpiresAt.reset();
    connecting.needsReauth = false;
    setState(provider, connecting);

    std::optional<QString> token;
    if (ops_.ensureAccessToken)
        token = co_await ops_.ensureAccessToken();
    if (!*alive || !leaseHolds(lease))
        co_return QString();
    if (!token || token->isEmpty()) {
        setUnavailable(provider, QStringLiteral("Sign in to connect"), before);
        co_return QStringLiteral("Sign in to connect ") + name + QStringLiteral(".");
    }
    const Result<ConnectorSessionResponse, QString> session = co_await ops_.createSession(id(provider), *token);
    if (!*alive || !leaseHolds(lease))
        co_return QString();
    if (!session) {
        setUnavailable(provider, QStringLiteral("Connection failed"), before);
        co_return couldNotStart;
    }
    const QUrl link(session.value().connectLink.value_or(QString()));
    if (!link.isValid() || link.scheme().toLower() != QLatin1String("https") || link.host().isEmpty()) {
        setUnavailable(provider, QStringLiteral("Connection link unavailable"), before);
        co_return couldNotStart;
    }
    if (ops_.openInBrowser)
        ops_.openInBrowser(link);
    connecting.detail = QStringLiteral("Finish authorization in the browser");
    setState(provider, connecting);
    const QString opened = name + QStringLiteral(" opened in your browser.");

    for (const int seconds : {1, 2, 3, 5}) {
        if (ops_.sleep)
            co_await ops_.sleep(std::chrono::seconds(seconds));
        if (!*alive || !leaseHolds(lease))
            co_return QString();
        co_await refreshStatesFromCloud();
        if (!*alive || !leaseHolds(lease))
            co_return QString();
        const AssistantConnectorState now = state(provider);
        if (now.isConnected()) {
            const QString label = now.providerAccountLabel.value_or(QString());
            co_return label.isEmpty() ? name + QStringLiteral(" connected.") : name + QStringLiteral(" connected as ") + label + QStringLiteral(".");
        }
        if (now.needsReauth)
            co_return name + QStringLiteral(" needs reconnect. Open Connections and reconnect it.");
    }
    co_return opened + QStringLiteral(" Finish authorization in the browser. This card will update after it connects.");
}

QCoro::Task<QString> CloudConnectorManager::disconnect(AssistantConnectorProvider provider)
{
    const std::shared_ptr<bool> alive = alive_;
    const AccountDataLease lease = lease_;
    const QString name = displayName(provider);
    const AssistantConnectorState before = state(provider);
    std::optional<QString> token;
    if (ops_.ensureAccessToken)
        token = co_await ops_.ensureAccessToken();
    if (!*alive || !leaseHolds(lease))
        co_return QString();
    if (!token || token->isEmpty()) {
        setUnavailable(provider, QStringLiteral("Sign in to manage connections"), before);
        co_return QStringLiteral("Sign in to disconnect ") + name + QStringLiteral(".");
    }
    const Result<void, QString> removed = co_await ops_.disconnect(id(provider), *token);
    if (!*alive || !leaseHolds(lease))
        co_return QString();
    if (!removed) {
        setState(provider, before);
        co_return name + QStringLiteral(" could not disconnect. Try again in a moment.");
    }
    const bool refreshed = co_await refreshStatesFromCloud();
    if (!*alive || !leaseHolds(lease))
        co_return QString();
    // Only what the backend confirms is reported: a link still there is no disconnection.
    if (refreshed && state(provider).isConnected())
        co_return name + QStringLiteral(" could not disconnect. Try again in a moment.");
    if (!refreshed)
        setState(provider, AssistantConnectorState{});
    co_return name + QStringLiteral(" disconnected.");
}

void CloudConnectorManager::connectProvider(AssistantConnectorProvider provider, Sentence done)
{
    startDetached(
        [](CloudConnectorManager* self, AssistantConnectorProvider p, Sentence reply, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
            const QString sentence = co_await self->connect(p);
            if (*alive && reply && !sentence.isEmpty())
                reply(sentence);
        }(this, provider, std::move(done), alive_),
        QStringLiteral("connector_connect"));
}

void CloudConnectorManager::testConnection(AssistantConnectorProvider provider, Sentence done)
{
    startDetached(
        [](CloudConnectorManager* self, AssistantConnectorProvider p, Sentence reply, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
            const bool answered = co_await self->refreshStatesFromCloud();
            if (!*alive || !reply)
                co_return;
            const AssistantConnectorState now = self->state(p);
            const QString name = displayName(p);
            reply(!answered ? name + QStringLiteral(" could not be checked. Try again in a moment.")
                  : now.isConnected() ? name + QStringLiteral(" is connected.")
                                      : name + QStringLiteral(" is not connected."));
        }(this, provider, std::move(done), alive_),
        QStringLiteral("connector_test"));
}

void CloudConnectorManager::disconnectConfirmed(AssistantConnectorProvider provider, Sentence done)
{
    startDetached(
        [](CloudConnectorManager* self, AssistantConnectorProvider p, Sentence reply, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
            const QString sentence = co_await self->disconnect(p);
            if (*alive && reply && !sentence.isEmpty())
                reply(sentence);
        }(this, provider, std::move(done), alive_),
        QStringLiteral("connector_disconnect"));
}

}  // namespace ploxen
