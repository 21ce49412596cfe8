#pragma once

// The results page of a public web search engine for a query, as opened for search links and web
// fallbacks. The engine is ours to choose; only the query key `q` is fixed.

#include <QString>
#include <QUrl>

#include <optional>

namespace ploxen::WebSearchLink {

// The engine's results address that `url` appends the query to.
QUrl defaultResultsAddress();

// `resultsAddress` with the query key `q` set to `query`, percent-encoded as one value so that
// "&", "=", "+", "#" and blanks reach the engine as part of the query. Nothing when the address is
// no absolute http(s) address or no valid URL results.
std::optional<QUrl> url(const QString& query, const QUrl& resultsAddress = defaultResultsAddress());

// Whether a page is a search's results page, a list of links that is the source of nothing it
// shows: a web search engine's own search (any engine's, its home page among them: "bing.com/
// search?q=...", "duckduckgo.com/?q=..."), a site's search for a query ("example.com/search?q=...",
// "youtube.com/results?search_query=..."), or a page whose title says it is one ("kettle descale -
// Search", "... - Google Search", "... at DuckDuckGo"). An engine's other pages (its help, its
// topic pages) are none.
bool isResultsPage(const QUrl& page, const QString& title = QString());

}  // namespace ploxen::WebSearchLink
