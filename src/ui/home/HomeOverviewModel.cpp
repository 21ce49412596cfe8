/*
 * Turns the settings, the history and the service callbacks into ready-made display strings, all
 * reckoned in one pass by refresh() and announced with one signal. Setting changes and
 * usageChanged() go through queueRefresh(), which folds a burst of them into a single pass. A
 * finished dictation reckons nothing by itself: it asks for the account's usage. The same pass
 * also hands the raw counts to reportUsage when they differ from the last ones handed over.
 */
#include "ui/home/HomeOverviewModel.h"

#include "records/AppNotifications.h"
#include "records/LifetimeMetrics.h"
#include "settings/SettingsStore.h"
#include "ui/theme/CountText.h"

#include <QPointer>

#include <algorithm>

namespace ploxen {

HomeOverviewModel::HomeOverviewModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    QPointer<HomeOverviewModel> self(this);
    // Observers hear before the store keeps the value: the figures are reckoned on the next turn.
    const auto later = [self](const auto&) {
        if (self)
            self->queueRefresh();
    };
    historyObserver_ = s_.settings.history.observe(later);
    totalWordsObserver_ = s_.settings.totalWords.observe(later);
    remindersObserver_ = s_.settings.reminders.observe(later);
    // Each finished dictation may have moved the account's synced totals.
    observers_.push_back(s_.notifications.addObserver(
        QString(AppNotifications::transcriptionCompleted), nullptr, [self](const Notification&) {
            if (self)
                self->s_.refreshUsage();
        },
        this));
    // Called directly rather than queued, so the strings are filled in before the constructor
    // returns.
    refresh();
    s_.refreshUsage();
}

void HomeOverviewModel::openReminders()
{
    s_.notifications.post(QString(AppNotifications::showReminders), nullptr, AppNotifications::showRemindersInfo(std::nullopt));
}

HomeOverviewModel::~HomeOverviewModel()
{
    // The store is held by reference, so it must outlive this model for these calls to be valid.
    s_.settings.history.removeObserver(historyObserver_);
    s_.settings.totalWords.removeObserver(totalWordsObserver_);
    s_.settings.reminders.removeObserver(remindersObserver_);
}

void HomeOverviewModel::usageChanged()
{
    queueRefresh();
}

void HomeOverviewModel::queueRefresh()
{
    // One pass serves every change made before it runs: three settings written in a row give one
    // refresh.
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QPointer<HomeOverviewModel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Cleared before the reckoning, so that a change arriving during refresh() queues
            // another pass instead of being dropped.
            self->refreshQueued_ = false;
            self->refresh();
        },
        Qt::QueuedConnection);
}

void HomeOverviewModel::refresh()
{
    routeTag_ = s_.routeTag();
    const QList<HistoryEntry> history = s_.settings.history();
    QList<HistoryEntry> tracked;
    for (const HistoryEntry& e : history) {
        if (e.countsTowardDictationMetrics())
            tracked << e;
    }
    sessions_ = countText(LifetimeMetrics::formattedCompactMetricCount(tracked.size()), tracked.size(), QStringLiteral("session"),
                          QStringLiteral("sessions"));
    if (!s_.accountsAgree()) {
        // Never one account's figures while another account's data is loaded.
        words_ = researchRequests_ = dictationTime_ = timeSaved_ = activeReminders_ = kDash;
        Q_EMIT metricsChanged();
        // Leaving here skips reportUsage and keeps lastCounts_ as it was, so counts from
        // mismatched accounts are not filed.
        return;
    }
    // A negative stored total counts as 0.
    const qint64 local = std::max<qint64>(s_.settings.totalWords(), 0);
    // Without synced totals both are taken as 0, and the figures rest on the local count.
    const SyncedUsage synced = s_.syncedUsage().value_or(SyncedUsage{});
    words_ = LifetimeMetrics::formattedCompactMetricCount(
        LifetimeMetrics::effectiveLifetimeDictatedWordCount(local, synced.totalWords, synced.cloudWords));
    // Both times are reckoned from this computer's history alone.
    const LifetimeTimeSavedMetrics time = LifetimeMetrics::lifetimeTimeSavedMetrics(local, 0, 0, tracked, LifetimeMetrics::kDefaultTypingSpeedWPM,
                                                                                  LifetimeMetrics::kDefaultFallbackDictationWPM, s_.locale);
    dictationTime_ = LifetimeMetrics::formattedMinutesMetric(time.dictationMinutes);
    // With no words there is no saving to state, so the dash stays.
    timeSaved_ = time.totalWords < 1 ? kDash : time.savedText;
    const qint64 research = s_.researchRequestCount();
    researchRequests_ = LifetimeMetrics::formattedCompactMetricCount(research);
    const QList<ReminderEntry> reminders = s_.settings.reminders();
    const qint64 open = std::count_if(reminders.begin(), reminders.end(), [](const ReminderEntry& r) { return !r.isDone; });
    activeReminders_ = LifetimeMetrics::formattedCompactMetricCount(open);
    Q_EMIT metricsChanged();
    // The first reckoning is the column being shown; after it, only a change of the counts.
    const UsageSnapshotCounts counts{LifetimeMetrics::effectiveLifetimeDictatedWordCount(local, synced.totalWords, synced.cloudWords),
                                     qint64(tracked.size()), research, open};
    // An empty lastCounts_ equals no counts, so the first pass to get this far reports even when
    // all four are 0.
    if (lastCounts_ != counts) {
        // Stored before the call, so a refresh started from within reportUsage would not file the
        // same counts twice.
        lastCounts_ = counts;
        s_.reportUsage(counts);
    }
}

}  // namespace ploxen
