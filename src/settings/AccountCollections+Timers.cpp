// The settings store's operations on the timer data of the signed-in account: the countdown and
// work-timer snapshots and the list of finished work sessions. Each operation changes the
// property first (the change stands in memory even when nothing can be written) and then queues
// one write of the whole value; the savers decide where, or whether, it goes.

#include "settings/AccountCollections.h"

#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "platform/Scheduler.h"

#include <QMap>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

const QString kUntitledTask = QStringLiteral("Untitled Task");
const QString kDefaultProjectName = QStringLiteral("Uncategorized");
const QString kDefaultCategoryName = QStringLiteral("General");

QString cleanedName(const QString& name, const QString& fallback)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Session names are read through these so the event text does not depend on whether a record
// keeps an absent name or its default.
QString nameOrDefault(const std::optional<QString>& name, const QString& fallback) { return name.value_or(fallback); }
[[maybe_unused]] QString nameOrDefault(const QString& name, const QString&) { return name; }

// Whole minutes of a session's working time; a value that is not a finite, positive number of
// seconds counts as none rather than reaching an out-of-range integer conversion.
qint64 wholeMinutes(double elapsedSeconds)
{
    if (!std::isfinite(elapsedSeconds) || elapsedSeconds <= 0)
        return 0;
    constexpr double kMaxMinutes = 9.0e15;  // far past any real session, well inside qint64
    return static_cast<qint64>(std::min(std::floor(elapsedSeconds / 60.0), kMaxMinutes));
}

}  // namespace

void AccountCollections::setActiveCountdownSnapshot(std::optional<CountdownTimerSnapshot> snapshot)
{
    activeCountdownSnapshot = std::move(snapshot);
    saveActiveCountdownSnapshotAsync();
}

void AccountCollections::clearActiveCountdownSnapshot()
{
    setActiveCountdownSnapshot(std::nullopt);
}

void AccountCollections::setFinishedCountdownSnapshots(QList<CountdownTimerSnapshot> snapshots)
{
    finishedCountdownSnapshots = std::move(snapshots);
    saveFinishedCountdownSnapshotsAsync();
}

void AccountCollections::setActiveWorkTimerSnapshot(std::optional<WorkTimerSnapshot> snapshot)
{
    activeWorkTimerSnapshot = std::move(snapshot);
    saveActiveWorkTimerSnapshotAsync();
}

void AccountCollections::clearActiveWorkTimerSnapshot()
{
    setActiveWorkTimerSnapshot(std::nullopt);
}

void AccountCollections::saveWorkTimerSession(const WorkTimerSession& session)
{
    const AccountDataLease lease = store_.accountScope().current();
    workTimerSessions.mutate([&](QList<WorkTimerSession>& sessions) { sessions.prepend(session); });
    saveWorkTimerSessionsAsync();

    // Recorded later on the main thread, and only for the account the session belongs to.
    const QString project = nameOrDefault(session.projectName, kDefaultProjectName);
    const QString category = nameOrDefault(session.categoryName, kDefaultCategoryName);
    const QString title = session.taskName;
    const QString body = project + QStringLiteral(" • ") + QString::number(wholeMinutes(session.elapsedSeconds))
                         + QStringLiteral("m");
    QPointer<SettingsStore> store(&store_);
    store_.scheduler().schedule(Duration::zero(), [store, lease, title, body, project, category] {
        if (!store || !store->synchronizesManagers() || !store->accountScope().isCurrent(lease))
            return;
        AssistantMemoryEvents* memory = store->services().assistantMemory;
        if (!memory)
            return;
        const QMap<QString, QString> metadata{{QStringLiteral("project"), project}, {QStringLiteral("category"), category}};
        memory->recordEvent(QStringLiteral("work_timer"), title, body, metadata);
    });
}

void AccountCollections::deleteWorkTimerSession(const QUuid& id)
{
    workTimerSessions.mutate([&](QList<WorkTimerSession>& sessions) {
        sessions.removeIf([&](const WorkTimerSession& session) { return session.id == id; });
    });
    saveWorkTimerSessionsAsync();
}

void AccountCollections::updateWorkTimerSessionName(const QUuid& id, const QString& taskName)
{
    const QString name = cleanedName(taskName, kUntitledTask);
    const auto& sessions = workTimerSessions();
    const auto found = std::find_if(sessions.begin(), sessions.end(), [&](const WorkTimerSession& s) { return s.id == id; });
    if (found == sessions.end())
        return;
    const qsizetype index = found - sessions.begin();
    workTimerSessions.mutate([&](QList<WorkTimerSession>& list) { list[index].taskName = name; });
    saveWorkTimerSessionsAsync();
}

void AccountCollections::updateWorkTimerSessionMetadata(const QUuid& id, const QString& taskName,
                                                        const QString& projectName, const QString& categoryName)
{
    const QString task = cleanedName(taskName, kUntitledTask);
    const QString project = cleanedName(projectName, kDefaultProjectName);
    const QString category = cleanedName(categoryName, kDefaultCategoryName);
    const auto& sessions = workTimerSessions();
    const auto found = std::find_if(sessions.begin(), sessions.end(), [&](const WorkTimerSession& s) { return s.id == id; });
    if (found == sessions.end())
        return;
    const qsizetype index = found - sessions.begin();
    workTimerSessions.mutate([&](QList<WorkTimerSession>& list) {
        list[index].taskName = task;
        list[index].projectName = project;
        list[index].categoryName = category;
    });
    saveWorkTimerSessionsAsync();
}

}  // namespace ploxen
