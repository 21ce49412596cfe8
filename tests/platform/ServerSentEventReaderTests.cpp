#include "platform/ServerSentEventReader.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

QList<ServerSentEvent> readPieces(const QList<QByteArray>& pieces, ServerSentEventReader& reader)
{
    QList<ServerSentEvent> events;
    for (const QByteArray& piece : pieces)
        events += reader.feed(piece);
    return events;
}

struct SseCase {
    const char* name;
    QList<QByteArray> pieces;
    QList<ServerSentEvent> expected;
};

TEST(ServerSentEventReader, EventsAreReadWhateverThePiecesAndLineEnds)
{
    const QString msg = QStringLiteral("message");
    const QList<SseCase> cases = {
        {"one event", {"data: hello\n\n"}, {{msg, QStringLiteral("hello"), {}}}},
        {"split anywhere", {"da", "ta: hel", "lo\n", "\n"}, {{msg, QStringLiteral("hello"), {}}}},
        {"CR LF split between pieces", {"data: a\r", "\n\r", "\n"}, {{msg, QStringLiteral("a"), {}}}},
        {"bare CR", {"data: a\r\r"}, {{msg, QStringLiteral("a"), {}}}},
        {"several data lines", {"data: a\ndata:b\n\n"}, {{msg, QStringLiteral("a\nb"), {}}}},
        {"named with id, comment skipped", {": ping\nevent: delta\nid: 7\ndata: {}\n\n"},
         {{QStringLiteral("delta"), QStringLiteral("{}"), QStringLiteral("7")}}},
        {"no data, no event", {"event: x\n\n"}, {}},
        {"unfinished event stays open", {"data: a\n"}, {}},
        {"utf-8 split inside a character", {"data: \xc3", "\xbc\n\n"}, {{msg, QString::fromUtf8("ü"), {}}}},
    };
    for (const SseCase& c : cases) {
        ServerSentEventReader reader;
        EXPECT_EQ(readPieces(c.pieces, reader), c.expected) << c.name;
    }
}

TEST(ServerSentEventReader, AnOverlongLineDropsItsEventAndTheStreamGoesOn)
{
    ServerSentEventReader reader(16);
    const auto events = readPieces({"data: " + QByteArray(40, 'x') + "\ndata: tail\n\n", "data: next\n\n"}, reader);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].data, QStringLiteral("next"));
    EXPECT_EQ(reader.droppedLineCount(), 1);
}

}  // namespace
}  // namespace ploxen
