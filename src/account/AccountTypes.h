#pragma once

// The account's small value types: the session and its user, the word-usage summary, the social
// providers, the session-resolution state, the access-token refresh policy and the errors of
// account operations.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

struct AuthUser {
    QUuid id;
    std::optional<QString> email;
    // The backend's server-set metadata names the administrator role. The user-editable metadata
    // is never read for it: a user could make themselves an administrator.
    bool isAdmin = false;
    bool operator==(const AuthUser&) const = default;
};

struct AuthSession {
    QString accessToken;
    QString refreshToken;
    double expiresAt = 0;  // seconds since 1970
    AuthUser user;
    bool operator==(const AuthSession&) const = default;

    // The backend's session body (access_token, refresh_token, expires_at or expires_in, user);
    // `now` fills in expires_at from expires_in.
    static std::optional<AuthSession> fromBackendJson(const QJsonObject& object, double now);
    static std::optional<AuthUser> userFromBackendJson(const QJsonObject& object);
    QJsonObject toStoredJson() const;
    static std::optional<AuthSession> fromStoredJson(const QByteArray& bytes);
};

struct UsageSummary {
    qint64 totalWords = 0;
    qint64 cloudWords = 0;
    qint64 groqTranscribeWords = 0;
    qint64 groqResearchWords = 0;
    std::optional<QDateTime> updatedAt;
    bool operator==(const UsageSummary&) const = default;

    static UsageSummary empty() { return {}; }
};

struct UsageDailyRow {
    qint64 words = 0;
    QString provider;
};

namespace UsageSummaries {
// The sums over the rows: every row counts in the total; "groq" or "cloud" in the lower-cased
// provider counts as cloud words; "groq_transcribe" or "groq_proxy" as transcription;
// "groq_research" or "research_chat" as research. Negative counts are 0.
UsageSummary summarize(const QList<UsageDailyRow>& rows, const QDateTime& now);
}

enum class SocialAuthProvider { google, apple };
namespace SocialAuthProviders {
QString id(SocialAuthProvider provider);           // "google", "apple"
QString displayName(SocialAuthProvider provider);  // "Google", "Apple"
QString buttonTitle(SocialAuthProvider provider);  // "Google", "Continue with Apple"
std::optional<SocialAuthProvider> fromRawValue(const QString& text);
}

enum class AuthSessionResolutionState { unresolved, restoring, signedIn, signedOut };
QString rawValue(AuthSessionResolutionState state);
std::optional<AuthSessionResolutionState> authSessionResolutionStateFromRawValue(const QString& text);
inline bool isRestoring(AuthSessionResolutionState state)
{
    return state == AuthSessionResolutionState::unresolved || state == AuthSessionResolutionState::restoring;
}

// How the signed-in account is about to change.
enum class AccountChange {
    // The user signs out.
    signOut,
    // Another account signs in in its place.
    otherAccount,
    // Its saved session can no longer be used (refused, expired, its account gone): nothing can
    // be asked of the service under it any more.
    sessionLost,
};

// When the signed-in user's access token is renewed before a request.
namespace AuthAccessTokenRefreshPolicy {
inline constexpr double minimumValiditySeconds = 90;
// True when now + max(window, 0) reaches the expiry; a not-a-number window counts as 0, a
// not-a-number expiry gives false.
bool shouldRefresh(double expiresAt, double now, double refreshWindowSeconds = minimumValiditySeconds);
// True when now is strictly before the expiry.
bool canReuseAfterRefreshFailure(double expiresAt, double now);
}

// The failure of an account operation: a domain ("AuthManager" for the manager's own, "AuthClient"
// for the backend's), a code and the text users see.
struct AccountError {
    QString domain = QStringLiteral("AuthManager");
    int code = -1;
    QString description;
    bool operator==(const AccountError&) const = default;

    static AccountError manager(int code, QString description) { return {QStringLiteral("AuthManager"), code, std::move(description)}; }
    static AccountError backend(int code, QString description) { return {QStringLiteral("AuthClient"), code, std::move(description)}; }
    bool is(int managerCode) const { return domain == QLatin1String("AuthManager") && code == managerCode; }
};

}  // namespace ploxen
