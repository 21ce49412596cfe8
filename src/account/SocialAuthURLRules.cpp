/*
 * Builds the URLs that start and end a browser sign-in and judges the callback that comes back,
 * without keeping state between calls. isValidSocialAuthCallbackURL applies the target test first,
 * then holds the query to the expected URL's items and the extra names, and last takes a success
 * path for one code or hands the error items to hasValidSocialAuthErrorPayload. Both of these are
 * strict: an unknown or repeated name refuses the callback instead of being skipped. The
 * cancellation test and the summary are looser and judge nothing but item names and values.
 */
#include "account/SocialAuthURLRules.h"

#include "platform/UrlQueryItems.h"

#include <QSet>

namespace ploxen::SocialAuthURLRules {

namespace {

// The validator refuses names outside this list and the expected URL's own, while callbackSummary
// counts them as unknown, so a name added here changes both.
const QStringList& callbackExtraNames()
{
    static const QStringList names{QStringLiteral("code"), QStringLiteral("error"), QStringLiteral("error_code"),
                                   QStringLiteral("error_description")};
    return names;
}

// A description explains an error but does not establish one: a report with error_description
// alone is refused.
bool isPrimaryErrorName(const QString& name)
{
    return name == QLatin1String("error") || name == QLatin1String("error_code");
}

bool isErrorName(const QString& name)
{
    return isPrimaryErrorName(name) || name == QLatin1String("error_description");
}

// An item without a value reads like one of blanks, so callers need a single emptiness test.
QString trimmedValue(const UrlQueryItem& item)
{
    return item.value.value_or(QString()).trimmed();
}

bool sameOptionalLower(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

// The encoded form keeps an escaped "%26" escaped, so it cannot be taken for a separator when the
// text is parsed into items.
std::optional<QString> fragmentText(const QUrl& url)
{
    if (!url.hasFragment())
        return std::nullopt;
    return url.fragment(QUrl::FullyEncoded);
}

}  // namespace

std::optional<QUrl> socialAuthRedirectURL()
{
    static const QUrl url(QStringLiteral("tuskel://auth/callback"), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> socialAuthRedirectURL(const QUuid& operationID)
{
    const auto base = socialAuthRedirectURL();
    if (!base)
        return std::nullopt;
    QUrl url = *base;
    // setQuery replaces any query the base had. The lower case matters because the validator
    // compares item values exactly: an id printed as {3F25...} goes out as attempt=3f25... and has
    // to come back that way.
    url.setQuery(UrlQueryItems::encode({{QStringLiteral("attempt"), operationID.toString(QUuid::WithoutBraces).toLower()}}),
                 QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QUrl oauthAuthorizeURL(const QUrl& authorizeURL, const QUrl& redirectURL)
{
    if (!authorizeURL.isValid())
        return authorizeURL;
    // The other items keep their order: a=1, redirect_to=x, b=2 becomes a=1, b=2,
    // redirect_to=<new>.
    QList<UrlQueryItem> items;
    for (const UrlQueryItem& item : UrlQueryItems::of(authorizeURL)) {
        if (item.name != QLatin1String("redirect_to"))
            items.append(item);
    }
    items.append({QStringLiteral("redirect_to"), redirectURL.toString(QUrl::FullyEncoded)});
    QUrl rewritten = authorizeURL;
    rewritten.setQuery(UrlQueryItems::encode(items), QUrl::StrictMode);
    // If the rewrite is not a valid URL, the input comes back with its own redirect_to untouched.
    return rewritten.isValid() ? rewritten : authorizeURL;
}

bool isAllowedSocialAuthAuthorizationURL(const QUrl& url, const QUrl& projectURL)
{
    if (!url.isValid() || !projectURL.isValid())
        return false;
    // Trailing slashes go first so the joined path has no double slash: "/base/" gives
    // "/base/auth/v1/authorize", and "/" gives "/auth/v1/authorize".
    QString projectPath = projectURL.path(QUrl::FullyDecoded);
    while (projectPath.endsWith(QLatin1Char('/')))
        projectPath.chop(1);
    const QString expectedPath = projectPath + QStringLiteral("/auth/v1/authorize");
    if (url.scheme().isEmpty() || url.scheme().toLower() != QLatin1String("https"))
        return false;
    if (url.scheme().toLower() != projectURL.scheme().toLower())
        return false;
    if (url.host().isEmpty() != projectURL.host().isEmpty() || url.host().toLower() != projectURL.host().toLower())
        return false;
    // QUrl reports -1 for a port that is not written out, so an explicit :443 does not match a
    // project URL without a port.
    if (url.port() != projectURL.port())
        return false;
    if (url.path(QUrl::FullyDecoded) != expectedPath)
        return false;
    return url.userName().isEmpty() && url.password().isEmpty() && !url.hasFragment() && !url.userInfo().contains(QLatin1Char('@'));
}

bool isSocialAuthCallbackTargetURL(const QUrl& url, const QUrl& expectedRedirectURL)
{
    if (!url.isValid() || !expectedRedirectURL.isValid())
        return false;
    // Query, fragment and port play no part here, so a callback of an older attempt still counts
    // as addressed to the application; the validator does the rest.
    return sameOptionalLower(url.scheme(), expectedRedirectURL.scheme()) && sameOptionalLower(url.host(), expectedRedirectURL.host())
        && url.host().isEmpty() == expectedRedirectURL.host().isEmpty()
        && url.path(QUrl::FullyEncoded) == expectedRedirectURL.path(QUrl::FullyEncoded);
}

// Judges a callback without a code. The query and the fragment may both report the error, provided
// they agree; errorItems holds the query's error names and primaryErrorCount how many of those are
// error or error_code.
bool hasValidSocialAuthErrorPayload(const QList<UrlQueryItem>& errorItems, const std::optional<QString>& fragment,
                                    int primaryErrorCount)
{
    QSet<QString> names;
    for (const UrlQueryItem& item : errorItems) {
        if (names.contains(item.name) || trimmedValue(item).isEmpty())
            return false;
        names.insert(item.name);
    }
    QList<UrlQueryItem> fragmentItems;
    if (fragment && !fragment->isEmpty()) {
        // Text that yields no items is refused, unlike an empty fragment, which is the same as
        // none.
        fragmentItems = UrlQueryItems::parse(*fragment);
        if (fragmentItems.isEmpty())
            return false;
    }
    QSet<QString> fragmentNames;
    for (const UrlQueryItem& item : fragmentItems) {
        if (fragmentNames.contains(item.name))
            return false;
        fragmentNames.insert(item.name);
        if (!isErrorName(item.name) && item.name != QLatin1String("sb"))
            return false;
        if (item.name != QLatin1String("sb") && trimmedValue(item).isEmpty())
            return false;
    }
    // Values are compared untrimmed: error=a in the query and error=b in the fragment contradict
    // each other and refuse the report, while equal copies merge.
    QHash<QString, QString> merged;
    for (const UrlQueryItem& item : errorItems)
        merged.insert(item.name, item.value.value_or(QString()));
    for (const UrlQueryItem& item : fragmentItems) {
        if (item.name == QLatin1String("sb"))
            continue;
        const QString value = item.value.value_or(QString());
        if (merged.contains(item.name) && merged.value(item.name) != value)
            return false;
        merged.insert(item.name, value);
    }
    // Names already in the query are not counted twice: error_code in both places and error in the
    // fragment alone gives 1 + 1.
    int extraPrimary = 0;
    for (const UrlQueryItem& item : fragmentItems) {
        if (isPrimaryErrorName(item.name) && !names.contains(item.name))
            ++extraPrimary;
    }
    return primaryErrorCount + extraPrimary > 0 && (merged.contains(QStringLiteral("error")) || merged.contains(QStringLiteral("error_code")));
}

bool isValidSocialAuthCallbackURL(const QUrl& url, const QUrl& expectedRedirectURL)
{
    if (!isSocialAuthCallbackTargetURL(url, expectedRedirectURL))
        return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.port() != -1)
        return false;
    const QList<UrlQueryItem> query = UrlQueryItems::of(url);
    const QList<UrlQueryItem> expected = UrlQueryItems::of(expectedRedirectURL);
    QSet<QString> expectedNames;
    // With attempt=a expected, both attempt=a&attempt=a (two matches) and attempt=b (other value)
    // are refused.
    for (const UrlQueryItem& item : expected) {
        expectedNames.insert(item.name);
        int matches = 0;
        bool sameValue = false;
        for (const UrlQueryItem& candidate : query) {
            if (candidate.name == item.name) {
                ++matches;
                sameValue = candidate.value == item.value;
            }
        }
        if (matches != 1 || !sameValue)
            return false;
    }
    QList<UrlQueryItem> codes, errors;
    int primary = 0;
    for (const UrlQueryItem& item : query) {
        if (!expectedNames.contains(item.name) && !callbackExtraNames().contains(item.name))
            return false;
        if (item.name == QLatin1String("code"))
            codes.append(item);
        if (isPrimaryErrorName(item.name))
            ++primary;
        if (isErrorName(item.name))
            errors.append(item);
    }
    const auto fragment = fragmentText(url);
    // One code beside any error item is refused as contradictory, and two or more codes fall
    // through to the final false.
    if (codes.size() == 1) {
        if (trimmedValue(codes.first()).isEmpty() || !errors.isEmpty())
            return false;
        if (!fragment || fragment->isEmpty())
            return true;
        const QList<UrlQueryItem> fragmentItems = UrlQueryItems::parse(*fragment);
        return fragmentItems.size() == 1 && fragmentItems.first().name == QLatin1String("sb");
    }
    if (codes.isEmpty())
        return hasValidSocialAuthErrorPayload(errors, fragment, primary);
    return false;
}

// Says nothing about where the URL is addressed; that is the target test's question.
bool isSocialAuthCancellationCallbackURL(const QUrl& url)
{
    if (!url.isValid())
        return false;
    QList<UrlQueryItem> collected;
    for (const UrlQueryItem& item : UrlQueryItems::of(url)) {
        if (isPrimaryErrorName(item.name))
            collected.append(item);
    }
    for (const UrlQueryItem& item : UrlQueryItems::ofFragment(url)) {
        if (isPrimaryErrorName(item.name))
            collected.append(item);
    }
    for (const UrlQueryItem& item : collected) {
        if (item.value.value_or(QString()).toLower() == QLatin1String("access_denied"))
            return true;
    }
    return false;
}

// error_description is counted neither as an error nor as unknown. A query of attempt, code and x
// gives queryCount=3 codeCount=1 errorCount=0 unknownQueryCount=1.
QString callbackSummary(const QUrl& url, const QString& operation8)
{
    const QList<UrlQueryItem> query = UrlQueryItems::of(url);
    int codes = 0, errors = 0, unknown = 0;
    for (const UrlQueryItem& item : query) {
        codes += item.name == QLatin1String("code") ? 1 : 0;
        errors += isPrimaryErrorName(item.name) ? 1 : 0;
        unknown += (item.name != QLatin1String("attempt") && !callbackExtraNames().contains(item.name)) ? 1 : 0;
    }
    const QList<UrlQueryItem> fragment = UrlQueryItems::ofFragment(url);
    const bool sb = std::any_of(fragment.begin(), fragment.end(), [](const UrlQueryItem& i) { return i.name == QLatin1String("sb"); });
    return QStringLiteral("operation=%1 queryCount=%2 codeCount=%3 errorCount=%4 unknownQueryCount=%5 fragmentCount=%6 fragmentSB=%7")
        .arg(operation8)
        .arg(query.size())
        .arg(codes)
        .arg(errors)
        .arg(unknown)
        .arg(fragment.size())
        .arg(sb ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace ploxen::SocialAuthURLRules
