/*
 * Keeps the link state of each connector for the current account and runs sign-in, status checks,
 * disconnects and actions through a set of replaceable operations. Status replies pass through
 * applyCloudStates to setState, which stores them and signals changes. Coroutines that go on using
 * the manager after a wait first copy alive_ and lease_, then test both on resuming, because the
 * manager may be destroyed or the account switched meanwhile. *alive has to be tested first, since
 * everything else reads members. The callback methods at the end start these coroutines detached
 * and pass on a sentence.
 */
#include "assistant/CloudConnectorManager.h"

#include "llm/ProxyClient.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "settings/StoredCollectionCoding.h"

#include <QPointer>

#include <array>

namespace ploxen {

namespace {

using Status = AssistantConnectorState::Status;
using namespace AssistantConnectorProviders;

// Looks for technical terms that should not be shown to the user. It matches substrings of text
// the caller has already lower-cased, so "secretary" counts through "secret".
bool containsMarker(const QString& lower, bool withParentPage)
{
    for (const char* marker : {"nango", "supabase", "oauth", "client id", "redirect uri", "integration id", "secret", "token", "scope"}) {
        if (lower.contains(QLatin1String(marker)))
            return true;
    }
    return withParentPage && lower.contains(QLatin1String("parent page"));
}

}  // namespace

namespace {

// Awaits a proxy call and reduces its error to the description text. The task is taken by value,
// so it lives in this coroutine's frame until it has been awaited.
template <typename T>
QCoro::Task<Result<T, QString>> describedFailure(QCoro::Task<ManagedResult<T>> call)
{
    ManagedResult<T> reply = co_await std::move(call);
    if (!reply)
        co_return failure(reply.error().description());
    co_return T(reply.value());
}

}  // namespace

CloudConnectorManager::Operations CloudConnectorManager::over(ProxyClient& proxy, std::function<QCoro::Task<std::optional<QString>>()> ensureAccessToken,
                                                              std::function<bool(const QUrl&)> openInBrowser,
                                                              std::function<QCoro::Task<void>(Duration)> sleep)
{
    // The lambdas below keep this plain pointer, so the proxy must outlive the operations and any
    // call still running through them.
    ProxyClient* p = &proxy;
    Operations ops;
    ops.ensureAccessToken = std::move(ensureAccessToken);
    ops.fetchStatus = [p](QString token) { return describedFailure(p->fetchConnectorStatus(std::move(token))); };
    ops.createSession = [p](QString provider, QString token) { return describedFailure(p->createConnectorSession(std::move(provider), std::move(token))); };
    ops.disconnect = [p](QString provider, QString token) -> QCoro::Task<Result<void, QString>> {
        ManagedResult<bool> reply = co_await p->disconnectConnector(std::move(provider), std::move(token));
        // Only the error side is looked at; the boolean in a successful reply is not. The
        // manager's disconnect asks for the status again afterwards to learn whether the link is
        // really gone.
        if (!reply)
            co_return failure(reply.error().description());
        co_return Result<void, QString>();
    };
    ops.runAction = [p](QString provider, QString action, QJsonObject input, std::optional<QString> key, bool confirmed,
                        QString token) -> QCoro::Task<ConnectorActionResult> {
        ManagedResult<QJsonObject> reply =
            co_await p->runConnectorAction(std::move(provider), std::move(action), std::move(input), std::move(key), confirmed, std::move(token));
        // Unlike the other operations, this failure also carries whether authentication was the
        // cause, beside the text. performConnectorAction passes it on to decide whether the tool
        // needs reconnecting.
        if (!reply)
            co_return failure(ConnectorActionFailure{reply.error().description(), reply.error().isNotAuthenticated()});
        co_return reply.value();
    };
    ops.openInBrowser = std::move(openInBrowser);
    ops.sleep = std::move(sleep);
    return ops;
}

const QString CloudConnectorManager::kKnowledgeEntriesKey = QStringLiteral("connector.knowledge.entries.v1");

CloudConnectorManager::CloudConnectorManager(Operations operations, AccountDataScope& scope, QObject* parent)
    : ConnectorManager(parent), ops_(std::move(operations)), scope_(scope), lease_(scope.current())
{
    if (ops_.now)
        setNow(ops_.now);
    loadKnowledgeEntries();
    // The states and the trace are the account's: another account starts from the default
    // states and its own trace, and asks again.
    accountObserver_ = scope_.notificationCenter().addObserver(
        AccountDataScope::kAccountDataDidChange, &scope_,
        [this](const Notification&) {
            // The new lease must be in place first, because loadKnowledgeEntries picks its storage
            // by it. Coroutines begun earlier still hold their copy of the old one and stop at
            // their next leaseHolds test.
            lease_ = scope_.current();
            states_.clear();
            loadKnowledgeEntries();
            Q_EMIT statesChanged();
            // When getting a token would have to wait for the user, no refresh starts. The states
            // stay empty, and state() answers with the default for each provider.
            if (ops_.tokenWaitsForUser && ops_.tokenWaitsForUser())
                return;
            refreshStatesFromStorage();
        },
        this);
}

void CloudConnectorManager::loadKnowledgeEntries()
{
    // Cleared before the storage is opened, so that without storage or a readable list the old
    // account's entries do not remain. The signal at the end is sent in either case.
    entries_.clear();
    if (const std::shared_ptr<UserDefaults> suite = scope_.defaults(lease_)) {
        QString problem;
        const auto stored = StoredCollectionCoding::readList<ConnectorKnowledgeEntry>(*suite, kKnowledgeEntriesKey, ConnectorKnowledgeEntry::fromJson,
                                                                                     &problem);
        // A reported problem is only logged. Whatever list came back with it is still used.
        if (!problem.isEmpty())
            LogLine(QStringLiteral("[Connectors]"), QStringLiteral("⚠️")).text(QStringLiteral("Knowledge entries")).kv(QStringLiteral("problem"), problem);
        if (stored)
            entries_ = *stored;
        // Newest first, which recordKnowledgeEntry relies on when it cuts the end of the list. The
        // stable sort keeps entries with equal timestamps in their stored order.
        std::stable_sort(entries_.begin(), entries_.end(), [](const ConnectorKnowledgeEntry& a, const ConnectorKnowledgeEntry& b) {
            return a.timestamp.secondsSinceReferenceDate() > b.timestamp.secondsSinceReferenceDate();
        });
    }
    Q_EMIT knowledgeEntriesChanged();
}

void CloudConnectorManager::recordKnowledgeEntry(ConnectorKnowledgeEntry entry)
{
    // The new entry goes to the front and the cut takes from the back, so a full list loses its
    // last entry. The entry stays in memory and is signalled even when there is no storage or
    // saving fails.
    entries_.prepend(std::move(entry));
    if (entries_.size() > kKnowledgeEntryLimit)
        entries_.resize(kKnowledgeEntryLimit);
    if (const std::shared_ptr<UserDefaults> suite = scope_.defaults(lease_)) {
        if (!suite->setData(kKnowledgeEntriesKey, StoredCollectionCoding::encodedList(entries_)))
            LogLine(QStringLiteral("[Connectors]"), QStringLiteral("⚠️")).text(QStringLiteral("Knowledge entries not saved"));
    }
    Q_EMIT knowledgeEntriesChanged();
}

CloudConnectorManager::~CloudConnectorManager()
{
    *alive_ = false;
}

// A provider without an entry reads as the default state, so callers need no test of their own.
AssistantConnectorState CloudConnectorManager::state(AssistantConnectorProvider provider) const
{
    return states_.value(provider, AssistantConnectorState{});
}

void CloudConnectorManager::setState(AssistantConnectorProvider provider, AssistantConnectorState state)
{
    // The second test matters for a provider without an entry: value() would then return the
    // default, and a first default state would look unchanged and never be stored.
    if (states_.value(provider) == state && states_.contains(provider))
        return;
    // An account switch clears the states rather than setting them, so this is the same account's
    // link going away.
    const bool unlinked = states_.contains(provider) && states_.value(provider).status != Status::disconnected
                          && state.status == Status::disconnected;
    // unlinked is worked out before this insert replaces the old state. Any status but
    // disconnected counts, so a sign-in still in progress that ends disconnected signals too. The
    // insert comes before both signals, so a listener that calls state() reads the new value.
    states_.insert(provider, std::move(state));
    Q_EMIT statesChanged();
    if (unlinked)
        Q_EMIT providerDisconnected(provider);
}

// Overwrites only the status and detail; account label, times and the reauth flag come from the
// given state. The caller thus chooses whether to build on the current state or on one saved
// before a change.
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
    // A label that is blank or reads like a technical term, such as "OAuth user", becomes nullopt,
    // so the card says "Connected" without a name.
    if (trimmed.isEmpty() || containsMarker(trimmed.toLower(), false))
        return std::nullopt;
    return trimmed;
}

