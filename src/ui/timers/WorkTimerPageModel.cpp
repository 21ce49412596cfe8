/*
 * Turns the engine's state and the store's session list into values the page can bind to, and
 * passes the page's actions back to them. Session data runs in a circle: an edit or deletion goes
 * to the store, whose observer calls rebuild, which sorts, groups and emits sessionsChanged. The
 * fields of the start popover and of the edited row are mirrored into PageDrafts, once keepDrafts
 * has supplied it, so that a later page can restore them. A summary runs in steps: a scheduled
 * build, a wait for the disk, then a delayed switch to the notes. Callbacks that may run after the
 * page is gone hold a QPointer and test it first.
 */
#include "ui/timers/WorkTimerPageModel.h"

#include "notes/timers/TimerDuration.h"
#include "notes/timers/WorkTimerEngine.h"
#include "platform/NotificationCenter.h"
#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "settings/WriteConfirmation.h"
#include "ui/theme/CountText.h"
#include "ui/timers/WorkTimerCategories.h"
#include "ui/timers/WorkTimerTopicSummary.h"
#include "ui/window/PageDrafts.h"
#include "ui/window/PloxenViewType.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace ploxen {

namespace {

const QString kUntitledTask = QStringLiteral("Untitled Task");

std::optional<QUuid> workTimerPageSessionId(const QString& text)
{
    // QUuid makes a null id of text it cannot parse, so empty and malformed ids both come back as
    // nullopt.
    const QUuid id(text);
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

}  // namespace

WorkTimerPageModel::WorkTimerPageModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    // The timer properties share one notify signal and read the engine when asked, so nothing is
    // copied here that could go stale.
    connect(&s_.engine, &WorkTimerEngine::stateChanged, this, &WorkTimerPageModel::timerChanged);
    connect(&s_.engine, &WorkTimerEngine::activeSnapshotChanged, this, &WorkTimerPageModel::timerChanged);
    connect(&s_.engine, &WorkTimerEngine::elapsedSecondsChanged, this, &WorkTimerPageModel::timerChanged);
    QPointer<WorkTimerPageModel> self(this);
    sessionsObserver_ = s_.settings.workTimerSessions.observe([self](const QList<WorkTimerSession>& sessions) {
        if (self)
            self->rebuild(sessions);
    });
    // categoryOptions reads the store on each call and notifies through sessionsChanged, so the
    // signal alone refreshes it and no rebuild is needed.
    categoriesObserver_ = s_.settings.customNoteCategories.observe([self](const QStringList&) {
        // Told before the store keeps the new list: read it once it has.
        if (self)
            QMetaObject::invokeMethod(self, &WorkTimerPageModel::sessionsChanged, Qt::QueuedConnection);
    });
    rebuild(s_.settings.workTimerSessions());
}

WorkTimerPageModel::~WorkTimerPageModel()
{
    // Leaving the page during the short wait after a saved summary calls off the pending showNotes
    // post.
    notesAfterSummary_.cancel();
    s_.settings.workTimerSessions.removeObserver(sessionsObserver_);
    s_.settings.customNoteCategories.removeObserver(categoriesObserver_);
}

Date WorkTimerPageModel::now() const
{
    // Wall time comes from the scheduler's clock, so engine calls, the weekly bars and the
    // summary's date all go by the same clock.
    return Date::fromDateTime(s_.scheduler.clock().wallNow());
}

void WorkTimerPageModel::rebuild(const QList<WorkTimerSession>& stored)
{
    // The order matters: weeklyRows and regroup both read ordered_, and regroup ends by emitting
    // sessionsChanged, so weekly_ has to be filled before it.
    ordered_ = WorkTimerSessionOverview::sessionOrder(stored);
    weekly_ = weeklyRows();
    regroup();
}

// A change of grouping enters here, since neither the session order nor the weekly bars depend on
// the mode. grouped_ is set first because groupRows builds its rows from it.
void WorkTimerPageModel::regroup()
{
    grouped_ = WorkTimerSessionOverview::groupedSessions(ordered_, grouping_, s_.zone);
    groups_ = groupRows();
    Q_EMIT sessionsChanged();
}

// --- The timer -----------------------------------------------------------------------------------

QString WorkTimerPageModel::timerState() const
{
    return toString(s_.engine.state());
}

QString WorkTimerPageModel::activeTaskName() const
{
    return s_.engine.activeSnapshot() ? s_.engine.activeSnapshot()->taskName : QString();
}

QString WorkTimerPageModel::elapsedText() const
{
    return TimerDuration::formatDuration(s_.engine.elapsedSeconds());
}

