/*
 * Turns recording notifications, the main window's status and the stored history into the words,
 * bars and rows that a home layout shows. Commands flow out as posted notifications or settings
 * changes, and the model's own state moves when the answers come back through the observers and
 * connections made in the constructor. History takes one path: reload() keeps the full list in
 * entries_, and rebuild() filters it, cuts it to the listed count and hands the rows to the list
 * model. A deletion is first only hidden through undo_, and the store hears of it in commitUndo().
 * The wave and the shake are chains of single timers, each tick scheduling the next.
 */
#include "ui/home/earlier/EarlierHomeModel.h"

#include "platform/Clipboard.h"
#include "platform/KeyCaptions.h"
#include "platform/Log.h"
#include "records/AppNotifications.h"
#include "records/LifetimeMetrics.h"
#include "settings/SettingsStore.h"
#include "ui/history/HistoryPagePolicy.h"
#include "ui/window/MainWindowController.h"

#include <QRandomGenerator>

#include <algorithm>

namespace ploxen {

namespace P = EarlierHomePolicy;

// --- Rows ----------------------------------------------------------------------------------------

int EarlierHomeRowsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a row has no children, so a valid parent must answer 0.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant EarlierHomeRowsModel::data(const QModelIndex& index, int role) const
{
    // An index kept from before a reset can point past a list that has since become shorter.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_.at(index.row());
    const HistoryEntry& e = row.entry;
    switch (role) {
    case EntryIdRole: return e.id.toString(QUuid::WithoutBraces);
    case TextRole: return e.text;
    case WordCountRole: return e.wordCount;
    case OriginalWordCountRole: return e.originalWordCount();
    case SpaceWordCountRole: return P::spaceSeparatedWordCount(e.text);
    case ClockTimeRole: return P::clockTime(e.timestamp.toDateTime());
    case RelativeDateRole: return row.relativeDate;
    case LatencyMsRole: return e.latencyMs;
    // A retry needs the recording, so an entry without an audio file id does not offer one.
    case CanRetryRole: return e.audioFileId.has_value();
    default: break;
    }
    return {};
}

QHash<int, QByteArray> EarlierHomeRowsModel::roleNames() const
{
    // These names are what the page's delegates bind to: a renamed or missing one breaks the
    // binding without a compile error here.
    return {{EntryIdRole, "entryId"},
            {TextRole, "text"},
            {WordCountRole, "wordCount"},
            {OriginalWordCountRole, "originalWordCount"},
            {SpaceWordCountRole, "spaceWordCount"},
            {ClockTimeRole, "clockTime"},
            {RelativeDateRole, "relativeDate"},
            {LatencyMsRole, "latencyMs"},
            {CanRetryRole, "canRetry"}};
}

void EarlierHomeRowsModel::reset(QList<Row> rows)
{
    // The swap must stay between the begin and end calls, so that views drop their old indexes
    // before they read the new rows.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// --- Model ---------------------------------------------------------------------------------------

EarlierHomeModel::EarlierHomeModel(Layout layout, Services services, QObject* parent)
    : QObject(parent)
    , layout_(layout)
    , s_(std::move(services))
    , rows_(this)
    , lockKeyCaption_(KeyCaptions::fnKey())
{
    // bounded(0.4) yields 0 up to but not including 0.4, so the factor runs from 0.8 to just under
    // 1.2.
    if (!s_.randomFactor)
        s_.randomFactor = [] { return 0.8 + QRandomGenerator::global()->bounded(0.4); };
    // Fills bars_ to its full count; later updates only change the bars in place and never add
    // one.
    resetBars();
    if (s_.window) {
        // The model can be made while a recording is under way, so it starts from the window's
        // current state. areaState_ starts equal to windowState_, which lets onWindowStatus()
        // treat the word as shared from the beginning.
        isRecording_ = s_.window->isRecording();
        windowState_ = s_.window->appState();
        areaState_ = windowState_;
        connect(s_.window, &MainWindowController::statusChanged, this, &EarlierHomeModel::onWindowStatus);
        connect(s_.window, &MainWindowController::historyExpandedChanged, this, &EarlierHomeModel::rebuild);
        connect(s_.window, &MainWindowController::copiedIdChanged, this, &EarlierHomeModel::copiedChanged);
    }
    NotificationCenter& center = s_.notifications;
    observers_.push_back(center.addObserver(
        QString(AppNotifications::recordingStateChanged), nullptr, [this](const Notification& n) { onRecordingState(n); }, this));
    observers_.push_back(center.addObserver(
        QString(AppNotifications::audioLevelUpdated), nullptr, [this](const Notification& n) { onAudioLevel(n); }, this));
    // The other layouts take their status word from the window and need no completion notice.
    if (layout_ == Layout::dashboard) {
        observers_.push_back(center.addObserver(
            QString(AppNotifications::transcriptionCompleted), nullptr, [this](const Notification& n) { onCompletion(n); }, this));
    }
    QPointer<EarlierHomeModel> self(this);
    languageObserver_ = s_.settings.language.observe([self](const QString&) {
        // Observers hear before the value is stored: read it on the next turn.
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) Q_EMIT self->languageChanged(); }, Qt::QueuedConnection);
    });
    // Observers hear the new value before the store keeps it: the value is taken from the call.
    historyObserver_ = s_.settings.history.observe([self](const QList<HistoryEntry>& history) {
        if (self)
            self->reload(history);
    });
    // The observer reports changes only from here on, so the history already stored is loaded by
    // hand.
    reload(s_.settings.history());
}