// Chooses the line a card shows. Text with a technical term is swapped for a plain phrase, other
// text is kept trimmed, and blank text gets a phrase for the status: "OAuth scope missing" while
// connecting gives "Finish sign-in", and "Server busy" stays as it is.
QString CloudConnectorManager::userFacingCloudDetail(const QString& detail, Status status, bool needsReauth)
{
    const QString trimmed = detail.trimmed();
    if (containsMarker(trimmed.toLower(), true)) {
        // Needing to reconnect outranks the status here, because it is the one case in which the
        // user has something to do.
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
    // Only this status goes on to the last line, where the reauth flag picks the wording. For the
    // other three a blank detail ignores that flag.
    case Status::unavailable: break;
    }
    return needsReauth ? QStringLiteral("Reconnect") : QStringLiteral("Needs attention");
}

void CloudConnectorManager::applyCloudStates(const QList<ConnectorCloudState>& cloud)
{
    // Goes over the known providers and not over the reply, so an id the reply has but this
    // program does not is ignored. A provider the reply leaves out goes back to the default state.
    for (const AssistantConnectorProvider provider : allCases()) {
        const auto found = std::find_if(cloud.begin(), cloud.end(), [&](const ConnectorCloudState& s) { return s.provider == id(provider); });
        if (found == cloud.end()) {
            setState(provider, AssistantConnectorState{});
            continue;
        }
        AssistantConnectorState state;
        // A status word not listed here counts as disconnected. Two words map to unavailable, and
        // needsReauth below keeps them apart.
        state.status = found->status == QLatin1String("connected") ? Status::connected
            : found->status == QLatin1String("pending")            ? Status::connecting
            : found->status == QLatin1String("reauth_required") || found->status == QLatin1String("unavailable") ? Status::unavailable
                                                                                                                   : Status::disconnected;
        state.needsReauth = found->status == QLatin1String("reauth_required");
        state.providerAccountLabel = cleanProviderAccountLabel(found->providerAccountLabel);
        // The label has been cleaned just above, so a name appears only if it passed; otherwise
        // the reply's own detail is used, filtered as well.
        state.detail = state.status == Status::connected && state.providerAccountLabel
            ? QStringLiteral("Connected as ") + *state.providerAccountLabel
            : userFacingCloudDetail(found->detail, state.status, state.needsReauth);
        state.lastConnectedAt = found->connectedAt;
        // Without a check time the connection time stands in. The state is built afresh, so a sync
        // time noted by performConnectorAction is replaced by what the reply says.
        state.lastSyncedAt = found->lastCheckedAt ? found->lastCheckedAt : found->connectedAt;
        setState(provider, state);
    }
}

