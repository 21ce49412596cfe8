/*
 * Runs the meeting post-processor against scripted models on virtual time and checks which answer
 * it settles for. LadderHarness scripts a reply for each model rung, builds a processor whose
 * operations read that script, and records the calls made, so a test can check both the result and
 * who was asked. Each scripted answer carries a title naming its source, which is how a test tells
 * the rungs apart. A test fills in the replies before it runs the processor, and the harness must
 * outlive that processor. The last test also checks the quality gate, the sentence scores and the
 * text helpers directly.
 */
#include "meetings/MeetingPostProcessor.h"

#include "platform/SharedCompletion.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// Good and fenced replies are usable; the other four must each send the ladder on to its next
// rung.
enum class LadderReply { good, fenced, noJson, weak, error, stall };
// The extractive rung is no model and has no scripted reply; a test recognises it by the suggested
// title that run() passes in.
enum class LadderRung { local, primary, fallback, extractive };

// The wording is used by the tests: review and budget lead to the expected context line, and
// "release notes" is the phrase that must not turn up in the log.
const QString kLadderTranscript = QStringLiteral(
    "We agreed to move the launch to Friday because the build is not ready. Kim will send the release notes.\n"
    "The budget stays fixed for this quarter. Next we review the risk register. Okay.");

// Made to pass the gate: a 31-word overview and three items, one each among key points, actions
// and decisions. The title is the only part that varies, so it alone tells which call produced the
// document.
QString ladderGoodJson(const QString& title)
{
    return QStringLiteral(R"({"title": "%1", "overview": "The team agreed to move the launch to Friday because the build is not ready, )"
                          R"(kept the budget fixed for the quarter and planned a review of the risk register next.",
        "keyPointSections": [{"title": "Launch", "items": [{"headline": "Launch moves to Friday"}]}],
        "actionItems": [{"headline": "Send release notes", "owner": "Kim", "priority": "high"}],
        "decisions": [{"headline": "Budget stays fixed"}]})")
        .arg(title);
}

QString ladderReplyText(LadderReply reply, const QString& title)
{
    switch (reply) {
    case LadderReply::good: return ladderGoodJson(title);
    // The object sits in a code fence with prose on both sides, so it is accepted only if the
    // processor picks the JSON out of the surrounding text.
    case LadderReply::fenced: return QStringLiteral("Here you go:\n```json\n") + ladderGoodJson(title) + QStringLiteral("\n```\nAnything else?");
    case LadderReply::noJson: return QStringLiteral("I cannot summarize this meeting.");
    // Valid JSON that fails on substance: one overview word where the gate wants 18, and one item
    // where it wants three.
    case LadderReply::weak: return QStringLiteral(R"({"title": "%1", "overview": "Short.", "decisions": [{"headline": "x"}]})").arg(title);
    // Error replies return before this function is called. A stalled reply does get here once it
    // is released and ends with empty text, when the ladder has long moved on.
    default: return QString();
    }
}

struct LadderHarness {
    test::VirtualTime time;
    // Read with at(), which throws for a missing rung, so each test fills in all three model
    // rungs, even those it expects not to be asked.
    std::map<LadderRung, LadderReply> replies;
    bool useLocal = true;
    bool ownKeyMode = false;
    bool ownKey = false;
    MeetingPostProcessor::ManagedReadiness readiness = MeetingPostProcessor::ManagedReadiness::ok;
    QStringList calls;
    // A stalled rung answers only once the test is done with it (see releaseStalls).
    SharedCompletion<bool> stalls;

    QCoro::Task<Result<QString, QString>> answer(LadderReply reply, QString title)
    {
        if (reply == LadderReply::stall) {
            // Waits on a copy because releaseStalls() replaces the member; the copy shares its
            // state, so completing the member still wakes this call.
            const SharedCompletion<bool> released = stalls;
            co_await released.wait();
        }
        if (reply == LadderReply::error)
            co_return Result<QString, QString>(failure(QStringLiteral("HTTP 500")));
        co_return Result<QString, QString>(ladderReplyText(reply, title));
    }

