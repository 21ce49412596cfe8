/*
 * Converts between query text and a list of items, keeping order, duplicates and the difference
 * between an absent and an empty value. Splitting comes before decoding, so an escaped "&" or "="
 * stays inside its piece.
 */
#include "platform/UrlQueryItems.h"

namespace ploxen::UrlQueryItems {

namespace {

// A "+" stays a plus sign; only percent escapes are decoded.
QString decodeQueryPiece(const QString& piece)
{
    return QUrl::fromPercentEncoding(piece.toUtf8());
}

}  // namespace

QList<UrlQueryItem> parse(const QString& encodedQuery)
{
    QList<UrlQueryItem> items;
    if (encodedQuery.isEmpty())
        return items;
    // Empty pieces are kept: "a=1&&b" gives a with "1", an empty name without a value, and b
    // without a value.
    for (const QString& piece : encodedQuery.split(QLatin1Char('&'))) {
        // Only the first "=" splits: "a=b=c" is the name "a" with the value "b=c".
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals < 0)
            items.append({decodeQueryPiece(piece), std::nullopt});
        else
            items.append({decodeQueryPiece(piece.left(equals)), decodeQueryPiece(piece.mid(equals + 1))});
    }
    return items;
}

QList<UrlQueryItem> of(const QUrl& url)
{
    if (!url.hasQuery())
        return {};
    // Asked for fully encoded, so that "%26" does not turn into a separator before the split.
    return parse(url.query(QUrl::FullyEncoded));
}

QList<UrlQueryItem> ofFragment(const QUrl& url)
{
    if (!url.hasFragment())
        return {};
    return parse(url.fragment(QUrl::FullyEncoded));
}

std::optional<UrlQueryItem> first(const QList<UrlQueryItem>& items, const QString& name)
{
    for (const UrlQueryItem& item : items) {
        if (item.name == name)
            return item;
    }
    return std::nullopt;
}

QString encode(const QList<UrlQueryItem>& items)
{
    QStringList pieces;
    for (const UrlQueryItem& item : items) {
        QString piece = QString::fromLatin1(QUrl::toPercentEncoding(item.name));
        if (item.value)
            piece += QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(*item.value));
        pieces.append(piece);
    }
    return pieces.join(QLatin1Char('&'));
}

}  // namespace ploxen::UrlQueryItems
