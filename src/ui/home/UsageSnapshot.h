#pragma once

// The privacy-safe usage snapshot the home page files through the feedback store: counts only
// (words, dictations, research requests, open reminders), never a word the user dictated or
// typed, at most once every six hours across all accounts of this computer. Nothing is filed while
// the installed-application automation runs, and the six-hour mark moves only once the record is
// stored. Main thread only.

#include "platform/Date.h"
#include "records/FeedbackEntry.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class Clock;
class UserDefaults;

struct UsageSnapshotCounts {
    qint64 wordTotal = 0;
    qint64 dictationCount = 0;
    qint64 researchRequests = 0;
    qint64 reminderCount = 0;

    // Dictations, research requests and reminders, not below 0.
    qint64 usageSignalCount() const;
    // "words|dictations|research|reminders", e.g. "1520|37|4|2".
    QString signature() const;
    // The one-line JSON object of the counts and `capturedAt` (UTC, whole seconds).
    QString payload(const QDateTime& capturedAt) const;
    bool operator==(const UsageSnapshotCounts&) const = default;
};

namespace UsageSnapshotThrottlePolicy {

inline constexpr double kMinimumIntervalSeconds = 21600;

// None before: yes. Otherwise only from six hours after it (a date ahead of now waits for its
// own six hours).
bool permitsSubmission(std::optional<Date> lastSubmittedAt, Date now);

}  // namespace UsageSnapshotThrottlePolicy

class UsageSnapshotReporter {
public:
    static inline const QString kLastSentAtKey = QStringLiteral("home.overview.usage.snapshot.lastSentAt");
    static inline const QString kSignatureKey = QStringLiteral("home.overview.usage.snapshot.signature");

    struct Services {
        std::shared_ptr<UserDefaults> defaults;  // the device-wide preferences
        const Clock& clock;
        // Stores the record (and uploads it in the background); `stored` tells whether the
        // record reached this computer's feedback file.
        std::function<void(FeedbackEntry, std::function<void(bool stored)>)> submit;
        std::function<bool()> automationActive = [] { return false; };
    };

    explicit UsageSnapshotReporter(Services services);

    // Files a snapshot of `counts` when six hours have passed since the last one.
    void reportIfDue(const UsageSnapshotCounts& counts);

private:
    Services s_;
    std::shared_ptr<bool> inFlight_ = std::make_shared<bool>(false);
};

}  // namespace ploxen