// The pending deletion goes first, while the members and the history observer are still in place,
// because the store's answer may come straight back into reload().
EarlierHomeModel::~EarlierHomeModel()
{
    // A deletion still waiting for its undo happens now: the user asked for it.
    commitUndo();
    waveTimer_.cancel();
    shakeTimer_.cancel();
    s_.settings.language.removeObserver(languageObserver_);
    s_.settings.history.removeObserver(historyObserver_);
}

void EarlierHomeModel::setDashboard(QObject* dashboard)
{
    // Reparenting hands over ownership: the dashboard is deleted together with this model.
    dashboard_ = dashboard;
    if (dashboard_)
        dashboard_->setParent(this);
}

// --- Recording -----------------------------------------------------------------------------------

QString EarlierHomeModel::appState() const
{
    // The dashboard body has its own word; the others read the window directly, or say "idle" when
    // there is none.
    if (layout_ == Layout::dashboard)
        return areaState_;
    return s_.window ? s_.window->appState() : QStringLiteral("idle");
}

QVariantMap EarlierHomeModel::areaLook() const
{
    // Only a hint that contains "press fn " changes: with the caption "F8" that part reads "press
    // F8 ".
    const P::AreaLook look = P::areaLook(areaState_, isLocked_);
    return {{QStringLiteral("label"), look.label},           {QStringLiteral("color"), look.color},
            {QStringLiteral("fill"), look.fill},             {QStringLiteral("fillOpacity"), look.fillOpacity},
            {QStringLiteral("centreWord"), look.centreWord},
            // The lock key is the one set up here, not fn.
            {QStringLiteral("hint"), QString(look.hint).replace(QStringLiteral("press fn "), QStringLiteral("press %1 ").arg(lockKeyCaption_))}};
}

QVariantList EarlierHomeModel::waveformHeights() const
{
    QVariantList out;
    for (double bar : bars_)
        out.append(bar);
    return out;
}

void EarlierHomeModel::resetBars()
{
    bars_ = QList<double>(P::kBarCount, P::kRestingBar);
    Q_EMIT barsChanged();
}

void EarlierHomeModel::onWindowStatus()
{
    if (!s_.window)
        return;
    // The old word is kept to tell whether the body still shared it. With both at "success", a
    // window change to "idle" takes areaState_ along; with areaState_ at "processing" and the
    // window going from "recording" to "idle", areaState_ stays.
    const QString previous = windowState_;
    windowState_ = s_.window->appState();
    // The dashboard body follows the recording by its own notifications: it needs to know that a
    // recording ran when the stop arrives.
    if (layout_ != Layout::dashboard)
        isRecording_ = s_.window->isRecording();
    // The window's return to idle also ends the word the dashboard body shared with it, except a
    // failure: the body shows that until it is tapped.
    if (layout_ == Layout::dashboard && windowState_ == QLatin1String("idle") && areaState_ == previous
        && areaState_ != QLatin1String("error"))
        areaState_ = windowState_;
    Q_EMIT recorderChanged();
}

