/*
 * Runs the primary research flow against scripted operations and checks which of them it calls, in
 * what order, and in which outcome it ends. FlowScript holds the ready-made results and hands out
 * a coordinator whose operations write a line into calls and return those results;
 * PrimaryFlowTest::run builds the request, drives the task to its end and gathers the progress. A
 * test sets the script, runs, then compares the outcome, the calls or the progress. Loops over
 * cases put a new script in place first, because calls and results would otherwise carry over.
 */
#include "research/ResearchPrimaryFlowCoordinator.h"

#include "research/ResearchFailurePolicy.h"
#include "research/ResearchIntentDetector.h"
#include "research/UtilityIntentRouter.h"
#include "settings/ApiKeyPreferences.h"
#include "settings/ShortcutCaptions.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Kind = ResearchPrimaryFlowOutcome::Kind;
using Presentation = ResearchLookupPresentation;
template <typename T>
using FlowResult = Result<T, ResearchError>;

// A task that is done without waiting. The value is a parameter by value, so the coroutine's frame
// owns it and does not lean on the script.
template <typename T>
QCoro::Task<T> flowReady(T value)
{
    co_return value;
}

PaperResult flowPaper(const char* title)
{
    PaperResult paper;
    paper.id = QString::fromUtf8(title);
    paper.title = QString::fromUtf8(title);
    return paper;
}

FactualAnswer flowAnswer(const QString& question, const char* text)
{
    return FactualAnswer{question, QString::fromUtf8(text), {}, FactualAnswer::Style::standard};
}

// Scripted operations that note each call with the arguments that matter and report one progress
// step from every operation that was given a callback.
struct FlowScript {
    // One line per call, in order. Comparing the whole list proves that an operation was left out
    // as well as that it was called.
    QStringList calls;
    std::optional<FactualAnswer> utility;
    // With these defaults a run reaches an end with nothing set: no utility answer, no article, an
    // empty lookup and an empty answer that both succeed, and no recovery. A case sets just what
    // it needs to leave that road.
    ResearchArticleExecutionResult article = ResearchArticleExecutionResult::unavailable({});
    FlowResult<ResearchLookupExecutionResult> lookup = ResearchLookupExecutionResult{};
    FlowResult<ResearchPrimaryAnswerOutcome> primary = ResearchPrimaryAnswerOutcome::answered(FactualAnswer{});
    ResearchAnswerRecoveryOutcome recovery = ResearchAnswerRecoveryOutcome::unavailable();
    HowToGuide guide{QStringLiteral("How to fix"), {}, {}, {}, {}};

    // The operations capture this, so the script must outlive the coordinator and its task. A
    // script is replaced between runs by assignment to the same object, and the next run makes a
    // new coordinator from it.
    ResearchPrimaryFlowCoordinator coordinator()
    {
        ResearchPrimaryFlowCoordinator::Operations ops;
        ops.buildHowToGuide = [this](QString topic, QList<PaperResult> results) {
            // The number of results tells whether the guide had sources: "guide solar 0" is a
            // guide made without research.
            calls << QStringLiteral("guide %1 %2").arg(topic).arg(results.size());
            return flowReady(guide);
        };
        ops.cloudWarningMessage = [this](const QString& topic) {
            calls << QStringLiteral("warning ") + topic;
            return QStringLiteral("no cloud");
        };
        // Returns no value unless the script sets one, and the flow then goes on to a lookup, an
        // answer or a warning. The step is reported either way, so it shows in the progress of a
        // question that had no utility answer.
        ops.resolveUtilityAnswer = [this](QString topic, ResearchAnswerProgressCallback progress) {
            calls << QStringLiteral("utility ") + topic;
            if (progress)
                progress(ResearchAnswerProgress::mathSolved(3));
            return flowReady(utility);
        };
        ops.executeArticle = [this](ResearchIntent intent, int ms, ResearchExecutionProgressCallback progress) {
            calls << QStringLiteral("article %1 %2").arg(intent.topic).arg(ms);
            if (progress)
                progress(ResearchExecutionProgress::article(ResearchProgressPhase::searching));
            return flowReady(article);
        };
        ops.executeLookup = [this](ResearchIntent intent, std::optional<QString> display, int ms, bool summary,
                                   ResearchExecutionProgressCallback progress) {
            // A dash stands for no display text. A plain lookup reads "lookup solar/web/3
            // display=- 5500 summary=true": topic, source, limit, display, milliseconds and
            // whether a summary is wanted.
            calls << QStringLiteral("lookup %1/%2/%3 display=%4 %5 summary=%6")
                         .arg(intent.topic, toString(intent.source))
                         .arg(intent.limit)
                         .arg(display.value_or(QStringLiteral("-")))
                         .arg(ms)
                         .arg(summary ? "true" : "false");
            if (progress)
                progress(ResearchExecutionProgress::lookup(ResearchProgressPhase::ranking));
            return flowReady(lookup);
        };
        ops.executePrimaryAnswer = [this](QString topic, int ms, ResearchAnswerProgressCallback progress,
                                          std::function<FactualAnswer(const QString&)> handoff) {
            // Notes whether a hand-off function arrived and does not call it; a hand-off is
            // scripted through the result instead.
            calls << QStringLiteral("primary %1 %2 handoff=%3").arg(topic).arg(ms).arg(handoff ? "true" : "false");
            if (progress)
                progress(ResearchAnswerProgress::answerThinking());
            return flowReady(primary);
        };
        // The callback has no name and is not used, so a recovery adds no step to the progress.
        // The error is noted as the policy's reason, which shows that the original failure was
        // passed on.
        ops.recoverAnswer = [this](QString topic, ResearchError error, ResearchAnswerProgressCallback) {
            calls << QStringLiteral("recover %1 %2").arg(topic, ResearchFailurePolicy::toString(ResearchFailurePolicy::reason(error)));
            return flowReady(recovery);
        };
        return ResearchPrimaryFlowCoordinator(ops);
    }
};

