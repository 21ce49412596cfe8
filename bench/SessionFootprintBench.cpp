// What the real `ploxen` keeps at rest after a whole session, against what it keeps at rest after
// one dictation, on the headless desktop of support/PloxenOnDesktop (cloud transcription on the
// loopback backend, signed in, the main window shown as the sign-in leaves it). The session, as a
// user goes through it: a dictation into the field (then rest: the after-dictation figure), the
// Notes page, a meeting of a few chunks, a research answer in its panel, closed; a second one
// opened in the summary workspace from the panel's "Open in Workspace" and the workspace closed;
// the Assistant page over a chat of 50 stored messages; an agent command that starts the agent
// runtime, which stops two minutes later; back to the Home page each time. Then rest: the
// microphone closed and the application's own rest clean-up done, or the workspace's release
// delay passed.
//
// Counters, from /proc/<pid>/smaps_rollup of the application: <phase>_rss_mb, <phase>_pss_mb and
// <phase>_anonymous_mb (and <phase>_heap_mb, the heap's own mapping, from /proc/<pid>/smaps) for
// after_dictation, then each step as it leaves the application at rest (notes, meeting, research,
// workspace, chat, agent) and rest (the end); <step>_delta_mb: the step's resident change;
// workspace_open_*: while the workspace shows (so the descendant count is seen to work);
// webengine_processes / webengine_rss_mb / node_processes / node_rss_mb: the web engine's and the
// agent runtime's processes among the application's descendants at rest (any depth, so a web
// engine in a helper process of its own counts too); rest_anonymous_over_dictation_mb,
// rest_heap_over_dictation_mb and rest_over_dictation_mb: what rest holds over the after-dictation
// figure, anonymous, heap and resident.
//
// Budget: what stays of a session, the memory the application still holds at rest because of what
// the user did: its anonymous memory (the heap and the allocator's other arenas, the QML engines'
// script heaps, stacks, the buffers of windows kept) within 15 MB of the after-dictation figure,
// and no web-engine process left. The resident figure is shown beside it and is no measure of what
// stays: it also counts the pages of code and of libraries that the steps last ran, read from their
// files, which the system takes back whenever it wants the memory; and since the application hands
// its own library's code back at rest, the after-dictation figure holds little of it while a
// session's steps, each reading back what it runs, leave a changing part of it resident: handing
// the code back lowered both figures, the after-dictation one more, and so widened the resident
// difference though nothing more stayed.
//
// A smoke run (PLOXEN_BENCH_SMOKE=1) goes through the steps without the rest waits, with a meeting
// of one chunk and without the agent runtime (whose stop alone takes two minutes).
//
// Measured (RelWithDebInfo, three cores each, load average 6 to 9 on 15 cores), first: after the
// dictation 116.2 MB; the steps at their rest notes +5.1, meeting +4.8, research +64.2, workspace
// +1.9, chat +5.5, agent -1.8; at rest 196.0 MB (+79.8 MB), two web-engine processes left (the
// zygotes, 102.5 MB resident) and no node. Of what was over: the web engine, initialised in the
// application when the first AI command loads the workspace's page ahead of a show that may
// come (libQt6WebEngineCore alone 56.7 MB resident, its other libraries some 4 MB), which its
// page's release does not undo, and the zygotes live as long as the process. Apart from it: the
// application's rest clean-up (the compiled views nothing shows, the text rules' patterns, the
// freed heap) ran only when the dictation microphone closed, never after a meeting (its recorder
// is another) nor after the main window left a page; a left page's model (the chat's messages)
// stayed until four more page or layer changes; the closed research panel kept its window, its
// QML engine and its 1.2 MB picture. With the rest clean-up after a meeting and five to ten
// seconds after the window left a page, a left page's model gone five seconds after it, and the
// closed research panel's window let go at rest, in three runs: after the dictation 116.1, 115.6
// and 115.7 MB; notes +2.2, +2.8, +2.7; meeting +3.5, +4.0, +3.7; research +64.8, +64.4, +65.2;
// workspace +5.2, +5.2, +5.3 (open: 205 MB, three web-engine processes 190.8 MB); chat +1.2,
// +1.1, +0.8; agent -1.8, -1.8, -2.0 (running: one node, 49.2 MB); at rest 191.3, 191.4 and
// 191.5 MB (+75.1 to +75.8), two web-engine processes (102.5 MB), no node: over budget while the
// web engine lives in the application. Without the research and workspace steps
// (PLOXEN_SESSION_STEPS=notes,meeting,chat,agent) the session leaves 10.4 MB: 115.7 MB after the
// dictation, 126.0 MB at rest, of it mostly heap the allocator cannot hand back and the QML
// engines' script heap, which does not shrink.
// Later (Release build, two cores each, run beside the build of an earlier revision on other cores,
// load average 4 to 6 on 15 cores): the session left 15.3 MB over the after-dictation figure (12.7
// MB for the earlier revision beside it), 125.6 MB after the dictation (118.8), its agent step +4.2
// MB (+1.3). Compared per mapping (PLOXEN_BENCH_SMAPS) and with heaptrack on the idle benchmark's
// process killed at rest: at the agent step a third QML engine stayed (the log's "qmlEngines=3"),
// the notch's agent-working panel, whose tear-down 0.5 s after a run only hid its window (its
// engine, view and backing store, about 3 MB); after the dictation the word lists of the name
// tagger (2 MB of names and hashes live, and 1.5 MB more that their reading left resident in the
// second arena, where the background read ran) and the home glass cards' drawn shadows (twelve
// rounded rectangles for each of nine cards, 1.7 MB of items, bindings and corner pictures, and the
// four figure tiles built again at every change of the overview), and 1.3 MB more of the core
// library's pages resident. With the panel's window let go at its tear-down, the lists kept as
// hashes and their everyday words let go at rest, the still shadows drawn as one shared picture,
// the tiles kept, and the core binding calls to its own functions inside it, in two runs (the
// libraries' files read beforehand, so that both sides map them alike): 118.3 and 118.4 MB after
// the dictation (118.7 beside it); notes +3.4, +3.6; meeting +4.2, +3.9; research +2.1, +2.0;
// workspace +0.6, +0.9; chat +3.6, +3.6; agent +0.8, +0.4 (running: one node, 49.1 MB); at rest
// 133.1 and 132.8 MB, +14.8 and +14.4 MB (13.3 beside it), no web-engine process, no node: within
// budget. What the session keeps over the earlier revision is mostly in the second allocator arena
// (2.1 MB more at rest), where the threads' work of the session allocates; the core library's pages
// resident at rest are as many as the earlier revision's.
// Later (Release build, two cores each, side by side with the earlier revision on other cores, load
// average 7 to 16 on 15 cores; runs during which the machine ran short of memory, which takes
// library pages out of the process, left out): the earlier revision +14.4 and +14.3 MB, this
// round's +14.2 MB (after the dictation 119.2 to 119.3 MB either way): no more than the noise
// between runs. What the session keeps, from heaptrack on the process killed at rest after the chat
// step against one killed after the dictation (live heap 24.8 MB against 20.3): the home page's
// orb, which moves while the main window is in front (as the bench's clicks leave it) and keeps its
// frame and flat rings while it moves (1.8 MB); the glyphs the fonts drew (1.2 MB); the status
// capsule at the notch that the meeting showed, hidden but with its window, a QML engine of its own
// and its view (0.75 MB live, and 0.6 MB of script heap); the rest the QML engines' type caches and
// the allocator's free pieces. The core's read-only pages grow by 1 to 1.8 MB during a step: its
// loader tables (2.9 MB), read whole at start and again where a call is bound for the first time.
// With the capsule's window let go at rest and the loader tables handed back at rest, with this
// round's later work merged, in two runs: after the dictation 118.2 and 118.0 MB; notes +3.1,
// +3.3; meeting +2.2, +2.5 (+3.7 to +4.2 before); research +0.5, +1.0; workspace +0.2, +0.3; chat
// +3.7, +3.5; agent +1.1, +0.9 (running: one node, 49.2 MB); at rest 129.0 and 129.5 MB, +10.9 and
// +11.5 MB, no web-engine process, no node.
// Later, with the core's code handed back at rest (Release build, three cores pinned, other
// sessions' builds and desktop tests on the other cores, load average 3 to 7 on 15 cores), in two
// runs: after the dictation 105.2 MB resident either way, 33.0 and 32.9 MB anonymous; at rest
// 123.1 and 123.9 MB resident (+17.8 and +18.7 MB), 42.3 and 43.1 MB anonymous: +9.3 and +10.2 MB
// stay, +8.1 and +9.3 MB of it the heap; no web-engine process, no node; within budget. Per
// mapping in the second run, of the 18.7 MB resident: the heap 9.3 MB, the core library's pages
// 6.2 MB, the QML engine's script heap and compiled code 0.9 MB, the pages of other libraries and of
// the QML disk cache about 2 MB. The core's 6.2 MB came back in the agent step, whose runtime stops
// two minutes after the command, after the rest clean-up had handed the core's code back: code
// that ran last, read from the library's file, not what the session left.
//
// Run: taskset -c 0-2 build/bench/SessionFootprintBench (PLOXEN_BENCH_LOG=<file> keeps the
// application's log there; PLOXEN_SESSION_STEPS and PLOXEN_BENCH_SMAPS: see below)

