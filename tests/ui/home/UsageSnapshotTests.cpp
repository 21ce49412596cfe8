// The privacy-safe usage snapshot: the six-hour throttle at its edges, a payload of counts only,
// one snapshot per six hours across visits, none under automation, and a mark that moves only once
// the record is stored.

#include "ui/home/UsageSnapshot.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Drives the usage snapshot reporter with a virtual clock, defaults held in memory and a submit
// function that only records what it is given. A report passes the automation check and the
// throttle, is filed as a feedback entry, and moves the stored mark when its callback reports
// success. The tests hold that callback, so they can look at the time between filing and storing.
// This fixed moment is the start of the clock and appears in the expected payload.
const QDateTime kNow = QDateTime(QDate(2026, 12, 18), QTime(8, 0, 0), Qt::UTC);

// The reporter is declared last because its services refer to the members above it and capture
// this; they must exist before it and outlive it.
struct Reporter {
    VirtualClock clock{kNow};
    InMemoryDefaultsDomain domain;
    std::shared_ptr<UserDefaults> defaults = domain.standard();
    QList<FeedbackEntry> filed;
    // The callbacks of filed entries not yet answered, oldest first.
    QList<std::function<void(bool)>> pending;
    bool automation = false;
    UsageSnapshotReporter reporter{{defaults, clock,
                                    [this](FeedbackEntry entry, std::function<void(bool)> stored) {
                                        filed << entry;
                                        pending << stored;
                                    },
                                    [this] { return automation; }}};

    // Answers the oldest waiting entry as stored or failed. The callback is taken off the list
    // before it is called.
    void store(bool ok)
    {
        ASSERT_FALSE(pending.isEmpty());
        pending.takeFirst()(ok);
    }
};

}  // namespace

TEST(UsageSnapshotThrottlePolicy, PermitsFromSixHoursOnAndNeverBeforeAFutureMark)
{
    const Date now = Date::fromDateTime(kNow);
    // Exactly 21600 seconds is already enough, while 21599.9 is not. No mark at all permits, and a
    // negative age stands for a mark in the future, which refuses.
    const struct {
        std::optional<double> secondsAgo;
        bool permitted;
    } cases[] = {{std::nullopt, true}, {21600, true}, {21599.9, false}, {21601, true}, {600, false}, {-60, false}};
    for (const auto& c : cases) {
        // The sign turns an age into a moment: 600 gives ten minutes before now, and -60 gives one
        // minute after it.
        const std::optional<Date> last = c.secondsAgo ? std::optional<Date>(now.addingSeconds(-*c.secondsAgo)) : std::nullopt;
        EXPECT_EQ(UsageSnapshotThrottlePolicy::permitsSubmission(last, now), c.permitted) << c.secondsAgo.value_or(-1);
    }
}

TEST(UsageSnapshotReporter, FilesCountsOnlyOncePerSixHoursAndMovesTheMarkWhenStored)
{
    Reporter r;
    // In order: words, dictations, research requests, reminders. The signal count expected below
    // is 37 + 4 + 2 = 43, so the words are left out of it.
    const UsageSnapshotCounts counts{1520, 37, 4, 2};
    r.reporter.reportIfDue(counts);
    ASSERT_EQ(r.filed.size(), 1);
    const FeedbackEntry& entry = r.filed.first();
    EXPECT_EQ(entry.comment, QStringLiteral("privacy-safe usage snapshot"));
    EXPECT_EQ(entry.feedbackType, QStringLiteral("usage_analytics"));
    EXPECT_EQ(entry.rating, 5);
    EXPECT_EQ(entry.transcriptText, std::nullopt);
    EXPECT_EQ(entry.diagnosticsVersion, QStringLiteral("1"));
    EXPECT_EQ(entry.diagnosticsScope, QStringLiteral("overview_usage_v1"));
    // A missing payload becomes an empty object here, so it fails the comparison instead of
    // reading an empty optional.
    const QJsonObject payload = QJsonDocument::fromJson(entry.diagnosticsPayload.value_or(QString()).toUtf8()).object();
    EXPECT_EQ(payload, (QJsonObject{{"captured_at", "2026-12-18T08:00:00Z"},
                                    {"word_total", 1520},
                                    {"dictation_count", 37},
                                    {"research_requests", 4},
                                    {"reminder_count", 2},
                                    {"usage_signal_count", 43}}));

    // Nothing is marked until the record is stored; a second occasion meanwhile files nothing.
    r.reporter.reportIfDue(counts);
    EXPECT_EQ(r.filed.size(), 1);
    EXPECT_FALSE(r.defaults->value(UsageSnapshotReporter::kLastSentAtKey).isValid());
    r.store(true);
    // The signature is the four counts in the same order, joined by bars.
    EXPECT_EQ(r.defaults->stringValue(UsageSnapshotReporter::kSignatureKey), QStringLiteral("1520|37|4|2"));

    // Ten minutes later, with other counts: nothing. Six hours and a second after: again.
    r.clock.advance(std::chrono::minutes(10));
    // Changed counts do not get past the throttle; only the time since the mark does.
    r.reporter.reportIfDue({1600, 40, 4, 1});
    EXPECT_EQ(r.filed.size(), 1);
    // Ten minutes have already passed, so this brings the total to 21601 seconds since the mark.
    r.clock.advance(std::chrono::seconds(21600 - 600 + 1));
    r.reporter.reportIfDue({1600, 40, 4, 1});
    EXPECT_EQ(r.filed.size(), 2);
}

TEST(UsageSnapshotReporter, AFailedStoreLeavesTheMarkAndAutomationFilesNothing)
{
    Reporter r;
    r.reporter.reportIfDue({});
    r.store(false);
    EXPECT_FALSE(r.defaults->value(UsageSnapshotReporter::kLastSentAtKey).isValid());
    // The clock has not moved, so this shows that a failure also ends the wait for the first entry
    // and lets the next one through at once.
    r.reporter.reportIfDue({});
    EXPECT_EQ(r.filed.size(), 2);
    // The empty history: every count 0.
    EXPECT_EQ(QJsonDocument::fromJson(r.filed.last().diagnosticsPayload->toUtf8()).object().value("usage_signal_count"), QJsonValue(0));

    // A new reporter with no mark and nothing waiting, so only the automation can hold its report
    // back.
    Reporter automated;
    automated.automation = true;
    automated.reporter.reportIfDue({10, 1, 0, 0});
    EXPECT_TRUE(automated.filed.isEmpty());
}
