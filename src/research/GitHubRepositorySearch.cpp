#include "research/GitHubRepositorySearch.h"

#include "research/PublicDataFetch.h"
#include "research/ResearchFeedDates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace ploxen::GitHubRepositorySearch {

std::optional<QUrl> requestURL(const QUrl& base, const QString& topic, int limit)
{
    // Asks for more than `limit` so that a caller can drop some: 1 gives 5 (the floor), 4 gives
    // 12, 20 gives 60 cut to 30. Zero or a negative limit also gives 5.
    const int perPage = std::min(std::max(3 * limit, 5), 30);
    return PublicDataFetch::endpoint(base, QStringLiteral("/search/repositories"),
                                     PublicDataFetch::encodedQuery({{QStringLiteral("q"), topic},
                                                                    {QStringLiteral("sort"), QStringLiteral("updated")},
                                                                    {QStringLiteral("order"), QStringLiteral("desc")},
                                                                    {QStringLiteral("per_page"), QString::number(perPage)}}));
}

Result<QList<PaperResult>, QString> decode(const QByteArray& body, const QUrl& siteRoot)
{
    using R = Result<QList<PaperResult>, QString>;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return R(failure(QStringLiteral("not a JSON object")));
    const QJsonValue items = document.object().value(QStringLiteral("items"));
    // An absent member reads as undefined and fails here too. An empty array passes and gives an
    // empty list, which is a success.
    if (!items.isArray())
        return R(failure(QStringLiteral("missing items")));
    QList<PaperResult> records;
    for (const QJsonValue& entry : items.toArray()) {
        const QJsonObject item = entry.toObject();
        const QJsonValue id = item.value(QStringLiteral("id"));
        const QJsonValue fullName = item.value(QStringLiteral("full_name"));
        const QJsonValue page = item.value(QStringLiteral("html_url"));
        const QJsonValue description = item.value(QStringLiteral("description"));
        const QJsonValue updated = item.value(QStringLiteral("updated_at"));
        const QJsonValue login = item.value(QStringLiteral("owner")).toObject().value(QStringLiteral("login"));
        // The description may be absent or null, and then becomes an empty snippet below; the
        // other members must have the right type.
        if (!entry.isObject() || !id.isDouble() || !fullName.isString() || !page.isString() || !updated.isString()
            || !item.value(QStringLiteral("owner")).isObject() || !login.isString()
            || !(description.isUndefined() || description.isNull() || description.isString()))
            return R(failure(QStringLiteral("an item lacks a required member")));
        PaperResult record;
        // Read as a 64-bit integer, so a long id keeps its digits and gets no exponent.
        record.id = QString::number(id.toInteger());
        record.title = fullName.toString();
        record.authors = {login.toString()};
        record.venue = QStringLiteral("GitHub");
        // An unreadable time becomes the earliest date, so the record sorts as old instead of
        // failing the body.
        record.publishedAt = ResearchFeedDates::internetDateTime(updated.toString()).value_or(ResearchFeedDates::earliest());
        record.url = researchResultAddress(page.toString()).value_or(siteRoot);
        record.snippet = description.toString();
        record.source = ResearchSource::github;
        records.append(std::move(record));
    }
    return R(std::move(records));
}

}  // namespace ploxen::GitHubRepositorySearch
