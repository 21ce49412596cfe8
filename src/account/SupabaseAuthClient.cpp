/*
 * Signs users in, up and out against the Supabase auth service, renews their session and reads
 * their daily usage. Auth requests go through post(), which reports transport failures and leaves
 * the HTTP status to its callers; an answer with a session is parsed and then written by
 * storeSession. Stored values are touched on the storage queue alone, through small coroutines
 * that wrap the blocking storage calls. Sign-up and browser sign-in store a code verifier before
 * their request goes out, and sessionFromCallback later spends it to exchange the returned code.
 * Expected failures come back as an AccountError in the result.
 */
#include "account/SupabaseAuthClient.h"

#include "account/SupabaseAuthSessionStorage.h"
#include "llm/ProxyError.h"
#include "platform/Clock.h"
#include "platform/QueueTask.h"
#include "platform/UrlQueryItems.h"
#include "settings/SupabaseRuntimeConfig.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace ploxen {

namespace {

// Shared by post() and usageDaily(). The total is the longer of the two, so a slow answer that
// keeps arriving has more time than a silent connection.
constexpr std::chrono::seconds kAuthRequestIdle{15};
constexpr std::chrono::seconds kAuthRequestTotal{30};

using AuthCode = SupabaseAuthClient::Code;

// The same field carries an AuthCode here and an HTTP status in failureOf(), so a new AuthCode
// must not equal a status a caller may have to tell apart.
AccountError authClientError(int code, QString description)
{
    return AccountError::backend(code, std::move(description));
}

// Cancellation keeps a code of its own, so that a caller can tell a request that was called off
// from a connection that failed.
AccountError authTransportError(const HttpError& error)
{
    if (error.kind == HttpError::Kind::cancelled)
        return authClientError(AuthCode::cancelled, QStringLiteral("The request was cancelled."));
    return authClientError(AuthCode::network, error.description());
}

// The verifier lies beside the session in the same storage. The two keys have to differ:
// writeStored() recognises the removal of a session by its key.
QString verifierKey(const QString& storageKey)
{
    return storageKey + SupabaseAuthSessionStorage::kCodeVerifierSuffix;
}

}  // namespace

SupabaseAuthClient::SupabaseAuthClient(Configuration configuration, HttpClient& http,
                                       std::shared_ptr<SupabaseAuthSessionStorage> storage, SerialQueue& storageQueue,
                                       const Clock& clock)
    : configuration_(std::move(configuration))
    , http_(http)
    , storage_(std::move(storage))
    , storageQueue_(storageQueue)
    , clock_(clock)
{
}

SupabaseAuthClient::~SupabaseAuthClient() = default;

// A project reference of "abcd" gives "sb-abcd-auth-token". Sessions saved by earlier runs are
// found under this name, so changing the format would leave them unread.
QString SupabaseAuthClient::storageKey(const QUrl& projectURL)
{
    return QStringLiteral("sb-") + SupabaseRuntimeConfig::projectReference(projectURL) + QStringLiteral("-auth-token");
}

// Wall time in seconds since the epoch, with milliseconds as the fraction, the unit expiresAt is
// compared in. A monotonic clock would not do, since the expiry has to keep its meaning across
// restarts.
double SupabaseAuthClient::now() const
{
    return clock_.wallNow().toMSecsSinceEpoch() / 1000.0;
}

