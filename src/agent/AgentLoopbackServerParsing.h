#pragma once

// How the loopback API reads one HTTP/1.1 request: when the bytes received so far hold a whole
// request (or one it refuses), and what the request says. Pure functions over bytes, so the server
// and its tests see the same rules. One request per connection; a body is read exactly as far as
// Content-Length announces it (no chunked bodies): a body after a head without a length is refused
// with 411, a length that is no decimal count (negative, words) with 400.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ploxen {

struct AgentLoopbackRequest {
    QString method;  // as sent
    QString path;    // up to the first "?", not percent-decoded
    QHash<QString, QString> query;
    QHash<QByteArray, QByteArray> headers;  // names lower-cased, names and values trimmed
    QJsonObject body;                       // the JSON object of a POST body, or empty

    // The body's value under `key` when it is a non-empty string.
    std::optional<QString> bodyText(const QString& key) const;
};

struct AgentLoopbackResponse {
    int status = 200;
    QJsonObject body;

    static AgentLoopbackResponse error(int status, const QString& message);
    // The bytes written to the peer: status line, fixed headers, the body as sorted, compact JSON.
    QByteArray serialized() const;
    static QString reasonPhrase(int status);
};

namespace AgentLoopbackServerParsing {

struct Limits {
    qsizetype maxRequestBytes = 524288;  // the whole request, head included
    qsizetype maxHeadBytes = 32768;      // request line and headers
    qsizetype maxRequestLineBytes = 8192;
    int maxHeaderCount = 64;
};

// What the bytes received so far amount to: not yet a request, a whole request, or a refusal to
// answer at once.
struct Framing {
    enum class State { incomplete, complete, refused };
    State state = State::incomplete;
    std::optional<AgentLoopbackResponse> refusal;
    // The head's headers once the whole head is in (the body may still be on its way).
    std::optional<QHash<QByteArray, QByteArray>> headers;
};

Framing frame(const QByteArray& received, const Limits& limits = {});

// Header lines after the request line, up to the first empty line.
QHash<QByteArray, QByteArray> parseHeaders(const QList<QByteArray>& lines);

// The request in `received` (read as a whole once framing says complete, or whatever arrived when
// the peer stopped sending), or the 400 answer for one that cannot be read (411 for a body
// without a length). The body is the announced length's bytes; fewer is an incomplete request.
struct Parsed {
    std::optional<AgentLoopbackRequest> request;
    std::optional<AgentLoopbackResponse> refusal;
};
Parsed parse(const QByteArray& received);

// Percent-decodes `text` as UTF-8; the raw text when an escape is broken or the bytes are not UTF-8.
// "+" stays "+".
QString percentDecoded(const QString& text);

}  // namespace AgentLoopbackServerParsing

}  // namespace ploxen
