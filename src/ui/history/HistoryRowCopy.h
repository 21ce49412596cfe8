#pragma once

// How a history row's text reaches the clipboard and where its "copied" mark lives, for the
// history page and the home page's recent card alike: the mark is the main window's (so it
// survives a change of page) or, without a window, the page's own. It is set only once the
// clipboard holds the text, and taken down after `duration` unless a later copy moved it.
// Main thread only.

#include "platform/Scheduler.h"
#include "records/HistoryEntry.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class Clipboard;
class MainWindowController;

class HistoryRowCopy {
public:
    // `markChanged` runs whenever the mark kept without a window changes (the window tells its
    // own listeners); it must not outlive what it touches, so callers guard it.
    HistoryRowCopy(Clipboard& clipboard, Scheduler& scheduler, MainWindowController* window, Duration duration,
                   std::function<void()> markChanged = {});

    std::optional<QUuid> copiedId() const;
    // Clears the clipboard, writes `text` and marks the row `id`; false (logged under `logTag`)
    // when the clipboard does not hold the text afterwards, and then nothing is marked.
    bool copy(const QUuid& id, const QString& text, const QString& logTag);

    // The entry whose id reads `id` (any case, with or without braces); null for none.
    static const HistoryEntry* find(const QList<HistoryEntry>& entries, const QString& id);

private:
    void mark(const std::optional<QUuid>& id);

    Clipboard& clipboard_;
    Scheduler& scheduler_;
    MainWindowController* window_;
    Duration duration_;
    std::function<void()> markChanged_;
    // Shared with the timers that take the mark down, which may run after the page is gone.
    std::shared_ptr<std::optional<QUuid>> local_ = std::make_shared<std::optional<QUuid>>();
};

}  // namespace ploxen