// The 64 random bytes are filled as 16 32-bit words and become 86 characters without padding,
// within the 43 to 128 that PKCE allows. A length that is not a multiple of 4 would leave the last
// bytes zero, because the division drops the remainder. The system generator is used because the
// verifier must not be guessable.
QString SupabaseAuthClient::makeCodeVerifier()
{
    QByteArray bytes(64, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / int(sizeof(quint32)));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Hashes the verifier's text, not the random bytes behind it, because the service receives that
// text at the exchange and repeats the same computation. The 32-byte digest becomes 43 characters.
QString SupabaseAuthClient::codeChallenge(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The path must begin with a slash and be encoded already, since it is joined to the project's
// encoded path: "/base/" and "/auth/v1/token" give "/base/auth/v1/token".
QUrl SupabaseAuthClient::endpoint(const QString& path, const QList<std::pair<QString, QString>>& query) const
{
    QUrl url = configuration_.projectURL;
    QString base = url.path(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path, QUrl::StrictMode);
    QList<UrlQueryItem> items;
    for (const auto& [name, value] : query)
        items.append({name, value});
    // A null string removes the query altogether, so a call without items leaves no bare "?" and
    // no query of the project URL behind.
    url.setQuery(items.isEmpty() ? QString() : UrlQueryItems::encode(items), QUrl::StrictMode);
    return url;
}

// Meant for answers outside 2xx: the error's code is the HTTP status itself, and the fixed
// sentence steps in when the body holds no message fit to show.
AccountError SupabaseAuthClient::failureOf(const HttpResponse& response)
{
    const QString readable = readableServerMessage(response.body);
    return authClientError(response.status, readable.isEmpty() ? QStringLiteral("The account service answered with an error "
                                                                                 "(HTTP %1).")
                                                                                  .arg(response.status)
                                                               : readable);
}

// A result that is ok means that an answer arrived, not that the service agreed: a 400 comes back
// as a value, and callers check the status. The parameters are taken by value because the
// coroutine may outlive the caller's expressions while it waits.
QCoro::Task<SupabaseAuthClient::AuthResult<HttpResponse>> SupabaseAuthClient::post(QString path,
                                                                                     QList<std::pair<QString, QString>> query,
                                                                                     QJsonObject body,
                                                                                     std::optional<QString> bearer,
                                                                                     CancellationToken cancel)
{
    using R = AuthResult<HttpResponse>;
    HttpRequest request;
    request.method = "POST";
    request.url = endpoint(path, query);
    request.timeout = kAuthRequestTotal;
    request.idleTimeout = kAuthRequestIdle;
    request.setHeader("apikey", configuration_.anonKey.toUtf8());
    // Calls made before there is a user pass no bearer, and the project's anon key takes its
    // place; signOut() passes the user's access token.
    request.setHeader("Authorization", "Bearer " + bearer.value_or(configuration_.anonKey).toUtf8());
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const Result<HttpResponse, HttpError> sent = co_await http_.send(request, cancel);
    if (!sent.ok()) {
        // A request refused before sending is not a network problem, so it gets a different code
        // from the failures a retry may cure.
        if (sent.error().kind == HttpError::Kind::invalidRequest)
            co_return R(failure(authClientError(AuthCode::unsafeValue, QStringLiteral("The request could not be sent."))));
        co_return R(failure(authTransportError(sent.error())));
    }
    co_return R(sent.value());
}

// Hands back the raw answer instead of a session, because refreshSession() has to examine the
// status and body of a refusal.
QCoro::Task<SupabaseAuthClient::AuthResult<HttpResponse>> SupabaseAuthClient::tokenRequest(QString grantType, QJsonObject body,
                                                                                             CancellationToken cancel)
{
    const QList<std::pair<QString, QString>> query{{QStringLiteral("grant_type"), grantType}};
    AuthResult<HttpResponse> answer = co_await post(QStringLiteral("/auth/v1/token"), query, body, std::nullopt, cancel);
    co_return answer;
}

// The status is checked before the body, so an error answer is reported with the server's message
// and not as unreadable. Nothing is stored here; that is left to the callers.
SupabaseAuthClient::AuthResult<AuthSession> SupabaseAuthClient::sessionFrom(const HttpResponse& answer) const
{
    using R = AuthResult<AuthSession>;
    if (answer.status < 200 || answer.status > 299)
        return R(failure(failureOf(answer)));
    const auto session = AuthSession::fromBackendJson(QJsonDocument::fromJson(answer.body).object(), now());
    if (!session)
        return R(failure(authClientError(AuthCode::invalidAnswer, QStringLiteral("The account service's answer could not be read."))));
    return R(*session);
}

// For grants where a refusal needs no further handling. The session is not saved yet: the callers
// pass it to storeSession() when the result is ok.
QCoro::Task<SupabaseAuthClient::AuthResult<AuthSession>> SupabaseAuthClient::sessionRequest(QString grantType, QJsonObject body,
                                                                                              CancellationToken cancel)
{
    using R = AuthResult<AuthSession>;
    const AuthResult<HttpResponse> answer = co_await tokenRequest(grantType, body, cancel);
    if (!answer.ok())
        co_return R(failure(answer.error()));
    co_return sessionFrom(answer.value());
}

bool SupabaseAuthClient::refreshTokenRefused(const HttpResponse& answer)
{
    // A rate limit (429), a time-out (408), a server failure (5xx) or an answer that names
    // something else (a proxy's page, a bad request) says nothing about the token: the session
    // stays and the renewal is tried again later.
    if (answer.status != 400 && answer.status != 401 && answer.status != 403)
        return false;
    // A body that is not JSON gives an empty object and a missing name an empty string, which
    // match nothing below, so the session is kept. A 401 with error_code "session_expired" answers
    // true; a 400 with "validation_failed" and no "error" answers false.
    const QJsonObject object = QJsonDocument::fromJson(answer.body).object();
    static const QStringList refusedCodes{QStringLiteral("refresh_token_not_found"), QStringLiteral("refresh_token_already_used"),
                                          QStringLiteral("session_not_found"), QStringLiteral("session_expired"),
                                          QStringLiteral("user_not_found")};
    if (refusedCodes.contains(object.value(QStringLiteral("error_code")).toString()))
        return true;
    // Services that answer in OAuth's words.
    return object.value(QStringLiteral("error")).toString() == QLatin1String("invalid_grant");
}

// Storage calls block, so they run on the storage queue while the caller is suspended. The work
// holds its own copies of the key and of the shared pointer, and so does not depend on this object
// while it runs.
QCoro::Task<std::optional<QByteArray>> SupabaseAuthClient::readStored(QString key)
{
    std::shared_ptr<SupabaseAuthSessionStorage> storage = storage_;
    // Named first: GCC 12 destroys a temporary beside co_await twice (platform/Async.h).
    std::function<std::optional<QByteArray>()> work = [storage, key] { return storage->retrieve(key); };
    std::optional<QByteArray> value = co_await runOnQueue<std::optional<QByteArray>>(storageQueue_, std::move(work));
    co_return value;
}

// No value means remove. The result is what the storage reported, and callers that can go on
// without a saved copy ignore it.
QCoro::Task<bool> SupabaseAuthClient::writeStored(QString key, std::optional<QByteArray> value)
{
    std::shared_ptr<SupabaseAuthSessionStorage> storage = storage_;
    // Named first: GCC 12 destroys a temporary beside co_await twice (platform/Async.h).
    std::function<bool()> work = [storage, key, value] {
        if (value)
            return storage->store(key, *value);
        return storage->remove(key);
    };
    const bool done = co_await runOnQueue<bool>(storageQueue_, std::move(work));
    // The verifier also passes through here, hence the key test: dropping a spent verifier must
    // not be announced as a lost session. Members are used again after the wait, so the client
    // must still exist when the queue's work ends.
    if (!value && key == configuration_.storageKey && sessionForgotten_)
        sessionForgotten_();
    co_return done;
}

QCoro::Task<bool> SupabaseAuthClient::storedSessionNeedsUser()
{
    std::shared_ptr<SupabaseAuthSessionStorage> storage = storage_;
    const QString key = configuration_.storageKey;
    // Named first: GCC 12 destroys a temporary beside co_await twice (platform/Async.h).
    std::function<bool()> work = [storage, key] { return storage->retrieveNeedsUser(key); };
    const bool needsUser = co_await runOnQueue<bool>(storageQueue_, std::move(work));
    co_return needsUser;
}

// The storage call holds the queue until it returns, so reads and writes queued behind it wait as
// well; the limit is handed to the storage, and no other timer runs here.
QCoro::Task<UserOpening> SupabaseAuthClient::openStoredSessionForUser(std::chrono::milliseconds limit)
{
    std::shared_ptr<SupabaseAuthSessionStorage> storage = storage_;
    const QString key = configuration_.storageKey;
    // Named first: GCC 12 destroys a temporary beside co_await twice (platform/Async.h).
    std::function<UserOpening()> work = [storage, key, limit] { return storage->openForUser(key, limit); };
    const UserOpening opening = co_await runOnQueue<UserOpening>(storageQueue_, std::move(work));
    co_return opening;
}

// The session is taken by reference and read again after the wait, so the caller has to keep it
// alive until this finishes; the callers here await it at once on a session they hold.
QCoro::Task<bool> SupabaseAuthClient::storeSession(const AuthSession& session)
{
    const std::optional<QByteArray> bytes = QJsonDocument(session.toStoredJson()).toJson(QJsonDocument::Compact);
    const bool stored = co_await writeStored(configuration_.storageKey, bytes);
    // Told of a failed write too, with false, because the callers here ignore the returned value
    // and carry on with a session that is not saved.
    if (sessionKept_)
        sessionKept_(stored, session.user);
    co_return stored;
}

QCoro::Task<bool> SupabaseAuthClient::removeStoredIfStill(QString key, QByteArray value)
{
    std::shared_ptr<SupabaseAuthSessionStorage> storage = storage_;
    // Named first: GCC 12 destroys a temporary beside co_await twice (platform/Async.h).
    std::function<bool()> work = [storage, key, value] { return storage->retrieve(key) != value || storage->remove(key); };
    const bool done = co_await runOnQueue<bool>(storageQueue_, std::move(work));
    co_return done;
}

// Gives a session that has not expired, renewing it first when needed. If the renewal fails, its
// error is returned and not the expired session.
QCoro::Task<SupabaseAuthClient::AuthResult<AuthSession>> SupabaseAuthClient::currentSession()
{
    using R = AuthResult<AuthSession>;
    const std::optional<QByteArray> stored = co_await readStored(configuration_.storageKey);
    // Bytes that cannot be parsed are reported like a missing session, but they are not removed.
    const auto session = stored ? AuthSession::fromStoredJson(*stored) : std::nullopt;
    if (!session)
        co_return R(failure(authClientError(AuthCode::noSession, QStringLiteral("No saved session."))));
    // There is no margin: a session that expires at 1000.0 is still returned at 999.9 and renewed
    // at 1000.0.
    if (session->expiresAt > now())
        co_return R(*session);
    AuthResult<AuthSession> renewed = co_await refreshSession(session->refreshToken);
    co_return renewed;
}

QCoro::Task<SupabaseAuthClient::AuthResult<AuthSession>> SupabaseAuthClient::refreshSession(QString refreshToken,
                                                                                              CancellationToken cancel)
{
    using R = AuthResult<AuthSession>;
    // Checked before anything is sent, because a renewal that reaches the service may use up the
    // refresh token.
    if (cancel.isCancelled())
        co_return R(failure(authClientError(AuthCode::cancelled, QStringLiteral("The request was cancelled."))));
    const QJsonObject body{{QStringLiteral("refresh_token"), refreshToken}};
    const AuthResult<HttpResponse> answer = co_await tokenRequest(QStringLiteral("refresh_token"), body, cancel);
    if (!answer.ok())
        co_return R(failure(answer.error()));
    const AuthResult<AuthSession> renewed = sessionFrom(answer.value());
    if (!renewed.ok()) {
        // Only a refresh token the service refused is gone for good; anything else may pass.
        if (refreshTokenRefused(answer.value()))
            co_await writeStored(configuration_.storageKey, std::nullopt);
        co_return renewed;
    }
    // The service may issue a new refresh token with the renewal, so the new session has to
    // replace the stored one before the caller goes on; otherwise the next run would present the
    // old token. Cancellation is not looked at again here, so an answer that did arrive is kept.
    co_await storeSession(renewed.value());
    co_return renewed;
}

QCoro::Task<SupabaseAuthClient::AuthResult<AuthSession>> SupabaseAuthClient::signInWithPassword(QString email, QString password)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    AuthResult<AuthSession> session = co_await sessionRequest(QStringLiteral("password"), body);
    // A session that could not be saved is still a successful sign-in: the caller gets it for this
    // run, and sessionKept_ hears that the write failed.
    if (session.ok())
        co_await storeSession(session.value());
    co_return session;
}

// Ends in one of two ways: the service opens a session at once, or it answers with the user alone
// and the session has to wait for the confirmation link. Callers tell them apart by whether
// outcome.session is set.
QCoro::Task<SupabaseAuthClient::AuthResult<SupabaseAuthClient::SignUpOutcome>> SupabaseAuthClient::signUp(QString email,
                                                                                                          QString password,
                                                                                                          QUrl redirectURL)
{
    using R = AuthResult<SignUpOutcome>;
    // The confirmation link comes back with a code bound to this verifier.
    const QString verifier = makeCodeVerifier();
    const std::optional<QByteArray> verifierBytes = verifier.toUtf8();
    // A verifier the keyring refused lives in memory: the link works while this run lasts.
    co_await writeStored(verifierKey(configuration_.storageKey), verifierBytes);
    const QList<std::pair<QString, QString>> query{{QStringLiteral("redirect_to"), redirectURL.toString(QUrl::FullyEncoded)}};
    // What leaves the machine is the challenge, not the verifier, so a code taken from the
    // confirmation link cannot be exchanged without this application's storage.
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("code_challenge"), codeChallenge(verifier)},
                           {QStringLiteral("code_challenge_method"), QStringLiteral("s256")}};
    const AuthResult<HttpResponse> answer = co_await post(QStringLiteral("/auth/v1/signup"), query, body);
    if (!answer.ok())
        co_return R(failure(answer.error()));
    if (answer.value().status < 200 || answer.value().status > 299)
        co_return R(failure(failureOf(answer.value())));
    const QJsonObject object = QJsonDocument::fromJson(answer.value().body).object();
    SignUpOutcome outcome;
    // The presence of access_token decides, so an answer that has one but cannot be parsed is an
    // error and does not pass for a sign-up awaiting confirmation.
    if (object.contains(QStringLiteral("access_token"))) {
        outcome.session = AuthSession::fromBackendJson(object, now());
        if (!outcome.session)
            co_return R(failure(authClientError(AuthCode::invalidAnswer, QStringLiteral("The account service's answer could not be read."))));
        outcome.user = outcome.session->user;
        // With the session already open no code will come back for this verifier, so it is dropped
        // before the session is stored.
        co_await writeStored(verifierKey(configuration_.storageKey), std::nullopt);
        co_await storeSession(*outcome.session);
    } else {
        // The user may come under "user" or be the whole answer; both shapes are accepted.
        outcome.user = AuthSession::userFromBackendJson(object.contains(QStringLiteral("user")) ? object.value(QStringLiteral("user")).toObject()
                                                                                                 : object);
    }
    co_return R(std::move(outcome));
}

