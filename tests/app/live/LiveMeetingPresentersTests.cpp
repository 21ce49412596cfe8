#include "app/live/LiveMeetingPresenters.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "research/ResearchSummaryPanelController.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "ui/notch/FakeNotchCompactPanel.h"
#include "ui/notch/NotchPresentationCoordinator.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace liveMeetingPresentersTests {

// The meeting controller's and its jobs' views reach the real notch presenter over a capsule
// kept in memory.
struct MeetingNotch : ::testing::Test {
    test::VirtualTime time;
    test::FakeNotchCompactPanel compact{time.scheduler()};
    std::unique_ptr<NotchPresentationCoordinator> notch = [this] {
        NotchPresentationCoordinator::Services services;
        services.compact = &compact;
        services.scheduler = &time.scheduler();
        return std::make_unique<NotchPresentationCoordinator>(services);
    }();
    QStringList revealed;
    LiveMeetingPresentation presentation{*notch, nullptr, {}, [this](const QString& path) { revealed << path; }};

    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
};

TEST_F(MeetingNotch, ARecordingMeetingHoldsTheNotchWithItsLabelAndTimeUntilItsOutcomeGoes)
{
    presentation.showMeetingRecordingCompact(65.4, 0.5, QStringLiteral("Meeting"));
    ASSERT_TRUE(compact.visible);
    EXPECT_EQ(compact.model.trailingText, QStringLiteral("Meeting 01:05"));
    EXPECT_EQ(compact.model.leadingIcon, notchLeadingSymbol(NotchCommandKind::meeting));
    EXPECT_TRUE(notch->isMeetingLifecycleLocked());

    presentation.showMeetingRecordingCompact(70, 0.05, QStringLiteral("Meeting paused"));
    EXPECT_EQ(compact.model.trailingText, QStringLiteral("Meeting paused 01:10"));

    presentation.showMeetingProcessingCompact(QStringLiteral("Finishing transcript"), 0.92);
    EXPECT_EQ(compact.model.trailingText, QStringLiteral("Finishing transcript"));
    EXPECT_EQ(compact.model.elapsedMs, 920);

    // The outcome lets the notch go and leaves after its hold.
    presentation.showMeetingOutcomeCompact(QStringLiteral("Meeting saved"), false, 4.6);
    EXPECT_EQ(compact.model.trailingText, QStringLiteral("Meeting saved"));
    EXPECT_FALSE(notch->isMeetingLifecycleLocked());
    advance(4.5);
    EXPECT_TRUE(compact.visible);
    advance(0.2);
    EXPECT_FALSE(compact.visible);

    presentation.showMeetingRecordingCompact(1, 0.3, QStringLiteral("Meeting"));
    presentation.hideMeetingCompact(false);
    EXPECT_FALSE(compact.visible);
    EXPECT_FALSE(notch->isMeetingLifecycleLocked());

    presentation.revealFile(QStringLiteral("/tmp/Meeting_Transcript.txt"));
    EXPECT_EQ(revealed, QStringList{QStringLiteral("/tmp/Meeting_Transcript.txt")});
}

struct MeetingWorkspaceWindow final : SummaryWorkspaceSurface {
    QList<SummaryWorkspaceDocument> shown;
    void prewarm() override {}
    QUuid showSummary(const SummaryWorkspaceDocument& document, const EditorDocumentExportPayload&, const std::optional<AccountDataLease>&,
                      ActionHandler) override
    {
        shown.append(document);
        return document.id;
    }
    void closeSummary() override {}
    bool reopenDocument(const QUuid&) override { return false; }
};

TEST(LiveMeetingWorkspace, SummariesAndKeyPointsOpenInTheSummaryWorkspaceWithTheirMeeting)
{
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    scope.transition(QUuid::createUuid());
    MeetingWorkspaceWindow window;
    UnavailableConnectorManager connectors;
    SummaryWorkspaceController::Services services;
    services.accountScope = &scope;
    services.window = &window;
    services.connectors = &connectors;
    SummaryWorkspaceController controller(std::move(services));
    ResearchSummaryPanelController panel(controller);
    LiveMeetingWorkspace workspace(panel);
    const MeetingSession session{.transcript = QStringLiteral("We agreed to ship on Friday."), .timestamp = Date(790000000), .duration = 1500};

    const MeetingSummaryDocument summary = MeetingSummaryDocument::make(
        {.title = QStringLiteral("Weekly sync"), .contextLine = QStringLiteral("Product team"), .overview = QStringLiteral("We ship on Friday.")});
    workspace.showMeetingSummary(summary, session);
    MeetingKeyPointsDocument keyPoints{.title = QStringLiteral("Weekly sync: key points")};
    keyPoints.sections = {MeetingBulletSection::fromBullets(QStringLiteral("Launch"), {QStringLiteral("Friday")})};
    workspace.showMeetingKeyPoints(keyPoints, session);

    ASSERT_EQ(window.shown.size(), 2);
    const struct {
        SummaryWorkspaceDocumentKind kind;
        QString label, title, markdown;
        bool hasContext;
    } expected[] = {
        // The page shows the title and the context line itself, so the body starts after them.
        {SummaryWorkspaceDocumentKind::meetingSummary, QStringLiteral("Meeting Summary"), summary.title,
         QStringLiteral("## Overview\nWe ship on Friday."), true},
        {SummaryWorkspaceDocumentKind::meetingKeyPoints, QStringLiteral("Meeting Key Points"), keyPoints.title,
         QStringLiteral("## Launch\n- Friday"), false},
    };
    for (int i = 0; i < 2; ++i) {
        const SummaryWorkspaceDocument& document = window.shown[i];
        EXPECT_EQ(document.kind, expected[i].kind);
        EXPECT_EQ(document.title, expected[i].title);
        EXPECT_EQ(document.markdown, expected[i].markdown);
        EXPECT_FALSE(document.markdown.isEmpty());
        // The meeting's date and length follow the kind, then the context line.
        EXPECT_TRUE(document.metaLine.startsWith(expected[i].label + QStringLiteral(" • "))) << document.metaLine.toStdString();
        EXPECT_TRUE(document.metaLine.contains(QStringLiteral(" • 25 min"))) << document.metaLine.toStdString();
        EXPECT_EQ(document.metaLine.endsWith(QStringLiteral(" • Product team")), expected[i].hasContext) << document.metaLine.toStdString();
        EXPECT_EQ(document.actions, SummaryWorkspaceController::meetingActions());
    }
}

}  // namespace liveMeetingPresentersTests
}  // namespace ploxen
