/*
 * Checks how summaries, answers, articles and meetings become workspace documents, and what a
 * press on one of their buttons sets off. The first tests call static builders that turn plain
 * values into titles, Markdown and meta lines, so they need neither account nor window. The others
 * drive a controller whose services write into the fixture's lists: showing records a document
 * with its button handler, and calling that handler leads back through the controller to the
 * copied, opened and banner lists. An account has to be current in the scope before anything is
 * shown, and changing it closes the window and disables the old handlers.
 */
#include "research/SummaryWorkspaceController.h"

#include "platform/NotificationCenter.h"
#include "platform/SharedPromise.h"
#include "platform/UserDefaults.h"
#include "research/ResearchSummaryPanelController.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::waitUntil;

// Records what reaches the window and keeps each document's button handler.
struct RecordingWorkspaceWindow final : SummaryWorkspaceSurface {
    // Held by value, so a test can still read what was passed and call the handler long after the
    // show call has returned. A reference into the list lasts only until the next show, since
    // appending may move the elements.
    struct Shown {
        SummaryWorkspaceDocument document;
        EditorDocumentExportPayload fallback;
        std::optional<AccountDataLease> owner;
        ActionHandler onAction;
    };
    QList<Shown> shown;
    int closed = 0;

    void prewarm() override {}
    QUuid showSummary(const SummaryWorkspaceDocument& document, const EditorDocumentExportPayload& fallbackExport,
                      const std::optional<AccountDataLease>& owner, ActionHandler onAction) override
    {
        // The document's own id goes back as the result, so an id reported by the controller can
        // be compared with the recorded document.
        shown.append({document, fallbackExport, owner, std::move(onAction)});
        return document.id;
    }
    void closeSummary() override { ++closed; }
    bool reopenDocument(const QUuid&) override { return false; }
};

// Papers built without a URL argument all share one address. A test can then count entries by
// counting that one link in the Markdown, and tell the papers apart by title.
PaperResult workspacePaper(const QString& title, const QString& url = QStringLiteral("https://example.org/a"))
{
    PaperResult result;
    result.title = title;
    result.venue = QStringLiteral("Example Journal");
    result.url = QUrl(url);
    result.snippet = QStringLiteral("A snippet about ") + title;
    result.source = ResearchSource::papers;
    return result;
}

// The order of the members matters. The controller holds pointers to the scope, window and
// connectors, and its callbacks write to the lists and the promise. Being declared last, it is
// destroyed first, while all of these still exist. The scope in turn is built on the domain and
// the notifications above it.
struct SummaryWorkspaceControllerTest : ::testing::Test {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    RecordingWorkspaceWindow window;
    UnavailableConnectorManager connectors;
    QList<EditorDocumentExportPayload> copied;
    QList<QUrl> opened;
    QList<QString> banners;
    // Empty until a paste starts, so having a value is the sign that the controller called the
    // paste service. The test resolves it to decide when and how the paste ends.
    std::optional<SharedPromise<BrowserAutoPasteResult>> pasting;
    std::unique_ptr<SummaryWorkspaceController> controller;

    void SetUp() override
    {
        // Signs an account in, as nothing is shown without one. It runs before the controller
        // exists, so this first change is not among the closings the window counts: a test that
        // changes the account once expects one.
        scope.transition(QUuid::createUuid());
        SummaryWorkspaceController::Services services;
        services.accountScope = &scope;
        services.window = &window;
        services.copyToPasteboard = [this](const EditorDocumentExportPayload& payload) { copied.append(payload); };
        // Stands in for the browser. It runs up to the wait within the press itself, so the URL
        // and the promise are there as soon as the press returns, and then stays suspended until
        // the test resolves the promise.
        services.openAndPaste = [this](QUrl url, EditorDocumentExportPayload, CancellationToken) -> QCoro::Task<BrowserAutoPasteResult> {
            opened.append(url);
            // Each paste gets a fresh promise in place of the last one, so a test that pastes
            // twice has to resolve the first before it presses again.
            pasting.emplace();
            co_return co_await pasting->wait();
        };
        // Plain links land in the same list as paste targets, so a test reads either kind from one
        // place.
        services.openURL = [this](const QUrl& url) { opened.append(url); };
        services.showBanner = [this](const QString& text, double) { banners.append(text); };
        services.connectors = &connectors;
        controller = std::make_unique<SummaryWorkspaceController>(std::move(services));
    }

