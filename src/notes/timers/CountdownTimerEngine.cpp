#include "notes/timers/CountdownTimerEngine.h"

#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "settings/StoredCollectionCoding.h"
#include "platform/UserDefaults.h"
#include "notes/timers/TimerDuration.h"

#include <QPointer>

#include <chrono>
#include <cmath>

namespace ploxen {

namespace {

const QString kCountdownTimerEngineSnapshotKey = QStringLiteral("activeCountdownSnapshot");
const QString kCountdownTimerEngineFinishedKey = QStringLiteral("finishedCountdownSnapshot");
constexpr auto kCountdownTimerEngineTickInterval = std::chrono::seconds(1);

double countdownTimerEngineNonNegative(double seconds)
{
    return seconds < 0 ? 0 : seconds;
}

// The stored countdown of one account's suite under `key`; anything missing or unreadable counts
// as none.
std::optional<CountdownTimerSnapshot> countdownTimerEngineStoredSnapshot(const std::shared_ptr<UserDefaults>& suite,
                                                                        const QString& key = kCountdownTimerEngineSnapshotKey)
{
    const auto bytes = suite ? suite->dataValue(key) : std::nullopt;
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
    setActiveSnapshot(services_.settings->activeCountdownSnapshot());
    // A countdown whose end passed while the application was closed completes here, before
    // anyone observes: the token and label tell the application to present it afterwards.
    recalculate(currentTime());
    updateTickingState();
    // A countdown that finished before the process ended (killed, quit or stopped by the system)
    // and whose alert was never answered is announced again, as though it had finished now.
    if (!lastCompletionToken_) {
        if (const std::optional<CountdownTimerSnapshot>& finished = services_.settings->finishedCountdownSnapshot())
            announceCompletion(finished->label, true);
    }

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
    // the countdown, finished or due.
    if (activeSnapshot_)
        services_.settings->setFinishedCountdownSnapshot(*activeSnapshot_);
    announceCompletion(std::move(label), false);
    stop();
    // Observers find the engine idle and the new token and label in place.
    services_.notifications->post(QString(AppNotifications::countdownTimerCompleted));
}

void CountdownTimerEngine::announceCompletion(std::optional<QString> label, bool restored)
{
    lastCompletionRestored_ = restored;
    lastCompletionToken_ = QUuid::createUuid();
    Q_EMIT lastCompletionTokenChanged(lastCompletionToken_);
    lastCompletionLabel_ = std::move(label);
    Q_EMIT lastCompletionLabelChanged(lastCompletionLabel_);
}

void CountdownTimerEngine::answerCompletion(const QUuid& token)
{
    if (token == lastCompletionToken_) {
        if (services_.settings->finishedCountdownSnapshot())
            services_.settings->setFinishedCountdownSnapshot(std::nullopt);
        return;
    }
    if (putAway_ && putAway_->first == token) {
        services_.settings->forgetFinishedCountdownSnapshot(services_.accountScope->defaults(putAway_->second));
        putAway_.reset();
    }
}

// --- Account switch -----------------------------------------------------------------------------

void CountdownTimerEngine::replaceAccountSnapshot()
{
    tick_.cancel();
    tick_ = TimerHandle();
    // A finished countdown still waiting stays the account's that had it: stored there, it comes
    // back when that account does, and an answer given as it goes is that account's.
    putAway_.reset();
    if (lastCompletionToken_)
        putAway_.emplace(*lastCompletionToken_, accountLease_);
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
    // This account's finished countdown whose alert was never answered waits again.
    if (const std::optional<CountdownTimerSnapshot> finished = countdownTimerEngineStoredSnapshot(suite, kCountdownTimerEngineFinishedKey)) {
        announceCompletion(finished->label, true);
        services_.notifications->post(QString(AppNotifications::countdownTimerCompleted));
    }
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
