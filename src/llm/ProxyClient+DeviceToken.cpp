// Issuing and revoking the device token, and the one retry after an authorisation failure.

#include "llm/ProxyClient.h"

#include "llm/ManagedCloudAccount.h"
#include "platform/Log.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ploxen {

namespace {

constexpr std::chrono::seconds kIssueDeviceTokenTimeout{12};
constexpr std::chrono::seconds kRevokeDeviceTokenTimeout{60};

QByteArray compactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

// Gets a device token for the current account, sharing one running request among overlapping
// calls. A held token is returned unless a refresh is forced, then a running issue is joined, and
// only then is one started. The caller's cancel token ends just this call's answer; the transfer
// listens to issueCancel_, so other waiters are not affected.
QCoro::Task<ManagedResult<QString>> ProxyClient::issueDeviceToken(QString accessToken, std::optional<QString> appVersion,
                                                                  bool forceRefresh, CancellationToken cancel)
{
    using R = ManagedResult<QString>;
    const auto cancelled = [] { return R(failure(ManagedCallError::cancelledError())); };
    if (cancel.isCancelled())
        co_return cancelled();
    const AccountDataLease lease = scope_.current();
    // A token captured before a sign-out or an account switch is refused.
    if (!lease.accountID || !account_ || account_->signedInUserID() != lease.accountID)
        co_return cancelled();
    if (account_->currentAccessToken() != std::optional<QString>(accessToken))
        co_return cancelled();
    refreshRegistered();
    const QUuid generation = credentialGeneration_;
    if (!forceRefresh && hasManagedProxyCredentials())
        co_return R(*deviceToken());

    if (issueDeviceTokenTask_) {
        // A forced call joins the issue in flight and starts none.
        const R joined = co_await issueDeviceTokenTask_->wait();
        if (!joined.ok())
            co_return joined;
        // The wait may outlast a sign-out, so a token that arrived is passed on only if the
        // account and the generation noted before the wait still match.
        if (cancel.isCancelled() || !scope_.isCurrent(lease) || credentialGeneration_ != generation)
            co_return cancelled();
        co_return joined;
    }

    const QUuid issueID = QUuid::createUuid();
    SharedPromise<R> promise;
    // Promise, ID and cancel token are stored before startIssue(): the coroutine begins at once,
    // and performIssue() gives up as stale when issueDeviceTokenID_ is not its own ID.
    issueDeviceTokenTask_ = promise;
    issueDeviceTokenID_ = issueID;
    issueCancel_ = CancellationToken();
    startIssue(promise, accessToken, appVersion.value_or(appVersion_), issueID, lease, issueCancel_);
    const R result = co_await promise.wait();
    // After the wait the slot may belong to a later issue. Only the owner of the ID empties it, or
    // the newer request could no longer be joined.
    const bool stillOwn = issueDeviceTokenID_ == issueID;
    if (stillOwn) {
        issueDeviceTokenTask_.reset();
        issueDeviceTokenID_.reset();
    }
    if (!result.ok())
        co_return result;
    if (cancel.isCancelled() || !scope_.isCurrent(lease) || !stillOwn)
        co_return cancelled();
    co_return result;
}

// Starts the transfer without waiting for it. The lambda captures nothing, because a coroutine
// keeps its parameters in its own frame, while captures would live in the lambda object, which is
// gone after this statement. `self` is a bare pointer, so the client has to live until the
// transfer ends.
void ProxyClient::startIssue(SharedPromise<ManagedResult<QString>> promise, QString accessToken, QString appVersion,
                             QUuid issueID, AccountDataLease lease, CancellationToken cancel)
{
    // The transfer runs on its own; whoever clears the credentials resolves the promise first,
    // and the late result then changes nothing.
    [](ProxyClient* self, SharedPromise<ManagedResult<QString>> p, QString token, QString version, QUuid id,
       AccountDataLease owner, CancellationToken c) -> QCoro::Task<void> {
        ManagedResult<QString> outcome = co_await self->performIssue(token, version, id, owner, c);
        p.resolve(std::move(outcome));
    }(this, std::move(promise), std::move(accessToken), std::move(appVersion), issueID, lease, std::move(cancel));
}

// Sends the request and stores what comes back if it is still wanted. Staleness is tested before
// the send and again after its await; from there on nothing suspends, so no other coroutine on
// this thread can run between that test and the writes.
QCoro::Task<ManagedResult<QString>> ProxyClient::performIssue(QString accessToken, QString appVersion, QUuid issueID,
                                                              AccountDataLease lease, CancellationToken cancel)
{
    using R = ManagedResult<QString>;
    const auto stale = [&] { return cancel.isCancelled() || !scope_.isCurrent(lease) || issueDeviceTokenID_ != issueID; };
    if (stale())
        co_return R(failure(ManagedCallError::cancelledError()));
    const QString install = installID();
    const auto url = functionURL({QStringLiteral("issue-device-token")});
    if (!url || !hasAnonKey())
        co_return R(failure(ManagedCallError::fromProxy(ProxyError::notConfigured())));

    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.timeout = kIssueDeviceTokenTimeout;
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader("apikey", anonKey_->toUtf8());
    request.setHeader("Content-Type", "application/json");
    request.body = compactJson(QJsonObject{{QStringLiteral("install_id"), install}, {QStringLiteral("app_version"), appVersion}});
    const Result<HttpResponse, HttpError> sent = co_await http_.send(request, cancel);
    if (!sent.ok())
        co_return R(failure(ManagedCallError::fromTransport(sent.error())));
    if (stale())
        co_return R(failure(ManagedCallError::cancelledError()));
    if (const auto error = ensureStatus(sent.value()))
        co_return R(failure(ManagedCallError::fromProxy(*error)));

    const QJsonDocument document = QJsonDocument::fromJson(sent.value().body);
    const QJsonObject object = document.object();
    const QJsonValue token = object.value(QStringLiteral("token"));
    const QJsonValue expires = object.value(QStringLiteral("expires_at"));
    const QJsonValue session = object.value(QStringLiteral("cloud_session_token"));
    // The session may be missing, null or a string, while the other two must be strings. A number
    // as session fails the whole answer before anything is stored, so the earlier credentials stay
    // as they were.
    if (!document.isObject() || !token.isString() || !expires.isString() || !(session.isUndefined() || session.isNull() || session.isString()))
        co_return R(failure(ManagedCallError::decodingError(QStringLiteral("issue-device-token answer"))));

    const QString device = token.toString();
    runtimeDeviceToken_ = device;
    persistValue(device, kDeviceTokenKey);
    // An answer with no session, or an empty one, removes the earlier session from memory and
    // storage; otherwise the new device token would be paired with a session from a former issue.
    if (session.isString() && !session.toString().isEmpty()) {
        runtimeCloudSessionToken_ = session.toString();
        persistValue(session.toString(), kCloudSessionTokenKey);
    } else {
        runtimeCloudSessionToken_.reset();
        removePersistedValue(kCloudSessionTokenKey);
    }
    setAuthState(std::nullopt, std::nullopt);
    LogLine("[ProxyClient]", QStringLiteral("✅"))
        // No colon after "token": the log's redaction would take what follows for a secret.
        .text(QStringLiteral("issued managed cloud token hasDevice=%1 hasCloudSession=%2")
                  .arg(hasDeviceToken() ? QStringLiteral("true") : QStringLiteral("false"),
                       hasCloudSession() ? QStringLiteral("true") : QStringLiteral("false")));
    setRegistered(true);
    co_return R(device);
}

// Gets new credentials after the held ones were refused. A missing account, no access token and an
// empty one all end in the same not-authenticated error, before any issue request is sent.
QCoro::Task<ManagedResult<QString>> ProxyClient::refreshManagedCredentialsForRetry()
{
    using R = ManagedResult<QString>;
    std::optional<QString> token;
    if (account_)
        token = co_await account_->ensureAccessToken();
    if (!token || token->isEmpty())
        co_return R(failure(ManagedCallError::fromProxy(
            ProxyError::notAuthenticated(ProxyAuthCode::cloudSessionMissing, QStringLiteral("Missing access token")))));
    // Forced, because a plain call could return the held device token, the very one that was
    // refused.
    R issued = co_await issueDeviceToken(*token, std::nullopt, true);
    co_return issued;
}

// Captures nothing and looks up the shared client when called, so the callable does not depend on
// the life of whoever asked for it. The new token itself is dropped, since performIssue() has
// already stored it.
std::function<QCoro::Task<ManagedResult<bool>>()> ProxyClient::defaultRetryRefresh()
{
    return []() -> QCoro::Task<ManagedResult<bool>> {
        const ManagedResult<QString> issued = co_await ProxyClient::shared().refreshManagedCredentialsForRetry();
        if (!issued.ok())
            co_return ManagedResult<bool>(failure(issued.error()));
        co_return ManagedResult<bool>(true);
    };
}

// Has the server revoke the token and forgets the local copies only after it agreed. A transport
// error, a bad status or a change of account during the request returns early, so a late answer
// does not wipe the credentials of a newly signed-in account.
QCoro::Task<ManagedResult<bool>> ProxyClient::revokeDeviceToken(QString accessToken)
{
    using R = ManagedResult<bool>;
    const AccountDataLease lease = scope_.current();
    refreshRegistered();
    const QString install = installID();
    const auto url = functionURL({QStringLiteral("revoke-device-token")});
    if (!url || !hasAnonKey())
        co_return R(failure(ManagedCallError::fromProxy(ProxyError::notConfigured())));
    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.timeout = kRevokeDeviceTokenTimeout;
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader("apikey", anonKey_->toUtf8());
    request.setHeader("Content-Type", "application/json");
    request.body = compactJson(QJsonObject{{QStringLiteral("install_id"), install}});
    const Result<HttpResponse, HttpError> sent = co_await http_.send(request);
    if (!sent.ok())
        co_return R(failure(ManagedCallError::fromTransport(sent.error())));
    if (!scope_.isCurrent(lease))
        co_return R(failure(ManagedCallError::cancelledError()));
    if (const auto error = ensureStatus(sent.value()))
        co_return R(failure(ManagedCallError::fromProxy(*error)));
    removePersistedValue(kDeviceTokenKey);
    removePersistedValue(kCloudSessionTokenKey);
    clearRuntimeCredentials(true);
    co_return R(true);
}

}  // namespace ploxen
