// A pasted text to summarise: the request and its target, the model's summary within its limit,
// and the extractive fallback.

#include "assistant/AssistantInlineSummaries.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace S = AssistantInlineSummaries;

// Produces "w0 w1 w2" and so on: exactly n different words without punctuation, so the whole run
// reads as one sentence and word limits can be hit exactly.
QString wordsOf(int n)
{
    QStringList words;
    for (int i = 0; i < n; ++i)
        words << QStringLiteral("w%1").arg(i);
    return words.join(QLatin1Char(' '));
}

// Without a number in the request the target is 3 sentences. Seventeen words after the colon are
// one too few and give no request. A line break serves as delimiter just as a colon does, and the
// German wording is recognised too.
TEST(InlineSummaryRequest, TheTextAfterTheFirstDelimiterWithAtLeast18Words)
{
    EXPECT_EQ(S::parsedRequest(QStringLiteral("Summarize this: ") + wordsOf(20))->sentenceTarget, 3);
    EXPECT_EQ(S::parsedRequest(QStringLiteral("summarize this in 2 sentences: ") + wordsOf(20))->sentenceTarget, 2);
    EXPECT_EQ(S::parsedRequest(QStringLiteral("Summarize this: ") + wordsOf(17)), std::nullopt);
    EXPECT_EQ(S::parsedRequest(QStringLiteral("Fasse zusammen\n") + wordsOf(18))->text, wordsOf(18));
    EXPECT_EQ(S::parsedRequest(QStringLiteral("summarize this please")), std::nullopt);
}

TEST(InlineSummaryFallback, TheBestSentencesInTextOrder)
{
    const QString text = QStringLiteral("Okay so we start. Erosion shapes the slope over many years because water flows downhill. It rains.");
    // Asked for one sentence, the fallback passes over the opening and the very short last one,
    // and returns its choice without the full stop.
    EXPECT_EQ(S::extractiveSentences(text, 1), QStringList{QStringLiteral("Erosion shapes the slope over many years because water flows downhill")});
    // Every full stop ends a sentence, even inside a number, so "3.14" is split. A limit above the
    // number of sentences returns them all.
    EXPECT_EQ(S::extractiveSentences(QStringLiteral("Pi is 3.14 roughly"), 4), (QStringList{QStringLiteral("Pi is 3"), QStringLiteral("14 roughly")}));
}

TEST(InlineSummaryModel, AnOverlongOrFailedAnswerFallsBackToTheTextsOwnSentences)
{
    test::VirtualTime time;
    const QString source = wordsOf(40) + QStringLiteral(". Erosion shapes the slope because water flows. It rains.");
    struct ModelCase {
        Result<QString, QString> answer;
        bool usesModel;
    };
    // For a target of 2 sentences, 46 words are still accepted and 47 are not. A failure and a
    // blank answer also lead to the fallback.
    const ModelCase cases[] = {{QString(wordsOf(46)), true}, {QString(wordsOf(47)), false}, {failure(QStringLiteral("no model")), false},
                               {QString(QStringLiteral("  ")), false}};
    for (const ModelCase& c : cases) {
        // A coroutine lambda keeps its captures in the closure, not in the coroutine frame, so the
        // model has to outlive the task; it stays in this scope until finishOn returns.
        AssistantMemoryStore::LocalModel model = [answer = c.answer](LocalLLMPolishRequest request) -> QCoro::Task<Result<QString, QString>> {
            EXPECT_EQ(request.task, LLMTaskType::summarize);
            co_return answer;
        };
        const QString summary = test::finishOn(time, S::summarize(model, source, 2));
        if (c.usesModel)
            EXPECT_EQ(summary, c.answer.value());
        else
            EXPECT_TRUE(summary.endsWith(QStringLiteral("Erosion shapes the slope because water flows."))) << summary.toStdString();
    }
    // With no model and a text of nothing but dots, no sentence is left to extract, and a fixed
    // request for more text is returned.
    EXPECT_EQ(test::finishOn(time, S::summarize({}, QStringLiteral(" ... "), 3)), QStringLiteral("I need a bit more clear source text to summarize."));
}

}  // namespace
}  // namespace ploxen
