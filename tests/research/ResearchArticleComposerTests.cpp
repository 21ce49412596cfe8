/*
 * Checks how ResearchArticleComposer builds its prompts, sanitises and judges a model's article,
 * and what it falls back to when an article is rejected. The static helpers are called directly,
 * while the composing coroutines run on virtual time against ComposerHarness, which scripts the
 * model replies and the brief and records what was asked for. articleOfWords supplies text of a
 * known length, so a case can break one chosen rule and keep the rest.
 */
#include "research/ResearchArticleComposer.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;

namespace {

using ArticleReply = Result<ResearchArticleReply, QString>;

// An article of `words` words: a title, four paragraphs and the references heading given.
QString articleOfWords(int words, const QString& references = QStringLiteral("## References"), const QString& extra = {})
{
    QStringList body;
    for (int i = 0; i < words - 6; ++i)  // the title, the heading and the link are six more
        body << QStringLiteral("word");
    // The last block takes what the integer division leaves over: 150 words give 144 fillers in
    // blocks of 48, 48 and 48, while 119 words give 113 in blocks of 37, 37 and 39.
    const qsizetype third = body.size() / 3;
    return QStringLiteral("# Title\n\n") + body.mid(0, third).join(QLatin1Char(' ')) + QStringLiteral("\n\n")
           + body.mid(third, third).join(QLatin1Char(' ')) + QStringLiteral("\n\n") + extra + body.mid(2 * third).join(QLatin1Char(' '))
           + QStringLiteral("\n") + references + QStringLiteral("\n- https://a.example");
}

PaperResult articlePaper(int n, ResearchSource source = ResearchSource::web, const QString& snippet = QStringLiteral("snippet"))
{
    PaperResult result;
    result.title = QStringLiteral("Paper %1").arg(n);
    result.url = QUrl(QStringLiteral("https://p%1.example/").arg(n));
    result.snippet = snippet;
    result.source = source;
    return result;
}

// Scripts the composer's two operations. The callbacks keep a pointer to the harness, so it must
// outlive the composers it hands out and must not be moved meanwhile.
struct ComposerHarness {
    VirtualTime time;
    // Used up from the front. Once the list is empty a request fails with "no lane", so a harness
    // without replies acts as a model that can't be reached.
    QList<ArticleReply> replies;  // one per request, in order
    // While this is unset, a summary request fails as offline.
    std::optional<Result<ResearchSummaryDocument, ResearchError>> brief;
    QList<ResearchArticlePrompt> prompts;
    QStringList summarized;

