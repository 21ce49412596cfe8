/*
 * Exercises the summary service from its pure text helpers up to whole jobs: research, selection,
 * window picture, screen text, snippet, how-to guide and assistant report. The fixture replaces
 * the service's outside operations with recorders that log the request and hand back queued
 * replies, so a test queues answers, runs a job to its end and then checks both the request and
 * the document. Much of it concerns what happens when a model gives nothing usable: many jobs then
 * fall back to fixed rules, while the picture job returns its failure. A further hook switches the
 * account in the middle of an answer, which must cancel the job rather than deliver its result.
 */
#include "research/ResearchSummaryService.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The jobs here never wait on anything real: they finish as soon as they start.
template <typename T>
T finishedSummaryJob(QCoro::Task<T> task)
{
    std::optional<T> out;
    // The named variable keeps the collecting task alive until the function returns. If a job did
    // suspend, the result would still be empty here and value() below would throw after the failed
    // expectation.
    auto collector = test::storeResult(std::move(task), &out);
    EXPECT_TRUE(out.has_value()) << "the task did not finish";
    return std::move(out).value();
}

PaperResult summaryPaper(const QString& title, const QString& url, const QString& snippet, ResearchSource source = ResearchSource::web)
{
    // No date is set, so the default one shows up in prompts as "2001-01-01 00:00:00 +0000". The
    // fixed venue lets tests predict whole source lines.
    PaperResult r;
    r.title = title;
    r.url = QUrl(url);
    r.snippet = snippet;
    r.venue = QStringLiteral("Venue");
    r.source = source;
    return r;
}

struct ResearchSummaryServiceTest : ::testing::Test {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    // Requests are appended in call order and replies are taken from the front, so the n-th queued
    // reply answers the n-th call of the same operation. The fixture is rebuilt for each test, but
    // within one test these lists carry over from job to job.
    QList<ResearchSummaryService::ChatRequest> asked;
    QList<ResearchSummaryService::Reply> replies;
    QList<ResearchSummaryService::HowToPrompt> guidePrompts;
    QList<ResearchSummaryService::Reply> guideReplies;
    // Runs while a request is under way, after it was recorded and before its reply is returned.
    // Tests use it to change the account at the moment when a job has to notice.
    std::function<void()> whileAnswering;
    QList<ResearchSummaryService::VisionRequest> looked;
    QList<ResearchSummaryService::VisionReply> visionReplies;
    // Stands for the credentials in both the plain check and the awaited one, so the two cannot
    // disagree in a test.
    bool managed = true;
    QList<DeepScreenAnalysisRequestPayload> analysed;
    QList<Result<DeepScreenAnalysisResponsePayload, QString>> analyses;

    // The service is built from the result of a lambda called on the spot. It is declared last
    // because the operations capture this fixture and point at its scope, which must exist first
    // and outlive the service.
    ResearchSummaryService service{[this] {
        ResearchSummaryService::Operations ops;
        ops.accountScope = &scope;
        ops.chat = [this](ResearchSummaryService::ChatRequest request) -> QCoro::Task<ResearchSummaryService::Reply> {
            asked.append(request);
            if (whileAnswering)
                whileAnswering();
            // An empty queue is a failed call, not an error in the test. That lets a test provoke
            // the fallback simply by queueing nothing.
            co_return replies.isEmpty() ? ResearchSummaryService::Reply(failure(QStringLiteral("no reply"))) : replies.takeFirst();
        };
        ops.runHowToPrompt = [this](ResearchSummaryService::HowToPrompt prompt) -> QCoro::Task<ResearchSummaryService::Reply> {
            guidePrompts.append(prompt);
            // As with chat, no queued reply means the attempt failed; the guide test relies on
            // this to use up its attempts.
            co_return guideReplies.isEmpty() ? ResearchSummaryService::Reply(failure(QStringLiteral("no lane"))) : guideReplies.takeFirst();
        };
        ops.hasManagedCredentials = [this] { return managed; };
        ops.deepScreenAnalysis = [this](DeepScreenAnalysisRequestPayload request)
            -> QCoro::Task<Result<DeepScreenAnalysisResponsePayload, QString>> {
            analysed.append(request);
            whileAnswering ? whileAnswering() : void();
            // There is no default here: a test that lets an analysis through must queue one first,
            // because takeFirst needs a non-empty list. The vision operation below has the same
            // precondition.
            co_return analyses.takeFirst();
        };
        ops.managedReady = [this]() -> QCoro::Task<bool> { co_return managed; };
        ops.visionChat = [this](ResearchSummaryService::VisionRequest request) -> QCoro::Task<ResearchSummaryService::VisionReply> {
            looked.append(request);
            co_return visionReplies.takeFirst();
        };
        return ops;
    }()};

    // Puts an account in place before the test body, so that a later transition within a test is a
    // change of account.
    void SetUp() override { scope.transition(QUuid::createUuid()); }

    QList<PaperResult> sevenResults()
    {
        // Seven is more than the five entries the fixed rules list, and 400 characters is more
        // than the 180 they quote, so both limits show up in the results.
        QList<PaperResult> results;
        for (int i = 1; i <= 7; ++i)
            results << summaryPaper(QStringLiteral("Paper %1").arg(i), QStringLiteral("https://example.org/%1").arg(i), QString(400, QLatin1Char('x')));
        return results;
    }
};

