/*
 * Checks how the local memory index extracts entities, ranks and limits search results, replaces
 * records and stores them per account. The tests share a fixture with a temporary folder, an
 * account scope and virtual time; they write records through upsert() under an account lease and
 * read them back through search() or from the stored file. A lease must belong to the account that
 * is current at the time of the call. A second index made over the same folder stands for a
 * restart.
 */
#include "assistant/AssistantLocalMemoryIndex.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// Members are built in declaration order, and later ones hold references to earlier ones: the
// scope needs the defaults domain and the notifications, the queue comes from the virtual time.
// Moving a member up can leave it using an object that does not exist yet.
struct MemoryIndexFixture : ::testing::Test {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("memory-index"));
    QUuid accountA = QUuid::createUuid();
    QUuid accountB = QUuid::createUuid();

    // Account A is signed in before a test body starts, so scope.current() gives a usable lease
    // from the first line.
    MemoryIndexFixture() { scope.transition(accountA); }

    // Further indexes share the folder, scope and queue, so a new one sees what an earlier one
    // stored. The clock is passed as a pointer into the fixture, which therefore has to outlive
    // the index.
    std::unique_ptr<AssistantLocalMemoryIndex> makeIndex()
    {
        return std::make_unique<AssistantLocalMemoryIndex>(AssistantLocalMemoryIndex::Dependencies{
            .scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .clock = &time.clock()});
    }

    // Counted from the virtual clock, so a record's age does not drift while a test runs.
    Date daysAgo(double days) { return Date::fromDateTime(time.clock().wallNow()).addingSeconds(-days * 86400.0); }

    // The reference acts as the record's identity: upserting the same one again replaces the
    // earlier record.
    AssistantKnowledgeRecord record(const QString& ref, const QString& title, const QString& snippet, double confidence, double ageDays,
                                    AssistantKnowledgeSourceType type = AssistantKnowledgeSourceType::note)
    {
        return AssistantKnowledgeRecord::make(type, title, snippet, daysAgo(ageDays), confidence, ref);
    }

    // The directory is dereferenced without a check, so the account passed in must be one that has
    // a directory.
    QString fileOf(const QUuid& account) const
    {
        return *AccountDataScope::directory(folder.path(), {account, {}}) + QStringLiteral("/") + AssistantLocalMemoryIndex::kFileName;
    }
};

TEST(AssistantLocalMemoryIndexEntities, ExtractsLongWordsWithoutStopWordsSortedAndUnique)
{
    struct EntityCase {
        QString text;
        QStringList expected;
    };
    // Three characters are enough: "mom" stays, while "Öl", "Q3" and the "s" of "mom's" go.
    // Hyphens, apostrophes and underscores split words, digits count as word characters, and
    // umlauts are kept, so the entity is "über" and not "uber". Sorting puts "2026" before the
    // letters.
    const QList<EntityCase> cases{
        {QStringLiteral("The Q3 budget for Notion, and the Berlin-Office!"),
         {QStringLiteral("berlin"), QStringLiteral("budget"), QStringLiteral("office")}},
        {QStringLiteral("meeting calendar event"), {QStringLiteral("calendar"), QStringLiteral("event"), QStringLiteral("meeting")}},
        {QStringLiteral("the and of it, ??? -- Tuskel"), {}},
        {QStringLiteral("Öl über Straße; straße"), {QStringLiteral("straße"), QStringLiteral("über")}},
        {QStringLiteral("mom's 2026 plan_b"), {QStringLiteral("2026"), QStringLiteral("mom"), QStringLiteral("plan")}},
    };
    for (const EntityCase& c : cases)
        EXPECT_EQ(AssistantLocalMemoryIndex::extractEntities(c.text), c.expected) << c.text.toStdString();
}

