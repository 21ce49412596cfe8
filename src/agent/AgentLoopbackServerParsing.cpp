#include "agent/AgentLoopbackServerParsing.h"

#include "platform/Result.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QList>
#include <QStringDecoder>

namespace ploxen {

std::optional<QString> AgentLoopbackRequest::bodyText(const QString& key) const
{
    const QJsonValue value = body.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

AgentLoopbackResponse AgentLoopbackResponse::error(int status, const QString& message)
{
    return {status, QJsonObject{{QStringLiteral("error"), message}}};
}

QString AgentLoopbackResponse::reasonPhrase(int status)
{
    switch (status) {
    case 200: return QStringLiteral("OK");
    case 201: return QStringLiteral("Created");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 404: return QStringLiteral("Not Found");
    case 408: return QStringLiteral("Request Timeout");
    case 409: return QStringLiteral("Conflict");
    case 410: return QStringLiteral("Gone");
    case 411: return QStringLiteral("Length Required");
    case 413: return QStringLiteral("Payload Too Large");
    case 500: return QStringLiteral("Internal Server Error");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    default: return QStringLiteral("Unknown");
    }
}

QByteArray AgentLoopbackResponse::serialized() const
{
    // QJsonObject keeps its keys sorted, so the compact form is the sorted form.
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status).toUtf8();
    out += "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(json.size());
    // No cross-origin header: the runtime is no browser, and a page a browser shows must not read
    // these answers.
    out += "\r\nConnection: close\r\n\r\n";
    out += json;
    return out;
}

namespace AgentLoopbackServerParsing {

namespace {

const QByteArray kLoopbackBlankLine = QByteArrayLiteral("\r\n\r\n");

std::optional<QString> loopbackStrictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QList<QByteArray> loopbackSplitAtCrlf(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = bytes.indexOf("\r\n", from);
        if (at < 0) {
            lines.append(bytes.mid(from));
            return lines;
        }
        lines.append(bytes.mid(from, at - from));
        from = at + 2;
    }
}

// The announced body length: digits with an optional "+"; a sign "-", anything else or nothing is
// no length. Values past `cap` read as `cap` + 1, refused as too large as they stand.
std::optional<qint64> loopbackAnnouncedLength(const QByteArray& value, qint64 cap)
{
    QByteArray digits = value;
    if (!digits.isEmpty() && digits.front() == '+')
        digits.remove(0, 1);
    if (digits.isEmpty())
        return std::nullopt;
    qint64 n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = std::min<qint64>(n * 10 + (c - '0'), cap + 1);
    }
    return n;
}

bool loopbackTakesBody(const QByteArray& method)
{
    const QByteArray upper = method.toUpper();
    return upper == "POST" || upper == "PUT" || upper == "PATCH";
}

// How much body the head announces, or the refusal of a length that cannot be trusted: a body
// that follows a head without a length, or a length that is no decimal count of bytes. The body
// is never taken as "whatever came", so what is routed is what the peer said it sent.
Result<qint64, AgentLoopbackResponse> loopbackBodyLength(const QByteArray& method, const QHash<QByteArray, QByteArray>& headers,
                                                          qsizetype bytesAfterHead, qint64 cap)
{
    const auto header = headers.constFind("content-length");
    if (header == headers.cend()) {
        if (loopbackTakesBody(method) && bytesAfterHead > 0)
            return failure(AgentLoopbackResponse::error(411, QStringLiteral("Content-Length required")));
        return qint64(0);
    }
    const std::optional<qint64> length = loopbackAnnouncedLength(*header, cap);
    if (!length)
        return failure(AgentLoopbackResponse::error(400, QStringLiteral("Invalid Content-Length")));
    return loopbackTakesBody(method) ? *length : qint64(0);
}

AgentLoopbackResponse loopbackTooLarge() { return AgentLoopbackResponse::error(413, QStringLiteral("Request body too large")); }
AgentLoopbackResponse loopbackHeadTooLarge() { return AgentLoopbackResponse::error(413, QStringLiteral("Request headers too large")); }

}  // namespace

QHash<QByteArray, QByteArray> parseHeaders(const QList<QByteArray>& lines)
{
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name.isEmpty())
            continue;
        headers.insert(name, line.mid(colon + 1).trimmed());
    }
    return headers;
}

