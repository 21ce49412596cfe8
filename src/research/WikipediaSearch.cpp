/*
 * Builds the search request for a topic and turns the JSON answer into records whose links lead to
 * the matching articles. The request and the links start from a base address the caller passes in,
 * so decoding needs that address as well as the body. Nothing here touches the network or keeps
 * state between calls.
 */
#include "research/WikipediaSearch.h"

#include "platform/Regex.h"
#include "research/PublicDataFetch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace ploxen::WikipediaSearch {

std::optional<QUrl> requestURL(const QUrl& base, const QString& topic, int limit)
{
    // At least 3 and at most 20 hits are requested: a limit of 1 gives 3, 5 gives 10 and 15 gives
    // 20.
    const int hits = std::min(std::max(2 * limit, 3), 20);
    return PublicDataFetch::endpoint(base, QStringLiteral("/w/api.php"),
                                     PublicDataFetch::encodedQuery({{QStringLiteral("action"), QStringLiteral("query")},
                                                                    {QStringLiteral("list"), QStringLiteral("search")},
                                                                    {QStringLiteral("srsearch"), topic},
                                                                    {QStringLiteral("srlimit"), QString::number(hits)},
                                                                    {QStringLiteral("format"), QStringLiteral("json")},
                                                                    {QStringLiteral("utf8"), QStringLiteral("1")}}));
}

QUrl articleURL(const QUrl& base, const QString& title)
{
    QString path = title;
    path.replace(QLatin1Char(' '), QLatin1Char('_'));
    // The listed characters may stand unescaped in a path; "?", "#" and "%" are escaped, so a
    // title holding them cannot start a query or fragment.
    const QByteArray encoded = QUrl::toPercentEncoding(path, "!$&'()*+,;=:@/");
    QUrl url = base;
    // The path is already encoded; strict mode takes its escapes as they are.
    url.setPath(QStringLiteral("/wiki/") + QString::fromLatin1(encoded), QUrl::StrictMode);
    // A null string removes any query the base address carries.
    url.setQuery(QString());
    return url;
}

Result<QList<PaperResult>, QString> decode(const QByteArray& body, const QUrl& base, Date now)
{
    using R = Result<QList<PaperResult>, QString>;
    static const Regex markup(QStringLiteral("<[^>]+>"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return R(failure(QStringLiteral("not a JSON object")));
    const QJsonValue query = document.object().value(QStringLiteral("query"));
    const QJsonValue search = query.toObject().value(QStringLiteral("search"));
    // A missing or mistyped value converts to an empty object, so both levels can be checked here
    // at once. An empty array passes and gives an empty list.
    if (!query.isObject() || !search.isArray())
        return R(failure(QStringLiteral("missing query.search")));
    QList<PaperResult> records;
    for (const QJsonValue& entry : search.toArray()) {
        const QJsonObject item = entry.toObject();
        const QJsonValue pageid = item.value(QStringLiteral("pageid"));
        const QJsonValue title = item.value(QStringLiteral("title"));
        const QJsonValue snippet = item.value(QStringLiteral("snippet"));
        // One malformed hit fails the whole response; records already built are dropped.
        if (!entry.isObject() || !pageid.isDouble() || !title.isString() || !snippet.isString())
            return R(failure(QStringLiteral("a hit lacks pageid, title or snippet")));
        PaperResult record;
        record.id = QStringLiteral("wiki-") + QString::number(pageid.toInteger());
        record.title = title.toString();
        record.venue = QStringLiteral("Wikipedia");
        record.publishedAt = now;
        record.url = articleURL(base, title.toString());
        record.snippet = markup.replace(snippet.toString(), QString());
        record.source = ResearchSource::docs;
        records.append(std::move(record));
    }
    return R(std::move(records));
}

}  // namespace ploxen::WikipediaSearch