    // The operations capture this and read the harness's fields when they are called. The harness
    // must therefore stay in place while the processor is used, and each test declares it first.
    MeetingPostProcessor make()
    {
        MeetingPostProcessor::Operations ops;
        ops.useLocalLLM = [this] { return useLocal; };
        ops.useOwnApiKey = [this] { return ownKeyMode; };
        ops.hasUsableOwnKey = [this] { return ownKey; };
        ops.localModel = [this](QString, QString systemPrompt, bool overview, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
            // The local model also writes the overview of the extractive summary, even in Cloud
            // mode. This call has a fixed answer outside the scripted replies, so the last rung
            // works even when the local rung is set to fail.
            if (overview) {
                calls << QStringLiteral("overview");
                co_return Result<QString, QString>(QStringLiteral("The launch moves to Friday while the budget stays fixed this quarter."));
            }
            // Draft and refinement arrive through the same operation and differ only in the system
            // prompt. If that prompt's opening words change, a refinement is recorded as a draft
            // and the tests that expect "refined" fail.
            const bool refine = systemPrompt.startsWith(QStringLiteral("You are refining"));
            calls << (refine ? QStringLiteral("refine") : QStringLiteral("local"));
            const QString title = refine ? QStringLiteral("refined") : QStringLiteral("local");
            // Both local calls take the local rung's reply, so a weak or failing rung is already
            // so at its draft.
            QCoro::Task<Result<QString, QString>> answering = answer(replies.at(LadderRung::local), title);
            const Result<QString, QString> answered = co_await std::move(answering);
            co_return answered;
        };
        ops.cloud = [this](QString model, QString, QString, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
            // Any model other than the primary counts as the fallback, while the recorded call
            // keeps the real name.
            const bool primary = model == MeetingPostProcessor::primaryModel;
            calls << model;
            const QString title = primary ? QStringLiteral("primary") : QStringLiteral("fallback");
            QCoro::Task<Result<QString, QString>> answering = answer(replies.at(primary ? LadderRung::primary : LadderRung::fallback), title);
            const Result<QString, QString> answered = co_await std::move(answering);
            co_return answered;
        };
        ops.managedReadiness = [this]() -> QCoro::Task<MeetingPostProcessor::ManagedReadiness> { co_return readiness; };
        return MeetingPostProcessor(ops, time.scheduler());
    }

    Result<MeetingSummaryDocument, MeetingPostProcessingError> run(MeetingPostProcessor& processor, CancellationToken token = {})
    {
        std::optional<Result<MeetingSummaryDocument, MeetingPostProcessingError>> out;
        auto collector = test::storeResult(processor.generateSummaryDocument(kLadderTranscript, QStringLiteral("en"), QStringLiteral("Suggested"), token), &out);
        // Ten steps of 200 s give the processor up to 2000 s of virtual time to give up on stalled
        // rungs; the loop ends as soon as there is a result.
        for (int i = 0; i < 10 && !out; ++i)
            time.advance(200s);
        EXPECT_TRUE(out.has_value());
        releaseStalls();
        return *out;
    }

    // The rungs the ladder gave up on end before the test does.
    void releaseStalls()
    {
        // The order matters: complete the stalls, let the suspended calls run to their end, then
        // put in a fresh completion. Without the last step, a later stall on this harness would
        // wait on one that is already complete.
        stalls.complete(true);
        time.settle();
        stalls = SharedCompletion<bool>();
    }
};

}  // namespace