    // The default body has spaces in front and a line break behind on purpose: what reaches the
    // window should be "## Key Findings\n- Moon".
    ResearchSummaryDocument summary(const QString& title = QStringLiteral("Research Summary: tides"),
                                    const QString& body = QStringLiteral("  ## Key Findings\n- Moon  \n"))
    {
        // The count is 2 while the list of sources stays empty. Tests that need listed sources
        // append them afterwards.
        return ResearchSummaryDocument{title, body, 2, std::nullopt, std::nullopt};
    }

    // Presses a button of the last document as the page does, with the page's own export.
    void press(EditorDocumentAction action, const EditorDocumentExportPayload& page = EditorDocumentExportPayload(QString(), QString()))
    {
        // A fatal assertion leaves only this helper, and the calling test runs on. Tests therefore
        // check the outcome of a press themselves.
        ASSERT_FALSE(window.shown.isEmpty());
        window.shown.last().onAction(action, page);
    }
};

TEST(SummaryWorkspaceBuilders, SummaryKindsAndMetaLinesFollowTheTitleAndTheCount)
{
    using Kind = SummaryWorkspaceDocumentKind;
    using P = ResearchSummaryPanelPresentation;
    // Words in the title choose the kind, in any letter case and in German too. "Screenshot of a
    // document" holds words for two kinds, and the screen wins. The assistant report presentation
    // outranks the title, so "Screen notes" is still a report draft. A count of zero is written
    // out here as "0 sources", whereas answers, articles and result lists drop it.
    const struct {
        const char* title;
        P presentation;
        int sources;
        Kind kind;
        const char* meta;
    } cases[] = {
        {"Mail Summary", P::standard, 1, Kind::researchSummary, "1 source • Structured"},
        {"BILDSCHIRM", P::standard, 0, Kind::screenSummary, "0 sources • Screen summary"},
        {"Screenshot of a document", P::standard, 2, Kind::screenSummary, "2 sources • Screen summary"},
        {"Homepages", P::standard, 2, Kind::documentSummary, "2 sources • Document summary"},
        {"Webseiten", P::standard, 2, Kind::documentSummary, "2 sources • Document summary"},
        {"Screen notes", P::assistantReport, 3, Kind::assistantReport, "3 sources • Report draft"},
    };
    for (const auto& c : cases) {
        const ResearchSummaryDocument document{QString::fromUtf8(c.title), QStringLiteral("x"), c.sources, std::nullopt, std::nullopt};
        EXPECT_EQ(SummaryWorkspaceController::inferResearchKind(document.title, c.presentation), c.kind) << c.title;
        EXPECT_EQ(SummaryWorkspaceController::researchMetaLine(document, c.presentation), QString::fromUtf8(c.meta)) << c.title;
    }
}

TEST(SummaryWorkspaceBuilders, AnArticleSplitsIntoItsHeadingAndItsParagraphs)
{
    // The second row shows that a heading needs no blank line after it, that a break inside a
    // paragraph stays and that a run of empty lines shrinks to one. A lone heading gives the title
    // but also stays as the body, so the body is not empty. A bare "#" has no text, so the topic
    // becomes the title, and blank input gives the topic with an empty body.
    const struct {
        const char* article;
        const char* title;
        const char* body;
    } cases[] = {
        {"# Tides\n\nFirst paragraph.\n\nSecond paragraph.", "Tides", "First paragraph.\n\nSecond paragraph."},
        {"# Tides\nOne\ntwo.\n\n\n\nThree.\n\n", "Tides", "One\ntwo.\n\nThree."},
        {"## Only a line", "Only a line", "## Only a line"},
        {"#\r\nBody", "topic", "Body"},
        {"  \n ", "topic", ""},
    };
    for (const auto& c : cases) {
        const auto [title, body] = SummaryWorkspaceController::splitArticleTitleAndBody(QString::fromUtf8(c.article), QStringLiteral("topic"));
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.article;
        EXPECT_EQ(body, QString::fromUtf8(c.body)) << c.article;
    }
}