Framing frame(const QByteArray& received, const Limits& limits)
{
    if (received.size() > limits.maxRequestBytes)
        return {Framing::State::refused, loopbackTooLarge(), std::nullopt};
    const qsizetype firstLineEnd = received.indexOf("\r\n");
    if ((firstLineEnd < 0 ? received.size() : firstLineEnd) > limits.maxRequestLineBytes)
        return {Framing::State::refused, loopbackHeadTooLarge(), std::nullopt};
    const qsizetype blank = received.indexOf(kLoopbackBlankLine);
    if (blank < 0) {
        if (received.size() > limits.maxHeadBytes)
            return {Framing::State::refused, loopbackHeadTooLarge(), std::nullopt};
        return {};
    }
    if (blank > limits.maxHeadBytes)
        return {Framing::State::refused, loopbackHeadTooLarge(), std::nullopt};
    const QList<QByteArray> lines = loopbackSplitAtCrlf(received.left(blank));
    if (lines.size() - 1 > limits.maxHeaderCount)
        return {Framing::State::refused, loopbackHeadTooLarge(), std::nullopt};
    QHash<QByteArray, QByteArray> headers = parseHeaders(lines);
    if (headers.contains("transfer-encoding"))
        return {Framing::State::refused,
                AgentLoopbackResponse::error(400, QStringLiteral("Chunked request bodies are not supported")), std::nullopt};
    const QByteArray method = lines.front().split(' ').value(0);
    const qint64 headLength = blank + kLoopbackBlankLine.size();
    const auto length = loopbackBodyLength(method, headers, received.size() - headLength, limits.maxRequestBytes);
    if (!length)
        return {Framing::State::refused, length.error(), std::nullopt};
    if (headLength + length.value() > limits.maxRequestBytes)
        return {Framing::State::refused, loopbackTooLarge(), std::nullopt};
    const Framing::State state = received.size() >= headLength + length.value() ? Framing::State::complete : Framing::State::incomplete;
    return {state, std::nullopt, std::move(headers)};
}

QString percentDecoded(const QString& text)
{
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    const QByteArray raw = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            bytes.append(raw[i]);
            continue;
        }
        const int high = i + 1 < raw.size() ? hexValue(raw[i + 1]) : -1;
        const int low = i + 2 < raw.size() ? hexValue(raw[i + 2]) : -1;
        if (high < 0 || low < 0)
            return text;
        bytes.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return loopbackStrictUtf8(bytes).value_or(text);
}

Parsed parse(const QByteArray& received)
{
    const std::optional<QString> text = loopbackStrictUtf8(received);
    if (!text)
        return {std::nullopt, AgentLoopbackResponse::error(400, QStringLiteral("Invalid request"))};
    const QList<QByteArray> lines = loopbackSplitAtCrlf(received);
    const QStringList words = QString::fromUtf8(lines.front()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return {std::nullopt, AgentLoopbackResponse::error(400, QStringLiteral("Malformed request"))};

    AgentLoopbackRequest request;
    request.method = words[0];
    request.headers = parseHeaders(lines);
    const QStringList target = words[1].split(QLatin1Char('?'));
    request.path = target[0];
    const QString queryString = target.size() > 1 ? target[1] : QString();
    for (const QString& piece : queryString.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq <= 0 || eq == piece.size() - 1)
            continue;
        request.query.insert(percentDecoded(piece.left(eq)), percentDecoded(piece.mid(eq + 1)));
    }
    const qsizetype blank = received.indexOf(kLoopbackBlankLine);
    if (blank >= 0) {
        const qsizetype headLength = blank + kLoopbackBlankLine.size();
        const auto length = loopbackBodyLength(words[0].toUtf8(), request.headers, received.size() - headLength, received.size());
        if (!length)
            return {std::nullopt, length.error()};
        if (received.size() - headLength < length.value())
            return {std::nullopt, AgentLoopbackResponse::error(400, QStringLiteral("Incomplete request"))};
        if (request.method == QLatin1String("POST")) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(received.mid(headLength, length.value()), &error);
            if (error.error == QJsonParseError::NoError && document.isObject())
                request.body = document.object();
        }
    }
    return {std::move(request), std::nullopt};
}

}  // namespace AgentLoopbackServerParsing

}  // namespace ploxen