void EarlierHomeModel::setAreaState(const QString& state)
{
    // Signals even when the word is unchanged, because the recording flag, the lock and the error
    // message share this signal. Callers therefore set those before calling.
    areaState_ = state;
    Q_EMIT recorderChanged();
}

void EarlierHomeModel::onRecordingState(const Notification& n)
{
    // No user info changes nothing; a missing or mistyped flag counts as false.
    if (n.userInfo.isEmpty())
        return;
    // Read before the flag is overwritten: it separates a real stop from a repeated "not
    // recording", which must not show "processing".
    const bool wasRecording = isRecording_;
    isRecording_ = AppNotifications::boolValue(n.userInfo, AppNotifications::Key::isRecording).value_or(false);
    isLocked_ = AppNotifications::boolValue(n.userInfo, AppNotifications::Key::isLocked).value_or(false);
    if (layout_ != Layout::dashboard) {
        // The bars rest until the first level of a recording arrives.
        if (!isRecording_)
            resetBars();
        Q_EMIT recorderChanged();
        return;
    }
    const bool cancelled = AppNotifications::boolValue(n.userInfo, AppNotifications::Key::cancelled).value_or(false);
    if (isRecording_) {
        errorMessage_.clear();
        // A further notice during the same recording, such as a lock change, comes through here
        // too; startWave() cancels the waiting tick, so there is still one chain.
        startWave();
        setAreaState(QStringLiteral("recording"));
    } else if (cancelled) {
        // Tested before wasRecording, so a cancelled recording goes to "idle" and does not pass
        // through "processing".
        stopWave();
        resetBars();
        setAreaState(QStringLiteral("idle"));
    } else if (wasRecording) {
        // A normal stop keeps the last bars.
        stopWave();
        setAreaState(QStringLiteral("processing"));
    } else {
        // The word stays, but the lock flag may have changed.
        Q_EMIT recorderChanged();
    }
}

void EarlierHomeModel::onAudioLevel(const Notification& n)
{
    const std::optional<float> level = AppNotifications::audioLevel(n.userInfo);
    if (!level)
        return;
    if (layout_ == Layout::dashboard) {
        // The bars move at the next tick.
        audioLevel_ = *level;
        return;
    }
    if (!isRecording_)
        return;
    // Every bar is computed afresh from the common level, so the random factors do not build up. A
    // common height of 20 with factors 0.8 and 1.1 gives bars of 16 and 22.
    const float common = P::barLevel(*level);
    for (double& bar : bars_)
        bar = double(common) * s_.randomFactor();
    Q_EMIT barsChanged();
}

void EarlierHomeModel::onCompletion(const Notification& n)
{
    if (n.userInfo.isEmpty())
        return;
    // Checked before success, so a reset wins if a notice carries both.
    if (AppNotifications::boolValue(n.userInfo, AppNotifications::Key::reset).value_or(false)) {
        resetBars();
        setAreaState(QStringLiteral("idle"));
        return;
    }
    // A missing flag is kept apart from false here: without it the notice is ignored and not shown
    // as a failure.
    const std::optional<bool> success = AppNotifications::boolValue(n.userInfo, AppNotifications::Key::success);
    if (!success)
        return;
    if (*success) {
        setAreaState(QStringLiteral("success"));
        return;
    }
    // A failure without a reason (or with an empty one) still says what happened.
    errorMessage_ = AppNotifications::stringValue(n.userInfo, AppNotifications::Key::error).value_or(QString());
    if (errorMessage_.trimmed().isEmpty())
        errorMessage_ = QStringLiteral("Transcription failed");
    // Comes after errorMessage_ is final, since its signal is also what makes the page read the
    // message again.
    setAreaState(QStringLiteral("error"));
    startShake();
}

