/*
 * Checks how a model's JSON answer becomes a voice control plan and what the model is asked to
 * begin with. Parsing rules are mostly tested straight through planFromJSON, while classify runs
 * against a scripted runner that returns a fixed answer or a failure and keeps the requests it
 * gets. classifyWith builds its own runner and virtual clock on every call, so those calls share
 * no state. The last test holds on to its runner instead, because it has to read the requests
 * back.
 */
#include "commands/TuskelIntentRouter.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;
namespace Classifier = ploxen::TuskelIntentRouter;

namespace {

// A runner whose model answers as scripted, and that remembers what it was asked.
class ScriptedClassifierRunner final : public TextCommandRunner {
public:
    std::optional<QString> answer;
    std::vector<TextCommandRequest> requests;

    QCoro::Task<TextCommandOutcome> execute(TextCommandRequest request, CancellationToken) override
    {
        // Recorded before the answer is looked at, so a request that ends in failure is still
        // counted.
        requests.push_back(request);
        if (!answer)
            co_return TextCommandOutcome(failure(noLaneSucceeded()));
        co_return TextCommandOutcome(TextCommandResult{*answer, QStringLiteral("local"), {}, DeliveryTarget::assistantChat, {}, false});
    }
};

std::optional<AgentVoiceControlPlan> classifyWith(const std::optional<QString>& answer, const QString& utterance = QStringLiteral("open it"))
{
    test::VirtualTime time;
    ScriptedClassifierRunner runner;
    runner.answer = answer;
    return test::finishOn(time, Classifier::classify(runner, utterance, true, QStringLiteral("Files")));
}

TEST(TuskelIntentRouter, AnswersBecomePlansOnlyForAllowedOperations)
{
    // The JSON object is picked out of the chatter around it. With no other field given, target
    // fills both the goal and the search query.
    const auto plan = classifyWith(QStringLiteral("Sure! {\"operation\":\"open_url\",\"target\":\"news\"} Hope that helps."));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->operation, QStringLiteral("open_url"));
    EXPECT_EQ(plan->userGoal, QStringLiteral("news"));
    EXPECT_EQ(plan->fileSearchQuery, QStringLiteral("news"));
    EXPECT_TRUE(plan->apps.isEmpty());
    EXPECT_EQ(plan->intent, QStringLiteral("manageFiles"));

    // The operation is matched after trimming and lowercasing, so " Open_File " counts as
    // open_file. The target is lowercased in apps but keeps its case in the search query.
    const auto open = Classifier::planFromJSON(QStringLiteral(R"({"operation":" Open_File ","target":"Report.PDF"})"));
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->shouldOpenTopLocalFileMatch);
    EXPECT_EQ(open->apps, QStringList{QStringLiteral("report.pdf")});
    EXPECT_EQ(open->fileSearchQuery, QStringLiteral("Report.PDF"));

    // Four ways to end without a plan: the explicit "none", an operation that is not accepted, no
    // operation field, and text with no JSON in it.
    EXPECT_FALSE(Classifier::planFromJSON(QStringLiteral(R"({"operation":"none"})")));
    EXPECT_FALSE(Classifier::planFromJSON(QStringLiteral(R"({"operation":"format_disk"})")));
    EXPECT_FALSE(Classifier::planFromJSON(QStringLiteral(R"({"target":"x"})")));
    EXPECT_FALSE(Classifier::planFromJSON(QStringLiteral("no json here")));
    // An instruction takes precedence over the target as the user's goal.
    EXPECT_EQ(Classifier::planFromJSON(QStringLiteral(R"({"operation":"edit_file","instruction":"make it shorter","target":"notes.txt"})"))
                  ->userGoal,
              QStringLiteral("make it shorter"));
    EXPECT_FALSE(classifyWith(std::nullopt)) << "an unreachable model gives no plan";
}

TEST(TuskelIntentRouter, APlanKeepsWhatTheRequestNamedAndAsksBeforeChangingFiles)
{
    const auto move = Classifier::planFromJSON(
        QStringLiteral(R"({"operation":"move_files","source":"~/Downloads/a.pdf","destination":"~/Documents","fileType":"pdf"})"));
    ASSERT_TRUE(move);
    // Order matters here: the source comes first, then the destination.
    EXPECT_EQ(move->paths, (QStringList{QStringLiteral("~/Downloads/a.pdf"), QStringLiteral("~/Documents")}));
    EXPECT_EQ(move->fileTypes, QStringList{QStringLiteral("pdf")});
    EXPECT_TRUE(move->safetyChecks.contains(Classifier::kConfirmBeforeActing));
    const auto url = Classifier::planFromJSON(QStringLiteral(R"({"operation":"open_url","url":"https://example.com"})"));
    EXPECT_EQ(url->entities, QStringList{QStringLiteral("https://example.com")});
    EXPECT_TRUE(Classifier::planFromJSON(QStringLiteral(R"({"operation":"find_files","target":"tax"})"))->safetyChecks.isEmpty());
}

TEST(TuskelIntentRouter, PromptsAndTheRequestToTheRunner)
{
    EXPECT_EQ(Classifier::userPrompt(QStringLiteral("rename it"), false, QString()),
              QStringLiteral("Request: rename it\nA file the user copied in the file manager is selected for this request: no"));
    // Pins the exact length of the prompt, so an edit that adds or removes characters must update
    // this number too.
    EXPECT_EQ(Classifier::systemPrompt().size(), 1190);
    test::VirtualTime time;
    ScriptedClassifierRunner runner;
    EXPECT_FALSE(test::finishOn(time, Classifier::classify(runner, QStringLiteral("  "), false, std::nullopt)));
    EXPECT_TRUE(runner.requests.empty()) << "a blank request never reaches the model";
    test::finishOn(time, Classifier::classify(runner, QStringLiteral(" open the report "), true, QStringLiteral("Files")));
    // Still one request after two calls on the same runner, since the blank one added none.
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(runner.requests[0].localInputText, QStringLiteral("open the report"));
    EXPECT_EQ(runner.requests[0].maxTokens, 256);
    EXPECT_TRUE(runner.requests[0].jsonMode);
    EXPECT_EQ(runner.requests[0].localTask, LLMTaskType::jsonExtract);
}

}  // namespace