class PrimaryFlowTest : public ::testing::Test {
protected:
    ResearchPrimaryFlowOutcome run(ResearchIntentKind kind, bool cloud, bool aiCommand,
                                   ResearchIntentOutputMode mode = ResearchIntentOutputMode::panel, QString topic = QStringLiteral("solar"))
    {
        ResearchPrimaryFlowRequest request;
        request.intent = ResearchIntent{topic, 3, ResearchSource::web, kind, mode};
        request.modeIsAICommand = aiCommand;
        request.timeoutMs = 5500;
        request.hasCloudAccess = cloud;
        // The coordinator is a temporary that lives until this whole statement ends, so finishOn
        // has to bring the task to its end inside it. Keeping the task in a variable for a later
        // statement would leave it without its coordinator.
        return test::finishOn(time, script.coordinator().execute(
                                        request, [this](const ResearchPrimaryFlowProgress& p) { progress.push_back(p); },
                                        [](const QString& q) { return flowAnswer(q, "handed off"); }));
    }

    test::VirtualTime time;
    FlowScript script;
    // Grows with the runs and is not emptied by run(), so the order of the runs in a test is the
    // order of the steps.
    std::vector<ResearchPrimaryFlowProgress> progress;
    const ResearchError timedOut = ResearchError::service(ResearchServiceError::timeout());
};

