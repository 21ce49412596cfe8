/*
 * Keeps one repeating timer in step with the account and two settings, and on a tick turns the
 * app's current state into a chat message. A changed setting, a changed account and construction
 * itself end in refreshHeartbeatSchedule(), which drops the old timer and arms a new one through
 * scheduleTick(). A tick arms its successor and then calls emitHeartbeatIfNeeded(), which applies
 * the skip rules, gets the wording from checkInText() and writes message, event and time stamp to
 * the store.
 */
#include "assistant/AssistantCheckInHeartbeat.h"

#include "assistant/AssistantUtilityAnswers.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ploxen {

AssistantCheckInHeartbeat::AssistantCheckInHeartbeat(AssistantMemoryStore& store, Scheduler& scheduler, Settings settings, Operations operations,
                                                     QObject* parent)
    : QObject(parent), store_(store), scheduler_(scheduler), settings_(settings), ops_(std::move(operations))
{
    setupHeartbeatObservers();
    connect(&store_, &AssistantMemoryStore::accountChanged, this, &AssistantCheckInHeartbeat::refreshHeartbeatSchedule);
    // Arms the timer before the constructor returns; the refresh queued by
    // setupHeartbeatObservers() restarts it a moment later.
    refreshHeartbeatSchedule();
}

void AssistantCheckInHeartbeat::setupHeartbeatObservers()
{
    // A setting's observers hear a new value before it is stored (and before a clamped one
    // replaces it), so the reaction runs a moment later, on the stored value.
    QPointer<AssistantCheckInHeartbeat> self(this);
    const auto react = [self] {
        if (!self)
            return;
        // The object can be destroyed between the notification and this deferred call, so the
        // guard is tested again inside it.
        self->scheduler_.schedule(Duration::zero(), [self] {
            if (self)
                self->refreshHeartbeatSchedule();
        });
    };
    enabledObserver_ = settings_.enabled.observe([react](const bool&) { react(); });
    intervalObserver_ = settings_.intervalMinutes.observe([react](const int&) { react(); });
    // As a subscription would, the reaction also hears the values as they are now.
    react();
}

AssistantCheckInHeartbeat::~AssistantCheckInHeartbeat()
{
    timer_.cancel();
    // The settings are held by reference and must outlive this object, since its observers are
    // taken off them here.
    settings_.enabled.removeObserver(enabledObserver_);
    settings_.intervalMinutes.removeObserver(intervalObserver_);
}

bool AssistantCheckInHeartbeat::shouldEnableHeartbeat() const
{
    return store_.hasAccount() && settings_.enabled();
}

void AssistantCheckInHeartbeat::refreshHeartbeatSchedule()
{
    timer_.cancel();
    timer_ = {};
    // Cleared before the early return, so scheduledIntervalMinutes() is empty whenever check-ins
    // are off.
    scheduledInterval_.reset();
    if (!shouldEnableHeartbeat())
        return;
    // A stored 5 runs as 15; the setting itself is left unchanged.
    const int interval = std::max(settings_.intervalMinutes(), kMinimumIntervalMinutes);
    scheduledInterval_ = interval;
    scheduleTick(interval);
}

void AssistantCheckInHeartbeat::scheduleTick(int intervalMinutes)
{
    QPointer<AssistantCheckInHeartbeat> self(this);
    timer_ = scheduler_.schedule(std::chrono::minutes(intervalMinutes), [self, intervalMinutes] {
        if (!self)
            return;
        // Repeats with the interval it was started with, until it is refreshed.
        self->scheduleTick(intervalMinutes);
        // Runs after the next tick is armed, so a refresh set off by the posting finds that timer
        // in timer_ and can replace it.
        self->emitHeartbeatIfNeeded(intervalMinutes);
    });
}

void AssistantCheckInHeartbeat::emitHeartbeatIfNeeded(int intervalMinutes)
{
    const Date now = Date::fromDateTime(scheduler_.clock().wallNow());
    // With a 60-minute interval this skips when the last check-in is under 3060 seconds (51
    // minutes) old. A refresh restarts the timer but leaves the stored time alone, so the spacing
    // outlasts restarts.
    if (const std::optional<Date> last = store_.lastHeartbeatAt(); last && now.secondsSince(*last) < intervalMinutes * 60.0 * kSpacingFraction)
        return;
    const QList<AssistantChatMessage>& messages = store_.messages();
    if (!messages.isEmpty() && now.secondsSince(messages.last().createdAt) < kIdleSeconds)
        return;
    const std::optional<QString> text =
        checkInText(now, ops_.activeWorkTimer ? ops_.activeWorkTimer() : std::nullopt,
                    ops_.reminders ? ops_.reminders() : QList<ReminderEntry>{}, store_.pendingActionProposals().size());
    if (!text)
        return;
    AssistantReply reply;
    reply.content = *text;
    store_.appendAssistantMessage(reply);
    store_.recordEvent(kEventSource, kEventTitle, *text, {});
    // Stamped only after a check-in was posted; a skipped tick leaves the old time, so the next
    // one is not held back by it.
    store_.setLastHeartbeatAt(now);
}

std::optional<QString> AssistantCheckInHeartbeat::checkInText(Date now, const std::optional<WorkTimerSnapshot>& workTimer,
                                                              const QList<ReminderEntry>& reminders, qsizetype pendingCards)
{
    using AssistantUtilityResponseBuilder::coarseHourDayDurationLabel;
    // Rounds toward zero, so 119 seconds count as 1 minute, and turns a non-finite value into 0,
    // which could not be cast safely to an integer.
    const auto wholeMinutes = [](double seconds) { return std::isfinite(seconds) ? qint64(std::trunc(seconds / 60.0)) : qint64(0); };
    QStringList reported;
    if (workTimer) {
        // A pause in progress still counts as running time here.
        const double elapsed = std::max(0.0, now.secondsSince(workTimer->startedAt) - workTimer->accumulatedPausedSeconds);
        reported << QStringLiteral("work timer '") + workTimer->taskName + QStringLiteral("' running (")
                     + coarseHourDayDurationLabel(wholeMinutes(elapsed)) + QLatin1Char(')');
    }
    const ReminderEntry* next = nullptr;
    for (const ReminderEntry& reminder : reminders) {
        // The first of equal due times wins, as in a stable sort.
        if (!reminder.isDone && reminder.dueAt > now && (!next || reminder.dueAt < next->dueAt))
            next = &reminder;
    }
    // A reminder due in 30 seconds truncates to 0 minutes and is raised to 1, since it still lies
    // ahead.
    if (next)
        reported << QStringLiteral("next reminder in ") + coarseHourDayDurationLabel(std::max<qint64>(1, wholeMinutes(next->dueAt.secondsSince(now))));
    if (pendingCards > 0)
        reported << QString::number(pendingCards) + QStringLiteral(" pending action cards");
    if (reported.isEmpty())
        return std::nullopt;
    return QStringLiteral("Ploxen check-in: ") + reported.join(QStringLiteral(", ")) + QLatin1Char('.');
}

}  // namespace ploxen
