/*
 * Exercises two stores that belong to the signed-in account: one of recent question-and-answer
 * exchanges, one of the latest research results. The tests build a store on the fixture's scope
 * and clock and then act on those two, switching accounts with transition and ageing entries with
 * advance, so a change reaches a store that already exists. What is held is then read back through
 * the store's public calls. No real time passes, and the defaults stay in memory.
 */
#include "research/ResearchConversationContext.h"
#include "research/ResearchSessionStore.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

struct ContextFixture : ::testing::Test {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    // Built from the two members above, so it must stay declared after them: members are
    // initialised in declaration order.
    AccountDataScope scope{domain, notifications};
    VirtualClock clock{QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC)};

    // Signs an account in before the test body runs; with nobody signed in, addEntry would store
    // nothing.
    ContextFixture() { scope.transition(QUuid::createUuid()); }

    static QStringList questions(const QList<ConversationEntry>& entries)
    {
        QStringList out;
        for (const ConversationEntry& e : entries)
            out.append(e.question);
        return out;
    }
};

TEST_F(ContextFixture, NobodySignedInOrAStaleLeaseStoresNothing)
{
    ResearchConversationContext context(scope, clock);
    // Taken while the first account is current, so after the two transitions below it stands for
    // an account that has gone.
    const AccountDataLease before = scope.current();
    scope.transition(std::nullopt);
    context.addEntry(QStringLiteral("q"), QStringLiteral("a"));
    EXPECT_FALSE(context.hasContext());

    scope.transition(QUuid::createUuid());
    // An account is signed in again, yet the lease passed in belongs to the earlier one, so the
    // exchange is dropped instead of landing with the new account.
    context.addEntry(QStringLiteral("q"), QStringLiteral("a"), before);
    EXPECT_FALSE(context.hasContext());
    context.addEntry(QStringLiteral("q"), QStringLiteral("a"));
    EXPECT_TRUE(context.hasContext());

    // The first operation after a switch forgets the previous account's exchanges.
    scope.transition(QUuid::createUuid());
    EXPECT_EQ(context.get(), std::nullopt);
    EXPECT_EQ(context.recentContextString(), QString());
}

TEST_F(ContextFixture, ARepeatRefreshesTheNewestEntryAndBlankTextsAreIgnored)
{
    ResearchConversationContext context(scope, clock);
    // Stored trimmed, which is why the plain q and a at 200 s count as a repeat and not as a
    // second exchange.
    context.addEntry(QStringLiteral(" q "), QStringLiteral("a\n"));
    clock.advance(200s);
    context.addEntry(QStringLiteral("q"), QStringLiteral("a"));
    EXPECT_EQ(context.recentEntries(10).size(), 1);
    // Refreshed at 200 s, so still there 300 s later.
    clock.advance(300s);
    EXPECT_EQ(context.get(), (std::pair{QStringLiteral("q"), QStringLiteral("a")}));
    // The entry is now 301 s old, counted from the refresh at 200 s.
    clock.advance(1s);
    EXPECT_EQ(context.get(), std::nullopt);

    // The earlier entry has expired, so an empty context after these two calls shows that neither
    // was stored.
    context.addEntry(QStringLiteral("   "), QStringLiteral("a"));
    context.addEntry(QStringLiteral("q"), QStringLiteral("\n"));
    EXPECT_FALSE(context.hasContext());

    context.addEntry(QStringLiteral("q"), QStringLiteral("a"));
    context.addEntry(QStringLiteral("other"), QStringLiteral("b"));
    // Only the newest entry is compared. That is "other", so this q is appended although an equal
    // exchange is still held further back.
    context.addEntry(QStringLiteral("q"), QStringLiteral("a"));
    EXPECT_EQ(questions(context.recentEntries(10)), (QStringList{QStringLiteral("q"), QStringLiteral("other"), QStringLiteral("q")}));
}

// The same question said again, in other capitals, spacing or closing punctuation (the words as
// said on one road, the cleaned query on another), is one question: the newer exchange takes the
// newest one's place. Another question is added.
TEST_F(ContextFixture, TheNewestQuestionAskedAgainInOtherCapitalsOrSpacingIsNotHeldTwice)
{
    const struct {
        const char* first;
        const char* again;
        bool same;
    } cases[] = {
        {"why is the sky blue", "Why is the sky blue?", true},
        {"What is the capital of France", "what is the CAPITAL of france", true},
        {"how tall is  the Eiffel\tTower", " How tall is the Eiffel Tower. ", true},
        {"¿Dónde está el Prado?", "dónde está el prado", true},
        {"what is the time in Tokyo", "what is the time in Kyoto", false},
        {"what is 5 times 4", "what is 5 times 40", false},
        {"who wrote Hamlet", "who wrote Ham let", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.again);
        ResearchConversationContext context(scope, clock);
        context.addEntry(QString::fromUtf8(c.first), QStringLiteral("first answer"));
        context.addEntry(QString::fromUtf8(c.again), QStringLiteral("second answer"));
        const QList<ConversationEntry> held = context.recentEntries(10);
        EXPECT_EQ(held.size(), c.same ? 1 : 2);
        // A failed EXPECT does not stop the test, and last() needs a non-empty list.
        if (held.isEmpty())
            continue;
        // The later wording is held, trimmed but otherwise as given: "How tall is the Eiffel
        // Tower." keeps its capitals and full stop, since the folding serves the comparison alone.
        EXPECT_EQ(held.last().question, QString::fromUtf8(c.again).trimmed());
        EXPECT_EQ(held.last().answer, QStringLiteral("second answer"));
    }
}