TEST_F(PrimaryFlowTest, EachBranchCallsItsOperationsAndEndsInItsOutcome)
{
    using K = ResearchIntentKind;
    using M = ResearchIntentOutputMode;
    const ResearchLookupExecutionResult found{ResearchIntent{}, {}, {flowPaper("a")}, std::nullopt, std::nullopt, std::nullopt};
    // The order of the branches shows in the rows. With cloud access the article mode wins even
    // for a how-to; without it the how-to comes first and gets a local guide. A summary is asked
    // for when a lookup comes from an AI command, and not for a how-to. Without cloud access a
    // question still tries the utility answer, and the warning is worded before that, so "warning
    // time" stands in the list even where the run returns the utility answer.
    const struct {
        const char* name;
        K kind;
        bool cloud;
        bool aiCommand;
        M mode;
        // Also decides whether a question is a request for bare news. "latest news" has no
        // subject: it becomes a lookup of "latest global news today" with the news source and a
        // limit of 5 in place of 3, and the user's words stay as the display text. "latest tesla
        // news" has one and goes to the primary answer.
        QString topic;
        // May be empty, and calling an empty std::function throws, hence the test before the call.
        std::function<void(FlowScript&)> set;
        Kind outcome;
        QStringList calls;
    } cases[] = {
        {"article even for a how-to", K::howTo, true, false, M::assistantChatArticle, "solar",
         [](FlowScript& s) { s.article = ResearchArticleExecutionResult::article("text", {flowPaper("a")}); }, Kind::article,
         {"article solar 5500"}},
        {"a brief instead of the article", K::lookup, true, false, M::assistantChatArticle, "solar",
         [](FlowScript& s) { s.article = ResearchArticleExecutionResult::structuredBrief(ResearchSummaryDocument{"B"}, {}); },
         Kind::structuredBrief, {"article solar 5500"}},
        {"no article written", K::lookup, true, false, M::assistantChatArticle, "solar", {}, Kind::articleUnavailable,
         {"article solar 5500"}},
        {"a lookup of an AI command builds a summary", K::lookup, true, true, M::panel, "solar", {}, Kind::lookup,
         {"lookup solar/web/3 display=- 5500 summary=true"}},
        {"a lookup outside the AI command mode", K::lookup, true, false, M::panel, "solar", {}, Kind::lookup,
         {"lookup solar/web/3 display=- 5500 summary=false"}},
        {"a how-to never builds a summary", K::howTo, true, true, M::panel, "solar", {}, Kind::lookup,
         {"lookup solar/web/3 display=- 5500 summary=false"}},
        {"a utility answer", K::answer, true, true, M::panel, "time in Oslo",
         [](FlowScript& s) { s.utility = flowAnswer("time in Oslo", "noon"); }, Kind::answer, {"utility time in Oslo"}},
        {"bare news looks up the news", K::answer, true, true, M::panel, "latest news", {}, Kind::lookup,
         {"utility latest news", "lookup latest global news today/news/5 display=latest news 5500 summary=false"}},
        {"news about a subject is a question", K::answer, true, true, M::panel, "latest tesla news", {}, Kind::answer,
         {"utility latest tesla news", "primary latest tesla news 5500 handoff=true"}},
        {"no cloud: a local how-to before the article", K::howTo, false, true, M::assistantChatArticle, "solar", {},
         Kind::localHowTo, {"guide solar 0"}},
        {"no cloud: an article warns", K::lookup, false, true, M::assistantChatArticle, "solar", {}, Kind::cloudWarning,
         {"warning solar"}},
        {"no cloud: a utility answer still answers", K::answer, false, true, M::panel, "time",
         [](FlowScript& s) { s.utility = flowAnswer("time", "noon"); }, Kind::answer, {"warning time", "utility time"}},
        {"no cloud: other answers warn", K::answer, false, true, M::panel, "who", {}, Kind::cloudWarning,
         {"warning who", "utility who"}},
        {"no cloud: a lookup warns", K::lookup, false, false, M::panel, "solar", {}, Kind::cloudWarning, {"warning solar"}},
    };
    for (const auto& c : cases) {
        script = {};
        script.lookup = found;
        if (c.set)
            c.set(script);
        const ResearchPrimaryFlowOutcome outcome = run(c.kind, c.cloud, c.aiCommand, c.mode, c.topic);
        EXPECT_EQ(outcome.kind, c.outcome) << c.name;
        EXPECT_EQ(outcome.intent.topic, c.topic) << c.name << ": the outcome keeps the request's intent";
        EXPECT_EQ(script.calls, c.calls) << c.name;
    }
}