bool WorkTimerPageModel::startEnabled() const
{
    // A paused timer also blocks a new start; only idle allows one.
    return s_.engine.state() == WorkTimerState::idle;
}

void WorkTimerPageModel::pause()
{
    // No state is checked here: the engine decides what a pause does, and its message is announced
    // whatever the outcome. resume and stop work the same way.
    Q_EMIT announced(s_.engine.pause(now()).message);
}

void WorkTimerPageModel::resume()
{
    Q_EMIT announced(s_.engine.resume(now()).message);
}

void WorkTimerPageModel::stop()
{
    Q_EMIT announced(s_.engine.stop(now()).message);
}

void WorkTimerPageModel::confirmStartTimer(const QString& taskName, const QString& projectName, const QString& categoryName)
{
    QString task = taskName.trimmed();
    // The category is settled before the start, so a new name is already registered in the store
    // when the engine receives its spelling.
    const QString category = canonicalCategoryName(categoryName);
    if (task.isEmpty())
        task = kUntitledTask;
    // The project as typed: the engine trims it and gives an empty one the default.
    const QString outcome = s_.engine.start(task, projectName, category, now()).message;
    // With the values emptied, keepStartDraft finds nothing typed and drops the draft, so the
    // started task does not return in the next popover.
    startValues_.clear();
    startShown_ = false;
    keepStartDraft();
    Q_EMIT startChanged();
    Q_EMIT announced(outcome);
}

// --- The sessions --------------------------------------------------------------------------------

QString WorkTimerPageModel::countText() const
{
    // The namespace is spelled out because this member hides the free function of the same name.
    return ploxen::countText(sessionCount(), QStringLiteral("session"), QStringLiteral("sessions"));
}

QVariantList WorkTimerPageModel::weeklyRows() const
{
    QVariantList days;
    const auto totals = WorkTimerSessionOverview::weeklyByDay(ordered_, now().toDateTime(), s_.zone, s_.locale);
    for (const WorkTimerSessionOverview::DayTotal& day : totals) {
        days.append(QVariantMap{{QStringLiteral("label"), day.label},
                                {QStringLiteral("total"), day.total},
                                {QStringLiteral("barHeight"), WorkTimerSessionOverview::barHeight(day.total)},
                                {QStringLiteral("durationText"), WorkTimerSessionOverview::compactDuration(day.total)}});
    }
    return days;
}

QVariantList WorkTimerPageModel::groupRows() const
{
    const WorkTimerSessionOverview::DateText startText(WorkTimerSessionOverview::DateText::Style::startTime, s_.zone, s_.locale);
    QVariantList out;
    for (const WorkTimerSessionOverview::Group& group : grouped_) {
        QVariantList rows;
        // The cap limits the rows but not the count below: a group of 45 sessions gives 30 rows
        // and a count of 45.
        for (qsizetype i = 0; i < group.sessions.size() && i < kRowsPerGroup; ++i) {
            const WorkTimerSession& session = group.sessions[i];
            // One value feeds the category's text, icon and emphasis, so the three cannot disagree
            // within a row.
            const QString category = WorkTimerSessionOverview::categoryName(session);
            rows.append(QVariantMap{
                {QStringLiteral("id"), session.id.toString(QUuid::WithoutBraces)},
                {QStringLiteral("taskName"), session.taskName},
                {QStringLiteral("projectName"), WorkTimerSessionOverview::projectName(session)},
                {QStringLiteral("categoryName"), category},
                {QStringLiteral("categoryIcon"), WorkTimerCategories::categoryIcon(category)},
                {QStringLiteral("categoryEmphasised"), WorkTimerCategories::isEmphasised(category)},
                {QStringLiteral("startText"), startText(session.startedAt)},
                {QStringLiteral("durationText"), TimerDuration::formatDuration(session.elapsedSeconds)},
            });
        }
        out.append(QVariantMap{{QStringLiteral("title"), group.title},
                               {QStringLiteral("count"), static_cast<int>(group.sessions.size())},
                               {QStringLiteral("showsHeader"), grouping_ != WorkTimerGroupingMode::none},
                               {QStringLiteral("sessions"), rows}});
    }
    return out;
}

void WorkTimerPageModel::setGroupingMode(const QString& mode)
{
    const std::optional<WorkTimerGroupingMode> chosen = workTimerGroupingModeFromString(mode);
    // An unknown mode is ignored, and the current one emits nothing, so a control that writes back
    // the value it has just read causes no further round.
    if (!chosen || *chosen == grouping_)
        return;
    grouping_ = *chosen;
    regroup();
}