// True only when a status reply was applied. False has two meanings for the states: after a
// destroyed manager or an account switch they are left alone, while without a token or after a
// failed fetch every provider is marked unavailable.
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
        // Each provider's current state is the base, so its label and times survive the marking
        // and only status and detail change.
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
    // Missing entries are put in directly, without signals. Once they are there, setState treats
    // an equal default state from the first reply as no change.
    for (const AssistantConnectorProvider provider : allCases()) {
        if (!states_.contains(provider))
            states_.insert(provider, AssistantConnectorState{});
    }
    startDetached(refreshStatesFromCloud(), QStringLiteral("connector_refresh"));
}

// Starts a sign-in and ends once the browser has the link. Success therefore means only that the
// page was handed over; pollConnectionAfterBrowserAuth finds out whether the user finished.
QCoro::Task<ConnectorConnectResult> CloudConnectorManager::connectResult(AssistantConnectorProvider provider)
{
    const std::shared_ptr<bool> alive = alive_;
    const AccountDataLease lease = lease_;
    const QString name = displayName(provider);
    const ConnectorConnectResult couldNotStart{false, name + QStringLiteral(" connection could not start. Try again in a moment."), std::nullopt};
    // Saved before the changes below. The failure branches build on it, so the earlier label,
    // times and reauth flag come back, with the status unavailable.
    const AssistantConnectorState before = state(provider);
    AssistantConnectorState connecting = before;
    connecting.status = Status::connecting;
    connecting.detail = QStringLiteral("Connecting...");
    connecting.tokenExpiresAt.reset();
    // With a leftover flag, one failed status check would keep it and make
    // pollConnectionAfterBrowserAuth give up at once.
    connecting.needsReauth = false;
    setState(provider, connecting);

    std::optional<QString> token;
    if (ops_.ensureAccessToken)
        token = co_await ops_.ensureAccessToken();
    // After an account switch the states belong to someone else, so nothing is restored and the
    // result is left empty.
    if (!*alive || !leaseHolds(lease))
        co_return ConnectorConnectResult{};
    if (!token || token->isEmpty()) {
        setUnavailable(provider, QStringLiteral("Sign in to connect"), before);
        co_return ConnectorConnectResult{false, QStringLiteral("Sign in to connect ") + name + QStringLiteral("."),
                                         QStringLiteral("CONNECTOR_AUTH_REQUIRED")};
    }
    const Result<ConnectorSessionResponse, QString> session = co_await ops_.createSession(id(provider), *token);
    if (!*alive || !leaseHolds(lease))
        co_return ConnectorConnectResult{};
    if (!session) {
        setUnavailable(provider, QStringLiteral("Connection failed"), before);
        ConnectorConnectResult failed = couldNotStart;
        failed.code = QStringLiteral("CONNECTOR_SESSION_FAILED");
        co_return failed;
    }
    // A reply without a link gives an empty URL, which fails the validity test. An "http" link and
    // an "https" one without a host are refused as well, so nothing but a full https address
    // reaches the browser.
    const QUrl link(session.value().connectLink.value_or(QString()));
    if (!link.isValid() || link.scheme().toLower() != QLatin1String("https") || link.host().isEmpty()) {
        setUnavailable(provider, QStringLiteral("Connection link unavailable"), before);
        ConnectorConnectResult failed = couldNotStart;
        failed.code = QStringLiteral("CONNECTOR_SESSION_UNAVAILABLE");
        co_return failed;
    }
    // A browser that would not start leaves nothing to finish: said as it is, with what to do.
    if (!ops_.openInBrowser || !ops_.openInBrowser(link)) {
        setUnavailable(provider, QStringLiteral("The browser could not be opened"), before);
        co_return ConnectorConnectResult{false,
                                         QStringLiteral("Ploxen could not open a web browser for the ") + name
                                             + QStringLiteral(" sign-in. Set a default web browser in your desktop's settings, then press Connect again."),
                                         QStringLiteral("CONNECTOR_BROWSER_UNAVAILABLE")};
    }
    connecting.detail = QStringLiteral("Finish authorization in the browser");
    setState(provider, connecting);
    co_return ConnectorConnectResult{true, name + QStringLiteral(" opened in your browser."), std::nullopt};
}

