// A text answer of the runtime as an agent result: step order, names, argument and result text,
// failure flags from every place the runtime may put them, and frames that decode on their own.

#include "agent/AgentResultAssembly.h"
#include "agent/AssistantPayloadCoding.h"

#include "support/AgentStepSummary.h"
#include "support/AssistantPayloadSamples.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace ploxen {
namespace agentResultAssemblyTest {

// Text that does not parse, or is not an object, silently gives an empty object. A typing error in
// a case below would therefore look like the "noText" answer and yield a lone final step.
QJsonObject objectOf(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// One answer of the runtime and the steps it must give. The steps are written as summaries, where
// a field that is not set is left out: a call without any arguments has no "args=", while a null
// input reads "args=null".
struct AssemblyCase {
    const char* name;
    const char* answer;
    QStringList steps;
};

// Results are regrouped under their calls by id, whatever order they came in. In the long case the
// result for "b" arrives before both for "a", yet the steps run call a, r1, r2, call b, its
// result; then "orphan" and the result without an id, and last the final answer. A result without
// a name takes its id, so it reads "name=a" and not "read_file".
TEST(AgentResultAssembly, ATextAnswerBecomesItsOrderedSteps)
{
    // For a failure flag the nearest explicit statement wins. An errorText sets it and replaces
    // the output as content. An isError of false holds even though the output has an "error" text,
    // and a blank error text does not count. An intent check that has decided goes before the
    // output's isError: "accepted" clears it and "Blocked " sets it despite case and space, but
    // "pending" decides nothing, so isError true stands.
    const AssemblyCase cases[] = {
        {"dataObjectIsRead", R"({"text":"outer","data":{"text":"inner"}})", {"finalAnswer text=inner"}},
        {"dataStringIsIgnored", R"({"text":"outer","data":"inner"})", {"finalAnswer text=outer"}},
        {"noText", R"({})", {"finalAnswer text="}},
        {"callsEachFollowedByTheirResultsThenUnmatched",
         R"({"text":"t","toolCalls":[{"toolCallId":"a","toolName":"read_file","input":{"z":1,"a":2}},
                                      {"toolCallId":"b","name":"list_directory","args":"raw"}],
             "toolResults":[{"toolCallId":"x","toolName":"orphan","output":"o"},
                            {"toolCallId":"b","output":{"entries":[]}},
                            {"output":"no id"},
                            {"toolCallId":"a","result":"r1"},
                            {"toolCallId":"a","content":"r2"}]})",
         {R"(toolCall name=read_file args={"a":2,"z":1})", "toolResult name=a content=r1 error=false",
          "toolResult name=a content=r2 error=false", "toolCall name=list_directory args=raw",
          R"(toolResult name=b content={"entries":[]} error=false)", "toolResult name=orphan content=o error=false",
          "toolResult content=no id error=false", "finalAnswer text=t"}},
        {"nameless call is unknown, number name falls to tool, the id is the last resort",
         R"({"toolCalls":[{"input":null},{"name":7,"tool":" find_files ","arguments":3},{"toolCallId":"c-1"}]})",
         {"toolCall name=unknown args=null", "toolCall name=find_files args=3", "toolCall name=c-1", "finalAnswer text="}},
        {"errorTextWinsAndOutputErrorFlags",
         R"({"toolResults":[{"toolName":"t","errorText":"boom","output":{"error":"bad"}},
                            {"toolName":"t","output":{"error":"  "}},
                            {"toolName":"t","isError":false,"output":{"error":"bad"}}]})",
         {R"(toolResult name=t content=boom error=true)", R"(toolResult name=t content={"error":"  "} error=false)",
          R"(toolResult name=t content={"error":"bad"} error=false)", "finalAnswer text="}},
        {"intentChecks",
         R"({"toolResults":[{"toolName":"a","intentCheck":{"passed":false}},
                            {"toolName":"b","metadata":{"intentCheck":{"status":"Blocked "}},"output":"x"},
                            {"toolName":"c","intentCheck":{"status":"accepted"},"output":{"isError":true}},
                            {"toolName":"d","intentCheck":{"status":"pending"},"output":{"isError":true}},
                            {"toolName":"e","output":{"output":{"intentCheck":{"ok":false}}}}]})",
         {R"(toolResult name=a content={"passed":false} error=true)", "toolResult name=b content=x error=true",
          R"(toolResult name=c content={"isError":true} error=false)", R"(toolResult name=d content={"isError":true} error=true)",
          R"(toolResult name=e content={"output":{"intentCheck":{"ok":false}}} error=true)", "finalAnswer text="}},
        {"answerIntentCheckFailed", R"({"text":"done","intentCheck":{"ok":false,"reason":"wrong file"}})",
         {R"(toolResult name=intentCheck content={"ok":false,"reason":"wrong file"} error=true)", "finalAnswer text=done"}},
        {"answerIntentCheckPassed", R"({"text":"done","structuredContent":{"intentCheck":{"success":true}}})",
         {"finalAnswer text=done"}},
    };
    for (const AssemblyCase& c : cases) {
        const AgentResult result = AgentResultAssembly::agentResult(objectOf(c.answer), Clock::system());
        // The whole list is compared, so a surplus step fails too. That matters for the answer's
        // own intent check: a failed one adds a result step named intentCheck before the final
        // answer, a passed one adds nothing.
        EXPECT_EQ(test::stepSummaries(result.steps), c.steps) << c.name;
    }
}

