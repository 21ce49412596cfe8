// The meeting screen's decisions: the dock's primary slot and secondary controls, the transcript
// card's content, the insights previews, the recent cards and the connector payload.

#include "ui/meetings/MeetingViewsPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ploxen;
using namespace ploxen::MeetingViewsPolicy;

namespace {

const MeetingTranscriptionReadiness meetingViewsReady = MeetingTranscriptionReadiness::ready(MeetingTranscriptionReadiness::Route::managedCloud);
const MeetingTranscriptionReadiness meetingViewsSignedOut{MeetingTranscriptionReadiness::Kind::signedOut, {}, {}};

}  // namespace

TEST(MeetingViewsPolicy, ThePrimarySlotFollowsTheFirstRuleThatMatches)
{
    const struct {
        const char* name;
        DockInputs in;
        QString title;
        DockAction action;
        bool disabled;
        bool danger;
    } cases[] = {
        {"finalizing wins over recording", {.isRecording = true, .isFinalizingTranscription = true, .readiness = meetingViewsReady},
         "Saving", DockAction::none, false, false},
        {"finalizing wins over preparing", {.isFinalizingTranscription = true, .isPreparingToRecord = true}, "Saving", DockAction::none, false, false},
        {"preparing wins over recording", {.isRecording = true, .isPreparingToRecord = true}, "Checking", DockAction::none, true, false},
        {"idle and ready", {.readiness = meetingViewsReady}, "Record", DockAction::start, false, false},
        {"idle and signed out", {.readiness = meetingViewsSignedOut}, "Log in", DockAction::blockedStart, false, false},
        {"recording", {.isRecording = true, .readiness = meetingViewsSignedOut}, "Stop", DockAction::stop, false, true},
    };
    for (const auto& c : cases) {
        const DockPrimary primary = dockPrimary(c.in);
        EXPECT_EQ(primary.title, c.title) << c.name;
        EXPECT_EQ(primary.action, c.action) << c.name;
        EXPECT_EQ(primary.disabled, c.disabled) << c.name;
        EXPECT_EQ(primary.danger, c.danger) << c.name;
        EXPECT_EQ(primary.roundIcon.has_value(), c.action == DockAction::stop) << c.name;
    }
    EXPECT_EQ(dockPrimary({.readiness = meetingViewsSignedOut}).icon, meetingViewsSignedOut.iconSystemName());
    const DockPrimary paused = dockPrimary({.isRecording = true, .isPaused = true});
    EXPECT_EQ(paused.roundIcon, QStringLiteral("play.fill"));
    EXPECT_EQ(paused.roundAction, DockAction::resume);
    const DockPrimary running = dockPrimary({.isRecording = true});
    EXPECT_EQ(running.roundIcon, QStringLiteral("pause.fill"));
    EXPECT_EQ(running.roundAction, DockAction::pause);
}

TEST(MeetingViewsPolicy, SecondaryControlsShareTheInsightStateAndLockWhileRecording)
{
    const struct {
        const char* name;
        DockInputs in;
        bool summary, keyPoints, clear, recent;  // disabled
        const char* summaryCaption;
        const char* keyPointsCaption;
    } cases[] = {
        {"nothing to export", {.isSummarizing = false}, true, true, false, false, "Summary", "Key Points"},
        {"ready", {.canExport = true}, false, false, false, false, "Summary", "Key Points"},
        {"summarizing", {.canExport = true, .isSummarizing = true}, true, true, false, false, "Summarizing", "Key Points"},
        {"extracting", {.canExport = true, .isExtractingKeyPoints = true}, true, true, false, false, "Summary", "Extracting"},
        {"recording", {.isRecording = true, .canExport = true}, false, false, true, true, "Summary", "Key Points"},
        {"finalizing", {.canExport = true, .isFinalizingTranscription = true}, false, false, true, true, "Summary", "Key Points"},
        {"saving", {.canExport = true, .isSaving = true}, false, false, false, true, "Summary", "Key Points"},
    };
    for (const auto& c : cases) {
        const QList<DockSecondary> controls = dockSecondaries(c.in);
        ASSERT_EQ(controls.size(), 4);
        EXPECT_EQ(controls[0].disabled, c.summary) << c.name;
        EXPECT_EQ(controls[1].disabled, c.keyPoints) << c.name;
        EXPECT_EQ(controls[2].disabled, c.clear) << c.name;
        EXPECT_EQ(controls[3].disabled, c.recent) << c.name;
        EXPECT_EQ(controls[0].caption, QString::fromLatin1(c.summaryCaption)) << c.name;
        EXPECT_EQ(controls[1].caption, QString::fromLatin1(c.keyPointsCaption)) << c.name;
        // A screen reader must tell the dock's controls from the insights panel's tabs, whose
        // captions they share.
        for (const DockSecondary& control : controls) {
            EXPECT_FALSE(control.accessibleName.isEmpty()) << c.name;
            for (const char* tab : {"Summary", "Key Points", "Info", "Recent"})
                EXPECT_NE(control.accessibleName, QLatin1String(tab)) << c.name;
        }
    }
    EXPECT_EQ(dockSecondaries({.canExport = true})[0].accessibleName, QStringLiteral("Summarize meeting"));
    EXPECT_EQ(dockSecondaries({.canExport = true, .isExtractingKeyPoints = true})[1].accessibleName, QStringLiteral("Extracting key points"));
}

