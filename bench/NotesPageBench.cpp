// The notes board over an account of 2,000 notes (English, German, Chinese, Japanese, emoji, with
// tasks and tags), measured two ways:
//   - one pipeline run after a search or a paging step (filter all notes, window of 24 plus 18,
//     card texts through the cache, three columns by estimated height): budget one frame, 16 ms,
//     so that the board follows the 0.22 s search debounce at once;
//   - opening the page: the view model, the QML page and its first drawn frame (offscreen,
//     software renderer), not tearing it down again: 200 ms proposed.
#include "harness/BenchMain.h"
#include "platform/Clipboard.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "ui/notes/NotesViewModel.h"
#include "ui/theme/PloxenQml.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

QList<NoteEntry> twoThousandNotes()
{
    const QStringList texts{
        QStringLiteral("Send the quarterly report to Maria before Friday and copy the finance team."),
        QStringLiteral("Einkaufsliste: Milch, Eier, Brot und Kaffee für das Wochenende besorgen"),
        QStringLiteral("明天下午三点在会议室讨论新产品的发布计划。"),
        QStringLiteral("明日の買い物：牛乳、卵、パン"),
        QStringLiteral("Garden ideas 🌱🌻 raised beds, a rain barrel and tomatoes 🍅"),
        QStringLiteral("Sourdough: feed the starter, mix, fold every 30 minutes, shape, proof overnight and bake at 250 °C. "
                       "Keep the dough warm and note the times so the next loaf comes out the same."),
    };
    const QList<NoteSection> sections = allNoteSections();
    QList<NoteEntry> out;
    for (int i = 0; i < 2000; ++i) {
        NoteEntry note{.createdAt = Date(800000000 - i * 3600.0), .text = texts[i % texts.size()] + QStringLiteral(" #%1").arg(i),
                       .section = sections[i % sections.size()]};
        if (i % 3 == 0)
            note.tasks = {NoteTaskItem{.text = QStringLiteral("Check the list")}, NoteTaskItem{.text = QStringLiteral("Message Ana")}};
        if (i % 4 == 1)
            note.tags = {NoteEnrichmentTag{.type = NoteEnrichmentTagType::link, .label = QStringLiteral("example.org")}};
        out.append(note);
    }
    return out;
}

struct Account {
    QTemporaryDir folder;
    FileDefaultsDomain domain{folder.path()};
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    ThreadSerialQueue saveQueue{QStringLiteral("com.ploxen.settings.save")};
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    std::unique_ptr<SettingsStore> store;
    InMemoryClipboard clipboard;

    Account()
    {
        scope.transition(QUuid::createUuid());
        store = std::make_unique<SettingsStore>(domain.standard(), scope, false, SettingsServices{}, saveQueue, scheduler);
        store->notes = twoThousandNotes();
    }
    NotesViewModel::Services services()
    {
        NotesViewModel::Services s{*store, scheduler, notifications, &clipboard};
        s.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        return s;
    }
};

}  // namespace

// Alternates a search step (a word typed, then cleared again) with a paging step.
static void NotesPipelineRunAfterSearchOrPaging(benchmark::State& state)
{
    Account account;
    NotesViewModel page(account.services());
    page.pageAppeared();
    const QStringList queries{QStringLiteral("report"), QStringLiteral("会议"), QStringLiteral("🌱"), QString()};
    int step = 0;
    for (auto _ : state) {
        if (step % 2 == 0) {
            page.setSearchText(queries[(step / 2) % queries.size()]);
            account.scheduler.advance(NotesViewModel::kSearchDebounce);
        } else {
            const QList<QUuid>& visible = page.visibleNoteIds();
            if (!visible.isEmpty())
                page.noteAppeared(visible.last().toString(QUuid::WithoutBraces));
            account.scheduler.advance(NotesViewModel::kLoadMoreDelay);
        }
        ++step;
        benchmark::DoNotOptimize(page.masonryBuckets().size());
    }
    state.counters["visible"] = page.visibleCount();
}
BENCHMARK(NotesPipelineRunAfterSearchOrPaging)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void NotesPageOpenToFirstFrame(benchmark::State& state)
{
    Account account;
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    Q_INIT_RESOURCE(NotesPage);
    Q_INIT_RESOURCE(Reminders);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/notes/NotesView.qml")), QQmlComponent::PreferSynchronous);
    if (!component.isReady()) {
        state.SkipWithError(component.errorString().toStdString().c_str());
        return;
    }
    QQuickWindow window;
    window.resize(1280, 800);
    for (auto _ : state) {
        auto* page = new NotesViewModel(account.services());
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue<QObject*>(page)}}));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        if (!item) {
            state.SkipWithError("the page did not build");
            delete page;
            return;
        }
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1280, 800));
        const QImage frame = window.grabWindow();
        benchmark::DoNotOptimize(frame.width());
        // Leaving the page is not what the user waits for when opening it.
        state.PauseTiming();
        object.reset();
        delete page;
        state.ResumeTiming();
    }
}
BENCHMARK(NotesPageOpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::gui,
                                                     .offscreen = true,
                                                     .privateHome = true});
}
