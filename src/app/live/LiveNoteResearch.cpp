/*
 * Fills a table of functions for the note editor: parsing and searching ask for the shared
 * instances at each call, while the writer and the workspace are fixed when the table is made.
 */
#include "app/live/LiveNoteResearch.h"

#include "app/live/LiveResearchArticles.h"
#include "research/ResearchIntentDetector.h"
#include "research/ResearchService.h"
#include "research/SummaryWorkspaceController.h"

namespace ploxen::LiveNoteResearch {

NoteResearch::Services services(SummaryWorkspaceController* workspace, std::optional<ResearchArticleComposer> articles)
{
    NoteResearch::Services s;
    s.parse = [](const QString& text) { return ResearchIntentDetector::shared().parse(text); };
    s.search = [](ResearchIntent intent, int timeoutMs) { return ResearchService::shared().search(std::move(intent), timeoutMs); };
    // The writer is moved into the function and so lives as long as the table does; the live one
    // is built only when none was passed.
    s.compose = [composer = articles ? std::move(*articles) : LiveResearchArticles::composer()](QString topic, QList<PaperResult> sources) {
        return composer.composeArticleOrBrief(std::move(topic), std::move(sources));
    };
    s.showArticle = [workspace](const QString& topic, const QString& article, const QList<PaperResult>& sources, const AccountDataLease& owner) {
        // Without a workspace the finished article is dropped silently.
        if (workspace)
            workspace->showArticle(topic, article, sources, owner);
    };
    s.showDocument = [workspace](const ResearchSummaryDocument& document, const AccountDataLease& owner) {
        if (workspace)
            workspace->show(document, ResearchSummaryPanelPresentation::standard, owner);
    };
    return s;
}

}  // namespace ploxen::LiveNoteResearch
