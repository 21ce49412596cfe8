// The note editor's research as the application binds it: the research article writer (over a
// scripted text command lane) writes the article or the brief, and the summary workspace
// controller shows the result, for the note's account, in the workspace window (which records).

#include "app/live/LiveNoteResearch.h"

#include "research/SummaryWorkspaceController.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using LiveNoteResearchReply = Result<ResearchArticleReply, QString>;

struct LiveNoteResearchWindow final : SummaryWorkspaceSurface {
    QList<SummaryWorkspaceDocument> shown;
    QList<std::optional<AccountDataLease>> owners;

    void prewarm() override {}
    QUuid showSummary(const SummaryWorkspaceDocument& document, const EditorDocumentExportPayload&, const std::optional<AccountDataLease>& owner,
                      ActionHandler) override
    {
        shown << document;
        owners << owner;
        return document.id;
    }
    void closeSummary() override {}
    bool reopenDocument(const QUuid&) override { return false; }
};

// A title, four paragraphs of 40 words and a references list: an article the writer accepts.
QString liveNoteResearchArticle()
{
    QStringList paragraphs;
    for (int i = 0; i < 4; ++i)
        paragraphs << QStringList(40, QStringLiteral("pumps")).join(QLatin1Char(' '));
    return QStringLiteral("# Heat pumps in old houses\n\n") + paragraphs.join(QStringLiteral("\n\n"))
           + QStringLiteral("\n\n## References\n- https://example.com/1");
}

PaperResult liveNoteResearchSource(int i)
{
    PaperResult result;
    result.title = QStringLiteral("Source %1").arg(i);
    result.url = QUrl(QStringLiteral("https://example.com/%1").arg(i));
    result.snippet = QStringLiteral("About pumps");
    result.source = ResearchSource::web;
    return result;
}

TEST(LiveNoteResearch, TheWrittenArticleOrBriefOpensInTheSummaryWorkspaceForTheNotesAccount)
{
    const struct {
        const char* name;
        bool articleWritten;
        bool briefWritten;
        SummaryWorkspaceDocumentKind kind;
        const char* title;
        const char* meta;
        const char* bodyStart;
    } cases[] = {
        {"article", true, false, SummaryWorkspaceDocumentKind::article, "Heat pumps in old houses", "2 sources • Research article", "pumps pumps"},
        {"brief", false, true, SummaryWorkspaceDocumentKind::researchSummary, "Research Summary: pumps", "2 sources • Structured", "## Key Findings"},
        {"nothing written", false, false, SummaryWorkspaceDocumentKind::researchSummary, "Research Brief \u2014 pumps", "2 sources • Structured",
         "## Overview"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SignedIn t;
        LiveNoteResearchWindow window;
        UnavailableConnectorManager connectors;
        SummaryWorkspaceController::Services workspaceServices;
        workspaceServices.accountScope = &t.h.scope;
        workspaceServices.window = &window;
        workspaceServices.connectors = &connectors;
        SummaryWorkspaceController workspace(std::move(workspaceServices));

        QStringList prompts;
        ResearchArticleComposer::Operations articles;
        articles.runPrompt = [&](ResearchArticlePrompt prompt) -> QCoro::Task<LiveNoteResearchReply> {
            prompts << prompt.userPrompt;
            if (c.articleWritten)
                co_return LiveNoteResearchReply(ResearchArticleReply{liveNoteResearchArticle(), QStringLiteral("cloud"), QStringLiteral("m")});
            co_return LiveNoteResearchReply(failure(QStringLiteral("no lane")));
        };
        articles.summarize = [&](QString topic, QList<PaperResult> results) -> ResearchTask<ResearchSummaryDocument> {
            if (!c.briefWritten)
                co_return Result<ResearchSummaryDocument, ResearchError>(failure(ResearchError::other(QStringLiteral("offline"))));
            co_return Result<ResearchSummaryDocument, ResearchError>(
                ResearchSummaryDocument{QStringLiteral("Research Summary: ") + topic, QStringLiteral("## Key Findings\n- Warm"), int(results.size())});
        };
        NoteResearch::Services services = LiveNoteResearch::services(&workspace, ResearchArticleComposer(std::move(articles)));
        services.parse = [](const QString&) { return std::nullopt; };
        services.search = [](ResearchIntent, int) -> ResearchTask<QList<PaperResult>> {
            co_return Result<QList<PaperResult>, ResearchError>(QList<PaperResult>{liveNoteResearchSource(1), liveNoteResearchSource(2)});
        };

        bool done = false;
        auto running = [](NoteResearch::Services s, AccountDataScope& scope, bool* finished) -> QCoro::Task<void> {
            const QString note = QStringLiteral("pumps");
            const AccountDataLease owner = scope.current();
            co_await NoteResearch::run(note, std::move(s), scope, owner);
            *finished = true;
        }(std::move(services), t.h.scope, &done);
        ASSERT_TRUE(test::waitUntil([&] { return done; }));

        EXPECT_FALSE(prompts.isEmpty()) << "the article writer was never asked";
        ASSERT_EQ(window.shown.size(), 1);
        const SummaryWorkspaceDocument& shown = window.shown.first();
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.title, QString::fromUtf8(c.title));
        EXPECT_EQ(shown.metaLine, QString::fromUtf8(c.meta));
        EXPECT_TRUE(shown.markdown.startsWith(QString::fromUtf8(c.bodyStart))) << shown.markdown.toStdString();
        ASSERT_TRUE(window.owners.first().has_value());
        EXPECT_EQ(window.owners.first()->accountID, std::optional<QUuid>(t.account));
    }
}

}  // namespace
}  // namespace ploxen