    ResearchArticleComposer composer()
    {
        ResearchArticleComposer::Operations ops;
        ops.runPrompt = [this](ResearchArticlePrompt prompt) -> QCoro::Task<ArticleReply> {
            prompts << prompt;
            co_return replies.isEmpty() ? ArticleReply(failure(QStringLiteral("no lane"))) : replies.takeFirst();
        };
        ops.summarize = [this](QString topic, QList<PaperResult>) -> ResearchTask<ResearchSummaryDocument> {
            summarized << topic;
            co_return brief.value_or(Result<ResearchSummaryDocument, ResearchError>(failure(ResearchError::other(QStringLiteral("offline")))));
        };
        return ResearchArticleComposer(std::move(ops));
    }
};

TEST(ResearchArticleComposer, TheGroundedPromptNotesTheFirstSixSources)
{
    QList<PaperResult> sources;
    // Source 2 alone is from GitHub and source 3 alone has a blank snippet. The others share a
    // padded snippet, which must come out trimmed.
    for (int i = 1; i <= 8; ++i)
        sources << articlePaper(i, i == 2 ? ResearchSource::github : ResearchSource::web, i == 3 ? QStringLiteral("  ") : QStringLiteral(" text "));
    const ResearchArticlePrompt prompt = ResearchArticleComposer::groundedPrompt(QStringLiteral("fusion"), sources);
    EXPECT_TRUE(prompt.userPrompt.startsWith(QStringLiteral("Write a short but substantive research article about:\nfusion\n\nUse the provided")));
    EXPECT_TRUE(prompt.userPrompt.contains(QStringLiteral("[6] Paper 6\nSource: Web\nURL: https://p6.example/\nSnippet: text")));
    EXPECT_FALSE(prompt.userPrompt.contains(QStringLiteral("[7]")));
    EXPECT_TRUE(prompt.userPrompt.contains(QStringLiteral("[2] Paper 2\nSource: Github\n")));
    // The expected text runs on to [4], which also pins the single blank line between two notes.
    EXPECT_TRUE(prompt.userPrompt.contains(QStringLiteral("[3] Paper 3\nSource: Web\nURL: https://p3.example/\nSnippet: No snippet available.\n\n[4]")));
    EXPECT_EQ(prompt.temperature, 0.3);
    EXPECT_EQ(ResearchArticleComposer::topicOnlyPrompt(QStringLiteral("fusion")).temperature, 0.35);
}

TEST(ResearchArticleComposer, TheQualityGateWantsLengthHeadingsReferencesAndParagraphs)
{
    // The rejected rows each change one thing about the accepted first row. The Key Findings
    // heading adds words to an article that is already long enough, so its rejection can't come
    // from the length.
    const std::vector<std::pair<QString, bool>> cases{
        {articleOfWords(150), true},
        {articleOfWords(119), false},
        {articleOfWords(150, QStringLiteral("### References")), false},
        {articleOfWords(150, QStringLiteral("## QUELLEN")), true},
        {articleOfWords(150, QStringLiteral("## Further reading")), true},
        {articleOfWords(150, QStringLiteral("## References"), QStringLiteral("## Key Findings\n")), false},
        {QStringLiteral("Sources: ") + articleOfWords(150), false},
        {articleOfWords(150).replace(QStringLiteral("\n\n"), QStringLiteral("\n")), false},
    };
    for (const auto& [text, passes] : cases)
        EXPECT_EQ(ResearchArticleComposer::hasMinimumArticleQuality(text), passes) << text.left(60).toStdString();
}

TEST(ResearchArticleComposer, SanitisingDropsReasoningAndClosesTheGaps)
{
    // Removing the think block, which spans two lines, and the "Reasoning:" line leaves a run of
    // newlines before "## Part", which shrinks to one blank line. The "STEP 1:" line goes as well,
    // with the newline before it.
    EXPECT_EQ(ResearchArticleComposer::sanitizeArticle(
                  QStringLiteral("<think>plan\nmore</think>\n# Title\nReasoning: because\n\n\n\n## Part\nText\nSTEP 1: do")),
              QStringLiteral("# Title\n\n## Part\nText"));
    EXPECT_EQ(ResearchArticleComposer::sanitizeArticle(QStringLiteral("Sources:\n- a")), QString());
}

TEST(ResearchArticleComposer, ARejectedGroundedArticleAsksFromTheTopicAloneThenFallsBackToTheBrief)
{
    ComposerHarness accepted;
    // The Key Findings heading makes the gate refuse the first reply. The second passes once its
    // think block is stripped, so the result equals the plain 150-word article.
    accepted.replies = {ArticleReply(ResearchArticleReply{articleOfWords(150, QStringLiteral("## References"), QStringLiteral("## Key Findings\n")), QStringLiteral("groq"), QStringLiteral("m")}),
                        ArticleReply(ResearchArticleReply{QStringLiteral("<think>x</think>") + articleOfWords(150), QStringLiteral("groq"), QStringLiteral("m")})};
    std::optional<LongFormResearchOutput> output =
        finishOn(accepted.time, accepted.composer().composeArticleOrBrief(QStringLiteral(" fusion "), {articlePaper(1)}));
    ASSERT_TRUE(output);
    EXPECT_EQ(*output, LongFormResearchOutput::article(articleOfWords(150)));
    ASSERT_EQ(accepted.prompts.size(), 2);
    EXPECT_TRUE(accepted.prompts[0].userPrompt.contains(QStringLiteral("Source notes:")));
    EXPECT_EQ(accepted.prompts[1], ResearchArticleComposer::topicOnlyPrompt(QStringLiteral("fusion")));

    const ResearchSummaryDocument document{QStringLiteral("Research Brief"), QStringLiteral("body"), 1, std::nullopt, std::nullopt};
    ComposerHarness failing;
    failing.brief = Result<ResearchSummaryDocument, ResearchError>(document);
    // No replies are scripted, so the grounded and the topic-only request both fail before the
    // brief is asked for.
    output = finishOn(failing.time, failing.composer().composeArticleOrBrief(QStringLiteral(" fusion "), {articlePaper(1)}));
    EXPECT_EQ(failing.prompts.size(), 2);
    ASSERT_TRUE(output);
    EXPECT_EQ(*output, LongFormResearchOutput::structuredBrief(document));
    // The prompts carry the trimmed topic, but the summary gets it exactly as the caller passed
    // it.
    EXPECT_EQ(failing.summarized, QStringList{QStringLiteral(" fusion ")});

    ComposerHarness sourceless;
    // With no sources there is nothing to summarise, so the brief isn't even attempted.
    EXPECT_EQ(finishOn(sourceless.time, sourceless.composer().composeArticleOrBrief(QStringLiteral("fusion"), {})), std::nullopt);
    EXPECT_TRUE(sourceless.summarized.isEmpty());
}

TEST(ResearchArticleComposer, ABlankTopicAsksNothingButItsSourcesStillGiveABrief)
{
    ComposerHarness harness;
    harness.brief = Result<ResearchSummaryDocument, ResearchError>(ResearchSummaryDocument{QStringLiteral("B"), QStringLiteral("b"), 1, {}, {}});
    EXPECT_EQ(finishOn(harness.time, harness.composer().composeArticle(QStringLiteral("   "), {articlePaper(1)})), std::nullopt);
    const std::optional<LongFormResearchOutput> output = finishOn(harness.time, harness.composer().composeArticleOrBrief(QStringLiteral("   "), {articlePaper(1)}));
    EXPECT_TRUE(harness.prompts.isEmpty());
    ASSERT_TRUE(output);
    EXPECT_EQ(output->kind(), LongFormResearchOutput::Kind::structuredBrief);
    // Two calls were made but one summary was asked for: composeArticle alone never reaches for
    // the brief.
    EXPECT_EQ(harness.summarized, QStringList{QStringLiteral("   ")});
}

}  // namespace