// Asks the service first and removes the stored session after it agreed. On a network failure or a
// 500 the stored session stays, so the sign-out can be tried again.
QCoro::Task<SupabaseAuthClient::AuthResult<bool>> SupabaseAuthClient::signOut(QString accessToken)
{
    using R = AuthResult<bool>;
    const QList<std::pair<QString, QString>> query{{QStringLiteral("scope"), QStringLiteral("global")}};
    const QJsonObject body;
    const AuthResult<HttpResponse> answer = co_await post(QStringLiteral("/auth/v1/logout"), query, body, accessToken);
    if (!answer.ok())
        co_return R(failure(answer.error()));
    // A session the service no longer knows is signed out already.
    const int status = answer.value().status;
    if ((status < 200 || status > 299) && status != 401 && status != 403 && status != 404)
        co_return R(failure(failureOf(answer.value())));
    const bool removed = co_await writeStored(configuration_.storageKey, std::nullopt);
    // An ok result holding false means that the service ended the session but the stored copy
    // could not be removed, so callers need to look at the value as well.
    co_return R(removed);
}

// Local only: the service is not told, so this works without a network. It goes through
// writeStored(), which also runs the sessionForgotten_ hook.
QCoro::Task<bool> SupabaseAuthClient::forgetStoredSession()
{
    const bool removed = co_await writeStored(configuration_.storageKey, std::nullopt);
    co_return removed;
}

