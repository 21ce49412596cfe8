/*
 * Plays an account and functions backend in memory: sign-in, sessions, device tokens, chat,
 * connectors and usage rows, plus a separate chat service reached with an own key. The constructor
 * sends its routes to one handler, which works under a single mutex; the setters and counters used
 * by tests take the same mutex. A request first meets scripted replies, then the credential check
 * of its group of paths, then the answer for its path. Tokens lead from one step to the next: a
 * session's access token obtains a device token, and that one, with its install id and cloud
 * session, opens the remaining functions.
 */
#include "support/FakeSupabaseBackend.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <map>

namespace ploxen::test {

namespace {

// The prefix shows the token's kind in a failing test; the rest is a fresh UUID as 32 hex digits
// without braces or hyphens.
QString randomToken(const char* prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

FakeHttpServer::Response fakeJson(int status, const QJsonObject& body)
{
    return FakeHttpServer::Response::json(status, QJsonDocument(body));
}

FakeHttpServer::Response fakeAuthError(int status, const QString& code, const QString& message)
{
    // The HTTP status is repeated as a number under "code", while the name a client can switch on
    // goes under "error_code".
    return fakeJson(status, QJsonObject{{QStringLiteral("code"), status},
                                         {QStringLiteral("error_code"), code},
                                         {QStringLiteral("msg"), message}});
}

// Device failures share status 401, so the code is what tells them apart.
FakeHttpServer::Response fakeDeviceError(const char* code, const char* message)
{
    return fakeJson(401, QJsonObject{{QStringLiteral("error"), QString::fromLatin1(message)},
                                      {QStringLiteral("code"), QString::fromLatin1(code)}});
}

QString bearer(const RecordedRequest& request)
{
    const QByteArray value = request.header("authorization");
    // Empty when the header is missing or uses another scheme; the 7 characters cut off are
    // "Bearer " with its space.
    return value.startsWith("Bearer ") ? QString::fromUtf8(value.mid(7)) : QString();
}

QString queryValue(const RecordedRequest& request, const QString& name)
{
    return request.query.queryItemValue(name, QUrl::FullyDecoded);
}

}  // namespace

// The S256 transformation of PKCE: the SHA-256 of the verifier in URL-safe base64 without padding,
// so 32 bytes become 43 characters. The token exchange recomputes it to match a verifier with the
// challenge stored earlier.
QString pkceChallenge(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The part of the state that accounts() copies out and takeOverAccounts() puts into another
// backend. Codes, pending sign-ups, counters and scripted replies belong to State and stay behind.
struct FakeSupabaseBackend::Accounts {
    bool google = true;
    bool apple = false;
    QList<User> users;
    QList<UsageRow> usage;
    struct AccessToken {
        QUuid user;
        qint64 expiresAt = 0;
        // Cleared by a sign-out or by expireAccessTokens(), independently of expiresAt; a token
        // needs both to hold.
        bool valid = true;
    };
    QHash<QString, AccessToken> accessTokens;
    QHash<QString, QUuid> refreshTokens;  // single use
    struct Device {
        QString installID;
        // Empty when issued without a cloud session; the session header is then not demanded.
        QString cloudSession;
        QByteArray failCode;  // non-empty: every use fails with it
        bool revoked = false;
    };
    QHash<QString, Device> devices;  // by device token
};

// The methods here take no lock: they expect the caller to hold the mutex.
struct FakeSupabaseBackend::State : Accounts {
    mutable QMutex mutex;
    // Seconds since 1970. It decides the expiry of access tokens and can be replaced to move time
    // in a test.
    std::function<qint64()> now = [] { return QDateTime::currentSecsSinceEpoch(); };
    qint64 accessLifetime = 3600;
    bool signUpNeedsConfirmation = false;
    bool issueCloudSession = true;
    std::optional<Response> settingsOverride;
    // A sign-in code on its way back to the client, bound to the challenge that the matching
    // verifier has to produce.
    struct Code {
        QUuid user;
        QString challenge;
    };
    QHash<QString, Code> codes;  // single use
    struct PendingSignUp {
        QUuid user;
        QString challenge;
        QString redirect;
    };
    QHash<QString, PendingSignUp> pendingSignUps;  // by e-mail
    int issued = 0;
    // Counts authenticated revocation calls, not the devices they marked.
    int revoked = 0;
    int refreshes = 0;
    int passwordSignIns = 0;
    int signOuts = 0;
    int exchanges = 0;
    QList<QJsonObject> feedback;
    // Replies queued by path; they are used up first in, first out.
    std::map<QByteArray, QList<Response>> scripted;
    QList<QByteArray> chatReplies;
    int chatReplyIndex = 0;
    bool scriptAnswersAfterConfirmations = false;
    std::map<QByteArray, std::pair<QList<QByteArray>, int>> chatRepliesByPath;  // the bodies, the next one's index
    std::function<bool(int index)> chatReplyHold;
    QList<QByteArray> streamedEvents;
    QByteArray transcriptionReply = R"({"text":"hello from the fake backend"})";
    QByteArray webSearchReply = R"({"results":[]})";
    QList<QJsonArray> connectorStatuses;
    QHash<QString, QJsonObject> connectorReplies;
    QList<QJsonObject> connectorActions;
    QList<QJsonObject> connectorWrites;
    // The first answer given for each idempotency key, returned again when the key is repeated.
    QHash<QString, QJsonObject> answeredKeys;

    // Mints and stores a new token pair on each call; earlier sessions of the user stay usable.
    // With the clock at 1000 and the default lifetime, expires_at is 4600.
    QJsonObject sessionFor(const User& user)
    {
        const QString access = randomToken("at-");
        const QString refresh = randomToken("rt-");
        const qint64 expiresAt = now() + accessLifetime;
        accessTokens.insert(access, AccessToken{user.id, expiresAt, true});
        refreshTokens.insert(refresh, user.id);
        return QJsonObject{{QStringLiteral("access_token"), access},
                           {QStringLiteral("token_type"), QStringLiteral("bearer")},
                           {QStringLiteral("expires_in"), accessLifetime},
                           {QStringLiteral("expires_at"), expiresAt},
                           {QStringLiteral("refresh_token"), refresh},
                           {QStringLiteral("user"), userJson(user)}};
    }
    static QJsonObject userJson(const User& user)
    {
        return QJsonObject{{QStringLiteral("id"), user.id.toString(QUuid::WithoutBraces)},
                           {QStringLiteral("email"), user.email},
                           {QStringLiteral("aud"), QStringLiteral("authenticated")}};
    }
    // The pointer leads into the users list, so use it under the mutex and before a user is
    // appended. Null when the id is unknown.
    const User* userByID(const QUuid& id) const
    {
        for (const User& user : users)
            if (user.id == id)
                return &user;
        return nullptr;
    }
    // The user of a valid access token.
    const User* authenticated(const QString& token) const
    {
        const auto it = accessTokens.find(token);
        // The moment of expiry already counts as expired: a token with expiresAt 4600 works at
        // 4599 and is refused at 4600.
        if (it == accessTokens.end() || !it->valid || it->expiresAt <= now())
            return nullptr;
        return userByID(it->user);
    }
};

// A new endpoint needs its path in one of these lists as well as a branch in handle(). The lists
// also fix the method: GET for reads, POST for the rest.
FakeSupabaseBackend::FakeSupabaseBackend(FakeHttpServer::Scheme scheme)
    : server_(scheme)
    , state_(std::make_shared<State>())
{
    for (const char* path : {"/auth/v1/token", "/auth/v1/signup", "/auth/v1/logout", "/auth/v1/recover"})
        server_.route("POST", path, [this](const RecordedRequest& r) { return handle(r); });
    for (const char* path : {"/auth/v1/settings", "/auth/v1/authorize", "/auth/v1/user", "/rest/v1/usage_daily",
                             "/functions/v1/connectors/status"})
        server_.route("GET", path, [this](const RecordedRequest& r) { return handle(r); });
    for (const char* path : {"/functions/v1/issue-device-token", "/functions/v1/revoke-device-token",
                             "/functions/v1/transcribe", "/functions/v1/research-chat",
                             "/functions/v1/agent-openai/v1/chat/completions", "/functions/v1/web-search",
                             "/functions/v1/screen-analysis", "/functions/v1/feedback", "/functions/v1/connectors/session",
                             "/functions/v1/connectors/disconnect", "/functions/v1/connectors/action",
                             "/openai/v1/chat/completions", "/openai/v1/audio/transcriptions"})
        server_.route("POST", path, [this](const RecordedRequest& r) { return handle(r); });
}

FakeSupabaseBackend::~FakeSupabaseBackend()
{
    // The handlers capture this, so the server has to stop before the members they use are
    // destroyed.
    server_.stop();
}

bool FakeSupabaseBackend::start()
{
    return server_.start();
}

QUrl FakeSupabaseBackend::projectURL() const
{
    QUrl url = server_.baseUrl();
    // Left without a path, so that a client can append "/auth/v1" or "/functions/v1" itself.
    url.setPath(QString());
    return url;
}

QUrl FakeSupabaseBackend::functionsURL() const
{
    return server_.url(QStringLiteral("/functions/v1"));
}

QString FakeSupabaseBackend::chatBaseURL() const
{
    // A client adds "/chat/completions" to this to reach the own-key chat route, or
    // "/audio/transcriptions" for the other one.
    return server_.url(QStringLiteral("/openai/v1")).toString();
}

// The function is called with the mutex held, so it must not call back into the backend, which
// would deadlock.
void FakeSupabaseBackend::setClock(std::function<qint64()> secondsSince1970)
{
    QMutexLocker lock(&state_->mutex);
    state_->now = std::move(secondsSince1970);
}

void FakeSupabaseBackend::setAccessTokenLifetime(qint64 seconds)
{
    QMutexLocker lock(&state_->mutex);
    // Applies to tokens issued from now on; those already out keep their expiry. Zero or less
    // yields tokens that are expired from the start.
    state_->accessLifetime = seconds;
}

void FakeSupabaseBackend::setSignUpNeedsConfirmation(bool needsConfirmation)
{
    QMutexLocker lock(&state_->mutex);
    state_->signUpNeedsConfirmation = needsConfirmation;
}

// Does not look for an existing account with the address, unlike the sign-up endpoint; user()
// returns the first match. The result is a copy, so later changes such as a confirmation do not
// show in it.
FakeSupabaseBackend::User FakeSupabaseBackend::addUser(const QString& email, const QString& password, bool confirmed)
{
    QMutexLocker lock(&state_->mutex);
    User user{QUuid::createUuid(), email, password, confirmed};
    state_->users.append(user);
    return user;
}

std::optional<FakeSupabaseBackend::User> FakeSupabaseBackend::user(const QString& email) const
{
    QMutexLocker lock(&state_->mutex);
    for (const User& user : state_->users)
        if (user.email == email)
            return user;
    return std::nullopt;
}

// Opens a session without a request, so no sign-in is counted. An unknown address gives an empty
// string.
QString FakeSupabaseBackend::accessTokenFor(const QString& email)
{
    QMutexLocker lock(&state_->mutex);
    for (const User& user : state_->users)
        if (user.email == email)
            return state_->sessionFor(user).value(QStringLiteral("access_token")).toString();
    return {};
}

void FakeSupabaseBackend::addUsageRow(const UsageRow& row)
{
    QMutexLocker lock(&state_->mutex);
    // The row is visible to the user whose id equals row.userID; nothing checks here that such a
    // user exists.
    state_->usage.append(row);
}

void FakeSupabaseBackend::setSocialProviders(bool google, bool apple)
{
    QMutexLocker lock(&state_->mutex);
    state_->google = google;
    state_->apple = apple;
}

std::shared_ptr<const FakeSupabaseBackend::Accounts> FakeSupabaseBackend::accounts() const
{
    QMutexLocker lock(&state_->mutex);
    // The cast cuts State down to its Accounts base, and the copy is made under the lock: a
    // snapshot that later requests do not alter.
    return std::make_shared<const Accounts>(static_cast<const Accounts&>(*state_));
}

void FakeSupabaseBackend::takeOverAccounts(const Accounts& accounts)
{
    QMutexLocker lock(&state_->mutex);
    // Replaces the accounts, tokens and devices held so far, with no merging. Expiry times are
    // absolute and are from now on judged by this backend's clock.
    static_cast<Accounts&>(*state_) = accounts;
}

void FakeSupabaseBackend::setSettingsOverride(std::optional<Response> response)
{
    // An empty optional brings back the answer built from the provider flags.
    QMutexLocker lock(&state_->mutex);
    state_->settingsOverride = std::move(response);
}

// Stands in for the user opening the confirmation mail: the account becomes confirmed and a code
// is issued. It works once for each pending sign-up, as the entry is removed; a second call
// returns nothing.
std::optional<QUrl> FakeSupabaseBackend::confirmationLink(const QString& email)
{
    QMutexLocker lock(&state_->mutex);
    const auto it = state_->pendingSignUps.find(email);
    if (it == state_->pendingSignUps.end())
        return std::nullopt;
    const QString code = randomToken("code-");
    // Takes over the challenge sent with the sign-up, so the exchange succeeds just with the
    // verifier of that same sign-up.
    state_->codes.insert(code, State::Code{it->user, it->challenge});
    for (User& user : state_->users)
        if (user.id == it->user)
            user.confirmed = true;
    QUrl link(it->redirect);
    // Starts from the query the redirect already has, so "?from=mail" becomes
    // "?from=mail&code=..." and the app's own parameters survive.
    QUrlQuery query(link);
    query.addQueryItem(QStringLiteral("code"), code);
    link.setQuery(query);
    // Comes after the last use of the iterator, which erasing invalidates.
    state_->pendingSignUps.erase(it);
    return link;
}

// Stands in for the browser and the provider's page: it reads the authorize address directly,
// without sending a request, and returns the address the browser would be sent back to.
std::optional<QUrl> FakeSupabaseBackend::completeAuthorization(const QUrl& authorizeURL, const QString& email, bool deny)
{
    const QUrlQuery query(authorizeURL);
    // The port ties the address to this very server, so an address made for another backend is
    // turned down.
    if (authorizeURL.path() != QLatin1String("/auth/v1/authorize") || authorizeURL.port() != server_.port())
        return std::nullopt;
    const QString redirect = query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded);
    const QString challenge = query.queryItemValue(QStringLiteral("code_challenge"), QUrl::FullyDecoded);
    // A flow without PKCE is not completed. The method's name is compared in lower case, so "S256"
    // and "s256" both pass.
    if (redirect.isEmpty() || challenge.isEmpty()
        || query.queryItemValue(QStringLiteral("code_challenge_method")).toLower() != QLatin1String("s256"))
        return std::nullopt;
    QUrl back(redirect);
    QUrlQuery backQuery(back);
    // A denial travels back in the redirect like a success, but creates neither an account nor a
    // code.
    if (deny) {
        backQuery.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        backQuery.addQueryItem(QStringLiteral("error_description"), QStringLiteral("The user denied access"));
        back.setQuery(backQuery);
        return back;
    }
    QMutexLocker lock(&state_->mutex);
    QUuid id;
    for (const User& user : state_->users)
        if (user.email == email)
            id = user.id;
    // A null id means that no account had the address. A first social sign-in creates one,
    // confirmed at once and with an empty password.
    if (id.isNull()) {
        User created{QUuid::createUuid(), email, QString(), true};
        state_->users.append(created);
        id = created.id;
    }
    const QString code = randomToken("code-");
    state_->codes.insert(code, State::Code{id, challenge});
    backQuery.addQueryItem(QStringLiteral("code"), code);
    back.setQuery(backQuery);
    return back;
}

// These counters are raised by the handler under the same mutex, so each getter locks for its
// read.
int FakeSupabaseBackend::issuedDeviceTokenCount() const { QMutexLocker l(&state_->mutex); return state_->issued; }
int FakeSupabaseBackend::revokedDeviceTokenCount() const { QMutexLocker l(&state_->mutex); return state_->revoked; }
int FakeSupabaseBackend::refreshCount() const { QMutexLocker l(&state_->mutex); return state_->refreshes; }
int FakeSupabaseBackend::passwordSignInCount() const { QMutexLocker l(&state_->mutex); return state_->passwordSignIns; }
int FakeSupabaseBackend::globalSignOutCount() const { QMutexLocker l(&state_->mutex); return state_->signOuts; }
int FakeSupabaseBackend::codeExchangeCount() const { QMutexLocker l(&state_->mutex); return state_->exchanges; }

// Marks the device tokens that exist now; one issued afterwards works. An empty code lifts the
// mark again, because the handler takes an empty failCode as no failure.
void FakeSupabaseBackend::expireDeviceTokens(const QByteArray& code)
{
    QMutexLocker lock(&state_->mutex);
    for (auto& device : state_->devices)
        device.failCode = code;
}

void FakeSupabaseBackend::expireAccessTokens()
{
    QMutexLocker lock(&state_->mutex);
    // Refresh tokens are left alone, so a client can recover by refreshing.
    for (auto& token : state_->accessTokens)
        token.valid = false;
}

void FakeSupabaseBackend::setIssueCloudSession(bool issue)
{
    QMutexLocker lock(&state_->mutex);
    // Affects devices registered from now on; a device issued with a session still has to present
    // it.
    state_->issueCloudSession = issue;
}

QList<QJsonObject> FakeSupabaseBackend::feedbackBodies() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->feedback;
}

void FakeSupabaseBackend::setConnectorStatuses(QList<QJsonArray> replies)
{
    QMutexLocker lock(&state_->mutex);
    // Each status request uses up one list until a single one is left, which then repeats. With
    // lists A and B the answers are A, B, B.
    state_->connectorStatuses = std::move(replies);
}

// Builds one entry for setConnectorStatuses(). The connected flag follows from the status text, so
// the two cannot disagree: "connected" gives true, any other text false.
QJsonObject FakeSupabaseBackend::connectorState(const QString& provider, const QString& status, const QString& label, const QString& detail)
{
    QJsonObject state{{QStringLiteral("provider"), provider},
                      {QStringLiteral("displayName"), provider},
                      {QStringLiteral("status"), status},
                      {QStringLiteral("connected"), status == QLatin1String("connected")},
                      {QStringLiteral("detail"), detail},
                      {QStringLiteral("capabilities"), QJsonArray{}}};
    // Without a label the field is absent rather than empty.
    if (!label.isEmpty())
        state.insert(QStringLiteral("providerAccountLabel"), label);
    return state;
}

void FakeSupabaseBackend::setConnectorActionReply(const QString& action, QJsonObject reply)
{
    QMutexLocker lock(&state_->mutex);
    // Looked up by action name alone, whatever the provider, and used for actions that are not
    // writes; a write gets a generated answer.
    state_->connectorReplies.insert(action, std::move(reply));
}

QList<QJsonObject> FakeSupabaseBackend::connectorActionBodies() const
{
    QMutexLocker lock(&state_->mutex);
    // Includes malformed, unconfirmed and repeated requests; appliedConnectorWrites() has those
    // that took effect.
    return state_->connectorActions;
}

QList<QJsonObject> FakeSupabaseBackend::appliedConnectorWrites() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->connectorWrites;
}