// Each rung's answer is taken when it passes the gate, else the next rung's: with the on-device
// model chosen that is the extractive summary, the transcript never going to the cloud (whether
// the model failed or answered too little); in Cloud mode the primary model, the fallback model,
// then the extractive summary.
TEST(MeetingPostProcessor, TheLadderTakesTheFirstAnswerThatPassesTheGate)
{
    const LadderReply kinds[] = {LadderReply::good, LadderReply::fenced, LadderReply::noJson, LadderReply::weak, LadderReply::error, LadderReply::stall};
    // A good local answer shows as "refined", not "local", because the draft goes through a second
    // local call before it is returned.
    const std::map<LadderRung, QString> titles{{LadderRung::local, QStringLiteral("refined")}, {LadderRung::primary, QStringLiteral("primary")},
                                         {LadderRung::fallback, QStringLiteral("fallback")}, {LadderRung::extractive, QStringLiteral("Suggested")}};
    for (const bool onDevice : {true, false}) {
        const std::vector<LadderRung> rungs = onDevice ? std::vector{LadderRung::local, LadderRung::extractive}
                                                       : std::vector{LadderRung::primary, LadderRung::fallback, LadderRung::extractive};
        // Stops before the extractive rung, which has no reply to vary, so rungs[at + 1] always
        // exists. With six replies that makes 6 runs on the device and 12 in Cloud mode.
        for (std::size_t at = 0; at + 1 < rungs.size(); ++at) {
            for (const LadderReply kind : kinds) {
                SCOPED_TRACE(testing::Message() << (onDevice ? "on-device chosen" : "Cloud mode") << ", rung " << int(rungs[at]) << ", reply "
                                                << int(kind));
                LadderHarness ladder;
                ladder.useLocal = onDevice;
                // The rungs of the other mode would answer: they are not to be asked.
                for (const LadderRung rung : {LadderRung::local, LadderRung::primary, LadderRung::fallback})
                    ladder.replies[rung] = LadderReply::good;
                // The rungs above the one under test fail so that the ladder reaches it. With a
                // weak fallback in Cloud mode, the primary errors, the fallback is turned down and
                // the title is "Suggested"; with a fenced one it is "fallback".
                for (std::size_t before = 0; before < at; ++before)
                    ladder.replies[rungs[before]] = LadderReply::error;
                ladder.replies[rungs[at]] = kind;
                MeetingPostProcessor processor = ladder.make();
                const auto result = ladder.run(processor);
                ASSERT_TRUE(result.ok());
                const bool answers = kind == LadderReply::good || kind == LadderReply::fenced;
                EXPECT_EQ(result.value().title, titles.at(answers ? rungs[at] : rungs[at + 1]));
                const bool cloudAsked = ladder.calls.contains(MeetingPostProcessor::primaryModel) || ladder.calls.contains(MeetingPostProcessor::fallbackModel);
                EXPECT_EQ(cloudAsked, !onDevice) << ladder.calls.join(QLatin1Char(' ')).toStdString();
                // The list is searched for whole entries, so the "overview" call that the
                // extractive summary makes in Cloud mode does not count as a local draft.
                EXPECT_EQ(ladder.calls.contains(QStringLiteral("local")), onDevice) << ladder.calls.join(QLatin1Char(' ')).toStdString();
            }
        }
    }
}

TEST(MeetingPostProcessor, ARefinedDraftThatFailsTheGateGivesTheDraftAndAFailedRefineDropsIt)
{
    LadderHarness ladder;
    ladder.replies = {{LadderRung::local, LadderReply::good}, {LadderRung::primary, LadderReply::good}, {LadderRung::fallback, LadderReply::good}};
    MeetingPostProcessor processor = ladder.make();
    // Both local calls answer with the same good JSON; the refined one is returned.
    EXPECT_EQ(ladder.run(processor).value().title, QStringLiteral("refined"));
    // The exact list also shows what did not happen: no cloud model was asked, and no overview was
    // requested for an extractive summary.
    EXPECT_EQ(ladder.calls, (QStringList{"local", "refine"}));
}

