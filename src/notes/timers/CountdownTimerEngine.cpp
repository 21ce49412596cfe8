#include "notes/timers/CountdownTimerEngine.h"

#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "settings/StoredCollectionCoding.h"
#include "platform/UserDefaults.h"
#include "notes/timers/TimerDuration.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ploxen {

namespace {

const QString kCountdownTimerEngineSnapshotKey = QStringLiteral("activeCountdownSnapshot");
constexpr auto kCountdownTimerEngineTickInterval = std::chrono::seconds(1);

double countdownTimerEngineNonNegative(double seconds)
{
    return seconds < 0 ? 0 : seconds;
}

// The stored countdown of one account's suite; anything missing or unreadable counts as none.
std::optional<CountdownTimerSnapshot> countdownTimerEngineStoredSnapshot(const std::shared_ptr<UserDefaults>& suite)
{
    const auto bytes = suite ? suite->dataValue(kCountdownTimerEngineSnapshotKey) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    auto decoded = StoredCollectionCoding::decodeObject<CountdownTimerSnapshot>(
        *bytes, [](const QJsonValue& value) { return CountdownTimerSnapshot::fromJson(value.toObject()); });
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.value());
}

CountdownTimerActionOutcome countdownTimerEngineOutcome(bool didChange, const QString& message)
{
    return CountdownTimerActionOutcome{didChange, message};
}

}  // namespace

// --- Creation -----------------------------------------------------------------------------------

CountdownTimerEngine::CountdownTimerEngine(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    Q_ASSERT(services_.settings && services_.accountScope && services_.notifications && services_.scheduler);
    accountLease_ = services_.accountScope->current();
    // Countdowns that finished before the process ended (killed, quit or stopped by the system)
    // and whose alerts were never answered are announced again, as though they had finished now.
    for (const CountdownTimerSnapshot& finished : services_.settings->finishedCountdownSnapshots())
        announceCompletion(finished, true);
    setActiveSnapshot(services_.settings->activeCountdownSnapshot());
    // A countdown whose end passed while the application was closed completes here, before
    // anyone observes: the token and label tell the application to present it afterwards.
    recalculate(currentTime());
    updateTickingState();

    AccountDataScope* scope = services_.accountScope;
    accountObserver_ = scope->notificationCenter().addObserver(
        AccountDataScope::tuskelAccountDataDidChange, scope, [this](const Notification&) { replaceAccountSnapshot(); }, this);
}

CountdownTimerEngine::~CountdownTimerEngine()
{
    tick_.cancel();
}

Date CountdownTimerEngine::currentTime() const
{
    return Date::fromDateTime(services_.scheduler->clock().wallNow());
}

// --- Actions ------------------------------------------------------------------------------------

CountdownTimerActionOutcome CountdownTimerEngine::start(double seconds, const std::optional<QString>& label, Date now)
{
    // An infinite duration would store an end no record can carry.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return countdownTimerEngineOutcome(false, QStringLiteral("Invalid timer duration"));

    // One countdown at a time: a new one takes the place of the one running or paused, and says so.
    QString replaced;
    if (activeSnapshot_) {
        const bool running = activeSnapshot_->endAt.has_value();
        const double left = countdownTimerEngineNonNegative(running ? activeSnapshot_->endAt->secondsSince(now)
                                                                    : activeSnapshot_->remainingSeconds);
        replaced = QStringLiteral(", replacing the %1 countdown (%2 left)")
                       .arg(running ? QStringLiteral("running") : QStringLiteral("paused"), TimerDuration::formatDuration(left));
    }
    storeSnapshot(CountdownTimerSnapshot{.id = QUuid::createUuid(),
                                         .label = label,
                                         .totalSeconds = seconds,
                                         .remainingSeconds = seconds,
                                         .endAt = now.addingSeconds(seconds),
                                         .startedAt = now});
    recalculate(now);
    updateTickingState();
    if (services_.playTimerStarted)
        services_.playTimerStarted();
    return countdownTimerEngineOutcome(true, QStringLiteral("Countdown started: ") + TimerDuration::formatDuration(seconds) + replaced);
}

