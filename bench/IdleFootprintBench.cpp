// What the real `ploxen` costs while the user does nothing, after one dictation, on the headless
// desktop of support/PloxenOnDesktop with the on-device recognizer on the tiny test model: its
// memory and its worker's once the text is in the field, whether the microphone closes after the
// short warm hold that follows a dictation, and the processor time it takes while idle (the pill
// at rest, no capture) over five minutes.
//
// Counters, from /proc/<pid>/smaps_rollup a few seconds after the text arrived (idle_...: at the
// end of the idle window; worker_...: the inference worker): rss_mb (resident), pss_mb (its share
// of the pages it shares with other processes), uss_mb (its own pages), anonymous_mb (heap,
// stacks and other unnamed memory, the part that is the application's own); threads;
// shader_compiler_loaded (1 when the graphical effects' shader compiler is mapped, which nothing
// drawn by the software renderer needs); mic_closed_after_s (from the text's arrival until the
// sound server lists no recording stream of ours; -1 when it never closed); idle_cpu_percent (user
// and system time of every thread of `ploxen` over the idle window, as a share of one core). The
// threads that used the most time are printed.
//
// Budget: the microphone closed about 30 s after the dictation, idle under 0.2 % of a core, the
// application under 120 MB resident and under 40 MB anonymous, without models.
//
// Measured (load average 16 to 30 on 8 cores): before, the microphone stayed open for good and
// idle took 5.1 % (main thread 1.8 %: an animator of a hidden window's busy indicator that never
// finished; PulseAudio's client thread 1.7 % and the capture thread 1.6 %: the open input), with
// 222 MB resident, 56 MB of it the LLVM library of Mesa's software OpenGL and 59 MB anonymous
// memory mostly its buffers and render threads. With the microphone closing 30 s after the
// dictation and Qt Quick's software renderer: idle 0.27 % (main thread 0.05 %, the memory-pressure
// poll most of the rest), 107 MB resident; the worker 36 MB. With the memory-pressure poll at 10 s
// while all is normal: idle 0.14 % over five minutes (main thread, memory-pressure poll and
// diagnostics snapshot writer about 0.05 % each: what wakes at rest is the diagnostics snapshot
// every 15 s and the memory-pressure reading every 10 s), the worker 36 MB, the microphone closed
// 29.7 s after the text arrived.
// Later, with more of the application built (load average about 30 on 15 cores): 128.7 MB
// resident, 44.3 MB anonymous (14.7 MB heap, 23.2 MB unnamed mappings, 2.3 MB the QML engine's
// heap), 41 threads. Of the unnamed mappings 7.2 MB were the zeroed-then-filled static tables of
// Qt's shader compiler (libQt6ShaderTools' .bss), loaded only because QML files imported the
// graphical effects, which the software renderer never draws; most of the rest were the
// allocator's per-thread heaps (about 38 of them, 0.1 to 6 MB resident each); the JIT's code took
// 0.1 MB and the touched parts of the thread stacks little. Two allocator heaps alone saved
// 1.5 MB (one heap 1.8 MB). With the effects imported only where they render and at most two
// allocator heaps: 118.8 MB resident, 35.6 MB anonymous, no shader compiler.
// With the web engine linked and initialised before the application (for the summary workspace):
// 200.1 MB resident, 56.4 MB anonymous, 73 threads. Of it 43.3 MB was LLVM and 6.3 MB Mesa's
// swrast driver, with about 30 llvmpipe threads and their buffers: the GL context the web engine
// has Qt share between windows at start-up, which nothing drawn by the software renderer uses.
// Without the platform's GL integration (the workspace page still paints): 143.7 MB resident,
// 43.1 MB anonymous, 43 threads; the rest over budget is the heap (25.5 MB), the web engine
// library (17.5 MB mapped, 5.3 MB of it relocated data) and the application's own library
// (15.6 MB, nearly all code).
// Later again: 154.3 MB resident and idle 1.09 % over five minutes (1.15 % over seven), nearly all
// on the main thread: a clock at 60 Hz of the launch greeting's orb, which the hotkey had put away
// mid-reveal and which kept ticking in its hidden window (in runs where the greeting did not show
// first, 0.13 %). With an orb's clock needing a shown window, the greeting's window let go once it
// is gone, and the web engine loaded with the workspace's window instead of with the program:
// 132.1 MB resident after the dictation and 121.5 MB at the end of a two-minute idle window
// (38.6 MB anonymous, 46 threads), idle 0.10 % with the greeting shown and put away.
// Later, at 132.7 and 132.2 MB after the dictation (131.9 to 132.4 at the end of a 30 s idle
// window, 38.9 MB anonymous): the libraries of PDF reading (poppler, NSS, image codecs: 3.3 MB)
// and of the wake-phrase spotter (pocketsphinx, BLAS, LAPACK, Fortran's runtime: 1.5 MB) were
// mapped though unused. Loaded when used (the spotter's only while it listens): 128.7 to 129.7 MB
// after the dictation and 128.6 to 129.3 MB idle in four runs, 38.5 MB anonymous. cld2 (1.7 MB)
// stays: the text pipeline's warm-up uses it at launch, and loading it for each dictation cost
// 1.3 ms. Of the heap still live at rest 7.7 MB are the text rules' compiled ICU patterns (their
// character sets 4 MB), compiled ahead of the first dictation so that it is not slowed; the QML
// type loader holds 4.2 MB and the main window's backing store 3.7 MB.
// Later (load average 16 to 18 on 15 cores): 129.8 MB after the dictation, 129.3 MB idle. Of it
// 2.9 MB was a CJK font (WenQuanYi) mapped though nothing on screen drew CJK: the home page's
// closed language menus laid their rows out, "日本語" and "中文" among them. With the rows made as a
// menu opens (load average 8 to 16), in four runs: 125.8, 125.8, 126.6 and 125.8 MB after the
// dictation, 125.4, 125.6, 126.0 and 125.2 MB idle, 37.6 to 38.2 MB anonymous. What stays, from
// smaps and heaptrack: the main window is shown in this run (the sign-in link opens it and nothing
// closes it), so its backing store (3.7 MB shared with the X server) and the home page's orb images
// (about 3 MB) are in use; the text rules' compiled ICU patterns hold 7.3 MB of heap (3.8 MB of it
// the frozen character sets, about 2,000 at some 0.9 KB of lookup tables each plus their ranges);
// the QML compiled from source on this first launch (its disk cache starts empty here) 2 MB of the
// type loader's heap; libploxen_core 21.8 MB resident of its 28.6 MB (code 15 MB, symbol tables and
// read-only data 6.5 MB; binding its calls to its own functions inside it saved only 0.5 MB);
// malloc_trim at rest gives back 0.5 MB (the allocator holds 31.5 MB, 30 MB of it in use).
// Later (load average 8 to 16): of the orb's images 1.9 MB were its frame and its four flat rings,
// kept between paints though a still orb is not painted again until something changes (the item
// keeps the picture it was handed). With them let go once a still orb has painted, in three runs:
// 124.0, 124.2 and 124.5 MB after the dictation, 124.2, 124.1 and 124.4 MB idle, 35.8 to 36.2 MB
// anonymous, idle 0.10 %. No image of the main window, the pill or the tray is decoded larger than
// it is drawn: the one picture file (the brand mark, 48 by 40) shows only in the account form, at
// the file's size, and the window bar shows no icon on the home page. What else is mapped at rest,
// from smaps: OpenSSL (4.6 MB, Qt's TLS plugins 0.4 MB), in use, since the signed-in application
// talks https with its backend; Qt's image format plugins and their codecs (1.0 MB), all loaded the
// first time Qt Quick reads any image file (it lists the formats it can read, asking each plugin;
// here the sign-in form's brand mark, then the Fusion style's own arrow and check mark, each
// decoded at its file's size), and never unloaded; the emoji font 0.2 MB. The text rules compile
// 953 patterns (951 texts, two of them with two sets of options), no two alike in text and options
// even once closed over case, and the shared cache never fills: there are no duplicates to share.
// Later (load average 5 to 15): the compiled patterns are let go once the microphone has closed
// after the dictation and nothing records or processes (953 patterns, 8 ms with the malloc_trim
// after it), and the next recording's start compiles them again in the background (57 ms, see
// DictationFastPathBench). Before, in three runs: 123.6, 123.7 and 124.2 MB after the dictation,
// 123.8, 123.7 and 124.1 MB idle, 35.6 to 36.0 MB anonymous. After, in four: 124.5 to 124.7 MB after
// the dictation (the microphone still open), 120.4, 120.5, 120.4 and 120.5 MB idle, 31.9 to 32.1 MB
// anonymous, idle 0.07 to 0.13 %. Of the 7.3 MB the patterns held, about 4 MB go back to the
// system: malloc_trim hands back whole free pages only, and the rest shares pages with live heap.
// Later (load average 9 to 10): the QML engines also collect their script garbage and drop the
// compiled views nothing shows at rest, before the malloc_trim. Here the two engines alive (the
// main window's among them, its view still shown) free only 0.2 MB of heap (19.4 to 19.2 MB in
// use, 27.9 MB held by the allocator): in three runs 124.2 to 124.4 MB after the dictation, 120.4,
// 120.2 and 120.6 MB idle, 31.7 to 31.9 MB anonymous, idle 0.07 to 0.10 %. This run never shows
// the onboarding pages, whose compiled views are what the trim would drop after them.
// Later (load average 5 to 12, 60 s idle window), at rest (smaps, heaptrack with the process
// killed at rest, malloc_info): the allocator held 28.8 MB, 9.7 MB of it free in some 4,700
// pieces too small to hand back, 19 MB live; the pill's note and reminder card, a window with a
// QML engine of its own, was built with the pill though no card had shown (0.97 MB of live heap
// and a 0.6 MB script heap). Qt Quick's pixmap cache, QPixmapCache and the font caches, emptied
// by hand in the resting process, gave back under 0.1 MB together. Before, in three runs: 124.2,
// 124.2 and 124.4 MB after the dictation, 120.4, 120.3 and 120.6 MB idle, 32.0 MB anonymous. With
// the card built when one first shows and let go at rest once it has slid out: 123.5, 123.3 and
// 123.2 MB after the dictation, 119.7, 119.6 and 119.3 MB idle, 30.7 to 31.1 MB anonymous, idle
// 0.07 %; with the QML engines' trim at rest as well (above), in three runs: 123.0, 123.2 and
// 123.0 MB after the dictation, 119.1, 119.3 and 119.1 MB idle, 30.4 to 30.6 MB anonymous, idle
// 0.05 to 0.07 %. What holds the rest of the 17.9 MB live heap heaptrack counted: the QML engines
// (9.9 MB through Qt Qml, 1 MB of it the card's: the main window's type registrations, compiled
// views and their objects), the shown items' software-rendered pictures (1.7 MB; a painted item
// keeps two copies of its picture, the one it draws and the one its texture shares), the font
// engines and fontconfig (0.8 MB), the X connection (0.7 MB), the text rules left after the
// patterns go (0.5 MB), OpenSSL (0.3 MB).
// Later (load average 2 to 5, 30 s idle window): the application's library exported every inline
// member function it compiled (11,676 weak symbols, 1.2 MB of its 2.5 MB of symbol names), and the
// loader's lookups left its whole symbol table resident (names, symbols, hash table: 3.4 MB). With
// inline member functions kept inside each binary (their static locals are still shared): 1.4 MB of
// names and 0.5 MB of symbols; 118.4, 118.2 and 117.9 MB idle against 120.3 and 120.7 MB before,
// 31.7 to 32.3 MB anonymous either way. With the card, the engines' trim and the symbols together
// (load average 2 to 12): 116.8, 116.8 and 116.9 MB idle over a 30 s window, 30.3 to 30.5 MB
// anonymous; over the 300 s window 117.1 MB idle, 30.8 MB anonymous, idle 0.06 %, the microphone
// closed 29.8 s after the text, the worker 35.5 MB.
// Later (Release build, two cores each, run beside the build of an earlier revision on other cores,
// load average 4 to 6 on 15 cores, the libraries' files read beforehand so that both sides map them
// alike): 124.2 MB idle, 36.5 MB anonymous (the earlier revision beside it: 118.7 and 31.5).
// Compared per mapping, by the pages of the core library resident (pagemap) and with heaptrack (the
// process killed at rest; live heap 20.9 MB against 16.8): the name tagger's word lists, read whole
// into a 9 MB text and kept as strings in a hash table, 2 MB live and 1.5 MB more that their
// reading left resident in the second arena (where the read ran); the home glass cards' drawn
// shadows, twelve rounded rectangles a card for nine cards (1.7 MB: items, bindings and the
// software renderer's corner pictures), and the overview's four tiles built again at each change of
// its figures; and the core library, 1.3 MB more of its pages resident (21.9 MB of 28.7), spread
// over code that runs at start and the symbol tables its loader reads. With the lists mapped and
// kept as sorted hashes (1.2 MB) and their everyday words, which only judge the dictionary's words,
// let go at rest with the compiled patterns (the names stay, 64 KB): 122.1 MB, 33.7 MB anonymous;
// with the still shadows drawn as one picture every card of the look shares, the tiles kept while
// their figures change and a glass card building only its look's parts: 120.1 MB, 31.9 MB anonymous
// (118.1 and 31.2 beside it), live heap 17.1 MB; with the core binding its calls to its own
// functions inside it (-Bsymbolic-functions: 1.3 MB fewer of its pages resident), in two runs over
// the 300 s window: 118.3 and 117.7 MB idle, 32.0 and 31.8 MB anonymous (118.3 and 31.3 beside it),
// idle 0.03 %, the microphone closed 29.9 s after the text.
// Later (Release build, two cores each, side by side with the earlier revision on other cores, load
// average 7 to 16 on 15 cores; runs during which the machine ran short of memory, which takes
// library pages out of the process, left out): the earlier revision 119.2 and 117.2 MB idle, this
// round's 118.2 and 118.5 MB (32.2 and 32.0 MB anonymous against 32.1 and 31.7): the round added
// nothing here beyond the noise of a megabyte between runs (one thread more, 35). Of the core
// library's 5.5 MB of read-only pages resident at rest, 2.9 MB were the loader's tables (the names
// of its symbols 1.5 MB, its relocations 0.7 MB, the symbols 0.5 MB, their hash 0.1 MB), read whole
// at start, then only for a call bound for the first time. Handed back at rest (the clean-up at rest
// takes 7 ms with it; a call bound later reads back its pages, none in the idle window): the core's
// read-only pages 2.5 MB at rest, and with this round's later work merged, in two runs over the
// 300 s window (load average 8 to 10): 116.3 and 116.8 MB idle, 31.7 and 32.2 MB anonymous, idle
// 0.03 %, the microphone closed 29.9 s after the text, the worker 35.6 and 35.7 MB. Tried and left: the allocator's threshold for mapped blocks fixed at 128 KB
// (119.2 MB) and one allocator heap (118.9 MB), no better than the noise; the cold and start-up
// code laid out apart from the rest (lld's -z keep-text-section-prefix): 0.35 MB more of the core's
// code resident, 119.6 and 119.7 MB idle.
// Later (Release builds, two cores each, side by side with f5d2fc76 on two others, load average 9
// to 14 on 15 cores, the 300 s window): with the keyboard's and the screen reader's rules of the
// round, f5d2fc76 117.3 and 117.4 MB idle (31.8 and 31.9 MB anonymous), this round 118.5 and
// 119.0 MB (33.2 and 33.3 MB anonymous); over shorter windows 117.1 against 117.9 (90 s) and 116.9
// against 118.1 to 118.3 (45 s). A launch that signs in no longer builds the home page twice, and
// the padding normaliser no longer keeps a list of its five thousand combinations (1.7 MB at the
// first AI command). What stays alive at rest is the main window's home page (623 items) and the
// pill (5): of them only four are focus rings of the press areas, and the live heap at rest is
// 0.43 MB more than at f5d2fc76 (17.96 against 17.53 MB), spread over the main window's bindings,
// the timer reader's larger tables and the QML engine's lookups; the rest of the difference is
// the allocator's placement ([heap] 4.3 MB more, its other arenas 3.8 MB less).
// Later (Release builds, two cores each, side by side with f5d2fc76 on two others, load average 0
// to 60 on 15 cores): before, 118.7 MB idle against 117.2 (60 s window; 32.9 and 31.9 MB
// anonymous). At rest, from smaps and malloc_info of both resting processes: the live heap 20.7 MB
// against 20.2 (nearly all of it in the main arena here, where f5d2fc76 keeps 4.7 MB in the
// second), about 4.8 MB of free heap resident in either, in pages it shares with live pieces (a
// second malloc_trim a moment after the clean-up at rest gave back 12 KB), and the core's code
// 16.9 MB resident against 16.2: most of the code that ran at start, as the main window first
// showed and in the dictation, stayed mapped though nothing at rest runs it. With the core's code
// handed back at rest as its loader tables are (17.4 to 17.7 MB; the clean-up at rest 9 ms against
// 8; what runs at rest reads back some 5 MB over the window; every page of it reads back from the
// page cache in 1.1 ms, and the first dictation's text work after a rest, DictationFastPathBench's
// AfterRest/20/1 with the code handed back before each, takes 0.68 ms against 0.43), in four runs
// over the 300 s window: 109.6, 109.7, 108.9 and 109.1 MB idle, 32.6 to 32.9 MB anonymous, against
// 117.2, 117.2, 117.2 and 116.8 MB for f5d2fc76 (31.7 to 31.9 MB anonymous) and, beside the last
// two, 119.7 and 119.5 MB for the revision before (32.7 and 32.8 MB anonymous); idle 0.03 %, the
// microphone closed 29.9 s after the text, the worker 35.6 to 35.7 MB. The anonymous megabyte more
// than f5d2fc76 stays.
//
// Run: build/bench/IdleFootprintBench (PLOXEN_IDLE_BENCH_SECONDS shortens the idle window;
// PLOXEN_BENCH_LOG=<file> keeps the application's log there)

