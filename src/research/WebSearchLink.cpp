#include "research/WebSearchLink.h"

#include "platform/Regex.h"

#include <QByteArray>
#include <QUrlQuery>

namespace ploxen::WebSearchLink {

QUrl defaultResultsAddress()
{
    return QUrl(QStringLiteral("https://duckduckgo.com/"));
}

std::optional<QUrl> url(const QString& query, const QUrl& resultsAddress)
{
    const QString scheme = resultsAddress.scheme();
    if (!resultsAddress.isValid() || resultsAddress.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    // Everything but the unreserved characters is escaped. Text that is no valid UTF-16 (a lone
    // surrogate) is written as U+FFFD rather than failing, so encoding always gives a value.
    const QString value = QString::fromLatin1(QUrl::toPercentEncoding(query));
    const QString base = resultsAddress.toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
    const QString separator = !resultsAddress.hasQuery() ? QStringLiteral("?")
                              : resultsAddress.query().isEmpty() || base.endsWith(QLatin1Char('&')) ? QString()
                                                                                                   : QStringLiteral("&");
    QUrl link(base + separator + QStringLiteral("q=") + value, QUrl::StrictMode);
    if (!link.isValid())
        return std::nullopt;
    return link;
}

bool isResultsPage(const QUrl& page, const QString& title)
{
    // The engines' own sign at the end of a results page's title, or "Search results for ...".
    static const Regex titled(QStringLiteral(
        R"((?i)(?:\s[-\x{2013}\x{2014}|]\s*(?:(?:google|bing|yahoo|brave|yandex|baidu|ecosia|startpage|qwant|duckduckgo|mojeek|kagi)\s+)?search)"
        R"((?:\s+results)?|\sat\s+duckduckgo|\s[-\x{2013}\x{2014}|]\s*(?:bing|duckduckgo|ecosia|startpage|qwant|yandex|ask\.com|mojeek))\s*$)"
        R"(|^\s*search\s+results\s+(?:for\b|:))"));
    if (!title.isEmpty() && titled.matches(title))
        return true;
    if (!page.isValid() || page.host().isEmpty())
        return false;
    const QString host = page.host().toLower();
    const QString path = page.path().toLower();
    const QUrlQuery query(page);
    const auto asks = [&query](std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            if (!query.queryItemValue(QString::fromLatin1(key)).trimmed().isEmpty())
                return true;
        }
        return false;
    };
    // A web search engine's search pages: its results, its front page, its plain-HTML form.
    static const Regex engine(QStringLiteral(
        R"(^(?:www\.|[a-z]{2}\.)?(?:google\.[a-z.]+|bing\.com|duckduckgo\.com|html\.duckduckgo\.com|lite\.duckduckgo\.com|)"
        R"(yandex\.[a-z.]+|baidu\.com|ecosia\.org|startpage\.com|qwant\.com|ask\.com|mojeek\.com|kagi\.com)$)"
        R"(|^(?:[a-z]{2}\.)?search\.(?:yahoo\.com|brave\.com|aol\.com|yahoo\.co\.[a-z]+)$)"));
    static const Regex enginePath(QStringLiteral(R"(^(?:/|/search|/webhp|/html|/lite|/s|/web|/yandsearch|/results?)?/?$|^/(?:search|html|lite|web)/)"));
    if (engine.matches(host))
        return enginePath.matches(path) || (path != QLatin1String("/url") && asks({"q", "p", "wd", "text", "query"}));
    // A site's own search for a query.
    static const Regex searchPath(QStringLiteral(R"((?:^|/)(?:search|results?|find|suche)(?:\.[a-z]+)?(?:/|$))"));
    return searchPath.matches(path) && asks({"q", "query", "search", "search_query", "searchterm", "keywords", "term", "k", "s"});
}

}  // namespace ploxen::WebSearchLink
