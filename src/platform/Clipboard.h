#pragma once

// The desktop clipboard, as the selection capture and text delivery need it: the plain text, a
// snapshot of the whole clipboard (every format it offers, images and rich text included) that
// can be put back exactly, so that a synthetic copy or paste never costs the user what they had
// copied, and a change count that grows with every write by anyone.
//
// On X11 a clipboard manager takes the clipboard over after every write and offers the same
// contents again: the count grows then although nobody copied anything new, so a caller that must
// tell a real copy from that re-offer compares the contents too.
//
// On X11 the contents this process put on the clipboard are served by its own event loop: an
// application that pastes asks this process for them and waits for the answer. While it waits it
// answers nothing else, so whoever is about to ask it something blocking first checks whether it
// has fetched them (`ownsContents`, `outsideReadCount`).

#include "platform/Clock.h"

#include <QByteArray>
#include <QClipboard>
#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace ploxen {

class Scheduler;
class X11SelectionReader;

struct ClipboardSnapshot {
    // Every format the clipboard offered with its bytes, in the order offered.
    QList<QPair<QString, QByteArray>> formats;
    // Formats offered whose bytes did not come (the owner refused them, or they could not be
    // read): what the snapshot holds is the rest, and says nothing about these.
    QStringList unreadFormats;

    bool isEmpty() const { return formats.isEmpty(); }
    // The plain text among the formats (text/plain, UTF-8); nullopt when there is none.
    std::optional<QString> plainText() const;
    friend bool operator==(const ClipboardSnapshot&, const ClipboardSnapshot&) = default;
};

class Clipboard {
public:
    // How long an application holding the clipboard may take over each answer a read needs.
    static constexpr Duration readLimit = std::chrono::milliseconds(250);
    // The same for a read the user asked for (a paste, a request about what they copied), made
    // without holding anything up: as long as Qt's own paste waits, so that an application slow to
    // answer on a busy machine still gives what it holds.
    static constexpr Duration userReadLimit = std::chrono::seconds(5);

    virtual ~Clipboard() = default;

    // Reads the whole clipboard without holding up the event loop: `done` gets the contents (an
    // empty snapshot when nothing is on it), or nothing (logged) when the application holding them
    // left a request unanswered for `limit` or would not list what it holds, which says nothing
    // about what it holds. Contents this process holds come at once, before the call returns.
    // Main thread.
    virtual void read(Duration limit, std::function<void(std::optional<ClipboardSnapshot>)> done) = 0;
    // The same, waited for here: another application's contents may keep the caller `readLimit`
    // per answer; nothing when it does not answer in time. For callers that cannot wait otherwise.
    virtual std::optional<ClipboardSnapshot> snapshot() const = 0;
    // Replaces the clipboard by exactly what `snapshot` held (an empty snapshot clears it).
    virtual void restore(const ClipboardSnapshot& snapshot) = 0;
    virtual void clear() = 0;
    // The plain text on the clipboard; nullopt when it offers none, or when another application
    // holding it did not answer in time (waited for as `snapshot` is): for checking this process's
    // own copy, which is read at once; whoever reads another application's uses `snapshot`.
    virtual std::optional<QString> text() const = 0;
    virtual void setText(const QString& text) = 0;
    // Grows with every change of the contents, whoever made it (this process included).
    virtual quint64 changeCount() const = 0;
    // Grows with every text this process copies (`setText`), even one the clipboard holds already:
    // copying the same words again is a new copy all the same. Putting earlier contents back
    // (`restore`, `clear`) is no copy and leaves it as it is.
    virtual quint64 ownCopyCount() const = 0;
    // Whether the current contents are this process's own, served by it.
    virtual bool ownsContents() const = 0;
    // How many times another application has fetched contents this process put there.
    virtual quint64 outsideReadCount() const = 0;
    // The process is ending: contents it holds go to the desktop's clipboard manager, when one
    // runs, so that they outlive it; waits up to `limit` for the manager, serving its requests.
    virtual void handOverBeforeExit(Duration limit) { (void)limit; }
};

// The real clipboard through QClipboard (main thread only). `mode` picks the selection: the
// clipboard proper, or X11's primary selection (what middle-click and Shift+Insert paste).
class QtClipboard final : public Clipboard {
public:
    explicit QtClipboard(QClipboard::Mode mode = QClipboard::Clipboard);
    ~QtClipboard() override;
    QtClipboard(const QtClipboard&) = delete;
    QtClipboard& operator=(const QtClipboard&) = delete;