TEST(MeetingViewsPolicy, TheTranscriptCardShowsRowsThenTheErrorThenTheOrb)
{
    const struct {
        bool segments, error, canStart, recording;
        TranscriptContent content;
    } cases[] = {
        {true, true, false, false, TranscriptContent::rows},
        {false, true, true, true, TranscriptContent::error},
        {false, false, false, true, TranscriptContent::orbHint},
        {false, false, true, false, TranscriptContent::orbHint},
        {false, false, false, false, TranscriptContent::orbReadiness},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transcriptContent(c.segments, c.error, c.canStart, c.recording), c.content);
    EXPECT_EQ(clampedAudioLevel(-0.2), 0);
    EXPECT_EQ(clampedAudioLevel(1.7), 1);
    EXPECT_EQ(clampedAudioLevel(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(clampedAudioLevel(0.4), 0.4);
}

TEST(MeetingViewsPolicy, TheSummaryPreviewPrefersTheDocumentEvenWhenItsOverviewIsEmpty)
{
    const MeetingSummaryDocument document{.overview = QStringLiteral("Ship it! Why now? Because.")};
    EXPECT_EQ(summaryPreview(document, QStringLiteral("Plain.")), (SummaryPreview{QStringLiteral("Ship it. Why now."), 4}));
    EXPECT_EQ(summaryPreview(MeetingSummaryDocument{.overview = QString()}, QStringLiteral("Plain.")), (SummaryPreview{QString(), 4}));
    EXPECT_EQ(summaryPreview(MeetingSummaryDocument{.overview = QStringLiteral("...")}, std::nullopt), (SummaryPreview{QStringLiteral("..."), 4}));
    EXPECT_EQ(summaryPreview(std::nullopt, QStringLiteral("Plain summary")), (SummaryPreview{QStringLiteral("Plain summary."), 5}));
    EXPECT_EQ(summaryPreview(std::nullopt, QStringLiteral("  \n ")), std::nullopt);
}

TEST(MeetingViewsPolicy, TopKeyPointsComeFromTheDocumentOrThePlainTextCutAtBullets)
{
    const auto headlines = [](const QList<MeetingBulletItem>& items) {
        QStringList out;
        for (const MeetingBulletItem& item : items)
            out << item.headline;
        return out;
    };
    MeetingKeyPointsDocument document;
    for (int s = 0; s < 4; ++s)
        document.sections.append(MeetingBulletSection{.title = QString::number(s),
                                                      .items = {MeetingBulletItem{.headline = QStringLiteral("%1a").arg(s)},
                                                                MeetingBulletItem{.headline = QStringLiteral("%1b").arg(s)}}});
    EXPECT_EQ(headlines(topKeyPoints(document, QStringLiteral("ignored"))), (QStringList{"0a", "0b", "1a"}));
    EXPECT_TRUE(topKeyPoints(MeetingKeyPointsDocument{}, QStringLiteral("• plain")).isEmpty());
    EXPECT_EQ(headlines(topKeyPoints(std::nullopt, QStringLiteral("• one\n• two\n• three\n• four"))), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(headlines(topKeyPoints(std::nullopt, QStringLiteral("alpha - beta - gamma"))), (QStringList{"alpha", "beta", "gamma"}));
    // The kept text is a document's Markdown: its marks do not show, and a line of marks alone is no point.
    EXPECT_EQ(headlines(topKeyPoints(std::nullopt, QStringLiteral("**bold**\r\n\r\nnext"))), (QStringList{"bold", "next"}));
    EXPECT_EQ(headlines(topKeyPoints(std::nullopt, QStringLiteral("## Topic\n---\n* *first*\n1. `second`"))), (QStringList{"Topic", "first", "second"}));
    const MeetingKeyPointsDocument marked{.sections = {MeetingBulletSection{
                                              .title = QStringLiteral("t"),
                                              .items = {MeetingBulletItem{.headline = QStringLiteral("**Beta** ships"), .detail = QStringLiteral("in `v2`")}}}}};
    ASSERT_EQ(topKeyPoints(marked, std::nullopt).size(), 1);
    EXPECT_EQ(topKeyPoints(marked, std::nullopt).first().headline, QStringLiteral("Beta ships"));
    EXPECT_EQ(topKeyPoints(marked, std::nullopt).first().detail, QStringLiteral("in v2"));
    EXPECT_TRUE(topKeyPoints(std::nullopt, std::nullopt).isEmpty());
}

TEST(MeetingViewsPolicy, TheJobLineShowsOnlyWhileAJobRuns)
{
    MeetingProcessingStatus status{.phase = MeetingProcessingPhase::processing, .message = QStringLiteral("Summarizing"), .detailMessage = QString()};
    EXPECT_EQ(processingMessage(status), QString());
    status.detailMessage.reset();
    EXPECT_EQ(processingMessage(status), QStringLiteral("Summarizing"));
    for (const MeetingProcessingPhase ended : {MeetingProcessingPhase::idle, MeetingProcessingPhase::success, MeetingProcessingPhase::failed}) {
        status.phase = ended;
        EXPECT_EQ(processingMessage(status), std::nullopt);
    }
    EXPECT_EQ(processingMessage(std::nullopt), std::nullopt);
}

TEST(MeetingViewsPolicy, RecentCardsNameTheMeetingAndPreviewItsSummaryOrTranscript)
{
    const QString date = QStringLiteral("Dec 17, 2026 at 3:05 PM");
    MeetingSession session{.transcript = QStringLiteral("  the words  "), .summary = QStringLiteral("Plain summary.")};
    EXPECT_EQ(recentCardTitle(session, date), date);
    EXPECT_EQ(recentPreview(session), QStringLiteral("Plain summary."));
    session.summaryDocument = MeetingSummaryDocument{.title = QString(), .overview = QString()};
    EXPECT_EQ(recentCardTitle(session, date), date);
    EXPECT_EQ(recentPreview(session), QStringLiteral("the words"));
    session.summaryDocument->title = QStringLiteral("Launch review");
    EXPECT_EQ(recentCardTitle(session, date), QStringLiteral("Launch review"));
    session.summaryDocument->title = QStringLiteral("**Launch** review");
    EXPECT_EQ(recentCardTitle(session, date), QStringLiteral("Launch review"));
    session.summaryDocument->overview = QStringLiteral("## Summary\nWe ship *Friday*. See [notes](https://example.org). Later.");
    EXPECT_EQ(recentPreview(session), QStringLiteral("Summary We ship Friday. See notes."));

    const struct {
        double seconds;
        const char* text;
    } durations[] = {{0, "0:00"}, {59.9, "0:59"}, {3600, "60:00"}, {3725, "62:05"}, {-5, "0:00"}, {std::numeric_limits<double>::infinity(), "0:00"}};
    for (const auto& d : durations)
        EXPECT_EQ(recentDurationText(d.seconds), QString::fromLatin1(d.text)) << d.seconds;
}

TEST(MeetingViewsPolicy, AConnectorGetsTheDocumentsMarkdownElseTheSummaryElseTheTranscript)
{
    const MeetingSummaryDocument blankTitle{.title = QStringLiteral("  "), .overview = QStringLiteral("Overview text")};
    EXPECT_EQ(connectorTitle(blankTitle), QStringLiteral("Meeting summary"));
    EXPECT_EQ(connectorTitle(MeetingSummaryDocument{.title = QStringLiteral(" Sync ")}), QStringLiteral(" Sync "));
    EXPECT_EQ(connectorBody(blankTitle, QStringLiteral("plain"), QStringLiteral("words")), blankTitle.markdownText());
    EXPECT_EQ(connectorBody(std::nullopt, QStringLiteral(" plain \n"), QStringLiteral("words")), QStringLiteral("plain"));
    EXPECT_EQ(connectorBody(std::nullopt, QStringLiteral(" \n "), QStringLiteral(" words\n")), QStringLiteral("words"));
    EXPECT_FALSE(hasConnectorPayload(connectorBody(std::nullopt, std::nullopt, QStringLiteral("  "))));
}

TEST(MeetingViewsPolicy, TheSummaryPageHasTheOverviewAlwaysAndOtherSectionsOnlyWithContent)
{
    const auto titles = [](const QVariantMap& page) {
        QStringList out;
        for (const QVariant& section : page.value(QStringLiteral("sections")).toList())
            out << section.toMap().value(QStringLiteral("title")).toString();
        return out;
    };
    const QVariantMap bare = summaryDocumentPage(MeetingSummaryDocument{.title = QStringLiteral("Sync"), .contextLine = QString()});
    EXPECT_EQ(titles(bare), QStringList{"Overview"});
    EXPECT_EQ(bare.value(QStringLiteral("contextLine")), QString());

    MeetingSummaryDocument full{.title = QStringLiteral("Sync"), .contextLine = QStringLiteral("  "), .overview = QStringLiteral("All good.")};
    full.keyPointSections = {MeetingBulletSection{.title = QStringLiteral("Launch"), .items = {MeetingBulletItem{.headline = QStringLiteral("Friday")}}}};
    full.decisions = {MeetingBulletItem{.headline = QStringLiteral("Ship it"), .detail = QString()}};
    full.actionItems = {MeetingActionItem{.headline = QStringLiteral("Later one"), .priority = MeetingActionPriority::later},
                        MeetingActionItem{.headline = QStringLiteral("Urgent"), .owner = QStringLiteral("Kim"), .priority = MeetingActionPriority::high}};
    const QVariantMap page = summaryDocumentPage(full);
    EXPECT_EQ(titles(page), (QStringList{"Overview", "Key Discussion Points", "Decisions", "Action Items"}));
    // A context line of spaces still shows; the groups come high first and skip the empty medium.
    EXPECT_EQ(page.value(QStringLiteral("contextLine")), QStringLiteral("  "));
    const QVariantList groups = page.value(QStringLiteral("sections")).toList().last().toMap().value(QStringLiteral("groups")).toList();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].toMap().value(QStringLiteral("title")), QStringLiteral("High Priority"));
    EXPECT_EQ(groups[0].toMap().value(QStringLiteral("items")).toList().first().toMap().value(QStringLiteral("owner")), QStringLiteral("Kim"));
    EXPECT_EQ(groups[1].toMap().value(QStringLiteral("title")), QStringLiteral("Later"));
    // The reply's open questions and next steps show in sections of their own, after the actions.
    full.openQuestions = {QStringLiteral("Who books the venue?")};
    full.nextSteps = {QStringLiteral("Send the draft"), QStringLiteral("Meet on Friday")};
    const QVariantMap withSteps = summaryDocumentPage(full);
    EXPECT_EQ(titles(withSteps), (QStringList{"Overview", "Key Discussion Points", "Decisions", "Action Items", "Open Questions", "Next Steps"}));
    const QVariantList steps = withSteps.value(QStringLiteral("sections")).toList().last().toMap().value(QStringLiteral("items")).toList();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[1].toMap().value(QStringLiteral("headline")), QStringLiteral("Meet on Friday"));

    MeetingKeyPointsDocument keyPoints{.title = QStringLiteral("Points")};
    keyPoints.sections = {MeetingBulletSection{.title = QStringLiteral("Empty topic")}};
    EXPECT_EQ(titles(keyPointsDocumentPage(keyPoints)), QStringList{"Empty topic"});
    EXPECT_TRUE(titles(keyPointsDocumentPage(MeetingKeyPointsDocument{})).isEmpty());
    EXPECT_EQ(plainTextFallback(QStringLiteral("\n  words \n")), QStringLiteral("words"));
    EXPECT_EQ(plainTextFallback(QStringLiteral(" \n ")), std::nullopt);
}

