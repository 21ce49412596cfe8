#pragma once

// A URL query as a list of items the way URL components give it: the text split at "&", each
// piece at its first "=", names and values percent-decoded. A piece without "=" is an item whose
// value is absent, which is not the same as an empty value ("mode" against "mode="). A URL without
// a query, or with an empty one, has no items.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace ploxen {

struct UrlQueryItem {
    QString name;
    std::optional<QString> value;

    bool operator==(const UrlQueryItem&) const = default;
};

namespace UrlQueryItems {

// Items of an encoded query text (without the leading "?").
QList<UrlQueryItem> parse(const QString& encodedQuery);
// Items of the URL's query; none when it has no query.
QList<UrlQueryItem> of(const QUrl& url);
// Items of the fragment read as a query; none without a fragment.
QList<UrlQueryItem> ofFragment(const QUrl& url);
// The first item named exactly `name`.
std::optional<UrlQueryItem> first(const QList<UrlQueryItem>& items, const QString& name);
// Encodes items back into query text (every reserved character escaped in names and values).
QString encode(const QList<UrlQueryItem>& items);

}  // namespace UrlQueryItems

}  // namespace ploxen