// A request for news, however it is said, reads the news feeds for its subject and shows what they
// list, instead of an answer from the model's own knowledge with no source.
TEST_F(PrimaryFlowTest, NewsAsPeopleAskForItReadsTheFeeds)
{
    ResearchIntentDetector::Operations operations;
    // Detection is real here and the flow's operations are scripted, so a row covers the whole
    // road from the user's words to the feed's topic.
    operations.parseUtilityRequest = [](const QString& text) { return UtilityIntentRouter::shared().parse(text); };
    const ResearchIntentDetector detector(operations);
    // The lead-in, the word for news and the closing mark go, and the subject keeps its capitals
    // and article: "What's the latest news about Tesla?" asks for "Tesla", "Latest news on the
    // Mars mission." for "the Mars mission". With no subject left, as in "top news today", the
    // general topic takes its place.
    const struct {
        const char* said;
        const char* feedTopic;  // what the news search is asked
    } cases[] = {
        {"latest news about electric cars", "electric cars"},
        {"Latest news on the Mars mission.", "the Mars mission"},
        {"What's the latest news about Tesla?", "Tesla"},
        {"what is the latest news on the rail strike", "the rail strike"},
        {"news about the housing market", "the housing market"},
        {"recent news on interest rates", "interest rates"},
        {"any news about SpaceX", "SpaceX"},
        {"Show me the news about climate change", "climate change"},
        {"give me today's headlines about the election", "the election"},
        {"find the latest news on quantum computing", "quantum computing"},
        {"tell me the news from Kyiv", "Kyiv"},
        {"latest Formula 1 news", "Formula 1"},
        {"what are the latest headlines on the stock market", "the stock market"},
        {"top news today", "latest global news today"},
        {"What's the latest news?", "latest global news today"},
    };
    for (const auto& c : cases) {
        const std::optional<ResearchIntent> intent = detector.parse(QString::fromUtf8(c.said));
        ASSERT_TRUE(intent.has_value()) << c.said;
        EXPECT_EQ(intent->source, ResearchSource::news) << c.said;
        script = {};
        script.lookup = ResearchLookupExecutionResult{ResearchIntent{}, {}, {flowPaper("a")}, std::nullopt, std::nullopt, std::nullopt};
        ResearchPrimaryFlowRequest request;
        request.intent = *intent;
        request.modeIsAICommand = true;
        request.timeoutMs = 5500;
        request.hasCloudAccess = true;
        const ResearchPrimaryFlowOutcome outcome = test::finishOn(time, script.coordinator().execute(request, nullptr, nullptr));
        EXPECT_EQ(outcome.kind, Kind::lookup) << c.said;
        EXPECT_EQ(outcome.presentation, Presentation::structuredNews) << c.said;
        // Picks out the lookups, because the flow may ask for a utility answer before one; the
        // count of one rules out a second search.
        const QStringList lookups = script.calls.filter(QStringLiteral("lookup "));
        ASSERT_EQ(lookups.size(), 1) << c.said << ": " << script.calls.join(QStringLiteral(" | ")).toStdString();
        // The slash after the topic closes it, so a topic with words left over at its end doesn't
        // pass. For Tesla the line must begin "lookup Tesla/news/5 ".
        EXPECT_TRUE(lookups[0].startsWith(QStringLiteral("lookup ") + QString::fromUtf8(c.feedTopic) + QStringLiteral("/news/5 ")))
            << c.said << ": " << lookups[0].toStdString();
        EXPECT_TRUE(script.calls.filter(QStringLiteral("primary ")).isEmpty()) << c.said;
    }
    // Words about news that ask no news stay what they were.
    for (const char* other : {"how to write a news article", "what is fake news"}) {
        const std::optional<ResearchIntent> intent = detector.parse(QString::fromUtf8(other));
        EXPECT_FALSE(intent && intent->source == ResearchSource::news) << other;
    }
}

TEST_F(PrimaryFlowTest, OutcomesCarryTheirPayloads)
{
    const ResearchLookupExecutionResult found{ResearchIntent{}, {}, {flowPaper("a")}, std::nullopt, std::nullopt, std::nullopt};
    script.lookup = found;
    ResearchPrimaryFlowOutcome outcome = run(ResearchIntentKind::lookup, true, true);
    EXPECT_EQ(outcome.lookup, found);
    // The way to show a lookup follows from the mode and the topic: an AI command goes to the
    // workspace, a lookup outside it to the panel, and bare news is structured news, though it was
    // an AI command too.
    EXPECT_EQ(outcome.presentation, Presentation::directWorkspace);
    EXPECT_EQ(run(ResearchIntentKind::lookup, true, false).presentation, Presentation::panel);
    EXPECT_EQ(run(ResearchIntentKind::answer, true, true, ResearchIntentOutputMode::panel, QStringLiteral("news")).presentation,
              Presentation::structuredNews);

    script.primary = ResearchPrimaryAnswerOutcome::answered(flowAnswer("who", "Goethe"));
    outcome = run(ResearchIntentKind::answer, true, true, ResearchIntentOutputMode::panel, QStringLiteral("who"));
    EXPECT_EQ(outcome.answer, flowAnswer("who", "Goethe"));
    EXPECT_EQ(outcome.finalText, QStringLiteral("Answer: who"));
    // A handed-off result brings its own final text, in place of "Answer: " and the topic.
    script.primary = ResearchPrimaryAnswerOutcome::handedOff(flowAnswer("who", "handed off"));
    // The hand-off names the agent shortcut as this desktop reads it.
    EXPECT_EQ(run(ResearchIntentKind::answer, true, true).finalText,
              QStringLiteral("Use %1 for agent workflow").arg(ShortcutCaptions::action(ShortcutAction::agentMode)));

    outcome = run(ResearchIntentKind::lookup, true, false, ResearchIntentOutputMode::assistantChatArticle);
    EXPECT_EQ(outcome.message, ResearchPrimaryFlowCoordinator::kArticleUnavailableMessage);
    outcome = run(ResearchIntentKind::lookup, false, false, ResearchIntentOutputMode::assistantChatArticle);
    EXPECT_EQ(outcome.message, QStringLiteral("no cloud"));
    // Tells a warning about an article from one about a lookup. The presentation assembly needs
    // it: with the flag it shows an error toast, without it a warning answer.
    EXPECT_TRUE(outcome.article);
    EXPECT_FALSE(run(ResearchIntentKind::lookup, false, false).article);
}

