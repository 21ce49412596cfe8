/*
 * Checks the history page's model by writing entries into a settings store and reading back the
 * title, rows and empty flag derived from them. entry() places each entry a number of seconds
 * before a fixed instant, and clock() hands the page that same instant with a US English locale,
 * so the expected texts depend on neither the machine's time nor its language. Each page is made
 * before the store is filled, so the tests also show that it follows later changes.
 */
#include "ui/settings/HistoryContentModel.h"

#include "support/FakeSettingsServices.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const QDateTime kNow = QDateTime(QDate(2026, 12, 18), QTime(9, 0), Qt::UTC);

// The age counts back from kNow, which is also the page's present, so it comes out exact: the
// default of 300 seconds reads "5 min. ago".
HistoryEntry entry(const QString& text, qint64 latencyMs, bool isLocal, int secondsAgo = 300)
{
    return HistoryEntry::make({.text = text,
                               .timestamp = Date::fromDateTime(kNow.addSecs(-secondsAgo)),
                               .latencyMs = latencyMs,
                               .isLocal = isLocal});
}

HistoryContentModel::Services clock()
{
    return {.now = [] { return kNow; }, .locale = QLocale(QLocale::English, QLocale::UnitedStates)};
}

TEST(HistoryContent, ListsTheTenNewestUnderACountOfAllWithDividersBetweenRows)
{
    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    HistoryContentModel page(store, clock());
    EXPECT_TRUE(page.empty());
    EXPECT_TRUE(page.rows().isEmpty());

    // The list is cut at ten rows but the title is not: 25 entries give 10 rows under "Recent
    // (25)".
    const struct {
        int entries;
        int rows;
    } cases[] = {{1, 1}, {10, 10}, {25, 10}};
    for (const auto& c : cases) {
        QList<HistoryEntry> list;
        // All entries share one timestamp, so the order checked below is that of the list; the
        // number in the text shows where the list was cut.
        for (int i = 0; i < c.entries; ++i)
            list << entry(QStringLiteral("entry %1").arg(i), 100 + i, i % 2 == 0);
        store.history = list;
        const QVariantList rows = page.rows();
        EXPECT_FALSE(page.empty());
        EXPECT_EQ(page.title(), QStringLiteral("Recent (%1)").arg(c.entries));
        // Ends the test on a wrong count, since first() and last() below need a row to read.
        ASSERT_EQ(rows.size(), c.rows);
        int dividers = 0;
        for (const QVariant& row : rows)
            dividers += row.toMap().value(QStringLiteral("divider")).toBool() ? 1 : 0;
        EXPECT_EQ(dividers, c.rows - 1);
        EXPECT_FALSE(rows.last().toMap().value(QStringLiteral("divider")).toBool());
        // Stored order: the newest first.
        EXPECT_EQ(rows.first().toMap().value(QStringLiteral("text")), QStringLiteral("entry 0"));
        EXPECT_EQ(rows.last().toMap().value(QStringLiteral("text")), QStringLiteral("entry %1").arg(c.rows - 1));
    }
}

TEST(HistoryContent, EachRowSaysHowLongAgoLatencyWordsAndWhereItWasRecognised)
{
    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    HistoryContentModel page(store, clock());
    // Covers two edges: a latency of 0 is still shown, and the text of a failed transcription
    // counts as 0 words.
    store.history = QList<HistoryEntry>{entry(QStringLiteral("Send the report to Dana today"), 0, true, 300),
                                        entry(QStringLiteral("⚠️ Transcription failed: timeout"), 850, false, 7200)};
    const QVariantList rows = page.rows();
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap local = rows[0].toMap();
    EXPECT_EQ(local.value(QStringLiteral("latency")), QStringLiteral("0ms"));
    EXPECT_EQ(local.value(QStringLiteral("words")), QStringLiteral("6 words"));
    EXPECT_EQ(local.value(QStringLiteral("origin")), QStringLiteral("Local"));
    EXPECT_EQ(local.value(QStringLiteral("age")), QStringLiteral("5 min. ago"));
    const QVariantMap cloud = rows[1].toMap();
    EXPECT_EQ(cloud.value(QStringLiteral("latency")), QStringLiteral("850ms"));
    EXPECT_EQ(cloud.value(QStringLiteral("words")), QStringLiteral("0 words"));
    EXPECT_EQ(cloud.value(QStringLiteral("origin")), QStringLiteral("Cloud"));
    EXPECT_FALSE(cloud.value(QStringLiteral("isLocal")).toBool());
    EXPECT_EQ(cloud.value(QStringLiteral("age")), QStringLiteral("2 hr. ago"));
}

TEST(HistoryContent, ClearHistoryEmptiesTheHistoryWithoutAsking)
{
    test::SignedIn t;
    SettingsStore& store = t.make();
    HistoryContentModel page(store, clock());
    store.history = QList<HistoryEntry>{entry(QStringLiteral("one"), 10, true)};
    // Without this, an empty page after clearing would prove nothing.
    ASSERT_FALSE(page.empty());
    page.clearHistory();
    t.h.settle();
    EXPECT_TRUE(page.empty());
    EXPECT_TRUE(store.history().isEmpty());
}

}  // namespace
}  // namespace ploxen