TEST(SummaryNormaliser, KeepsMeaningWhileTurningLineLabelsIntoHeadings)
{
    // Pairs of near misses: "Summary:" at the start of a line becomes a heading while "In
    // summary:" stays prose, and a bold "**Risk:**" is left alone. A spaced dash between years
    // must not turn into a bullet, although the dash right after "Findings:" starts a new line.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"**Risk:** high", "**Risk:** high"},
        {"Costs rose 2019 - 2021 in every region.", "Costs rose 2019 - 2021 in every region."},
        {"In summary: costs rose", "In summary: costs rose"},
        {"First paragraph.  \n\nSecond paragraph.\n\n\n\nThird.", "First paragraph.\n\nSecond paragraph.\n\nThird."},
        {"Summary: costs rose", "## Summary\ncosts rose"},
        {"## Key Findings\n- one", "## Key Findings\n- one"},
        {"# Research Summary: tides", "# Research Summary: tides"},
        {"*## Overview*\ntext", "## Overview\ntext"},
        {"Findings: - one - two", "Findings:\n- one - two"},
        {"*\r\nBody", "\nBody"},
    };
    // Blank lines are capped as well: the four line breaks before "Third." become two, and
    // trailing spaces go. In the last row the lone asterisk and the carriage return disappear but
    // the line break stays, so this helper does not trim the start of its result.
    for (const auto& c : cases)
        EXPECT_EQ(ResearchSummaryService::normalizedMarkdownForSummary(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SummarySources, SearchPagesAndPlaceholdersAreNotSources)
{
    // Refusal by address depends on the page, not just the host: the search path is out while the
    // maps path of the same host is in. For the topic page the limit lies between 119 and 120
    // characters of snippet. The last two rows fail by title, one a placeholder and one blank,
    // even with 200 characters of text.
    const struct {
        const char* title;
        const char* url;
        int snippetLength;
        bool usable;
    } cases[] = {
        {"Tides", "https://www.google.com/search?q=tides", 200, false},
        {"Tides", "https://www.google.com/maps", 200, true},
        // Any engine's results page, however long its snippet; an engine's topic page by its text.
        {"tides - Search", "https://www.bing.com/search?q=tides", 200, false},
        {"Tides", "https://duckduckgo.com/?q=tides", 200, false},
        {"Tides", "https://duckduckgo.com/Tide", 119, false},
        {"Tides", "https://duckduckgo.com/Tide", 120, true},
        {"CLICK TO SEARCH GOOGLE for tides", "https://example.org", 200, false},
        {"   ", "https://example.org", 200, false},
    };
    for (const auto& c : cases) {
        const PaperResult r = summaryPaper(QString::fromUtf8(c.title), QString::fromUtf8(c.url), QString(c.snippetLength, QLatin1Char('a')));
        EXPECT_EQ(ResearchSummaryService::isUsableSummarySource(r), c.usable) << c.title << " " << c.url << " " << c.snippetLength;
    }
}

TEST_F(ResearchSummaryServiceTest, TheModelsAnswerIsNormalisedAndEveryUsableSourceIsAsked)
{
    // The outer spaces and the "Summary:" label are there on purpose: the expected body is trimmed
    // and has "## Summary" on a line of its own.
    replies << ResearchSummaryService::Reply(QStringLiteral("  # Research Summary: tides\n\nSummary: the moon pulls  \n"));
    // The topic has spaces around it too; the title and the prompt below must show "tides" without
    // them.
    const auto summary = finishedSummaryJob(service.summarize(QStringLiteral("  tides "), sevenResults()));
    ASSERT_TRUE(summary.ok());
    EXPECT_EQ(summary.value().title, QStringLiteral("Research Summary: tides"));
    EXPECT_EQ(summary.value().body, QStringLiteral("# Research Summary: tides\n\n## Summary\nthe moon pulls"));
    EXPECT_EQ(summary.value().sourceCount, 7);
    // The results it rests on travel with it, for the page to list.
    ASSERT_EQ(summary.value().sources.size(), 7);
    EXPECT_EQ(summary.value().sources[6].url, QUrl(QStringLiteral("https://example.org/7")));
    // One call is enough for a usable answer; there is no second attempt to count.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].model, QStringLiteral("openai/gpt-oss-120b"));
    // The document names the model that wrote it, as asked.
    EXPECT_EQ(summary.value().writtenBy, (TextModelRun{QStringLiteral("openai/gpt-oss-120b"), false}));
    EXPECT_EQ(asked[0].maxTokens, 2600);
    EXPECT_EQ(asked[0].timeoutMs, 8000);
    EXPECT_TRUE(asked[0].user.startsWith(QStringLiteral("Topic: tides\n\nSummarize these sources:\n\n[1] Paper 1 | Venue | ")));
    // The seventh source must reach the prompt, so the five-entry limit of the fixed rules does
    // not apply to what the model is asked.
    EXPECT_TRUE(asked[0].user.contains(QStringLiteral("\n\n[7] Paper 7 | Venue | 2001-01-01 00:00:00 +0000 | https://example.org/7\n")));
}

TEST_F(ResearchSummaryServiceTest, AFailedOrEmptyAnswerGivesTheDeterministicSummary)
{
    // A failed call and an answer of nothing but whitespace have to end the same way: a successful
    // job with a document written by rules.
    for (const auto& reply : {ResearchSummaryService::Reply(failure(QStringLiteral("HTTP 503"))), ResearchSummaryService::Reply(QStringLiteral(" \n"))}) {
        // Assigned rather than appended, so that each round starts with exactly its own reply.
        replies = {reply};
        const auto summary = finishedSummaryJob(service.summarize(QStringLiteral("tides"), sevenResults()));
        ASSERT_TRUE(summary.ok());
        const QString& body = summary.value().body;
        EXPECT_TRUE(body.startsWith(QStringLiteral("# Research Summary: tides\n\n## Key Findings\n- [1] Paper 1\n")));
        // Seven sources went in, yet each of the two lists stops at five, hence ten matching
        // lines.
        EXPECT_EQ(body.count(QStringLiteral("\n- [")), 10);  // five findings, five sources
        // The 400-character snippet is cut to 180 with nothing added: the line break follows the
        // last x directly.
        EXPECT_TRUE(body.contains(QStringLiteral("## What Matters\n- ") + QString(180, QLatin1Char('x')) + QLatin1Char('\n')));
        EXPECT_TRUE(body.contains(QStringLiteral("- [5] Paper 5 — Venue (https://example.org/5)")));
        // The count and the attached sources cover the whole input, not just the five that the
        // body lists.
        EXPECT_EQ(summary.value().sourceCount, 7);
        EXPECT_EQ(summary.value().sources.size(), 7);
        EXPECT_EQ(summary.value().writtenBy, std::nullopt) << "fixed rules wrote it";
    }
}

TEST_F(ResearchSummaryServiceTest, NoUsableInputOrAChangedAccountGivesNoDocument)
{
    // A blank topic is refused even with seven good results, and with the same message as having
    // no results.
    EXPECT_EQ(finishedSummaryJob(service.summarize(QStringLiteral("  "), sevenResults())).error().description(),
              QStringLiteral("No research results to summarize"));
    // The single result has a blank title, which makes it unusable as a source, so nothing is left
    // to summarise. Neither this call nor the one before may reach the model.
    EXPECT_FALSE(finishedSummaryJob(service.summarize(QStringLiteral("tides"), {summaryPaper(QStringLiteral(" "), QStringLiteral("https://a.org"), {})})).ok());
    EXPECT_TRUE(asked.isEmpty());

    // The switch happens inside the chat call. The reply that follows is a perfectly good one, so
    // only the changed account can be the reason for the failure below.
    whileAnswering = [this] { scope.transition(QUuid::createUuid()); };
    replies << ResearchSummaryService::Reply(QStringLiteral("# Research Summary"));
    const auto stale = finishedSummaryJob(service.summarize(QStringLiteral("tides"), sevenResults()));
    ASSERT_FALSE(stale.ok());
    // Reported as a cancellation, so a caller can tell it from a real error. Falling back to the
    // fixed rules here would hand the old account's summary to the new one.
    EXPECT_TRUE(stale.error().isCancellation());
}

TEST_F(ResearchSummaryServiceTest, ASelectionSummaryFallsBackToItsSentences)
{
    // The last argument is false, which keeps the model out altogether. The text splits into four
    // sentences; the comma does not split one.
    const auto deterministic = finishedSummaryJob(
        service.summarizeSelection(QStringLiteral("Ship the build. Then test it! Is it green? Tell the team, then rest"), QStringLiteral("de"), false));
    ASSERT_TRUE(deterministic.ok());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(deterministic.value().writtenBy, std::nullopt);
    EXPECT_EQ(deterministic.value().title, QStringLiteral("Selection Summary"));
    // The first sentence is the summary, all four are key points, and the details repeat them
    // without the first. Action items are cut differently: the text breaks at its comma, so one
    // item holds three full sentences plus "Tell the team" and the other is "then rest". The
    // headings stay English despite the "de" hint.
    EXPECT_TRUE(deterministic.value().body.startsWith(
        QStringLiteral("# Selection Summary\n\n## Summary\nShip the build\n\n## Key Points\n- Ship the build\n- Then test it\n- Is it green\n"
                       "- Tell the team, then rest\n\n## Important Details\n- Then test it\n- Is it green\n- Tell the team, then rest\n\n"
                       "## Action Items\n- [ ] Ship the build. Then test it! Is it green? Tell the team\n- [ ] then rest\n")));

    // An empty answer counts as no answer, so the fixed rules write the document although the
    // model was allowed and asked.
    replies << ResearchSummaryService::Reply(QString());
    const auto fallback = finishedSummaryJob(service.summarizeSelection(QStringLiteral("One sentence only"), std::nullopt, true));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].model, QStringLiteral("llama-3.3-70b-versatile"));
    // This text yields no action items of its own, so two general ones stand in and the section is
    // not left empty.
    EXPECT_TRUE(fallback.value().body.contains(QStringLiteral("## Action Items\n- [ ] Review the main takeaways\n- [ ] Confirm the next steps")));
    EXPECT_EQ(fallback.value().writtenBy, std::nullopt);
    replies << ResearchSummaryService::Reply(QStringLiteral("## Summary\nShip it."));
    // The same call with a usable answer: now the model is named as the writer, which is how the
    // two origins can be told apart.
    const auto written = finishedSummaryJob(service.summarizeSelection(QStringLiteral("Ship the build today"), std::nullopt, true));
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.value().writtenBy, (TextModelRun{QStringLiteral("llama-3.3-70b-versatile"), false}));
    // A blank selection is an error even when the model may be used; there is no text for the
    // fixed rules either.
    EXPECT_FALSE(finishedSummaryJob(service.summarizeSelection(QStringLiteral(" \n"), std::nullopt, true)).ok());
}

