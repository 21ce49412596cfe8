/*
 * Checks a per-account research history by adding, updating and deleting entries through the
 * store, then comparing its list with the JSON array in the signed-in account's defaults. The
 * fixture supplies an in-memory domain, a virtual clock and a scope that is already signed in.
 * Adds carry an account lease, while updates and deletes go by entry id. A second store built on
 * the same scope stands in for a restart. The list runs newest first, in memory and in storage.
 */
#include "research/ResearchHistoryStore.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/StoredCollectionCoding.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// scope is built from domain and notifications, and members are constructed in declaration order,
// so those two must stay above it.
struct HistoryFixture : ::testing::Test {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    VirtualClock clock{QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC)};

    HistoryFixture() { scope.transition(QUuid::createUuid()); }

    std::shared_ptr<UserDefaults> suite() { return scope.defaults(scope.current()); }

    // Gives an empty array for a missing key as well as for data that is not a JSON array, so an
    // empty result does not tell the two apart.
    QJsonArray storedArray()
    {
        const std::optional<QByteArray> data = suite()->dataValue(ResearchHistoryStore::historyKey);
        return data ? QJsonDocument::fromJson(*data).array() : QJsonArray();
    }

    static PaperResult historySource(const QString& title)
    {
        PaperResult result;
        result.title = title;
        // The plus sign in the query must come back unescaped when the store turns the url into
        // text.
        result.url = QUrl(QStringLiteral("https://example.org/a?q=1+1"));
        result.snippet = QStringLiteral("snippet");
        return result;
    }

    static QStringList historyQuestions(const ResearchHistoryStore& store)
    {
        QStringList out;
        for (const ResearchHistoryEntry& entry : store.history())
            out << entry.question;
        return out;
    }
};

TEST_F(HistoryFixture, AnAddedEntryIsStoredInItsCanonicalFormAndReadsBack)
{
    ResearchHistoryStore store(scope, clock);
    store.addEntry(QStringLiteral("capital?"), QStringLiteral("Answer: **Paris**"), {historySource(QStringLiteral("Atlas"))}, scope.current());

    ASSERT_EQ(store.history().size(), 1);
    const ResearchHistoryEntry& entry = store.history().first();
    EXPECT_EQ(entry.answer, QStringLiteral("Paris"));
    EXPECT_EQ(entry.sources, (QList<ResearchHistorySource>{{QStringLiteral("Atlas"), QStringLiteral("https://example.org/a?q=1+1"), QStringLiteral("snippet")}}));

    const QJsonObject stored = storedArray().first().toObject();
    // QUuid prints lower case, so the upper case of the stored id is part of the format and not a
    // default.
    EXPECT_EQ(stored.value(QStringLiteral("id")).toString(), entry.id.toString(QUuid::WithoutBraces).toUpper());
    // The stored number is Unix seconds less 978307200, not the plain Unix time.
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("timestamp")).toDouble(), clock.wallNow().toSecsSinceEpoch() - 978307200.0);

    ResearchHistoryStore reloaded(scope, clock);
    EXPECT_EQ(reloaded.history(), store.history());
}

TEST_F(HistoryFixture, TheHundredAndFirstEntryDropsTheOldest)
{
    ResearchHistoryStore store(scope, clock);
    // Questions run from 0 to 100. With room for 100 entries, adding 100 pushes out 0, which
    // leaves 100 first and 1 last.
    for (int i = 0; i < 101; ++i)
        store.addEntry(QString::number(i), QStringLiteral("a"), {}, scope.current());
    ASSERT_EQ(store.history().size(), 100);
    EXPECT_EQ(store.history().first().question, QStringLiteral("100"));
    EXPECT_EQ(store.history().last().question, QStringLiteral("1"));
    EXPECT_EQ(storedArray().size(), 100);
}

