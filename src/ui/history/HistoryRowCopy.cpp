/*
 * Writes a row's text to the clipboard, reads it back and, on a match, marks the row and schedules
 * the mark's removal. Whether a window was given at construction decides where the mark is kept,
 * and reading, setting and removing it all follow that choice.
 */
#include "ui/history/HistoryRowCopy.h"

#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "ui/window/MainWindowController.h"

#include <QPointer>

namespace ploxen {

HistoryRowCopy::HistoryRowCopy(Clipboard& clipboard, Scheduler& scheduler, MainWindowController* window, Duration duration,
                               std::function<void()> markChanged)
    : clipboard_(clipboard)
    , scheduler_(scheduler)
    , window_(window)
    , duration_(duration)
    , markChanged_(std::move(markChanged))
{
}

std::optional<QUuid> HistoryRowCopy::copiedId() const
{
    return window_ ? window_->copiedId() : *local_;
}

void HistoryRowCopy::mark(const std::optional<QUuid>& id)
{
    if (window_) {
        window_->setCopiedId(id);
        return;
    }
    *local_ = id;
    if (markChanged_)
        markChanged_();
}

bool HistoryRowCopy::copy(const QUuid& id, const QString& text, const QString& logTag)
{
    // Emptied first, so that an equal text from an earlier copy cannot pass the check below if the
    // write fails.
    clipboard_.clear();
    clipboard_.setText(text);
    if (clipboard_.text() != text) {
        LogLine(logTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("The clipboard did not take the copy"));
        return false;
    }
    mark(id);
    // The timer captures no `this`, since this object may be gone when it fires. `shared` is
    // stored separately because a null QPointer alone could mean either a destroyed window or none
    // from the start.
    QPointer<MainWindowController> window(window_);
    const bool shared = window_ != nullptr;
    std::weak_ptr<std::optional<QUuid>> local = local_;
    std::function<void()> changed = markChanged_;
    scheduler_.schedule(duration_, [window, shared, local, changed, id] {
        // Only this row's mark: a later copy of another row keeps its own.
        if (shared) {
            if (window && window->copiedId() == id)
                window->setCopiedId(std::nullopt);
            return;
        }
        const auto kept = local.lock();
        if (kept && *kept == id) {
            kept->reset();
            if (changed)
                changed();
        }
    });
    return true;
}

const HistoryEntry* HistoryRowCopy::find(const QList<HistoryEntry>& entries, const QString& id)
{
    const QUuid wanted = QUuid::fromString(id);
    // Unreadable text parses to the null id, which must not match an entry.
    if (wanted.isNull())
        return nullptr;
    // The pointer returned leads into the caller's list and holds only while that list is
    // unchanged.
    for (const HistoryEntry& e : entries) {
        if (e.id == wanted)
            return &e;
    }
    return nullptr;
}

}  // namespace ploxen
