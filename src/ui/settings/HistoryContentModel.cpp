/*
 * Turns the store's history into display rows for the page. Title, emptiness and rows are read
 * from the store on demand, so nothing is copied into the model; the observer set up in the
 * constructor follows changes of the list, and tick covers the ages, which change without any
 * write.
 */
#include "ui/settings/HistoryContentModel.h"

#include "settings/SettingsStore.h"
#include "ui/home/HomeHistoryPolicy.h"
#include "ui/theme/CountText.h"

#include <QVariantMap>

namespace ploxen {

HistoryContentModel::HistoryContentModel(SettingsStore& store, Services services, QObject* parent)
    : SettingsValues(parent)
    , store_(store)
    , s_(std::move(services))
{
    add(
        QStringLiteral("historyCount"), [&store] { return QVariant(store.history().size()); }, [](const QVariant&) {},
        observing(store.history));
}

bool HistoryContentModel::empty() const
{
    return store_.history().isEmpty();
}

QString HistoryContentModel::title() const
{
    return QStringLiteral("Recent (%1)").arg(store_.history().size());
}

QVariantList HistoryContentModel::rows() const
{
    const QList<HistoryEntry>& history = store_.history();
    // Takes entries from the front, so showing the newest relies on the store keeping the newest
    // first. With 12 entries, 10 are listed while the title still says 12.
    const qsizetype listed = std::min<qsizetype>(history.size(), kListed);
    // Read once, so all ages in one list are measured from the same moment.
    const QDateTime now = s_.now();
    QVariantList list;
    for (qsizetype i = 0; i < listed; ++i) {
        const HistoryEntry& entry = history.at(i);
        // The divider is left off the last listed row: with 10 listed, index 9 gives 10 < 10,
        // which is false, even if older entries follow in the store.
        list << QVariantMap{
            {QStringLiteral("id"), entry.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("text"), entry.text},
            {QStringLiteral("age"), HomeHistoryPolicy::relativeTime(entry.timestamp.toDateTime(), now, s_.locale)},
            {QStringLiteral("latency"), QStringLiteral("%1ms").arg(entry.latencyMs)},
            {QStringLiteral("words"), countText(entry.originalWordCount(), QStringLiteral("word"), QStringLiteral("words"))},
            {QStringLiteral("origin"), entry.isLocal ? QStringLiteral("Local") : QStringLiteral("Cloud")},
            {QStringLiteral("isLocal"), entry.isLocal},
            {QStringLiteral("divider"), i + 1 < listed},
        };
    }
    return list;
}

// No signal is sent from here; the page's refresh hangs on the history observer.
void HistoryContentModel::clearHistory()
{
    store_.clearHistory();
}

}  // namespace ploxen