TEST_F(MemoryIndexFixture, ScoresByMatchesGraphSharedEntitiesAndFreshness)
{
    auto index = makeIndex();
    const AccountDataLease lease = scope.current();
    // Title holds both query entities; its own entities hold them too.
    index->upsert({record(QStringLiteral("fresh"), QStringLiteral("Berlin budget"), QString(), 1.0, 0),
                   record(QStringLiteral("old"), QStringLiteral("Berlin budget"), QString(), 1.0, 30),
                   record(QStringLiteral("dead"), QStringLiteral("unrelated"), QString(), 0.0, 18),
                   record(QStringLiteral("faint"), QStringLiteral("unrelated"), QString(), 0.0, 10)},
                  lease);
    const QList<AssistantKnowledgeRecord> found = index->search(QStringLiteral("budget berlin"), 10, lease);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].sourceRef, QStringLiteral("fresh"));
    // 0.35 is the share for confidence 1.0, 4.2 is two title matches at 2.1 each, and 1.1 + 0.8
    // come from the entity graph and shared entities. The last 1.1 is full freshness, which the
    // 30-day-old record below lacks.
    EXPECT_NEAR(found[0].confidence, 0.35 + 4.2 + 1.1 + 0.8 + 1.1, 1e-9);
    EXPECT_EQ(found[1].sourceRef, QStringLiteral("old"));
    EXPECT_NEAR(found[1].confidence, 0.35 + 4.2 + 1.1 + 0.8, 1e-9);
    // This record matches no query word and is found on freshness alone, so a result is not proof
    // of a match.
    EXPECT_EQ(found[2].sourceRef, QStringLiteral("faint"));
    EXPECT_NEAR(found[2].confidence, 1.1 - 0.625, 1e-9);
    // Substring matching: "art" is found inside "start".
    index->upsert({record(QStringLiteral("start"), QStringLiteral("start here"), QString(), 0.0, 40)}, lease);
    const QList<AssistantKnowledgeRecord> art = index->search(QStringLiteral("art"), 10, lease);
    ASSERT_FALSE(art.isEmpty());
    EXPECT_EQ(art[0].sourceRef, QStringLiteral("start"));
    // With confidence 0 and an age of 40 days, a single title match is all that counts. "art" is
    // no entity of this record, so nothing is added for the graph.
    EXPECT_NEAR(art[0].confidence, 2.1, 1e-9);
    // The same record comes back under a new id from another search. Callers that need to
    // recognise it should compare the source reference.
    EXPECT_NE(index->search(QStringLiteral("budget berlin"), 10, lease)[0].id, found[0].id);
    // A query without entities returns nothing at all, even though the fresh record could score
    // without a match.
    EXPECT_TRUE(index->search(QStringLiteral("the of ?!"), 10, lease).isEmpty());
}

TEST_F(MemoryIndexFixture, LimitKeepsTheBestAndEqualScoresPutTheNewerFirst)
{
    auto index = makeIndex();
    const AccountDataLease lease = scope.current();
    QList<AssistantKnowledgeRecord> batch;
    // At 20 days freshness is used up, so the ten reports differ by confidence alone and rank from
    // r9 downwards.
    for (int i = 0; i < 10; ++i)
        batch.append(record(QStringLiteral("r%1").arg(i), QStringLiteral("report"), QString(), 0.1 * i, 20));
    // Both twins are past the age at which freshness counts, so their scores are equal. The newer
    // one is added last and must still come first, which rules out insertion order as the
    // tie-break.
    batch.append(record(QStringLiteral("twin-old"), QStringLiteral("twin"), QString(), 1.0, 30));
    batch.append(record(QStringLiteral("twin-new"), QStringLiteral("twin"), QString(), 1.0, 25));
    index->upsert(batch, lease);
    const QList<AssistantKnowledgeRecord> best = index->search(QStringLiteral("report"), 3, lease);
    ASSERT_EQ(best.size(), 3);
    EXPECT_EQ(best[0].sourceRef, QStringLiteral("r9"));
    EXPECT_EQ(best[2].sourceRef, QStringLiteral("r7"));
    // Zero and negative limits are raised to 1 and do not mean "none" or "unlimited".
    for (qint64 limit : {0, -3})
        EXPECT_EQ(index->search(QStringLiteral("report"), limit, lease).size(), 1) << limit;
    const QList<AssistantKnowledgeRecord> twins = index->search(QStringLiteral("twin"), 2, lease);
    ASSERT_EQ(twins.size(), 2);
    EXPECT_EQ(twins[0].sourceRef, QStringLiteral("twin-new"));
}