#include "harness/BenchMain.h"

#include "assistant/AssistantMemoryStore.h"
#include "support/DescendantProcesses.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealHome.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

constexpr double kBudgetMb = 15.0;
constexpr int kChatMessages = 50;

QString sessionRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct Family {
    int processes = 0;
    double rssMb = 0;
    double pssMb = 0;
};

// The application's memory at one figure: resident and proportional, and what it holds of its own
// (anonymous pages, and the heap's own mapping among them).
struct Figure {
    double rssMb = 0;
    double pssMb = 0;
    double anonymousMb = 0;
    double heapMb = 0;
};

// The kB of `field` ("Rss", "Anonymous") in the lines of an smaps block.
double smapsKb(const QStringList& lines, qsizetype from, const QString& field)
{
    for (qsizetype i = from; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(field + QLatin1Char(':')) && line.endsWith(QStringLiteral(" kB")))
            return line.mid(field.size() + 1).chopped(3).trimmed().toDouble();
    }
    return 0;
}

Figure figureOf(qint64 pid)
{
    Figure figure;
    const test::ProcessMemory memory = test::processMemory(pid);
    figure.rssMb = memory.rssMb;
    figure.pssMb = memory.pssMb;
    figure.anonymousMb = smapsKb(sessionRead(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)).split(QLatin1Char('\n')), 0,
                                 QStringLiteral("Anonymous"))
                         / 1024.0;
    // Each mapping's block begins with its address line; the heap's names it.
    const QStringList smaps = sessionRead(QStringLiteral("/proc/%1/smaps").arg(pid)).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < smaps.size(); ++i)
        if (smaps[i].endsWith(QStringLiteral("[heap]")))
            figure.heapMb += smapsKb(smaps, i + 1, QStringLiteral("Rss")) / 1024.0;
    return figure;
}

