// Reading another application's clipboard over X11 (Xvfb, with xclip holding the clipboard as
// any application would): every format with its bytes, large contents in pieces, nothing when
// nobody holds it, and an owner that never answers (a stopped process) ends the read without
// its contents once the limit has passed on the scheduler, while the event loop runs on.
#include "platform/x11/X11SelectionReader.h"

#include "platform/FileSelection.h"
#include "platform/x11/X11Connection.h"

#include "support/EventLoop.h"
#include "support/FileSelectionPrinter.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <deque>
#include <future>
#include <map>
#include <thread>
#include <vector>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// xclip holding `text` on the clipboard of `display`, in the foreground (so it can be stopped).
class ClipboardHolder {
public:
    ClipboardHolder(const QString& display, const QByteArray& text)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                 QStringLiteral("-i")});
        if (!process_.waitForStarted(5000))
            return;
        process_.write(text);
        process_.closeWriteChannel();
        holding_ = test::waitUntil([&] { return test::isSelectionOwned(display, "CLIPBOARD"); }, 5s);
    }
    ~ClipboardHolder()
    {
        test::signalProcess(process_.processId(), SIGCONT);
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool holding() const { return holding_; }
    void freeze() { test::signalProcess(process_.processId(), SIGSTOP); }
    // Ends it (woken first, so it can answer what it still owes).
    void end()
    {
        thaw();
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
    void thaw() { test::signalProcess(process_.processId(), SIGCONT); }

private:
    QProcess process_;
    bool holding_ = false;
};

// Another application holding the clipboard of `display`, answering on a thread of its own as
// another process does, the way the test scripts it: the formats it offers with their bytes, a
// request it refuses the first time (the list of formats, "TARGETS", or a format), its list of
// formats sent in pieces (INCR, as a long one is), or every answer held back until `letGo`.
class ScriptedClipboardOwner {
public:
    struct Script {
        QList<QPair<QByteArray, QByteArray>> formats;
        QByteArray refusedAtFirst;
        bool targetsInPieces = false;
        bool holdsBack = false;
    };

    ScriptedClipboardOwner(const QString& display, Script script) : script_(std::move(script)), heldBack_(script_.holdsBack)
    {
        std::promise<bool> holding;
        std::future<bool> answer = holding.get_future();
        thread_ = std::thread([this, display, holding = std::move(holding)]() mutable { run(display, holding); });
        holding_ = answer.get();
    }
    ~ScriptedClipboardOwner()
    {
        stop_ = true;
        thread_.join();
    }
    bool holding() const { return holding_; }
    void letGo() { heldBack_ = false; }

private:
    // What is left to send of a list of formats sent in pieces, to one requestor's property.
    struct Transfer {
        std::vector<long> atoms;
        std::size_t sent = 0;
    };

    void run(const QString& display, std::promise<bool>& holding)
    {
        QString error;
        const std::unique_ptr<X11Connection> connection = X11Connection::open(display, &error);
        if (!connection) {
            holding.set_value(false);
            return;
        }
        Display* d = connection->display();
        const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
        XSetSelectionOwner(d, clipboard, window, CurrentTime);
        holding.set_value(XGetSelectionOwner(d, clipboard) == window);
        std::deque<XSelectionRequestEvent> held;
        std::map<std::pair<Window, Atom>, Transfer> transfers;
        while (!stop_ && !connection->isBroken()) {
            pollfd watched{connection->fd(), POLLIN, 0};
            ::poll(&watched, 1, 20);
            while (!connection->isBroken() && XPending(d) > 0) {
                XEvent event;
                XNextEvent(d, &event);
                if (event.type == SelectionRequest)
                    held.push_back(event.xselectionrequest);
                else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
                    sendPiece(d, transfers, event.xproperty.window, event.xproperty.atom);
            }
            while (!heldBack_ && !held.empty()) {
                answer(d, held.front(), transfers);
                held.pop_front();
            }
            // Answers to windows gone meanwhile fail; that is theirs to lose.
            connection->takeError();
        }
        // The errors still on their way are collected before the connection goes.
        connection->syncAndTakeError();
    }

    void answer(Display* d, const XSelectionRequestEvent& request, std::map<std::pair<Window, Atom>, Transfer>& transfers)
    {
        char* rawName = XGetAtomName(d, request.target);
        const QByteArray target(rawName ? rawName : "");
        if (rawName)
            XFree(rawName);
        const Atom property = request.property == None ? request.target : request.property;
        bool refused = target == script_.refusedAtFirst && ++refusals_ == 1;
        if (!refused && target == "TARGETS") {
            std::vector<long> atoms{long(XInternAtom(d, "TARGETS", False))};
            for (const auto& [name, bytes] : script_.formats)
                atoms.push_back(long(XInternAtom(d, name.constData(), False)));
            if (script_.targetsInPieces) {
                // The announcement; each piece follows once the requestor has taken the one before.
                XSelectInput(d, request.requestor, PropertyChangeMask);
                const long bytes = long(atoms.size() * 4);
                XChangeProperty(d, request.requestor, property, XInternAtom(d, "INCR", False), 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&bytes), 1);
                transfers[{request.requestor, property}] = {atoms, 0};
            } else {
                XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
            }
        } else if (!refused) {
            const auto offered = std::find_if(script_.formats.begin(), script_.formats.end(), [&](const auto& f) { return f.first == target; });
            refused = offered == script_.formats.end();
            if (!refused)
                XChangeProperty(d, request.requestor, property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered->second.constData()), int(offered->second.size()));
        }
        XEvent notify{};
        notify.xselection.type = SelectionNotify;
        notify.xselection.display = d;
        notify.xselection.requestor = request.requestor;
        notify.xselection.selection = request.selection;
        notify.xselection.target = request.target;
        notify.xselection.property = refused ? None : property;
        notify.xselection.time = request.time;
        XSendEvent(d, request.requestor, False, NoEventMask, &notify);
        XFlush(d);
    }

    // Two atoms a piece, then the empty piece that ends the list.
    static void sendPiece(Display* d, std::map<std::pair<Window, Atom>, Transfer>& transfers, Window requestor, Atom property)
    {
        const auto found = transfers.find({requestor, property});
        if (found == transfers.end())
            return;
        Transfer& transfer = found->second;
        const std::size_t count = std::min<std::size_t>(2, transfer.atoms.size() - transfer.sent);
        XChangeProperty(d, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(transfer.atoms.data() + transfer.sent), int(count));
        transfer.sent += count;
        if (count == 0)
            transfers.erase(found);
        XFlush(d);
    }

    const Script script_;
    std::atomic<bool> heldBack_;
    std::atomic<bool> stop_{false};
    int refusals_ = 0;
    bool holding_ = false;
    std::thread thread_;
};

