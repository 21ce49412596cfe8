/*
 * Checks how the panel controller turns research and meeting documents into workspace documents,
 * and when it refuses to open one. The controller runs over a real workspace controller whose
 * window and URL opener are replaced by recorders, so a call goes from the panel through the
 * workspace into a list the test can read. The e-mail button is pressed by calling the recorded
 * handler, and the resulting draft is read back from the opened URL. An account has to be active
 * before a document can open, so the fixture enters one first.
 */
#include "research/ResearchSummaryPanelController.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace ploxen {
namespace researchSummaryPanelTests {

// What reaches the workspace window, with each document's button handler; a document stays shown
// until the window is closed.
struct PanelWindow final : SummaryWorkspaceSurface {
    // Handlers are kept per document because the test presses a button after showing it; the
    // handler is moved in, so this list is its owner.
    struct Shown {
        SummaryWorkspaceDocument document;
        ActionHandler onAction;
    };
    QList<Shown> shown;
    // Empty before the first show and again after a close, while the list above keeps its entries.
    // A test can therefore tell "was opened once" from "is open now".
    std::optional<QUuid> current;
    int closes = 0;

    void prewarm() override {}
    QUuid showSummary(const SummaryWorkspaceDocument& document, const EditorDocumentExportPayload&, const std::optional<AccountDataLease>&,
                      ActionHandler onAction) override
    {
        // Appending comes before the id is recorded, and the returned id is the document's own,
        // which lets a test compare the panel's result with the current document.
        shown.append({document, std::move(onAction)});
        current = document.id;
        return document.id;
    }
    void closeSummary() override
    {
        ++closes;
        current.reset();
    }
    bool reopenDocument(const QUuid&) override { return false; }
};

struct ResearchSummaryPanelTest : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the scope refers to the domain and
    // the notifications, and the panel refers to the workspace, so each must come after what it
    // uses.
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    PanelWindow window;
    UnavailableConnectorManager connectors;
    QList<QUrl> opened;
    std::unique_ptr<SummaryWorkspaceController> workspace;
    std::unique_ptr<ResearchSummaryPanelController> panel;

    void SetUp() override
    {
        // With no account, opening is refused, as the last test shows, so this must run before a
        // document is shown.
        scope.transition(QUuid::createUuid());
        SummaryWorkspaceController::Services services;
        services.accountScope = &scope;
        services.window = &window;
        // URLs are collected instead of being handed to the desktop, so pressing e-mail in a test
        // starts no mail program.
        services.openURL = [this](const QUrl& url) { opened.append(url); };
        services.connectors = &connectors;
        workspace = std::make_unique<SummaryWorkspaceController>(std::move(services));
        panel = std::make_unique<ResearchSummaryPanelController>(*workspace);
    }

    // The subject of the draft the last document's e-mail button opens, the page giving no title.
    QString emailSubject()
    {
        // Guards the call to last() below, which needs a non-empty list; the empty subject then
        // fails the caller's comparison.
        if (window.shown.isEmpty())
            return QString();
        window.shown.last().onAction(EditorDocumentAction::email, EditorDocumentExportPayload(QString(), QStringLiteral("text")));
        // URLs pile up over several calls, so the newest one is read. Full decoding turns escapes
        // back into text, so "Report Draft" compares with its space.
        return opened.isEmpty() ? QString() : QUrlQuery(opened.last()).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded);
    }
};

TEST_F(ResearchSummaryPanelTest, SummariesOpenAsTheKindTheirTitleAndPresentationName)
{
    using Kind = SummaryWorkspaceDocumentKind;
    // The first two rows share a presentation and differ in kind by title alone; the third gets
    // its kind from the presentation. The counts 1, 0 and 3 cover the singular "1 source" and the
    // plural for zero.
    const struct {
        const char* title;
        ResearchSummaryPanelPresentation presentation;
        int sources;
        Kind kind;
        const char* meta;
        const char* subject;  // of a draft from the page without a title, the document without one
    } cases[] = {
        {"Screen Summary", ResearchSummaryPanelPresentation::standard, 1, Kind::screenSummary, "1 source • Screen summary", "Summary"},
        {"Selection Summary", ResearchSummaryPanelPresentation::standard, 0, Kind::researchSummary, "0 sources • Structured", "Summary"},
        {"Research Report: tides", ResearchSummaryPanelPresentation::assistantReport, 3, Kind::assistantReport, "3 sources • Report draft",
         "Report Draft"},
    };
    for (const auto& c : cases) {
        // The body starts and ends with a line break so that the comparison with the shown
        // markdown proves the outer whitespace is trimmed.
        const ResearchSummaryDocument document{QString::fromUtf8(c.title), QStringLiteral("\n## Key Points\n- Tides follow the moon\n"),
                                               c.sources, std::nullopt, std::nullopt};
        const std::optional<QUuid> id = panel->show(document, c.presentation);
        ASSERT_TRUE(id) << c.title;
        ASSERT_EQ(window.current, id) << c.title;
        // This refers into the window's list. The untitled document shown further down appends to
        // that list and may move its elements, so read nothing through the reference after that.
        const SummaryWorkspaceDocument& shown = window.shown.last().document;
        EXPECT_EQ(shown.kind, c.kind) << c.title;
        EXPECT_EQ(shown.title, QString::fromUtf8(c.title));
        EXPECT_EQ(shown.metaLine, QString::fromUtf8(c.meta));
        EXPECT_EQ(shown.markdown, QStringLiteral("## Key Points\n- Tides follow the moon"));
        EXPECT_EQ(shown.actions, SummaryWorkspaceController::standardActions()) << c.title;

        // Neither the document nor the page has a title here, so the subject has to come from the
        // kind: "Report Draft" for the assistant report, "Summary" for the other two.
        const ResearchSummaryDocument untitled{QString(), document.body, c.sources, std::nullopt, std::nullopt};
        ASSERT_TRUE(panel->show(untitled, c.presentation)) << c.title;
        EXPECT_EQ(emailSubject(), QString::fromUtf8(c.subject)) << c.title;
    }
}