TEST_F(PrimaryFlowTest, AFailedLookupOrAnswerRecoversWhereThePolicyAllows)
{
    using K = ResearchIntentKind;
    const ResearchError cancelled = ResearchError::cancellation();
    // The argument says whether the keyring's window is still open. It changes the message, as the
    // last checks of this test show.
    const ResearchError keptLocked = ResearchFailurePolicy::keyringKeptTheKey(false);
    // Two questions decide a row: may this error recover, and did it. A lookup or how-to outside
    // the AI command mode does not try; a question tries in both modes. When nothing comes back,
    // an AI command gets the fixed fallback and a question outside that mode the open web, except
    // that a kept key ends as failed. A cancelled run is not retried.
    const struct {
        const char* name;
        K kind;
        bool aiCommand;
        ResearchError error;
        ResearchAnswerRecoveryOutcome recovery;
        Kind outcome;
        bool recovers;
        // Set for a how-to that ends as failed, a cancelled one included. A how-to that ends in
        // the fixed fallback has none.
        bool guide;
    } cases[] = {
        {"a lookup outside the AI command mode fails at once", K::lookup, false, timedOut, ResearchAnswerRecoveryOutcome::unavailable(),
         Kind::failed, false, false},
        {"a how-to fails with a guide", K::howTo, false, timedOut, ResearchAnswerRecoveryOutcome::unavailable(), Kind::failed, false, true},
        {"an AI command lookup recovers", K::lookup, true, timedOut,
         ResearchAnswerRecoveryOutcome::answered(flowAnswer("solar", "sunny"), ResearchAnswerRecoveryRoute::publicWeb),
         Kind::recoveredAnswer, true, false},
        {"nothing recovered for an AI command", K::howTo, true, timedOut, ResearchAnswerRecoveryOutcome::unavailable(),
         Kind::genericAnswerFallback, true, false},
        {"nothing recovered outside the AI command mode", K::answer, false, timedOut, ResearchAnswerRecoveryOutcome::unavailable(),
         Kind::openWebFallback, true, false},
        {"a cancelled recovery fails", K::answer, true, timedOut, ResearchAnswerRecoveryOutcome::cancelled(), Kind::failed, true, false},
        {"a cancelled run never recovers", K::howTo, true, cancelled, ResearchAnswerRecoveryOutcome::unavailable(), Kind::failed, false,
         true},
        // An own key the keyring kept: another road may still answer; if none does, the user is
        // told why instead of a generic fallback.
        {"a kept key's AI command recovers", K::lookup, true, keptLocked,
         ResearchAnswerRecoveryOutcome::answered(flowAnswer("solar", "sunny"), ResearchAnswerRecoveryRoute::publicWeb),
         Kind::recoveredAnswer, true, false},
        {"a kept key's AI command unrecovered", K::lookup, true, keptLocked, ResearchAnswerRecoveryOutcome::unavailable(), Kind::failed,
         true, false},
        {"a kept key's answer unrecovered", K::answer, false, keptLocked, ResearchAnswerRecoveryOutcome::unavailable(), Kind::failed,
         true, false},
        {"a kept key's lookup outside the AI command mode", K::lookup, false, keptLocked, ResearchAnswerRecoveryOutcome::unavailable(),
         Kind::failed, false, false},
    };
    for (const auto& c : cases) {
        script = {};
        // Both roads fail with the same error, so the kind of the request can pick either without
        // changing the case.
        script.lookup = failure(c.error);
        script.primary = failure(c.error);
        script.recovery = c.recovery;
        const ResearchPrimaryFlowOutcome outcome = run(c.kind, true, c.aiCommand, ResearchIntentOutputMode::panel, QStringLiteral("who"));
        EXPECT_EQ(outcome.kind, c.outcome) << c.name;
        const QString reason = ResearchFailurePolicy::toString(ResearchFailurePolicy::reason(c.error));
        EXPECT_EQ(script.calls.contains(QStringLiteral("recover who ") + reason), c.recovers) << c.name;
        EXPECT_EQ(outcome.guide.has_value(), c.guide) << c.name;
        if (outcome.kind == Kind::failed) {
            // The reason is that of the first error. When a recovery is cancelled after a timeout,
            // the outcome still reports the timeout and not the cancellation.
            EXPECT_EQ(outcome.reason, ResearchFailurePolicy::reason(c.error)) << c.name;
            EXPECT_EQ(outcome.message, ResearchFailurePolicy::message(outcome.reason)) << c.name;
        }
        if (outcome.kind == Kind::recoveredAnswer) {
            EXPECT_EQ(outcome.answer, flowAnswer("solar", "sunny"));
            EXPECT_EQ(outcome.route, ResearchAnswerRecoveryRoute::publicWeb);
        }
        if (outcome.kind == Kind::genericAnswerFallback)
            EXPECT_EQ(outcome.answer, FactualAnswer(flowAnswer("who", "I couldn’t complete live retrieval right now. Please try again in a moment.")));
    }
    script = {};
    script.lookup = failure(cancelled);
    EXPECT_EQ(run(K::lookup, true, true).message, QStringLiteral("Research cancelled."));
    // A keyring window still up says so, not that it stayed locked.
    script = {};
    script.lookup = failure(ResearchFailurePolicy::keyringKeptTheKey(true));
    EXPECT_EQ(run(K::lookup, true, false).message, ApiKeyPreferences::kKeyringStillWaitingMessage);
    EXPECT_EQ(keptLocked.description(), ApiKeyPreferences::kKeyringLeftLockedMessage);
}