// A code fence on lines of its own and surrounding prose are tolerated, but a fence on the same
// line as the object is not.
TEST(HowToGuidePayloads, FencesAndProseAroundTheObjectDecodeAndMissingKeysFail)
{
    // The pitfalls and source notes are empty lists here and still decode. The later row without
    // the "pitfalls" key fails, so an empty list and a missing key are different things.
    const QString object = QStringLiteral(R"({"title":"T","prep":"P","steps":["a"],"pitfalls":[],"sourceNotes":[]})");
    const struct {
        QString output;
        bool decodes;
    } cases[] = {
        {object, true},
        {QStringLiteral("```json\n") + object + QStringLiteral("\n```"), true},
        {QStringLiteral("Here you go: ") + object + QStringLiteral(" Enjoy."), true},
        {QStringLiteral("```json ") + object + QStringLiteral(" ```"), false},
        {QStringLiteral(R"({"title":"T","prep":"P","steps":["a"],"sourceNotes":[]})"), false},
        {QStringLiteral("} then {"), false},
        {QStringLiteral("  "), false},
    };
    // The row "} then {" has both braces in the wrong order; it must come back as a failure and
    // not as a cut with a negative length.
    for (const auto& c : cases)
        EXPECT_EQ(ResearchSummaryService::decodeHowToGuidePayload(c.output).ok(), c.decodes) << c.output.toStdString();
}

TEST(HowToGuidePayloads, GenericStepsAreReplacedAndLimitsHold)
{
    // Neither step mentions the topic and both are stock phrases, so the list counts as generic.
    EXPECT_TRUE(ResearchSummaryService::looksLikeGenericChecklist({QStringLiteral("Clarify the target outcome"), QStringLiteral("Gather required tools")},
                                                                  QStringLiteral("sourdough bread")));
    // One stock phrase among three steps is accepted when the others are concrete and name the
    // topic.
    EXPECT_FALSE(ResearchSummaryService::looksLikeGenericChecklist(
        {QStringLiteral("Gather required tools for sourdough"), QStringLiteral("Feed the sourdough starter"), QStringLiteral("Shape the bread")},
        QStringLiteral("sourdough bread")));
    // Naming the topic is not enough: here the only step is a stock phrase with "tea" put in.
    EXPECT_TRUE(ResearchSummaryService::looksLikeGenericChecklist({QStringLiteral("Validate result of the tea")}, QStringLiteral("tea")));

    HowToGuidePayload payload;
    // The steps are concrete and name the topic, so they are kept and the limit is what gets
    // tested: of twelve, ten remain.
    for (int i = 1; i <= 12; ++i)
        payload.steps << QStringLiteral("Knead the sourdough dough round %1").arg(i);
    payload.pitfalls = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    const HowToGuide guide = ResearchSummaryService::mapHowToGuidePayload(payload, QStringLiteral("sourdough"), {});
    ASSERT_EQ(guide.steps.size(), 10);
    // The number is part of the step's text, so whoever shows the guide must not add another one.
    EXPECT_EQ(guide.steps[9].text, QStringLiteral("10. Knead the sourdough dough round 10"));
    // The fourth pitfall is dropped and the first three are joined into one bulleted string.
    EXPECT_EQ(guide.caveats, QStringLiteral("• a\n• b\n• c"));
    // The payload has no title and no preparation, so both are filled in, the title from the
    // topic.
    EXPECT_EQ(guide.title, QStringLiteral("How to sourdough"));
    EXPECT_EQ(guide.prep, QStringLiteral("Prepare ingredients/tools before starting."));
}