TEST_F(ResearchSummaryPanelTest, AMeetingsSummaryAndKeyPointsOpenWithTheMeetingButtonsAndTheirOwnSubject)
{
    // The duration is in seconds: 600 becomes the "10 min" expected in the meta line.
    const MeetingSession session{.transcript = QStringLiteral("We ship on Friday."), .timestamp = Date(790000000), .duration = 600};
    const MeetingSummaryDocument summary = MeetingSummaryDocument::make(
        {.title = QString(), .contextLine = QStringLiteral("Product team"), .overview = QStringLiteral("We ship on Friday.")});
    MeetingKeyPointsDocument keyPoints{.title = QString()};
    keyPoints.sections = {MeetingBulletSection::fromBullets(QStringLiteral("Launch"), {QStringLiteral("Friday")})};

    ASSERT_TRUE(panel->showMeetingSummary(summary, session));
    const SummaryWorkspaceDocument shownSummary = window.shown.last().document;
    EXPECT_EQ(shownSummary.kind, SummaryWorkspaceDocumentKind::meetingSummary);
    EXPECT_EQ(shownSummary.markdown, summary.markdownText().trimmed());
    // The middle of the line is left unchecked and only its two ends are compared; the part
    // between them comes from the session.
    EXPECT_TRUE(shownSummary.metaLine.startsWith(QStringLiteral("Meeting Summary • "))) << shownSummary.metaLine.toStdString();
    EXPECT_TRUE(shownSummary.metaLine.endsWith(QStringLiteral(" • 10 min • Product team"))) << shownSummary.metaLine.toStdString();
    EXPECT_EQ(shownSummary.actions, SummaryWorkspaceController::meetingActions());
    EXPECT_EQ(emailSubject(), QStringLiteral("Meeting Summary"));

    // Without the meeting record the meta line is the kind alone.
    ASSERT_TRUE(panel->showMeetingKeyPoints(keyPoints, std::nullopt));
    const SummaryWorkspaceDocument shownKeyPoints = window.shown.last().document;
    EXPECT_EQ(shownKeyPoints.kind, SummaryWorkspaceDocumentKind::meetingKeyPoints);
    EXPECT_EQ(shownKeyPoints.markdown, keyPoints.markdownText().trimmed());
    EXPECT_FALSE(shownKeyPoints.markdown.isEmpty());
    EXPECT_EQ(shownKeyPoints.metaLine, QStringLiteral("Meeting Key Points"));
    EXPECT_EQ(shownKeyPoints.actions, SummaryWorkspaceController::meetingActions());
    EXPECT_EQ(emailSubject(), QStringLiteral("Meeting Key Points"));
}

TEST_F(ResearchSummaryPanelTest, NothingOpensForABlankBodyOrAnAccountThatLeftAndCloseTakesTheShownDocumentAway)
{
    // Taken while the first account is active, so it can be presented again after the switch as a
    // lease that no longer matches.
    const AccountDataLease before = scope.current();
    const ResearchSummaryDocument blank{QStringLiteral("Screen Summary"), QStringLiteral(" \n\t"), 1, std::nullopt, std::nullopt};
    EXPECT_FALSE(panel->show(blank, ResearchSummaryPanelPresentation::standard));
    EXPECT_TRUE(window.shown.isEmpty());

    const ResearchSummaryDocument document{QStringLiteral("Screen Summary"), QStringLiteral("- a point"), 1, std::nullopt, std::nullopt};
    // The lease still belongs to the active account here, so passing it does not stop the document
    // from opening. The same call fails after the transition below.
    ASSERT_TRUE(panel->show(document, ResearchSummaryPanelPresentation::standard, before));
    panel->close();
    EXPECT_EQ(window.closes, 1);
    EXPECT_FALSE(window.current);

    scope.transition(QUuid::createUuid());
    const MeetingSummaryDocument meeting = MeetingSummaryDocument::make({.title = QStringLiteral("Sync"), .overview = QStringLiteral("Ship.")});
    // An account is active, but not the one the lease was taken from. Both entry points have to
    // refuse, or one account's text would appear in another's session.
    EXPECT_FALSE(panel->show(document, ResearchSummaryPanelPresentation::standard, before));
    EXPECT_FALSE(panel->showMeetingSummary(meeting, std::nullopt, before));
    // Still the one document from before the switch: closing does not shorten the list, so a
    // wrongly opened document would make it two.
    EXPECT_EQ(window.shown.size(), 1);
    // With nobody signed in, even a call without a lease is refused.
    scope.transition(std::nullopt);
    EXPECT_FALSE(panel->showMeetingSummary(meeting, std::nullopt));
    EXPECT_EQ(window.shown.size(), 1);
}

}  // namespace researchSummaryPanelTests
}  // namespace ploxen
