/*
 * Sends a summary of usage counts, at most one at a time and no sooner than the minimum interval
 * after the last stored one. reportIfDue checks the guards, reads the last time from the user
 * defaults, builds the entry and hands it to the submit service. Only an answer that it was stored
 * moves that time forward.
 */
#include "ui/home/UsageSnapshot.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace ploxen {

qint64 UsageSnapshotCounts::usageSignalCount() const
{
    // Words are left out of the sum: 30 dictations, 2 research requests and 1 reminder give 33,
    // whatever the word total. A negative sum is held to 0.
    return std::max<qint64>(0, dictationCount + researchRequests + reminderCount);
}

QString UsageSnapshotCounts::signature() const
{
    // The order is fixed: 1200 words with the counts 30, 2 and 1 give "1200|30|2|1".
    return QStringLiteral("%1|%2|%3|%4").arg(wordTotal).arg(dictationCount).arg(researchRequests).arg(reminderCount);
}

QString UsageSnapshotCounts::payload(const QDateTime& capturedAt) const
{
    const QJsonObject object{
        {QStringLiteral("captured_at"), capturedAt.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("dictation_count"), dictationCount},
        {QStringLiteral("word_total"), wordTotal},
        {QStringLiteral("research_requests"), researchRequests},
        {QStringLiteral("reminder_count"), reminderCount},
        {QStringLiteral("usage_signal_count"), usageSignalCount()},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

namespace UsageSnapshotThrottlePolicy {

bool permitsSubmission(std::optional<Date> lastSubmittedAt, Date now)
{
    if (!lastSubmittedAt)
        return true;
    // A gap of exactly the minimum interval is already enough.
    return now.secondsSince(*lastSubmittedAt) >= kMinimumIntervalSeconds;
}

}  // namespace UsageSnapshotThrottlePolicy

UsageSnapshotReporter::UsageSnapshotReporter(Services services)
    : s_(std::move(services))
{
}

void UsageSnapshotReporter::reportIfDue(const UsageSnapshotCounts& counts)
{
    // Automation runs are not usage; one snapshot is on its way at a time.
    if (!s_.defaults || *inFlight_ || s_.automationActive())
        return;
    // One clock reading serves the interval check, the payload, the entry and the stored time, so
    // they cannot disagree.
    const QDateTime nowTime = s_.clock.wallNow().toUTC();
    const Date now = Date::fromDateTime(nowTime);
    const std::optional<double> last = s_.defaults->doubleValue(kLastSentAtKey);
    // An unusable stored number counts as never sent. NaN would otherwise fail the interval
    // comparison every time and stop reports for good.
    const std::optional<Date> lastSent = last && std::isfinite(*last) ? std::optional<Date>(Date(*last)) : std::nullopt;
    if (!UsageSnapshotThrottlePolicy::permitsSubmission(lastSent, now))
        return;
    FeedbackEntry entry = FeedbackEntry::make(5, QStringLiteral("privacy-safe usage snapshot"), std::nullopt, QStringLiteral("usage_analytics"),
                                              counts.payload(nowTime), QStringLiteral("1"), QStringLiteral("overview_usage_v1"), nowTime);
    *inFlight_ = true;
    // The in-flight flag is raised before submitting, so an answer given during the call itself
    // can still clear it.
    std::shared_ptr<UserDefaults> defaults = s_.defaults;
    const QString signature = counts.signature();
    // The answer may come after the reporter is gone: it holds only what it needs.
    s_.submit(std::move(entry), [inFlight = inFlight_, defaults, signature, now](bool stored) {
        *inFlight = false;
        if (!stored) {
            LogLine("[Home]", QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Usage snapshot not stored; it is tried again later"));
            return;
        }
        // Written only on success: after a failure the old time stands, and the next call may try
        // again without waiting out a new interval.
        defaults->setString(kSignatureKey, signature);
        defaults->setDouble(kLastSentAtKey, now.secondsSinceReferenceDate());
    });
}

}  // namespace ploxen
