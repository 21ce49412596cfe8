#pragma once

// Our client of the backend's authentication service (under "<project>/auth/v1") and of its one
// table query: password sign-in, sign-up, global sign-out, the password-reset e-mail, refresh,
// browser sign-in with PKCE (S256, a verifier from the system's secure random source) and the
// exchange of a returned code, the stored session and the usage table.
//
// The session and the verifier live in the session storage, whose blocking secret-store calls run
// on the given serial queue. A code is exchanged only with the verifier stored for it, which is
// deleted after the attempt. Every request: 15 s of silence at most, 30 s in all; the anonymous
// key as "apikey"; failures carry the backend's readable message, never its body.

#include "account/AccountTypes.h"
#include "platform/CancellationToken.h"
#include "platform/HttpClient.h"
#include "platform/Result.h"
#include "platform/SecretStore.h"

#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace ploxen {

class Clock;
class SerialQueue;
class SupabaseAuthSessionStorage;

class SupabaseAuthClient {
public:
    template <typename T>
    using AuthResult = Result<T, AccountError>;

    // Codes of failures the client itself reports (domain "AuthClient"); a backend answer's code
    // is its HTTP status.
    enum Code {
        noSession = -100,
        network = -101,
        invalidAnswer = -102,
        verifierMissing = -103,
        callbackError = -104,
        cancelled = -105,
        unsafeValue = -106,
    };

    struct Configuration {
        QUrl projectURL;
        QString anonKey;
        QString storageKey;    // "sb-<project reference>-auth-token"
        QUrl redirectURL;      // where confirmation links return
    };

    // The outcome of a sign-up: a session when the account is active at once, else the new user.
    struct SignUpOutcome {
        std::optional<AuthSession> session;
        std::optional<AuthUser> user;
    };

    SupabaseAuthClient(Configuration configuration, HttpClient& http, std::shared_ptr<SupabaseAuthSessionStorage> storage,
                       SerialQueue& storageQueue, const Clock& clock);
    ~SupabaseAuthClient();

    const Configuration& configuration() const { return configuration_; }
    // Told after every session a sign-in or a renewal stores: whether the secret store kept it for
    // later launches, and whose it is. A session it refused still serves this run, from memory only.
    void setSessionKeptHandler(std::function<void(bool keptAcrossLaunches, const AuthUser& user)> handler)
    {
        sessionKept_ = std::move(handler);
    }
    // Told each time the stored session is removed (a sign-out, a refresh token the service
    // refused), whether or not the keyring could delete it yet: it is never read again.
    void setSessionForgottenHandler(std::function<void()> handler) { sessionForgotten_ = std::move(handler); }
    static QString storageKey(const QUrl& projectURL);

    // The stored session, renewed first when it has expired; fails when none is stored or the
    // renewal fails (a refresh token the service refused also removes the stored session).
    QCoro::Task<AuthResult<AuthSession>> currentSession();
    // Whether reading the stored session would wait for the user: it sits in a keyring only they
    // can open. Asked without raising a window.
    QCoro::Task<bool> storedSessionNeedsUser();
    // The user needs the stored session: the keyring's window where only they can open it, its
    // answer awaited for at most `limit` (see SecretStore::openForUser).
    QCoro::Task<UserOpening> openStoredSessionForUser(std::chrono::milliseconds limit);
    QCoro::Task<AuthResult<AuthSession>> signInWithPassword(QString email, QString password);
    QCoro::Task<AuthResult<SignUpOutcome>> signUp(QString email, QString password, QUrl redirectURL);
    // Ends every session of the user (global scope) and removes the stored one: true when the
    // keyring deleted it too, false when its delete waits for the keyring (it is never restored).
    QCoro::Task<AuthResult<bool>> signOut(QString accessToken);
    // Removes the stored session without asking the service; the same answer.
    QCoro::Task<bool> forgetStoredSession();
    QCoro::Task<AuthResult<bool>> resetPasswordForEmail(QString email, QUrl redirectURL);
    QCoro::Task<AuthResult<AuthSession>> refreshSession(QString refreshToken, CancellationToken cancel = {});
    // Whether an answer to a renewal says the refresh token will never work again (the service
    // names it, or the session behind it, as unknown or spent). Only then is the stored session
    // removed; rate limits, time-outs, server failures and unclear refusals keep it.
    static bool refreshTokenRefused(const HttpResponse& answer);

    // Browser sign-in: makes and stores a verifier, builds the authorize URL, hands it to
    // `launch`, and exchanges the callback URL `launch` gives back.
    using BrowserLaunch = std::function<QCoro::Task<AuthResult<QUrl>>(QUrl authorizeURL)>;
    QCoro::Task<AuthResult<AuthSession>> signInWithBrowser(QString provider, QUrl redirectURL, BrowserLaunch launch);
    // The session for a callback URL: its error reported, or its code exchanged with the stored
    // verifier. Without a stored verifier nothing is exchanged.
    QCoro::Task<AuthResult<AuthSession>> sessionFromCallback(QUrl callbackURL);

    // The usage rows of `userID` ("usage_daily": words and provider), with the user's token.
    QCoro::Task<AuthResult<QList<UsageDailyRow>>> usageDaily(QUuid userID, QString accessToken);

    // A new PKCE verifier: 64 bytes of the system's secure random source, base64url.
    static QString makeCodeVerifier();
    static QString codeChallenge(const QString& verifier);

private:
    QCoro::Task<AuthResult<HttpResponse>> post(QString path, QList<std::pair<QString, QString>> query, QJsonObject body,
                                               std::optional<QString> bearer = std::nullopt, CancellationToken cancel = {});
    QCoro::Task<AuthResult<HttpResponse>> tokenRequest(QString grantType, QJsonObject body, CancellationToken cancel = {});
    AuthResult<AuthSession> sessionFrom(const HttpResponse& answer) const;
    QCoro::Task<AuthResult<AuthSession>> sessionRequest(QString grantType, QJsonObject body, CancellationToken cancel = {});
    QCoro::Task<std::optional<QByteArray>> readStored(QString key);
    // False when the secret store refused a value or its delete (see the session storage).
    QCoro::Task<bool> writeStored(QString key, std::optional<QByteArray> value);
    // Removes the stored value only while it is still `value`: a later writer's value stays.
    QCoro::Task<bool> removeStoredIfStill(QString key, QByteArray value);
    QCoro::Task<bool> storeSession(const AuthSession& session);
    QUrl endpoint(const QString& path, const QList<std::pair<QString, QString>>& query) const;
    double now() const;
    static AccountError failureOf(const HttpResponse& response);

    Configuration configuration_;
    HttpClient& http_;
    std::shared_ptr<SupabaseAuthSessionStorage> storage_;
    SerialQueue& storageQueue_;
    const Clock& clock_;
    std::function<void(bool keptAcrossLaunches, const AuthUser& user)> sessionKept_;
    std::function<void()> sessionForgotten_;
};

}  // namespace ploxen
