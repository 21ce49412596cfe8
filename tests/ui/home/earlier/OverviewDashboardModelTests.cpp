// The statistics column of the alternative home layouts: its figures from the history and the
// synced usage, and the feedback box, which confirms only what the feedback store answered and
// attaches the last transcript only while it is shown and ticked.

#include "ui/home/earlier/OverviewDashboardModel.h"

#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;
using Outcome = OverviewDashboardModel::Outcome;

namespace {

// Each test drives one dashboard model over a signed-in settings store, with time that moves only
// when the test advances it. Store changes are followed by settle() before the figures are read,
// while the synced usage is asked for through a callback and can be swapped at any point.
// Submitting records the entry and parks the completion callback in `answer`, so the test decides
// when the upload ends and with which outcome. The model is the last member, so it is destroyed
// first, while the store and the values its callbacks capture still exist.
struct Column {
    test::SignedIn t;
    SettingsStore& store = t.make();
    QList<FeedbackEntry> submitted;
    std::function<void(Outcome)> answer;
    // Left empty, there is no synced usage and the word total rests on the store alone.
    std::optional<OverviewDashboardModel::SyncedUsage> synced;
    std::unique_ptr<OverviewDashboardModel> model;

    Column()
    {
        OverviewDashboardModel::Services services{store, store.scheduler()};
        services.syncedUsage = [this] { return synced; };
        services.submit = [this](FeedbackEntry entry, std::function<void(Outcome)> done) {
            submitted << entry;
            // The callback is stored and not run, so the model stays in its sending state until a
            // test calls `answer`.
            answer = std::move(done);
        };
        model = std::make_unique<OverviewDashboardModel>(std::move(services));
    }
    void settle() { t.h.settle(); }
    void advance(Duration by) { t.h.time.advance(by); }
};

TEST(OverviewDashboardModel, FiguresComeFromTheHistoryAndTheLargerWordTotal)
{
    Column column;
    EXPECT_EQ(column.model->averageLatency(), QStringLiteral("\u2014"));
    EXPECT_EQ(column.model->totalDictationTime(), QStringLiteral("0 min"));
    column.store.totalWords = 450;
    column.settle();
    // 450 words typed at 45 a minute, none dictated.
    EXPECT_EQ(column.model->timeSaved(), QStringLiteral("10 min"));
    EXPECT_EQ(column.model->wordsDictated(), QStringLiteral("450"));
    // No settle() follows: the figure has to reflect the new value as soon as it is read. 1200
    // beats the store's 450 and is shown as 1.2K.
    column.synced = OverviewDashboardModel::SyncedUsage{1200, 50};
    EXPECT_EQ(column.model->wordsDictated(), QStringLiteral("1.2K"));
    QList<HistoryEntry> history;
    // The mean latency is (100 + 200 + 400) / 3 = 233.3, shown as 233ms, and three recordings of
    // 3000 s make 9000 s, which is 2 hr 30 min.
    for (qint64 latency : {100, 200, 400})
        history << HistoryEntry::make({.text = QStringLiteral("three words here"), .latencyMs = latency, .recordingDurationSeconds = 3000});
    column.store.history = history;
    column.settle();
    EXPECT_EQ(column.model->averageLatency(), QStringLiteral("233ms"));
    EXPECT_EQ(column.model->totalDictationTime(), QStringLiteral("2 hr 30 min"));
}

TEST(OverviewDashboardModel, SentIsSaidOnlyWhenTheUploadWorkedAndAFailureKeepsTheText)
{
    const struct {
        Outcome answer;
        const char* shown;
        bool keepsText;
    } cases[] = {{Outcome::sent, "sent", false}, {Outcome::saved, "saved", false}, {Outcome::failed, "failed", true}};
    for (const auto& c : cases) {
        Column column;
        // Two blanks count as feedback: they can be sent, and the comment arrives untrimmed.
        column.model->setFeedbackText(QStringLiteral("  "));
        EXPECT_TRUE(column.model->canSend());
        column.model->sendFeedback();
        // Twice while sending sends once.
        column.model->sendFeedback();
        ASSERT_EQ(column.submitted.size(), 1);
        EXPECT_EQ(column.submitted.first().comment, QStringLiteral("  "));
        // The test sets no rating, so 5 is what a new model starts with.
        EXPECT_EQ(column.submitted.first().rating, 5);
        EXPECT_TRUE(column.model->isSending());
        EXPECT_EQ(column.model->outcome(), QString());
        // Five seconds without an answer must confirm nothing, since time passing is no proof of
        // delivery.
        column.advance(5s);
        EXPECT_EQ(column.model->outcome(), QString());
        column.answer(c.answer);
        EXPECT_FALSE(column.model->isSending());
        EXPECT_EQ(column.model->outcome(), QString::fromUtf8(c.shown));
        // The outcome is cleared once the confirmation time has run, but a failed text is still in
        // the box, ready to be sent again.
        column.advance(OverviewDashboardModel::kConfirmation);
        EXPECT_EQ(column.model->outcome(), QString());
        EXPECT_EQ(column.model->feedbackText(), c.keepsText ? QStringLiteral("  ") : QString());
    }
}

TEST(OverviewDashboardModel, TheLastTranscriptGoesOnlyWhileShownAndTicked)
{
    // A transcript is attached when it is not empty, the last recording was not silent and the box
    // is ticked. The last three rows each break one of these conditions.
    const struct {
        const char* transcript;
        bool silent;
        bool ticked;
        bool attached;
    } cases[] = {
        {"Send the report", false, true, true},
        {"Send the report", false, false, false},
        {"Send the report", true, true, false},
        {"", false, true, false},
    };
    for (const auto& c : cases) {
        Column column;
        column.store.lastTranscriptText = QString::fromUtf8(c.transcript);
        column.store.lastRecordingSilent = c.silent;
        column.settle();
        column.model->setAttachTranscript(c.ticked);
        column.model->setFeedbackText(QStringLiteral("It missed a word"));
        column.model->sendFeedback();
        ASSERT_EQ(column.submitted.size(), 1);
        // The optional itself is checked, so an attached empty string would fail the row with no
        // transcript.
        EXPECT_EQ(column.submitted.first().transcriptText.has_value(), c.attached) << c.transcript << c.silent << c.ticked;
        if (c.attached)
            EXPECT_EQ(*column.submitted.first().transcriptText, QString::fromUtf8(c.transcript));
    }
}

TEST(OverviewDashboardModel, NothingIsSentWithoutTextOrWithoutAStore)
{
    Column column;
    column.model->sendFeedback();
    EXPECT_TRUE(column.submitted.isEmpty());
    test::SignedIn t;
    SettingsStore& store = t.make();
    // Only the store and the scheduler are given here. With `submit` unset, text alone must not
    // make the model sendable, and sending must not enter the sending state.
    OverviewDashboardModel offline({store, store.scheduler()});
    offline.setFeedbackText(QStringLiteral("hello"));
    EXPECT_FALSE(offline.canSend());
    offline.sendFeedback();
    EXPECT_FALSE(offline.isSending());
}

}  // namespace