QCoro::Task<bool> CloudConnectorManager::pollConnectionAfterBrowserAuth(AssistantConnectorProvider provider)
{
    const std::shared_ptr<bool> alive = alive_;
    const AccountDataLease lease = lease_;
    // Checks up to four times with growing pauses: after 1, 3, 6 and 11 seconds, plus the time the
    // checks themselves take. Without a sleep operation they run back to back.
    for (const int seconds : {1, 2, 3, 5}) {
        if (ops_.sleep)
            co_await ops_.sleep(std::chrono::seconds(seconds));
        if (!*alive || !leaseHolds(lease))
            co_return false;
        // The returned flag is left unused on purpose: one failed check marks the provider
        // unavailable but does not end the polling, and a later check can still find it connected.
        co_await refreshStatesFromCloud();
        if (!*alive || !leaseHolds(lease))
            co_return false;
        const AssistantConnectorState now = state(provider);
        if (now.isConnected())
            co_return true;
        if (now.needsReauth)
            co_return false;
    }
    co_return state(provider).isConnected();
}

// Runs the whole sign-in and returns the sentence to show. An empty string means the manager is
// gone or the account changed, and connectProvider then stays silent.
QCoro::Task<QString> CloudConnectorManager::connect(AssistantConnectorProvider provider, Sentence opened)
{
    const std::shared_ptr<bool> alive = alive_;
    const AccountDataLease lease = lease_;
    const QString name = displayName(provider);
    const ConnectorConnectResult started = co_await connectResult(provider);
    if (!*alive || !leaseHolds(lease))
        co_return QString();
    if (!started.success)
        co_return started.message;
    // The page is in the browser now; the checks below take seconds.
    if (opened)
        opened(name + QStringLiteral(" sign-in opened in your browser. Finish it there and this card updates. If no page opened, "
                                     "check your default web browser and press Connect again."));
    // opened was called before this wait, so the user hears about the browser page while the
    // checks are still running.
    const bool connected = co_await pollConnectionAfterBrowserAuth(provider);
    if (!*alive || !leaseHolds(lease))
        co_return QString();
    const AssistantConnectorState now = state(provider);
    if (connected) {
        const QString label = now.providerAccountLabel.value_or(QString());
        co_return label.isEmpty() ? name + QStringLiteral(" connected.") : name + QStringLiteral(" connected as ") + label + QStringLiteral(".");
    }
    if (now.needsReauth)
        co_return name + QStringLiteral(" needs reconnect. Open Connections and reconnect it.");
    // Reached when polling ended without a connection. The sentence continues the one from
    // connectResult, and a later refresh can still bring the state up to date.
    co_return started.message + QStringLiteral(" Finish authorization in the browser. This card will update after it connects.");
}

