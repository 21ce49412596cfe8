#pragma once

// Every decision about the URLs of browser sign-in, as pure functions: the application's callback
// URL and its per-attempt form, the rewrite that makes an authorize URL return to it, the
// allow-list of authorize URLs, whether an incoming URL is addressed to the callback, whether a
// callback is well formed (a success with one code, or a consistent error report) and whether it
// reports that the user cancelled.

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace ploxen {

struct UrlQueryItem;

namespace SocialAuthURLRules {

// "tuskel://auth/callback".
std::optional<QUrl> socialAuthRedirectURL();
// The callback URL whose whole query is "attempt=<operation id in lower case>".
std::optional<QUrl> socialAuthRedirectURL(const QUuid& operationID);
// The authorize URL with every "redirect_to" removed and one appended last.
QUrl oauthAuthorizeURL(const QUrl& authorizeURL, const QUrl& redirectURL);
// https only, the project's scheme, host, port and "<project path>/auth/v1/authorize", and no
// user, password or fragment.
bool isAllowedSocialAuthAuthorizationURL(const QUrl& url, const QUrl& projectURL);
// Same scheme and host (any case) and the same encoded path.
bool isSocialAuthCallbackTargetURL(const QUrl& url, const QUrl& expectedRedirectURL);
// The target test, no user, password or port, every item of the expected URL exactly once with
// its value, no names beyond those and code, error, error_code, error_description; then either one
// non-blank code with no error items and no fragment but a lone "sb", or a valid error report.
bool isValidSocialAuthCallbackURL(const QUrl& url, const QUrl& expectedRedirectURL);
bool hasValidSocialAuthErrorPayload(const QList<UrlQueryItem>& errorItems, const std::optional<QString>& fragment,
                                    int primaryErrorCount);
// "access_denied" (any case) under "error" or "error_code" in the query or the fragment.
bool isSocialAuthCancellationCallbackURL(const QUrl& url);

// The counts of an invalid callback for the diagnostics (no values): "queryCount=.. codeCount=..".
QString callbackSummary(const QUrl& url, const QString& operation8);

}  // namespace SocialAuthURLRules

}  // namespace ploxen
