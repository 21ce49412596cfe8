/*
 * Holds reminder requests until their time and then passes them to the notification server. An
 * identifier moves from pending_ to showing_ when handed over, then to delivered_ once the server
 * returns an id, and leaves when the notification is closed or removed. A single timer serves all
 * pending requests, so every change to pending_ must be followed by arm(), which aims it at the
 * earliest one. Answers built from the lists here are snapshots handed out on a later turn of the
 * event loop.
 */
#include "notes/reminders/DesktopReminderNotificationCenter.h"

#include "platform/DesktopNotifications.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ploxen {

DesktopReminderNotificationCenter::DesktopReminderNotificationCenter(DesktopNotifications& notifications, Scheduler& scheduler,
                                                                     QObject* parent)
    : QObject(parent)
    , notifications_(notifications)
    , scheduler_(scheduler)
{
    connect(&notifications_, &DesktopNotifications::closed, this, &DesktopReminderNotificationCenter::serverClosed);
}

DesktopReminderNotificationCenter::~DesktopReminderNotificationCenter()
{
    // The scheduled callback holds a bare this, so it must not outlive the object.
    wake_.cancel();
}

Date DesktopReminderNotificationCenter::wallNow() const
{
    return Date::fromDateTime(scheduler_.clock().wallNow());
}

void DesktopReminderNotificationCenter::authorizationState(std::function<void(ReminderNotificationAuthorizationState)> completion)
{
    notifications_.serverState([completion = std::move(completion)](DesktopNotifications::ServerState state) {
        // Only an absent server counts as denied; every other state is authorised.
        completion(state == DesktopNotifications::ServerState::absent ? ReminderNotificationAuthorizationState::denied
                                                                      : ReminderNotificationAuthorizationState::authorized);
    });
}

void DesktopReminderNotificationCenter::requestAuthorization(std::function<void(bool)> completion)
{
    // Nothing to ask the user: a server that can show notifications is the permission.
    authorizationState([completion = std::move(completion)](ReminderNotificationAuthorizationState state) {
        completion(state == ReminderNotificationAuthorizationState::authorized);
    });
}

void DesktopReminderNotificationCenter::pendingNotificationRequests(std::function<void(QList<ReminderNotificationRequest>)> completion)
{
    QList<ReminderNotificationRequest> requests;
    for (const Pending& p : pending_)
        requests.append(p.request);
    // With this as context, the call is dropped if the centre is destroyed before the timer fires.
    // The copied list does not follow later changes.
    QTimer::singleShot(0, this, [requests, completion = std::move(completion)] { completion(requests); });
}

void DesktopReminderNotificationCenter::add(const ReminderNotificationRequest& request,
                                            std::function<void(std::optional<QString>)> completion)
{
    // A request with the identifier of a pending one replaces it.
    pending_.removeIf([&](const Pending& p) { return p.request.identifier == request.identifier; });
    // A negative, infinite or NaN interval becomes zero, which makes the request due at once; a
    // NaN would otherwise spoil the comparisons of fire times.
    const double interval = std::isfinite(request.triggerInterval) ? std::max(request.triggerInterval, 0.0) : 0.0;
    // The interval is turned into a fixed wall-clock moment here, so re-arming later does not push
    // the notification back.
    pending_.append(Pending{request, wallNow().addingSeconds(interval)});
    arm();
    // No error means that the request is waiting here, not that the server has shown it.
    if (completion)
        QTimer::singleShot(0, this, [completion = std::move(completion)] { completion(std::nullopt); });
}

void DesktopReminderNotificationCenter::removePendingNotificationRequests(const QStringList& identifiers)
{
    const QSet<QString> removed(identifiers.begin(), identifiers.end());
    pending_.removeIf([&](const Pending& p) { return removed.contains(p.request.identifier); });
    // The removed request may have been the one the timer was set for.
    arm();
}

void DesktopReminderNotificationCenter::deliveredNotificationIdentifiers(std::function<void(QStringList)> completion)
{
    QStringList identifiers = delivered_.keys();
    for (const QString& identifier : showing_) {
        // One whose removal was already asked for is left out, although the server has yet to
        // answer for it.
        if (!removedWhileShowing_.contains(identifier))
            identifiers.append(identifier);
    }
    QTimer::singleShot(0, this, [identifiers, completion = std::move(completion)] { completion(identifiers); });
}

void DesktopReminderNotificationCenter::removeDeliveredNotifications(const QStringList& identifiers)
{
    for (const QString& identifier : identifiers) {
        if (const auto it = delivered_.constFind(identifier); it != delivered_.constEnd()) {
            notifications_.close(it.value());
            delivered_.erase(it);
        } else if (showing_.contains(identifier)) {
            removedWhileShowing_.insert(identifier);
        }
    }
}

void DesktopReminderNotificationCenter::resynchronize()
{
    // With nothing due this shows nothing and just sets the timer afresh from the current clock.
    deliverDue();
}

void DesktopReminderNotificationCenter::arm()
{
    wake_.cancel();
    wake_ = {};
    if (pending_.isEmpty())
        return;
    const auto earliest = std::min_element(pending_.cbegin(), pending_.cend(),
                                           [](const Pending& a, const Pending& b) { return a.fireAt < b.fireAt; });
    // Whole milliseconds, rounded up, so a wake never comes before the wall clock reached the time.
    const double seconds = std::clamp(earliest->fireAt.secondsSince(wallNow()), 0.0,
                                      std::chrono::duration<double>(kLongestWait).count());
    const auto delay = std::chrono::milliseconds(static_cast<qint64>(std::ceil(seconds * 1000.0)));
    wake_ = scheduler_.schedule(delay, [this] { deliverDue(); });
}

void DesktopReminderNotificationCenter::deliverDue()
{
    const Date now = wallNow();
    QList<Pending> due;
    // Due requests leave pending_ before any is shown, so each is handed over once. A fire time
    // equal to now is due.
    pending_.removeIf([&](const Pending& p) {
        if (p.fireAt > now)
            return false;
        due.append(p);
        return true;
    });
    // After a long sleep several may be due together: they are shown in order of their times, and
    // equal times keep the order in which they were added.
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.fireAt < b.fireAt; });
    for (const Pending& p : due) {
        const QString identifier = p.request.identifier;
        showing_.insert(identifier);
        removedWhileShowing_.remove(identifier);
        DesktopNotifications::Message message{p.request.title, p.request.body, p.request.playsDefaultSound};
        // The server's answer may come after this object is gone, hence the guarded pointer.
        notifications_.show(message, [self = QPointer(this), identifier](std::optional<quint32> id) {
            if (!self)
                return;
            self->showing_.remove(identifier);
            // remove() reports whether a removal was marked and clears the mark in the same step.
            // Such a notification is closed if it got an id and is not recorded as delivered.
            if (self->removedWhileShowing_.remove(identifier)) {
                if (id)
                    self->notifications_.close(*id);
                return;
            }
            if (id)
                self->delivered_.insert(identifier, *id);
        });
    }
    arm();
}

void DesktopReminderNotificationCenter::serverClosed(quint32 id)
{
    // The table is keyed by identifier, so the server's id has to be searched for among the
    // values. An id that is not in it changes nothing.
    for (auto it = delivered_.begin(); it != delivered_.end();) {
        if (it.value() == id)
            it = delivered_.erase(it);
        else
            ++it;
    }
}

}  // namespace ploxen
