#pragma once

// The files the user has picked in the file manager, for commands such as "rename this to …".
// Linux file managers offer no selection to other programs, so what counts is what the user
// copied there (Ctrl+C puts a "text/uri-list" of the files on the clipboard): local files copied
// in the last two minutes. A question only gets them when it points at them: it names one of the
// files, speaks of "this", "these", "selected", "copied" or "picked" items, asks what was copied
// or selected ("what did I copy") or names the file manager. Anything else is an old copy the user
// has forgotten about, and a command must not act on it.

#include "platform/Clock.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ploxen {

class Clipboard;

class FileSelection {
public:
    // What a question finds: the files it points at, or that the user copied something in the
    // file manager that could not be read in time (the file manager did not answer), which is not
    // the same as nothing copied.
    struct Reading {
        // Absolute paths, in the order the file manager listed them; empty when none applies.
        QStringList paths;
        // A fresh copy the question points at whose contents did not come.
        bool unanswered = false;
        friend bool operator==(const Reading&, const Reading&) = default;
    };

    virtual ~FileSelection() = default;
    virtual Reading read(const QString& question) const = 0;
    // The paths alone, for callers that act on files only when they have them.
    QStringList selectedPaths(const QString& question) const { return read(question).paths; }
    // Whether the question has files to act on, or a copy that could not be read, which the
    // caller answers as such.
    bool hasSelection(const QString& question) const
    {
        const Reading found = read(question);
        return !found.paths.isEmpty() || found.unanswered;
    }
};

// The local files of a "text/uri-list" (comment lines, other schemes and remote hosts dropped),
// in their order.
QStringList localPathsOfUriList(const QByteArray& uriList);

struct ClipboardSnapshot;

// The local files a copy in the file manager left on the clipboard: its "text/uri-list", else its
// "x-special/gnome-copied-files" (GNOME's form: the operation, "copy" or "cut", then one URI a
// line); an empty list for contents that hold no files; none when a list of files was offered but
// did not come, which says nothing about what it holds.
std::optional<QStringList> copiedFilesOf(const ClipboardSnapshot& contents);

// Whether `question` points at `paths`: names one of them (file name or name without extension,
// as a whole word, any case), uses one of the words that point at a selection, asks after a copy
// or a pick, or names the file manager.
bool questionPointsAtFiles(const QString& question, const QStringList& paths);

// The selection as the clipboard tells it. `noteClipboardChange()` must be called whenever the
// clipboard changes (`watchApplicationClipboard` connects it to Qt's signal): a copy is dated by
// when it was seen. When the clipboard's count has moved since its contents came with no change
// told (Qt tells of a change before the count takes it, and this process's own writes count
// twice), the contents are read again at the question: the same files keep their date, other ones
// count as of unknown age, so as none. A file manager slow to answer (a busy machine), or one that
// would not give its list of files, is asked again, each time waiting twice as long, up to
// `longestWait` an answer; contents of a change seen that have not come by the time a question asks
// are read then, and a question they still do not come for is told so (`Reading::unanswered`),
// never that nothing was copied.
class ClipboardFileSelection final : public FileSelection {
public:
    static constexpr Duration freshness = std::chrono::minutes(2);
    static constexpr Duration longestWait = std::chrono::seconds(4);

    ClipboardFileSelection(Clipboard& clipboard, const Clock& clock);

    Reading read(const QString& question) const override;

    // Reads the clipboard (without holding up the event loop) and dates a new file copy. A
    // clipboard manager offering the same files again keeps the first date.
    void noteClipboardChange();
    // Connects `noteClipboardChange` to the application clipboard's change signal. Main thread.
    void watchApplicationClipboard();

private:
    // Reads the contents of change number `change`, waiting `limit` for each answer.
    void readChange(quint64 change, Duration limit);
    // Reads the clipboard now, for `question`: a copy of other files is dated by `changedAt`, none
    // when the change was not told.
    Reading readNow(const QString& question, std::optional<SteadyTime> changedAt) const;

    Clipboard& clipboard_;
    const Clock& clock_;
    QStringList paths_;
    std::optional<SteadyTime> copiedAt_;
    // The clipboard's count when `paths_` were last known to be its contents.
    mutable quint64 seenChangeCount_ = 0;
    // The latest change seen while its contents have not come, and the changes seen so far (a
    // read answers for the latest change only).
    std::optional<SteadyTime> unreadChangeAt_;
    quint64 changesSeen_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A selection set by a test.
class InMemoryFileSelection final : public FileSelection {
public:
    Reading read(const QString&) const override { return {paths, unanswered}; }
    QStringList paths;
    bool unanswered = false;
};

}  // namespace ploxen