CountdownTimerActionOutcome CountdownTimerEngine::pause(Date now)
{
    if (!activeSnapshot_)
        return countdownTimerEngineOutcome(false, QStringLiteral("No active countdown"));
    if (!activeSnapshot_->endAt)
        return countdownTimerEngineOutcome(false, QStringLiteral("Countdown already paused"));

    CountdownTimerSnapshot paused = *activeSnapshot_;
    paused.remainingSeconds = countdownTimerEngineNonNegative(activeSnapshot_->endAt->secondsSince(now));
    paused.endAt = std::nullopt;
    storeSnapshot(paused);
    recalculate(now);
    updateTickingState();
    return countdownTimerEngineOutcome(true, QStringLiteral("Countdown paused"));
}

CountdownTimerActionOutcome CountdownTimerEngine::resume(Date now)
{
    if (!activeSnapshot_)
        return countdownTimerEngineOutcome(false, QStringLiteral("No active countdown"));
    if (activeSnapshot_->endAt)
        return countdownTimerEngineOutcome(false, QStringLiteral("Countdown already running"));

    CountdownTimerSnapshot running = *activeSnapshot_;
    running.endAt = now.addingSeconds(running.remainingSeconds);
    storeSnapshot(running);
    recalculate(now);
    updateTickingState();
    return countdownTimerEngineOutcome(true, QStringLiteral("Countdown resumed"));
}

CountdownTimerActionOutcome CountdownTimerEngine::stop()
{
    if (!activeSnapshot_)
        return countdownTimerEngineOutcome(false, QStringLiteral("No active countdown"));

    setActiveSnapshot(std::nullopt);
    services_.settings->clearActiveCountdownSnapshot();
    recalculate(currentTime());
    updateTickingState();
    return countdownTimerEngineOutcome(true, QStringLiteral("Countdown stopped"));
}

QString CountdownTimerEngine::statusMessage() const
{
    if (!activeSnapshot_ || state_ == CountdownTimerState::idle)
        return QStringLiteral("No active countdown");
    if (state_ == CountdownTimerState::running)
        return QStringLiteral("Countdown ") + TimerDuration::formatDuration(remainingSeconds_);
    return QStringLiteral("Countdown paused at ") + TimerDuration::formatDuration(remainingSeconds_);
}

void CountdownTimerEngine::storeSnapshot(const CountdownTimerSnapshot& snapshot)
{
    setActiveSnapshot(snapshot);
    services_.settings->setActiveCountdownSnapshot(snapshot);
}

// --- Recalculation, ticking and completion -------------------------------------------------------

void CountdownTimerEngine::recalculate(Date now)
{
    if (!activeSnapshot_) {
        setState(CountdownTimerState::idle);
        setRemainingSeconds(0);
        return;
    }
    if (!activeSnapshot_->endAt) {
        setRemainingSeconds(countdownTimerEngineNonNegative(activeSnapshot_->remainingSeconds));
        setState(CountdownTimerState::paused);
        return;
    }
    // Always derived from the end time, so late or missed ticks never add up.
    setRemainingSeconds(countdownTimerEngineNonNegative(activeSnapshot_->endAt->secondsSince(now)));
    setState(CountdownTimerState::running);
    if (remainingSeconds_ == 0)
        completeCountdown(activeSnapshot_->label);
}

void CountdownTimerEngine::updateTickingState()
{
    if (state_ != CountdownTimerState::running) {
        tick_.cancel();
        tick_ = TimerHandle();
        return;
    }
    if (!tick_.isValid())
        startTicking();
}

void CountdownTimerEngine::startTicking()
{
    QPointer<CountdownTimerEngine> self(this);
    tick_ = services_.scheduler->schedule(kCountdownTimerEngineTickInterval, [self] {
        if (self)
            self->tickFired();
    });
}

void CountdownTimerEngine::tickFired()
{
    // The tick repeats: the next firing is due a second after this one, unless this one ends it.
    startTicking();
    recalculate(currentTime());
}

void CountdownTimerEngine::completeCountdown(std::optional<QString> label)
{
    // Kept before the running one is removed: a process ended between the two writes still finds
    // the countdown, finished or due. Beside the finished ones that still wait, each for its own
    // answer.
    CountdownTimerSnapshot finished = activeSnapshot_.value_or(CountdownTimerSnapshot{.id = QUuid::createUuid()});
    finished.label = std::move(label);
    // A process that ended between the two writes left it among the finished ones too.
    if (std::none_of(waiting_.cbegin(), waiting_.cend(), [&](const Waiting& w) { return w.snapshot.id == finished.id; }))
        announceCompletion(finished, false);
    storeWaiting();
    stop();
    // Observers find the engine idle and the new token and label in place.
    services_.notifications->post(QString(AppNotifications::countdownTimerCompleted));
}