void EarlierHomeModel::startWave()
{
    // Cancelling first keeps a single chain of ticks; two chains would redraw the bars twice as
    // often.
    waveTimer_.cancel();
    QPointer<EarlierHomeModel> self(this);
    waveTimer_ = s_.scheduler.schedule(kWaveTick, [self] {
        if (self)
            self->waveTick();
    });
}

void EarlierHomeModel::stopWave()
{
    // The bars keep their last heights; a caller that wants them at rest also calls resetBars().
    waveTimer_.cancel();
    waveTimer_ = {};
}

void EarlierHomeModel::waveTick()
{
    // The ripple depends on the wall clock in seconds (1500 ms becomes 1.5) and not on a tick
    // count, so a late tick does not slow it down.
    const double seconds = double(s_.scheduler.clock().wallNow().toMSecsSinceEpoch()) / 1000.0;
    for (int i = 0; i < bars_.size(); ++i)
        bars_[i] = P::rippleHeight(seconds, audioLevel_, i);
    Q_EMIT barsChanged();
    // Re-arms without checking the recording flag: only stopWave() or the destructor ends the
    // chain, and a direct call to waveTick() starts it.
    startWave();
}

void EarlierHomeModel::startShake()
{
    // A second failure during a shake starts the movement over from 0 and does not run beside the
    // first.
    shakeTimer_.cancel();
    shakeProgress_ = 0;
    QPointer<EarlierHomeModel> self(this);
    shakeTimer_ = s_.scheduler.schedule(kWaveTick, [self] {
        if (self)
            self->shakeTick();
    });
}

void EarlierHomeModel::shakeTick()
{
    // Progress grows by a fixed step per tick, so unlike the wave the shake takes longer when
    // ticks are late.
    shakeProgress_ += P::kShakeStep;
    shakeOffset_ = P::shakeOffset(shakeProgress_);
    if (shakeProgress_ > P::kShakeEnd) {
        // The last computed offset need not be 0, so it is set here to leave the area in its
        // proper place.
        shakeOffset_ = 0;
        shakeTimer_ = {};
        Q_EMIT shakeChanged();
        return;
    }
    Q_EMIT shakeChanged();
    QPointer<EarlierHomeModel> self(this);
    shakeTimer_ = s_.scheduler.schedule(kWaveTick, [self] {
        if (self)
            self->shakeTick();
    });
}

void EarlierHomeModel::toggleRecording()
{
    // Only asks: isRecording_ and the status word change when the resulting notification or window
    // status arrives.
    s_.notifications.post(QString(AppNotifications::toggleRecording));
}

void EarlierHomeModel::cancelRecording()
{
    s_.notifications.post(QString(AppNotifications::cancelRecording));
}

void EarlierHomeModel::tapRecordArea()
{
    switch (P::areaTap(areaState_, isRecording_, isLocked_)) {
    case P::AreaTap::cancel: cancelRecording(); return;
    case P::AreaTap::stopLocked: s_.notifications.post(QString(AppNotifications::stopLockedRecording)); return;
    case P::AreaTap::backToIdle:
        // Dismissing the word is local to this model: no notification is posted. The message is
        // cleared first because setAreaState() signals for both.
        errorMessage_.clear();
        setAreaState(QStringLiteral("idle"));
        return;
    case P::AreaTap::toggle: toggleRecording(); return;
    }
}

// --- Quick settings ------------------------------------------------------------------------------

QString EarlierHomeModel::language() const
{
    return s_.settings.language();
}

QString EarlierHomeModel::languageName() const
{
    return layout_ == Layout::compact ? P::compactLanguageName(language()) : P::classicLanguageName(language());
}

QVariantList EarlierHomeModel::languageChoices() const
{
    QVariantList out;
    for (const QString& code : P::languageCodes()) {
        const QString name = layout_ == Layout::compact ? P::compactLanguageName(code) : P::classicLanguageName(code);
        out.append(QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}});
    }
    return out;
}

void EarlierHomeModel::chooseLanguage(const QString& code)
{
    // A code outside the menu is ignored. languageChanged is not emitted here; it follows from the
    // settings observer on a later turn.
    if (P::languageCodes().contains(code))
        s_.settings.language = code;
}