TEST(HowToSources, ScoresSelectAtMostEightAndDropNoise)
{
    // This source has several things in its favour at once: a government host, the docs type, a
    // snippet of 205 characters, "water" in the title and "boil" in the snippet.
    PaperResult gov = summaryPaper(QStringLiteral("Water safety"), QStringLiteral("https://water.example.gov/x"), QString(200, QLatin1Char('w')) + QStringLiteral(" boil"),
                             ResearchSource::docs);
    EXPECT_EQ(ResearchSummaryService::scoreHowToSource(gov, QStringLiteral("boil water")), 11);
    // One leftover HTML entity is all that changes, and it costs five points: 11 becomes 6.
    gov.snippet += QStringLiteral(" &amp;");
    EXPECT_EQ(ResearchSummaryService::scoreHowToSource(gov, QStringLiteral("boil water")), 6);
    // Entities are decoded once: "&amp;quot;" becomes "&quot;" and stays so. The two hard spaces
    // and the line break after them collapse into one space, and the ends are trimmed.
    EXPECT_EQ(ResearchSummaryService::cleanEntityNoise(QStringLiteral("  a&nbsp;&nbsp;\n b &amp;quot; ")), QStringLiteral("a b &quot;"));

    // A snippet of 23 characters is too short for a web result, but the identical entry passes as
    // a paper, so the limit depends on the source type.
    const PaperResult shortWeb = summaryPaper(QStringLiteral("Long enough"), QStringLiteral("https://a.org"), QString(23, QLatin1Char('s')));
    EXPECT_FALSE(ResearchSummaryService::isUsefulHowToSource(shortWeb));
    PaperResult shortPaper = shortWeb;
    shortPaper.source = ResearchSource::papers;
    EXPECT_TRUE(ResearchSummaryService::isUsefulHowToSource(shortPaper));
    // Here the snippet is long enough at 99 characters and the title, with seven, is what rules it
    // out.
    EXPECT_FALSE(ResearchSummaryService::isUsefulHowToSource(summaryPaper(QStringLiteral("Seven7!"), QStringLiteral("https://a.org"), QString(99, QLatin1Char('s')))));

    // Ten sources alike in type, host and snippet length, so the cap of eight is what removes two
    // of them.
    QList<PaperResult> ten;
    for (int i = 0; i < 10; ++i)
        ten << summaryPaper(QStringLiteral("Guide number %1").arg(i), QStringLiteral("https://docs.example.org/%1").arg(i), QString(100, QLatin1Char('g')));
    EXPECT_EQ(ResearchSummaryService::selectHowToSources(ten, QStringLiteral("x")).size(), 8);
    EXPECT_TRUE(ResearchSummaryService::selectHowToSources({}, QStringLiteral("x")).isEmpty());
}

TEST_F(ResearchSummaryServiceTest, AGuideComesFromTheModelOrFromTheSourcesWhenEveryAttemptFails)
{
    // The three snippets differ in their number, so that the fallback's steps can be traced to
    // their sources. Each snippet holds a 47-character text three times over, 141 characters in
    // all.
    QList<PaperResult> results;
    for (int i = 1; i <= 3; ++i)
        results << summaryPaper(QStringLiteral("Boiling guide %1").arg(i), QStringLiteral("https://docs.example.org/%1").arg(i),
                          QStringLiteral("Bring the water to a rolling boil %1. Then wait.").arg(i).repeated(3), ResearchSource::docs);
    // No reply is queued, so each attempt fails and the guide has to be made from the results.
    const HowToGuide fallback = finishedSummaryJob(service.buildHowToGuide(QStringLiteral("boil water"), results));
    EXPECT_EQ(guidePrompts.size(), 2);  // one attempt per candidate
    ASSERT_FALSE(guidePrompts.isEmpty());
    EXPECT_TRUE(guidePrompts[0].user.startsWith(QStringLiteral("Task topic: boil water\n\nBuild the best practical guide from these web findings:\n[1] ")))
        << guidePrompts[0].user.toStdString();
    EXPECT_EQ(guidePrompts[0].maxTokens, 2600);
    // One step per source: the first sentence of its snippet without the full stop, with the
    // step's number in front.
    ASSERT_EQ(fallback.steps.size(), 3);
    EXPECT_EQ(fallback.steps[0].text, QStringLiteral("1. Bring the water to a rolling boil 1"));
    EXPECT_EQ(fallback.sources.size(), 3);

    // Cleared so that the next count covers the second guide alone.
    guidePrompts.clear();
    // A successful call whose text holds no object counts as a failed attempt, so the next
    // candidate is asked and its answer is used.
    guideReplies << ResearchSummaryService::Reply(QStringLiteral("no braces"))
                 << ResearchSummaryService::Reply(QStringLiteral(
                        R"({"title":"Boil it","prep":"","steps":["Fill the kettle with water","Boil the water"],"pitfalls":[],"sourceNotes":["n"]})"));
    const HowToGuide guide = finishedSummaryJob(service.buildHowToGuide(QStringLiteral("boil water"), {}));
    EXPECT_EQ(guidePrompts.size(), 2);
    // With no results the prompt asks for a guide on the topic alone, without the numbered
    // findings seen above.
    EXPECT_EQ(guidePrompts[0].user, QStringLiteral("Create a practical how-to guide for this topic: boil water"));
    EXPECT_EQ(guide.title, QStringLiteral("Boil it"));
    ASSERT_EQ(guide.steps.size(), 2);
    EXPECT_EQ(guide.steps[1].text, QStringLiteral("2. Boil the water"));
    // No results were passed, so the list of sources is taken from the notes in the model's
    // answer.
    EXPECT_EQ(guide.sources, QStringList{QStringLiteral("n")});
}