QCoro::Task<SupabaseAuthClient::AuthResult<bool>> SupabaseAuthClient::resetPasswordForEmail(QString email, QUrl redirectURL)
{
    using R = AuthResult<bool>;
    const QList<std::pair<QString, QString>> query{{QStringLiteral("redirect_to"), redirectURL.toString(QUrl::FullyEncoded)}};
    const QJsonObject body{{QStringLiteral("email"), email}};
    const AuthResult<HttpResponse> answer = co_await post(QStringLiteral("/auth/v1/recover"), query, body);
    if (!answer.ok())
        co_return R(failure(answer.error()));
    if (answer.value().status < 200 || answer.value().status > 299)
        co_return R(failure(failureOf(answer.value())));
    // Means that the service accepted the request, not that a message was delivered.
    co_return R(true);
}

// The launch function receives the authorize URL and finishes with the callback URL or an error;
// the rest is the exchange. There is one verifier slot for each storage key, so a sign-in or
// sign-up started later replaces the verifier of an earlier one.
QCoro::Task<SupabaseAuthClient::AuthResult<AuthSession>> SupabaseAuthClient::signInWithBrowser(QString provider, QUrl redirectURL,
                                                                                                 BrowserLaunch launch)
{
    using R = AuthResult<AuthSession>;
    const QString verifier = makeCodeVerifier();
    const std::optional<QByteArray> verifierBytes = verifier.toUtf8();
    // A verifier the keyring refused lives in memory: the callback of this run still exchanges.
    co_await writeStored(verifierKey(configuration_.storageKey), verifierBytes);
    // The verifier is written before this URL is opened, because sessionFromCallback() takes it
    // from storage and not from this function.
    const QUrl authorize = endpoint(QStringLiteral("/auth/v1/authorize"),
                                    {{QStringLiteral("provider"), provider},
                                     {QStringLiteral("redirect_to"), redirectURL.toString(QUrl::FullyEncoded)},
                                     {QStringLiteral("code_challenge"), codeChallenge(verifier)},
                                     {QStringLiteral("code_challenge_method"), QStringLiteral("s256")}});
    const AuthResult<QUrl> callback = co_await launch(authorize);
    if (!callback.ok()) {
        // A sign-in started over this one keeps its own verifier.
        co_await removeStoredIfStill(verifierKey(configuration_.storageKey), *verifierBytes);
        co_return R(failure(callback.error()));
    }
    AuthResult<AuthSession> session = co_await sessionFromCallback(callback.value());
    co_return session;
}