// --- History -------------------------------------------------------------------------------------

void EarlierHomeModel::reload(const QList<HistoryEntry>& history)
{
    // Holds the full history, including an entry waiting for its undo; visibleEntries() leaves
    // that one out.
    entries_ = history;
    rebuild();
}

QList<HistoryEntry> EarlierHomeModel::visibleEntries() const
{
    QList<HistoryEntry> out;
    for (const HistoryEntry& e : entries_) {
        if (!undo_ || e.id != *undo_)
            out.append(e);
    }
    return out;
}

void EarlierHomeModel::rebuild()
{
    const QList<HistoryEntry> shown = visibleEntries();
    // The count must not exceed shown.size(), as the loop below indexes shown with it.
    const int listed = P::listedCount(layout_, int(shown.size()), expanded());
    // Read once so that all rows are dated against the same moment. The relative dates are stored
    // as text and stay as they are until the next rebuild.
    const QDateTime now = s_.scheduler.clock().wallNow();
    QList<EarlierHomeRowsModel::Row> rows;
    for (int i = 0; i < listed; ++i)
        rows.append({shown.at(i), P::relativeDate(shown.at(i).timestamp.toDateTime(), now, s_.locale)});
    rows_.reset(std::move(rows));
    Q_EMIT listChanged();
}

QString EarlierHomeModel::lifetimeWords() const
{
    const std::optional<SyncedUsage> synced = s_.syncedUsage();
    // Without synced usage both synced figures count as 0.
    const qint64 words = LifetimeMetrics::effectiveLifetimeDictatedWordCount(
        s_.settings.totalWords(), synced ? synced->totalWords : 0, synced ? synced->cloudWords : 0);
    return s_.locale.toString(words);
}

bool EarlierHomeModel::expanded() const
{
    return s_.window ? s_.window->historyExpanded() : localExpanded_;
}

void EarlierHomeModel::setExpanded(bool expanded)
{
    // With a window the flag is shared, and its historyExpandedChanged signal triggers the
    // rebuild; without one, this method has to rebuild by itself.
    if (s_.window) {
        s_.window->setHistoryExpanded(expanded);
        return;
    }
    if (localExpanded_ == expanded)
        return;
    localExpanded_ = expanded;
    rebuild();
}

// The pointer leads into entries_ and is good only until that list changes. Callers copy the id
// before anything that may reload or erase.
const HistoryEntry* EarlierHomeModel::entry(const QString& id) const
{
    const QUuid uuid(id);
    for (const HistoryEntry& e : entries_) {
        if (e.id == uuid)
            return &e;
    }
    return nullptr;
}

std::optional<QUuid> EarlierHomeModel::copiedUuid() const
{
    return s_.window ? s_.window->copiedId() : localCopied_;
}

QString EarlierHomeModel::copiedId() const
{
    const std::optional<QUuid> id = copiedUuid();
    return id ? id->toString(QUuid::WithoutBraces) : QString();
}

void EarlierHomeModel::setCopied(const std::optional<QUuid>& id)
{
    // The window's copiedIdChanged is forwarded as copiedChanged, so only the local mark has to
    // signal here.
    if (s_.window) {
        s_.window->setCopiedId(id);
        return;
    }
    if (localCopied_ == id)
        return;
    localCopied_ = id;
    Q_EMIT copiedChanged();
}

void EarlierHomeModel::setStatus(const QString& text)
{
    if (text == statusText_)
        return;
    statusText_ = text;
    Q_EMIT statusTextChanged();
}

Duration EarlierHomeModel::copyConfirmation() const
{
    return layout_ == Layout::compact ? Duration(std::chrono::milliseconds(1800)) : Duration(std::chrono::milliseconds(1500));
}