QCoro::Task<ConnectorActionResult> CloudConnectorManager::performConnectorAction(AssistantConnectorProvider provider, QString action,
                                                                                 QJsonObject input, std::optional<QString> idempotencyKey,
                                                                                 bool confirmed)
{
    // Both refusals come before any token is fetched, so a write without confirmation or without a
    // key never leaves the program. A key made only of spaces counts as missing.
    if (actionRequiresConfirmation(provider, action)) {
        if (!confirmed)
            co_return failure(ConnectorActionFailure{displayName(provider) + QStringLiteral(" needs confirmation before Ploxen can write."), false});
        if (idempotencyKey.value_or(QString()).trimmed().isEmpty())
            co_return failure(ConnectorActionFailure{QStringLiteral("CONNECTOR_IDEMPOTENCY_REQUIRED"), false});
    }
    const std::shared_ptr<bool> alive = alive_;
    const AccountDataLease lease = lease_;
    std::optional<QString> token;
    if (ops_.ensureAccessToken)
        token = co_await ops_.ensureAccessToken();
    // A request begun for another account is not sent for this one.
    if (!*alive || !leaseHolds(lease))
        co_return failure(ConnectorActionFailure{QStringLiteral("The account changed."), false});
    if (!token || token->isEmpty() || !ops_.runAction)
        co_return failure(ConnectorActionFailure{QStringLiteral("Sign in to use connectors."), false});
    ConnectorActionResult answer = co_await ops_.runAction(id(provider), action, input, idempotencyKey, confirmed, *token);
    // The action has already been answered at this point, so the caller still gets the result.
    // Only the state update is skipped, because the states may now be another account's.
    if (!*alive || !leaseHolds(lease))
        co_return answer;
    if (answer) {
        // Only a provider that already has an entry is stamped. Storing one here would otherwise
        // record a default state merely because an action succeeded.
        if (states_.contains(provider)) {
            AssistantConnectorState synced = states_.value(provider);
            synced.lastSyncedAt = now();
            setState(provider, synced);
        }
        co_return answer;
    }
    // Only a failure that calls for a new sign-in changes the state, to the same status and flag
    // applyCloudStates gives for "reauth_required". Other failures go back to the caller and leave
    // the card as it was.
    if (actionFailureNeedsReauth(answer.error())) {
        AssistantConnectorState marked = state(provider);
        marked.status = Status::unavailable;
        marked.detail = QStringLiteral("Reconnect this tool to keep using it.");
        marked.needsReauth = true;
        setState(provider, marked);
    }
    co_return answer;
}