QCoro::Task<SupabaseAuthClient::AuthResult<AuthSession>> SupabaseAuthClient::sessionFromCallback(QUrl callbackURL)
{
    using R = AuthResult<AuthSession>;
    // The query's items come first in the joined list, ahead of the fragment's, so a lookup covers
    // whichever part the service used.
    const QList<UrlQueryItem> items = UrlQueryItems::of(callbackURL) + UrlQueryItems::ofFragment(callbackURL);
    const auto code = UrlQueryItems::first(items, QStringLiteral("code"));
    // A blank code counts as none. The message then comes from error_description, else from error,
    // else from the fixed text: a callback with just error=access_denied passes on
    // "access_denied".
    if (!code || !code->value || code->value->trimmed().isEmpty()) {
        const auto description = UrlQueryItems::first(items, QStringLiteral("error_description"));
        const auto error = UrlQueryItems::first(items, QStringLiteral("error"));
        QString text = description && description->value ? *description->value
                                                          : (error && error->value ? *error->value : QStringLiteral("Sign-in failed."));
        co_return R(failure(authClientError(AuthCode::callbackError, readableServerMessage(text.toUtf8()))));
    }
    // The verifier is what binds the code to a sign-in this application started: without it the
    // code is not exchanged. It is used once, whatever the outcome.
    const QString key = verifierKey(configuration_.storageKey);
    const std::optional<QByteArray> verifier = co_await readStored(key);
    if (!verifier || verifier->isEmpty())
        co_return R(failure(authClientError(AuthCode::verifierMissing, QStringLiteral("This sign-in link was not started here. "
                                                                                        "Start the sign-in again from Ploxen."))));
    // Removed before the exchange, not after it, so that a failed request cannot leave it behind.
    // The same callback delivered again later finds no verifier and ends in verifierMissing.
    co_await writeStored(key, std::nullopt);
    const QJsonObject body{{QStringLiteral("auth_code"), code->value->trimmed()},
                           {QStringLiteral("code_verifier"), QString::fromUtf8(*verifier)}};
    AuthResult<AuthSession> session = co_await sessionRequest(QStringLiteral("pkce"), body);
    if (session.ok())
        co_await storeSession(session.value());
    co_return session;
}

