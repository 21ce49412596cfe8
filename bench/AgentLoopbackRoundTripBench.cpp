// One call of the agent runtime into the application's loopback API, as the runtime makes it:
// connect to 127.0.0.1, send an authorised request, read the whole answer until the server closes.
// A note is created and the notes are listed (held in memory: the store's own cost is not what is
// measured). Budget: under 5 ms median per round trip.
//
//     build/bench/AgentLoopbackRoundTripBench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include "agent/AgentLoopbackRoutes.h"
#include "agent/AgentLoopbackServer.h"

#include "harness/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTcpSocket>

using namespace ploxen;

namespace {

const QString kRoundTripToken = QStringLiteral("bench-token");

QByteArray roundTrip(quint16 port, const QByteArray& request)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    client.write(request);
    QByteArray answer;
    while (client.state() != QAbstractSocket::UnconnectedState) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        answer += client.readAll();
    }
    return answer + client.readAll();
}

void BM_LoopbackRoundTrip(benchmark::State& state)
{
    QList<NoteEntry> notes;
    for (int i = 0; i < 200; ++i)
        notes.append(NoteEntry{.text = QStringLiteral("Note %1 with a few words in it").arg(i)});
    AgentLoopbackRoutes::Operations ops;
    ops.notes = [&notes] { return notes; };
    ops.addNote = [&notes](const QString& text) -> std::optional<QUuid> {
        notes.prepend(NoteEntry{.text = text});
        return notes.front().id;
    };
    AgentLoopbackUserRequests requests;
    AgentLoopbackRoutes routes(ops, {}, QString(), requests, Clock::system());
    AgentLoopbackServer server([&routes](AgentLoopbackRequest request) { return routes.route(std::move(request)); });
    if (!server.listen(0, kRoundTripToken)) {
        state.SkipWithError("the loopback API could not listen");
        return;
    }
    const QByteArray bearer = "Authorization: Bearer " + kRoundTripToken.toUtf8() + "\r\n";
    // The server answers only for its own loopback address and port, as the runtime's requests name it.
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n";
    const QByteArray body = R"({"text":"Buy oat milk"})";
    const QByteArray create = "POST /notes/create HTTP/1.1\r\n" + host + bearer
                              + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const QByteArray list = "GET /notes/list?limit=10 HTTP/1.1\r\n" + host + bearer + "\r\n";
    for (auto _ : state) {
        const QByteArray created = roundTrip(server.port(), create);
        const QByteArray listed = roundTrip(server.port(), list);
        if (!created.startsWith("HTTP/1.1 201") || !listed.startsWith("HTTP/1.1 200")) {
            state.SkipWithError("a round trip did not succeed");
            return;
        }
        benchmark::DoNotOptimize(listed.size());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