QVariantList WorkTimerPageModel::groupingOptions() const
{
    QVariantList options;
    for (WorkTimerGroupingMode mode : allWorkTimerGroupingModes())
        options.append(QVariantMap{{QStringLiteral("value"), toString(mode)}, {QStringLiteral("title"), title(mode)}});
    return options;
}

QVariantList WorkTimerPageModel::categoryOptions() const
{
    QVariantList options;
    for (const QString& name : WorkTimerCategories::options(s_.settings))
        options.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("icon"), WorkTimerCategories::categoryIcon(name)}});
    return options;
}

QString WorkTimerPageModel::canonicalCategoryName(const QString& typed)
{
    return WorkTimerCategories::canonicalCategoryName(s_.settings, typed);
}

QString WorkTimerPageModel::resolvedCategoryName(const QString& text) const
{
    return WorkTimerCategories::resolvedCategoryName(s_.settings, text);
}

QString WorkTimerPageModel::categoryIcon(const QString& text) const
{
    return WorkTimerCategories::categoryIcon(text);
}

QStringList WorkTimerPageModel::howToSteps() const
{
    // A view type without steps gives an empty list.
    return PloxenViewTypes::howToSteps(PloxenViewType::workTimer).value_or(QStringList());
}

// --- Rows ----------------------------------------------------------------------------------------

QString WorkTimerPageModel::editingSessionId() const
{
    return editingSessionId_ ? editingSessionId_->toString(QUuid::WithoutBraces) : QString();
}

// An unknown or malformed id returns an empty map and leaves a running edit as it was. Starting on
// another row replaces the current edit without saving it.
QVariantMap WorkTimerPageModel::startEditing(const QString& sessionId)
{
    const std::optional<QUuid> id = workTimerPageSessionId(sessionId);
    for (const WorkTimerSession& session : ordered_) {
        if (id && session.id == *id) {
            editingSessionId_ = id;
            // Project and category come through the same functions that fill the row, so the
            // fields open with the text the row shows.
            editingValues_ = {{QStringLiteral("taskName"), session.taskName},
                              {QStringLiteral("projectName"), WorkTimerSessionOverview::projectName(session)},
                              {QStringLiteral("categoryName"), WorkTimerSessionOverview::categoryName(session)}};
            keepEditDraft();
            Q_EMIT editingChanged();
            return editingValues_;
        }
    }
    return {};
}

void WorkTimerPageModel::commitEdit(const QString& sessionId, const QString& taskName, const QString& projectName,
                                    const QString& categoryName)
{
    // The category is settled first so that the session is stored with the known spelling. The
    // changed row then arrives through the session observer; this method does not touch the list
    // itself.
    const QString category = canonicalCategoryName(categoryName);
    if (const std::optional<QUuid> id = workTimerPageSessionId(sessionId))
        s_.settings.updateWorkTimerSessionMetadata(*id, taskName, projectName, category);
    clearEditingState();
}

namespace {
// keepDrafts reads under these same keys what an earlier page's keepEditDraft and keepStartDraft
// stored, so writer and reader must share them.
const QString kEditDraft = QStringLiteral("workTimer.edit");
const QString kStartDraft = QStringLiteral("workTimer.start");
}  // namespace

// Only the visibility changes. The typed values stay, and the draft is written again because it
// records whether the popover was open.
void WorkTimerPageModel::setStartPopoverShown(bool shown)
{
    if (startShown_ == shown)
        return;
    startShown_ = shown;
    keepStartDraft();
    Q_EMIT startChanged();
}

void WorkTimerPageModel::openStartPopover()
{
    setStartPopoverShown(true);
}

void WorkTimerPageModel::editStartValues(const QString& taskName, const QString& projectName, const QString& categoryName,
                                         const QString& newCategoryName)
{
    const QVariantMap values{{QStringLiteral("taskName"), taskName},
                             {QStringLiteral("projectName"), projectName},
                             {QStringLiteral("categoryName"), categoryName},
                             {QStringLiteral("newCategoryName"), newCategoryName}};
    // Equal values stop here. Otherwise a field that is refilled on startChanged and reports its
    // text again would keep the signal going.
    if (values == startValues_)
        return;
    startValues_ = values;
    keepStartDraft();
    Q_EMIT startChanged();
}

void WorkTimerPageModel::cancelStart()
{
    // The values are cleared before keepStartDraft runs, because it looks at them to choose
    // between keeping and dropping the draft.
    startValues_.clear();
    startShown_ = false;
    keepStartDraft();
    Q_EMIT startChanged();
}