// Builds its own request because post() is for POST calls with a body; the method is left at the
// request's default. The user's access token is the bearer, with the anon key sent beside it as
// apikey.
QCoro::Task<SupabaseAuthClient::AuthResult<QList<UsageDailyRow>>> SupabaseAuthClient::usageDaily(QUuid userID, QString accessToken)
{
    using R = AuthResult<QList<UsageDailyRow>>;
    HttpRequest request;
    // The REST interface reads "eq.<id>" as a filter for rows whose user_id equals the id, and
    // select limits the answer to the two columns read below.
    request.url = endpoint(QStringLiteral("/rest/v1/usage_daily"),
                           {{QStringLiteral("select"), QStringLiteral("words,provider")},
                            {QStringLiteral("user_id"), QStringLiteral("eq.") + userID.toString(QUuid::WithoutBraces)}});
    request.timeout = kAuthRequestTotal;
    request.idleTimeout = kAuthRequestIdle;
    request.setHeader("apikey", configuration_.anonKey.toUtf8());
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader("Accept", "application/json");
    const Result<HttpResponse, HttpError> sent = co_await http_.send(request);
    if (!sent.ok())
        co_return R(failure(authTransportError(sent.error())));
    if (sent.value().status < 200 || sent.value().status > 299)
        co_return R(failure(failureOf(sent.value())));
    const QJsonDocument document = QJsonDocument::fromJson(sent.value().body);
    // An empty array is a valid answer and gives an empty list; an object or unreadable text is an
    // error, so a failure cannot look like no usage.
    if (!document.isArray())
        co_return R(failure(authClientError(AuthCode::invalidAnswer, QStringLiteral("The usage answer could not be read."))));
    QList<UsageDailyRow> rows;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        const QJsonValue words = object.value(QStringLiteral("words"));
        const QJsonValue provider = object.value(QStringLiteral("provider"));
        // One bad row refuses the whole answer, so a total is not computed from part of the rows.
        // JSON numbers arrive as doubles: 12 and 12.0 pass, 12.5 and "12" do not. An element that
        // is not an object has neither field and is refused too.
        if (!words.isDouble() || !provider.isString() || words.toDouble() != std::floor(words.toDouble()))
            co_return R(failure(authClientError(AuthCode::invalidAnswer, QStringLiteral("The usage answer could not be read."))));
        rows.append(UsageDailyRow{static_cast<qint64>(words.toDouble()), provider.toString()});
    }
    co_return R(rows);
}

}  // namespace ploxen
