/*
 * Builds the summary in two passes: sessions are first gathered into one TopicStats per topicKey,
 * then the sorted topics are written out as lines. The order of the input matters, because the
 * first session met for a key supplies the displayed name and ties in total time keep the order of
 * first appearance.
 */
#include "ui/timers/WorkTimerTopicSummary.h"

#include "ui/theme/CountText.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ploxen::WorkTimerTopicSummary {

namespace {

struct TopicStats {
    QString displayName;
    qint64 count = 0;
    double totalSeconds = 0;
};

// Rounded half away from zero; far beyond any real duration it stays at the largest count.
qint64 roundedSeconds(double seconds)
{
    // NaN and negative infinity give 0, as neither is greater than 0.
    if (!std::isfinite(seconds))
        return seconds > 0 ? std::numeric_limits<qint64>::max() : 0;
    const double rounded = std::round(seconds);
    // The limit lies just under 2^63, about 9.22e18, beyond which the cast would be undefined.
    if (rounded >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(rounded);
}

}  // namespace

QString topicKey(const QString& taskName)
{
    return taskName.toLower().simplified();
}

QString longDuration(double seconds)
{
    // Rounding comes before the split, so 3599.6 s becomes 3600 and reads "1h 0m", not "59m"; 5430
    // s reads "1h 30m".
    const qint64 rounded = roundedSeconds(seconds);
    const qint64 clamped = std::max<qint64>(rounded, 0);
    const qint64 hours = clamped / 3600;
    const qint64 minutes = (clamped - hours * 3600) / 60;
    if (rounded >= 3600)
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
    return QStringLiteral("%1m").arg(minutes);
}

QString buildTopicSummary(const QList<WorkTimerSession>& sessions, const QString& dateText)
{
    QList<TopicStats> topics;
    QHash<QString, qsizetype> index;
    for (const WorkTimerSession& session : sessions) {
        const QString key = topicKey(session.taskName);
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            index.insert(key, topics.size());
            topics.append(TopicStats{session.taskName, 1, session.elapsedSeconds});
        } else {
            TopicStats& topic = topics[*found];
            ++topic.count;
            topic.totalSeconds += session.elapsedSeconds;
        }
    }
    std::stable_sort(topics.begin(), topics.end(), [](const TopicStats& a, const TopicStats& b) { return a.totalSeconds > b.totalSeconds; });

    double total = 0;
    for (const TopicStats& topic : topics)
        total += topic.totalSeconds;

    const QString dot = QStringLiteral(" \u00B7 ");
    // The empty last entry becomes a blank line between the totals and the topics once joined.
    QStringList lines{QStringLiteral("## Work Timer Summary by Topic"),
                      QStringLiteral("Generated ") + dateText + dot + countText(sessions.size(), QStringLiteral("session"), QStringLiteral("sessions")) + dot
                          + longDuration(total) + QStringLiteral(" total"),
                      QString()};
    for (const TopicStats& topic : topics) {
        // A total of zero would divide by zero, so each share is then 0. Shares are rounded one by
        // one and need not add up to 100: three equal topics show 33% each.
        const qint64 percent = total > 0 ? roundedSeconds(topic.totalSeconds / total * 100) : 0;
        lines << QStringLiteral("**") + topic.displayName + QStringLiteral("** \u2014 ") + longDuration(topic.totalSeconds)
                     + QStringLiteral(" (") + QString::number(percent) + QStringLiteral("%, ")
                     + countText(topic.count, QStringLiteral("session"), QStringLiteral("sessions")) + QLatin1Char(')');
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ploxen::WorkTimerTopicSummary
