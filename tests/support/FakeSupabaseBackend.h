#pragma once

// A loopback stand-in for the managed backend project, over FakeHttpServer (https with a
// certificate made at test time, or plain http): the authentication endpoints under /auth/v1
// (password sign-in, sign-up with e-mail confirmation or at once, refresh, PKCE code exchange,
// global sign-out, password reset, settings, the authorize page), the usage table under /rest/v1,
// the functions under /functions/v1 (device tokens, transcription, chat, web search, screen
// analysis, feedback, connectors) and OpenAI-compatible chat and transcription endpoints for own keys, with
// scripted failures. Everything it checks a real backend would check: the anonymous key on every
// call, the access token of user calls, the device credentials of function calls, the PKCE
// verifier against the challenge, single use of codes and refresh tokens.
//
// Handlers run on the server's thread; the state sits behind a mutex, so tests read and change it
// from their own thread at any time.

#include "support/FakeHttpServer.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ploxen::test {

class FakeSupabaseBackend {
public:
    using Response = FakeHttpServer::Response;

    struct User {
        QUuid id;
        QString email;
        QString password;
        bool confirmed = true;
    };

    struct UsageRow {
        QUuid userID;
        qint64 words = 0;
        QString provider;
    };

    explicit FakeSupabaseBackend(FakeHttpServer::Scheme scheme = FakeHttpServer::Scheme::Https);
    ~FakeSupabaseBackend();

    bool start();
    QString errorString() const { return server_.errorString(); }
    FakeHttpServer& server() { return server_; }

    QUrl projectURL() const;
    QUrl functionsURL() const;
    QString anonKey() const { return QStringLiteral("anon-test-key"); }
    // The own-key endpoints' base ("<project>/openai/v1": chat completions, audio transcriptions,
    // which answers as the managed transcription does) and the key they accept.
    QString chatBaseURL() const;
    QString ownApiKey() const { return QStringLiteral("gsk_test_own_key_0123456789"); }

    // --- State ---------------------------------------------------------------------------------
    // The time the server reads for expiry, in seconds since 1970 (default: the real clock).
    void setClock(std::function<qint64()> secondsSince1970);
    void setAccessTokenLifetime(qint64 seconds);
    // Sign-ups are confirmed at once (a session comes back) or wait for the e-mailed link.
    void setSignUpNeedsConfirmation(bool needsConfirmation);
    User addUser(const QString& email, const QString& password, bool confirmed = true);
    std::optional<User> user(const QString& email) const;
    // A fresh session of a known user, as a sign-in would give it: its access token.
    QString accessTokenFor(const QString& email);
    void addUsageRow(const UsageRow& row);
    void setSocialProviders(bool google, bool apple);
    // The settings endpoint answers with this status and body instead (none: the real answer).
    void setSettingsOverride(std::optional<Response> response);
    // What it knows of accounts: the users, the sessions and device tokens it gave out, the usage
    // rows and the sign-in providers it offers. A backend that takes them over from another
    // serves a home signed in against that one (the application keys its stored session by the
    // backend's host, not its port); scripted answers and counts are not carried over.
    struct Accounts;
    std::shared_ptr<const Accounts> accounts() const;
    void takeOverAccounts(const Accounts& accounts);

    // The confirmation link of a pending sign-up, as the e-mail would carry it: the redirect URL
    // with a code bound to the sign-up's PKCE challenge. None when no sign-up is pending.
    std::optional<QUrl> confirmationLink(const QString& email);
    // What the provider's page and the backend do after the user signed in at the provider: the
    // redirect_to of `authorizeURL` with a code for `email` (created when unknown), or with
    // error=access_denied when `deny`. None when the authorize URL is not one the backend accepts.
    std::optional<QUrl> completeAuthorization(const QUrl& authorizeURL, const QString& email, bool deny = false);

    // Tokens.
    int issuedDeviceTokenCount() const;
    int revokedDeviceTokenCount() const;
    int refreshCount() const;
    int passwordSignInCount() const;
    int globalSignOutCount() const;
    int codeExchangeCount() const;
    // Makes every device token issued so far fail with `code` (e.g. "DEVICE_TOKEN_EXPIRED").
    void expireDeviceTokens(const QByteArray& code);
    // Makes every access token issued so far invalid (the refresh tokens stay).
    void expireAccessTokens();
    // Whether the cloud session is given out with the device token.
    void setIssueCloudSession(bool issue);
    // Feedback bodies received.
    QList<QJsonObject> feedbackBodies() const;

    // --- Connectors (per backend, as the signed-in user's links) --------------------------
    // The status replies in turn, each the "connectors" array (the last one repeats; none: an
    // empty list).
    void setConnectorStatuses(QList<QJsonArray> replies);
    // One element of a status reply.
    static QJsonObject connectorState(const QString& provider, const QString& status, const QString& label = {},
                                      const QString& detail = {});
    // What a read action answers, by its name ("notion.search", "slack.listChannels", ...);
    // others answer {"ok": true}.
    void setConnectorActionReply(const QString& action, QJsonObject reply);
    // The action bodies received, and the writes applied: a write arrives confirmed with an
    // idempotency key (else 400), and a key seen before answers as before without a second write.
    QList<QJsonObject> connectorActionBodies() const;
    QList<QJsonObject> appliedConnectorWrites() const;

    // --- Scripted failures ---------------------------------------------------------------------
    // The next `times` requests to `path` (exact, e.g. "/auth/v1/token") get `response` instead.
    void failNext(const QByteArray& path, Response response, int times = 1);
    // The chat endpoints answer with these bodies in turn (the last one repeats); events when the
    // request asks for a stream.
    void setChatReplies(QList<QByteArray> bodies);
    // The chat endpoint `path` alone answers with these bodies in turn (the last one repeats),
    // leaving the others to the script above: for models asked on roads that the request decides.
    void setChatRepliesFor(const QByteArray& path, QList<QByteArray> bodies);
    // After the user confirmed a change, the agent asks its model whether the request goes on. By
    // default that question is answered as by a model with nothing left to do (an empty answer),
    // outside the script: a test may change the script as soon as it sees the change made, while
    // the question is still on its way, and its next request must still get the reply meant for
    // it. With this, the script answers those questions in turn too.
    void scriptTheQuestionsAfterConfirmations();
    // Each scripted chat reply waits until `mayAnswer` says yes for its place in the script (from
    // 0; asked on the server's thread); none: they answer at once.
    void holdChatReplies(std::function<bool(int index)> mayAnswer);
    // A chat completion whose one choice says `content` and stopped there.
    static QByteArray chatReply(const QString& content);
    void setStreamedChatEvents(QList<QByteArray> events);
    void setTranscriptionReply(QByteArray body);
    void setWebSearchReply(QByteArray body);

    // The requests received, in order.
    QList<RecordedRequest> requests() const { return server_.requests(); }
    QList<RecordedRequest> requestsTo(const QByteArray& path) const;

private:
    struct State;
    Response handle(const RecordedRequest& request);
    std::optional<Response> scripted(const QByteArray& path);
    // The next scripted chat reply for `path`; none when no script was given.
    std::optional<Response> nextChatReply(const QByteArray& path, const QJsonObject& body);

    FakeHttpServer server_;
    std::shared_ptr<State> state_;
};

// "code_challenge" for `verifier`: base64url without padding of SHA-256.
QString pkceChallenge(const QString& verifier);

}  // namespace ploxen::test