Family familyNamed(const std::vector<test::DescendantProcess>& descendants, const QString& prefix)
{
    Family family;
    for (const test::DescendantProcess& d : descendants) {
        if (d.name.startsWith(prefix)) {
            const test::ProcessMemory memory = test::processMemory(d.pid);
            ++family.processes;
            family.rssMb += memory.rssMb;
            family.pssMb += memory.pssMb;
        }
    }
    return family;
}

// The account's chat as the store writes it: questions and answers taking turns, some answers
// long (lists, code), one in four an agent's answer listing the files it found.
void writeChat(AssistantMemoryStore& store, QString* newest)
{
    for (int i = 0; i < kChatMessages / 2; ++i) {
        store.appendUserMessage(QStringLiteral("Question %1: how do I sum the amount column of sales-%1.csv in Python?").arg(i));
        AssistantReply reply;
        reply.content = QStringLiteral("Answer %1. Use the **csv** module:\n\n```python\nimport csv\ntotal = 0\nwith open(\"sales-%1.csv\") as f:\n"
                                       "    for row in csv.DictReader(f):\n        total += float(row[\"amount\"])\nprint(total)\n```\n\n"
                                       "- `DictReader` maps each row to the header names\n- for large files, pandas reads it in one line")
                            .arg(i);
        if (i % 4 == 3) {
            AssistantAgentRenderPayload found;
            found.query = QStringLiteral("Find my invoices %1").arg(i);
            found.markdown = QStringLiteral("Answer %1. I found **3 invoices** in your Downloads folder.").arg(i);
            AssistantAgentFileGroupPayload group;
            group.title = QStringLiteral("Invoices");
            group.subtitle = QStringLiteral("In Downloads");
            group.totalCount = 3;
            for (int f = 0; f < 3; ++f) {
                AssistantAgentFileEntryPayload entry;
                entry.name = QStringLiteral("invoice-%1-%2.pdf").arg(i).arg(f);
                entry.path = QStringLiteral("/home/ada/Downloads/") + entry.name;
                entry.size = 412'000;
                group.items.append(entry);
            }
            found.fileGroups = {group};
            reply.content = found.markdown;
            reply.agentPayload = found;
        }
        store.appendAssistantMessage(reply);
        *newest = QStringLiteral("Answer %1.").arg(i);
    }
}

