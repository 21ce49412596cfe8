/*
 * Turns a list of reminders into notification requests through a chain of asynchronous steps: a
 * list from the store reaches sync, which drops the pending requests, asks for the permission
 * state and then adds the open future reminders. Each answer of the centre is queued back through
 * onMain before it touches any state. The steps share syncRevision_ and the account lease, and a
 * step of the sync chain goes on only while both are still the ones it began with. While a
 * permission question is open, latestSchedule_ holds the set to add once it is granted.
 */
#include "notes/reminders/ReminderNotificationScheduler.h"

#include "platform/MainThread.h"
#include "settings/SettingsStore.h"

#include <QMetaObject>

#include <algorithm>

namespace ploxen {

// Also the mark by which our requests are recognised: with a changed prefix, requests already
// pending under the earlier one would never be removed.
const QString ReminderNotificationScheduler::kIdentifierPrefix = QStringLiteral("tuskel-reminder-");
const QString ReminderNotificationScheduler::kTitle = QStringLiteral("Reminder");

namespace {

QString reminderNotificationUuidText(const QUuid& id)
{
    // QUuid writes lower-case digits. Prefix matching is case-sensitive, so identifiers and the
    // prefixes compared with them must both get their text here.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// "tuskel-reminder-<ACCOUNT>-<GENERATION>-": what every identifier of this lease begins with.
QString reminderNotificationAccountPrefix(const AccountDataLease& lease)
{
    // The lease must have an account, since accountID is dereferenced unchecked. The spelling has
    // to match identifier(), or the current account's own requests would count as obsolete.
    return ReminderNotificationScheduler::kIdentifierPrefix + reminderNotificationUuidText(*lease.accountID) + QLatin1Char('-')
           + reminderNotificationUuidText(lease.generation) + QLatin1Char('-');
}

}  // namespace

ReminderNotificationScheduler::ReminderNotificationScheduler(ReminderNotificationCenterClient& center,
                                                             std::function<Date()> nowProvider,
                                                             AccountDataScope& accountScope, QObject* parent)
    : QObject(parent)
    , center_(center)
    , nowProvider_(std::move(nowProvider))
    , accountScope_(accountScope)
{
    accountObserver_ = accountScope_.notificationCenter().addObserver(
        AccountDataScope::tuskelAccountDataDidChange, &accountScope_, [this](const Notification&) { accountDataDidChange(); }, this);
}

ReminderNotificationScheduler::~ReminderNotificationScheduler()
{
    stopFollowingStore();
}

QString ReminderNotificationScheduler::identifier(const QUuid& reminderId, const std::optional<QUuid>& accountID,
                                                  const std::optional<QUuid>& generation)
{
    QString identifier = kIdentifierPrefix;
    if (accountID)
        identifier += reminderNotificationUuidText(*accountID) + QLatin1Char('-');
    if (generation)
        identifier += reminderNotificationUuidText(*generation) + QLatin1Char('-');
    // With both ids the length is 16 for the prefix, 37 each for account and generation with their
    // hyphens, and 36 for the reminder: 126.
    return identifier + reminderNotificationUuidText(reminderId);
}

void ReminderNotificationScheduler::start(SettingsStore& settings)
{
    // A second start drops the earlier subscription first, so one change does not synchronise
    // twice.
    stopFollowingStore();
    settings_ = &settings;
    // Each list travels with the lease it was published under and is dropped when that account
    // is no longer current by the time it arrives.
    remindersObserver_ = settings.reminders.observe([this](const QList<ReminderEntry>& reminders) {
        const AccountDataLease lease = accountScope_.current();
        onMain([this, reminders, lease] {
            if (accountScope_.isCurrent(lease))
                sync(reminders);
        });
    });
    // sync clears pending requests only; notifications of other accounts already delivered are
    // removed by this call.
    removeOtherAccountNotifications();
    sync(settings.reminders());
}

void ReminderNotificationScheduler::stopFollowingStore()
{
    // settings_ is null once the store is destroyed, and then there is no subscription left to
    // remove.
    if (settings_ && remindersObserver_)
        settings_->reminders.removeObserver(*remindersObserver_);
    remindersObserver_.reset();
    settings_.clear();
}

void ReminderNotificationScheduler::stopForTesting()
{
    stopFollowingStore();
    isRequestingAuthorization_ = false;
    authorizationRequestID_.reset();
    latestSchedule_.reset();
    syncRevision_ = QUuid::createUuid();
}

void ReminderNotificationScheduler::onMain(std::function<void()> work)
{
    // Queued even when called on the main thread, so the work never runs inside the caller. Qt
    // discards the call if this object is destroyed first, which is why the queued lambdas use
    // self without testing it again.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void ReminderNotificationScheduler::sync(const QList<ReminderEntry>& reminders)
{
    const AccountDataLease lease = accountScope_.current();
    const QUuid revision = QUuid::createUuid();
    // Replaced before the signed-out exit below, so that signing out also ends the continuations
    // of an earlier synchronisation.
    syncRevision_ = revision;
    latestSchedule_.reset();
    if (!lease.accountID) {
        removeOtherAccountNotifications();
        return;
    }
    const Date now = nowProvider_();
    QList<ReminderEntry> desired;
    for (const ReminderEntry& reminder : reminders) {
        // A reminder due exactly now is left out, as only a later time counts as future.
        if (!reminder.isDone && reminder.dueAt > now)
            desired.append(reminder);
    }
    // Requests are added soonest first; reminders with equal due times keep the store's order.
    std::stable_sort(desired.begin(), desired.end(), [](const ReminderEntry& a, const ReminderEntry& b) { return a.dueAt < b.dueAt; });
    latestSchedule_ = Schedule{desired, lease, revision};

    center_.pendingNotificationRequests([self = QPointer(this), desired, lease, revision](QList<ReminderNotificationRequest> pending) {
        if (!self)
            return;
        self->onMain([self, desired, lease, revision, pending] {
            // If two synchronisations follow each other quickly, the first one's answer ends here
            // and only the second removes and adds.
            if (!self->accountScope_.isCurrent(lease) || self->syncRevision_ != revision)
                return;
            // Every request of ours goes, whatever account or generation it names; the desired
            // ones are added afresh.
            QStringList ours;
            for (const ReminderNotificationRequest& request : pending) {
                if (request.identifier.startsWith(kIdentifierPrefix))
                    ours.append(request.identifier);
            }
            // Must come before adding: an unchanged reminder gets the same identifier again, so a
            // later removal would take the fresh request with it.
            if (!ours.isEmpty())
                self->center_.removePendingNotificationRequests(ours);
            // With nothing to announce, the user is not asked for permission.
            if (desired.isEmpty())
                return;
            self->scheduleWhenPermitted(desired, lease, revision);
        });
    });
}

void ReminderNotificationScheduler::scheduleWhenPermitted(const QList<ReminderEntry>& reminders, const AccountDataLease& owner,
                                                          const QUuid& revision)
{
    center_.authorizationState([self = QPointer(this), reminders, owner, revision](ReminderNotificationAuthorizationState state) {
        if (!self)
            return;
        self->onMain([self, reminders, owner, revision, state] {
            if (!self->accountScope_.isCurrent(owner) || self->syncRevision_ != revision)
                return;
            switch (state) {
            case ReminderNotificationAuthorizationState::notDetermined:
                // The revision is not passed on, because the answer may come after further
                // synchronisations and uses the newest set.
                self->requestAuthorizationThenSchedule(owner);
                break;
            case ReminderNotificationAuthorizationState::denied:
                break;
            case ReminderNotificationAuthorizationState::authorized:
                self->addRequests(reminders, owner, revision);
                break;
            }
        });
    });
}

void ReminderNotificationScheduler::requestAuthorizationThenSchedule(const AccountDataLease& owner)
{
    // Later synchronisations end here while the question is open; their reminders are not lost, as
    // each has already replaced latestSchedule_.
    if (isRequestingAuthorization_)
        return;
    isRequestingAuthorization_ = true;
    const QUuid request = QUuid::createUuid();
    authorizationRequestID_ = request;
    center_.requestAuthorization([self = QPointer(this), owner, request](bool granted) {
        if (!self)
            return;
        self->onMain([self, owner, request, granted] {
            // An account change gives up the open question. Its late answer no longer matches and
            // so cannot clear the flag of a newer question.
            if (self->authorizationRequestID_ != request)
                return;
            self->authorizationRequestID_.reset();
            self->isRequestingAuthorization_ = false;
            // What is added is the latest synchronisation's set, not the one that asked.
            if (granted && self->accountScope_.isCurrent(owner) && self->latestSchedule_ && self->latestSchedule_->owner == owner)
                self->addRequests(self->latestSchedule_->reminders, owner, self->latestSchedule_->revision);
        });
    });
}

void ReminderNotificationScheduler::addRequests(const QList<ReminderEntry>& reminders, const AccountDataLease& owner,
                                                const QUuid& revision)
{
    if (!owner.accountID || !accountScope_.isCurrent(owner) || syncRevision_ != revision)
        return;
    // The clock is read again because the permission question may have stayed open for long: a
    // reminder due at 10:00, synchronised at 9:59 and granted at 10:01, is skipped.
    const Date now = nowProvider_();
    for (const ReminderEntry& reminder : reminders) {
        if (!(reminder.dueAt > now))
            continue;
        ReminderNotificationRequest request;
        request.identifier = identifier(reminder.id, owner.accountID, owner.generation);
        request.title = kTitle;
        request.body = reminder.text;
        request.userInfo = {{QStringLiteral("reminderId"), reminderNotificationUuidText(reminder.id)},
                            {QStringLiteral("accountId"), reminderNotificationUuidText(*owner.accountID)}};
        // At least one second: 0.3 seconds left becomes 1, while 90 stays 90.
        request.triggerInterval = std::max(reminder.dueAt.secondsSince(now), 1.0);
        request.playsDefaultSound = true;
        const QString added = request.identifier;
        center_.add(request, [self = QPointer(this), owner, added](std::optional<QString>) {
            if (!self)
                return;
            self->onMain([self, owner, added] {
                // Added across an account switch: it must not outlive it.
                if (!self->accountScope_.isCurrent(owner)) {
                    // The clean-up at the account change may have listed the requests before this
                    // one was added. It may also have been shown already, hence both removals.
                    self->center_.removePendingNotificationRequests({added});
                    self->center_.removeDeliveredNotifications({added});
                }
            });
        });
    }
}

QStringList ReminderNotificationScheduler::obsoleteIdentifiers(const QStringList& identifiers) const
{
    const AccountDataLease lease = accountScope_.current();
    // Signed out there is no prefix to keep, so everything of ours is obsolete.
    const std::optional<QString> keep = lease.accountID ? std::optional(reminderNotificationAccountPrefix(lease)) : std::nullopt;
    QStringList obsolete;
    for (const QString& identifier : identifiers) {
        // An identifier of the same account but an earlier generation fails the second test and is
        // removed; identifiers without our prefix are left alone.
        if (identifier.startsWith(kIdentifierPrefix) && (!keep || !identifier.startsWith(*keep)))
            obsolete.append(identifier);
    }
    return obsolete;
}

void ReminderNotificationScheduler::removeOtherAccountNotifications()
{
    // No revision is checked here: what is obsolete is judged against the lease current when the
    // answer is handled, so a late answer still removes the right ones.
    center_.pendingNotificationRequests([self = QPointer(this)](QList<ReminderNotificationRequest> pending) {
        if (!self)
            return;
        self->onMain([self, pending] {
            QStringList identifiers;
            for (const ReminderNotificationRequest& request : pending)
                identifiers.append(request.identifier);
            self->center_.removePendingNotificationRequests(self->obsoleteIdentifiers(identifiers));
        });
    });
    center_.deliveredNotificationIdentifiers([self = QPointer(this)](QStringList delivered) {
        if (!self)
            return;
        self->onMain([self, delivered] { self->center_.removeDeliveredNotifications(self->obsoleteIdentifiers(delivered)); });
    });
}

void ReminderNotificationScheduler::accountDataDidChange()
{
    assertMainThread("ReminderNotificationScheduler::accountDataDidChange");
    // Nothing is added for the new account here; that takes a new sync. Clearing the request flag
    // lets that one ask for permission even if the earlier question was never answered.
    syncRevision_ = QUuid::createUuid();
    isRequestingAuthorization_ = false;
    authorizationRequestID_.reset();
    latestSchedule_.reset();
    removeOtherAccountNotifications();
}

}  // namespace ploxen