TEST(WindowScreenshotSummaries, OnlyWordsAboutTheInterfaceAskForItsLook)
{
    // The refusals contain the right letters in the wrong place: "build" has "ui" in it and
    // "guidance" has "gui", so matching on bare substrings would say yes to both. English and
    // German requests are recognised, and "looks like" counts where "look like" does not.
    const struct {
        const char* request;
        bool asks;
    } cases[] = {
        {"summarize the build log", false},
        {"what guidance does this give", false},
        {"describe the UI", true},
        {"Wie sieht das aus?", true},
        {"beschreibe die Oberfläche", true},
        {"what does it look like", false},
        {"what it looks like", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResearchSummaryService::requestExplicitlyAsksForUIDescription(QString::fromUtf8(c.request)), c.asks) << c.request;
    // No request at all means the interface was not asked about.
    EXPECT_FALSE(ResearchSummaryService::requestExplicitlyAsksForUIDescription(std::nullopt));
}

TEST(WindowScreenshotSummaries, TheReplyIsRebuiltIntoTheFixedLayout)
{
    // In the first row German and English labels are mixed. "fix ci" is dropped as a repeat of
    // "Fix CI" in spite of its case, and "Extra" falls away because three points are the limit.
    const struct {
        const char* reply;
        const char* body;
    } cases[] = {
        {"## Überschrift: Release blocked\nAbout: the release.\nKernpunkte\n- Fix CI\n- fix ci\n- Ship\n- Tell QA\n- Extra\nSummary: CI is red.",
         "## Release blocked\nthe release.\n\n- Fix CI\n- Ship\n- Tell QA\n\n## Summary\nCI is red."},
        // A plain reply is the summary, shown once: no headline or about line made of its own first
        // sentence, no generic advice standing in for key points.
        {"The build is red. Nobody fixed it.", "## Summary\nThe build is red. Nobody fixed it."},
        {"Headline: Release blocked\nKey points:\n- Fix CI\nSummary: CI is red.", "## Release blocked\n\n- Fix CI\n\n## Summary\nCI is red."},
    };
    // The window context passed here turns up in none of the expected bodies: a missing headline
    // is not replaced by the application or window name. In the third row the missing about line
    // leaves no gap beyond the usual blank line.
    for (const auto& c : cases)
        EXPECT_EQ(ResearchSummaryService::normalizedVisionScreenSummaryBody(QString::fromUtf8(c.reply), QStringLiteral("Mail · Inbox")),
                  QString::fromUtf8(c.body))
            << c.reply;
}

TEST(WindowScreenshotSummaries, TheFirstNonBlankChoiceIsTheText)
{
    // The first choice is a single space and is passed over; the second is returned trimmed.
    EXPECT_EQ(ResearchSummaryService::decodeOpenAIChatText(R"({"choices":[{"message":{"content":" "}},{"message":{"content":" two "}}]})").value(),
              QStringLiteral("two"));
    // A well-formed reply without text is told apart from one of the wrong shape: an empty list or
    // a null message is empty input, while a missing "choices" key is an invalid response.
    EXPECT_EQ(ResearchSummaryService::decodeOpenAIChatText(R"({"choices":[]})").error(), ResearchSummaryError::emptyInput);
    EXPECT_EQ(ResearchSummaryService::decodeOpenAIChatText(R"({"choices":[{"message":null}]})").error(), ResearchSummaryError::emptyInput);
    EXPECT_EQ(ResearchSummaryService::decodeOpenAIChatText(R"({"id":"x"})").error(), ResearchSummaryError::invalidResponse);
}

TEST_F(ResearchSummaryServiceTest, AWindowPictureIsSentOnceAndItsFailureIsAShortLine)
{
    // The names and the size reappear in the prompt text checked below, so a change here has to be
    // made there too.
    CapturedWindowScreenshot shot;
    shot.jpegData = QByteArray("jpeg");
    shot.applicationName = QStringLiteral("Mail");
    shot.windowTitle = QStringLiteral("Inbox");
    shot.pixelWidth = 800;
    shot.pixelHeight = 600;
    // The raw string keeps the backslash and the n as two characters; JSON decoding turns them
    // into the line break that separates the two labels.
    visionReplies << ResearchSummaryService::VisionReply(QByteArray(R"({"choices":[{"message":{"content":"Headline: Inbox\nSummary: Two mails."}}]})"));
    // The mode, the layout and the level of detail each add an instruction to the system message,
    // and the mode also picks the title "Screen Analysis".
    const auto summary = finishedSummaryJob(service.summarizeWindowScreenshot(shot, QStringLiteral("de"), ScreenSummaryMode::analyze, QStringLiteral("topThree"),
                                                                    QStringLiteral("detailed"), QStringLiteral("build status")));
    ASSERT_TRUE(summary.ok());
    EXPECT_EQ(summary.value().title, QStringLiteral("Screen Analysis"));
    // The model's summary once, under its headline.
    EXPECT_EQ(summary.value().body, QStringLiteral("## Inbox\n\n## Summary\nTwo mails."));
    ASSERT_EQ(looked.size(), 1);
    // The summary names the vision model its request asked.
    EXPECT_EQ(summary.value().writtenBy, (TextModelRun{looked[0].model, false}));
    EXPECT_FALSE(looked[0].model.isEmpty());
    EXPECT_EQ(looked[0].maxTokens, 520);
    // The messages are read by position: the system text first, then the user's message, whose
    // content is a list holding the text followed by the image.
    const QString system = looked[0].messages[0].value(QStringLiteral("content")).toString();
    EXPECT_TRUE(system.contains(QStringLiteral("Analyze what matters on this screen.\nFocus on the top three visible points.\nInclude concrete")));
    EXPECT_TRUE(system.contains(QStringLiteral("Do not describe UI chrome")));
    EXPECT_TRUE(system.endsWith(QStringLiteral("Match the user's language when obvious, otherwise prefer de.")));
    const QJsonArray parts = looked[0].messages[1].value(QStringLiteral("content")).toArray();
    // The request, the window and the image size are spelled out in the text part, because the
    // model is sent a picture and no captured text.
    EXPECT_EQ(parts[0].toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("User request: build status\nCurrent window context: Mail · Inbox\nImage size: 800x600\n\n"
                             "Please summarize the actual content and give exactly 3 high-level key points."));
    EXPECT_EQ(parts[1].toObject().value(QStringLiteral("image_url")).toObject().value(QStringLiteral("detail")).toString(), QStringLiteral("low"));

    // Unlike the text summaries, this job has no fixed-rule fallback: the failure is returned,
    // with the operation's message unchanged.
    visionReplies << ResearchSummaryService::VisionReply(failure(QStringLiteral("The window summary did not come back. Try again in a moment.")));
    const auto failed = finishedSummaryJob(service.summarizeWindowScreenshot(shot, std::nullopt, ScreenSummaryMode::summarize, QStringLiteral("automatic"),
                                                                   QStringLiteral("automatic"), std::nullopt));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description(), QStringLiteral("The window summary did not come back. Try again in a moment."));

    // Without credentials the job must stop before the vision call. The reply queue is empty by
    // now, and the request count stays at the two made earlier.
    managed = false;
    EXPECT_FALSE(finishedSummaryJob(service.summarizeWindowScreenshot(shot, std::nullopt, ScreenSummaryMode::summarize, QStringLiteral("automatic"),
                                                            QStringLiteral("automatic"), std::nullopt))
                     .ok());
    EXPECT_EQ(looked.size(), 2);
}

TEST(ScreenTextSummaries, AnEmptyScreenStillGivesAReadableStructuredSummary)
{
    // Everything that could describe the screen is missing: no text, no request and no snapshot.
    const ResearchSummaryDocument document = ResearchSummaryService::deterministicScreenSummaryDocument(
        QString(), QStringLiteral("auto"), ScreenSummaryMode::summarize, std::nullopt, QStringLiteral("automatic"), QStringLiteral("automatic"));
    EXPECT_EQ(document.title, QStringLiteral("Screen Summary"));
    // An empty capture produces a document and not an error. Its overview uses a general phrase,
    // and one high-priority item gives the reader a next step.
    EXPECT_EQ(document.body, QStringLiteral("# Screen Summary\n\n_Focused Content · Structured Summary_\n\n## Overview\n"
                                            "The screen shows a concrete work context (a content summary screen).\n\n## Action Items\n\n"
                                            "### High Priority\n- [ ] Review the visible context and open the next relevant area."));
}

TEST(ScreenTextSummaries, AnIncompleteCaptureNamesItsFailureFirstAmongTheNotes)
{
    // This local string hides the failure() helper for the rest of the test; the text itself is
    // passed on and must appear word for word in the notes.
    const QString failure = QStringLiteral("No readable on-screen content was captured. Please bring the target window to front and try again.");
    const ResearchSummaryDocument document = ResearchSummaryService::incompleteScreenCaptureDocument(
        ScreenSummaryMode::analyze, QStringLiteral("automatic"), QStringLiteral("automatic"), std::nullopt, failure);
    EXPECT_EQ(document.title, QStringLiteral("Screen Analysis"));
    EXPECT_TRUE(document.body.startsWith(QStringLiteral("## CONCISE SUMMARY\n\nThe screen content could not be captured completely, so only a "
                                                        "limited text-grounded analysis is possible.")));
    // The order matters: the given failure is listed first, ahead of the note that capture
    // metadata is missing, which fits the absent snapshot.
    EXPECT_TRUE(document.body.contains(QStringLiteral("### 🛠️ Technical Capture Notes\n- ") + failure + QStringLiteral("\n- Capture metadata is missing")))
        << document.body.toStdString();
}

