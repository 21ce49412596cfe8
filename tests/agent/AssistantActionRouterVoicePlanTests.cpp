#include "agent/AssistantActionRouter.h"

#include "support/EverydayFileRequests.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <vector>

namespace ploxen {
namespace {

AssistantActionRouter::VoicePlanContext voicePlanChat(QStringList userMessagesNewestFirst, bool undoable = false)
{
    AssistantActionRouter::VoicePlanContext context;
    context.recentUserMessages = [userMessagesNewestFirst] { return userMessagesNewestFirst; };
    context.hasUndoableTask = [undoable] { return undoable; };
    return context;
}

TEST(AssistantActionRouterVoicePlan, FollowUpSearchesForTheLastFileTheUserSearchedFor)
{
    const auto chat = voicePlanChat({"open it", "thanks", "find tax report pdf files"});
    const std::optional<AgentVoiceControlPlan> open = AssistantActionRouter::resolvedVoicePlan(QStringLiteral("Hey, open it"), chat);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->operation, QStringLiteral("find_open"));
    EXPECT_EQ(open->fileSearchQuery, QStringLiteral("Find tax report pdf in ~/"));
    EXPECT_TRUE(open->shouldOpenTopLocalFileMatch);
    EXPECT_EQ(open->nameHints, (QStringList{"tax", "report"}));
    EXPECT_EQ(open->fileTypes, QStringList{"pdf"});
    EXPECT_EQ(open->constraints, QStringList{"read only"});

    const std::optional<AgentVoiceControlPlan> find = AssistantActionRouter::resolvedVoicePlan(QStringLiteral("find it"), chat);
    ASSERT_TRUE(find);
    EXPECT_EQ(find->operation, QStringLiteral("find"));
    EXPECT_FALSE(find->shouldOpenTopLocalFileMatch);
    EXPECT_EQ(AssistantActionRouter::resolvedVoicePlan(QStringLiteral("Öffne die Datei"), chat)->operation, QStringLiteral("find_open"));