// The clipboard as the application reads another application's over X11 (QtClipboard does so
// only on the xcb platform, these tests run offscreen): a reader on the event loop and one waited
// for. The test counts a change as Qt does, after telling of it.
class ClipboardReadOverX11 final : public Clipboard {
public:
    ClipboardReadOverX11(const QString& display, Scheduler& scheduler)
    {
        QString error;
        reader_ = X11SelectionReader::open(display, scheduler, &error);
        waitingReader_ = X11SelectionReader::open(display, scheduler, &error);
    }
    bool usable() const { return reader_ && waitingReader_; }
    void countChange() { ++changes_; }
    // Reads on the event loop that have ended, with contents or without.
    int readsEnded() const { return readsEnded_; }

    void read(Duration limit, std::function<void(std::optional<ClipboardSnapshot>)> done) override
    {
        reader_->read("CLIPBOARD", limit, [this, done = std::move(done)](std::optional<ClipboardSnapshot> contents) {
            ++readsEnded_;
            done(std::move(contents));
        });
    }
    std::optional<ClipboardSnapshot> snapshot() const override { return waitingReader_->readNow("CLIPBOARD", readLimit); }
    void restore(const ClipboardSnapshot&) override {}
    void clear() override {}
    std::optional<QString> text() const override
    {
        const auto contents = snapshot();
        return contents ? contents->plainText() : std::nullopt;
    }
    void setText(const QString&) override {}
    quint64 changeCount() const override { return changes_; }
    quint64 ownCopyCount() const override { return 0; }
    bool ownsContents() const override { return false; }
    quint64 outsideReadCount() const override { return 0; }

private:
    std::unique_ptr<X11SelectionReader> reader_;
    std::unique_ptr<X11SelectionReader> waitingReader_;
    quint64 changes_ = 0;
    int readsEnded_ = 0;
};