TEST(AgentResultAssembly, FramesDecodeOneByOneAndTheConversationIdIsKept)
{
    const AssistantAgentRenderPayload sample = test::sampleRenderPayload();
    // Two entries cannot be decoded, a string in place of an object and a frame with only a text
    // version, and they sit beside two good ones. Decoding the metadata as one unit would lose the
    // good frames as well.
    QJsonObject metadata{{QStringLiteral("taskFrame"), QStringLiteral("not an object")},
                         {QStringLiteral("memoryFrame"), payload::encode(*sample.memoryFrame).value()},
                         {QStringLiteral("agentLoop"), payload::encode(*sample.agentLoop).value()},
                         {QStringLiteral("plannerFrame"), QJsonObject{{QStringLiteral("version"), QStringLiteral("x")}}}};
    const QJsonObject answer{{QStringLiteral("text"), QStringLiteral("ok")},
                             {QStringLiteral("conversationId"), QStringLiteral("conv-1")},
                             {QStringLiteral("metadata"), metadata}};
    const AgentResult result = AgentResultAssembly::agentResult(answer, Clock::system());
    EXPECT_EQ(result.finalText, QStringLiteral("ok"));
    EXPECT_EQ(result.conversationId, QStringLiteral("conv-1"));
    EXPECT_FALSE(result.taskFrame.has_value());
    EXPECT_FALSE(result.plannerFrame.has_value());
    EXPECT_EQ(result.memoryFrame, sample.memoryFrame);
    EXPECT_EQ(result.agentLoop, sample.agentLoop);
    // Asserted, not just expected, because the next line indexes the first step.
    ASSERT_EQ(result.steps.size(), 1);
    EXPECT_FALSE(result.steps[0].memoryFrame.has_value()) << "the final step of a text answer carries no frames";
}

TEST(AgentResultAssembly, ScalarsSerialiseAsTheirJsonText)
{
    // An undefined value, meaning the key was absent, gives no text at all, while an explicit null
    // gives "null". This difference is what keeps a missing argument apart from a null one in the
    // steps.
    EXPECT_EQ(AgentResultAssembly::serializedJSONString(QJsonValue(QJsonValue::Undefined)), std::nullopt);
    EXPECT_EQ(AgentResultAssembly::serializedJSONString(QJsonValue(3)), QStringLiteral("3"));
    EXPECT_EQ(AgentResultAssembly::serializedJSONString(QJsonValue(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(AgentResultAssembly::serializedJSONString(QJsonValue(true)), QStringLiteral("true"));
    EXPECT_EQ(AgentResultAssembly::serializedJSONString(QJsonValue(QJsonValue::Null)), QStringLiteral("null"));
    // A string comes back as its bare text, without the surrounding quotes or escapes that JSON
    // would add. That is why the argument "raw" above is expected as args=raw.
    EXPECT_EQ(AgentResultAssembly::serializedJSONString(QJsonValue(QStringLiteral("ä \"q\""))), QStringLiteral("ä \"q\""));
}

}  // namespace agentResultAssemblyTest
}  // namespace ploxen