TEST(ScreenTextSummaries, ConcreteDetailsSkipNavigationAndRankFilesFirst)
{
    // The file path comes fifth in the input and first in the result, so the list is ranked and
    // not kept in screen order. The menu words, "Accept edits" and the bare label "Definition:"
    // are dropped.
    const QStringList details = ResearchSummaryService::extractConcreteScreenDetails(
        {QStringLiteral("Search"), QStringLiteral("Home"), QStringLiteral("Accept edits"), QStringLiteral("run build now"),
         QStringLiteral("config/settings.json"), QStringLiteral("Definition:")});
    EXPECT_EQ(details, (QStringList{QStringLiteral("config/settings.json"), QStringLiteral("run build now")}));
    // The limit includes the ellipsis: 121 characters become 119 plus the sign, 120 in total. A
    // text of exactly 120 is left as it is.
    EXPECT_EQ(ResearchSummaryService::clippedScreenDetail(QString(121, QLatin1Char('a')), 120), QString(119, QLatin1Char('a')) + QStringLiteral("…"));
    EXPECT_EQ(ResearchSummaryService::clippedScreenDetail(QString(120, QLatin1Char('a')), 120), QString(120, QLatin1Char('a')));
}

TEST(ScreenTextSummaries, TheDeepAnalysisRequestLeavesAbsentFieldsOut)
{
    // No language, request or snapshot is passed, and the text is padded so that trimming can be
    // seen.
    const QJsonObject json = ResearchSummaryService::deepScreenAnalysisRequest(QStringLiteral("  text \n"), std::nullopt, ScreenSummaryMode::analyze,
                                                                              QStringLiteral("bullets"), QStringLiteral("concise"), std::nullopt)
                                 .toJson();
    EXPECT_EQ(json.value(QStringLiteral("text")).toString(), QStringLiteral("text"));
    EXPECT_EQ(json.value(QStringLiteral("command_mode")).toString(), QStringLiteral("analyze"));
    // Without a snapshot the capture path still has a value, the focused document.
    EXPECT_EQ(json.value(QStringLiteral("capture_path")).toString(), QStringLiteral("focused_document"));
    // The keys have to be absent, not present with null, so contains() is checked instead of the
    // value.
    for (const char* absent : {"language_hint", "app_name", "capture_context"})
        EXPECT_FALSE(json.contains(QLatin1String(absent))) << absent;
}

TEST_F(ResearchSummaryServiceTest, AFailedDeepAnalysisIsShownAsSuchWithAShortReason)
{
    // The application name given here returns in the request and in the title "Terminal Analysis".
    const CapturedTextSnapshot snapshot(QStringLiteral("Build failed on main"), QStringLiteral("Terminal"), std::nullopt,
                                        CapturedTextPath::focusedDocument, CapturedTextMethod::accessibilityFocusedWindow, false);
    analyses << Result<DeepScreenAnalysisResponsePayload, QString>(failure(QStringLiteral("the screen-analysis service answered with status 503")));
    const auto document = finishedSummaryJob(service.summarizeScreenText(QStringLiteral("Build failed on main"), std::nullopt, ScreenSummaryMode::analyze,
                                                               QStringLiteral("automatic"), QStringLiteral("automatic"), snapshot));
    // The job succeeds although the analysis failed, because the failure is delivered as a
    // document the user can read.
    ASSERT_TRUE(document.ok());
    ASSERT_EQ(analysed.size(), 1);
    EXPECT_EQ(analysed[0].appName, QStringLiteral("Terminal"));
    EXPECT_EQ(document.value().title, QStringLiteral("Terminal Analysis"));
    const QString& body = document.value().body;
    EXPECT_TRUE(body.startsWith(QStringLiteral("## CONCISE SUMMARY\n\nDeep screen analysis was eligible for this request, but the managed backend did "
                                               "not complete successfully.")));
    // Action lines follow the pattern number, priority in brackets, text, "because", reason. The
    // text used here ends in a full stop of its own, hence the stop before "because".
    EXPECT_TRUE(body.contains(QStringLiteral("1. [HIGH] Retry deep screen summary after the backend issue is fixed. because the managed path")));
    EXPECT_TRUE(body.contains(QStringLiteral("- Managed screen-analysis endpoint failed: the screen-analysis service answered with status 503")));
    // The failure's document is a fixed text: no model wrote it.
    EXPECT_EQ(document.value().author(), TextAuthor::bySource(QStringLiteral("rules")));

    // Without credentials, or for no snapshot, nothing is sent and the fixed rules write it.
    managed = false;
    const auto local = finishedSummaryJob(service.summarizeScreenText(QStringLiteral("Build failed on main"), std::nullopt, ScreenSummaryMode::summarize,
                                                            QStringLiteral("automatic"), QStringLiteral("automatic"), snapshot));
    // Still the one request from before: the local path did not call the backend. Its queue is
    // empty, so a call would have had nothing to take.
    EXPECT_EQ(analysed.size(), 1);
    EXPECT_TRUE(local.value().body.startsWith(QStringLiteral("# Terminal Summary\n\n_")));
    EXPECT_EQ(local.value().author(), TextAuthor::bySource(QStringLiteral("rules")));

    // The backend's analysis names no model: it was read from a web service.
    managed = true;
    DeepScreenAnalysisResponsePayload analysis;
    // Filling the concise summary alone is enough for the answer to count as a completed analysis.
    analysis.conciseSummary = QStringLiteral("The build failed on main.");
    analyses << Result<DeepScreenAnalysisResponsePayload, QString>(analysis);
    const auto byBackend = finishedSummaryJob(service.summarizeScreenText(QStringLiteral("Build failed on main"), std::nullopt, ScreenSummaryMode::analyze,
                                                                QStringLiteral("automatic"), QStringLiteral("automatic"), snapshot));
    ASSERT_TRUE(byBackend.ok());
    EXPECT_EQ(analysed.size(), 2);
    EXPECT_EQ(byBackend.value().author(), TextAuthor::bySource(QStringLiteral("web_service")));
}