void WorkTimerPageModel::keepStartDraft()
{
    if (!drafts_)
        return;
    // Only what the user typed makes a draft: the fields as they open hold nothing to keep.
    const QString project = startValues_.value(QStringLiteral("projectName")).toString();
    // A chosen category alone does not count as typed, nor does the default project name. An empty
    // task with the default project gives false; one letter in the task gives true. The text is
    // not trimmed, so a single space counts too.
    const bool typed = !startValues_.value(QStringLiteral("taskName")).toString().isEmpty()
        || !startValues_.value(QStringLiteral("newCategoryName")).toString().isEmpty()
        || (!project.isEmpty() && project != WorkTimerDefaults::projectName);
    // Dropping, rather than just not writing, removes an earlier draft whose text the user has
    // since deleted.
    if (!typed) {
        drafts_->drop(this, kStartDraft);
        return;
    }
    drafts_->keep(this, kStartDraft, QVariantMap{{QStringLiteral("shown"), startShown_}, {QStringLiteral("values"), startValues_}});
}

void WorkTimerPageModel::editValues(const QString& taskName, const QString& projectName, const QString& categoryName,
                                    const QString& newCategoryName)
{
    // A field may still report its text after the edit has ended; without this check that would
    // fill editingValues_ with no row being edited.
    if (!editingSessionId_)
        return;
    editingValues_ = {{QStringLiteral("taskName"), taskName},
                      {QStringLiteral("projectName"), projectName},
                      {QStringLiteral("categoryName"), categoryName},
                      {QStringLiteral("newCategoryName"), newCategoryName}};
    // No editingChanged is sent, as the text came from the fields themselves and they already show
    // it.
    keepEditDraft();
}

// Call this after construction, when ordered_ is filled, since the edited row is looked up there.
// The pointer is kept but not owned, so the drafts must stay alive for as long as this page may
// write to them.
void WorkTimerPageModel::keepDrafts(PageDrafts& drafts)
{
    drafts_ = &drafts;
    const QVariantMap kept = drafts.value(kEditDraft).toMap();
    const std::optional<QUuid> id = workTimerPageSessionId(kept.value(QStringLiteral("id")).toString());
    // A kept edit comes back only if its session still exists; the draft of a session deleted
    // meanwhile is not restored.
    const bool stored = id && std::any_of(ordered_.cbegin(), ordered_.cend(), [&](const WorkTimerSession& s) { return s.id == *id; });
    // An edit already begun on this page wins over the kept one. The start values below follow the
    // same rule.
    if (!editingSessionId_ && stored) {
        editingSessionId_ = id;
        editingValues_ = kept.value(QStringLiteral("values")).toMap();
        Q_EMIT editingChanged();
    }
    const QVariantMap start = drafts.value(kStartDraft).toMap();
    if (!start.isEmpty() && startValues_.isEmpty()) {
        startValues_ = start.value(QStringLiteral("values")).toMap();
        // Open again only while a timer can start; the text waits for the next opening otherwise.
        startShown_ = start.value(QStringLiteral("shown")).toBool() && startEnabled();
        Q_EMIT startChanged();
    }
}

void WorkTimerPageModel::keepEditDraft()
{
    if (!drafts_)
        return;
    // editingSessionId_ alone decides: without a row being edited, the draft is removed.
    if (!editingSessionId_) {
        drafts_->drop(this, kEditDraft);
        return;
    }
    // The session id is stored beside the values because keepDrafts needs it to find the row
    // again.
    drafts_->keep(this, kEditDraft,
                  QVariantMap{{QStringLiteral("id"), editingSessionId_->toString(QUuid::WithoutBraces)}, {QStringLiteral("values"), editingValues_}});
}

void WorkTimerPageModel::clearEditingState()
{
    // The id has to be reset before keepEditDraft, which would otherwise store the row again with
    // empty values.
    editingSessionId_.reset();
    editingValues_.clear();
    keepEditDraft();
    Q_EMIT editingChanged();
}

// Deletes without asking; the question to the user belongs to requestDeleteSession and
// confirmDeletion. The row disappears when the store's observer triggers a rebuild.
void WorkTimerPageModel::deleteSession(const QString& sessionId)
{
    if (const std::optional<QUuid> id = workTimerPageSessionId(sessionId))
        s_.settings.deleteWorkTimerSession(*id);
}

