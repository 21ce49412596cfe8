/*
 * Keeps a copy of the stored history and turns it into the rows of a list model. A newly published
 * history or a change of the open flag leads to rebuild(), which picks the entries to show, leaves
 * out the one waiting for its undo and resets the rows. Ages, confirmations and saved recordings
 * change no rows, so they go out as dataChanged for a single role. A deletion waits in undo_ until
 * its timer, the next deletion or the destructor commits it to the store. Timers and loader
 * answers hold a QPointer and do nothing once the model is gone.
 */
#include "ui/home/HomeHistoryModel.h"

#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "settings/SettingsStore.h"
#include "ui/history/HistoryPagePolicy.h"
#include "ui/home/HomeHistoryPolicy.h"
#include "ui/window/MainWindowController.h"

#include <QPointer>

namespace ploxen {

// --- Rows ------------------------------------------------------------------------------------

int HomeHistoryRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant HomeHistoryRowsModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, so this check covers it too.
    if (index.row() < 0 || index.row() >= rows_.size())
        return {};
    const Row& row = rows_.at(index.row());
    const HistoryEntry& e = row.entry;
    switch (role) {
    case IdRole:
        return e.id.toString(QUuid::WithoutBraces).toUpper();
    case TextRole:
        return e.text;
    case OriginalRole:
        return e.wasProcessed() ? QStringLiteral("Original: ") + e.originalTranscription() : QString();
    case MetaRole:
        return row.meta;
    case RetryOfferedRole:
        // False for an entry without a recording id, and for every entry until the first load of
        // the saved recordings has answered.
        return e.audioFileId && saved_ && saved_->contains(*e.audioFileId);
    case CanCopyOriginalRole:
        return e.wasProcessed();
    case FeedbackRole:
        return feedback_ ? feedback_->value(e.id) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeHistoryRowsModel::roleNames() const
{
    return {{IdRole, "entryId"},         {TextRole, "text"},
            {OriginalRole, "original"},  {MetaRole, "meta"},
            {RetryOfferedRole, "retryOffered"}, {CanCopyOriginalRole, "canCopyOriginal"},
            {FeedbackRole, "feedback"}};
}

void HomeHistoryRowsModel::reset(QList<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Rewrites the lines in place and reports one role, so the view keeps its row items, where a reset
// would make it build them anew.
void HomeHistoryRowsModel::updateMeta(const std::function<QString(const HistoryEntry&)>& meta)
{
    for (Row& row : rows_)
        row.meta = meta(row.entry);
    changed({MetaRole});
}

void HomeHistoryRowsModel::changed(const QList<int>& roles)
{
    // With no rows the last index would be row -1, which is not a valid end for the range.
    if (!rows_.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), roles);
}

// --- Card ------------------------------------------------------------------------------------

HomeHistoryModel::HomeHistoryModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
    , rows_(this)
    , copy_(s_.clipboard, s_.scheduler, s_.window, kFeedbackDuration)
{
    // The rows read both containers through these pointers, so a change in either needs only
    // changed() with its role, not a new list.
    rows_.setSavedRecordings(&savedRecordings_);
    rows_.setFeedback(&feedback_);
    QPointer<HomeHistoryModel> self(this);
    // Observers hear the new value before the store keeps it: the value is taken from the call.
    historyObserver_ = s_.settings.history.observe([self](const QList<HistoryEntry>& history) {
        if (self)
            self->reload(history);
    });
    if (s_.window)
        windowConnection_ = connect(s_.window, &MainWindowController::historyExpandedChanged, this, &HomeHistoryModel::rebuild);
    reload(s_.settings.history());
    scheduleAgeRefresh();
}

HomeHistoryModel::~HomeHistoryModel()
{
    // A deletion still waiting for its undo happens now: the user asked for it.
    commitUndo();
    s_.settings.history.removeObserver(historyObserver_);
}

void HomeHistoryModel::reload(const QList<HistoryEntry>& history)
{
    entries_ = history;
    // Recordings come and go with the history (a retry, a deletion).
    loadSavedRecordings();
    rebuild();
}

void HomeHistoryModel::loadSavedRecordings()
{
    if (!s_.loadSavedRecordings)
        return;
    QPointer<HomeHistoryModel> self(this);
    // The answer replaces the whole set. Until it comes, retry goes by the set loaded before,
    // which is empty at first.
    s_.loadSavedRecordings([self](QSet<QUuid> ids) {
        if (!self)
            return;
        self->savedRecordings_ = std::move(ids);
        self->rows_.changed({HomeHistoryRowsModel::RetryOfferedRole});
    });
}

int HomeHistoryModel::totalCount() const
{
    // remove() leaves the deleted entry in entries_, so it is taken off here: five entries with
    // one waiting for its undo count as 4, and the toggle, the fade and the empty state follow the
    // deletion at once.
    return int(entries_.size()) - (undo_ ? 1 : 0);
}

bool HomeHistoryModel::expanded() const
{
    return s_.window ? s_.window->historyExpanded() : localExpanded_;
}

void HomeHistoryModel::setExpanded(bool expanded)
{
    if (expanded == this->expanded())
        return;
    if (s_.window) {
        s_.window->setHistoryExpanded(expanded);  // rebuilds through its signal
        return;
    }
    // Without a window no signal will come back, so the list is rebuilt directly.
    localExpanded_ = expanded;
    rebuild();
}

bool HomeHistoryModel::showsToggle() const
{
    return HomeHistoryPolicy::showsToggle(totalCount());
}

bool HomeHistoryModel::showsFade() const
{
    return HomeHistoryPolicy::showsFade(totalCount(), expanded());
}

void HomeHistoryModel::rebuild()
{
    const QDateTime now = s_.scheduler.clock().wallNow();
    const int shown = HomeHistoryPolicy::displayedCount(totalCount(), expanded());
    QList<HomeHistoryRowsModel::Row> rows;
    rows.reserve(shown);
    // The waiting entry is skipped without using up a place. With five entries, the newest one
    // waiting and four to show, the loop passes over the first and takes the other four.
    for (const HistoryEntry& e : entries_) {
        if (rows.size() >= shown)
            break;
        if (undo_ && undo_->id == e.id)
            continue;
        rows.push_back({e, metaOf(e, now)});
    }
    rows_.reset(std::move(rows));
    Q_EMIT listChanged();
}

QString HomeHistoryModel::metaOf(const HistoryEntry& entry, const QDateTime& now) const
{
    return HomeHistoryPolicy::metaLine(entry.originalWordCount(), entry.timestamp.toDateTime(), now, s_.locale);
}

void HomeHistoryModel::refreshAges()
{
    const QDateTime now = s_.scheduler.clock().wallNow();
    rows_.updateMeta([this, now](const HistoryEntry& e) { return metaOf(e, now); });
}

void HomeHistoryModel::scheduleAgeRefresh()
{
    QPointer<HomeHistoryModel> self(this);
    // Each run schedules the next one, so a single refresh is pending at a time, and the chain
    // ends when the model is gone.
    s_.scheduler.schedule(kAgeRefreshInterval, [self] {
        if (!self)
            return;
        self->refreshAges();
        self->scheduleAgeRefresh();
    });
}

std::optional<QUuid> HomeHistoryModel::copiedId() const
{
    return copy_.copiedId();
}

void HomeHistoryModel::setStatus(const QString& text)
{
    if (text == statusText_)
        return;
    statusText_ = text;
    Q_EMIT statusTextChanged();
}

void HomeHistoryModel::putOnClipboard(const HistoryEntry& e, const QString& text, const QString& confirmation)
{
    // The confirmation only when the clipboard holds the text now.
    if (!copy_.copy(e.id, text, QStringLiteral("[Home]"))) {
        setStatus(QStringLiteral("Couldn't copy to the clipboard"));
        return;
    }
    setStatus(QString());
    const QUuid id = e.id;
    // Tokens start at 1, so the 0 that value() gives for a row without one never matches. Copied
    // at 0 ms (token 1) and again at 1000 ms (token 2), a row is left alone by the first timer at
    // 1500 ms and cleared by the second at 2500 ms.
    const quint64 token = ++nextToken_;
    feedback_.insert(id, confirmation);
    feedbackTokens_.insert(id, token);
    rows_.changed({HomeHistoryRowsModel::FeedbackRole});
    QPointer<HomeHistoryModel> self(this);
    s_.scheduler.schedule(kFeedbackDuration, [self, id, token] {
        // A later copy on the same row keeps its own confirmation.
        if (self && self->feedbackTokens_.value(id) == token) {
            self->feedback_.remove(id);
            self->feedbackTokens_.remove(id);
            self->rows_.changed({HomeHistoryRowsModel::FeedbackRole});
        }
    });
}

void HomeHistoryModel::copy(const QString& id)
{
    if (const HistoryEntry* e = entry(id))
        putOnClipboard(*e, HistoryPagePolicy::normalizedForCopy(e->text), QStringLiteral("Text copied"));
}

void HomeHistoryModel::copyOriginal(const QString& id)
{
    const HistoryEntry* e = entry(id);
    if (e && e->wasProcessed())
        putOnClipboard(*e, HistoryPagePolicy::normalizedForCopy(e->originalTranscription()), QStringLiteral("Original text copied"));
}

void HomeHistoryModel::retry(const QString& id)
{
    const HistoryEntry* e = entry(id);
    // The recording's id, not the entry's; only while the recording is still saved.
    if (e && e->audioFileId && savedRecordings_.contains(*e->audioFileId))
        s_.retry(*e->audioFileId);
}

void HomeHistoryModel::remove(const QString& id)
{
    const HistoryEntry* e = entry(id);
    if (!e || (undo_ && undo_->id == e->id))
        return;
    // Copied out because e points into entries_, and commitUndo() below erases from that list,
    // after which e must not be used.
    const QUuid deleted = e->id;
    // One deletion waits for its undo at a time: an earlier one happens now.
    commitUndo();
    // Ties the timer to this one deletion. If an entry is deleted, brought back and deleted again,
    // the first timer finds a newer generation and does not cut the second undo window short.
    const quint64 generation = ++undoGeneration_;
    undo_ = Undo{deleted, QStringLiteral("Dictation deleted"), generation};
    Q_EMIT undoChanged();
    rebuild();
    QPointer<HomeHistoryModel> self(this);
    s_.scheduler.schedule(kUndoWindow, [self, generation] {
        if (self && self->undo_ && self->undo_->generation == generation)
            self->commitUndo();
    });
}

void HomeHistoryModel::undo()
{
    if (!undo_)
        return;
    // The store has not been touched yet, so forgetting the deletion is enough to bring the row
    // back. The timer still runs but finds nothing of its generation.
    undo_.reset();
    Q_EMIT undoChanged();
    rebuild();
}

void HomeHistoryModel::commitUndo()
{
    if (!undo_)
        return;
    // undo_ is emptied before the store is called: should the store publish within that call,
    // reload() counts the shorter history, and totalCount() must not take the same entry off
    // twice. No rebuild is needed here, since the row left the list in remove() and the count
    // stays the same.
    const QUuid id = undo_->id;
    undo_.reset();
    // The store publishes the shorter history; until then the entry stays out of the list.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const HistoryEntry& e) { return e.id == id; }), entries_.end());
    s_.settings.deleteHistoryEntry(id);
    Q_EMIT undoChanged();
}

}  // namespace ploxen
