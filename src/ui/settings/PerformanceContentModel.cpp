/*
 * Feeds the page its memory and cache figures and runs the clean-up and the export. Showing the
 * page reads the figures and starts a chain in which each timer run reads them again and books the
 * next. The figures are copied into members, so the getters answer from the last reading without
 * asking the store. Timer callbacks capture this object, which is why the destructor cancels the
 * handles it holds.
 */
#include "ui/settings/PerformanceContentModel.h"

#include "settings/SettingsStore.h"


namespace ploxen {

namespace {

QString levelName(MemoryLevel level)
{
    switch (level) {
    case MemoryLevel::healthy: return QStringLiteral("healthy");
    case MemoryLevel::normal: return QStringLiteral("normal");
    case MemoryLevel::warning: return QStringLiteral("warning");
    case MemoryLevel::critical: return QStringLiteral("critical");
    }
    return QStringLiteral("healthy");
}

}  // namespace

PerformanceContentModel::PerformanceContentModel(SettingsStore& store, Scheduler& scheduler, Services services, QObject* parent)
    : SettingsValues(parent)
    , store_(store)
    , s_(std::move(services))
    , scheduler_(scheduler)
{
    add(store.autoCleanup);
    add(store.useOnboardingV2);
    add(
        store.historyRetentionLimit.name(), [&store] { return QVariant(store.historyRetentionLimit()); },
        [&store](const QVariant& v) {
            bool ok = false;
            const qint64 limit = v.toLongLong(&ok);
            // A value that does not convert to a number leaves the stored limit as it was.
            if (ok)
                store.historyRetentionLimit = limit;
        },
        observing(store.historyRetentionLimit));
    // Calling an empty std::function would throw, so without a factory the pointer simply stays
    // null.
    if (s_.makeFeedback)
        feedback_ = s_.makeFeedback(this);
}

PerformanceContentModel::~PerformanceContentModel()
{
    refresh_.cancel();
    for (const TimerHandle& reset : exportResets_)
        reset.cancel();
}

void PerformanceContentModel::shown()
{
    updateStats();
    // Dropping the pending run first keeps a second call from leaving two refresh chains side by
    // side.
    refresh_.cancel();
    scheduleRefresh();
}

void PerformanceContentModel::scheduleRefresh()
{
    // Each run stores the next handle in the same member, so cancelling that one stops the whole
    // chain.
    refresh_ = scheduler_.schedule(kRefreshInterval, [this] {
        updateStats();
        scheduleRefresh();
    });
}

QString PerformanceContentModel::historyLimitCaption() const
{
    return QStringLiteral("Keep last %1 entries").arg(store_.historyRetentionLimit());
}

void PerformanceContentModel::updateStats()
{
    const auto memory = store_.getMemoryInfo();
    memoryUsage_ = memory.usage;
    memoryLevel_ = levelName(memory.status);
    memoryMessage_ = memory.message;
    cacheSize_ = store_.getFormattedCacheSize();
    Q_EMIT statsChanged();
}

void PerformanceContentModel::clearAllCaches()
{
    store_.performManualCleanup();
    // Read at once, as the next timed refresh may be up to 5 seconds away.
    updateStats();
}

void PerformanceContentModel::exportHistory()
{
    const std::optional<QString> path = store_.exportHistory(false);
    if (!path)
        return;
    s_.reveal(*path);
    showExportSuccess_ = true;
    Q_EMIT exportChanged();
    // Each export schedules its own reset, so a second export within the 2 seconds ends with
    // the first one's reset. Cancelled with the page.
    exportResets_.push_back(scheduler_.schedule(kExportSuccessLook, [this] {
        showExportSuccess_ = false;
        Q_EMIT exportChanged();
    }));
}

}  // namespace ploxen
