#include "research/WebSearchLink.h"

#include <QByteArray>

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

}  // namespace ploxen::WebSearchLink
