// A research lookup against hosts that answer at once: the request, the reading of a 30-entry
// feed and the ranking, so that what is left of the flow's 5,500 ms budget is the network's.
// Budget: under 20 ms median per lookup.
#include "research/ResearchService.h"

#include "harness/BenchMain.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "research/ResearchConversationContext.h"
#include "support/FakeHttpServer.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace ploxen;

namespace {

// 30 entries in the arXiv feed's own form, dated apart so that the ranking has work to do.
QByteArray feedOfThirty()
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
                      "<title>ArXiv Query</title><id>http://arxiv.org/api/feedid</id>\n";
    for (int i = 0; i < 30; ++i) {
        // For i = 7 this is "7", padded to "00007" in the entry's id, giving 2506.00007v1. The day
        // is 1 + (i * 7) % 28, which cycles through 1, 8, 15 and 22, so it stays a valid June date
        // and the feed is not in date order. The title breaks over an indented line, so the reader
        // also meets white space inside a title.
        const QByteArray n = QByteArray::number(i);
        feed += "<entry><id>http://arxiv.org/abs/2506." + n.rightJustified(5, '0') + "v1</id>"
                "<published>2025-06-" + QByteArray::number(1 + (i * 7) % 28).rightJustified(2, '0') + "T10:00:00Z</published>"
                "<title>Protein folding with model " + n + "\n  and its limits</title>"
                "<summary>An abstract of a few sentences about folding proteins, entry " + n + ".</summary>"
                "<author><name>Author " + n + "</name></author><author><name>Second Author</name></author>"
                "<link href=\"http://arxiv.org/abs/2506." + n.rightJustified(5, '0') + "v1\" rel=\"alternate\" type=\"text/html\"/>"
                "<link title=\"pdf\" href=\"http://arxiv.org/pdf/2506." + n + "\" rel=\"related\"/></entry>\n";
    }
    return feed + "</feed>\n";
}

// Members are built in this order and destroyed in reverse: the scope is constructed from the
// domain and the notifications, the context from the scope. The service comes last, so it goes
// before everything it was given.
struct Hosts {
    test::FakeHttpServer server;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    ResearchConversationContext context{scope, Clock::system()};
    // A pointer, because the service can only be built in the constructor's body, once the server
    // has started and its base address can be put into the configuration.
    std::unique_ptr<ResearchService> service;

    Hosts()
    {
        server.route("GET", "/api/query", test::FakeHttpServer::Response::text(200, feedOfThirty(), "application/atom+xml"));
        server.start();
        ResearchService::Configuration configuration = ResearchService::Configuration::live();
        configuration.arxivBase = server.baseUrl();
        service = std::make_unique<ResearchService>(configuration, ResearchService::Operations::live(), Clock::system(), context,
                                                    scope);
    }
};

// Set only between setUp and tearDown. The benchmark dereferences it without a check, so it must
// run between the two.
Hosts* hosts = nullptr;

}  // namespace

static void PaperLookupOfThirtyResults(benchmark::State& state)
{
    ResearchIntent intent{QStringLiteral("protein folding"), 10, ResearchSource::papers, ResearchIntentKind::lookup};
    for (auto _ : state) {
        auto found = bench::awaitTask(hosts->service->search(intent, 5500));
        // The failure test comes first, because only a successful result has a value to count. The
        // feed holds 30 entries and the intent asks for 10, so any other count means the time is
        // not that of a full lookup.
        if (!found || found.value().size() != 10)
            state.SkipWithError("the lookup did not give ten records");
        benchmark::DoNotOptimize(found);
    }
}
// Five repetitions reported as aggregates give the median that the budget is stated in.
BENCHMARK(PaperLookupOfThirtyResults)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    bench::BenchMain main;
    main.log = [](LogLevel, const QString&) {};
    main.setUp = [] { hosts = new Hosts(); };
    main.tearDown = [] {
        delete hosts;
        hosts = nullptr;
    };
    return bench::runBenchmarks(argc, argv, main);
}