// About 22 seconds of speech from espeak-ng.
bool writeMeetingSpeech(const QString& path)
{
    const QString sentence = QStringLiteral("We agreed to ship the release on Friday and review the budget next week.");
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-s"), QStringLiteral("120"), QStringLiteral("-w"), path,
                                               QStringList{sentence, sentence, sentence}.join(QLatin1Char(' '))});
    return espeak.waitForFinished(60000) && espeak.exitStatus() == QProcess::NormalExit && espeak.exitCode() == 0;
}

QByteArray agentTurn(const QJsonObject& turn)
{
    return test::FakeSupabaseBackend::chatReply(QString::fromUtf8(QJsonDocument(turn).toJson(QJsonDocument::Compact)));
}

// The middle of a showing item of a window, on the screen.
std::optional<QPoint> itemOnScreen(const QString& socket, const QString& window, const QString& name)
{
    const auto snapshot = test::UiSnapshot::describe(socket);
    const test::UiWindow* found = snapshot ? snapshot->window(window) : nullptr;
    const QList<const test::UiItem*> items = found ? found->showing(name) : QList<const test::UiItem*>{};
    if (items.isEmpty())
        return std::nullopt;
    return found->client.topLeft() + items.first()->rect.center().toPoint();
}

// The item once it rests where it shows (the panel has faded in and grown to its answer): where a
// user's click goes. A click read while the panel still moves would land beside the item. The
// panel comes up without taking the keyboard from the field, so its standing still is all there is
// to wait for.
std::optional<QPoint> restingItemOnScreen(const QString& socket, const QString& window, const QString& name, std::chrono::milliseconds limit)
{
    return test::waitUntilSettled<QPoint>([&] { return itemOnScreen(socket, window, name); }, 400ms, limit);
}

bool anyWindowShows(const QString& socket, const QString& text)
{
    const auto snapshot = test::UiSnapshot::describe(socket);
    if (!snapshot)
        return false;
    for (const test::UiWindow& window : snapshot->windows)
        for (const test::UiItem& item : window.items)
            if (item.text.contains(text) && window.shows(item))
                return true;
    return false;
}

