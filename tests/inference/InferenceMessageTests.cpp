#include "inference/InferenceMessage.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>

namespace ploxen {
namespace {

InferenceMessage sampleInferenceMessage()
{
    InferenceMessage message;
    message.kind = InferenceMessage::Kind::request;
    message.id = 42;
    message.engine = QStringLiteral("sherpa-onnx");
    message.operation = QStringLiteral("decode");
    message.params = QJsonObject{{QStringLiteral("model"), QStringLiteral("/m")}};
    message.payload = QByteArray("\x00\x01\xff\x7f", 4);
    return message;
}

TEST(InferenceMessageTests, RoundTripsEveryFieldEvenWhenBytesArriveOneAtATime)
{
    const QByteArray frame = InferenceFraming::encode(sampleInferenceMessage()) + InferenceFraming::encode(sampleInferenceMessage());
    InferenceFraming::Reader reader;
    QList<InferenceMessage> read;
    for (char byte : frame) {
        reader.append(QByteArray(1, byte));
        while (auto message = reader.next())
            read.append(*message);
    }
    ASSERT_EQ(read.size(), 2);
    EXPECT_FALSE(reader.failed());
    for (const InferenceMessage& message : read) {
        EXPECT_EQ(message.kind, InferenceMessage::Kind::request);
        EXPECT_EQ(message.id, 42u);
        EXPECT_EQ(message.engine, QStringLiteral("sherpa-onnx"));
        EXPECT_EQ(message.operation, QStringLiteral("decode"));
        EXPECT_EQ(message.params.value(QStringLiteral("model")).toString(), QStringLiteral("/m"));
        EXPECT_EQ(message.payload, QByteArray("\x00\x01\xff\x7f", 4));
    }
}

TEST(InferenceMessageTests, RefusesDamagedFramesInsteadOfAllocatingOrGuessing)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QList<Case> cases{
        {"length beyond the cap", QByteArray("\x7f\xff\xff\xff", 4)},
        {"length shorter than a header length", QByteArray("\x00\x00\x00\x02\x00\x00", 6)},
        {"header longer than its frame", QByteArray("\x00\x00\x00\x05\x00\x00\x00\x09" "x", 9)},
        {"header not JSON", QByteArray("\x00\x00\x00\x07\x00\x00\x00\x03" "abc", 11)},
        {"header without a kind", QByteArray("\x00\x00\x00\x0c\x00\x00\x00\x08" "{\"id\":1}", 16)},
    };
    for (const Case& c : cases) {
        InferenceFraming::Reader reader;
        reader.append(c.bytes);
        EXPECT_FALSE(reader.next().has_value()) << c.name;
        EXPECT_TRUE(reader.failed()) << c.name;
    }
}

// A frame whose header is `header` and whose payload is empty.
QByteArray frameWithHeader(const QByteArray& header)
{
    QByteArray frame(8, '\0');
    qToBigEndian<quint32>(quint32(4 + header.size()), frame.data());
    qToBigEndian<quint32>(quint32(header.size()), frame.data() + 4);
    return frame + header;
}

TEST(InferenceMessageTests, IdsAreWholeNumbersInRangeOrTheFrameIsBroken)
{
    struct Case {
        const char* id;
        std::optional<quint64> read;  // none: the frame is broken
    };
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"9007199254740991", 9007199254740991ULL},  // 2^53 - 1
        {"1.5", std::nullopt},                      // would round onto request 1
        {"1e30", std::nullopt},                     // beyond any integer type
        {"9007199254740992", std::nullopt},         // 2^53: its neighbours share the number
        {"-1", std::nullopt},
        {"\"1\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        InferenceFraming::Reader reader;
        reader.append(frameWithHeader(QByteArray("{\"kind\":\"result\",\"id\":") + c.id + "}"));
        const std::optional<InferenceMessage> message = reader.next();
        if (c.read) {
            ASSERT_TRUE(message.has_value()) << c.id << ": " << reader.error().toStdString();
            EXPECT_EQ(message->id, *c.read) << c.id;
        } else {
            EXPECT_FALSE(message.has_value()) << c.id;
            EXPECT_TRUE(reader.failed()) << c.id;
        }
    }
}

}  // namespace
}  // namespace ploxen
