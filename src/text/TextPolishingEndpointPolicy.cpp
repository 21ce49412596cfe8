/*
 * Turns a configured base address into the full address of a chat or model-list request, and reads
 * the text out of the reply. Both named address functions go through endpointURL, which refuses an
 * unsuitable base and otherwise builds a new address from the parsed parts. The decoder is a
 * separate step for the body that comes back. Neither half keeps state; refusals travel in the
 * returned Result.
 */
#include "text/TextPolishingEndpointPolicy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ploxen {

namespace TextPolishingEndpointPolicy {

Result<QUrl, TextPolishingBackendError> endpointURL(const QString& base, const QString& suffix, bool allowInsecureLoopbackHTTP)
{
    const auto invalid = failure(TextPolishingBackendError::invalidConfiguration());
    const QString trimmedBase = base.trimmed();
    if (trimmedBase.isEmpty())
        return invalid;
    const QUrl url(trimmedBase, QUrl::StrictMode);
    if (!url.isValid())
        return invalid;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (scheme.isEmpty() || host.isEmpty())
        return invalid;
    // Credentials, a query or a fragment have no place in a base address (even an empty "?").
    const qsizetype authorityStart = trimmedBase.indexOf(QLatin1String("://"));
    const QString authority = authorityStart < 0 ? QString() : trimmedBase.mid(authorityStart + 3).section(QLatin1Char('/'), 0, 0);
    if (!url.userInfo().isEmpty() || authority.contains(QLatin1Char('@')) || url.hasQuery() || url.hasFragment())
        return invalid;
    const bool loopback = host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
    const bool allowed = scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopback && allowInsecureLoopbackHTTP);
    if (!allowed)
        return invalid;
    QString path = url.path(QUrl::FullyEncoded);
    // Slashes go first so that the suffix test sees the real end: "/v1/" becomes
    // "/v1/chat/completions", and "/v1/chat/completions/" only loses its slash instead of gaining
    // the suffix twice.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!path.endsWith(suffix))
        path += suffix;
    QUrl rebuilt;
    rebuilt.setScheme(scheme);
    rebuilt.setHost(url.host());
    // port() is -1 when the base names no port, and setting -1 leaves the new address without one.
    rebuilt.setPort(url.port());
    rebuilt.setPath(path, QUrl::StrictMode);
    if (!rebuilt.isValid())
        return invalid;
    return rebuilt;
}

Result<QUrl, TextPolishingBackendError> chatCompletionsURL(const QString& base, bool allowInsecureLoopbackHTTP)
{
    return endpointURL(base, QStringLiteral("/chat/completions"), allowInsecureLoopbackHTTP);
}

Result<QUrl, TextPolishingBackendError> modelsURL(const QString& base, bool allowInsecureLoopbackHTTP)
{
    return endpointURL(base, QStringLiteral("/models"), allowInsecureLoopbackHTTP);
}

}  // namespace TextPolishingEndpointPolicy

namespace TextPolishingChatResponseDecoder {

Result<QString, TextPolishingBackendError> text(const QByteArray& body)
{
    const auto malformed = failure(TextPolishingBackendError::malformedResponse());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return malformed;
    const QJsonValue choices = document.object().value(QLatin1String("choices"));
    if (!choices.isArray())
        return malformed;
    // Every choice must have the shape, as a strict decoder of the whole body would demand.
    QString first;
    const QJsonArray array = choices.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue message = array.at(i).toObject().value(QLatin1String("message"));
        if (!array.at(i).isObject() || !message.isObject())
            return malformed;
        const QJsonValue content = message.toObject().value(QLatin1String("content"));
        if (!content.isString())
            return malformed;
        if (i == 0)
            first = content.toString();
    }
    // An empty array passes the loop untouched, so it needs its own refusal.
    if (array.isEmpty())
        return malformed;
    const QString trimmed = first.trimmed();
    // Later choices are not tried when the first is blank: contents " " and "Hi" still end as an
    // empty response.
    if (trimmed.isEmpty())
        return failure(TextPolishingBackendError::emptyResponse());
    return trimmed;
}

}  // namespace TextPolishingChatResponseDecoder

}  // namespace ploxen