void CountdownTimerEngine::announceCompletion(const CountdownTimerSnapshot& snapshot, bool restored)
{
    const QUuid token = QUuid::createUuid();
    waiting_.append(Waiting{WaitingCountdownCompletion{token, snapshot.label, restored}, snapshot});
    lastCompletionRestored_ = restored;
    lastCompletionToken_ = token;
    Q_EMIT lastCompletionTokenChanged(lastCompletionToken_);
    lastCompletionLabel_ = snapshot.label;
    Q_EMIT lastCompletionLabelChanged(lastCompletionLabel_);
}

QList<WaitingCountdownCompletion> CountdownTimerEngine::waitingCompletions() const
{
    QList<WaitingCountdownCompletion> completions;
    for (const Waiting& w : waiting_)
        completions.append(w.completion);
    return completions;
}

void CountdownTimerEngine::storeWaiting()
{
    QList<CountdownTimerSnapshot> snapshots;
    for (const Waiting& w : waiting_)
        snapshots.append(w.snapshot);
    services_.settings->setFinishedCountdownSnapshots(snapshots);
}

void CountdownTimerEngine::answerCompletion(const QUuid& token)
{
    const auto waiting = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.completion.token == token; });
    if (waiting != waiting_.end()) {
        waiting_.erase(waiting);
        storeWaiting();
        return;
    }
    const auto away = std::find_if(putAway_.begin(), putAway_.end(), [&](const PutAway& p) { return p.token == token; });
    if (away != putAway_.end()) {
        services_.settings->forgetFinishedCountdownSnapshot(services_.accountScope->defaults(away->lease), away->snapshotId);
        putAway_.erase(away);
    }
}

// --- Account switch -----------------------------------------------------------------------------

void CountdownTimerEngine::replaceAccountSnapshot()
{
    tick_.cancel();
    tick_ = TimerHandle();
    // The finished countdowns still waiting stay the account's that had them: stored there, they
    // come back when that account does, and an answer given as they go is that account's.
    putAway_.clear();
    for (const Waiting& w : std::exchange(waiting_, {}))
        putAway_.append(PutAway{w.completion.token, w.snapshot.id, accountLease_});
    accountLease_ = services_.accountScope->current();
    const std::shared_ptr<UserDefaults> suite = services_.accountScope->defaults(accountLease_);
    setActiveSnapshot(countdownTimerEngineStoredSnapshot(suite));
    lastCompletionRestored_ = false;
    lastCompletionToken_ = std::nullopt;
    Q_EMIT lastCompletionTokenChanged(lastCompletionToken_);
    lastCompletionLabel_ = std::nullopt;
    Q_EMIT lastCompletionLabelChanged(lastCompletionLabel_);

    // Not completed here even when its end has passed: the first tick does that.
    if (!activeSnapshot_) {
        setRemainingSeconds(0);
        setState(CountdownTimerState::idle);
    } else if (!activeSnapshot_->endAt) {
        setRemainingSeconds(countdownTimerEngineNonNegative(activeSnapshot_->remainingSeconds));
        setState(CountdownTimerState::paused);
    } else {
        setRemainingSeconds(countdownTimerEngineNonNegative(activeSnapshot_->endAt->secondsSince(currentTime())));
        setState(CountdownTimerState::running);
    }
    updateTickingState();
    // This account's finished countdowns whose alerts were never answered wait again.
    const QList<CountdownTimerSnapshot> finished = suite ? SettingsStore::storedFinishedCountdowns(*suite) : QList<CountdownTimerSnapshot>();
    for (const CountdownTimerSnapshot& snapshot : finished)
        announceCompletion(snapshot, true);
    if (!finished.isEmpty())
        services_.notifications->post(QString(AppNotifications::countdownTimerCompleted));
}

// --- Published values ---------------------------------------------------------------------------

void CountdownTimerEngine::setState(CountdownTimerState state)
{
    state_ = state;
    Q_EMIT stateChanged(state_);
}

void CountdownTimerEngine::setActiveSnapshot(std::optional<CountdownTimerSnapshot> snapshot)
{
    activeSnapshot_ = std::move(snapshot);
    Q_EMIT activeSnapshotChanged(activeSnapshot_);
}

void CountdownTimerEngine::setRemainingSeconds(double seconds)
{
    remainingSeconds_ = seconds;
    Q_EMIT remainingSecondsChanged(remainingSeconds_);
}

}  // namespace ploxen