void WorkTimerPageModel::requestDeleteSession(const QString& sessionId)
{
    const std::optional<QUuid> id = workTimerPageSessionId(sessionId);
    // The end iterator stands for both a malformed id and an unknown session, so one test covers
    // the two.
    const auto session = id ? std::find_if(ordered_.cbegin(), ordered_.cend(), [&](const WorkTimerSession& s) { return s.id == *id; })
                            : ordered_.cend();
    if (session == ordered_.cend())
        return;
    // The task name is copied, so the question keeps its wording even if the list is rebuilt while
    // it is open. A second request replaces the first.
    pendingDeletion_ = {{QStringLiteral("id"), sessionId}, {QStringLiteral("taskName"), session->taskName}};
    Q_EMIT pendingDeletionChanged();
}

void WorkTimerPageModel::confirmDeletion()
{
    if (pendingDeletion_.isEmpty())
        return;
    // The id is taken out first because pendingDeletion_ is its only holder and is about to be
    // cleared.
    const QString id = pendingDeletion_.value(QStringLiteral("id")).toString();
    // Clearing before the deletion makes a second confirmation find nothing, so one request
    // deletes and announces once.
    pendingDeletion_.clear();
    Q_EMIT pendingDeletionChanged();
    deleteSession(id);
    Q_EMIT announced(QStringLiteral("Deleted session."));
}

void WorkTimerPageModel::cancelDeletion()
{
    // A cancel that follows a confirmation, as when the dialog closes, finds nothing pending and
    // emits nothing.
    if (pendingDeletion_.isEmpty())
        return;
    pendingDeletion_.clear();
    Q_EMIT pendingDeletionChanged();
}

// --- Summary by topic ----------------------------------------------------------------------------

void WorkTimerPageModel::summarizeByTopic()
{
    // summarizing_ stays set until confirmSummaryNote knows the result, so repeated clicks in
    // between do not add further notes.
    if (ordered_.isEmpty() || summarizing_)
        return;
    summarizing_ = true;
    summaryNotice_.clear();
    Q_EMIT summaryChanged();
    QPointer<WorkTimerPageModel> self(this);
    // The build is handed to the scheduler after summaryChanged has told the page that work is
    // under way. If the page is gone by the time it runs, no note is made.
    s_.scheduler.schedule(Duration::zero(), [self] {
        if (!self)
            return;
        // The sessions as the store holds them when the work runs.
        const QString text = WorkTimerTopicSummary::buildTopicSummary(
            WorkTimerSessionOverview::sessionOrder(self->s_.settings.workTimerSessions()),
            WorkTimerSessionOverview::DateText(WorkTimerSessionOverview::DateText::Style::mediumDate, self->s_.zone,
                                               self->s_.locale)(self->now()));
        self->s_.settings.addNoteReturningId(text, std::nullopt, std::nullopt, false, false);
        // A QCoro task starts at once and carries on after its returned object is dropped, so
        // nothing has to await it here.
        self->confirmSummaryNote();
    });
}

QCoro::Task<void> WorkTimerPageModel::confirmSummaryNote()
{
    // The page may be destroyed during the await, so no member is touched after it until self has
    // been tested.
    QPointer<WorkTimerPageModel> self(this);
    // The check captures the store rather than this page, since it may still be asked after the
    // page has gone. The store must therefore outlive the wait.
    SettingsStore* settings = &s_.settings;
    // Named before the await: GCC 12 destroys a callback made inside the awaited call twice.
    WriteConfirmation::Check notesWritten = [settings] { return settings->notesWritten(); };
    QCoro::Task<bool> confirming = WriteConfirmation::reachedDisk(std::move(notesWritten));
    const bool written = co_await std::move(confirming);
    if (!self)
        co_return;
    // Cleared on both outcomes, so a summary can be requested again after a failed write as well.
    summarizing_ = false;
    if (!written) {
        // The note stays in the store, which writes it again; it is not called saved meanwhile.
        summaryNotice_ = WriteConfirmation::noteNotWrittenMessage;
        Q_EMIT summaryChanged();
        co_return;
    }
    summarizeSuccess_ = true;
    Q_EMIT summaryChanged();
    // The success state shows for 1200 ms before the notes are asked for. The handle is kept so
    // that the destructor can cancel the wait.
    notesAfterSummary_ = s_.scheduler.schedule(kNotesAfterSummary, [self] {
        if (!self)
            return;
        self->s_.notifications.post(QString(AppNotifications::showNotes));
        self->summarizeSuccess_ = false;
        Q_EMIT self->summaryChanged();
    });
}

}  // namespace ploxen
