/*
 * Turns a handful of stored instants into a pausable stopwatch. Start, pause, resume and stop each
 * replace or clear the snapshot, then call `recalculate` to derive the state and working seconds,
 * and last `updateTickingState`, which reads that state and arms or cancels the refresh. That
 * order matters: with the last two swapped, ticking would follow the state before the action. An
 * account change takes the same path, but with a snapshot read from the new account's suite.
 * Listeners learn of it all through the signals sent by the three setters.
 */
#include "notes/timers/WorkTimerEngine.h"

#include "settings/SettingsStore.h"
#include "settings/StoredCollectionCoding.h"
#include "platform/UserDefaults.h"
#include "notes/timers/TimerDuration.h"

#include <QPointer>

#include <chrono>
#include <cmath>

namespace ploxen {

namespace {

// Names the entry in the account's suite that an account change reads. Under another name, a timer
// already stored would no longer be found there and would count as none.
const QString kWorkTimerEngineSnapshotKey = QStringLiteral("activeWorkTimerSnapshot");
const QString kUntitledTask = QStringLiteral("Untitled Task");
// Sets only how often the figures are refreshed; the measured time does not depend on it.
constexpr auto kWorkTimerEngineTickInterval = std::chrono::seconds(1);

// Clamps at zero; a clock that moved backwards (or a time that is not a number) counts nothing.
double workTimerEngineNonNegative(double seconds)
{
    // Comparisons with NaN are false, so NaN takes the zero branch as well.
    return seconds > 0 ? seconds : 0;
}

// An absent name, an empty one and one of only white space all give the fallback; "  Report "
// becomes "Report".
QString cleanedName(const std::optional<QString>& name, const QString& fallback)
{
    const QString trimmed = name.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Working time at `now`: a paused timer stands still at the moment its pause began.
double workingSeconds(const WorkTimerSnapshot& snapshot, Date now)
{
    // With a start at second 100 and 30 seconds of earlier pauses, second 400 gives 400 - 100 - 30
    // = 270. If a pause has been open since second 250, the result is 250 - 100 - 30 = 120,
    // whatever `now` is.
    const Date reference = snapshot.pauseStartedAt.value_or(now);
    return workTimerEngineNonNegative(reference.secondsSince(snapshot.startedAt) - snapshot.accumulatedPausedSeconds);
}

// The stored timer of one account's suite; anything missing or unreadable counts as none.
std::optional<WorkTimerSnapshot> workTimerEngineStoredSnapshot(const std::shared_ptr<UserDefaults>& suite)
{
    // The suite is null when nobody is signed in, which here means no timer.
    const auto bytes = suite ? suite->dataValue(kWorkTimerEngineSnapshotKey) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    auto decoded = StoredCollectionCoding::decodeObject<WorkTimerSnapshot>(
        *bytes, [](const QJsonValue& value) { return WorkTimerSnapshot::fromJson(value.toObject()); });
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.value());
}

WorkTimerActionOutcome workTimerEngineOutcome(bool didChange, const QString& message,
                               std::optional<WorkTimerSession> session = std::nullopt)
{
    return WorkTimerActionOutcome{didChange, message, std::move(session)};
}

}  // namespace

// --- Creation -----------------------------------------------------------------------------------

WorkTimerEngine::WorkTimerEngine(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    // Checked in debug builds only. The sound callback is left out because `start` tests it before
    // calling.
    Q_ASSERT(services_.settings && services_.accountScope && services_.scheduler);
    accountLease_ = services_.accountScope->current();
    // Uses the plain setter rather than `storeSnapshot`, since the value has just come from the
    // store. Signals sent during construction reach no listener connected afterwards, so a new
    // listener has to read the getters first.
    setActiveSnapshot(services_.settings->activeWorkTimerSnapshot());
    recalculate(currentTime());
    updateTickingState();

    AccountDataScope* scope = services_.accountScope;
    accountObserver_ = scope->notificationCenter().addObserver(
        AccountDataScope::tuskelAccountDataDidChange, scope, [this](const Notification&) { replaceAccountSnapshot(); }, this);
}

WorkTimerEngine::~WorkTimerEngine()
{
    tick_.cancel();
}

// Stored instants outlive the process, so they need wall time. Callers that pass their own `now`
// must use wall time too, because it is subtracted from these instants.
Date WorkTimerEngine::currentTime() const
{
    return Date::fromDateTime(services_.scheduler->clock().wallNow());
}

// --- Actions ------------------------------------------------------------------------------------

WorkTimerActionOutcome WorkTimerEngine::start(const QString& taskName, const std::optional<QString>& projectName,
                                              const std::optional<QString>& categoryName, Date now)
{
    // Cleaned before the comparison below, so " report " matches a running "Report", and a blank
    // name matches an untitled timer.
    const QString task = cleanedName(taskName, kUntitledTask);
    if (activeSnapshot_) {
        // Asking again for the same task only refreshes the figures; it neither restarts nor resumes.
        if (activeSnapshot_->taskName.compare(task, Qt::CaseInsensitive) == 0)
            recalculate(now);
        return workTimerEngineOutcome(false, QStringLiteral("Timer already running: ") + activeSnapshot_->taskName);
    }

    storeSnapshot(WorkTimerSnapshot{.id = QUuid::createUuid(),
                                    .taskName = task,
                                    .projectName = cleanedName(projectName, WorkTimerDefaults::projectName),
                                    .categoryName = cleanedName(categoryName, WorkTimerDefaults::categoryName),
                                    .startedAt = now,
                                    .accumulatedPausedSeconds = 0,
                                    .pauses = {},
                                    .pauseStartedAt = std::nullopt});
    recalculate(now);
    updateTickingState();
    if (services_.playTimerStarted)
        services_.playTimerStarted();
    return workTimerEngineOutcome(true, startedMessage(task));
}

WorkTimerActionOutcome WorkTimerEngine::pause(Date now)
{
    if (!activeSnapshot_)
        return workTimerEngineOutcome(false, QStringLiteral("No active timer to pause"));
    // A second pause must not move the start of the first: with a pause open since second 250,
    // moving it to 300 would count 50 idle seconds as work.
    if (activeSnapshot_->pauseStartedAt)
        return workTimerEngineOutcome(false, QStringLiteral("Timer already paused"));

    WorkTimerSnapshot paused = *activeSnapshot_;
    paused.pauseStartedAt = now;
    storeSnapshot(paused);
    recalculate(now);
    updateTickingState();
    return workTimerEngineOutcome(true, pausedMessage);
}

WorkTimerActionOutcome WorkTimerEngine::resume(Date now)
{
    if (!activeSnapshot_)
        return workTimerEngineOutcome(false, QStringLiteral("No active timer to resume"));
    if (!activeSnapshot_->pauseStartedAt)
        return workTimerEngineOutcome(false, QStringLiteral("Timer is not paused"));

    WorkTimerSnapshot running = *activeSnapshot_;
    const Date pausedAt = *running.pauseStartedAt;
    running.pauses.append(WorkTimerPauseInterval{pausedAt, now});
    // Keeps the figure continuous across the pause. Started at 100 with 30 seconds already paused,
    // then paused at 250 and resumed at 310, the total becomes 90, and 310 - 100 - 90 gives the
    // same 120 seconds shown during the pause.
    running.accumulatedPausedSeconds += workTimerEngineNonNegative(now.secondsSince(pausedAt));
    running.pauseStartedAt = std::nullopt;
    storeSnapshot(running);
    recalculate(now);
    updateTickingState();
    return workTimerEngineOutcome(true, resumedMessage);
}

WorkTimerActionOutcome WorkTimerEngine::stop(Date now)
{
    if (!activeSnapshot_)
        return workTimerEngineOutcome(false, QStringLiteral("No active timer to stop"));

    const WorkTimerSnapshot& timer = *activeSnapshot_;
    QList<WorkTimerPauseInterval> pauses = timer.pauses;
    double pausedSeconds = timer.accumulatedPausedSeconds;
    // A timer stopped while paused has its open pause closed at `now`, so that stretch is listed
    // among the pauses and not counted as work.
    if (timer.pauseStartedAt) {
        pauses.append(WorkTimerPauseInterval{*timer.pauseStartedAt, now});
        pausedSeconds += workTimerEngineNonNegative(now.secondsSince(*timer.pauseStartedAt));
    }
    // Copies everything out of `timer`, which refers into `activeSnapshot_` and must not be used
    // once that is cleared below.
    const WorkTimerSession session{.id = timer.id,
                                   .taskName = timer.taskName,
                                   .projectName = timer.projectName,
                                   .categoryName = timer.categoryName,
                                   .startedAt = timer.startedAt,
                                   .endedAt = now,
                                   .elapsedSeconds = workTimerEngineNonNegative(now.secondsSince(timer.startedAt) - pausedSeconds),
                                   .pauses = pauses};

    // With nobody signed in the store keeps the session in memory only, and the next sign-in
    // replaces that list: the user is told rather than shown a plain success.
    const bool kept = services_.accountScope->defaults(services_.accountScope->current()) != nullptr;
    services_.settings->saveWorkTimerSession(session);
    services_.settings->clearActiveWorkTimerSnapshot();
    setActiveSnapshot(std::nullopt);
    recalculate(now);
    updateTickingState();
    QString message = stoppedMessage(session.taskName);
    if (!kept)
        message += QStringLiteral(" (not saved: nobody is signed in)");
    return workTimerEngineOutcome(true, message, session);
}

// Computed for the given moment rather than taken from `elapsedSeconds_`, which may be as old as
// the last tick.
QString WorkTimerEngine::statusMessage(Date now) const
{
    if (!activeSnapshot_)
        return QStringLiteral("No active timer");
    return activeSnapshot_->taskName + QStringLiteral(" • ")
           + TimerDuration::formatDuration(workingSeconds(*activeSnapshot_, now));
}

// Leaves state, elapsed time and ticking untouched; the caller brings them up to date afterwards.
void WorkTimerEngine::storeSnapshot(const WorkTimerSnapshot& snapshot)
{
    setActiveSnapshot(snapshot);
    services_.settings->setActiveWorkTimerSnapshot(snapshot);
}

// --- Recalculation and ticking -------------------------------------------------------------------

void WorkTimerEngine::recalculate(Date now)
{
    if (!activeSnapshot_) {
        setState(WorkTimerState::idle);
        setElapsedSeconds(0);
        return;
    }
    setState(activeSnapshot_->pauseStartedAt ? WorkTimerState::paused : WorkTimerState::running);
    // Always derived from the stored instants, so late or missed ticks and the time the
    // application was closed are counted exactly.
    setElapsedSeconds(workingSeconds(*activeSnapshot_, now));
}

void WorkTimerEngine::updateTickingState()
{
    if (state_ != WorkTimerState::running) {
        tick_.cancel();
        tick_ = TimerHandle();
        return;
    }
    // A tick already armed is kept, so repeated calls neither add a second one nor postpone the
    // next refresh.
    if (!tick_.isValid())
        startTicking();
}

void WorkTimerEngine::startTicking()
{
    QPointer<WorkTimerEngine> self(this);
    tick_ = services_.scheduler->schedule(kWorkTimerEngineTickInterval, [self] {
        if (!self)
            return;
        // The tick repeats: the next firing is due a second after this one.
        self->startTicking();
        // Runs after the next tick is armed. A listener that pauses or stops the timer on
        // `elapsedSecondsChanged` then cancels that tick; in the opposite order, a tick would be
        // armed again for a timer that no longer runs.
        self->recalculate(self->currentTime());
    });
}

// --- Account switch -----------------------------------------------------------------------------

void WorkTimerEngine::replaceAccountSnapshot()
{
    // Dropped first because it was armed for the previous account's timer; a running timer of the
    // new account gets a full interval of its own.
    tick_.cancel();
    tick_ = TimerHandle();
    // Renewed before the next line, which uses it to choose the suite to read.
    accountLease_ = services_.accountScope->current();
    setActiveSnapshot(workTimerEngineStoredSnapshot(services_.accountScope->defaults(accountLease_)));
    recalculate(currentTime());
    updateTickingState();
}

// --- Published values ---------------------------------------------------------------------------

void WorkTimerEngine::setState(WorkTimerState state)
{
    // Assigned before the signal, so a listener that calls the getter sees the new value; the
    // other two setters do the same.
    state_ = state;
    Q_EMIT stateChanged(state_);
}

// When this signal goes out, `state_` and `elapsedSeconds_` still describe the time before the
// change; they follow with the next `recalculate`.
void WorkTimerEngine::setActiveSnapshot(std::optional<WorkTimerSnapshot> snapshot)
{
    activeSnapshot_ = std::move(snapshot);
    Q_EMIT activeSnapshotChanged(activeSnapshot_);
}

void WorkTimerEngine::setElapsedSeconds(double seconds)
{
    elapsedSeconds_ = seconds;
    Q_EMIT elapsedSecondsChanged(elapsedSeconds_);
}

}  // namespace ploxen
