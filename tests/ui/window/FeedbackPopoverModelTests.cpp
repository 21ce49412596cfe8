// The sidebar's feedback popover: the message goes as typed with rating 5, the last dictation only
// once the user ticked its check, the banner only once the record is stored (two seconds, then an empty
// form), a failed store keeps the text; pasting appends at the end (the shortcut skips blank
// text, the menu does not); Cut empties the message only once the clipboard holds it. A message
// not sent waits for the next popover; a stored one does not, even while its banner shows.

#include "ui/window/FeedbackPopoverModel.h"

#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include "support/RefusingClipboard.h"
#include "ui/window/PageDrafts.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct Popover {
    explicit Popover(Clipboard* clipboard = nullptr)
        : model({scheduler, clipboard ? clipboard : &memory,
                 [this](FeedbackEntry entry, std::function<void(bool)> stored) {
                     filed << entry;
                     pending = std::move(stored);
                 },
                 QStringLiteral("  Send the quarterly report  ")})
    {
    }
    VirtualClock clock{QDateTime(QDate(2026, 12, 18), QTime(8, 0), Qt::UTC)};
    VirtualScheduler scheduler{clock};
    InMemoryClipboard memory;
    QList<FeedbackEntry> filed;
    std::function<void(bool)> pending;
    FeedbackPopoverModel model;
};

}  // namespace

TEST(FeedbackPopoverModel, TheMessageGoesAsTypedAndTheBannerShowsOnlyOnceStoredThenTheFormEmpties)
{
    Popover p;
    EXPECT_FALSE(p.model.canSend());
    p.model.send();
    EXPECT_TRUE(p.filed.isEmpty());

    EXPECT_FALSE(p.model.includeTranscript());
    p.model.setIncludeTranscript(true);
    p.model.setFeedbackText(QStringLiteral("  "));
    ASSERT_TRUE(p.model.canSend());
    p.model.send();
    ASSERT_EQ(p.filed.size(), 1);
    EXPECT_EQ(p.filed[0].comment, QStringLiteral("  "));
    EXPECT_EQ(p.filed[0].rating, 5);
    EXPECT_EQ(p.filed[0].feedbackType, QStringLiteral("transcript"));
    EXPECT_EQ(p.filed[0].transcriptText, QStringLiteral("Send the quarterly report"));
    EXPECT_FALSE(p.model.showSuccess());
    EXPECT_FALSE(p.model.canSend());

    p.pending(true);
    EXPECT_TRUE(p.model.showSuccess());
    p.scheduler.advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(p.model.feedbackText(), QStringLiteral("  "));
    p.scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(p.model.showSuccess());
    EXPECT_EQ(p.model.feedbackText(), QString());
}

TEST(FeedbackPopoverModel, AnUntickedTranscriptStaysAndAFailedStoreKeepsTheTextWithoutBanner)
{
    Popover p;
    p.model.setFeedbackText(QStringLiteral("Too slow"));
    p.model.send();
    ASSERT_EQ(p.filed.size(), 1);
    EXPECT_EQ(p.filed[0].transcriptText, std::nullopt);
    p.pending(false);
    EXPECT_FALSE(p.model.showSuccess());
    EXPECT_FALSE(p.model.errorText().isEmpty());
    EXPECT_EQ(p.model.feedbackText(), QStringLiteral("Too slow"));
    EXPECT_TRUE(p.model.canSend());
}

TEST(FeedbackPopoverModel, PastingAppendsAtTheEndAndOnlyTheMenuTakesBlankText)
{
    const struct {
        const char* clipboard;  // nullptr: an image, no text
        bool shortcut;
        const char* after;
    } cases[] = {
        {" world", false, "Hello world"},
        {" world", true, "Hello world"},
        {" \n", false, "Hello \n"},
        {" \n", true, "Hello"},
        {nullptr, false, "Hello"},
        {nullptr, true, "Hello"},
    };
    for (const auto& c : cases) {
        Popover p;
        if (c.clipboard)
            p.memory.copyFromOtherApplication(QString::fromUtf8(c.clipboard));
        else
            p.memory.setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
        p.model.setFeedbackText(QStringLiteral("Hello"));
        c.shortcut ? p.model.pasteShortcut() : p.model.paste();
        EXPECT_EQ(p.model.feedbackText(), QString::fromUtf8(c.after)) << (c.clipboard ? c.clipboard : "image") << " " << c.shortcut;
    }
}

// Another application slow to give what it copied (a busy machine) still has its text pasted,
// when it comes: a paste waits for it as long as any other paste does.
TEST(FeedbackPopoverModel, APasteWaitsForAnApplicationSlowToGiveItsText)
{
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    InMemoryClipboard slow(&scheduler);
    slow.copyFromOtherApplication(QStringLiteral(" world"));
    slow.setOwnerAnswersAfter(std::chrono::seconds(2));
    Popover p(&slow);
    p.model.setFeedbackText(QStringLiteral("Hello"));
    p.model.paste();
    scheduler.advance(std::chrono::seconds(1));
    EXPECT_EQ(p.model.feedbackText(), QStringLiteral("Hello"));
    scheduler.advance(std::chrono::seconds(1));
    EXPECT_EQ(p.model.feedbackText(), QStringLiteral("Hello world"));
}

TEST(FeedbackPopoverModel, CutEmptiesTheMessageOnlyOnceTheClipboardHoldsIt)
{
    Popover p;
    p.model.setFeedbackText(QStringLiteral("The whole message"));
    EXPECT_TRUE(p.model.cutAll());
    EXPECT_EQ(p.memory.text(), QStringLiteral("The whole message"));
    EXPECT_EQ(p.model.feedbackText(), QString());

    test::RefusingClipboard refusing;
    Popover q(&refusing);
    q.model.setFeedbackText(QStringLiteral("Keep me"));
    EXPECT_FALSE(q.model.copyAll());
    EXPECT_FALSE(q.model.cutAll());
    EXPECT_EQ(q.model.feedbackText(), QStringLiteral("Keep me"));
}

// The next popover opens with the message of one closed before it was sent, or whose record could
// not be stored, and empty after one closed while its thank-you showed.
TEST(FeedbackPopoverModel, TheNextPopoverOpensWithTheMessageNotSentAndEmptyAfterAStoredOne)
{
    PageDrafts drafts;
    const auto nextOpening = [&] {
        Popover next;
        next.model.keepDrafts(drafts);
        return next.model.feedbackText();
    };
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "not stored");
        Popover p;
        p.model.keepDrafts(drafts);
        p.model.setFeedbackText(QStringLiteral("The orb flickers"));
        EXPECT_EQ(nextOpening(), QStringLiteral("The orb flickers"));
        p.model.send();
        p.pending(stored);
        EXPECT_EQ(p.model.showSuccess(), stored);
        EXPECT_EQ(nextOpening(), stored ? QString() : QStringLiteral("The orb flickers"));
        p.model.cancel();
        EXPECT_EQ(nextOpening(), QString());
    }
}