void EarlierHomeModel::copy(const QString& id)
{
    const HistoryEntry* e = entry(id);
    if (!e)
        return;
    // The compact card and the dashboard body copy the text flattened to one line.
    const bool flatten = layout_ == Layout::compact || layout_ == Layout::dashboard;
    // The flattened text is also what the check below compares with; comparing with e->text would
    // report a failure whenever flattening changed something.
    const QString text = flatten ? HistoryPagePolicy::normalizedForCopy(e->text) : e->text;
    s_.clipboard.clear();
    s_.clipboard.setText(text);
    // Confirmed only once the clipboard holds the text.
    if (s_.clipboard.text().value_or(QString()) != text) {
        LogLine(QStringLiteral("[Home]"), QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("The clipboard did not take the copy"));
        setStatus(QStringLiteral("Couldn't copy to the clipboard"));
        return;
    }
    // Removes the message of an earlier failed copy.
    setStatus(QString());
    // The timer needs its own copy of the id, since the entry may be gone from entries_ by then.
    const QUuid copied = e->id;
    setCopied(copied);
    // The classic rows clear the mark whatever it holds then; the others only their own.
    const bool clearsAnyMark = layout_ == Layout::classic;
    // Both are guarded separately because the window's mark must be cleared even if this model has
    // been replaced by another layout's. In the compact layout, with A copied at 0 s and B at 1 s,
    // A's timer at 1.8 s finds B's mark and leaves it, and B's clears it at 2.8 s.
    QPointer<EarlierHomeModel> self(this);
    QPointer<MainWindowController> window(s_.window);
    s_.scheduler.schedule(copyConfirmation(), [self, window, copied, clearsAnyMark] {
        if (window) {
            if (clearsAnyMark || window->copiedId() == copied)
                window->setCopiedId(std::nullopt);
        } else if (self && (clearsAnyMark || self->localCopied_ == copied)) {
            self->setCopied(std::nullopt);
        }
    });
}

void EarlierHomeModel::retry(const QString& id)
{
    const HistoryEntry* e = entry(id);
    // The recording's id, not the entry's.
    if (e && e->audioFileId && s_.retry)
        s_.retry(*e->audioFileId);
}

void EarlierHomeModel::remove(const QString& id)
{
    const HistoryEntry* e = entry(id);
    // Removing the entry that already waits does nothing, so it does not prolong the undo time.
    if (!e || (undo_ && *undo_ == e->id))
        return;
    // Copied before commitUndo(), which erases from entries_ and can leave e dangling.
    const QUuid deleted = e->id;
    // One deletion waits for its undo at a time: an earlier one happens now.
    commitUndo();
    // Earlier timers are not cancelled, so the number tells them apart. Remove A at 0 s (1) and B
    // at 4 s (2): A is committed at 4 s, its timer at 6 s sees 1 against 2 and does nothing, and B
    // is committed at 10 s.
    const quint64 generation = ++undoGeneration_;
    undo_ = deleted;
    Q_EMIT undoChanged();
    rebuild();
    QPointer<EarlierHomeModel> self(this);
    s_.scheduler.schedule(kUndoWindow, [self, generation] {
        if (self && self->undo_ && self->undoGeneration_ == generation)
            self->commitUndo();
    });
}

void EarlierHomeModel::undo()
{
    if (!undo_)
        return;
    // The store was never told and entries_ still holds the entry, so clearing undo_ and
    // rebuilding is enough to bring it back in its old position.
    undo_.reset();
    Q_EMIT undoChanged();
    rebuild();
}

void EarlierHomeModel::commitUndo()
{
    if (!undo_)
        return;
    const QUuid id = *undo_;
    // Cleared before the store is called: its observers may run reload() during the call, and a
    // nested commitUndo() must find nothing left to do.
    undo_.reset();
    // The store publishes the shorter history; until then the entry stays out of the list.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const HistoryEntry& e) { return e.id == id; }), entries_.end());
    // No rebuild is needed for this entry, as remove() already took it out of the rows.
    s_.settings.deleteHistoryEntry(id);
    Q_EMIT undoChanged();
}

void EarlierHomeModel::clearHistory()
{
    // Dropped without a commit, since clearing the history covers that entry too; its timer later
    // finds undo_ empty. The rows follow through the history observer.
    undo_.reset();
    s_.settings.clearHistory();
    Q_EMIT undoChanged();
}

}  // namespace ploxen