class X11SelectionReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.available())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server.whyUnavailable());
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << "xclip is not installed (scripts/bootstrap installs it)";
        QString error;
        reader = X11SelectionReader::open(server.display(), time.scheduler(), &error);
        ASSERT_TRUE(reader) << error.toStdString();
    }

    // Reads the clipboard and waits for the answer (real X traffic; the limit is virtual).
    std::optional<std::optional<ClipboardSnapshot>> readClipboard(Duration limit = 250ms)
    {
        std::optional<std::optional<ClipboardSnapshot>> answer;
        reader->read("CLIPBOARD", limit, [&](std::optional<ClipboardSnapshot> contents) { answer = std::move(contents); });
        test::waitUntil([&] { return answer.has_value(); }, 10s);
        return answer;
    }

    test::XvfbServer server;
    test::VirtualTime time;
    test::LogCapture log;
    std::unique_ptr<X11SelectionReader> reader;
};

TEST_F(X11SelectionReaderTest, ReadsEveryFormatOfTheHolderLargeOnesInPiecesAndNothingWhenNobodyHoldsIt)
{
    const auto nobody = readClipboard();
    ASSERT_TRUE(nobody && *nobody);
    EXPECT_TRUE((*nobody)->isEmpty());

    struct Case {
        const char* name;
        QByteArray text;
    };
    // Two megabytes exceed what one X request carries: the holder sends them in pieces.
    const Case cases[] = {{"a few words", "héllo wörld"}, {"two megabytes", QByteArray(2 * 1024 * 1024, 'x')}};
    for (const Case& c : cases) {
        ClipboardHolder holder(server.display(), c.text);
        ASSERT_TRUE(holder.holding()) << c.name;
        const auto read = readClipboard();
        ASSERT_TRUE(read && *read) << c.name;
        EXPECT_EQ((*read)->plainText(), QString::fromUtf8(c.text)) << c.name;
        const auto waited = reader->readNow("CLIPBOARD", 2s);
        ASSERT_TRUE(waited) << c.name;
        EXPECT_EQ(waited->plainText(), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST_F(X11SelectionReaderTest, AHolderThatNeverAnswersEndsTheReadAtItsLimitAndALaterReadIsNotConfused)
{
    ClipboardHolder frozen(server.display(), "frozen words");
    ASSERT_TRUE(frozen.holding());
    frozen.freeze();

    std::optional<std::optional<ClipboardSnapshot>> answer;
    int turnsOfTheEventLoop = 0;
    reader->read("CLIPBOARD", 250ms, [&](std::optional<ClipboardSnapshot> contents) { answer = std::move(contents); });
    // The event loop runs on while the read waits.
    test::waitUntil([&] { return ++turnsOfTheEventLoop >= 20; }, 5s);
    EXPECT_FALSE(answer.has_value());
    time.advance(249ms);
    EXPECT_FALSE(answer.has_value());
    time.advance(1ms);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
    EXPECT_TRUE(log.contains(QStringLiteral("Going on without the selection's contents")));

    // Woken up, it answers the abandoned request late, and ends; the next read gets the next
    // holder's contents.
    frozen.end();
    ClipboardHolder next(server.display(), "fresh words");
    ASSERT_TRUE(next.holding());
    const auto read = readClipboard();
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->plainText(), QStringLiteral("fresh words"));
}

// On a busy machine the event loop can come to a read's limit after the owner's answer has
// arrived but before it was handled: that answer is taken, not the limit. Another reader's read,
// waited for, holds this thread until the holder has answered both (it answers in turn).
TEST_F(X11SelectionReaderTest, AnAnswerAlreadyThereWhenTheLimitIsReachedIsTaken)
{
    ClipboardHolder holder(server.display(), "answered in time");
    ASSERT_TRUE(holder.holding());
    QString error;
    const std::unique_ptr<X11SelectionReader> other = X11SelectionReader::open(server.display(), time.scheduler(), &error);
    ASSERT_TRUE(other) << error.toStdString();

    std::optional<std::optional<ClipboardSnapshot>> answer;
    reader->read("CLIPBOARD", 250ms, [&](std::optional<ClipboardSnapshot> contents) { answer = std::move(contents); });
    ASSERT_TRUE(other->readNow("CLIPBOARD", 5s));
    // The limit comes before the event loop has looked at the connection.
    time.scheduler().advance(250ms);
    test::waitUntil([&] { return answer.has_value(); }, 10s);
    ASSERT_TRUE(answer && *answer) << "the answer on the connection was dropped at the limit";
    EXPECT_EQ((*answer)->plainText(), QStringLiteral("answered in time"));
}

// A file manager's copy is read however its holder answers first: at once, only after the first
// read gave up, refusing the list of its formats or the list of files the first time, sending the
// list of formats in pieces, or offering GNOME's form of the files alone. Each time the files
// come, dated by the copy, and no question meanwhile is told that none were copied.
TEST_F(X11SelectionReaderTest, AFileManagersCopyIsReadHoweverItsHolderAnswersFirstAndNeverToldAsNone)
{
    const QByteArray uriList = "file:///home/ana/harbour-lease.pdf\r\nfile:///home/ana/tide%20tables.txt\r\n";
    const QByteArray gnome = "copy\nfile:///home/ana/harbour-lease.pdf\nfile:///home/ana/tide%20tables.txt";
    const QByteArray text = "/home/ana/harbour-lease.pdf\n/home/ana/tide tables.txt";
    const QList<QPair<QByteArray, QByteArray>> thunar{{"text/uri-list", uriList}, {"x-special/gnome-copied-files", gnome}, {"UTF8_STRING", text}};
    struct Row {
        const char* name;
        ScriptedClipboardOwner::Script script;
    };
    const Row rows[] = {
        {"answers at once", {thunar}},
        {"answers only after the first read gave up", {thunar, {}, false, true}},
        {"would not list its formats at first", {thunar, "TARGETS"}},
        {"would not give its list of files at first", {thunar, "text/uri-list"}},
        {"lists its formats in pieces", {thunar, {}, true}},
        {"offers GNOME's form alone", {{{"x-special/gnome-copied-files", gnome}, {"UTF8_STRING", text}}}},
    };
    const QString question = QStringLiteral("summarize these files");
    const QStringList files{QStringLiteral("/home/ana/harbour-lease.pdf"), QStringLiteral("/home/ana/tide tables.txt")};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedClipboardOwner owner(server.display(), row.script);
        ASSERT_TRUE(owner.holding());
        ClipboardReadOverX11 clipboard(server.display(), time.scheduler());
        ASSERT_TRUE(clipboard.usable());
        ClipboardFileSelection selection(clipboard, time.clock());
        std::vector<std::string> toldNone;
        const auto ask = [&] {
            const FileSelection::Reading reading = selection.read(question);
            if (reading.paths.isEmpty() && !reading.unanswered)
                toldNone.push_back("asked at " + std::to_string(time.clock().now().time_since_epoch().count()));
            return reading;
        };
        selection.noteClipboardChange();
        clipboard.countChange();
        // Asked once the read made at the copy has ended.
        if (row.script.holdsBack)
            time.advance(Clipboard::readLimit);
        ASSERT_TRUE(test::waitUntil([&] { return clipboard.readsEnded() > 0; }, 10s));
        if (row.script.holdsBack) {
            EXPECT_EQ(ask(), (FileSelection::Reading{{}, true}));
            owner.letGo();
        }
        EXPECT_TRUE(test::waitUntil([&] { return ask().paths == files; }, 10s));
        EXPECT_EQ(toldNone, std::vector<std::string>{});
        time.advance(ClipboardFileSelection::freshness + 1s);
        EXPECT_TRUE(selection.selectedPaths(question).isEmpty()) << "two minutes after the copy";
    }
}

}  // namespace
}  // namespace ploxen
