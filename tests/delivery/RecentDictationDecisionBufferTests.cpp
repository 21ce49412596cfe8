#include "delivery/RecentDictationDecisionBuffer.h"

#include "platform/Clock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace ploxen {
namespace {

using Buffer = RecentDictationDecisionBuffer;

const Date kStart(800'000'000);
const QString kFirst = QStringLiteral("Hello there.");   // 12 characters
const QString kSecond = QStringLiteral("Second part.");  // 12 characters

Buffer::Scope editorScope(const QString& title = QStringLiteral("Draft"))
{
    return *Buffer::Scope::make(QStringLiteral("org.editor"), 4242, title);
}

QStringList textsOf(const QList<Buffer::Turn>& turns)
{
    QStringList texts;
    for (const Buffer::Turn& turn : turns)
        texts.append(turn.text);
    return texts;
}

class RecentDictationDecisionBufferTest : public ::testing::Test {
protected:
    VirtualClock clock;
    Buffer buffer{clock};

    void recordBoth(Date at = kStart)
    {
        ASSERT_TRUE(buffer.recordExternalDelivery(kFirst, editorScope(), true, true, at));
        ASSERT_TRUE(buffer.recordExternalDelivery(kSecond, editorScope(), true, true, at));
    }
    void expectEmpty()
    {
        EXPECT_EQ(buffer.scope(), std::nullopt);
        EXPECT_TRUE(buffer.turns().isEmpty());
    }
};

TEST(RecentDictationDecisionBufferScopeTest, NeedsAnIdentifiableWindowAndKeepsValuesUntrimmed)
{
    struct Case {
        const char* name;
        std::optional<QString> bundleIdentifier;
        qint32 processIdentifier;
        std::optional<QString> windowTitle;
        bool made;
    };
    const Case cases[] = {
        {"complete", QStringLiteral("org.editor"), 1, QStringLiteral("Draft"), true},
        {"no identifier", std::nullopt, 7, QStringLiteral("Draft"), false},
        {"blank identifier", QStringLiteral(" \n\u00a0"), 7, QStringLiteral("Draft"), false},
        {"process 0", QStringLiteral("org.editor"), 0, QStringLiteral("Draft"), false},
        {"negative process", QStringLiteral("org.editor"), -3, QStringLiteral("Draft"), false},
        {"no title", QStringLiteral("org.editor"), 7, std::nullopt, false},
        {"blank title", QStringLiteral("org.editor"), 7, QStringLiteral("\t\u3000"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Buffer::Scope::make(c.bundleIdentifier, c.processIdentifier, c.windowTitle).has_value(), c.made) << c.name;

    const auto padded = Buffer::Scope::make(QStringLiteral(" org.editor "), 9, QStringLiteral("Draft "));
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->bundleIdentifier, QStringLiteral(" org.editor "));
    EXPECT_EQ(padded->windowTitle, QStringLiteral("Draft "));
    EXPECT_NE(*padded, *Buffer::Scope::make(QStringLiteral("org.editor"), 9, QStringLiteral("Draft")));
    EXPECT_NE(qHash(editorScope()), qHash(editorScope(QStringLiteral("Other"))));
}

TEST_F(RecentDictationDecisionBufferTest, TurnsExpireAfterTenMinutesOrWhenDatedInTheFuture)
{
    struct Case {
        double ageAtQuery;
        bool kept;
    };
    const Case cases[] = {
        {0, true},
        {600, true},
        {600.5, false},
        {-0.5, false},  // the clock was set back
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ageAtQuery);
        buffer.reset();
        ASSERT_TRUE(buffer.recordExternalDelivery(kFirst, editorScope(), true, true, kStart));
        const auto block = buffer.eligibleTrailingBlock(editorScope(), kFirst, kStart.addingSeconds(c.ageAtQuery));
        EXPECT_EQ(block.has_value(), c.kept);
        EXPECT_EQ(buffer.turns().size(), c.kept ? 1 : 0);
        EXPECT_EQ(buffer.scope().has_value(), c.kept);
    }
}

TEST_F(RecentDictationDecisionBufferTest, RecordingPrunesOnlyTheExpiredTurns)
{
    ASSERT_TRUE(buffer.recordExternalDelivery(QStringLiteral("old"), editorScope(), true, true, kStart));
    ASSERT_TRUE(buffer.recordExternalDelivery(QStringLiteral("recent"), editorScope(), true, true, kStart.addingSeconds(300)));
    ASSERT_TRUE(buffer.recordExternalDelivery(QStringLiteral("new"), editorScope(), true, true, kStart.addingSeconds(601)));
    EXPECT_EQ(textsOf(buffer.turns()), (QStringList{QStringLiteral("recent"), QStringLiteral("new")}));
}

TEST_F(RecentDictationDecisionBufferTest, CapacityDropsOldestTurnsButNeverTheNewest)
{
    struct Case {
        const char* name;
        std::vector<int> recordedLengths;
        std::vector<int> keptLengths;
    };
    const Case cases[] = {
        {"six short turns keep the five newest", {1, 2, 3, 4, 5, 6}, {2, 3, 4, 5, 6}},
        {"900 characters drop the first", {300, 300, 300}, {300, 300}},
        {"exactly 800 together stay", {400, 399, 1}, {400, 399, 1}},
        {"a full newest turn stands alone", {100, 800}, {800}},
        {"count first, then characters", {10, 10, 10, 10, 10, 790}, {10, 790}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buffer.reset();
        // Distinct letters per turn tell the kept turns apart.
        QStringList expected;
        for (std::size_t i = 0; i < c.recordedLengths.size(); ++i) {
            const QString text(c.recordedLengths[i], QChar(u'a' + static_cast<char16_t>(i)));
            ASSERT_TRUE(buffer.recordExternalDelivery(text, editorScope(), true, true, kStart));
        }
        for (std::size_t i = 0; i < c.keptLengths.size(); ++i) {
            const std::size_t recordedIndex = c.recordedLengths.size() - c.keptLengths.size() + i;
            expected.append(QString(c.keptLengths[i], QChar(u'a' + static_cast<char16_t>(recordedIndex))));
        }
        EXPECT_EQ(textsOf(buffer.turns()), expected);
    }
}

TEST_F(RecentDictationDecisionBufferTest, RefusedRecordingsLeaveTheBufferAsItWas)
{
    const QString accented = QStringLiteral("e\u0301");  // one character, two UTF-16 units
    struct Case {
        const char* name;
        QString text;
        bool isFinalized;
        bool wasSuccessful;
        Date deliveredAt;
        bool recorded;
    };
    const Case cases[] = {
        {"801 characters", QString(801, u'x'), true, true, kStart, false},
        {"white space only", QStringLiteral(" \n\t\u2003"), true, true, kStart, false},
        {"empty", QString(), true, true, kStart, false},
        {"not finalized", kSecond, false, true, kStart, false},
        {"not successful", kSecond, true, false, kStart, false},
        {"no real date", kSecond, true, true, Date(std::nan("")), false},
        {"infinite date", kSecond, true, true, Date(std::numeric_limits<double>::infinity()), false},
        {"800 characters in 1600 units", accented.repeated(800), true, true, kStart, true},
        {"801 characters in 1602 units", accented.repeated(801), true, true, kStart, false},
        {"padded text kept exactly", QStringLiteral("  padded \n"), true, true, kStart, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buffer.reset();
        ASSERT_TRUE(buffer.recordExternalDelivery(kFirst, editorScope(), true, true, kStart));
        EXPECT_EQ(buffer.recordExternalDelivery(c.text, editorScope(QStringLiteral("Other")), c.isFinalized,
                                                c.wasSuccessful, c.deliveredAt),
                  c.recorded);
        if (c.recorded) {
            // A new window: only the new turn, exactly as given.
            EXPECT_EQ(buffer.turns(), (QList<Buffer::Turn>{{c.text, c.deliveredAt}}));
            EXPECT_EQ(buffer.scope(), editorScope(QStringLiteral("Other")));
        } else {
            EXPECT_EQ(buffer.turns(), (QList<Buffer::Turn>{{kFirst, kStart}}));
            EXPECT_EQ(buffer.scope(), editorScope());
        }
    }
}

TEST_F(RecentDictationDecisionBufferTest, TrailingBlockCoversTurnsAndTheWhiteSpaceBetweenThemOnly)
{
    struct Case {
        const char* name;
        QString visibleText;
        std::optional<QString> blockText;  // none: no block, and the buffer is emptied
    };
    const Case cases[] = {
        {"two spaces between, one after", kFirst + "  " + kSecond + " ", kFirst + "  " + kSecond + " "},
        {"leading word is not covered", "Intro " + kFirst + " " + kSecond, kFirst + " " + kSecond},
        {"white space before the oldest is not covered", "\n  " + kFirst + kSecond, kFirst + kSecond},
        {"any Unicode white space and newlines", kFirst + "\r\n\t\u3000" + kSecond + "\u2028\n",
         kFirst + "\r\n\t\u3000" + kSecond + "\u2028\n"},
        {"a letter between the turns", kFirst + "x" + kSecond, std::nullopt},
        {"a letter after the newest", kFirst + " " + kSecond + " x", std::nullopt},
        {"the older turn is gone", "Other words " + kSecond, std::nullopt},
        {"the older turn was edited", QStringLiteral("Hello where. ") + kSecond, std::nullopt},
        {"shorter than a turn", QStringLiteral("part."), std::nullopt},
        {"nothing before the cursor", QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buffer.reset();
        recordBoth();
        const auto block = buffer.eligibleTrailingBlock(editorScope(), c.visibleText, kStart.addingSeconds(5));
        if (c.blockText) {
            ASSERT_TRUE(block);
            EXPECT_EQ(block->visibleText, *c.blockText);
            EXPECT_EQ(block->turns, buffer.turns());
            EXPECT_EQ(textsOf(block->turns), (QStringList{kFirst, kSecond}));
        } else {
            EXPECT_EQ(block, std::nullopt);
            expectEmpty();
        }
    }
}

TEST_F(RecentDictationDecisionBufferTest, ReplacementCountIsInCharactersOfTheCoveredText)
{
    recordBoth();
    const auto block = buffer.eligibleTrailingBlock(editorScope(), kFirst + "  " + kSecond + " ", kStart);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->replacementCharacterCount(), 27);

    // A family emoji and a flag are one character each however many units they take.
    const QString emoji = QStringLiteral("Ok \U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1E9\U0001F1EA");
    buffer.reset();
    ASSERT_TRUE(buffer.recordExternalDelivery(emoji, editorScope(), true, true, kStart));
    const auto emojiBlock = buffer.eligibleTrailingBlock(editorScope(), "Before " + emoji + "\n", kStart);
    ASSERT_TRUE(emojiBlock);
    EXPECT_EQ(emojiBlock->visibleText, emoji + "\n");
    EXPECT_EQ(emojiBlock->replacementCharacterCount(), 7);
}

TEST_F(RecentDictationDecisionBufferTest, TurnsMatchWholeCharactersInAnyCanonicalComposition)
{
    // Read back from another application, the same words may arrive decomposed.
    const QString composed = QStringLiteral("Caf\u00e9 d\u00e9j\u00e0 vu");
    const QString decomposed = QStringLiteral("Cafe\u0301 de\u0301ja\u0300 vu");
    ASSERT_TRUE(buffer.recordExternalDelivery(composed, editorScope(), true, true, kStart));
    const auto block = buffer.eligibleTrailingBlock(editorScope(), "x " + decomposed, kStart);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->visibleText, decomposed);

    // A turn that starts with a lone accent does not match half of a character before it, even
    // though the UTF-16 units agree.
    buffer.reset();
    ASSERT_TRUE(buffer.recordExternalDelivery(QStringLiteral("\u0301 ok"), editorScope(), true, true, kStart));
    EXPECT_EQ(buffer.eligibleTrailingBlock(editorScope(), QStringLiteral("e\u0301 ok"), kStart), std::nullopt);
    expectEmpty();
}

TEST_F(RecentDictationDecisionBufferTest, AnotherWindowVoidsTheBuffer)
{
    struct Case {
        const char* name;
        Buffer::Scope scope;
    };
    const Case cases[] = {
        {"title with a trailing space", editorScope(QStringLiteral("Draft "))},
        {"another title", editorScope(QStringLiteral("Notes"))},
        {"another process", *Buffer::Scope::make(QStringLiteral("org.editor"), 4243, QStringLiteral("Draft"))},
        {"another application", *Buffer::Scope::make(QStringLiteral("org.other"), 4242, QStringLiteral("Draft"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buffer.reset();
        recordBoth();
        EXPECT_EQ(buffer.eligibleTrailingBlock(c.scope, kFirst + " " + kSecond, kStart), std::nullopt);
        expectEmpty();
    }
}

TEST_F(RecentDictationDecisionBufferTest, RecordingIntoAnotherWindowStartsOver)
{
    recordBoth();
    ASSERT_TRUE(buffer.recordExternalDelivery(QStringLiteral("Elsewhere."), editorScope(QStringLiteral("Notes")), true, true,
                                              kStart.addingSeconds(1)));
    EXPECT_EQ(buffer.turns(), (QList<Buffer::Turn>{{QStringLiteral("Elsewhere."), kStart.addingSeconds(1)}}));
    EXPECT_EQ(buffer.scope(), editorScope(QStringLiteral("Notes")));
}

TEST_F(RecentDictationDecisionBufferTest, ResetForgetsScopeAndTurns)
{
    recordBoth();
    buffer.reset();
    expectEmpty();
    EXPECT_EQ(buffer.eligibleTrailingBlock(editorScope(), kFirst + " " + kSecond, kStart), std::nullopt);
}

TEST_F(RecentDictationDecisionBufferTest, OverloadsWithoutATimeReadTheInjectedClock)
{
    ASSERT_TRUE(buffer.recordExternalDelivery(kFirst, editorScope(), true, true));
    EXPECT_EQ(buffer.turns().constFirst().deliveredAt, Date::fromDateTime(clock.wallNow()));

    clock.advance(secondsToDuration(600));
    EXPECT_TRUE(buffer.eligibleTrailingBlock(editorScope(), kFirst));
    clock.advance(secondsToDuration(0.5));
    EXPECT_EQ(buffer.eligibleTrailingBlock(editorScope(), kFirst), std::nullopt);
    expectEmpty();
}

TEST_F(RecentDictationDecisionBufferTest, StaysConsistentUnderConcurrentUse)
{
    // Real threads: the lock, not the main thread, is what keeps the invariants.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            const QString text = QStringLiteral("turn %1").arg(t);
            for (int i = 0; i < 400; ++i) {
                buffer.recordExternalDelivery(text.repeated(1 + i % 40), editorScope(), true, true, kStart);
                buffer.eligibleTrailingBlock(editorScope(), text, kStart);
                const QList<Buffer::Turn> turns = buffer.turns();
                EXPECT_LE(turns.size(), Buffer::maximumTurnCount);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    const QList<Buffer::Turn> turns = buffer.turns();
    int total = 0;
    for (const Buffer::Turn& turn : turns)
        total += turn.text.size();
    EXPECT_LE(turns.size(), Buffer::maximumTurnCount);
    EXPECT_TRUE(turns.size() <= 1 || total <= Buffer::maximumTextCharacterCount);
    EXPECT_EQ(buffer.scope().has_value(), !turns.isEmpty());
}

}  // namespace
}  // namespace ploxen
