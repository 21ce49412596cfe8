// The research follow-ups of the running application reach the real summary writer: a spoken
// "summarize this" over a selection asks the model for the selection's summary, and its
// fixed-rule summary stands in when the model cannot answer.

#include "app/live/LiveResearchFollowUp.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "research/ResearchSummaryService.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct LiveFollowUpSummaryCase {
    const char* name;
    std::optional<QString> answer;  // none: the model fails
    QString bodyStart;
};

TEST(LiveResearchFollowUp, ASelectionSummaryIsWrittenByTheModelOrByTheFixedRules)
{
    const QString selection = QStringLiteral("First we ship the beta. Second we collect feedback.");
    const LiveFollowUpSummaryCase cases[] = {
        {"the model answers", QStringLiteral("Summary: ship, then listen"), QStringLiteral("## Summary\nship, then listen")},
        {"the model fails", std::nullopt, QStringLiteral("# Selection Summary\n\n## Summary\nFirst we ship the beta\n\n## Key Points\n")},
    };
    for (const LiveFollowUpSummaryCase& c : cases) {
        InMemoryDefaultsDomain domain;
        NotificationCenter notifications;
        AccountDataScope scope{domain, notifications};
        scope.transition(QUuid::createUuid());
        QList<ResearchSummaryService::ChatRequest> asked;
        ResearchSummaryService::Operations writerOps;
        writerOps.accountScope = &scope;
        writerOps.chat = [&asked, &c](ResearchSummaryService::ChatRequest request) -> QCoro::Task<ResearchSummaryService::Reply> {
            asked.append(request);
            co_return c.answer ? ResearchSummaryService::Reply(*c.answer)
                               : ResearchSummaryService::Reply(failure(QStringLiteral("offline")));
        };
        const ResearchSummaryService writer(std::move(writerOps));

        const ResearchFollowUpCoordinator coordinator(liveResearchFollowUpOperations(nullptr, writer));
        ResearchFollowUpCoordinatorRequest request;
        request.intent = ResearchFollowUpIntent{ResearchFollowUpAction::summarizeSelection()};
        request.selectedText = selection;
        request.hasResearchCloudAccess = true;
        test::VirtualTime time;
        const ResearchFollowUpOutcome outcome = test::finishOn(
            time, coordinator.execute(request, [](ResearchFollowUpProgress) {}, [] { return QString(); }));

        ASSERT_EQ(asked.size(), 1) << c.name;
        EXPECT_TRUE(asked.front().user.endsWith(selection)) << c.name;
        ASSERT_EQ(outcome.kind, ResearchFollowUpOutcome::Kind::document) << c.name;
        ASSERT_TRUE(outcome.output) << c.name;
        EXPECT_EQ(outcome.output->document.title, QStringLiteral("Selection Summary")) << c.name;
        EXPECT_TRUE(outcome.output->document.body.startsWith(c.bodyStart)) << c.name << "\n" << outcome.output->document.body.toStdString();
        EXPECT_EQ(outcome.output->clipboardText, outcome.output->document.body) << c.name;
    }
}

}  // namespace