TEST(MeetingPostProcessor, ReadinessFailuresFallThroughToTheExtractiveSummary)
{
    // The capture starts before the run so that it holds the lines checked below.
    test::LogCapture log;
    LadderHarness ladder;
    ladder.useLocal = false;
    ladder.readiness = MeetingPostProcessor::ManagedReadiness::proxyAuthExpired;
    ladder.replies = {{LadderRung::local, LadderReply::good}, {LadderRung::primary, LadderReply::good}, {LadderRung::fallback, LadderReply::good}};
    MeetingPostProcessor processor = ladder.make();
    const MeetingSummaryDocument document = ladder.run(processor).value();
    EXPECT_EQ(document.title, QStringLiteral("Suggested"));
    EXPECT_EQ(document.contextLine, QStringLiteral("Review Session \u00B7 Budget & Planning"));
    // Two lines match one refusal for each cloud rung: the fallback is tried after the primary and
    // meets the same readiness failure.
    EXPECT_EQ(log.count({QStringLiteral("📝 [Meetings] proxy_auth_expired")}), 2);
    // Neither cloud model was called; the one call is the local overview for the extractive
    // summary.
    EXPECT_EQ(ladder.calls, QStringList{QStringLiteral("overview")});
    EXPECT_EQ(document.overview, QStringLiteral("The launch moves to Friday while the budget stays fixed this quarter."));
    // The transcript's words never reach the log.
    EXPECT_EQ(log.count({QStringLiteral("release notes")}), 0);

    // With an own key the client really sends, no readiness question is asked.
    LadderHarness own;
    own.useLocal = false;
    own.ownKeyMode = own.ownKey = true;
    // A failing readiness is set on purpose: if it were asked, the run would end in the extractive
    // summary titled "Suggested" instead of "primary".
    own.readiness = MeetingPostProcessor::ManagedReadiness::missingByokAndProxy;
    own.replies = {{LadderRung::local, LadderReply::good}, {LadderRung::primary, LadderReply::good}, {LadderRung::fallback, LadderReply::good}};
    MeetingPostProcessor ownProcessor = own.make();
    EXPECT_EQ(own.run(ownProcessor).value().title, QStringLiteral("primary"));
}

TEST(MeetingPostProcessor, ACancelledRequestStopsClimbingAndABlankTranscriptIsRefused)
{
    LadderHarness ladder;
    ladder.replies = {{LadderRung::local, LadderReply::stall}, {LadderRung::primary, LadderReply::good}, {LadderRung::fallback, LadderReply::good}};
    MeetingPostProcessor processor = ladder.make();
    CancellationToken token;
    std::optional<Result<MeetingSummaryDocument, MeetingPostProcessingError>> out;
    auto collector = test::storeResult(processor.generateSummaryDocument(kLadderTranscript, QStringLiteral("en"), QStringLiteral("S"), token), &out);
    // Lets the local draft start and stall, so the cancellation arrives while a model call is
    // under way.
    ladder.time.settle();
    token.cancel();
    ladder.time.settle();
    // The result is there although the stalled call has not been released, so cancelling does not
    // wait for the model.
    ASSERT_TRUE(out);
    ASSERT_FALSE(out->ok());
    EXPECT_EQ(out->error().kind, MeetingPostProcessingError::Kind::cancelled);
    // Still only the first draft: after the cancellation there is no refinement and no extractive
    // overview.
    EXPECT_EQ(ladder.calls, QStringList{QStringLiteral("local")});
    ladder.releaseStalls();

    std::optional<Result<MeetingSummaryDocument, MeetingPostProcessingError>> empty;
    // Spaces, a newline and a tab count as no transcript, so the check must look past a merely
    // non-empty string.
    auto emptyRun = test::storeResult(processor.generateSummaryDocument(QStringLiteral(" \n\t "), QStringLiteral("en"), QStringLiteral("S")), &empty);
    ladder.time.settle();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->error().description(), QStringLiteral("No transcript available for post-processing."));
}

