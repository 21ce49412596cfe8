#pragma once

// The messages between the application and the ploxen-inference worker, and their framing on the
// local socket. The protocol knows nothing of speech or language models: a request names an
// engine and an operation and carries JSON parameters and an opaque binary payload.
//
// Frame: a 4-byte big-endian length of the rest, then a 4-byte big-endian length of the header,
// the header (compact JSON: kind, id, engine, operation, params) and the payload bytes.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace ploxen {

struct InferenceMessage {
    enum class Kind {
        request,  // application → worker: run engine/operation
        cancel,   // application → worker: call off request `id`
        ping,     // application → worker: are you still answering?
        pong,     // worker → application: yes
        partial,  // worker → application: an interim result of request `id`
        result,   // worker → application: the final result of request `id`
        error,    // worker → application: request `id` failed; params carry errorType and message
    };

    Kind kind = Kind::request;
    quint64 id = 0;
    QString engine;
    QString operation;
    QJsonObject params;
    QByteArray payload;

    static QString kindName(Kind kind);
    static std::optional<Kind> kindFromName(const QString& name);
};

namespace InferenceFraming {

// Message ids are whole numbers up to 2^53 - 1, the largest a JSON number carries exactly.
constexpr quint64 kMaximumMessageId = (quint64(1) << 53) - 1;

// Frames larger than this are refused on both sides: a corrupt length never makes a reader
// allocate gigabytes.
constexpr qint64 kMaximumFrameBytes = 512LL * 1024 * 1024;

QByteArray encode(const InferenceMessage& message);

// Collects bytes from a stream and cuts them into messages.
class Reader {
public:
    void append(const QByteArray& bytes);
    // The next complete message, or none when more bytes are needed or the stream is broken.
    std::optional<InferenceMessage> next();
    // A frame was malformed or too large; the connection cannot be trusted any more.
    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }

private:
    QByteArray buffer_;
    QString error_;
};

}  // namespace InferenceFraming

}  // namespace ploxen
