// Opening the assistant chat reads its stored messages back: 200 messages, each with a full agent
// render payload (80 file results, a group showing its first 10, every orchestration frame), decoded
// element by element from the stored bytes as the store's collection coding does. Budget: 100 ms.
#include "agent/AssistantPayloadCoding.h"
#include "harness/BenchMain.h"
#include "settings/StoredCollectionCoding.h"
#include "support/AssistantPayloadSamples.h"

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

// A stored chat message as far as this reading needs it: its own members and the payload.
struct StoredChatMessage {
    QUuid id;
    QString text;
    AssistantAgentRenderPayload agentPayload;
};

std::optional<StoredChatMessage> chatMessage(const QJsonValue& element)
{
    const QJsonObject object = element.toObject();
    const auto id = json::parseUuid(object.value(QStringLiteral("id")).toString());
    auto payload = payload::decode<AssistantAgentRenderPayload>(object.value(QStringLiteral("agentPayload")));
    if (!id || !payload)
        return std::nullopt;
    return StoredChatMessage{*id, object.value(QStringLiteral("text")).toString(), std::move(payload).value()};
}

QByteArray twoHundredStoredMessages()
{
    const QJsonObject agentPayload = payload::encode(test::sampleRenderPayload(80, 10)).value();
    QJsonArray messages;
    for (int i = 0; i < 200; ++i)
        messages.append(QJsonObject{{QStringLiteral("id"), json::uuidString(test::sampleUuid(i))},
                                    {QStringLiteral("role"), QStringLiteral("assistant")},
                                    {QStringLiteral("text"), QStringLiteral("Sorted 80 files (%1)").arg(i)},
                                    {QStringLiteral("agentPayload"), agentPayload}});
    return StoredCollectionCoding::encoded(messages);
}

}  // namespace

static void AssistantChatOpeningReadsTwoHundredFullPayloads(benchmark::State& state)
{
    const QByteArray stored = twoHundredStoredMessages();
    const StoredCollectionCoding::ElementDecoder<StoredChatMessage> decode = chatMessage;
    qsizetype read = 0;
    for (auto _ : state) {
        const auto list = StoredCollectionCoding::decodeList(stored, decode);
        read = list ? list.value().records.size() : 0;
        benchmark::DoNotOptimize(read);
    }
    if (read != 200)
        state.SkipWithError("not every stored message read back");
    state.counters["messages"] = double(read);
    state.counters["storedMiB"] = double(stored.size()) / (1024.0 * 1024.0);
}
BENCHMARK(AssistantChatOpeningReadsTwoHundredFullPayloads)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::core});
}
