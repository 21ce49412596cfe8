#include "app/live/LiveNoteResearch.h"

#include "app/live/LiveTextDelivery.h"
#include "delivery/TextDelivery.h"
#include "research/ResearchExecutionCoordinator.h"
#include "research/ResearchIntentDetector.h"
#include "research/ResearchService.h"

namespace ploxen::LiveNoteResearch {

NoteResearch::Services services(std::function<LiveTextDelivery*()> delivery)
{
    NoteResearch::Services s;
    s.parse = [](const QString& text) { return ResearchIntentDetector::shared().parse(text); };
    s.search = [](ResearchIntent intent, int timeoutMs) { return ResearchService::shared().search(std::move(intent), timeoutMs); };
    s.compose = ResearchExecutionCoordinator::Operations::live().composeArticle;
    const auto show = [delivery](const QString& text) {
        if (LiveTextDelivery* live = delivery())
            live->delivery().presentGeneratedTextPanelAfterOverlayReset(text, QStringLiteral("Research"), QStringLiteral("note-research"));
    };
    s.showArticle = [show](const QString& topic, const QString& article, const QList<PaperResult>&, const AccountDataLease&) {
        show(QStringLiteral("## ") + topic + QStringLiteral("\n\n") + article);
    };
    s.showDocument = [show](const ResearchSummaryDocument& document, const AccountDataLease&) {
        show(QStringLiteral("## ") + document.title + QStringLiteral("\n\n") + document.body);
    };
    return s;
}

}  // namespace ploxen::LiveNoteResearch
