// The home page's feedback box: blanks send nothing, the comment goes trimmed, the last dictation
// once the user ticked its check, the thank-you line only once the record is stored (two seconds, then
// an empty box), and a record that could not be stored keeps the text, for the next home page too.

#include "ui/home/FeedbackBoxModel.h"

#include "platform/Clock.h"
#include "ui/window/PageDrafts.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct Box {
    VirtualClock clock{QDateTime(QDate(2026, 12, 18), QTime(8, 0), Qt::UTC)};
    VirtualScheduler scheduler{clock};
    QList<FeedbackEntry> filed;
    std::function<void(bool)> pending;
    FeedbackBoxModel model{{scheduler,
                            [this](FeedbackEntry entry, std::function<void(bool)> stored) {
                                filed << entry;
                                pending = std::move(stored);
                            },
                            QStringLiteral("  Send the quarterly report  ")}};
};

}  // namespace

TEST(FeedbackBoxModel, BlanksEnableSendButFileNothing)
{
    Box b;
    EXPECT_FALSE(b.model.canSend());
    b.model.setText(QStringLiteral("  \n"));
    EXPECT_TRUE(b.model.canSend());
    b.model.send();
    EXPECT_TRUE(b.filed.isEmpty());
    EXPECT_FALSE(b.model.showSuccess());
    EXPECT_EQ(b.model.text(), QStringLiteral("  \n"));
}

TEST(FeedbackBoxModel, ThanksOnlyOnceStoredThenEmptiesAfterTwoSeconds)
{
    Box b;
    EXPECT_FALSE(b.model.includeTranscript());
    b.model.setIncludeTranscript(true);
    b.model.setText(QStringLiteral("  Works great\n"));
    b.model.send();
    ASSERT_EQ(b.filed.size(), 1);
    EXPECT_EQ(b.filed[0].comment, QStringLiteral("Works great"));
    EXPECT_EQ(b.filed[0].rating, 5);
    EXPECT_EQ(b.filed[0].feedbackType, QStringLiteral("transcript"));
    EXPECT_EQ(b.filed[0].transcriptText, QStringLiteral("Send the quarterly report"));
    EXPECT_FALSE(b.model.showSuccess());
    EXPECT_FALSE(b.model.canSend());

    b.pending(true);
    EXPECT_TRUE(b.model.showSuccess());
    b.scheduler.advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(b.model.text(), QStringLiteral("  Works great\n"));
    b.scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(b.model.showSuccess());
    EXPECT_EQ(b.model.text(), QString());
}

TEST(FeedbackBoxModel, AnUntickedTranscriptStaysAndAFailedStoreKeepsTheText)
{
    Box b;
    ASSERT_TRUE(b.model.hasTranscript());
    b.model.setText(QStringLiteral("Too slow"));
    b.model.send();
    ASSERT_EQ(b.filed.size(), 1);
    EXPECT_EQ(b.filed[0].transcriptText, std::nullopt);
    b.pending(false);
    EXPECT_FALSE(b.model.showSuccess());
    EXPECT_FALSE(b.model.errorText().isEmpty());
    EXPECT_EQ(b.model.text(), QStringLiteral("Too slow"));
    EXPECT_TRUE(b.model.canSend());
}

// The next home page shows the comment of a box left before it was sent or whose record could
// not be stored, and none after one left while its thank-you showed.
TEST(FeedbackBoxModel, TheNextHomePageShowsTheCommentNotSentAndNoneAfterAStoredOne)
{
    PageDrafts drafts;
    const auto nextPage = [&] {
        Box next;
        next.model.keepDrafts(drafts);
        return next.model.text();
    };
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "not stored");
        Box box;
        box.model.keepDrafts(drafts);
        box.model.setText(QStringLiteral("Great app"));
        box.model.send();
        box.pending(stored);
        EXPECT_EQ(nextPage(), stored ? QString() : QStringLiteral("Great app"));
    }
}