#include "harness/BenchDesktop.h"
#include "harness/BenchMain.h"
#include "support/DescendantProcesses.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

QString idleRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The memory of a process in MB, from /proc/<pid>/smaps_rollup: resident (rss), its share of the
// pages it shares with others (pss), its own pages (uss: private clean and dirty) and its
// anonymous pages (heap, stacks, other unnamed mappings). Empty when the process is gone.
std::map<QString, double> memoryMb(qint64 pid)
{
    std::map<QString, double> kb;
    for (const QString& line : idleRead(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && line.endsWith(QStringLiteral(" kB")))
            kb[line.left(colon)] = line.mid(colon + 1).chopped(3).trimmed().toDouble();
    }
    if (kb.empty())
        return {};
    return {{QStringLiteral("rss"), kb[QStringLiteral("Rss")] / 1024.0},
            {QStringLiteral("pss"), kb[QStringLiteral("Pss")] / 1024.0},
            {QStringLiteral("uss"), (kb[QStringLiteral("Private_Clean")] + kb[QStringLiteral("Private_Dirty")]) / 1024.0},
            {QStringLiteral("anonymous"), kb[QStringLiteral("Anonymous")] / 1024.0}};
}

// Sets `<prefix>rss_mb`, `<prefix>pss_mb`, ... of `pid`.
void countMemory(benchmark::State& state, const QString& prefix, qint64 pid)
{
    for (const auto& [name, mb] : memoryMb(pid))
        state.counters[(prefix + name + QStringLiteral("_mb")).toStdString()] = mb;
}