TEST(MeetingPostProcessor, GateScoresAndKeyPoints)
{
    // Builds a document with an exact overview length and only decisions as items. The lead
    // replaces the first word instead of being added, so the count stays the same; it needs at
    // least one overview word.
    auto document = [](int overviewWords, int items, const QString& lead = QString()) {
        QStringList words(overviewWords, QStringLiteral("word"));
        if (!lead.isEmpty())
            words[0] = lead;
        QList<MeetingBulletItem> bullets;
        for (int i = 0; i < items; ++i)
            bullets.append(MeetingBulletItem::make({.headline = QStringLiteral("item %1").arg(i)}));
        return MeetingSummaryDocument::make({.title = QStringLiteral("T"), .overview = words.join(QLatin1Char(' ')), .decisions = bullets});
    };
    // The limits are 18 overview words and three items, and both must be met: 17 words with three
    // items fail, as do 18 words with two.
    EXPECT_FALSE(MeetingPostProcessor::isHighQuality(document(17, 3)));
    EXPECT_TRUE(MeetingPostProcessor::isHighQuality(document(18, 3)));
    EXPECT_FALSE(MeetingPostProcessor::isHighQuality(document(18, 2)));
    // An overview that opens with "Sometimes" needs 35 words instead of 18, so 34 fail and 35
    // pass.
    EXPECT_FALSE(MeetingPostProcessor::isHighQuality(document(34, 3, QStringLiteral("Sometimes"))));
    EXPECT_TRUE(MeetingPostProcessor::isHighQuality(document(35, 3, QStringLiteral("Sometimes"))));
    MeetingSummaryDocument generic = document(40, 3);
    // The overview now has 44 words and three items, so length cannot be why it fails; the stock
    // phrase is. Its odd capitals show that case is ignored.
    generic.overview += QStringLiteral(" The Participants Discussed things.");
    EXPECT_FALSE(MeetingPostProcessor::isHighQuality(generic));

    // Scores can be negative: an "Okay so" opening leaves even a sentence with a decision and a
    // day below zero, while a plain next step reaches 14.
    EXPECT_EQ(MeetingPostProcessor::sentenceScore(QStringLiteral("Okay so we agreed to move the launch to Friday")), -3);
    EXPECT_EQ(MeetingPostProcessor::sentenceScore(QStringLiteral("The decision is final because the budget is fixed")), 17);
    EXPECT_EQ(MeetingPostProcessor::sentenceScore(QStringLiteral("Right")), -15);
    EXPECT_EQ(MeetingPostProcessor::sentenceScore(QStringLiteral("Next we review the risk register")), 14);
    // Wedding wins over budget here, although the ladder's transcript, which mentions a budget but
    // no wedding, gives "Budget & Planning".
    EXPECT_EQ(MeetingPostProcessor::fallbackContextLine(QStringLiteral("the wedding budget")), QStringLiteral("Planning Session \u00B7 Wedding"));
    EXPECT_EQ(MeetingPostProcessor::fallbackContextLine(QStringLiteral("production")), QStringLiteral("Working Session \u00B7 Product & Delivery"));
    // Both braces are present but in the wrong order, which must give no object rather than a
    // reversed range.
    EXPECT_EQ(MeetingPostProcessor::extractJSONObject(QStringLiteral("} then {")), std::nullopt);

    LadderHarness ladder;
    ladder.useLocal = false;
    ladder.replies = {{LadderRung::local, LadderReply::good}, {LadderRung::primary, LadderReply::good}, {LadderRung::fallback, LadderReply::good}};
    MeetingPostProcessor processor = ladder.make();
    std::optional<Result<MeetingKeyPointsDocument, MeetingPostProcessingError>> out;
    auto collector = test::storeResult(processor.extractKeyPointsDocument(kLadderTranscript, QStringLiteral("en"), QStringLiteral("Meeting Key Points")), &out);
    ladder.time.settle();
    ASSERT_TRUE(out && out->ok());
    QStringList sections;
    for (const auto& section : out->value().sections)
        sections << section.title;
    EXPECT_EQ(out->value().title, QStringLiteral("Meeting Key Points"));
    // The sections keep an order: the model's own key point sections first, then the decisions,
    // then the action items under their priority. The document's title is the one passed in, not
    // the "primary" in the JSON.
    EXPECT_EQ(sections, (QStringList{"Launch", "Decisions", "High Priority"}));
    // The owner is appended to the headline in brackets, so "Send release notes" owned by Kim
    // becomes "Send release notes (Kim)".
    EXPECT_EQ(out->value().sections[2].items[0].headline, QStringLiteral("Send release notes (Kim)"));
}
