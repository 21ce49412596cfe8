#include "commands/GeneralAssistantRequestJob.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct JobCase {
    GeneralAssistantRequestKind kind;
    QString rawPrompt;
    TextCommandKind command;
    LLMTaskType localTask;
    double temperature;
    int maxTokens;
    int continuations;
    QString opening;
};

TEST(GeneralAssistantRequestJob, EachKindPicksItsCommandSamplingAndInstructions)
{
    const QDate today(2026, 3, 7);
    const JobCase cases[] = {
        {GeneralAssistantRequestKind::rewrite, QStringLiteral("Rewrite this Email draft"), TextCommandKind::emailDraft, LLMTaskType::rewrite,
         0.28, 2200, 1, QStringLiteral("You are Ploxen, a fast voice-first writing assistant.\nCurrent date: March 7, 2026.\nRewrite")},
        {GeneralAssistantRequestKind::rewrite, QStringLiteral("rewrite this paragraph"), TextCommandKind::contentDraft, LLMTaskType::rewrite,
         0.28, 2200, 1, QStringLiteral("You are Ploxen, a fast voice-first writing assistant.")},
        {GeneralAssistantRequestKind::answer, QStringLiteral("explain how tides work"), TextCommandKind::article, LLMTaskType::complex, 0.32,
         2600, 2, QStringLiteral("You are Ploxen, a practical assistant for quick voice-first answers.\nCurrent date: March 7, 2026.\n")},
        {GeneralAssistantRequestKind::generate, QStringLiteral("brainstorm title ideas"), TextCommandKind::contentDraft, LLMTaskType::complex,
         0.55, 2400, 1, QStringLiteral("You are Ploxen, a fast creative drafting assistant.")},
    };
    for (const JobCase& c : cases) {
        const GeneralAssistantRequestIntent intent{c.kind, QStringLiteral("Prompt As Said")};
        const TextCommandRunner::PromptJob job = GeneralAssistantRequestJob::job(intent, c.rawPrompt, today);
        EXPECT_EQ(job.kind, c.command) << c.rawPrompt.toStdString();
        EXPECT_EQ(job.localTask, c.localTask);
        EXPECT_DOUBLE_EQ(job.temperature, c.temperature);
        EXPECT_EQ(job.maxTokens, c.maxTokens);
        EXPECT_EQ(job.continueOnLengthStops, c.continuations);
        EXPECT_TRUE(job.systemPrompt.startsWith(c.opening)) << job.systemPrompt.toStdString();
        EXPECT_FALSE(job.systemPrompt.endsWith(QLatin1Char('\n')));
        EXPECT_EQ(job.userPrompt, QStringLiteral("Prompt As Said"));
        EXPECT_EQ(job.localInputText, QStringLiteral("Prompt As Said"));
        EXPECT_EQ(job.executionPolicy, TextCommandKinds::executionPolicy(c.command));
        EXPECT_FALSE(job.allowWarmLocalFirst);
    }
}

}  // namespace