TEST_F(MemoryIndexFixture, ReplacesBySourceReferenceAndKeepsTheNewest1200)
{
    auto index = makeIndex();
    const AccountDataLease lease = scope.current();
    index->upsert({record(QStringLiteral("n1"), QStringLiteral("Paris trip"), QString(), 1, 1)}, lease);
    index->upsert({record(QStringLiteral("n1"), QStringLiteral("Rome trip"), QString(), 1, 0)}, lease);
    ASSERT_EQ(index->records().size(), 1);
    EXPECT_EQ(index->records()[0].record.title, QStringLiteral("Rome trip"));
    // Replacing a record also removes the entities that just its old version had; a stale entry
    // would keep pointing "paris" at the Rome trip.
    EXPECT_FALSE(index->entityGraph().contains(QStringLiteral("paris")));
    EXPECT_EQ(index->entityGraph().value(QStringLiteral("rome")).refs, QStringList{QStringLiteral("n1")});

    QList<AssistantKnowledgeRecord> many;
    // Together with "n1" this makes 1201 records, one above the cap. Ages grow with the index, so
    // m1199 is the oldest and falls out, leaving m1198 last in a list kept newest first.
    for (int i = 0; i < 1200; ++i)
        many.append(record(QStringLiteral("m%1").arg(i), QStringLiteral("item"), QString(), 1, 2 + i * 0.001));
    index->upsert(many, lease);
    EXPECT_EQ(index->records().size(), AssistantLocalMemoryIndex::maxRecords);
    EXPECT_EQ(index->records().first().record.sourceRef, QStringLiteral("n1"));
    EXPECT_EQ(index->records().last().record.sourceRef, QStringLiteral("m1198"));
}

TEST_F(MemoryIndexFixture, OnlyTheCurrentSignedInAccountIsServedAndEachKeepsItsOwn)
{
    auto index = makeIndex();
    // Kept across the account switch below, to stand for work that began under one account and
    // finishes under another.
    const AccountDataLease leaseA = scope.current();
    index->upsert({record(QStringLiteral("a"), QStringLiteral("Anna birthday"), QString(), 1, 0)}, leaseA);
    scope.transition(accountB);
    // A lease taken before the switch changes and finds nothing.
    index->upsert({record(QStringLiteral("late"), QStringLiteral("Anna late"), QString(), 1, 0)}, leaseA);
    EXPECT_TRUE(index->search(QStringLiteral("anna"), 5, leaseA).isEmpty());
    EXPECT_TRUE(index->search(QStringLiteral("anna"), 5, scope.current()).isEmpty());
    // Signed out, a search finds nothing and an upsert keeps nothing, even with the lease that is
    // current at that moment.
    scope.transition(std::nullopt);
    EXPECT_TRUE(index->search(QStringLiteral("anna"), 5, scope.current()).isEmpty());
    index->upsert({record(QStringLiteral("nobody"), QStringLiteral("Anna nobody"), QString(), 1, 0)}, scope.current());

    scope.transition(accountA);
    // Brings the save to disk before the second index is made, because that one knows nothing but
    // what the file holds.
    index->flush();
    auto reopened = makeIndex();
    const QList<AssistantKnowledgeRecord> found = reopened->search(QStringLiteral("anna"), 5, scope.current());
    // One hit shows that neither the late write nor the signed-out one reached account A's file.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].sourceRef, QStringLiteral("a"));
    // Account B was searched but never written to, and that alone creates no file.
    EXPECT_FALSE(QFileInfo::exists(fileOf(accountB)));
    // The stored memories are personal, so neither the group nor other users may read the file.
    EXPECT_EQ(QFileInfo(fileOf(accountA)).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(MemoryIndexFixture, AnUnreadableStoredRecordIsKeptAsideAndTheRestLoads)
{
    {
        // The index goes out of scope without a flush(), and opening the file right after relies
        // on the save being done by then.
        auto index = makeIndex();
        index->upsert({record(QStringLiteral("ok"), QStringLiteral("Budget review"), QString(), 1, 0),
                       record(QStringLiteral("bad"), QStringLiteral("Budget draft"), QString(), 1, 1)},
                      scope.current());
    }
    QFile file(fileOf(accountA));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray records = stored.value(QStringLiteral("records")).toArray();
    ASSERT_EQ(records.size(), 2);
    // Records are stored newest first, so position 1 is "bad". Qt's JSON values are copies, which
    // is why the changed object goes back into the array and the array back into the root.
    QJsonObject broken = records[1].toObject();
    broken.insert(QStringLiteral("sourceType"), QStringLiteral("hologram"));
    records[1] = broken;
    stored.insert(QStringLiteral("records"), records);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(stored).toJson());
    file.close();

    auto index = makeIndex();
    const QList<AssistantKnowledgeRecord> found = index->search(QStringLiteral("budget"), 5, scope.current());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].sourceRef, QStringLiteral("ok"));
    // An empty batch adds no record, but after it and the flush() the file has been written anew,
    // which the check below depends on.
    index->upsert({}, scope.current());
    index->flush();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject rewritten = QJsonDocument::fromJson(file.readAll()).object();
    // The record that could not be decoded is kept whole under its own key, so rewriting the file
    // does not lose it.
    EXPECT_EQ(rewritten.value(QStringLiteral("records.undecodableElements")).toArray(), QJsonArray{broken});
}

}  // namespace
}  // namespace ploxen