// What no language model wrote (a utility answer, the hand-off to the agent chord, the fixed
// fallback, the warning without cloud access) says so; a model's answer does not.
TEST_F(PrimaryFlowTest, AnAnswerNoModelWroteSaysSo)
{
    using K = ResearchIntentKind;
    // A recovered answer is judged by its route: publicWeb counts as written by a model, utility
    // does not, although both arrive after the same failed primary answer. A lookup reports false
    // too, so the flag being false does not prove that a model wrote something.
    const struct {
        const char* name;
        K kind;
        bool cloud;
        std::function<void(FlowScript&)> set;
        bool withoutModel;
    } cases[] = {
        {"the clock", K::answer, true, [](FlowScript& s) { s.utility = flowAnswer("time in Oslo", "noon"); }, true},
        {"the clock without cloud access", K::answer, false, [](FlowScript& s) { s.utility = flowAnswer("time", "noon"); }, true},
        {"the warning without cloud access", K::answer, false, {}, true},
        {"the hand-off to the agent chord", K::answer, true,
         [](FlowScript& s) { s.primary = ResearchPrimaryAnswerOutcome::handedOff(flowAnswer("who", "handed off")); }, true},
        {"the fixed fallback", K::answer, true, [](FlowScript& s) { s.primary = failure(ResearchError::service(ResearchServiceError::timeout())); }, true},
        {"a model's answer", K::answer, true, [](FlowScript& s) { s.primary = ResearchPrimaryAnswerOutcome::answered(flowAnswer("who", "Goethe")); }, false},
        {"a recovered answer", K::answer, true,
         [](FlowScript& s) {
             s.primary = failure(ResearchError::service(ResearchServiceError::timeout()));
             s.recovery = ResearchAnswerRecoveryOutcome::answered(flowAnswer("who", "Goethe"), ResearchAnswerRecoveryRoute::publicWeb);
         },
         false},
        {"the clock taking over from a failed answer", K::answer, true,
         [](FlowScript& s) {
             s.primary = failure(ResearchError::service(ResearchServiceError::timeout()));
             s.recovery = ResearchAnswerRecoveryOutcome::answered(flowAnswer("time in Oslo", "noon"), ResearchAnswerRecoveryRoute::utility);
         },
         true},
        {"a lookup", K::lookup, true, {}, false},
    };
    for (const auto& c : cases) {
        script = {};
        if (c.set)
            c.set(script);
        EXPECT_EQ(run(c.kind, c.cloud, true, ResearchIntentOutputMode::panel, QStringLiteral("who")).answeredWithoutModel, c.withoutModel) << c.name;
    }
}

