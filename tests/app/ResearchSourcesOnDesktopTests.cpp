// Research commands through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h),
// its research sources' hosts on the loopback router: a new user, signed in with cloud
// transcription, asks for recent papers as an AI command, and the panel's research notes list
// the papers of the router's feed. The request carries the source's own query and User-Agent; the
// words said stay out of the log. News on a subject ("news about solar power") is a question the
// research flow answers with the model, grounded in the managed web search: the user reads that
// answer. (The news feeds are tried against the router in tests/research.)

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

TEST(ResearchSourcesOnDesktop, RecentPapersAreListedFromTheFeedOnTheRouter)
{
    test::PloxenOnDesktop desktop;
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    test::ResearchFixtureRouter& research = desktop.research();
    // Sent compressed, as the service sends to a client that accepts it.
    research.serveGzipped("/api/query", QStringLiteral("arxiv"), QStringLiteral("protein-folding.xml"));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString panel = QStringLiteral("Ploxen translation");

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("find recent papers on protein folding"))) << desktop.error().toStdString() << log();
    // The feed's three entries with a title and an address are what the lookup found.
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Research success -> presentation shown (3 results)"), 60s)) << log();
    const auto papers = research.requestsTo("/api/query");
    ASSERT_EQ(papers.size(), 1) << log();
    EXPECT_EQ(test::ResearchFixtureRouter::rawQueryItems(papers[0]).value(0), "search_query=all%3Aprotein%20folding");
    EXPECT_EQ(papers[0].header("user-agent"), "Tuskel/1.0 (research panel)");
    // An AI command's lookup shows its brief, the research notes of the papers: in the summary
    // workspace where the application has one (its own desktop test reads that window), else in
    // the text panel, read here.
    const auto inPanel = [&] { return desktop.logText().contains(QStringLiteral("Visible panel delivery complete (research-brief)")); };
    const auto inWorkspace = [&] {
        return desktop.logText().contains(QStringLiteral("Summary workspace page shows the document kind=researchSummary"));
    };
    ASSERT_TRUE(test::waitUntil([&] { return inPanel() || inWorkspace(); }, 60s)) << log();
    if (inPanel()) {
        ASSERT_TRUE(test::waitUntil([&] { return windowText(socket, panel).contains(QStringLiteral("Diffusion Models for")); }, 20s))
            << windowText(socket, panel).toStdString() << "\n" << log();
        EXPECT_TRUE(windowText(socket, panel).contains(QStringLiteral("Research Notes: protein folding")))
            << windowText(socket, panel).toStdString();
    }

    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("protein folding"))) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

TEST(ResearchSourcesOnDesktop, NewsOnASubjectIsAnsweredAndTheAnswerShows)
{
    test::PloxenOnDesktop desktop;
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString answer = QStringLiteral("Rooftop panels supplied a record share of the grid this spring.");
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(answer)});
    desktop.backend().setWebSearchReply(R"json({"results":[
        {"title":"Rooftop panels set a spring record","url":"https://news.example.org/rooftop-record","snippet":"Output rose."}],"total":1})json");

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("news about solar power"))) << desktop.error().toStdString() << log();
    // The answer shows in the research panel under the notch.
    const QString panel = QStringLiteral("Ploxen research panel");
    ASSERT_TRUE(test::waitUntil([&] { return windowText(socket, panel).contains(answer); }, 60s))
        << windowText(socket, panel).toStdString() << "\n" << log();
    // The question the web-grounded model was asked: the subject, on the managed backend.
    const auto asked = desktop.backend().requestsTo("/functions/v1/research-chat");
    ASSERT_EQ(asked.size(), 1) << log();
    const QJsonObject body = QJsonDocument::fromJson(asked[0].body).object();
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("groq/compound-mini"));
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().toObject().value(QStringLiteral("content")).toString(), QStringLiteral("solar power"));
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("solar power"))) << log();

    // "Open in Workspace" opens the answer in the summary workspace, rendered, and no text panel.
    const auto openButton = [&]() -> std::optional<QPoint> {
        const auto snapshot = test::UiSnapshot::describe(socket);
        const test::UiWindow* window = snapshot ? snapshot->window(panel) : nullptr;
        const QList<const test::UiItem*> found = window ? window->showing(QStringLiteral("researchPanelOpenDocument")) : QList<const test::UiItem*>{};
        if (found.isEmpty())
            return std::nullopt;
        return window->client.topLeft() + found.first()->rect.center().toPoint();
    };
    std::optional<QPoint> button;
    ASSERT_TRUE(test::waitUntil([&] { return (button = openButton()).has_value(); }, 10s)) << "no \"Open in Workspace\" button";
    ASSERT_TRUE(desktop.clickAt(*button));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Summary workspace page shows the document kind=factualAnswer"), 60s)) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("research-answer-workspace"))) << log();
    EXPECT_TRUE(windowText(socket, QStringLiteral("Ploxen translation")).isEmpty()) << "the answer went to the text panel";
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