// A model writes Markdown into the fields, whatever it was asked: the pages show the words.
TEST(MeetingViewsPolicy, TheDocumentPagesShowTheModelsMarkdownAsPlainWords)
{
    const auto field = [](const QVariant& row, const char* key) { return row.toMap().value(QString::fromLatin1(key)).toString(); };
    MeetingSummaryDocument summary{.title = QStringLiteral("# **Weekly** sync"), .contextLine = QStringLiteral("_Team_ call"),
                                   .overview = QStringLiteral("## Summary\nWe ship the **beta** on the 14th. Hiring stays *frozen*.\n\n"
                                                              "- See [the plan](https://example.org/plan)")};
    summary.keyPointSections = {MeetingBulletSection{
        .title = QStringLiteral("### Roadmap"),
        .items = {MeetingBulletItem{.headline = QStringLiteral("1. **Beta** ships"), .detail = QStringLiteral("notes in `CHANGELOG.md`")}}}};
    summary.decisions = {MeetingBulletItem{.headline = QStringLiteral("- Offsite in __Lisbon__")}};
    summary.actionItems = {MeetingActionItem{.headline = QStringLiteral("Book the *venue*"), .detail = QStringLiteral("* two hotels"),
                                             .owner = QStringLiteral("**Ana**"), .priority = MeetingActionPriority::high}};
    summary.nextSteps = {QStringLiteral("**Send** the draft")};
    const QVariantMap page = summaryDocumentPage(summary);
    EXPECT_EQ(page.value(QStringLiteral("title")), QStringLiteral("Weekly sync"));
    EXPECT_EQ(page.value(QStringLiteral("contextLine")), QStringLiteral("Team call"));
    const QVariantList sections = page.value(QStringLiteral("sections")).toList();
    ASSERT_EQ(sections.size(), 5);
    const QVariantList paragraphs = sections[0].toMap().value(QStringLiteral("paragraphs")).toList();
    ASSERT_EQ(paragraphs.size(), 3);
    EXPECT_EQ(field(paragraphs[0], "text"), QStringLiteral("Summary"));
    EXPECT_TRUE(paragraphs[0].toMap().value(QStringLiteral("heading")).toBool());
    EXPECT_EQ(field(paragraphs[1], "text"), QStringLiteral("We ship the beta on the 14th. Hiring stays frozen."));
    EXPECT_FALSE(paragraphs[1].toMap().value(QStringLiteral("heading")).toBool());
    EXPECT_EQ(field(paragraphs[2], "text"), QStringLiteral("See the plan"));
    const QVariantMap block = sections[1].toMap().value(QStringLiteral("blocks")).toList().first().toMap();
    EXPECT_EQ(block.value(QStringLiteral("title")), QStringLiteral("Roadmap"));
    EXPECT_EQ(field(block.value(QStringLiteral("items")).toList().first(), "headline"), QStringLiteral("Beta ships"));
    EXPECT_EQ(field(block.value(QStringLiteral("items")).toList().first(), "detail"), QStringLiteral("notes in CHANGELOG.md"));
    EXPECT_EQ(field(sections[2].toMap().value(QStringLiteral("items")).toList().first(), "headline"), QStringLiteral("Offsite in Lisbon"));
    const QVariant action = sections[3].toMap().value(QStringLiteral("groups")).toList().first().toMap().value(QStringLiteral("items")).toList().first();
    EXPECT_EQ(field(action, "headline"), QStringLiteral("Book the venue"));
    EXPECT_EQ(field(action, "detail"), QStringLiteral("two hotels"));
    EXPECT_EQ(field(action, "owner"), QStringLiteral("Ana"));
    EXPECT_EQ(field(sections[4].toMap().value(QStringLiteral("items")).toList().first(), "headline"), QStringLiteral("Send the draft"));
    // An empty overview still has its (empty) paragraph.
    const QVariantList bare = summaryDocumentPage(MeetingSummaryDocument{.title = QStringLiteral("t")})
                                  .value(QStringLiteral("sections")).toList().first().toMap().value(QStringLiteral("paragraphs")).toList();
    ASSERT_EQ(bare.size(), 1);
    EXPECT_EQ(field(bare[0], "text"), QString());

    const MeetingKeyPointsDocument keyPoints{
        .title = QStringLiteral("**Points**"),
        .sections = {MeetingBulletSection{.title = QStringLiteral("## Topic"), .items = {MeetingBulletItem{.headline = QStringLiteral("* *first*")}}}}};
    const QVariantMap keyPage = keyPointsDocumentPage(keyPoints);
    EXPECT_EQ(keyPage.value(QStringLiteral("title")), QStringLiteral("Points"));
    const QVariantMap topic = keyPage.value(QStringLiteral("sections")).toList().first().toMap();
    EXPECT_EQ(topic.value(QStringLiteral("title")), QStringLiteral("Topic"));
    EXPECT_EQ(field(topic.value(QStringLiteral("items")).toList().first(), "headline"), QStringLiteral("first"));
    // Without a document the kept text is the document's Markdown: it shows as plain lines.
    EXPECT_EQ(plainTextFallback(QStringLiteral("# Sync\n\n## Overview\nWe ship the **beta**.")), QStringLiteral("Sync\nOverview\nWe ship the beta."));
}
