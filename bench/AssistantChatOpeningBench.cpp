// The assistant chat over 200 stored messages, each with a full agent render payload (80 file
// results, a group showing its first 10, every orchestration frame), measured three ways:
//   - the stored list decoded element by element from its bytes, as the store's collection coding
//     does;
//   - the chat's store made over its file: read, parsed, every message decoded (at start-up and
//     when the account changes);
//   - opening the chat: the view model over the loaded store, the QML page and its frames until
//     one shows the newest message (offscreen, software renderer), what the user waits for;
//     argument 1 opens answers of a file move, 2 answers of a search that list their found
//     files, 0 an empty chat. Leaving the page is not timed.
// Budget: 100 ms each.
//
// Measured (RelWithDebInfo, load average 10 to 18 on 15 cores, medians): the list decoded
// 264 ms; the store made over its file 622 ms, since it wrote its lists out again only to parse
// them once more; the page 324 ms (empty: 19 ms), of it 65 ms the view model's rows (an ICU
// relative-date formatter made anew for every file row's age), a second rebuild the page asked
// for on completion, and about 160 ms the file rows of every answer on screen, made although
// their section was hidden, each with three hidden buttons and a colour-emoji glyph.
// With the lists read from the parsed file, one formatter per locale, no second rebuild, a row's
// content made only once the row shows and its buttons only while hovered or selected: the store
// 198 to 297 ms (parsing the 4.2 MB file alone 97 to 125 ms, decoding the messages 133 to
// 154 ms), the page 143 to 156 ms over move answers, 119 ms over search answers listing their
// files (the view model 55 ms of it, mostly a content model made for each of the 200 answers;
// with no rows at all in a hidden section, 112 ms).
// Counted until a frame shows the newest message (the page had drawn its oldest ones first, then
// jumped): 179 ms over move answers, 163 ms over listing ones (load 16 to 18), every answer's
// content model made. With the content model made when its bubble first shows, and rows that
// only hold their place until the list stands at its end (so the oldest bubbles are never made):
// 108 to 110 ms and 126 to 131 ms (load 11 to 19), 3 content models; of it the view model's
// rows about 24 ms, the page and its 3 bubbles 63 to 71 ms, the frame 17 to 21 ms. With the
// rows just past the screen made only after the first frame: 112 to 114 ms over move answers
// (3 bubbles on screen) and 99 to 100 ms over listing ones (2), load 19 to 20.
// With an answer's hidden sections (progress, tool calls, strip, reasoning, found files of a move)
// not made, a toolbar's buttons made only while it is in use (at rest a picture of them), the
// shown messages built in one pass that shares the store's list, and no sanitising of an agent
// answer's unshown text: 66 ms over move answers and 74.5 ms over listing ones, empty 18 ms
// (load 14 to 16).
// The store over its file 167 ms (load 10): about a third of the decoding was drawing a random
// identifier (the system's generator, 3 us each here) for each of the tens of thousands of records
// made to be read, each then replaced by its stored one. Drawn no more while records are read:
// the store 106 to 114 ms, the list decoded 97 to 104 ms (three runs on three cores, load 7);
// most of what remains is parsing the 4.2 MB of JSON and the allocations of the parsed values.
// With each agent answer kept as its parsed object and read only when something looks at it (a
// bubble on screen): the store 42 to 46 ms, the list decoded 39 to 42 ms (medians, three runs on
// three cores, load 6 to 7), nearly all of it parsing the file.

#include "agent/AssistantPayloadCoding.h"
#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantMemoryStore.h"
#include "harness/BenchMain.h"
#include "platform/AppPaths.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "settings/StoredCollectionCoding.h"
#include "support/AssistantPayloadSamples.h"
#include "ui/agent/AgentTurnContentModel.h"
#include "ui/assistant/AssistantChatViewModel.h"
#include "ui/theme/PloxenQml.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

constexpr int kStoredMessages = 200;

// `listingFiles`: answers of a search, whose found files the chat shows, rather than of a move.
QList<AssistantChatMessage> twoHundredAnswers(bool listingFiles = false)
{
    AssistantAgentRenderPayload payload = test::sampleRenderPayload(80, 10);
    if (listingFiles) {
        payload.filePlan.reset();
        payload.fileExecutionReceipt.reset();
    }
    QList<AssistantChatMessage> messages;
    for (int i = 0; i < kStoredMessages; ++i) {
        AssistantChatMessage message;
        message.id = test::sampleUuid(i);
        message.role = AssistantMessageRole::assistant;
        message.content = QStringLiteral("Sorted 80 files (%1)").arg(i);
        message.createdAt = Date(7.7e8 + i * 60.0);
        message.agentPayload = payload;
        messages.append(message);
    }
    return messages;
}

QJsonArray storedMessages(bool listingFiles = false)
{
    QJsonArray array;
    for (const AssistantChatMessage& message : twoHundredAnswers(listingFiles))
        array.append(message.toJson().value());
    return array;
}

// A signed-in account whose chat file holds the 200 messages.
struct ChatOpeningAccount {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    ThreadSerialQueue saveQueue{QStringLiteral("com.ploxen.bench.assistant.save")};
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    qint64 fileBytes = 0;

