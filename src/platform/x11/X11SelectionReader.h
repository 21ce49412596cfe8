#pragma once

// Reads an X selection (the clipboard or the primary selection) that another application holds,
// over a private connection: every format it offers, with its bytes, the way a paste fetches them
// (TARGETS first, then each format, large ones in pieces). Every request has a time limit: an owner
// that never answers (a frozen application) costs that limit once, and the read ends without its
// contents. `read` never blocks: it runs on the event loop. `readNow` waits on the connection
// itself, for callers that cannot wait otherwise. Main thread only.

#include "platform/Clipboard.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class Scheduler;

class X11SelectionReader {
public:
    // Every format offered (an empty snapshot when nobody holds the selection), or nothing when the
    // owner left a request unanswered for the limit or would not list its formats. A format it
    // would not give, or that could not be read, is named among the snapshot's unread formats.
    using Done = std::function<void(std::optional<ClipboardSnapshot>)>;

    // Largest selection read; a larger one counts as unreadable.
    static constexpr qint64 maximumBytes = 256LL * 1024 * 1024;

    // Over `displayName` (empty: DISPLAY); the limits of `read` run on `scheduler`. Null, with the
    // reason in `error`, when no X server answers.
    static std::unique_ptr<X11SelectionReader> open(const QString& displayName, Scheduler& scheduler, QString* error);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // Reads `selection` ("CLIPBOARD" or "PRIMARY"); `done` runs once, on the main thread, maybe
    // before this returns. Reads asked for while one runs wait their turn. `limit` bounds each
    // answer the owner owes, not the whole transfer.
    void read(const QByteArray& selection, Duration limit, Done done);
    // The same, waiting here for the answers (the limit then runs on the steady clock).
    std::optional<ClipboardSnapshot> readNow(const QByteArray& selection, Duration limit);

private:
    struct State;
    explicit X11SelectionReader(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace ploxen