TEST_F(ContextFixture, TheHistoryKeepsTheLastFiveAndLimitsTakeAtLeastOne)
{
    ResearchConversationContext context(scope, clock);
    // Six exchanges against a history of five push out the oldest, q1.
    for (int i = 1; i <= 6; ++i)
        context.addEntry(QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i));
    EXPECT_EQ(questions(context.recentEntries(10)),
              (QStringList{QStringLiteral("q2"), QStringLiteral("q3"), QStringLiteral("q4"), QStringLiteral("q5"), QStringLiteral("q6")}));
    EXPECT_EQ(questions(context.recentEntries(0)), QStringList{QStringLiteral("q6")});
    EXPECT_EQ(questions(context.recentEntries(-2)), QStringList{QStringLiteral("q6")});
    // Numbering restarts within the excerpt, oldest first, so q5 becomes Q1 when two entries are
    // asked for.
    EXPECT_EQ(context.recentContextString(2), QStringLiteral("Q1: q5\nA1: a5\n\nQ2: q6\nA2: a6"));
}

TEST_F(ContextFixture, AnEntryExactlyFiveMinutesOldIsStillValid)
{
    ResearchConversationContext context(scope, clock);
    context.addEntry(QStringLiteral("q"), QStringLiteral("a"));
    clock.advance(300s);
    EXPECT_TRUE(context.hasContext());
    EXPECT_EQ(context.recentContextString(), QStringLiteral("Q1: q\nA1: a"));
    clock.advance(1ms);
    EXPECT_FALSE(context.hasContext());
}

TEST_F(ContextFixture, TheLogNeverCarriesTheWords)
{
    ResearchConversationContext context(scope, clock);
    test::LogCapture log;
    context.addEntry(QStringLiteral("private question"), QStringLiteral("private answer"));
    context.clear();
    // The log gives a length in place of the words: "private question" is 16 characters.
    EXPECT_TRUE(log.contains({QStringLiteral("Stored context"), QStringLiteral("entries=1"), QStringLiteral("latestQuestionChars=16")}));
    EXPECT_TRUE(log.contains(QStringLiteral("Cleared context")));
    for (const QString& line : log.texts())
        EXPECT_FALSE(line.contains(QStringLiteral("private"))) << qPrintable(line);
    EXPECT_FALSE(context.hasContext());
}

PaperResult result(const QString& title)
{
    PaperResult r;
    r.id = title;
    r.title = title;
    r.url = QUrl(QStringLiteral("https://example.org/") + title);
    return r;
}

TEST_F(ContextFixture, TheSessionStoreAddressesResultsByTheirNumber)
{
    ResearchSessionStore store(scope, clock);
    EXPECT_EQ(store.snapshot(), ResearchSessionSnapshot{});
    const ResearchIntent intent{QStringLiteral("folding"), 5, ResearchSource::papers, ResearchIntentKind::lookup};
    store.setLatest(intent, {result(QStringLiteral("a")), result(QStringLiteral("b"))});
    // Numbers count from 1, so with two results both 0 and 3 are out of range.
    EXPECT_EQ(store.result(1), result(QStringLiteral("a")));
    EXPECT_EQ(store.result(2), result(QStringLiteral("b")));
    EXPECT_EQ(store.result(0), std::nullopt);
    EXPECT_EQ(store.result(3), std::nullopt);
    EXPECT_EQ(store.lastUpdatedAt(), clock.wallNow());
    // A new search replaces the earlier results instead of adding to them.
    store.setLatest(intent, {result(QStringLiteral("c"))});
    EXPECT_EQ(store.snapshot(), (ResearchSessionSnapshot{intent, {result(QStringLiteral("c"))}}));
}

TEST_F(ContextFixture, AnotherAccountNeverSeesTheLastResults)
{
    ResearchSessionStore store(scope, clock);
    store.setLatest(ResearchIntent{QStringLiteral("x"), 5, ResearchSource::web, ResearchIntentKind::lookup},
                    {result(QStringLiteral("a"))});
    scope.transition(QUuid::createUuid());
    EXPECT_EQ(store.result(1), std::nullopt);
    EXPECT_EQ(store.snapshot(), ResearchSessionSnapshot{});
    EXPECT_EQ(store.lastUpdatedAt(), std::nullopt);
}

}  // namespace
}  // namespace ploxen
