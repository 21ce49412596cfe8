/*
 * Converts the account's value types: a session and its user from and to JSON, usage rows into
 * sums, enum values to and from their text, and an expiry time into a decision to renew. The
 * backend's body and the saved form go through one parser: toStoredJson writes the keys that
 * fromBackendJson reads, so a renamed key or changed nesting has to be handled on both sides or
 * saved sessions stop loading. A required field that is missing gives no value rather than a
 * half-filled one. The current time is passed in by the caller; nothing here reads a clock or
 * keeps state.
 */
#include "account/AccountTypes.h"

#include <QJsonDocument>

#include <cmath>

namespace ploxen {

std::optional<AuthUser> AuthSession::userFromBackendJson(const QJsonObject& object)
{
    // A missing id, one that is not a string and one that is not a UUID all end as the null UUID,
    // so the single check below refuses them alike.
    const QUuid id = QUuid::fromString(object.value(QStringLiteral("id")).toString());
    if (id.isNull())
        return std::nullopt;
    AuthUser user{id, std::nullopt};
    const QString email = object.value(QStringLiteral("email")).toString();
    if (!email.isEmpty())
        user.email = email;
    // Each missing level of the chain yields an empty object or string, so only the exact word
    // "admin" in app_metadata.role sets the flag.
    user.isAdmin = object.value(QStringLiteral("app_metadata")).toObject().value(QStringLiteral("role")).toString()
                   == QLatin1String("admin");
    return user;
}

std::optional<AuthSession> AuthSession::fromBackendJson(const QJsonObject& object, double now)
{
    const QJsonValue access = object.value(QStringLiteral("access_token"));
    const QJsonValue refresh = object.value(QStringLiteral("refresh_token"));
    // The access token must have content; the refresh token only has to be a string.
    if (!access.isString() || access.toString().isEmpty() || !refresh.isString() || !object.value(QStringLiteral("user")).isObject())
        return std::nullopt;
    const auto user = userFromBackendJson(object.value(QStringLiteral("user")).toObject());
    if (!user)
        return std::nullopt;
    AuthSession session{access.toString(), refresh.toString(), 0, *user};
    // The absolute time wins when both are present. Otherwise expires_in is added to `now`: 3600
    // received at 1000 gives 4600. With neither, the session is refused, since its expiry could
    // not be judged.
    if (object.value(QStringLiteral("expires_at")).isDouble())
        session.expiresAt = object.value(QStringLiteral("expires_at")).toDouble();
    else if (object.value(QStringLiteral("expires_in")).isDouble())
        session.expiresAt = now + object.value(QStringLiteral("expires_in")).toDouble();
    else
        return std::nullopt;
    return session;
}

QJsonObject AuthSession::toStoredJson() const
{
    QJsonObject userObject{{QStringLiteral("id"), user.id.toString(QUuid::WithoutBraces)}};
    if (user.email)
        userObject.insert(QStringLiteral("email"), *user.email);
    // Nested as the backend nests it, because userFromBackendJson looks there; written elsewhere,
    // the role would be lost when the saved session is read.
    if (user.isAdmin)
        userObject.insert(QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("role"), QStringLiteral("admin")}});
    return QJsonObject{{QStringLiteral("access_token"), accessToken},
                       {QStringLiteral("refresh_token"), refreshToken},
                       {QStringLiteral("expires_at"), expiresAt},
                       {QStringLiteral("user"), userObject}};
}

std::optional<AuthSession> AuthSession::fromStoredJson(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    // The 0 matters only for a body without expires_at, which toStoredJson does not write. A saved
    // expires_in of 3600 would give 3600 seconds after 1970, so such a session counts as long
    // expired.
    return fromBackendJson(document.object(), 0);
}

UsageSummary UsageSummaries::summarize(const QList<UsageDailyRow>& rows, const QDateTime& now)
{
    UsageSummary summary;
    for (const UsageDailyRow& row : rows) {
        const QString provider = row.provider.toLower();
        const qint64 words = std::max<qint64>(row.words, 0);
        summary.totalWords += words;
        // The groups overlap and do not add up to the total: 100 words under "groq_transcribe"
        // count in the total, in cloud and in transcription. "research_chat" alone counts as
        // research but not as cloud.
        if (provider.contains(QLatin1String("groq")) || provider.contains(QLatin1String("cloud")))
            summary.cloudWords += words;
        if (provider.contains(QLatin1String("groq_transcribe")) || provider.contains(QLatin1String("groq_proxy")))
            summary.groqTranscribeWords += words;
        if (provider.contains(QLatin1String("groq_research")) || provider.contains(QLatin1String("research_chat")))
            summary.groqResearchWords += words;
    }
    summary.updatedAt = now;
    return summary;
}

QString SocialAuthProviders::id(SocialAuthProvider provider)
{
    return provider == SocialAuthProvider::apple ? QStringLiteral("apple") : QStringLiteral("google");
}

QString SocialAuthProviders::displayName(SocialAuthProvider provider)
{
    return provider == SocialAuthProvider::apple ? QStringLiteral("Apple") : QStringLiteral("Google");
}

QString SocialAuthProviders::buttonTitle(SocialAuthProvider provider)
{
    return provider == SocialAuthProvider::apple ? QStringLiteral("Continue with Apple") : QStringLiteral("Google");
}

std::optional<SocialAuthProvider> SocialAuthProviders::fromRawValue(const QString& text)
{
    // An exact comparison, unlike AccountAuthLaunchIntent::providerFromValue: "Google" or a word
    // with spaces around it gives no provider.
    if (text == QLatin1String("google"))
        return SocialAuthProvider::google;
    if (text == QLatin1String("apple"))
        return SocialAuthProvider::apple;
    return std::nullopt;
}

QString rawValue(AuthSessionResolutionState state)
{
    switch (state) {
    case AuthSessionResolutionState::unresolved: return QStringLiteral("unresolved");
    case AuthSessionResolutionState::restoring: return QStringLiteral("restoring");
    case AuthSessionResolutionState::signedIn: return QStringLiteral("signed_in");
    case AuthSessionResolutionState::signedOut: return QStringLiteral("signed_out");
    }
    return {};
}

std::optional<AuthSessionResolutionState> authSessionResolutionStateFromRawValue(const QString& text)
{
    // Looks the text up through rawValue, so the two directions cannot disagree. A new state must
    // be added to this list too, or its text is not read back.
    for (auto state : {AuthSessionResolutionState::unresolved, AuthSessionResolutionState::restoring,
                       AuthSessionResolutionState::signedIn, AuthSessionResolutionState::signedOut}) {
        if (rawValue(state) == text)
            return state;
    }
    return std::nullopt;
}

bool AuthAccessTokenRefreshPolicy::shouldRefresh(double expiresAt, double now, double refreshWindowSeconds)
{
    if (std::isnan(expiresAt))
        return false;
    // std::max would hand a not-a-number window straight through, and the comparison below would
    // then be false, so the token would not be renewed at all.
    const double window = std::isnan(refreshWindowSeconds) ? 0 : std::max(refreshWindowSeconds, 0.0);
    // With an expiry of 1000 and a window of 90, renewal is due from 910 on; a negative window
    // counts as 0 and makes it due at 1000.
    return now + window >= expiresAt;
}

bool AuthAccessTokenRefreshPolicy::canReuseAfterRefreshFailure(double expiresAt, double now)
{
    return now < expiresAt;
}

}  // namespace ploxen