TEST_F(ResearchSummaryServiceTest, ADeepAnalysisFollowsTheRequestedLayout)
{
    const CapturedTextSnapshot snapshot(QStringLiteral("x"), QStringLiteral("Mail"), std::nullopt, CapturedTextPath::selection,
                                        CapturedTextMethod::accessibilitySelection, false);
    DeepScreenAnalysisResponsePayload response;
    // Seven sentences, eight observations and five actions exceed what either layout shows, so the
    // limits become visible.
    response.conciseSummary = QStringLiteral("One. Two. Three. Four. Five. Six. Seven.");
    for (int i = 1; i <= 8; ++i)
        response.recognizedContent << QStringLiteral("Seen %1").arg(i);
    for (int i = 1; i <= 5; ++i)
        response.actionPoints.append({QStringLiteral("low"), QStringLiteral("Act %1").arg(i), QStringLiteral("reason")});
    // Concise bullets keep five sentences, five points and three actions. The priority "low" is
    // written in capitals.
    const ResearchSummaryDocument bullets =
        ResearchSummaryService::makeDeepScreenAnalysisDocument(response, ScreenSummaryMode::summarize, QStringLiteral("bullets"), QStringLiteral("concise"), snapshot);
    EXPECT_TRUE(bullets.body.startsWith(QStringLiteral("## CONCISE SUMMARY\n\nOne. Two. Three. Four. Five.\n\n## KEY POINTS\n\n- Seen 1\n")));
    EXPECT_TRUE(bullets.body.contains(QStringLiteral("- Seen 5\n\n## ACTION POINTS\n\n1. [LOW] Act 1 because reason\n")));
    EXPECT_TRUE(bullets.body.contains(QStringLiteral("3. [LOW] Act 3 because reason\n\n### 🛠️ Technical Capture Notes")));
    // The top-three layout cuts harder, to three points and two actions, even though the detailed
    // level was asked for. Its section headings differ as well.
    const ResearchSummaryDocument top =
        ResearchSummaryService::makeDeepScreenAnalysisDocument(response, ScreenSummaryMode::summarize, QStringLiteral("topThree"), QStringLiteral("detailed"), snapshot);
    EXPECT_TRUE(top.body.contains(QStringLiteral("## TOP 3 POINTS\n\n- Seen 1\n- Seen 2\n- Seen 3\n\n## ACTION ITEMS\n\n1. [LOW] Act 1 because reason\n2. [LOW] Act 2")));
    EXPECT_FALSE(top.body.contains(QStringLiteral("Act 3")));
}