    // `chat`: 0 no messages, 1 the 200 answers, 2 the 200 answers listing their files.
    explicit ChatOpeningAccount(int chat = 1)
    {
        scope.transition(QUuid::createUuid());
        const QString accountFolder = AccountDataScope::directory(folder.path(), scope.current()).value();
        QDir().mkpath(accountFolder);
        const QByteArray file =
            QJsonDocument(QJsonObject{{QStringLiteral("assistantChatMessages"), chat > 0 ? storedMessages(chat == 2) : QJsonArray()}}).toJson(QJsonDocument::Compact);
        fileBytes = file.size();
        if (!AppPaths::writeFileAtomically(QDir(accountFolder).filePath(AssistantMemoryStore::kFileName), file))
            qFatal("the chat file could not be written");
    }

    std::unique_ptr<AssistantMemoryStore> openStore()
    {
        return std::make_unique<AssistantMemoryStore>(
            AssistantMemoryStore::Dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = saveQueue, .scheduler = scheduler});
    }
};

// The items of that name in the page's drawn tree.
int chatOpeningItemsNamed(const QQuickItem* item, const QString& name)
{
    int count = item->objectName() == name ? 1 : 0;
    for (const QQuickItem* child : item->childItems())
        count += chatOpeningItemsNamed(child, name);
    return count;
}

// Whether the list shows the bubble of its last row.
bool chatOpeningShowsNewest(QQuickItem* list, int rows)
{
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, rows - 1));
    if (!row || chatOpeningItemsNamed(row, QStringLiteral("assistantBubble")) == 0)
        return false;
    const QRectF inList = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
    return inList.intersects(QRectF(0, 0, list->width(), list->height()));
}

std::optional<AssistantChatMessage> chatMessage(const QJsonValue& element)
{
    return AssistantChatMessage::fromJson(element);
}

}  // namespace

static void AssistantChatOpeningReadsTwoHundredFullPayloads(benchmark::State& state)
{
    const QByteArray stored = StoredCollectionCoding::encoded(storedMessages());
    const StoredCollectionCoding::ElementDecoder<AssistantChatMessage> decode = chatMessage;
    qsizetype read = 0;
    for (auto _ : state) {
        const auto list = StoredCollectionCoding::decodeList(stored, decode);
        read = list ? list.value().records.size() : 0;
        benchmark::DoNotOptimize(read);
    }
    if (read != kStoredMessages)
        state.SkipWithError("not every stored message read back");
    state.counters["messages"] = double(read);
    state.counters["storedMiB"] = double(stored.size()) / (1024.0 * 1024.0);
}
BENCHMARK(AssistantChatOpeningReadsTwoHundredFullPayloads)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

static void AssistantChatStoreLoadsTwoHundredFullPayloads(benchmark::State& state)
{
    ChatOpeningAccount account;
    qsizetype read = 0;
    for (auto _ : state) {
        const auto store = account.openStore();
        read = store->messages().size();
        benchmark::DoNotOptimize(read);
    }
    if (read != kStoredMessages)
        state.SkipWithError("not every stored message loaded");
    state.counters["messages"] = double(read);
    state.counters["fileMiB"] = double(account.fileBytes) / (1024.0 * 1024.0);
}
BENCHMARK(AssistantChatStoreLoadsTwoHundredFullPayloads)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

static void AssistantChatPageOpensToFirstFrame(benchmark::State& state)
{
    ChatOpeningAccount account(int(state.range(0)));
    const auto store = account.openStore();
    AssistantChatTurns turns(*store, account.scope, {});
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    Q_INIT_RESOURCE(AssistantChat);
    Q_INIT_RESOURCE(AgentViews);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/assistant/AssistantChatView.qml")), QQmlComponent::PreferSynchronous);
    if (!component.isReady()) {
        state.SkipWithError(component.errorString().toStdString().c_str());
        return;
    }
    QQuickWindow window;
    window.resize(1280, 800);
    qsizetype rows = 0;
    for (auto _ : state) {
        auto* page = new AssistantChatViewModel({*store, turns, account.notifications});
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue<QObject*>(page)}}));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        if (!item) {
            state.SkipWithError("the page did not build");
            delete page;
            return;
        }
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1280, 800));
        // Frames until one shows the newest message, with what the event loop runs between them
        // (the page's deferred scrolls to its end): a page that first shows its oldest messages
        // and then jumps counts until the jump.
        rows = page->messages().size();
        auto* list = item->findChild<QQuickItem*>(QStringLiteral("assistantChatMessages"));
        int frames = 0;
        bool atEnd = false;
        while (list && !atEnd && frames < 10) {
            QCoreApplication::processEvents();
            const QImage frame = window.grabWindow();
            benchmark::DoNotOptimize(frame.width());
            ++frames;
            atEnd = rows == 0 || chatOpeningShowsNewest(list, int(rows));
        }
        // Counting what was made, and leaving the page, are not part of opening it.
        state.PauseTiming();
        state.counters["frames"] = double(frames);
        if (!atEnd) {
            state.SkipWithError("no frame shows the newest message");
            object.reset();
            delete page;
            return;
        }
        if (auto* content = list->property("contentItem").value<QQuickItem*>())
            state.counters["delegates"] = double(content->childItems().size());
        state.counters["bubbles"] = double(chatOpeningItemsNamed(item, QStringLiteral("assistantBubble")));
        state.counters["answerModels"] = double(page->findChildren<AgentTurnContentModel*>().size());
        object.reset();
        delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (rows != (state.range(0) != 0 ? kStoredMessages : 0))
        state.SkipWithError("the page did not show every stored message");
    state.counters["messages"] = double(rows);
}
BENCHMARK(AssistantChatPageOpensToFirstFrame)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(ploxen::bench::rounds(10))->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::gui,
                                                     .offscreen = true,
                                                     .privateHome = true});
}
