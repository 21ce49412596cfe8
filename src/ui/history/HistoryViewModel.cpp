/*
 * Keeps the history page's state and carries out its actions. A changed history list is copied,
 * indexed for search, sorted and then filtered into the row model, while meetings bypass that
 * model and are built as a list on request. Changes of tab, search or hidden entries only repeat
 * the filtering. A deletion first hides the item and reaches the settings store when its undo
 * window ends, another deletion starts, or the page is destroyed. Delayed callbacks hold guarded
 * pointers and compare generation numbers, so an outdated timer changes nothing.
 */
#include "ui/history/HistoryViewModel.h"

#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "records/AppNotifications.h"
#include "records/RecordSupport.h"
#include "settings/SettingsStore.h"
#include "ui/window/MainWindowController.h"
#include "ui/window/PageDrafts.h"

#include <algorithm>
#include <numeric>

namespace ploxen {

namespace {

LogLine historyLog(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[History]"), QString::fromUtf8(emoji), level);
}

// QUuid::fromString answers unreadable text with the null id, which becomes "no id" here, so
// callers have one case to check.
std::optional<QUuid> idFrom(const QString& text)
{
    const QUuid id = QUuid::fromString(text);
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

using records::idText;

QDateTime localTime(const Date& date)
{
    return date.toDateTime().toLocalTime();
}

}  // namespace

// --- Rows ------------------------------------------------------------------------------------

int HistoryRowsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(s_.order.size());
}

// A row number is looked up in `order`, which gives the entry's position in the stored list. The
// pointer is good only until that list is replaced.
const HistoryEntry* HistoryRowsModel::entryAt(int row) const
{
    if (!s_.entries || row < 0 || row >= int(s_.order.size()))
        return nullptr;
    return &s_.entries->at(s_.order[size_t(row)]);
}

QVariant HistoryRowsModel::data(const QModelIndex& index, int role) const
{
    const HistoryEntry* e = entryAt(index.row());
    if (!e)
        return {};
    const int row = index.row();
    // Group titles are kept by stored position, like the entries, so a row has to go through
    // `order` here as well.
    const auto groupOf = [&](int r) { return s_.groups[size_t(s_.order[size_t(r)])]; };
    // True only if the entry names a recording and that recording is among the saved ones.
    const bool saved = e->audioFileId && s_.savedRecordings && s_.savedRecordings->contains(*e->audioFileId);
    switch (role) {
    case IdRole:
        return idText(e->id);
    case TextRole:
        return e->text;
    case OriginalRole:
        return e->wasProcessed() ? QStringLiteral("Original: ") + e->originalTranscription() : QString();
    case TraceRole:
        return HistoryPagePolicy::traceLine(*e);
    case DeliveryRole:
        return HistoryPagePolicy::deliveryLine(*e);
    case TimeRole:
        return s_.locale.toString(localTime(e->timestamp).time(), QStringLiteral("h:mm AP"));
    case GroupRole:
        return groupOf(row);
    case FirstInGroupRole:
        // Neighbours are compared by title. For "Today", "Today", "Yesterday", row 0 is first, row
        // 1 is last, and row 2 is both.
        return row == 0 || groupOf(row - 1) != groupOf(row);
    case LastInGroupRole:
        // The end is tested first, because groupOf has no bounds check of its own.
        return row + 1 == rowCount() || groupOf(row + 1) != groupOf(row);
    case NoteRole:
        return HistoryPagePolicy::isNote(*e);
    case FailureRole:
        return e->isFailurePlaceholder();
    case RetryOfferedRole:
        // Not limited to failures: any entry whose recording is still saved offers a retry.
        return saved;
    case RecoveryMissingRole:
        return e->isFailurePlaceholder() && !saved;
    case CanCopyOriginalRole:
        return e->wasProcessed();
    case CanCopyTraceRole:
        return e->processingRecord.has_value();
    case CopiedRole:
        return s_.copied == e->id;
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryRowsModel::roleNames() const
{
    return {{IdRole, "entryId"},
            {TextRole, "text"},
            {OriginalRole, "original"},
            {TraceRole, "trace"},
            {DeliveryRole, "delivery"},
            {TimeRole, "time"},
            {GroupRole, "group"},
            {FirstInGroupRole, "firstInGroup"},
            {LastInGroupRole, "lastInGroup"},
            {NoteRole, "isNote"},
            {FailureRole, "isFailure"},
            {RetryOfferedRole, "retryOffered"},
            {RecoveryMissingRole, "recoveryMissing"},
            {CanCopyOriginalRole, "canCopyOriginal"},
            {CanCopyTraceRole, "canCopyTrace"},
            {CopiedRole, "copied"}};
}

void HistoryRowsModel::reset(Source source)
{
    // The source may change the row count, so it is swapped between the two calls, as Qt requires
    // of a model reset.
    beginResetModel();
    s_ = std::move(source);
    endResetModel();
}

// Announces a change of one role instead of a reset, so a view can keep its rows and scroll
// position. The whole range is named because both the old and the new marked row need redrawing.
void HistoryRowsModel::setCopied(const std::optional<QUuid>& copied)
{
    if (copied == s_.copied)
        return;
    s_.copied = copied;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {CopiedRole});
}

// The model reads the set of saved recordings through a pointer, so new contents need only a
// signal here.
void HistoryRowsModel::refreshRetry()
{
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {RetryOfferedRole, RecoveryMissingRole});
}

// --- Page ------------------------------------------------------------------------------------

HistoryViewModel::HistoryViewModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
    , rows_(this)
    , copy_(s_.clipboard, s_.scheduler, s_.window, kCopiedBadgeDuration, [self = QPointer<HistoryViewModel>(this)] {
        // Used for the mark kept without a window. The pointer is guarded because the timer that
        // removes the mark may fire after this object is gone.
        if (self)
            self->rows_.setCopied(self->copiedId());
    })
{
    SettingsStore& settings = s_.settings;
    QPointer<HistoryViewModel> self(this);
    // Observers hear the new value before the store keeps it: the value is taken from the call.
    historyObserver_ = settings.history.observe([self](const QList<HistoryEntry>& history) {
        if (self)
            self->reindex(history);
    });
    // Meetings are not in the row model, so replacing the list and emitting listChanged is enough
    // for them.
    meetingsObserver_ = settings.meetingSessions.observe([self](const QList<MeetingSession>& sessions) {
        if (!self)
            return;
        self->meetings_ = sessions;
        Q_EMIT self->listChanged();
    });
    // retention() reads the store, which does not yet hold the new value while observers run. The
    // signal is therefore queued, and a listener that reads back gets the new choice.
    retentionObserver_ = settings.historyRetention.observe([self](const HistoryRetention&) {
        if (self)
            QMetaObject::invokeMethod(self, [self] { if (self) Q_EMIT self->retentionChanged(); }, Qt::QueuedConnection);
    });
    // With a window the mark belongs to the window, and a copy made on another page also arrives
    // through this signal.
    if (s_.window)
        copiedConnection_ = connect(s_.window, &MainWindowController::copiedIdChanged, this, [this] { rows_.setCopied(copiedId()); });
    // The meetings tab's content is made again from the list at each change.
    connect(this, &HistoryViewModel::listChanged, this, [this] {
        if (tab_ != HistoryTab::meetings)
            return;
        const qsizetype shown = std::count_if(meetings_.cbegin(), meetings_.cend(),
                                              [this](const MeetingSession& session) { return !hiddenMeetings_.contains(session.id); });
        LogLine(QStringLiteral("[DEBUG]"), QStringLiteral("🔍"))
            .text(shown > 0 ? QStringLiteral("FullHistoryView - Rendering %1 meeting sessions").arg(shown)
                            : QStringLiteral("FullHistoryView - No meeting sessions to render"));
    });
    // Filled before reindex, which ends in listChanged; the handler above counts these meetings.
    meetings_ = settings.meetingSessions();
    reindex(settings.history());
    loadSavedRecordings();
}

// The settings store must outlive this object, which may still delete from it here and then takes
// its observers off it.
HistoryViewModel::~HistoryViewModel()
{
    // A deletion still waiting for its undo happens now: the user asked for it.
    commitUndo();
    s_.settings.history.removeObserver(historyObserver_);
    s_.settings.meetingSessions.removeObserver(meetingsObserver_);
    s_.settings.historyRetention.removeObserver(retentionObserver_);
}

void HistoryViewModel::loadSavedRecordings()
{
    // The loader is optional. Without one the set is not filled from here, and no retry is offered
    // for a recording missing from it.
    if (!s_.loadSavedRecordings)
        return;
    QPointer<HistoryViewModel> self(this);
    s_.loadSavedRecordings([self](QSet<QUuid> ids) {
        // The answer may come after the page has closed.
        if (!self)
            return;
        self->savedRecordings_ = std::move(ids);
        self->rows_.refreshRetry();
    });
}

// Rebuilds all that is derived from the history. indexed_ and dayTitles_ run parallel to entries_,
// so one position serves all three, and displayOrder_ holds such positions in the order shown.
void HistoryViewModel::reindex(const QList<HistoryEntry>& history)
{
    entries_ = history;
    // Read once per pass, so that all titles are measured against the same day.
    const QDate today = s_.scheduler.clock().wallNow().toLocalTime().date();
    indexed_.clear();
    indexed_.reserve(size_t(entries_.size()));
    dayTitles_.clear();
    dayTitles_.reserve(size_t(entries_.size()));
    for (const HistoryEntry& e : entries_) {
        const QDate day = localTime(e.timestamp).date();
        // Search forms are prepared here, so typing in the search field compares ready strings
        // instead of normalizing the whole history at each key.
        indexed_.push_back({HistoryPagePolicy::searchForm(e.text),
                            e.rawText ? std::optional<QString>(HistoryPagePolicy::searchForm(*e.rawText)) : std::nullopt, day,
                            HistoryPagePolicy::tabOf(e)});
        dayTitles_.push_back(HistoryPagePolicy::dayTitle(day, today, s_.locale));
    }
    // Day groups newest first, entries in a day newest first; equal times keep the stored order.
    displayOrder_.resize(size_t(entries_.size()));
    // Starts as 0, 1, 2 and so on, then is sorted. Entries stored as Monday 9:00, Tuesday 8:00,
    // Monday 10:00 of one week end as 1, 2, 0.
    std::iota(displayOrder_.begin(), displayOrder_.end(), 0);
    std::stable_sort(displayOrder_.begin(), displayOrder_.end(), [&](int a, int b) {
        if (indexed_[size_t(a)].day != indexed_[size_t(b)].day)
            return indexed_[size_t(a)].day > indexed_[size_t(b)].day;
        return entries_[a].timestamp > entries_[b].timestamp;
    });
    // Recordings come and go with the history (a retry, a deletion).
    loadSavedRecordings();
    refilter();
}

// Hands the row model a new selection. The model gets pointers to entries_ and savedRecordings_
// but its own copy of the positions, so this has to run whenever entries_ is replaced.
void HistoryViewModel::refilter()
{
    HistoryRowsModel::Source source;
    source.entries = &entries_;
    source.groups = dayTitles_;
    source.savedRecordings = &savedRecordings_;
    source.copied = copiedId();
    source.locale = s_.locale;
    // On the meetings tab the order stays empty and the row model has no rows.
    if (tab_ != HistoryTab::meetings) {
        const QString search = HistoryPagePolicy::searchForm(searchText_);
        source.order.reserve(displayOrder_.size());
        // Walking displayOrder_ keeps the sorted order, so the filtered rows need no sorting.
        for (const int i : displayOrder_) {
            const Indexed& x = indexed_[size_t(i)];
            // Hidden entries are still in the store while their undo is open, so they are left out
            // here.
            if (x.tab == tab_ && !hiddenEntries_.contains(entries_[i].id) && HistoryPagePolicy::matches(x.text, x.raw, search))
                source.order.push_back(i);
        }
    }
    rows_.reset(std::move(source));
    Q_EMIT listChanged();
}

namespace {
const QString kHistorySearchDraft = QStringLiteral("history.search");
}  // namespace

// A search already typed wins over the stored draft. The drafts object is kept by pointer and is
// written to at later changes of the search, so it must stay alive that long.
void HistoryViewModel::keepDrafts(PageDrafts& drafts)
{
    drafts_ = &drafts;
    if (searchText_.isEmpty())
        setSearchText(drafts.text(kHistorySearchDraft));
}

void HistoryViewModel::setSearchText(const QString& text)
{
    // Stops a text field bound both ways from setting off the same change again.
    if (text == searchText_)
        return;
    searchText_ = text;
    if (drafts_)
        drafts_->keep(this, kHistorySearchDraft, text);
    Q_EMIT searchTextChanged();
    refilter();
}

void HistoryViewModel::setSelectedTab(const QString& title)
{
    const auto tab = HistoryPagePolicy::tabFromTitle(title);
    // An unknown title is ignored, and choosing the current tab again does not reset the rows.
    if (!tab || *tab == tab_)
        return;
    tab_ = *tab;
    Q_EMIT selectedTabChanged();
    refilter();
}

bool HistoryViewModel::showsEmptyState() const
{
    // The row model is empty on this tab whatever the meetings are, so the visible meetings
    // decide.
    if (tab_ == HistoryTab::meetings)
        return meetings().isEmpty();
    return rows_.rowCount() == 0;
}

QString HistoryViewModel::emptyTitle() const
{
    return searchText_.isEmpty() ? QStringLiteral("No history yet") : QStringLiteral("No results found");
}

QString HistoryViewModel::emptySubtitle() const
{
    return searchText_.isEmpty() ? QStringLiteral("Your transcriptions will appear here") : QStringLiteral("Try a different search term");
}

// Builds the cards anew at each call from the cached sessions, in stored order and without the
// hidden ones. The map keys are the names the view reads.
QVariantList HistoryViewModel::meetings() const
{
    QVariantList out;
    for (const MeetingSession& session : meetings_) {
        if (hiddenMeetings_.contains(session.id))
            continue;
        const HistoryPagePolicy::MeetingCard card = HistoryPagePolicy::meetingCard(session);
        const QDateTime when = localTime(session.timestamp);
        out.append(QVariantMap{{QStringLiteral("id"), idText(session.id)},
                               {QStringLiteral("title"), card.title},
                               {QStringLiteral("date"), s_.locale.toString(when.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
                                                            + s_.locale.toString(when.time(), QLocale::ShortFormat)},
                               {QStringLiteral("duration"), HistoryPagePolicy::durationText(session.duration)},
                               {QStringLiteral("overview"), card.overview},
                               {QStringLiteral("transcriptPreview"), card.transcriptPreview},
                               {QStringLiteral("keyPoints"), card.keyPoints},
                               {QStringLiteral("keyPointDetails"), card.keyPointDetails}});
    }
    return out;
}

QString HistoryViewModel::retention() const
{
    return toString(s_.settings.historyRetention());
}

QStringList HistoryViewModel::retentionOptions() const
{
    QStringList out;
    for (const HistoryRetention r : kAllHistoryRetentions)
        out << toString(r);
    return out;
}

std::optional<QUuid> HistoryViewModel::copiedId() const
{
    return copy_.copiedId();
}

void HistoryViewModel::putOnClipboard(const QUuid& id, const QString& text)
{
    // The badge only when the clipboard holds the text now.
    if (!copy_.copy(id, text, QStringLiteral("[History]")))
        showStatus(QStringLiteral("Couldn't copy to the clipboard"));
}

void HistoryViewModel::copy(const QString& id)
{
    // The row may have left the list since the view drew it; an id that finds no entry does
    // nothing.
    if (const HistoryEntry* e = entry(id))
        putOnClipboard(e->id, HistoryPagePolicy::normalizedForCopy(e->text));
}

void HistoryViewModel::copyOriginal(const QString& id)
{
    if (const HistoryEntry* e = entry(id))
        putOnClipboard(e->id, HistoryPagePolicy::normalizedForCopy(e->originalTranscription()));
}

void HistoryViewModel::copyTrace(const QString& id)
{
    const HistoryEntry* e = entry(id);
    if (!e || !e->processingRecord)
        return;
    // The report skips normalizedForCopy, so its line breaks and spacing are kept.
    putOnClipboard(e->id, e->processingRecord->traceReport(e->originalTranscription(), e->text));
}

// Applies the same condition as RetryOfferedRole again, since the recording may have gone after
// the row was drawn.
void HistoryViewModel::retry(const QString& id)
{
    const HistoryEntry* e = entry(id);
    // The recording's id, not the entry's.
    if (e && e->audioFileId && savedRecordings_.contains(*e->audioFileId))
        s_.retry(*e->audioFileId);
}

// Makes the pending deletion final. The id stays in its hidden set, so the item does not reappear
// while the store's change is on its way.
void HistoryViewModel::commitUndo()
{
    if (!undo_)
        return;
    // Copied and cleared before the store is touched: the deletion sets off observers, and
    // anything they run must find no pending undo.
    const Undo done = *undo_;
    undo_.reset();
    if (done.kind == Undo::Kind::entry)
        s_.settings.deleteHistoryEntry(done.id);
    else
        s_.settings.deleteMeetingSession(done.id);
    Q_EMIT undoChanged();
}

void HistoryViewModel::remove(const QString& id)
{
    const HistoryEntry* e = entry(id);
    if (!e)
        return;
    commitUndo();
    hiddenEntries_.insert(e->id);
    undo_ = Undo{Undo::Kind::entry, e->id, QStringLiteral("Dictation deleted"), ++undoGeneration_};
    Q_EMIT undoChanged();
    refilter();
    QPointer<HistoryViewModel> self(this);
    // The timer belongs to one deletion. If deletion 1 is followed by deletion 2, the first timer
    // finds generation 2 and leaves the second its full window.
    const quint64 generation = undoGeneration_;
    s_.scheduler.schedule(kUndoWindow, [self, generation] {
        if (self && self->undo_ && self->undo_->generation == generation)
            self->commitUndo();
    });
}

void HistoryViewModel::removeMeeting(const QString& id)
{
    const auto wanted = idFrom(id);
    if (!wanted)
        return;
    // Only one deletion can be undone at a time, so starting this one makes an earlier one final
    // at once.
    commitUndo();
    hiddenMeetings_.insert(*wanted);
    undo_ = Undo{Undo::Kind::meeting, *wanted, QStringLiteral("Meeting deleted"), ++undoGeneration_};
    Q_EMIT undoChanged();
    // Enough to refresh the meetings; the row model does not contain them and needs no new
    // filtering.
    Q_EMIT listChanged();
    QPointer<HistoryViewModel> self(this);
    const quint64 generation = undoGeneration_;
    s_.scheduler.schedule(kUndoWindow, [self, generation] {
        if (self && self->undo_ && self->undo_->generation == generation)
            self->commitUndo();
    });
}

// Nothing has been deleted from the store yet, so making the item visible again is the entire
// undo. The timer still fires later and finds no matching undo.
void HistoryViewModel::undo()
{
    if (!undo_)
        return;
    if (undo_->kind == Undo::Kind::entry)
        hiddenEntries_.remove(undo_->id);
    else
        hiddenMeetings_.remove(undo_->id);
    undo_.reset();
    Q_EMIT undoChanged();
    // Also covers a restored meeting, because refilter ends in listChanged.
    refilter();
}

// Holds a single question: a new one replaces the old text and action, and empty values close it.
void HistoryViewModel::setConfirmation(const QString& text, const QString& action, std::function<void()> onConfirm)
{
    confirmationText_ = text;
    confirmationAction_ = action;
    onConfirm_ = std::move(onConfirm);
    Q_EMIT confirmationChanged();
}

void HistoryViewModel::clearAll()
{
    if (entries_.isEmpty())
        return;
    // The count is of the full history, whatever tab or search is in view.
    setConfirmation(QStringLiteral("Delete all %1 dictations? This cannot be undone.").arg(entries_.size()), QStringLiteral("Delete All"),
                    [this] {
                        // Settles a pending deletion first, so that no undo is left on offer for
                        // an entry the clearing removes.
                        commitUndo();
                        s_.settings.clearHistory();
                        Q_EMIT announced(QStringLiteral("Deleted all dictations."));
                    });
}

void HistoryViewModel::showStatus(const QString& text)
{
    statusText_ = text;
    Q_EMIT statusTextChanged();
    QPointer<HistoryViewModel> self(this);
    // Each message gets its own number, so the timer of an earlier message cannot clear a newer
    // one.
    const quint64 generation = ++statusGeneration_;
    s_.scheduler.schedule(kUndoWindow, [self, generation] {
        if (self && self->statusGeneration_ == generation) {
            self->statusText_.clear();
            Q_EMIT self->statusTextChanged();
        }
    });
}

// "Today" and "Yesterday" are fixed when the entries are indexed; indexing again brings them up to
// date once the date has changed.
void HistoryViewModel::refresh()
{
    reindex(s_.settings.history());
}

void HistoryViewModel::exportAll()
{
    // No path means the export failed.
    const auto path = s_.exportHistory();
    showStatus(path ? QStringLiteral("Exported to ") + *path : QStringLiteral("Couldn't export the history"));
}

// A choice that would delete entries waits for confirmation; one that deletes nothing is stored at
// once.
void HistoryViewModel::chooseRetention(const QString& title)
{
    const auto chosen = historyRetentionFromString(title);
    if (!chosen)
        return;
    // How many entries the choice would remove now (the store's own cut-off).
    int removed = 0;
    if (*chosen != HistoryRetention::forever) {
        const QDateTime now = s_.scheduler.clock().wallNow().toLocalTime();
        // For a period of 30 days chosen on March 31 at 10:00, the cut-off is March 1 at 10:00
        // local time. An entry stamped exactly then is not counted.
        const Date cutOff = Date::fromDateTime(now.addDays(-HistoryRetentions::days(*chosen)));
        removed = int(std::count_if(entries_.begin(), entries_.end(), [&](const HistoryEntry& e) { return e.timestamp < cutOff; }));
    }
    const HistoryRetention value = *chosen;
    if (removed == 0) {
        s_.settings.historyRetention = value;
        return;
    }
    setConfirmation(QStringLiteral("Keeping history for %1 deletes %2 older %3 now. This cannot be undone.")
                        .arg(title.toLower())
                        .arg(removed)
                        .arg(removed == 1 ? QStringLiteral("dictation") : QStringLiteral("dictations")),
                    QStringLiteral("Delete"), [this, value] { s_.settings.historyRetention = value; });
    // The choice shown stays the current one until confirmed.
    Q_EMIT retentionChanged();
}

void HistoryViewModel::confirm()
{
    // Taken out first, because the next line overwrites onConfirm_. Running it last lets the
    // action open a question of its own without having it wiped.
    auto action = std::exchange(onConfirm_, {});
    setConfirmation({}, {}, {});
    if (action)
        action();
}

void HistoryViewModel::cancelConfirmation()
{
    setConfirmation({}, {}, {});
    // The stored value has not changed, but a control may already show the refused choice; the
    // signal makes it read the current one again.
    Q_EMIT retentionChanged();
}

void HistoryViewModel::openMeeting(const QString& id)
{
    const auto session = idFrom(id);
    if (!session)
        return;
    // The tab is asked for before the session that is to be opened in it.
    AppNotifications::post(s_.notifications, AppNotifications::showMeetingsTab);
    AppNotifications::post(s_.notifications, AppNotifications::showMeetingSession, AppNotifications::showMeetingSessionInfo(*session));
}

}  // namespace ploxen
