#include "platform/x11/X11SelectionReader.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <climits>
#include <cstring>
#include <deque>
#include <vector>

namespace ploxen {

namespace {

const QString kPlainText = QStringLiteral("text/plain");

// Formats that describe the selection or drive the protocol rather than hold contents, and Qt's
// in-process image format (the owner offers the same image as image/png).
bool isContentFormat(const QByteArray& name)
{
    static const QList<QByteArray> protocol{"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INCR",
                                            "INSERT_SELECTION", "INSERT_PROPERTY", "application/x-qt-image"};
    return !protocol.contains(name);
}

int64_t nowMs() { return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

struct X11SelectionReader::State : std::enable_shared_from_this<State> {
    struct Request {
        QByteArray selection;
        Duration limit;
        Done done;
    };
    // One format to fetch: the name it is kept under, and the target asked for.
    struct Wanted {
        QString name;
        Atom target;
        bool latin1 = false;  // STRING: Latin-1 text, kept as UTF-8
    };

    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<QSocketNotifier> notifier;
    Scheduler* scheduler = nullptr;
    TimerHandle deadline;
    std::deque<Request> queue;
    // Reads driven by `readNow` do not touch the event loop.
    bool waitingHere = false;

    // The read that runs.
    bool busy = false;
    Request current;
    Window window = None;
    Atom selection = None;
    Atom property = None;
    Atom target = None;
    std::vector<Wanted> wanted;
    std::size_t next = 0;
    bool incremental = false;
    QByteArray incoming;
    ClipboardSnapshot result;
    qint64 bytes = 0;
    int64_t deadlineMs = 0;
    // Counts the answers awaited, so that a deadline of an earlier one never ends a later one.
    quint64 steps = 0;

    Display* display() const { return connection->display(); }
    Atom atom(const char* name) const { return XInternAtom(display(), name, False); }

    void enqueue(Request request)
    {
        queue.push_back(std::move(request));
        if (!busy)
            startNext();
    }

    void startNext()
    {
        while (!busy && !queue.empty()) {
            current = std::move(queue.front());
            queue.pop_front();
            begin();
        }
    }

    void begin()
    {
        if (connection->isBroken()) {
            finish(std::nullopt, QStringLiteral("the X connection is gone"));
            return;
        }
        busy = true;
        selection = atom(current.selection.constData());
        result = {};
        bytes = 0;
        wanted.clear();
        next = 0;
        if (XGetSelectionOwner(display(), selection) == None) {
            finish(ClipboardSnapshot{}, QString());
            return;
        }
        // A window of this read only: answers to an earlier, abandoned read cannot be taken for
        // this one's.
        window = XCreateWindow(display(), DefaultRootWindow(display()), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                               nullptr);
        XSelectInput(display(), window, PropertyChangeMask);
        property = atom("PLOXEN_SELECTION");
        request(atom("TARGETS"));
    }

    void request(Atom what)
    {
        target = what;
        incremental = false;
        incoming.clear();
        XDeleteProperty(display(), window, property);
        XConvertSelection(display(), selection, target, property, window, CurrentTime);
        XFlush(display());
        restartDeadline();
    }

    void restartDeadline()
    {
        const qint64 limitMs = std::max<qint64>(1, std::chrono::duration_cast<std::chrono::milliseconds>(current.limit).count());
        deadlineMs = nowMs() + limitMs;
        deadline.cancel();
        if (waitingHere)
            return;
        std::weak_ptr<State> weak = weak_from_this();
        const quint64 generation = ++steps;
        deadline = scheduler->schedule(current.limit, [weak, generation] {
            auto s = weak.lock();
            if (!s || s->steps != generation)
                return;
            // A busy event loop may come to the deadline before the answer that is already on
            // the connection: that answer is taken, and only an answer still owed ends the read.
            s->drain();
            if (s->steps == generation)
                s->timedOut();
        });
    }

    // Reads and deletes the property; false when it cannot be read.
    bool takeProperty(Atom* type, QByteArray* data, std::vector<Atom>* atoms)
    {
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* raw = nullptr;
        if (XGetWindowProperty(display(), window, property, 0, 0x1FFFFFFF, True, AnyPropertyType, type, &format, &count, &after,
                               &raw)
            != Success)
            return false;
        if (raw) {
            if (format == 32) {
                // Xlib hands 32-bit items over as longs.
                const auto* items = reinterpret_cast<const unsigned long*>(raw);
                if (atoms)
                    atoms->assign(items, items + count);
                for (unsigned long i = 0; i < count; ++i) {
                    const quint32 item = quint32(items[i]);
                    data->append(reinterpret_cast<const char*>(&item), 4);
                }
            } else if (format == 16) {
                const auto* items = reinterpret_cast<const unsigned short*>(raw);
                for (unsigned long i = 0; i < count; ++i) {
                    const quint16 item = quint16(items[i]);
                    data->append(reinterpret_cast<const char*>(&item), 2);
                }
            } else {
                data->append(reinterpret_cast<const char*>(raw), int(count));
            }
            XFree(raw);
        }
        return true;
    }

    void handle(const XEvent& event)
    {
        if (!busy)
            return;
        if (event.type == SelectionNotify) {
            const XSelectionEvent& notify = event.xselection;
            if (notify.requestor != window || notify.selection != selection || notify.target != target)
                return;
            if (notify.property == None) {
                // Refused. The list of formats is refused for an owner gone meanwhile (nothing is
                // on the clipboard now), or by one that holds something and did not say what; a
                // format, by an owner that would not give that one.
                if (target != atom("TARGETS"))
                    notRead();
                else if (XGetSelectionOwner(display(), selection) == None)
                    finish(ClipboardSnapshot{}, QString());
                else
                    finish(std::nullopt, QStringLiteral("its owner would not say what it holds"));
                return;
            }
            Atom type = None;
            QByteArray data;
            std::vector<Atom> atoms;
            if (!takeProperty(&type, &data, &atoms)) {
                if (target == atom("TARGETS"))
                    finish(std::nullopt, QStringLiteral("the list of its formats could not be read"));
                else
                    notRead();
                return;
            }
            if (type == atom("INCR")) {
                // The owner sends it in pieces, each announced by a new value of the property; the
                // deletion above asked for the first.
                incremental = true;
                XFlush(display());
                restartDeadline();
                return;
            }
            received(data, atoms);
            return;
        }
        if (event.type == PropertyNotify && incremental) {
            const XPropertyEvent& change = event.xproperty;
            if (change.window != window || change.atom != property || change.state != PropertyNewValue)
                return;
            Atom type = None;
            QByteArray piece;
            if (!takeProperty(&type, &piece, nullptr)) {
                finish(std::nullopt, QStringLiteral("a piece of the contents could not be read"));
                return;
            }
            XFlush(display());
            if (piece.isEmpty()) {
                incremental = false;
                received(incoming, {});
                return;
            }
            if (bytes + incoming.size() + piece.size() > maximumBytes) {
                finish(std::nullopt, QStringLiteral("the contents are larger than the reader takes"));
                return;
            }
            incoming += piece;
            restartDeadline();
        }
    }

    void received(const QByteArray& data, const std::vector<Atom>& atoms)
    {
        if (target == atom("TARGETS")) {
            if (atoms.empty()) {
                // Sent in pieces: the atoms are the 32-bit items of the bytes.
                std::vector<Atom> items;
                for (qsizetype at = 0; at + 4 <= data.size(); at += 4) {
                    quint32 item = 0;
                    std::memcpy(&item, data.constData() + at, 4);
                    items.push_back(Atom(item));
                }
                chooseFormats(items);
            } else {
                chooseFormats(atoms);
            }
            fetchNext();
            return;
        }
        const Wanted& format = wanted[next - 1];
        bytes += data.size();
        if (bytes > maximumBytes) {
            finish(std::nullopt, QStringLiteral("the contents are larger than the reader takes"));
            return;
        }
        result.formats.append({format.name, format.latin1 ? QString::fromLatin1(data).toUtf8() : data});
        fetchNext();
    }

    void chooseFormats(const std::vector<Atom>& targets)
    {
        std::vector<QByteArray> names;
        for (Atom offered : targets) {
            char* name = XGetAtomName(display(), offered);
            names.emplace_back(name ? QByteArray(name) : QByteArray());
            if (name)
                XFree(name);
        }
        const auto offers = [&](const char* name) { return std::find(names.begin(), names.end(), QByteArray(name)) != names.end(); };
        // Plain text is kept as UTF-8 under text/plain, as Qt names it: from UTF8_STRING where
        // offered (text/plain itself may be in another charset), else from Latin-1 STRING.
        const bool utf8 = offers("UTF8_STRING");
        bool plainTaken = false;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const QByteArray& name = names[i];
            if (name.isEmpty() || !isContentFormat(name))
                continue;
            if (name == "UTF8_STRING" || (name == "STRING" && !utf8) || (name == "text/plain" && !utf8)) {
                if (!plainTaken)
                    wanted.push_back({kPlainText, targets[i], name == "STRING"});
                plainTaken = true;
            } else if (name.contains('/') && name != "text/plain") {
                wanted.push_back({QString::fromLatin1(name), targets[i]});
            }
        }
    }

    // The format asked for last did not come: the snapshot says so, and the read goes on.
    void notRead()
    {
        result.unreadFormats.append(wanted[next - 1].name);
        fetchNext();
    }

    void fetchNext()
    {
        if (next >= wanted.size()) {
            finish(result, QString());
            return;
        }
        request(wanted[next++].target);
    }

    void timedOut()
    {
        if (!busy)
            return;
        finish(std::nullopt, QStringLiteral("its owner did not answer in time"));
        // The next read's first answers may already wait in Xlib's queue.
        if (!waitingHere)
            drain();
    }

    void finish(std::optional<ClipboardSnapshot> contents, const QString& failure)
    {
        deadline.cancel();
        ++steps;
        if (window != None && !connection->isBroken()) {
            XDestroyWindow(display(), window);
            XFlush(display());
        }
        window = None;
        busy = false;
        if (!failure.isEmpty()) {
            LogLine(QStringLiteral("[Clipboard]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Going on without the selection's contents: ") + failure)
                .kv(QStringLiteral("selection"), QString::fromLatin1(current.selection))
                .kv(QStringLiteral("limitMs"),
                    qint64(std::chrono::duration_cast<std::chrono::milliseconds>(current.limit).count()));
        }
        Done done = std::move(current.done);
        current = {};
        // The next read starts before this one's caller goes on, so they run in order.
        const std::shared_ptr<State> keep = shared_from_this();
        if (done)
            done(std::move(contents));
        if (!waitingHere)
            keep->startNext();
    }

    void drain()
    {
        while (!connection->isBroken() && XPending(display()) > 0) {
            XEvent event;
            XNextEvent(display(), &event);
            handle(event);
        }
        if (connection->isBroken() && busy)
            finish(std::nullopt, QStringLiteral("the X connection is gone"));
    }
};

std::unique_ptr<X11SelectionReader> X11SelectionReader::open(const QString& displayName, Scheduler& scheduler, QString* error)
{
    assertMainThread("X11SelectionReader::open");
    std::unique_ptr<X11Connection> connection = X11Connection::open(displayName, error);
    if (!connection)
        return nullptr;
    auto state = std::make_shared<State>();
    state->connection = std::move(connection);
    state->scheduler = &scheduler;
    std::weak_ptr<State> weak = state;
    state->notifier = std::make_unique<QSocketNotifier>(state->connection->fd(), QSocketNotifier::Read);
    QObject::connect(state->notifier.get(), &QSocketNotifier::activated, [weak] {
        if (auto s = weak.lock(); s && !s->waitingHere)
            s->drain();
    });
    return std::unique_ptr<X11SelectionReader>(new X11SelectionReader(std::move(state)));
}

X11SelectionReader::X11SelectionReader(std::shared_ptr<State> state) : state_(std::move(state)) {}

X11SelectionReader::~X11SelectionReader()
{
    state_->notifier.reset();
    state_->deadline.cancel();
}

void X11SelectionReader::read(const QByteArray& selection, Duration limit, Done done)
{
    assertMainThread("X11SelectionReader::read");
    state_->enqueue({selection, limit, std::move(done)});
    // Answers already waiting on the connection are handled without a turn of the event loop.
    state_->drain();
}

std::optional<ClipboardSnapshot> X11SelectionReader::readNow(const QByteArray& selection, Duration limit)
{
    assertMainThread("X11SelectionReader::readNow");
    State& s = *state_;
    if (s.busy || !s.queue.empty()) {
        LogLine(QStringLiteral("[Clipboard]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("A selection read is already running; going on without the contents"));
        return std::nullopt;
    }
    s.waitingHere = true;
    bool ended = false;
    std::optional<ClipboardSnapshot> contents;
    s.enqueue({selection, limit, [&](std::optional<ClipboardSnapshot> read) {
                   contents = std::move(read);
                   ended = true;
               }});
    while (!ended) {
        s.drain();
        if (ended)
            break;
        const int64_t left = s.deadlineMs - nowMs();
        if (left <= 0) {
            s.timedOut();
            break;
        }
        pollfd watched{s.connection->fd(), POLLIN, 0};
        ::poll(&watched, 1, int(std::min<int64_t>(left, INT_MAX)));
    }
    s.waitingHere = false;
    return contents;
}

}  // namespace ploxen