TEST_F(HistoryFixture, AnAddWithAnotherAccountsOrAStaleLeaseOrWhileSignedOutChangesNothing)
{
    ResearchHistoryStore store(scope, clock);
    const AccountDataLease before = scope.current();
    store.addEntry(QStringLiteral("kept"), QStringLiteral("a"), {}, before);

    AccountDataLease foreign = before;
    foreign.accountID = QUuid::createUuid();
    store.addEntry(QStringLiteral("foreign"), QStringLiteral("a"), {}, foreign);

    scope.transition(QUuid::createUuid());
    EXPECT_TRUE(store.history().isEmpty());  // the new account's own, empty list
    // The lease was valid when taken, but the transition has made it stale. The entry may land
    // neither in the new account nor in the one the lease came from.
    store.addEntry(QStringLiteral("stale"), QStringLiteral("a"), {}, before);
    EXPECT_TRUE(store.history().isEmpty());

    scope.transition(std::nullopt);
    store.addEntry(QStringLiteral("signed out"), QStringLiteral("a"), {}, scope.current());
    EXPECT_TRUE(store.history().isEmpty());

    // Back in the first account, the list shows that neither the foreign nor the stale add reached
    // it.
    scope.transition(before.accountID);
    EXPECT_EQ(historyQuestions(store), QStringList{QStringLiteral("kept")});
}

TEST_F(HistoryFixture, AnEntryThatCannotBeReadIsKeptAsideAndTheRestLoadsAndSurvivesTheNextSave)
{
    {
        ResearchHistoryStore writer(scope, clock);
        writer.addEntry(QStringLiteral("older"), QStringLiteral("a"), {}, scope.current());
        writer.addEntry(QStringLiteral("newer"), QStringLiteral("b"), {}, scope.current());
    }
    QJsonArray stored = storedArray();
    // Newest first puts "newer" at index 0, so that is the one losing its timestamp, and "older"
    // is the survivor.
    QJsonObject broken = stored[0].toObject();
    broken.remove(QStringLiteral("timestamp"));
    stored[0] = broken;
    suite()->setData(ResearchHistoryStore::historyKey, StoredCollectionCoding::encoded(stored));

    ResearchHistoryStore store(scope, clock);
    EXPECT_EQ(historyQuestions(store), QStringList{QStringLiteral("older")});
    store.addEntry(QStringLiteral("latest"), QStringLiteral("c"), {}, scope.current());
    // The two elements are "latest" and "older". The broken one has left the main array and sits
    // unchanged in the kept-aside list.
    EXPECT_EQ(storedArray().size(), 2);
    EXPECT_EQ(StoredCollectionCoding::elementsKeptAside(*suite(), ResearchHistoryStore::historyKey), QJsonArray{broken});
}

TEST_F(HistoryFixture, UpdatesKeepTheEntrysPlaceAndAnUnknownIdWritesNothing)
{
    ResearchHistoryStore store(scope, clock);
    store.addEntry(QStringLiteral("first"), QStringLiteral("a"), {}, scope.current());
    store.addEntry(QStringLiteral("second"), QStringLiteral("b"), {}, scope.current());
    const QUuid older = store.history().last().id;

    const QByteArray before = *suite()->dataValue(ResearchHistoryStore::historyKey);
    store.updateEntry(QUuid::createUuid(), QStringLiteral("x"), QList<PaperResult>{}, Date(5));
    EXPECT_EQ(*suite()->dataValue(ResearchHistoryStore::historyKey), before);

    // The answer is cleaned as in an add, "**new**" becoming "new", and the new timestamp does not
    // move the entry: "first" stays last.
    store.updateEntry(older, QStringLiteral("**new**"), {historySource(QStringLiteral("S"))}, Date(7));
    EXPECT_EQ(historyQuestions(store), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(store.history().last().answer, QStringLiteral("new"));
    EXPECT_EQ(store.history().last().timestamp, Date(7));
    EXPECT_EQ(ResearchHistoryStore(scope, clock).history(), store.history());

    store.deleteEntry(older);
    EXPECT_EQ(historyQuestions(store), QStringList{QStringLiteral("second")});
    store.clearAll();
    EXPECT_EQ(storedArray(), QJsonArray());
}

}  // namespace
}  // namespace ploxen