    void read(Duration limit, std::function<void(std::optional<ClipboardSnapshot>)> done) override;
    std::optional<ClipboardSnapshot> snapshot() const override;
    void restore(const ClipboardSnapshot& snapshot) override;
    void clear() override;
    std::optional<QString> text() const override;
    void setText(const QString& text) override;
    quint64 changeCount() const override;
    quint64 ownCopyCount() const override { return ownCopies_; }
    bool ownsContents() const override;
    quint64 outsideReadCount() const override { return *outsideReads_; }
    void handOverBeforeExit(Duration limit) override;

private:
    // Whether another application's contents are fetched over X11 by our own readers (Qt's own
    // read waits up to five seconds per format for an owner that does not answer).
    bool readsOverX11() const;
    // Contents of this process, or the platform's own in-process clipboard, through Qt.
    ClipboardSnapshot snapshotThroughQt() const;

    // Counts our own writes as well: whether the platform reports them at once or later.
    void bump() const;
    void put(QMimeData* data);

    QClipboard::Mode mode_;
    mutable quint64 changeCount_ = 0;
    quint64 ownCopies_ = 0;
    QMetaObject::Connection changed_;
    // Shared with the contents put on the clipboard, which outlive this object inside Qt.
    std::shared_ptr<quint64> outsideReads_ = std::make_shared<quint64>(0);
    std::shared_ptr<bool> readingOurselves_ = std::make_shared<bool>(false);
    // One connection for reads on the event loop, one for reads waited for (opened on first use).
    mutable std::unique_ptr<X11SelectionReader> reader_;
    mutable std::unique_ptr<X11SelectionReader> waitingReader_;
    mutable bool readersUnavailable_ = false;
};

// A clipboard held in memory, for tests. Every write counts as a change. With a scheduler, an
// owner that stopped answering makes reads end without contents after their limit, and a slow
// one answers a read after its delay when the read waits that long.
class InMemoryClipboard final : public Clipboard {
public:
    explicit InMemoryClipboard(Scheduler* scheduler = nullptr) : scheduler_(scheduler) {}

    void read(Duration limit, std::function<void(std::optional<ClipboardSnapshot>)> done) override;
    std::optional<ClipboardSnapshot> snapshot() const override
    {
        return ownerAnswersWithin(readLimit) ? std::optional(contents_) : std::nullopt;
    }
    void restore(const ClipboardSnapshot& snapshot) override { write(snapshot); }
    void clear() override { write({}); }
    std::optional<QString> text() const override;
    void setText(const QString& text) override;
    quint64 changeCount() const override { return changeCount_; }
    quint64 ownCopyCount() const override { return ownCopies_; }
    bool ownsContents() const override { return ownsContents_; }
    quint64 outsideReadCount() const override { return outsideReads_; }
    // Puts one format on the clipboard, replacing everything else.
    void setData(const QString& mimeType, const QByteArray& data) { write({{{mimeType, data}}}); }
    // A clipboard manager took the clipboard over and offers the same contents again.
    void reoffer()
    {
        ++changeCount_;
        ownsContents_ = false;
    }
    // Another application copies `text`.
    void copyFromOtherApplication(const QString& text);
    // Another application puts one format on the clipboard (a file manager's copy of files).
    void setDataFromOtherApplication(const QString& mimeType, const QByteArray& data) { write({{{mimeType, data}}}, false); }
    // Another application's contents, as a read of them gets them (some formats maybe unread).
    void setContentsFromOtherApplication(ClipboardSnapshot contents) { write(std::move(contents), false); }
    // The application holding the clipboard stops answering (or answers again): reads of its
    // contents get none. Contents of this process are always read.
    void setOwnerFrozen(bool frozen) { ownerFrozen_ = frozen; }
    // The application holding the clipboard answers each read `delay` after it is asked, as one on
    // a busy machine does: a read that allows less ends without contents at its limit, a read
    // waited for here (`snapshot`, `text`) gets them only when `readLimit` allows the delay.
    void setOwnerAnswersAfter(Duration delay) { ownerDelay_ = delay; }
    // Reads made so far, by `read`, `snapshot` and `text`.
    int readCount() const { return reads_; }
    // Another application pastes: it fetches the plain text.
    std::optional<QString> readFromOtherApplication();
    // Runs after every write (a test plays the other side of the clipboard with it).
    void setOnWrite(std::function<void()> onWrite) { onWrite_ = std::move(onWrite); }

private:
    void write(ClipboardSnapshot contents, bool ours = true);
    // Whether a read that waits `limit` gets the contents (counted as a read).
    bool ownerAnswersWithin(Duration limit) const
    {
        ++reads_;
        return ownsContents_ || (!ownerFrozen_ && ownerDelay_ <= limit);
    }

    Scheduler* scheduler_ = nullptr;
    bool ownerFrozen_ = false;
    Duration ownerDelay_ = Duration::zero();
    mutable int reads_ = 0;
    ClipboardSnapshot contents_;
    quint64 changeCount_ = 0;
    quint64 ownCopies_ = 0;
    bool ownsContents_ = false;
    quint64 outsideReads_ = 0;
    std::function<void()> onWrite_;
};

}  // namespace ploxen