// A utility answer worked out on this computer (the clock, a sum) says so; one read from a service
// (a quote, the weather) says it was read.
TEST_F(PrimaryFlowTest, AUtilityAnswerSaysWhetherItWasReadFromAService)
{
    // Both passes must report an answer without a model; where it was worked out moves the second
    // flag alone. With workedOutOnDevice true, answerReadFromService is false, and the other way
    // round.
    for (const bool here : {true, false}) {
        script = {};
        FactualAnswer answer = flowAnswer(QStringLiteral("weather in Oslo"), "sunny");
        answer.workedOutOnDevice = here;
        script.utility = answer;
        const auto outcome = run(ResearchIntentKind::answer, true, true, ResearchIntentOutputMode::panel, QStringLiteral("weather in Oslo"));
        EXPECT_TRUE(outcome.answeredWithoutModel) << here;
        EXPECT_EQ(outcome.answerReadFromService, !here) << here;
    }
}

TEST_F(PrimaryFlowTest, ProgressIsWrappedAndNothingIsReportedWithoutACallback)
{
    // The outcomes are dropped, since the four runs serve to fill the progress list: one step from
    // the lookup, two from the question, one from the article and two from the news, six in all.
    run(ResearchIntentKind::lookup, true, false);
    run(ResearchIntentKind::answer, true, true, ResearchIntentOutputMode::panel, QStringLiteral("who"));
    run(ResearchIntentKind::lookup, true, true, ResearchIntentOutputMode::assistantChatArticle, QStringLiteral("tides"));
    // A bare request for news is the structured news lookup, over the news intent the flow built.
    run(ResearchIntentKind::answer, true, true, ResearchIntentOutputMode::panel, QStringLiteral("latest news"));
    const ResearchIntent solar{QStringLiteral("solar"), 3, ResearchSource::web, ResearchIntentKind::lookup, ResearchIntentOutputMode::panel};
    const ResearchIntent tides{QStringLiteral("tides"), 3, ResearchSource::web, ResearchIntentKind::lookup,
                               ResearchIntentOutputMode::assistantChatArticle};
    // The steps carry the intent the lookup ran with, so the news run shows the built topic, the
    // news source and a limit of 5, not the request's "latest news", web and 3.
    const ResearchIntent news{QStringLiteral("latest global news today"), 5, ResearchSource::news, ResearchIntentKind::lookup,
                              ResearchIntentOutputMode::panel};
    // The last field of an execution step marks structured news and not an AI command: the article
    // run was an AI command and has false. A question's steps come as they are, without an intent
    // around them.
    const std::vector<ResearchPrimaryFlowProgress> expected{
        ResearchPrimaryFlowExecution{ResearchExecutionProgress::lookup(ResearchProgressPhase::ranking), solar, false},
        ResearchAnswerProgress::mathSolved(3),
        ResearchAnswerProgress::answerThinking(),
        ResearchPrimaryFlowExecution{ResearchExecutionProgress::article(ResearchProgressPhase::searching), tides, false},
        ResearchAnswerProgress::mathSolved(3),
        ResearchPrimaryFlowExecution{ResearchExecutionProgress::lookup(ResearchProgressPhase::ranking), news, true}};
    EXPECT_EQ(progress, expected);

    ResearchPrimaryFlowRequest request;
    request.intent = ResearchIntent{QStringLiteral("solar"), 3, ResearchSource::web, ResearchIntentKind::lookup, ResearchIntentOutputMode::panel};
    request.hasCloudAccess = true;
    // Both callbacks are empty, and calling an empty std::function would throw, so reaching the
    // lookup outcome shows that the flow gets by without them.
    EXPECT_EQ(test::finishOn(time, script.coordinator().execute(request, {}, {})).kind, Kind::lookup);
}

}  // namespace
}  // namespace ploxen