void BM_RestAfterASession(benchmark::State& state)
{
    const bool smoke = ploxen::bench::isSmokeRun();
    test::PloxenOnDesktop desktop(QSize(1280, 800), test::DesktopParts{.microphonePeriod = std::chrono::milliseconds(10)});
    // What a step saw go wrong, where the desktop itself reported nothing.
    QString why;
    const auto because = [&why](const QString& reason) {
        why = reason;
        return false;
    };
    const auto skip = [&](const QString& step) {
        state.SkipWithError(qPrintable(step + QStringLiteral(": ") + desktop.error() + why + QStringLiteral("\n") + desktop.logText().right(4000)));
    };
    if (!desktop.available())
        return skip(QStringLiteral("desktop"));
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    desktop.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    desktop.research().serve("/rss/search", QStringLiteral("google-news"), QStringLiteral("solar-power.xml"));
    desktop.research().serveGzipped("/api/query", QStringLiteral("arxiv"), QStringLiteral("protein-folding.xml"));
    const QString meetingSpeech = desktop.workPath(QStringLiteral("meeting-speech.wav"));
    QString newestChat;
    if (!desktop.startTarget() || !desktop.completeOnboarding()
        || !desktop.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
        || !desktop.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud"))
        || !desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true) || !desktop.prepareSignIn())
        return skip(QStringLiteral("set-up"));
    const auto user = desktop.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    qsizetype chatMessages = 0;
    const bool chatWritten = test::writeAccountChat(desktop, user.id, [&](AssistantMemoryStore& store) {
        writeChat(store, &newestChat);
        chatMessages = store.messages().size();
    });
    if (!chatWritten || chatMessages != kChatMessages || !writeMeetingSpeech(meetingSpeech))
        return skip(QStringLiteral("fixtures"));
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    home.mkpath(QStringLiteral("Documents"));
    if (QFile file(home.filePath(QStringLiteral("Documents/tide-tables.txt"))); !file.open(QIODevice::WriteOnly) || file.write("x") != 1)
        return skip(QStringLiteral("fixtures"));
    if (!desktop.startPloxen() || !desktop.signIn() || !desktop.focusTarget())
        return skip(QStringLiteral("launch and sign-in"));
    const qint64 pid = desktop.ploxenProcessId();

    const auto ourStreams = [&] {
        return desktop.pactl({QStringLiteral("list"), QStringLiteral("source-outputs")})
            .count(QStringLiteral("application.process.id = \"%1\"").arg(pid));
    };
    const auto settle = [](std::chrono::milliseconds time) { test::waitUntil([] { return false; }, time); };
    // Until the microphone has closed and the application's rest clean-up has run after `mark`
    // (the log's length after the step's last action), or a minute has passed without one; then
    // a few seconds more.
    const auto rest = [&](qsizetype mark) {
        if (smoke)
            return settle(1s);
        test::waitUntil([&] { return ourStreams() == 0 && desktop.logText().mid(mark).contains(QStringLiteral("At rest: let go")); }, 60s);
        settle(3s);
    };
    const auto logSize = [&] { return desktop.logText().size(); };
    const auto toHome = [&] {
        return desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("Home"), 20s);
    };

    std::vector<std::pair<QString, Figure>> phases;
    const auto measure = [&](const QString& phase) {
        const Figure memory = figureOf(pid);
        state.counters[(phase + QStringLiteral("_rss_mb")).toStdString()] = memory.rssMb;
        state.counters[(phase + QStringLiteral("_pss_mb")).toStdString()] = memory.pssMb;
        state.counters[(phase + QStringLiteral("_anonymous_mb")).toStdString()] = memory.anonymousMb;
        state.counters[(phase + QStringLiteral("_heap_mb")).toStdString()] = memory.heapMb;
        if (!phases.empty())
            state.counters[(phase + QStringLiteral("_delta_mb")).toStdString()] = memory.rssMb - phases.back().second.rssMb;
        phases.emplace_back(phase, memory);
        // PLOXEN_BENCH_SMAPS=<folder> keeps the application's mappings at each figure there
        // (<phase>.smaps), to tell what a step left behind.
        if (const QString folder = qEnvironmentVariable("PLOXEN_BENCH_SMAPS"); !folder.isEmpty()) {
            QFile out(QDir(folder).filePath(phase + QStringLiteral(".smaps")));
            if (QDir().mkpath(folder) && out.open(QIODevice::WriteOnly))
                out.write(sessionRead(QStringLiteral("/proc/%1/smaps").arg(pid)).toUtf8());
        }
        std::fprintf(stderr, "SessionFootprintBench: %-16s rss %7.1f MB  pss %7.1f MB  anonymous %6.1f MB  heap %6.1f MB\n", qPrintable(phase),
                     memory.rssMb, memory.pssMb, memory.anonymousMb, memory.heapMb);
    };

    // The end of a step on a page: a moment on what it shows, back to the Home page, then rest.
    const auto backHomeAndMeasure = [&](const QString& phase) {
        settle(2s);
        if (!toHome())
            return false;
        rest(logSize());
        measure(phase);
        return true;
    };

    // A dictation into the field, then rest.
    const auto dictate = [&](const QString& phase) {
        const qsizetype mark = desktop.logText().size();
        desktop.backend().setTranscriptionReply(
            QJsonDocument(QJsonObject{{QStringLiteral("text"), QStringLiteral("The deployment finished without errors.")},
                                      {QStringLiteral("language"), QStringLiteral("en")}})
                .toJson(QJsonDocument::Compact));
        const QString speech = desktop.workPath(QStringLiteral("speech.wav"));
        if (QFile wav(speech); !wav.open(QIODevice::WriteOnly) || wav.write(test::speechLikeWav(48000)) < 0)
            return false;
        if (!desktop.focusTarget() || !desktop.clearField() || !desktop.triggerKey(true)
            || !test::waitUntil([&] { return desktop.logText().mid(mark).contains(QStringLiteral("Recording started")); }, 15s)
            || !desktop.play(speech) || !desktop.triggerKey(false)
            || !test::waitUntil([&] { return !desktop.fieldText().isEmpty(); }, 60s))
            return false;
        rest(mark);
        measure(phase);
        return true;
    };

    // The Notes page.
    const auto notes = [&] {
        return desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("Notes"), 20s)
               && backHomeAndMeasure(QStringLiteral("notes"));
    };

    // A meeting: three chunks (a smoke run: one).
    const auto meeting = [&] {
        const qsizetype mark = desktop.logText().size();
        desktop.backend().setTranscriptionReply(
            QJsonDocument(QJsonObject{{QStringLiteral("text"), QStringLiteral("We agreed to ship the release on Friday.")},
                                      {QStringLiteral("language"), QStringLiteral("en")}})
                .toJson(QJsonDocument::Compact));
        if (!desktop.meetingChord()
            || !test::waitUntil([&] { return desktop.logText().mid(mark).contains(QStringLiteral("[StreamingTranscriber] Starting session")); }, 30s))
            return false;
        for (int i = 0; i < (smoke ? 1 : 3); ++i)
            if (!desktop.play(meetingSpeech))
                return false;
        if (!smoke
            && !test::waitUntil([&] { return desktop.logText().mid(mark).contains(QStringLiteral("[StreamingTranscriber] Chunk #1 completed")); }, 60s))
            return false;
        if (!desktop.meetingChord()
            || !test::waitUntil([&] { return desktop.logText().mid(mark).contains(QStringLiteral("Meeting sessions saved to UserDefaults")); }, 60s))
            return false;
        return backHomeAndMeasure(QStringLiteral("meeting"));
    };

    // A research answer in its panel, closed with its close button.
    const QString panel = QStringLiteral("Ploxen research panel");
    std::optional<QPoint> button;
    const auto research = [&] {
        const qsizetype mark = desktop.logText().size();
        if (!desktop.focusTarget() || !desktop.sayAsAiCommand(QStringLiteral("Any news about solar power?")))
            return false;
        if (!test::waitUntil([&] { return test::UiSnapshot::windowText(socket, panel).contains(QStringLiteral("Solar power hits a record in Europe")); }, 60s))
            return because(QStringLiteral("the news answer never showed; the panel said: ") + test::UiSnapshot::windowText(socket, panel));
        if (!(button = restingItemOnScreen(socket, panel, QStringLiteral("researchPanelClose"), 30s)) || !desktop.clickAt(*button))
            return because(QStringLiteral("the panel's close button could not be clicked; the active window is \"") + desktop.activeWindowTitle()
                           + QStringLiteral("\""));
        if (!test::waitUntil([&] { return test::UiSnapshot::windowText(socket, panel).isEmpty(); }, 20s))
            return because(QStringLiteral("the panel stayed after its close button was clicked: ") + test::UiSnapshot::windowText(socket, panel));
        rest(mark);
        measure(QStringLiteral("research"));
        return true;
    };

    // Another answer opened in the summary workspace from the panel, and the workspace closed
    // (Alt+F4, as the window manager closes a window); its page goes after its release delay.
    const auto workspace = [&] {
        const qsizetype mark = desktop.logText().size();
        if (!desktop.focusTarget() || !desktop.sayAsAiCommand(QStringLiteral("any news about Solar Power")))
            return false;
        if (!(button = restingItemOnScreen(socket, panel, QStringLiteral("researchPanelOpenDocument"), 60s)))
            return because(QStringLiteral("the panel showed no \"Open in Workspace\" at rest (the active window is \"") + desktop.activeWindowTitle()
                           + QStringLiteral("\"); it said: ") + test::UiSnapshot::windowText(socket, panel));
        if (!desktop.clickAt(*button))
            return because(QStringLiteral("\"Open in Workspace\" could not be clicked"));
        if (!test::waitUntil([&] { return desktop.logText().mid(mark).contains(QStringLiteral("Summary workspace page shows the document")); }, 60s))
            return because(QStringLiteral("the workspace did not show the document within 60 s of the click"));
        settle(2s);
        const test::ProcessMemory open = test::processMemory(pid);
        const Family engine = familyNamed(test::descendantProcesses(pid), QStringLiteral("QtWebEngineProc"));
        state.counters["workspace_open_rss_mb"] = open.rssMb;
        state.counters["workspace_open_webengine_processes"] = engine.processes;
        state.counters["workspace_open_webengine_rss_mb"] = engine.rssMb;
        std::fprintf(stderr, "SessionFootprintBench: workspace open   rss %7.1f MB, %d web-engine processes %.1f MB\n", open.rssMb,
                     engine.processes, engine.rssMb);
        const QString workspaceTitle = desktop.activeWindowTitle();
        if (!desktop.pressKey(QStringLiteral("alt+F4"))
            || !test::waitUntil([&] { return !desktop.windowFrame(workspaceTitle).has_value(); }, 10s))
            return because(QStringLiteral("the workspace \"") + workspaceTitle + QStringLiteral("\" stayed after Alt+F4"));
        // The workspace keeps its page 20 s after it closed.
        if (!smoke)
            test::waitUntil([&] { return desktop.logText().mid(mark).contains(QStringLiteral("Summary workspace page let go at rest")); }, 60s);
        rest(mark);
        measure(QStringLiteral("workspace"));
        return true;
    };

    // The Assistant page over the stored chat, until its newest answer shows.
    const auto chat = [&] {
        if (!desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("Assistant"), 20s)
            || !test::waitUntil([&] { return anyWindowShows(socket, newestChat); }, 20s))
            return false;
        return backHomeAndMeasure(QStringLiteral("chat"));
    };

    // An agent command: the runtime starts, answers, and stops two minutes later.
    const auto agent = [&] {
        const qsizetype mark = desktop.logText().size();
        desktop.backend().setChatReplies(
            {agentTurn({}),
             agentTurn({{QStringLiteral("tool"), QStringLiteral("list_directory")},
                        {QStringLiteral("args"), QJsonObject{{QStringLiteral("path"), QStringLiteral("~/Documents")}}}}),
             agentTurn({{QStringLiteral("answer"), QStringLiteral("Documents holds tide-tables.txt.")}})});
        if (!desktop.sayAsAgentCommand(QStringLiteral("list the files in my Documents"))
            || !test::waitUntil([&] { return desktop.logText().mid(mark).contains(QStringLiteral("Cycle finished outcome=")); }, 90s))
            return false;
        const Family running = familyNamed(test::descendantProcesses(pid), QStringLiteral("node"));
        state.counters["agent_running_node_processes"] = running.processes;
        state.counters["agent_running_node_rss_mb"] = running.rssMb;
        std::fprintf(stderr, "SessionFootprintBench: agent running   %d node processes %.1f MB\n", running.processes, running.rssMb);
        if (!test::waitUntil([&] { return desktop.logText().mid(mark).contains(QStringLiteral("stopping managed runtime")); }, 180s))
            return false;
        test::waitUntil([&] { return familyNamed(test::descendantProcesses(pid), QStringLiteral("node")).processes == 0; }, 20s);
        rest(mark);
        measure(QStringLiteral("agent"));
        return true;
    };

    // PLOXEN_SESSION_STEPS picks steps, in order, to measure one alone ("chat"), or one followed
    // by a dictation's rest ("chat,dictation"): every step by default, the agent runtime only
    // where node and npm are installed and not in a smoke run.
    const bool runtimeHere = !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
                             && !QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty();
    QStringList steps = qEnvironmentVariable("PLOXEN_SESSION_STEPS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (steps.isEmpty()) {
        steps = {QStringLiteral("notes"), QStringLiteral("meeting"), QStringLiteral("research"), QStringLiteral("workspace"), QStringLiteral("chat")};
        if (runtimeHere && !smoke)
            steps << QStringLiteral("agent");
    }
    const std::map<QString, std::function<bool()>> stepNamed{
        {QStringLiteral("notes"), notes},
        {QStringLiteral("meeting"), meeting},
        {QStringLiteral("research"), research},
        {QStringLiteral("workspace"), workspace},
        {QStringLiteral("chat"), chat},
        {QStringLiteral("agent"), agent},
        {QStringLiteral("dictation"), [&] { return dictate(QStringLiteral("dictation")); }},
    };

    for (auto _ : state) {
        if (!dictate(QStringLiteral("after_dictation")))
            return skip(QStringLiteral("dictation"));
        for (const QString& step : steps) {
            const auto found = stepNamed.find(step);
            if (found == stepNamed.end() || !found->second())
                return skip(step);
        }

        // Rest.
        settle(smoke ? 1s : 10s);
        measure(QStringLiteral("rest"));
        const std::vector<test::DescendantProcess> descendants = test::descendantProcesses(pid);
        const Family engine = familyNamed(descendants, QStringLiteral("QtWebEngineProc"));
        const Family node = familyNamed(descendants, QStringLiteral("node"));
        state.counters["webengine_processes"] = engine.processes;
        state.counters["webengine_rss_mb"] = engine.rssMb;
        state.counters["node_processes"] = node.processes;
        state.counters["node_rss_mb"] = node.rssMb;
        for (const test::DescendantProcess& d : descendants) {
            const test::ProcessMemory memory = test::processMemory(d.pid);
            std::fprintf(stderr, "SessionFootprintBench: descendant %lld %s rss %.1f MB pss %.1f MB\n", d.pid, qPrintable(d.name), memory.rssMb,
                         memory.pssMb);
        }
        const Figure& afterDictation = phases.front().second;
        const Figure& atRest = phases.back().second;
        const double kept = atRest.anonymousMb - afterDictation.anonymousMb;
        const double over = atRest.rssMb - afterDictation.rssMb;
        const double heapOver = atRest.heapMb - afterDictation.heapMb;
        const bool held = kept <= kBudgetMb && engine.processes == 0;
        state.counters["rest_anonymous_over_dictation_mb"] = kept;
        state.counters["rest_heap_over_dictation_mb"] = heapOver;
        state.counters["rest_over_dictation_mb"] = over;
        state.counters["budget_held"] = held ? 1 : 0;
        std::fprintf(stderr,
                     "SessionFootprintBench: at rest %.1f MB anonymous, %+.1f MB over the %.1f MB after the dictation (budget %.0f MB), "
                     "the heap %+.1f MB; resident %.1f MB, %+.1f MB over %.1f; %d web-engine processes (%.1f MB), %d node processes "
                     "(%.1f MB): %s\n",
                     atRest.anonymousMb, kept, afterDictation.anonymousMb, kBudgetMb, heapOver, atRest.rssMb, over, afterDictation.rssMb,
                     engine.processes, engine.rssMb, node.processes, node.rssMb, held ? "within budget" : "OVER BUDGET");
        if (qEnvironmentVariableIsSet("PLOXEN_BENCH_LOG")) {
            QFile log(qEnvironmentVariable("PLOXEN_BENCH_LOG"));
            if (log.open(QIODevice::WriteOnly))
                log.write(desktop.logText().toUtf8());
        }
        state.SetIterationTime(1);
    }
}

BENCHMARK(BM_RestAfterASession)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv);
}