TEST_F(ResearchSummaryServiceTest, AScreenSnippetIsTheModelsCleanedSentencesElseTheFixedRulesParagraph)
{
    // The first line of this text is what the fixed rules quote in the paragraph expected below.
    const QString screen = QStringLiteral("Release checklist for the desktop app\nRun the smoke test on staging");
    const QString fixedRules = QStringLiteral("The screen is focused on Release checklist for the desktop app.");
    // In the first row the fence, the heading mark and the bullets are removed and the lines run
    // together, so "Status" opens the first sentence. Two sentences are kept, with "Then we ship."
    // dropped, and the exclamation mark becomes a full stop. In the second the label is translated
    // and a missing full stop added, while the rest of the wording stays as the model wrote it.
    const struct {
        const char* name;
        std::optional<ResearchSummaryService::Reply> reply;
        const char* hint;
        QString expected;  // whole, or for the fixed rules its start
        bool whole;
    } cases[] = {
        {"headings and bullets", ResearchSummaryService::Reply(QStringLiteral("```\n## Status\n- The nightly build passed on main.\n"
                                                                              "- Smoke tests run next! Then we ship.\n```")),
         nullptr, QStringLiteral("Status The nightly build passed on main. Smoke tests run next."), true},
        {"german hint", ResearchSummaryService::Reply(QStringLiteral("Focused Content shows the release build of today")), "DE",
         QStringLiteral("Fokussierter Inhalt shows the release build of today."), true},
        {"only categories", ResearchSummaryService::Reply(QStringLiteral("Definition, purpose and content of a comprehensive document.")), nullptr,
         fixedRules, false},
        {"empty answer", ResearchSummaryService::Reply(QStringLiteral("  ")), nullptr, fixedRules, false},
        {"failed call", std::nullopt, nullptr, fixedRules, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves every row, so old requests and unused replies are cleared to keep the
        // count of one valid for each.
        asked.clear();
        replies.clear();
        // Queueing nothing is how the "failed call" row gets its failure: the chat recorder then
        // answers with "no reply".
        if (c.reply)
            replies << *c.reply;
        const auto written = finishedSummaryJob(service.summarizeScreenSnippet(
            screen, c.hint ? std::optional<QString>(QString::fromUtf8(c.hint)) : std::nullopt, ScreenSummaryMode::summarize, std::nullopt));
        ASSERT_TRUE(written.ok());
        // For the fixed rules just the opening is compared, so this test does not tie down the
        // remainder of their paragraph.
        if (c.whole)
            EXPECT_EQ(written.value(), c.expected);
        else
            EXPECT_TRUE(written.value().startsWith(c.expected)) << written.value().toStdString();
        // The rows that end in the fixed rules also make exactly one call: a poor answer is
        // replaced, not asked for again.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].model, QStringLiteral("openai/gpt-oss-120b"));
        EXPECT_EQ(asked[0].maxTokens, 420);
        EXPECT_EQ(asked[0].timeoutMs, 7500);
        EXPECT_TRUE(asked[0].system.contains(QStringLiteral("- Write 1 to 2 sentences.\n")));
        // This holds for the row with the German hint too; there the hint shows in the cleaned
        // result, not in this instruction.
        EXPECT_TRUE(asked[0].system.endsWith(QStringLiteral("Respond in English.")));
        // No snapshot is passed, so the context line uses its general names. The screen text goes
        // in unchanged, with its line break.
        EXPECT_EQ(asked[0].user, QStringLiteral("Task: ") + ScreenSummaryModes::sectionLead(ScreenSummaryMode::summarize)
                                     + QStringLiteral("\nCapture context: Current App \u00b7 Focused Content\n\nExtracted text:\n") + screen);
    }
}

TEST_F(ResearchSummaryServiceTest, ABlankScreenSnippetAsksNobodyAndAChangedAccountGetsNoParagraph)
{
    // A blank text is an error here, whereas the structured screen summary above still builds a
    // document from an empty one.
    const auto blank = finishedSummaryJob(service.summarizeScreenSnippet(QStringLiteral(" \n "), std::nullopt, ScreenSummaryMode::analyze, std::nullopt));
    ASSERT_FALSE(blank.ok());
    EXPECT_EQ(blank.error().description(), QStringLiteral("No research results to summarize"));
    EXPECT_TRUE(asked.isEmpty());

    // As with research summaries, the answer arrives after the account has changed. The job must
    // report a cancellation and must not fall back to the fixed rules.
    whileAnswering = [this] { scope.transition(QUuid::createUuid()); };
    replies << ResearchSummaryService::Reply(QStringLiteral("The nightly build passed."));
    const auto stale = finishedSummaryJob(service.summarizeScreenSnippet(QStringLiteral("Build log"), std::nullopt, ScreenSummaryMode::summarize, std::nullopt));
    ASSERT_FALSE(stale.ok());
    EXPECT_TRUE(stale.error().isCancellation());
}

AssistantSourceReference reportReference(int n, QString sourceRef, QString snippet = QStringLiteral("A finding"),
                                         AssistantKnowledgeSourceType type = AssistantKnowledgeSourceType::research)
{
    // The number goes into the title and nowhere else; the address, if there is one, has to come
    // from the reference or the snippet.
    return AssistantSourceReference{.sourceType = type, .title = QStringLiteral("Source %1").arg(n), .snippet = std::move(snippet), .sourceRef = std::move(sourceRef)};
}

TEST_F(ResearchSummaryServiceTest, AnAssistantReportByTheFixedRulesListsFiveSourcesAndCountsEveryResearchOne)
{
    // The first address sits in the source reference, the second in the snippet, and the third
    // entry has neither. The note and the entry with a blank title must not be counted, so these
    // five leave three usable ones.
    QList<AssistantSourceReference> references{
        reportReference(1, QStringLiteral("research:web:https://a.example/1")),
        reportReference(2, QStringLiteral("abc"), QStringLiteral("see https://b.example/x. for more")),
        reportReference(3, QStringLiteral("abc"), QString()),
        reportReference(0, QStringLiteral("note:1"), QStringLiteral("A note"), AssistantKnowledgeSourceType::note),
        AssistantSourceReference{.sourceType = AssistantKnowledgeSourceType::research, .title = QStringLiteral("  "), .snippet = QStringLiteral("blank"), .sourceRef = QString()},
    };
    // Five more make eight research sources in total, three above what the report lists.
    for (int i = 4; i <= 8; ++i)
        references << reportReference(i, QStringLiteral("research:web:https://a.example/%1").arg(i));
    // The assistant's answer is empty and the model is switched off, so the overview has to use
    // its standard sentence.
    const auto report = finishedSummaryJob(service.createAssistantReport(QStringLiteral(" tides "), QString(), references, false));
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(report.value().title, QStringLiteral("Report Draft: tides"));
    EXPECT_EQ(report.value().sourceCount, 8);
    const QString& body = report.value().body;
    // The third source has no snippet: its finding is the title alone, and the title also stands
    // in for it under "What Matters", which takes three entries.
    EXPECT_TRUE(body.startsWith(QStringLiteral("# tides\n\n## Executive Overview\nThis report draft is based on the cited research sources gathered "
                                               "in Assistant.\n\n## Key Findings\n- [1] Source 1: A finding\n- [2] Source 2: see https://b.example/x. for "
                                               "more\n- [3] Source 3\n- [4] Source 4: A finding\n- [5] Source 5: A finding\n\n## What Matters\n"
                                               "- A finding\n- see https://b.example/x. for more\n- Source 3\n\n## Risks / Caveats\n")))
        << body.toStdString();
    // The address found in the snippet ended with a full stop that belonged to the sentence; it is
    // dropped from the link, though the quoted snippet above keeps it. A source without an address
    // is listed by title.
    EXPECT_TRUE(body.endsWith(QStringLiteral("## Sources\n- [1] Source 1 \u2014 https://a.example/1\n- [2] Source 2 \u2014 https://b.example/x\n"
                                             "- [3] Source 3\n- [4] Source 4 \u2014 https://a.example/4\n- [5] Source 5 \u2014 https://a.example/5")))
        << body.toStdString();

    // A note is not a research source, so even with a long answer there is nothing to cite and no
    // report is made.
    const QList<AssistantSourceReference> none{reportReference(1, QStringLiteral("note:1"), QStringLiteral("x"), AssistantKnowledgeSourceType::note)};
    EXPECT_FALSE(finishedSummaryJob(service.createAssistantReport(QStringLiteral("tides"), QStringLiteral("A long answer"), none)).ok());
    EXPECT_FALSE(finishedSummaryJob(service.createAssistantReport(QStringLiteral(" "), QStringLiteral("x"), references)).ok());
    // The two refused calls did not switch the model off, so this shows that the input is checked
    // before the model is asked.
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ResearchSummaryServiceTest, AnAssistantReportAsksTheModelWithSixSourcesAndFallsBackOnAnEmptyAnswer)
{
    QList<AssistantSourceReference> references;
    // Each of the first three entries tests one thing: extra spaces inside the snippet, a
    // reference without an address, and a blank snippet. The seventh goes past the limit of six.
    for (int i = 1; i <= 7; ++i)
        references << reportReference(i, i == 2 ? QStringLiteral("abc") : QStringLiteral("research:web:https://a.example/%1").arg(i),
                                      i == 3 ? QStringLiteral("  ") : QStringLiteral(" A   finding "));
    replies << ResearchSummaryService::Reply(QStringLiteral("# Tides\n\n## Key Findings\n- **Risk:** high"));
    const auto written = finishedSummaryJob(service.createAssistantReport(QStringLiteral("tides"), QStringLiteral("They rise."), references));
    ASSERT_TRUE(written.ok());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].model, QStringLiteral("openai/gpt-oss-120b"));
    EXPECT_EQ(asked[0].maxTokens, 1500);
    EXPECT_EQ(asked[0].timeoutMs, 20000);
    EXPECT_TRUE(asked[0].system.endsWith(QStringLiteral("- Keep the tone polished but not corporate-fluffy.")));
    // The spaces in " A   finding " collapse to one. A missing address reads "Unavailable" and a
    // blank snippet gets its own phrase, so the model sees a stated gap and not an empty field.
    EXPECT_TRUE(asked[0].user.startsWith(QStringLiteral("Topic: tides\n\nCurrent assistant answer:\nThey rise.\n\nSource digest:\n[1] Source 1\n"
                                                        "Snippet: A finding\nURL: https://a.example/1\n\n[2] Source 2\nSnippet: A finding\nURL: "
                                                        "Unavailable\n\n[3] Source 3\nSnippet: No snippet available.\n")))
        << asked[0].user.toStdString();
    EXPECT_TRUE(asked[0].user.contains(QStringLiteral("[6] Source 6")));
    EXPECT_FALSE(asked[0].user.contains(QStringLiteral("[7]")));
    // The title is built from the topic as it was passed, in lower case; the model's own heading
    // "# Tides" stays in the body.
    EXPECT_EQ(written.value().title, QStringLiteral("Report Draft: tides"));
    // The expected text is run through the normaliser itself, so this checks that the report uses
    // it; the exact results of that helper are tested separately above.
    EXPECT_EQ(written.value().body, ResearchSummaryService::normalizedMarkdownForSummary(QStringLiteral("# Tides\n\n## Key Findings\n- **Risk:** high")));
    // The count includes the seventh source, although the model was shown six.
    EXPECT_EQ(written.value().sourceCount, 7);

    replies << ResearchSummaryService::Reply(QString());
    const auto empty = finishedSummaryJob(service.createAssistantReport(QStringLiteral("tides"), QStringLiteral("They rise."), references));
    ASSERT_TRUE(empty.ok());
    // Compares the whole document with the fixed-rule report for the same input, so a field filled
    // in differently on the fallback path would show up here.
    EXPECT_EQ(empty.value(), ResearchSummaryService::deterministicAssistantReport(QStringLiteral("tides"), QStringLiteral("They rise."), references));
}

}  // namespace
}  // namespace ploxen