TEST(SummaryWorkspaceBuilders, GuidesAndResultListsKeepSixSourcesAndSixBlocks)
{
    QList<PaperResult> results;
    // Ten results go past the limit of six, so "Result 6" is the last one that may appear and
    // "Result 7" must be missing.
    for (int i = 1; i <= 10; ++i)
        results << workspacePaper(QStringLiteral("Result %1").arg(i));
    const QString markdown = SummaryWorkspaceController::researchResultsMarkdown(QStringLiteral("tides"), results);
    EXPECT_TRUE(markdown.startsWith(QStringLiteral("## Overview\n\nHere are the strongest research results gathered for **tides**.")));
    EXPECT_EQ(markdown.count(QStringLiteral("[Open source](https://example.org/a)")), 6);
    EXPECT_FALSE(markdown.contains(QStringLiteral("Result 7")));

    HowToGuide guide;
    // Six guide sources are offered but only five are taken. With "g5" at index 4, the sixth place
    // goes to the first research result, so a guide with many sources of its own still shows one.
    guide.sources = {QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g3"), QStringLiteral("g4"), QStringLiteral("g5"), QStringLiteral("g6")};
    const QList<SummaryWorkspaceSource> sources = SummaryWorkspaceController::howToSources(guide, results);
    ASSERT_EQ(sources.size(), 6);
    EXPECT_EQ(sources[4], (SummaryWorkspaceSource{QStringLiteral("g5"), QStringLiteral("Guide source"), std::nullopt}));
    EXPECT_EQ(sources[5].title, QStringLiteral("Result 1"));
    EXPECT_TRUE(sources[5].detail.value_or(QString()).startsWith(QStringLiteral("Papers • Example Journal • ")));

    // An empty guide still yields both headings, with a placeholder line under the steps. Without
    // sources the text ends there and gets no section for them.
    const QString howTo = SummaryWorkspaceController::howToMarkdown(QStringLiteral("tides"), HowToGuide{}, {});
    EXPECT_EQ(howTo, QStringLiteral("## Overview\n\nThis guide was generated for **tides**.\n\n## Steps\n\n- No steps were generated yet."));
    EXPECT_EQ(SummaryWorkspaceController::factualAnswerMarkdown(FactualAnswer{}), QStringLiteral("## Answer\n\nNo answer text was available."));
}

// An answer's lines stay lines in the workspace's Markdown (a single line break there would join
// them); paragraphs and code keep theirs as they are.
TEST(SummaryWorkspaceBuilders, AnAnswersLineBreaksAreKept)
{
    // A line break becomes a hard break through two spaces in front of it, as in "Result: 42
    // \nExpression". The blank line between paragraphs gets none. In the third row "Run:" before
    // the fence gains the spaces, but "a = 1" inside it does not, since they would change the
    // code.
    const std::pair<const char*, const char*> cases[] = {
        {"Result: 42\nExpression: 12 + 30", "Result: 42  \nExpression: 12 + 30"},
        {"One.\n\nTwo.", "One.\n\nTwo."},
        {"Run:\n```\na = 1\nb = 2\n```", "Run:  \n```\na = 1\nb = 2\n```"},
    };
    for (const auto& [text, body] : cases) {
        FactualAnswer answer;
        answer.answer = QString::fromUtf8(text);
        EXPECT_EQ(SummaryWorkspaceController::factualAnswerMarkdown(answer), QStringLiteral("## Answer\n\n") + QString::fromUtf8(body)) << text;
    }
}

TEST(SummaryWorkspaceBuilders, AMeetingsMetaLineNamesItsLengthWithoutZeroUnits)
{
    // Short meetings keep their seconds, as 125 gives "2 min 5 sec", while longer ones are rounded
    // to minutes: 659 is 10 minutes 59 and reads "11 min", and 3629 is an hour and 29 seconds and
    // reads "1 hr". A fraction is rounded before the units are split, so 599.6 counts as 600 and
    // reads "10 min". Zero gives no length at all.
    const struct {
        double duration;
        const char* length;  // nullptr: no length part
    } cases[] = {{0, nullptr},          {59, "59 sec"},           {92, "1 min 32 sec"}, {125, "2 min 5 sec"}, {540, "9 min"},
                 {599.6, "10 min"},     {659, "11 min"},          {3600, "1 hr"},       {3629, "1 hr"},        {3900, "1 hr, 5 min"}};
    for (const auto& c : cases) {
        MeetingSession session;
        session.duration = c.duration;
        const QStringList parts =
            SummaryWorkspaceController::meetingMetaLine(QStringLiteral("Meeting Summary"), QStringLiteral("Weekly sync"), session).split(QStringLiteral(" • "));
        // Splitting at the separator makes a missing length visible as one part fewer: three parts
        // instead of four. The second part is counted but not compared.
        ASSERT_EQ(parts.size(), c.length ? 4 : 3) << c.duration;
        EXPECT_EQ(parts.first(), QStringLiteral("Meeting Summary"));
        if (c.length)
            EXPECT_EQ(parts[2], QString::fromUtf8(c.length));
        EXPECT_EQ(parts.last(), QStringLiteral("Weekly sync"));
    }
    // With neither a title nor a session only the label is left, and no separator trails behind
    // it.
    EXPECT_EQ(SummaryWorkspaceController::meetingMetaLine(QStringLiteral("Meeting Key Points"), std::nullopt, std::nullopt),
              QStringLiteral("Meeting Key Points"));
}

TEST(SummaryWorkspaceBuilders, AMeetingDocumentsBodyLeavesOutTheHeadThePageAlreadyShows)
{
    // The text comes from the document's own Markdown writer and not from a literal, so this fails
    // if the writer changes the form of the head and the removal does not follow.
    const MeetingSummaryDocument summary = MeetingSummaryDocument::make(
        {.title = QStringLiteral("Launch sync"), .contextLine = QStringLiteral("Working Session"), .overview = QStringLiteral("We ship.")});
    EXPECT_EQ(SummaryWorkspaceController::withoutMeetingHead(summary.markdownText(), summary.title, summary.contextLine),
              QStringLiteral("## Overview\nWe ship."));
    // No context line; and a body that does not open with the title keeps all it has.
    EXPECT_EQ(SummaryWorkspaceController::withoutMeetingHead(QStringLiteral("# K\n\n## Topic\n- a"), QStringLiteral("K"), std::nullopt),
              QStringLiteral("## Topic\n- a"));
    // The context line matches here but the title does not. The title decides first, so nothing is
    // removed.
    EXPECT_EQ(SummaryWorkspaceController::withoutMeetingHead(QStringLiteral("# Other\n\n_c_\n\ntext"), QStringLiteral("K"), QStringLiteral("c")),
              QStringLiteral("# Other\n\n_c_\n\ntext"));
}

TEST(SummaryWorkspaceBuilders, ConnectorPayloadsFallBackToTheirOwnTitles)
{
    const EditorDocumentExportPayload untitled(QString(), QStringLiteral("Body text"));
    EXPECT_EQ(SummaryWorkspaceController::connectorNoteTitle(untitled), QStringLiteral("Ploxen Summary"));
    EXPECT_EQ(SummaryWorkspaceController::connectorSlackMessage(untitled), QStringLiteral("Body text"));
    EXPECT_EQ(SummaryWorkspaceController::connectorCalendarTitle(untitled), QStringLiteral("Ploxen follow-up"));
    // Markdown made only of spaces counts as missing, and the plain text takes its place. The
    // Slack message then puts the title in bold above it, a line that the untitled payload above
    // does not get.
    const EditorDocumentExportPayload blankMarkdown(QStringLiteral("Plan"), QStringLiteral("plain"), std::nullopt, QStringLiteral("  "));
    EXPECT_EQ(SummaryWorkspaceController::connectorBodyText(blankMarkdown), QStringLiteral("plain"));
    EXPECT_EQ(SummaryWorkspaceController::connectorSlackMessage(blankMarkdown), QStringLiteral("*Plan*\n\nplain"));
    // Event lengths are held between 15 and 180 minutes: 5 is raised to the lower end and 240 is
    // cut to the upper one.
    EXPECT_EQ(SummaryWorkspaceController::clampedEventMinutes(5), 15);
    EXPECT_EQ(SummaryWorkspaceController::clampedEventMinutes(240), 180);
}

TEST_F(SummaryWorkspaceControllerTest, ADocumentReachesTheWindowTrimmedWithItsButtonsAndFallbackExport)
{
    const std::optional<QUuid> id = controller->show(summary(), ResearchSummaryPanelPresentation::standard);
    ASSERT_EQ(window.shown.size(), 1);
    const RecordingWorkspaceWindow::Shown& shown = window.shown[0];
    EXPECT_EQ(id, shown.document.id);
    EXPECT_EQ(shown.document.markdown, QStringLiteral("## Key Findings\n- Moon"));
    EXPECT_EQ(shown.document.primaryAction, QStringLiteral("copy"));
    EXPECT_EQ(shown.document.actions, SummaryWorkspaceController::standardActions());
    EXPECT_EQ(shown.document.metaLine, QStringLiteral("2 sources • Structured"));
    // The fallback export carries the trimmed Markdown twice, as plain text and as Markdown, and
    // has no HTML. It fills in whatever the page leaves out of its own export.
    EXPECT_EQ(shown.fallback, EditorDocumentExportPayload(QStringLiteral("Research Summary: tides"), QStringLiteral("## Key Findings\n- Moon"),
                                                          std::nullopt, QStringLiteral("## Key Findings\n- Moon")));
    // No owner was passed to the show call, so the document belongs to the account that is current
    // at that moment.
    EXPECT_EQ(shown.owner, scope.current());

    FactualAnswer answer;
    // A question of blanks counts as none, and the title falls back to the topic given as the
    // first argument.
    answer.question = QStringLiteral("  ");
    answer.answer = QStringLiteral("Two a day.");
    controller->showFactualAnswer(QStringLiteral("tides"), answer);
    ASSERT_EQ(window.shown.size(), 2);
    EXPECT_EQ(window.shown[1].document.title, QStringLiteral("tides"));
    EXPECT_EQ(window.shown[1].document.metaLine, QStringLiteral("Answer"));
}

// The meta lines count their sources in the right number, and a document with none is named by
// its kind alone.
TEST_F(SummaryWorkspaceControllerTest, MetaLinesCountSourcesInTheRightNumber)
{
    const auto sources = [](int n) {
        QList<PaperResult> out;
        for (int i = 0; i < n; ++i) {
            PaperResult result;
            result.title = QStringLiteral("Source %1").arg(i);
            result.url = QUrl(QStringLiteral("https://example.org/%1").arg(i));
            out << result;
        }
        return out;
    };
    // The separator is part of the prefix, so a count of zero expects the bare kind: "Answer", but
    // "1 source • Answer" for one.
    const std::pair<int, const char*> cases[] = {{0, ""}, {1, "1 source • "}, {2, "2 sources • "}};
    for (const auto& [count, prefix] : cases) {
        SCOPED_TRACE(count);
        // Emptied for each count, so that indexes 0 to 2 mean the answer, the article and the
        // result list of this round.
        window.shown.clear();
        FactualAnswer answer;
        answer.question = QStringLiteral("tides");
        answer.answer = QStringLiteral("Two a day.");
        answer.sources = sources(count);
        controller->showFactualAnswer(QStringLiteral("tides"), answer);
        controller->showArticle(QStringLiteral("tides"), QStringLiteral("# Tides\n\nThe moon pulls."), sources(count));
        controller->showResearchResults(QStringLiteral("tides"), sources(count));
        // All three are shown even for a count of zero. A lack of sources is no reason to refuse a
        // document, unlike an empty body.
        ASSERT_EQ(window.shown.size(), 3);
        EXPECT_EQ(window.shown[0].document.metaLine, QString::fromUtf8(prefix) + QStringLiteral("Answer"));
        EXPECT_EQ(window.shown[1].document.metaLine, QString::fromUtf8(prefix) + QStringLiteral("Research article"));
        EXPECT_EQ(window.shown[2].document.metaLine, QString::fromUtf8(prefix) + QStringLiteral("Research results"));
    }
}

// A translated or summarised selection says what it is, and is no answer of no sources.
TEST_F(SummaryWorkspaceControllerTest, ATransformedSelectionSaysWhatItIs)
{
    // The title is used as given, and the last argument becomes the start of the meta line,
    // "Translation of the selected text". No source count is put in front.
    controller->showTransformedSelection(QStringLiteral("Translation — German"), QStringLiteral("Hallo Welt"), QStringLiteral("Translation"));
    ASSERT_EQ(window.shown.size(), 1);
    EXPECT_EQ(window.shown[0].document.title, QStringLiteral("Translation — German"));
    EXPECT_EQ(window.shown[0].document.metaLine, QStringLiteral("Translation of the selected text"));
    EXPECT_EQ(window.shown[0].document.markdown, QStringLiteral("Hallo Welt"));
}

// A summary of looked-up results lists the results it counts: "2 sources" with no source below
// it was a claim the page could not back.
TEST_F(SummaryWorkspaceControllerTest, AResearchSummaryListsTheSourcesItCounts)
{
    ResearchSummaryDocument document = summary();
    for (const char* title : {"Tide tables", "Moon and tides"}) {
        PaperResult result;
        result.title = QString::fromUtf8(title);
        result.venue = QStringLiteral("Web");
        // The size is read before the append, so the URLs end in 0 and 1, which ties each listed
        // source to its place.
        result.url = QUrl(QStringLiteral("https://tides.example.org/") + QString::number(document.sources.size()));
        document.sources.append(result);
    }
    ASSERT_TRUE(controller->show(document, ResearchSummaryPanelPresentation::standard));
    const SummaryWorkspaceDocument& shown = window.shown.last().document;
    EXPECT_EQ(shown.metaLine, QStringLiteral("2 sources • Structured"));
    ASSERT_EQ(shown.sources.size(), 2);
    EXPECT_EQ(shown.sources[0].title, QStringLiteral("Tide tables"));
    EXPECT_EQ(shown.sources[1].url, QStringLiteral("https://tides.example.org/1"));

    // The count follows what is listed, one in the singular.
    document.sourceCount = 5;
    // Now the count says 5 while one source is listed, and the line reads "1 source". The count is
    // used only where the list is empty, as in the fixture's default summary.
    document.sources.removeLast();
    ASSERT_TRUE(controller->show(document, ResearchSummaryPanelPresentation::standard));
    EXPECT_EQ(window.shown.last().document.metaLine, QStringLiteral("1 source • Structured"));
    EXPECT_EQ(window.shown.last().document.sources.size(), 1);
}

TEST_F(SummaryWorkspaceControllerTest, AMeetingSummaryOffersTheMeetingButtons)
{
    ASSERT_TRUE(controller->showMeetingSummary(QStringLiteral("Weekly sync"), std::nullopt, QStringLiteral("## Decisions\n- Ship"), std::nullopt));
    const SummaryWorkspaceDocument& shown = window.shown.last().document;
    EXPECT_EQ(shown.kind, SummaryWorkspaceDocumentKind::meetingSummary);
    EXPECT_EQ(shown.metaLine, QStringLiteral("Meeting Summary"));
    EXPECT_EQ(shown.actions, SummaryWorkspaceController::meetingActions());
    // Without a title from the page, the draft takes the meeting's own.
    window.shown.last().onAction(EditorDocumentAction::email, EditorDocumentExportPayload(QString(), QString()));
    ASSERT_FALSE(opened.isEmpty());
    // The subject is read back decoded, so the comparison is with the readable title and not with
    // its percent-encoded form.
    EXPECT_EQ(QUrlQuery(opened.last()).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Weekly sync"));
}

TEST_F(SummaryWorkspaceControllerTest, ThePanelEntryShowsAndClosesThroughTheSameWorkspace)
{
    ResearchSummaryPanelController panel(*controller);
    const AccountDataLease owner = scope.current();
    MeetingKeyPointsDocument keyPoints{.title = QStringLiteral("Sync")};
    keyPoints.sections = {MeetingBulletSection::fromBullets(QStringLiteral("Launch"), {QStringLiteral("Ship")})};
    const std::optional<QUuid> id = panel.showMeetingKeyPoints(keyPoints, std::nullopt, owner);
    ASSERT_EQ(window.shown.size(), 1);
    EXPECT_EQ(id, window.shown[0].document.id);
    EXPECT_EQ(window.shown[0].document.kind, SummaryWorkspaceDocumentKind::meetingKeyPoints);
    panel.close();
    // Checked before the account changes, because that closes the window as well and would raise
    // the count.
    EXPECT_EQ(window.closed, 1);
    scope.transition(QUuid::createUuid());
    // The lease was taken under the earlier account. The panel hands it on and the show is
    // refused, although another account is signed in by now.
    EXPECT_FALSE(panel.show(summary(), ResearchSummaryPanelPresentation::standard, owner));
    EXPECT_EQ(window.shown.size(), 1);
}

TEST_F(SummaryWorkspaceControllerTest, NothingIsShownForNobodyAStaleAccountOrAnEmptyBody)
{
    // Taken before the change so that it is stale afterwards. The first refusal below is for an
    // outdated owner while somebody is signed in, the second for no account at all.
    const AccountDataLease before = scope.current();
    EXPECT_FALSE(controller->show(summary(QStringLiteral("t"), QStringLiteral(" \n ")), ResearchSummaryPanelPresentation::standard));
    EXPECT_FALSE(controller->showArticle(QStringLiteral("topic"), QString(), {}));
    scope.transition(QUuid::createUuid());
    EXPECT_FALSE(controller->show(summary(), ResearchSummaryPanelPresentation::standard, before));
    scope.transition(std::nullopt);
    EXPECT_FALSE(controller->show(summary(), ResearchSummaryPanelPresentation::standard));
    EXPECT_TRUE(window.shown.isEmpty());
    EXPECT_EQ(window.closed, 2);  // each account change closes the window
}

TEST_F(SummaryWorkspaceControllerTest, CopyMergesThePageContentOverTheDocumentsOwn)
{
    controller->show(summary(), ResearchSummaryPanelPresentation::standard);
    // The page leaves its title empty and has no Markdown. Each field falls back on its own, so
    // the copy mixes the document's title and Markdown with the page's text and HTML.
    press(EditorDocumentAction::copy, EditorDocumentExportPayload(QString(), QStringLiteral("page text"), QStringLiteral("<p>page</p>")));
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied[0].title, QStringLiteral("Research Summary: tides"));
    EXPECT_EQ(copied[0].plainText, QStringLiteral("page text"));
    EXPECT_EQ(copied[0].html, QStringLiteral("<p>page</p>"));
    EXPECT_EQ(copied[0].markdownText, QStringLiteral("## Key Findings\n- Moon"));
}

TEST_F(SummaryWorkspaceControllerTest, AnEmailDraftIsAMailtoLinkWithOnlyItsSubjectAndEncodedBody)
{
    // The empty title tests the default subject. The body holds characters that mean something in
    // a URL: a bare "&" would start another query item and a bare "#" would cut the link off.
    controller->show(summary(QString(), QStringLiteral("Costs & fees = 100% #1 + more")), ResearchSummaryPanelPresentation::standard);
    press(EditorDocumentAction::email);
    ASSERT_EQ(opened.size(), 1);
    const QUrl link = opened[0];
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(link);
    // Exactly two items prove that the "&" in the body did not split it.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Summary"));
    // Compared in encoded form, since decoding would hide how the spaces and the plus sign were
    // written: "%20" and "%2B".
    EXPECT_TRUE(link.toString(QUrl::FullyEncoded).contains(QStringLiteral("body=Costs%20%26%20fees%20%3D%20100%25%20%231%20%2B%20more")));
    // The content is copied as well as put in the link, which is why the banner can offer Ctrl+V.
    EXPECT_EQ(copied.size(), 1);
    EXPECT_EQ(banners, QList<QString>{QStringLiteral("Mail opened. Press Ctrl+V if needed.")});
}

TEST_F(SummaryWorkspaceControllerTest, ConnectorsOfThisBuildSayTheyAreUnavailable)
{
    const struct {
        EditorDocumentAction action;
        const char* banner;
    } cases[] = {
        {EditorDocumentAction::notion, "Notion could not be reached."},
        {EditorDocumentAction::slack, "Slack could not be reached."},
        {EditorDocumentAction::calendar, "Google Calendar could not be reached."},
    };
    // One document serves all three presses, so a connector that fails must leave the remaining
    // buttons working.
    controller->show(summary(), ResearchSummaryPanelPresentation::standard);
    for (const auto& c : cases) {
        banners.clear();
        press(c.action);
        // Connector actions may finish later than the press. The banners are read only once no
        // action is running, and comparing the whole list also rules out a second message.
        ASSERT_TRUE(waitUntil([this] { return controller->runningActionCount() == 0; }));
        EXPECT_EQ(banners, QList<QString>{QString::fromUtf8(c.banner)}) << rawValue(c.action).toStdString();
    }
}

TEST_F(SummaryWorkspaceControllerTest, AnAccountChangeStopsARunningPasteWithoutABannerAndClosesTheWindow)
{
    controller->show(summary(), ResearchSummaryPanelPresentation::standard);
    press(EditorDocumentAction::googleDocs);
    ASSERT_TRUE(pasting.has_value());
    EXPECT_EQ(opened, QList<QUrl>{SummaryWorkspaceController::googleDocsNewDocumentURL()});
    EXPECT_EQ(banners, QList<QString>{QStringLiteral("Opening Google Docs and pasting...")});
    // The paste is still waiting here. The running count must be zero right after the change, with
    // no events processed in between.
    scope.transition(QUuid::createUuid());
    EXPECT_EQ(controller->runningActionCount(), 0);
    EXPECT_EQ(window.closed, 1);
    // The browser answers after the paste was stopped. Running the event loop gives a late
    // continuation its chance, so the unchanged banner count shows that the result is ignored.
    pasting->resolve(BrowserAutoPasteResult{BrowserAutoPasteResult::Kind::success, std::nullopt});
    test::processEvents();
    EXPECT_EQ(banners.size(), 1);
    // A button of the old account's document does nothing now.
    press(EditorDocumentAction::copy);
    EXPECT_TRUE(copied.isEmpty());
}

TEST_F(SummaryWorkspaceControllerTest, AFinishedPasteSaysWhetherItPasted)
{
    controller->show(summary(), ResearchSummaryPanelPresentation::standard);
    for (const auto kind : {BrowserAutoPasteResult::Kind::success, BrowserAutoPasteResult::Kind::unsupportedBrowser}) {
        banners.clear();
        press(EditorDocumentAction::googleDocs);
        ASSERT_TRUE(pasting.has_value());
        pasting->resolve(BrowserAutoPasteResult{kind, std::nullopt});
        test::processEvents();
        // The last banner is the one to read, as "Opening Google Docs and pasting..." comes first
        // in the same list. An unsupported browser still opens the page and leaves the pasting to
        // the user.
        EXPECT_EQ(banners.last(), kind == BrowserAutoPasteResult::Kind::success
                                      ? QStringLiteral("Google Docs opened and pasted. Press Ctrl+V if needed.")
                                      : QStringLiteral("Google Docs opened. Content copied. Press Ctrl+V to paste."));
        EXPECT_EQ(controller->runningActionCount(), 0);
    }
}

}  // namespace
}  // namespace ploxen