void FakeSupabaseBackend::failNext(const QByteArray& path, Response response, int times)
{
    QMutexLocker lock(&state_->mutex);
    // Appends behind what is already queued for the path, so calls add up: twice a 500 and then
    // once a 503 gives 500, 500, 503. Zero times queues nothing.
    for (int i = 0; i < times; ++i)
        state_->scripted[path].append(response);
}

// The smallest completion body in the chat format: one choice with its message and a "stop" finish
// reason.
QByteArray FakeSupabaseBackend::chatReply(const QString& content)
{
    const QJsonObject message{{QStringLiteral("content"), content}};
    const QJsonObject choice{{QStringLiteral("message"), message}, {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
}

void FakeSupabaseBackend::setChatReplies(QList<QByteArray> bodies)
{
    QMutexLocker lock(&state_->mutex);
    state_->chatReplies = std::move(bodies);
    // A new script starts at its first reply, however many requests came before.
    state_->chatReplyIndex = 0;
}

void FakeSupabaseBackend::setChatRepliesFor(const QByteArray& path, QList<QByteArray> bodies)
{
    QMutexLocker lock(&state_->mutex);
    // Takes precedence over the shared list for this path and has its own position. An empty list
    // falls back to the shared one.
    state_->chatRepliesByPath[path] = {std::move(bodies), 0};
}

void FakeSupabaseBackend::scriptTheQuestionsAfterConfirmations()
{
    QMutexLocker lock(&state_->mutex);
    // Stays on for the life of the backend; no method here switches it off.
    state_->scriptAnswersAfterConfirmations = true;
}

// Picks the next scripted completion, or nothing when there is no script, in which case the caller
// sends its default. The caller must hold the mutex, because positions are advanced here.
std::optional<FakeSupabaseBackend::Response> FakeSupabaseBackend::nextChatReply(const QByteArray& path, const QJsonObject& body)
{
    State& s = *state_;
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    const QJsonObject last = messages.isEmpty() ? QJsonObject() : messages.last().toObject();
    // The follow-up question after a confirmed action gets an empty answer and uses up no scripted
    // reply, so a test's script stays in step with the questions it was written for. It is
    // recognised by the opening words of the last user message.
    if (!s.scriptAnswersAfterConfirmations && last.value(QStringLiteral("role")).toString() == QLatin1String("user")
        && last.value(QStringLiteral("content")).toString().startsWith(QLatin1String("The user confirmed it.")))
        return Response::json(200, chatReply(QStringLiteral(R"({"answer":""})")));
    if (auto own = s.chatRepliesByPath.find(path); own != s.chatRepliesByPath.end() && !own->second.first.isEmpty()) {
        auto& [bodies, next] = own->second;
        // The position keeps counting while the index is capped at the last body: with two bodies,
        // requests one to four get indexes 0, 1, 1, 1.
        return Response::json(200, bodies.at(std::min<qsizetype>(next++, bodies.size() - 1)));
    }
    if (s.chatReplies.isEmpty())
        return std::nullopt;
    // Not capped, unlike the body's index: the hold sees 2 for the third request even when the
    // second body is repeated.
    const int index = s.chatReplyIndex++;
    Response reply = Response::json(200, s.chatReplies.at(std::min<qsizetype>(index, s.chatReplies.size() - 1)));
    // The predicate and the index are copied into the reply, so setting another hold later does
    // not change replies already built. Replies scripted for a path return above and are not held.
    if (const auto hold = s.chatReplyHold)
        reply.heldUntil([hold, index] { return hold(index); });
    return reply;
}

void FakeSupabaseBackend::holdChatReplies(std::function<bool(int index)> mayAnswer)
{
    QMutexLocker lock(&state_->mutex);
    // An empty function ends the holding for replies built afterwards.
    state_->chatReplyHold = std::move(mayAnswer);
}

void FakeSupabaseBackend::setStreamedChatEvents(QList<QByteArray> events)
{
    QMutexLocker lock(&state_->mutex);
    // Sent by the own-key chat endpoint when the request asks for streaming; the managed chat
    // paths do not use them.
    state_->streamedEvents = std::move(events);
}

void FakeSupabaseBackend::setTranscriptionReply(QByteArray body)
{
    QMutexLocker lock(&state_->mutex);
    // Shared by the managed and the own-key transcription endpoints.
    state_->transcriptionReply = std::move(body);
}

void FakeSupabaseBackend::setWebSearchReply(QByteArray body)
{
    QMutexLocker lock(&state_->mutex);
    state_->webSearchReply = std::move(body);
}

QList<RecordedRequest> FakeSupabaseBackend::requestsTo(const QByteArray& path) const
{
    // Filters the server's own record of requests, so State's mutex is not needed here.
    QList<RecordedRequest> out;
    for (const RecordedRequest& request : server_.requests())
        if (request.path == path)
            out.append(request);
    return out;
}

// Hands out and removes the oldest queued reply for the path. The caller holds the mutex. A
// used-up queue stays in the map as an empty list and counts as no script.
std::optional<FakeSupabaseBackend::Response> FakeSupabaseBackend::scripted(const QByteArray& path)
{
    auto it = state_->scripted.find(path);
    if (it == state_->scripted.end() || it->second.isEmpty())
        return std::nullopt;
    return it->second.takeFirst();
}

// Holds the mutex from start to end, so requests are answered one after another and helpers called
// from here must not lock again. The order of the blocks matters: each credential check applies to
// the paths below it, which is why the own-key service comes before the project's key check.
FakeSupabaseBackend::Response FakeSupabaseBackend::handle(const RecordedRequest& request)
{
    QMutexLocker lock(&state_->mutex);
    State& s = *state_;
    // Comes before credentials, counters and recording, so a scripted failure changes no state: a
    // scripted sign-in failure, for one, is not counted as a password sign-in.
    if (auto response = scripted(request.path))
        return *response;
    const QByteArray& path = request.path;
    // A body that is not a JSON object, such as an audio form, reads as an empty object; its
    // fields then come out empty.
    const QJsonObject body = request.json().object();

    // The own-key chat endpoint: a Groq-like service, not the project.
    if (path == "/openai/v1/chat/completions") {
        if (bearer(request) != ownApiKey())
            return fakeJson(401, QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QStringLiteral("invalid_api_key")}}}});
        // Decided before nextChatReply(), so a streamed request does not advance the scripted
        // replies.
        if (body.value(QStringLiteral("stream")).toBool())
            return Response::eventStream(s.streamedEvents, std::chrono::milliseconds(5));
        if (auto reply = nextChatReply(path, body))
            return *reply;
        return Response::json(200, QByteArray(R"({"choices":[{"message":{"content":"direct reply"},"finish_reason":"stop"}]})"));
    }

    // Its transcriptions, for a recording sent with the own key: what the managed one would hear.
    if (path == "/openai/v1/audio/transcriptions") {
        if (bearer(request) != ownApiKey())
            return fakeJson(401, QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QStringLiteral("invalid_api_key")}}}});
        // Looks for the file part's name in the raw form data; the form is not parsed any further.
        if (!request.body.contains("filename=\"audio.wav\""))
            return Response::json(400, QByteArray(R"({"error":{"code":"bad_form"}})"));
        return Response::json(200, s.transcriptionReply);
    }

    // From here on the project's public key is required in addition to whichever token a path asks
    // for.
    if (request.header("apikey") != anonKey().toUtf8())
        return fakeJson(401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")}});

    if (path == "/auth/v1/settings") {
        if (s.settingsOverride)
            return *s.settingsOverride;
        return fakeJson(200, QJsonObject{{QStringLiteral("external"), QJsonObject{{QStringLiteral("google"), s.google},
                                                                                  {QStringLiteral("apple"), s.apple},
                                                                                  {QStringLiteral("email"), true}}},
                                         {QStringLiteral("disable_signup"), false}});
    }
    if (path == "/auth/v1/token") {
        const QString grant = queryValue(request, QStringLiteral("grant_type"));
        if (grant == QLatin1String("password")) {
            // Counted before the password is compared, so failed attempts are included.
            ++s.passwordSignIns;
            for (const User& user : s.users)
                if (user.email == body.value(QStringLiteral("email")).toString()
                    && user.password == body.value(QStringLiteral("password")).toString()) {
                    // Reached with the right password: an unconfirmed account with a wrong one
                    // gets "invalid_credentials" instead.
                    if (!user.confirmed)
                        return fakeAuthError(400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"));
                    return fakeJson(200, s.sessionFor(user));
                }
            return fakeAuthError(400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
        }
        if (grant == QLatin1String("refresh_token")) {
            ++s.refreshes;
            const QString token = body.value(QStringLiteral("refresh_token")).toString();
            // Taking the token out makes it single use: a second refresh with it fails. An unknown
            // token yields a null id, which matches none of the randomly created users and ends in
            // the same error.
            const QUuid id = s.refreshTokens.take(token);
            const User* user = s.userByID(id);
            if (!user)
                return fakeAuthError(400, QStringLiteral("refresh_token_not_found"), QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
            return fakeJson(200, s.sessionFor(*user));
        }
        if (grant == QLatin1String("pkce")) {
            // Counts attempts, including those with an unknown code or a wrong verifier.
            ++s.exchanges;
            const QString code = body.value(QStringLiteral("auth_code")).toString();
            const QString verifier = body.value(QStringLiteral("code_verifier")).toString();
            const auto it = s.codes.find(code);
            if (it == s.codes.end())
                return fakeAuthError(404, QStringLiteral("flow_state_not_found"), QStringLiteral("invalid flow state, no valid flow state found"));
            const State::Code stored = *it;
            // Removed before the verifier is checked, so a wrong verifier uses up the code too.
            // The copy above is needed because erasing ends the iterator's validity.
            s.codes.erase(it);
            if (verifier.isEmpty() || pkceChallenge(verifier) != stored.challenge)
                return fakeAuthError(400, QStringLiteral("bad_code_verifier"), QStringLiteral("code challenge does not match previously saved code verifier"));
            const User* user = s.userByID(stored.user);
            if (!user)
                return fakeAuthError(400, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
            return fakeJson(200, s.sessionFor(*user));
        }
        return fakeAuthError(400, QStringLiteral("unsupported_grant_type"), QStringLiteral("unsupported grant type"));
    }
    if (path == "/auth/v1/signup") {
        const QString email = body.value(QStringLiteral("email")).toString();
        // An account still waiting for confirmation blocks its address as well.
        for (const User& user : s.users)
            if (user.email == email)
                return fakeAuthError(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
        User user{QUuid::createUuid(), email, body.value(QStringLiteral("password")).toString(), !s.signUpNeedsConfirmation};
        s.users.append(user);
        if (!s.signUpNeedsConfirmation)
            return fakeJson(200, s.sessionFor(user));
        // The user exists already but cannot sign in with the password until confirmationLink() is
        // called; the challenge and redirect wait here for it.
        s.pendingSignUps.insert(email, State::PendingSignUp{user.id, body.value(QStringLiteral("code_challenge")).toString(),
                                                            queryValue(request, QStringLiteral("redirect_to"))});
        // An answer without tokens: this is how the client learns that the address has to be
        // confirmed first.
        QJsonObject answer = State::userJson(user);
        answer.insert(QStringLiteral("confirmation_sent_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        return fakeJson(200, answer);
    }
    if (path == "/auth/v1/logout") {
        const QString token = bearer(request);
        const User* user = s.authenticated(token);
        if (!user)
            return fakeAuthError(401, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT"));
        // Counted once the token has been accepted.
        ++s.signOuts;
        const QUuid id = user->id;
        // A global sign-out: it ends every session of the user, not just the one that asked.
        // Device tokens are not touched; they have their own revocation.
        for (auto& access : s.accessTokens)
            if (access.user == id)
                access.valid = false;
        for (auto it = s.refreshTokens.begin(); it != s.refreshTokens.end();)
            it = it.value() == id ? s.refreshTokens.erase(it) : std::next(it);
        return Response::text(204, QByteArray());
    }
    // The same empty answer for any address, known or not, and nothing is stored.
    if (path == "/auth/v1/recover")
        return fakeJson(200, QJsonObject{});
    if (path == "/auth/v1/authorize")
        return Response::text(200, "<html>provider page</html>", "text/html");

    if (path == "/rest/v1/usage_daily") {
        const User* user = s.authenticated(bearer(request));
        if (!user)
            return fakeJson(401, QJsonObject{{QStringLiteral("message"), QStringLiteral("JWT expired")}});
        // Expects "eq." followed by the id without braces. A missing or different filter gives an
        // empty array and not an error.
        const QString filter = queryValue(request, QStringLiteral("user_id"));
        QJsonArray rows;
        for (const UsageRow& row : s.usage)
            // Row-level security: only the token's own rows, whatever the filter says.
            if (row.userID == user->id && filter == QStringLiteral("eq.") + row.userID.toString(QUuid::WithoutBraces))
                rows.append(QJsonObject{{QStringLiteral("words"), row.words}, {QStringLiteral("provider"), row.provider}});
        return Response::json(200, QJsonDocument(rows));
    }

    // Functions in the user-token style.
    if (path == "/functions/v1/issue-device-token" || path == "/functions/v1/revoke-device-token"
        || path.startsWith("/functions/v1/connectors/")) {
        // Issuing, revoking and the connectors act for a signed-in user and take the access token,
        // not a device token.
        const User* user = s.authenticated(bearer(request));
        if (!user)
            return Response::text(401, "invalid or expired access token");
        const QString install = body.value(QStringLiteral("install_id")).toString();
        if (path == "/functions/v1/issue-device-token") {
            // The install id is required because later calls with the device token are compared
            // with it.
            if (install.isEmpty())
                return Response::text(400, "install_id required");
            ++s.issued;
            const QString token = randomToken("dt-");
            const QString session = s.issueCloudSession ? randomToken("cs-") : QString();
            // Adds a token without ending earlier ones of the same install; those last until they
            // are revoked.
            s.devices.insert(token, State::Device{install, session, {}, false});
            QJsonObject answer{{QStringLiteral("token"), token},
                               {QStringLiteral("expires_at"), QStringLiteral("2030-01-01T00:00:00Z")}};
            // Left out when not issued, so the client sees no field rather than an empty one.
            if (!session.isEmpty())
                answer.insert(QStringLiteral("cloud_session_token"), session);
            return fakeJson(200, answer);
        }
        if (path == "/functions/v1/revoke-device-token") {
            ++s.revoked;
            // Marks each device token issued for the install and keeps the entries, so that later
            // use is reported as revoked and not as unknown. An install without tokens gets the
            // same answer.
            for (auto& device : s.devices)
                if (device.installID == install)
                    device.revoked = true;
            return fakeJson(200, QJsonObject{{QStringLiteral("revoked"), true}});
        }
        if (path == "/functions/v1/connectors/status") {
            QJsonArray connectors;
            if (!s.connectorStatuses.isEmpty())
                connectors = s.connectorStatuses.size() > 1 ? s.connectorStatuses.takeFirst() : s.connectorStatuses.first();
            return fakeJson(200, QJsonObject{{QStringLiteral("connectors"), connectors}});
        }
        if (path == "/functions/v1/connectors/session")
            return fakeJson(200, QJsonObject{{QStringLiteral("provider"), body.value(QStringLiteral("provider"))},
                                             {QStringLiteral("displayName"), QStringLiteral("Connector")},
                                             {QStringLiteral("connectLink"), QStringLiteral("https://connect.example.com/start")}});
        if (path == "/functions/v1/connectors/action") {
            // Recorded before validation, so rejected requests can be examined too.
            s.connectorActions.append(body);
            const QString action = body.value(QStringLiteral("action")).toString();
            if (!body.value(QStringLiteral("provider")).isString() || action.isEmpty() || !body.value(QStringLiteral("input")).isObject())
                return Response::text(400, "provider, action and input required");
            const QString provider = body.value(QStringLiteral("provider")).toString();
            const bool calendar = provider == QLatin1String("googleCalendar") || provider == QLatin1String("outlookCalendar");
            // Provider and action have to fit together to count as a write: "notion.createPage"
            // with provider "notion" is one, the same action with "slack" is answered like a read.
            const bool write = (calendar && action == QLatin1String("calendar.createEvent"))
                || (provider == QLatin1String("notion") && action == QLatin1String("notion.createPage"))
                || (provider == QLatin1String("slack") && action == QLatin1String("slack.sendMessage"));
            // A read needs neither confirmation nor a key; without a prepared reply it gets
            // {"ok":true}.
            if (!write)
                return fakeJson(200, s.connectorReplies.value(action, QJsonObject{{QStringLiteral("ok"), true}}));
            const QString key = body.value(QStringLiteral("idempotency_key")).toString();
            // The comparison is with a JSON true, so the text "true" or the number 1 does not pass
            // as a confirmation.
            if (body.value(QStringLiteral("confirmed")) != QJsonValue(true) || key.isEmpty())
                return fakeJson(400, QJsonObject{{QStringLiteral("error"), QStringLiteral("CONNECTOR_CONFIRMATION_REQUIRED")}});
            // A repeated key is the same write: answered as before, applied once.
            if (const auto seen = s.answeredKeys.find(key); seen != s.answeredKeys.end())
                return fakeJson(200, *seen);
            s.connectorWrites.append(body);
            const QJsonObject answer{{QStringLiteral("ok"), true}, {QStringLiteral("id"), randomToken("item-")}};
            // Stored with its generated id, so a retry after a lost reply receives the same item
            // id and adds no second write.
            s.answeredKeys.insert(key, answer);
            return fakeJson(200, answer);
        }
        // What remains of the connector paths, such as a disconnect, succeeds with an empty object
        // and changes nothing.
        return fakeJson(200, QJsonObject{});
    }

    if (path == "/functions/v1/feedback") {
        // The public key serves as the bearer token here, so feedback needs no signed-in user.
        if (bearer(request) != anonKey())
            return Response::text(401, "anon key required");
        s.feedback.append(body);
        return fakeJson(200, QJsonObject{{QStringLiteral("stored"), true}});
    }

    // Functions in the device-credential style.
    const QString device = QString::fromUtf8(request.header("x-ploxen-device-token"));
    // The checks below run in a fixed order and the first failure decides the code: a revoked
    // token sent with the wrong install id is reported as revoked.
    if (device.isEmpty())
        return fakeDeviceError("DEVICE_TOKEN_MISSING", "Missing device token");
    const auto found = s.devices.find(device);
    if (found == s.devices.end())
        return fakeDeviceError("DEVICE_TOKEN_INVALID", "Unknown device token");
    if (found->revoked)
        return fakeDeviceError("DEVICE_TOKEN_REVOKED", "Device token revoked");
    // Set by expireDeviceTokens(); the code chosen there is passed on as it is.
    if (!found->failCode.isEmpty())
        return fakeDeviceError(found->failCode.constData(), "Credential expired");
    if (request.header("x-ploxen-install-id").isEmpty())
        return fakeDeviceError("INSTALL_ID_MISSING", "Missing install id");
    // A token works just for the install it was issued to.
    if (QString::fromUtf8(request.header("x-ploxen-install-id")) != found->installID)
        return fakeDeviceError("INSTALL_ID_MISMATCH", "Install id does not match");
    // Demanded when the token was issued with a session. A wrong session gets the same code as a
    // missing one.
    if (!found->cloudSession.isEmpty() && QString::fromUtf8(request.header("x-ploxen-cloud-session")) != found->cloudSession)
        return fakeDeviceError("CLOUD_SESSION_MISSING", "Missing cloud session");

    if (path == "/functions/v1/transcribe") {
        if (!request.body.contains("filename=\"audio.wav\""))
            return Response::json(400, QByteArray(R"({"code":"BAD_FORM"})"));
        return Response::json(200, s.transcriptionReply);
    }
    if (path == "/functions/v1/research-chat" || path == "/functions/v1/agent-openai/v1/chat/completions") {
        // Both managed chat paths draw from the shared script, and each can have its own list
        // through setChatRepliesFor().
        if (auto reply = nextChatReply(path, body))
            return *reply;
        return Response::json(200, QByteArray(R"({"choices":[{"message":{"content":"managed reply"},"finish_reason":"stop"}],"_meta":{"processing_ms":12}})"));
    }
    if (path == "/functions/v1/web-search")
        return Response::json(200, s.webSearchReply);
    if (path == "/functions/v1/screen-analysis")
        return Response::json(200, QByteArray(R"({"concise_summary":"s","recognized_content":[],"contextual_interpretation":[],"action_points":[],"technical_capture_notes":[]})"));
    // Reached by a path that the constructor routes but no branch above answers, and after the
    // device checks, so missing credentials are reported first.
    return Response::text(404, "no such function");
}

}  // namespace ploxen::test
