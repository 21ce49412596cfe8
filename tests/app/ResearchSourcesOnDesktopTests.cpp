// Research commands through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h),
// its research sources' hosts on the loopback router: a new user, signed in with cloud
// transcription, asks for papers and for news as AI commands, and the panel lists what the
// router's fixtures hold. The requests carry the sources' own query and User-Agent; the words said
// stay out of the log.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// Every text the window titled `title` shows, joined by line breaks; empty while it does not show.
QString windowText(const QString& socket, const QString& title)
{
    const auto snapshot = test::UiSnapshot::describe(socket);
    const test::UiWindow* window = snapshot ? snapshot->window(title) : nullptr;
    QStringList texts;
    if (window) {
        for (const test::UiItem& item : window->items) {
            if (!item.text.isEmpty())
                texts.append(item.text);
        }
    }
    return texts.join(QLatin1Char('\n'));
}

TEST(ResearchSourcesOnDesktop, PapersAndNewsAreListedFromTheSourcesOnTheRouter)
{
    test::PloxenOnDesktop desktop;
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    test::ResearchFixtureRouter& research = desktop.research();
    research.serve("/api/query", QStringLiteral("arxiv"), QStringLiteral("protein-folding.xml"));
    research.serveGzipped("/rss/search", QStringLiteral("google-news"), QStringLiteral("solar-power.xml"));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString panel = QStringLiteral("Ploxen translation");

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("find recent papers on protein folding"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Visible panel delivery complete (research-results)"), 60s)) << log();
    const auto papers = research.requestsTo("/api/query");
    ASSERT_EQ(papers.size(), 1) << log();
    EXPECT_EQ(test::ResearchFixtureRouter::rawQueryItems(papers[0]).value(0), "search_query=all%3Aprotein%20folding");
    EXPECT_EQ(papers[0].header("user-agent"), "Tuskel/1.0 (research panel)");
    ASSERT_TRUE(test::waitUntil([&] { return windowText(socket, panel).contains(QStringLiteral("Diffusion Models for")); }, 20s))
        << windowText(socket, panel).toStdString() << "\n" << log();

    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("news about solar power"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return !research.requestsTo("/rss/search").isEmpty(); }, 60s)) << log();
    const auto news = research.requestsTo("/rss/search");
    EXPECT_EQ(test::ResearchFixtureRouter::rawQueryItems(news[0]).value(0), "q=solar%20power%20news%20when%3A1d");
    EXPECT_EQ(news[0].header("user-agent"), "Tuskel/1.0 (news search)");
    ASSERT_TRUE(test::waitUntil([&] { return windowText(socket, panel).contains(QStringLiteral("Solar power hits a record in Europe")); }, 30s))
        << windowText(socket, panel).toStdString() << "\n" << log();
    // The script link of the feed never became a result.
    EXPECT_FALSE(windowText(socket, panel).contains(QStringLiteral("javascript:")));

    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("protein folding"))) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("solar power"))) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
