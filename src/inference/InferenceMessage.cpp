#include "inference/InferenceMessage.h"

#include <QJsonDocument>
#include <QtEndian>

#include <cmath>

namespace ploxen {

QString InferenceMessage::kindName(Kind kind)
{
    switch (kind) {
    case Kind::request: return QStringLiteral("request");
    case Kind::cancel: return QStringLiteral("cancel");
    case Kind::ping: return QStringLiteral("ping");
    case Kind::pong: return QStringLiteral("pong");
    case Kind::partial: return QStringLiteral("partial");
    case Kind::result: return QStringLiteral("result");
    case Kind::error: return QStringLiteral("error");
    }
    return {};
}

std::optional<InferenceMessage::Kind> InferenceMessage::kindFromName(const QString& name)
{
    for (Kind kind : {Kind::request, Kind::cancel, Kind::ping, Kind::pong, Kind::partial, Kind::result, Kind::error}) {
        if (kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

namespace InferenceFraming {

namespace {

void appendBigEndian32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 readBigEndian32(const char* bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

// A whole number from 0 to kMaximumMessageId; anything else (a fraction, a huge or negative value,
// a string) breaks the frame rather than being rounded onto another request's id.
std::optional<quint64> messageId(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= 0.0 && number <= static_cast<double>(kMaximumMessageId)) || std::floor(number) != number)
        return std::nullopt;
    return static_cast<quint64>(number);
}

}  // namespace

QByteArray encode(const InferenceMessage& message)
{
    QJsonObject header;
    header.insert(QStringLiteral("kind"), InferenceMessage::kindName(message.kind));
    // Ids stay within kMaximumMessageId, so a JSON number carries them exactly.
    header.insert(QStringLiteral("id"), static_cast<double>(message.id));
    if (!message.engine.isEmpty())
        header.insert(QStringLiteral("engine"), message.engine);
    if (!message.operation.isEmpty())
        header.insert(QStringLiteral("operation"), message.operation);
    if (!message.params.isEmpty())
        header.insert(QStringLiteral("params"), message.params);
    const QByteArray headerBytes = QJsonDocument(header).toJson(QJsonDocument::Compact);
    QByteArray out;
    out.reserve(8 + headerBytes.size() + message.payload.size());
    appendBigEndian32(out, static_cast<quint32>(4 + headerBytes.size() + message.payload.size()));
    appendBigEndian32(out, static_cast<quint32>(headerBytes.size()));
    out.append(headerBytes);
    out.append(message.payload);
    return out;
}

void Reader::append(const QByteArray& bytes)
{
    if (!failed())
        buffer_.append(bytes);
}

std::optional<InferenceMessage> Reader::next()
{
    if (failed() || buffer_.size() < 4)
        return std::nullopt;
    const quint32 frameLength = readBigEndian32(buffer_.constData());
    if (frameLength < 4 || frameLength > kMaximumFrameBytes) {
        error_ = QStringLiteral("frame length %1 out of range").arg(frameLength);
        return std::nullopt;
    }
    if (buffer_.size() < 4 + static_cast<qsizetype>(frameLength))
        return std::nullopt;
    const quint32 headerLength = readBigEndian32(buffer_.constData() + 4);
    if (headerLength > frameLength - 4) {
        error_ = QStringLiteral("header length %1 exceeds its frame").arg(headerLength);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument header =
        QJsonDocument::fromJson(QByteArray::fromRawData(buffer_.constData() + 8, headerLength), &parseError);
    if (parseError.error != QJsonParseError::NoError || !header.isObject()) {
        error_ = QStringLiteral("header is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = header.object();
    const auto kind = InferenceMessage::kindFromName(object.value(QStringLiteral("kind")).toString());
    const std::optional<quint64> id = messageId(object.value(QStringLiteral("id")));
    if (!kind || !id) {
        error_ = QStringLiteral("header without a known kind and a whole-number id");
        return std::nullopt;
    }
    InferenceMessage message;
    message.kind = *kind;
    message.id = *id;
    message.engine = object.value(QStringLiteral("engine")).toString();
    message.operation = object.value(QStringLiteral("operation")).toString();
    message.params = object.value(QStringLiteral("params")).toObject();
    message.payload = buffer_.mid(8 + headerLength, frameLength - 4 - headerLength);
    buffer_.remove(0, 4 + frameLength);
    return message;
}

}  // namespace InferenceFraming

}  // namespace ploxen