// Whether the graphical effects' shader compiler is loaded: under the software renderer nothing
// should have imported them.
bool shaderCompilerLoaded(qint64 pid)
{
    return idleRead(QStringLiteral("/proc/%1/maps").arg(pid)).contains(QStringLiteral("libQt6ShaderTools"));
}

int threadCount(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The fields after the command name of a /proc stat line (the name may hold spaces).
QStringList statFields(const QString& stat)
{
    return stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
}

// Clock ticks of user and system time.
qint64 cpuTicks(const QString& stat)
{
    const QStringList fields = statFields(stat);
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

// Ticks per thread ("<name> <tid>"), and in all under "".
std::map<QString, qint64> threadTicks(qint64 pid)
{
    std::map<QString, qint64> ticks;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name = idleRead(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm")).trimmed();
        ticks[name + QLatin1Char(' ') + tid] = cpuTicks(idleRead(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat")));
    }
    ticks[QString()] = cpuTicks(idleRead(QStringLiteral("/proc/%1/stat").arg(pid)));
    return ticks;
}

// The inference worker: the child of `parent` named after it.
qint64 workerOf(qint64 parent)
{
    for (const ploxen::test::DescendantProcess& process :
         ploxen::test::runningDescendantsNamed({QStringLiteral("ploxen-inferenc")}, parent))
        if (process.parent == parent)
            return process.pid;
    return 0;
}

void BM_IdleAfterADictation(benchmark::State& state)
{
    const int idleSeconds = qEnvironmentVariableIsSet("PLOXEN_IDLE_BENCH_SECONDS") ? qEnvironmentVariableIntValue("PLOXEN_IDLE_BENCH_SECONDS")
                            : ploxen::bench::isSmokeRun()                        ? 1
                                                                                 : 300;
    // The microphone at a sound card's pace: its stream's wake-ups are part of the idle cost.
    test::PloxenOnDesktop desktop(QSize(1280, 800), test::DesktopParts{.microphonePeriod = std::chrono::milliseconds(10)});
    const auto skip = [&](const char* step) { ploxen::bench::skipDesktopStep(state, desktop, step); };
    const QString speech = ploxen::bench::prepareDictationDesktop(desktop, state);
    if (speech.isEmpty())
        return;
    const qint64 pid = desktop.ploxenProcessId();
    const auto ourStreams = [&] {
        return desktop.pactl({QStringLiteral("list"), QStringLiteral("source-outputs")})
            .count(QStringLiteral("application.process.id = \"%1\"").arg(pid));
    };
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);

    for (auto _ : state) {
        const qsizetype mark = desktop.logText().size();
        if (!desktop.triggerKey(true)
            || !test::waitUntil([&] { return desktop.logText().mid(mark).contains(QStringLiteral("Recording started")); }, 15s))
            return skip("start");
        if (!desktop.play(speech) || !desktop.triggerKey(false))
            return skip("play and release");
        if (!test::waitUntil([&] { return !desktop.fieldText().isEmpty(); }, 60s))
            return skip("no text in the field");
        QElapsedTimer sinceText;
        sinceText.start();
        test::waitUntil([] { return false; }, 5s);
        countMemory(state, QString(), pid);
        countMemory(state, QStringLiteral("worker_"), workerOf(pid));
        state.counters["threads"] = threadCount(pid);
        state.counters["shader_compiler_loaded"] = shaderCompilerLoaded(pid) ? 1 : 0;

        // A smoke run does not wait the warm hold out.
        if (!ploxen::bench::isSmokeRun()) {
            const bool closed = test::waitUntil([&] { return ourStreams() == 0; }, 120s);
            state.counters["mic_closed_after_s"] = closed ? double(sinceText.elapsed()) / 1000.0 : -1.0;
        }

        const std::map<QString, qint64> before = threadTicks(pid);
        QElapsedTimer idle;
        idle.start();
        test::waitUntil([] { return false; }, std::chrono::seconds(idleSeconds));
        const std::map<QString, qint64> after = threadTicks(pid);
        const double seconds = double(idle.elapsed()) / 1000.0;
        const auto share = [&](qint64 ticks) { return 100.0 * double(ticks) / double(ticksPerSecond) / seconds; };
        state.counters["idle_cpu_percent"] = share(after.at(QString()) - before.at(QString()));
        countMemory(state, QStringLiteral("idle_"), pid);
        state.SetIterationTime(seconds);

        std::vector<std::pair<qint64, QString>> busiest;
        for (const auto& [thread, ticks] : after) {
            const auto was = before.find(thread);
            if (!thread.isEmpty() && ticks > (was == before.end() ? 0 : was->second))
                busiest.emplace_back(ticks - (was == before.end() ? 0 : was->second), thread);
        }
        std::sort(busiest.rbegin(), busiest.rend());
        if (qEnvironmentVariableIsSet("PLOXEN_BENCH_LOG")) {
            QFile log(qEnvironmentVariable("PLOXEN_BENCH_LOG"));
            if (log.open(QIODevice::WriteOnly))
                log.write(desktop.logText().toUtf8());
        }
        for (size_t i = 0; i < std::min<size_t>(busiest.size(), 8); ++i)
            std::fprintf(stderr, "IdleFootprintBench: thread %s %.3f %%\n", qPrintable(busiest[i].second), share(busiest[i].first));
    }
}

BENCHMARK(BM_IdleAfterADictation)->UseManualTime()->Iterations(ploxen::bench::rounds(1))->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv);
}