    // Too long to be a follow-up, a request with its own search, or nothing searched before.
    EXPECT_FALSE(AssistantActionRouter::resolvedVoicePlan(QStringLiteral("can you please go and open it for me now"), chat));
    EXPECT_EQ(AssistantActionRouter::resolvedVoicePlan(QStringLiteral("open the invoice pdf"), chat)->fileSearchQuery,
              QStringLiteral("Find invoice pdf in ~/"));
    EXPECT_FALSE(AssistantActionRouter::resolvedVoicePlan(QStringLiteral("open it"), voicePlanChat({"open it", "hello there"})));
}

TEST(AssistantActionRouterVoicePlan, NativePlanOnlyForWhatANativeToolCarriesOut)
{
    struct VoicePlanNativeCase {
        const char* request;
        bool undoable;
        const char* operation;  // empty: no native plan
    };
    const std::vector<VoicePlanNativeCase> cases{
        {"open the invoice pdf", false, "find_open"},
        {"find invoice pdf files on my desktop", false, "find"},
        {"open Safari", false, "open"},
        {"Rename this file to Q3 report.", false, "rename"},
        {"undo that", true, "undo_last_action"},
        {"undo that", false, ""},
        // Refused by the command flow rather than searched for.
        {"Please delete the old screenshots", false, ""},
        // Read by the agent's own tools, or no native operation at all.
        {"what is on my clipboard", false, ""},
        {"move it", false, ""},
        {"Search the web for latest OpenAI API pricing.", false, ""},
        {"please help me", false, ""},
    };
    for (const VoicePlanNativeCase& c : cases) {
        const std::optional<AgentVoiceControlPlan> plan =
            AssistantActionRouter::nativeVoicePlan(QString::fromUtf8(c.request), voicePlanChat({}, c.undoable));
        if (!*c.operation) {
            EXPECT_FALSE(plan) << c.request;
            continue;
        }
        ASSERT_TRUE(plan) << c.request;
        EXPECT_EQ(plan->operation, QString::fromUtf8(c.operation)) << c.request;
    }
}

// The rule planner's native plan wins; only without one is the language model asked, with what
// the user had selected and where.
TEST(AssistantActionRouterVoicePlan, TheUnderstoodPlanAsksTheModelOnlyWithoutANativePlan)
{
    QStringList asked;
    AgentVoiceControlPlan classified;
    classified.operation = QStringLiteral("open_url");
    const AssistantActionRouter::VoicePlanClassifier classify = [&](QString text, bool hasSelection, std::optional<QString> frontApp)
        -> QCoro::Task<std::optional<AgentVoiceControlPlan>> {
        asked << QStringLiteral("%1|%2|%3").arg(text, hasSelection ? QStringLiteral("selection") : QStringLiteral("none"),
                                                frontApp.value_or(QStringLiteral("-")));
        co_return classified;
    };
    const auto understood = [&](const char* request, AssistantActionRouter::VoicePlanClassifier classifier) {
        std::optional<std::optional<AgentVoiceControlPlan>> out;
        auto task = test::storeResult(AssistantActionRouter::nativeVoicePlanUnderstood(QString::fromUtf8(request), true, QStringLiteral("Firefox"),
                                                                                       voicePlanChat({}), std::move(classifier)),
                                      &out);
        EXPECT_TRUE(out) << request;
        return out.value_or(std::nullopt);
    };
    EXPECT_EQ(understood("open the invoice pdf", classify)->operation, QStringLiteral("find_open"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(understood("please help me", classify)->operation, QStringLiteral("open_url"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("please help me|selection|Firefox")});
    EXPECT_FALSE(understood("please help me", {}));
}

// A plan that finds a file, the rules' or the model's, ends a request only when finding is all it
// asks: asked where a file is, whether there is one, for the file itself or to open it, the search
// is the answer; a question it leaves unanswered goes on to the agent, which reads the files, even
// where no word of it says it is about what a file says ("which garage is the car booked at").
TEST(AssistantActionRouterVoicePlan, APlanThatFindsAFileEndsOnlyARequestToFindIt)
{
    const QStringList finds{
        "where did I put the car service file",
        "get me my garden plan",
        "I need the lease pdf",
        "is there a file about the ferry",
        "do I have the boiler manual somewhere",
        "which pdfs do I have in downloads",
        "the invoice from March",
        "dig out the welcome letter",
        "open the car service file",
        "look for my packing list",
        "tell me where my tax pdf is",
    };
    const QStringList questions{
        "which garage is the car booked at",
        "when should the tulips go in",
        "how many bulbs did we order for the spring beds",
        "what time does the ferry leave on Saturday",
        "find the car service file and which garage is it at",
        "open the car service file, when is it booked",
        "dig out the welcome letter then what is the gate code",
    };
    for (const char* operation : {"find_files", "find", "find_open"}) {
        AgentVoiceControlPlan found;
        found.intent = QStringLiteral("manageFiles");
        found.operation = QString::fromLatin1(operation);
        const AssistantActionRouter::VoicePlanClassifier classify = [found](QString, bool, std::optional<QString>)
            -> QCoro::Task<std::optional<AgentVoiceControlPlan>> { co_return found; };
        const auto understood = [&](const QString& request) {
            std::optional<std::optional<AgentVoiceControlPlan>> out;
            auto task = test::storeResult(
                AssistantActionRouter::nativeVoicePlanUnderstood(request, false, std::nullopt, voicePlanChat({}), classify), &out);
            EXPECT_TRUE(out) << request.toStdString();
            return out.value_or(std::nullopt);
        };
        QStringList wrong;
        for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(EverydayFileRequests::commandPaddings(), finds)) {
            const std::optional<AgentVoiceControlPlan> plan = understood(wording.text);
            if (!plan)
                wrong << QStringLiteral("no search for: ") + wording.told();
        }
        for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(EverydayFileRequests::questionPaddings(), questions)) {
            if (const std::optional<AgentVoiceControlPlan> plan = understood(wording.text))
                wrong << QStringLiteral("ended at %1: ").arg(plan->operation.value_or(QString())) + wording.told();
            // The file the model found is kept for the agent, which reads it to answer.
            std::optional<AgentVoicePlanUnderstood> reading;
            auto task = test::storeResult(
                AssistantActionRouter::voicePlanUnderstood(wording.text, false, std::nullopt, voicePlanChat({}), classify), &reading);
            if (!reading || reading->native || reading->fileToRead != found)
                wrong << QStringLiteral("the model's file not kept for the agent: ") + wording.told();
        }
        EXPECT_TRUE(wrong.isEmpty()) << operation << ": " << wrong.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
    }
    // The rules' own search plan is the answer to a search, and no answer to a question about the file.
    EXPECT_EQ(AssistantActionRouter::nativeVoicePlan(QStringLiteral("find my garden plan"), voicePlanChat({}))->operation, QStringLiteral("find"));
    EXPECT_FALSE(AssistantActionRouter::nativeVoicePlan(QStringLiteral("find my garden plan and tell me when to plant the tulips"), voicePlanChat({})));
}

TEST(AssistantActionRouterVoicePlan, ReadsTheTargetBackOutOfASearchQuery)
{
    EXPECT_EQ(AssistantActionRouter::fileSearchHint(QStringLiteral("  Find tax report in ~/ ")), QStringLiteral("tax report"));
    EXPECT_EQ(AssistantActionRouter::fileSearchHint(QStringLiteral("find \"plan.md\".")), QStringLiteral("plan.md"));
    EXPECT_FALSE(AssistantActionRouter::fileSearchHint(QStringLiteral("Find  in ~/")));
    EXPECT_EQ(AssistantActionRouter::normalizedActionInput(QStringLiteral("Hey, okay, please note: milk")), QStringLiteral("note: milk"));
    EXPECT_EQ(AssistantActionRouter::normalizedActionInput(QStringLiteral("  okay ")), QString());
}

}  // namespace
}  // namespace ploxen
