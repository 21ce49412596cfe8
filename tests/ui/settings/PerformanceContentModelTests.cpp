/*
 * Drives the performance page's model with fake services and a virtual scheduler, so refreshes and
 * timeouts come when a test advances the time, not by waiting. A test puts figures into the fakes
 * behind the store, acts on the page and reads its texts back. The page works with the scheduler
 * and store held by PerformancePage, so it has to be destroyed first; declaring the page after the
 * struct sees to that.
 */
#include "ui/settings/PerformanceContentModel.h"

#include "support/FakeSettingsServices.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// The order of the members matters: the store is made from t, and the scheduler takes the clock,
// so each must stay below what it needs.
struct PerformancePage {
    test::SignedIn t;
    SettingsStore& store = t.make();
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    QStringList revealed;

    std::unique_ptr<PerformanceContentModel> make()
    {
        PerformanceContentModel::Services s;
        // Captures this, so the struct must not move or go away while a page made here can still
        // reveal a path.
        s.reveal = [this](const QString& path) { revealed << path; };
        return std::make_unique<PerformanceContentModel>(store, scheduler, std::move(s));
    }
};

TEST(PerformanceContent, FiguresShowDotsUntilShownThenRefreshEveryFiveSecondsUntilThePageGoes)
{
    PerformancePage p;
    auto page = p.make();
    EXPECT_EQ(page->memoryUsage(), QStringLiteral("..."));
    EXPECT_EQ(page->cacheSize(), QStringLiteral("..."));
    EXPECT_TRUE(page->memoryMessage().isEmpty());

    page->shown();
    EXPECT_EQ(page->memoryUsage(), p.t.h.memoryManager.usage);
    EXPECT_EQ(page->memoryLevel(), QStringLiteral("healthy"));
    EXPECT_EQ(page->memoryMessage(), p.t.h.memoryManager.status.message);

    // The levels at their edges, as the memory manager reports them.
    const struct {
        double mebibytes;
        const char* level;
    } levels[] = {{199.9, "healthy"}, {200, "normal"}, {300, "warning"}, {400, "critical"}};
    for (const auto& c : levels) {
        p.t.h.memoryManager.status = MemoryStatus::forResidentBytes(quint64(c.mebibytes * MemoryStatus::kMebibyte));
        // The page notices the new status only at its next refresh, so each case advances one full
        // period.
        p.scheduler.advance(5s);
        EXPECT_EQ(page->memoryLevel(), QString::fromLatin1(c.level)) << c.mebibytes;
    }

    // The refresh ends with the page: nothing of it is left scheduled.
    page.reset();
    // A refresh still pending here would fire for a page that no longer exists.
    EXPECT_EQ(p.scheduler.pendingCount(), 0);
}

TEST(PerformanceContent, ClearAllCachesCleansUpThenRefreshesTheFigures)
{
    PerformancePage p;
    auto page = p.make();
    // Set before the page is shown, so the first figure includes these bytes and clearing them has
    // to change it.
    p.t.h.savedRecordings.size = 5'000'000;
    page->shown();
    const QString before = page->cacheSize();
    // Drops what showing the page logged, so the first call below is the first one made by the
    // clearing.
    p.t.h.journal.calls.clear();

    page->clearAllCaches();
    ASSERT_GE(p.t.h.journal.calls.size(), 2);
    EXPECT_EQ(p.t.h.journal.calls.first(), QStringLiteral("memory.cleanup=1"));
    EXPECT_TRUE(p.t.h.journal.calls.contains(QStringLiteral("recordings.clear")));
    EXPECT_NE(page->cacheSize(), before);
    EXPECT_EQ(page->cacheSize(), p.store.getFormattedCacheSize());
}

TEST(PerformanceContent, HistoryLimitStaysAsStoredAndItsCaptionFollows)
{
    PerformancePage p;
    auto page = p.make();
    // One limit goes in through the page and the other straight into the store; the caption has to
    // follow both.
    page->set(QStringLiteral("historyRetentionLimit"), 140);
    EXPECT_EQ(p.store.historyRetentionLimit(), 140);
    EXPECT_EQ(page->historyLimitCaption(), QStringLiteral("Keep last 140 entries"));
    p.store.historyRetentionLimit = 7;
    EXPECT_EQ(page->historyLimitCaption(), QStringLiteral("Keep last 7 entries"));
}

TEST(PerformanceContent, ASuccessfulExportIsShownForTwoSecondsAndAFailedOneRevealsNothing)
{
    PerformancePage p;
    auto page = p.make();
    page->exportHistory();
    ASSERT_EQ(p.revealed.size(), 1);
    EXPECT_TRUE(QFileInfo(p.revealed.first()).fileName().startsWith(QStringLiteral("ploxen_history_")));
    EXPECT_TRUE(QFile::exists(p.revealed.first()));
    EXPECT_TRUE(page->showExportSuccess());
    // The look lasts exactly 2000 ms: still there at 1999, gone one millisecond later.
    p.scheduler.advance(1999ms);
    EXPECT_TRUE(page->showExportSuccess());
    p.scheduler.advance(1ms);
    EXPECT_FALSE(page->showExportSuccess());

    // A Documents folder that cannot hold the file: nothing revealed, no success look.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A plain file takes the name the folder would need, so nothing can be written beneath it.
    QFile blocker(home.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray savedHome = qgetenv("HOME");
    // The variable belongs to the whole process, so it is changed for this one export and put back
    // before the checks.
    qputenv("HOME", home.path().toUtf8());
    page->exportHistory();
    qputenv("HOME", savedHome);
    // Still the one path of the first export. Its success look had already ended, so a look seen
    // now could come only from the failed one.
    EXPECT_EQ(p.revealed.size(), 1);
    EXPECT_FALSE(page->showExportSuccess());
}

}  // namespace
}  // namespace ploxen