// Removes the link on the server, then asks for the status again before saying that it is gone. As
// in connect, an empty sentence means the manager is gone or the account changed.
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
        // Puts back the state saved at the start, in case something else changed it during the
        // waits.
        setState(provider, before);
        co_return name + QStringLiteral(" could not disconnect. Try again in a moment.");
    }
    const bool refreshed = co_await refreshStatesFromCloud();
    if (!*alive || !leaseHolds(lease))
        co_return QString();
    // Only what the backend confirms is reported: a link still there is no disconnection.
    if (refreshed && state(provider).isConnected())
        co_return name + QStringLiteral(" could not disconnect. Try again in a moment.");
    // The failed refresh has just marked every provider unavailable, but the removal itself was
    // accepted. This provider is therefore set to the default state, while the others keep their
    // mark.
    if (!refreshed)
        setState(provider, AssistantConnectorState{});
    co_return name + QStringLiteral(" disconnected.");
}

void CloudConnectorManager::connectProvider(AssistantConnectorProvider provider, Sentence done, Sentence opened)
{
    // The lambda captures nothing, because the closure is a temporary that ends with this
    // statement while the coroutine goes on. Its parameters are copied into the coroutine's frame
    // and last as long as it does. The two methods below follow the same pattern.
    startDetached(
        [](CloudConnectorManager* self, AssistantConnectorProvider p, Sentence reply, Sentence told,
           std::shared_ptr<bool> alive) -> QCoro::Task<void> {
            const QString sentence = co_await self->connect(p, std::move(told));
            // The flag was passed in separately, so it can be read even when the manager no longer
            // exists; the reply is then dropped.
            if (*alive && reply && !sentence.isEmpty())
                reply(sentence);
        }(this, provider, std::move(done), std::move(opened), alive_),
        QStringLiteral("connector_connect"));
}

void CloudConnectorManager::testConnection(AssistantConnectorProvider provider, Sentence done)
{
    startDetached(
        [](CloudConnectorManager* self, AssistantConnectorProvider p, Sentence reply, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
            // The lease is copied and tested here because this method, unlike its two neighbours,
            // does not take an empty sentence as the sign of an account switch.
            const AccountDataLease lease = self->lease_;
            const QString sentence = co_await self->testConnectionSentence(p);
            if (*alive && reply && self->leaseHolds(lease))
                reply(sentence);
        }(this, provider, std::move(done), alive_),
        QStringLiteral("connector_test"));
}

// Asks the user nothing: the disconnect begins at once, so any question has to be settled before
// this call.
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
