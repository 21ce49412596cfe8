// The runtime's events as steps: the mapping of every event type, the allow list of tool names,
// and the framing of a body that arrives in chunks.

#include "agent/AgentEventStream.h"
#include "agent/AssistantPayloadCoding.h"

#include "platform/Clock.h"

#include "support/AgentStepSummary.h"
#include "support/AssistantPayloadSamples.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace ploxen {
namespace agentEventStreamTest {

// One table row: the raw event text, and the summary its step must have.
struct EventCase {
    const char* name;
    QString event;
    std::optional<QString> step;  // none: the event gives no step
};

// The type inside the data decides the mapping, and the event line stands in when the data has
// none. Where two fields could supply a value, "text" wins over "value" and "args" over "input".
// Data that is no JSON object is passed on as plain text.
TEST(AgentEventStream, EachEventMapsToItsStep)
{
    // The prefix has 12 characters and the filler 84, which makes exactly 96, the longest tool
    // name let through. The row with one more "x" must give an error step.
    const QString name96 = QStringLiteral("open-dozuve-") + QString(84, QLatin1Char('x'));
    // The payload comes back whole as text, JSON wrapping included, instead of being read as an
    // event.
    const QString big = QStringLiteral(R"({"type":"text","text":")") + QString(131072, QLatin1Char('a')) + QStringLiteral("\"}");
    // A summary leaves out absent fields. A result with an unknown tool name therefore keeps its
    // content and loses only the name, while a call with such a name is replaced by an error. An
    // output error counts as failed unless "isError" says otherwise, and a failed intent check
    // marks a plain result as an error too.
    const EventCase cases[] = {
        {"textDelta", R"(data: {"type":"text-delta","delta":"Hä 😀"})", QStringLiteral("textChunk text=Hä 😀")},
        {"textPrefersText", R"(data: {"type":"text","value":"v","text":"t"})", QStringLiteral("textChunk text=t")},
        {"textOfNothing", R"(data: {"type":"text"})", QStringLiteral("textChunk text=")},
        {"namedEventWithValue", "event: text\ndata: {\"value\":\"v\"}", QStringLiteral("textChunk text=v")},
        {"dataOverTwoLines", "data: {\"type\":\"text\",\ndata: \"text\":\"joined\"}", QStringLiteral("textChunk text=joined")},
        {"commentOnly", ": keep-alive", std::nullopt},
        {"done", "data: [DONE]", std::nullopt},
        {"notJson", "data: plain words", QStringLiteral("textChunk text=plain words")},
        {"jsonArray", "data: [1,2]", QStringLiteral("textChunk text=[1,2]")},
        {"toolCall", R"(data: {"type":"tool-call","toolName":"read_file","args":{"path":"/a"},"input":"ignored"})",
         QStringLiteral(R"(toolCall name=read_file args={"path":"/a"})")},
        {"toolCallInputOnly", R"(data: {"type":"tool-input-available","name":"find_files","input":"q"})",
         QStringLiteral("toolCall name=find_files args=q")},
        {"toolCallPrefixed", R"(data: {"type":"tool_call","tool":"Filesystem_read"})", QStringLiteral("toolCall name=Filesystem_read")},
        {"toolCallNotAllowed", R"(data: {"type":"tool-call","toolName":"rm_rf"})",
         QStringLiteral("error text=Agent stream included an unknown tool name.")},
        {"toolCallNameless", R"(data: {"type":"tool-call"})", QStringLiteral("error text=Agent stream included an unknown tool name.")},
        {"toolCall96", QStringLiteral(R"(data: {"type":"tool-call","toolName":"%1"})").arg(name96),
         QStringLiteral("toolCall name=") + name96},
        {"toolCall97", QStringLiteral(R"(data: {"type":"tool-call","toolName":"%1x"})").arg(name96),
         QStringLiteral("error text=Agent stream included an unknown tool name.")},
        {"toolResultUnknownName", R"(data: {"type":"tool-result","toolName":"mystery","output":"o"})",
         QStringLiteral("toolResult content=o error=false")},
        {"outputErrorBare", R"(data: {"type":"tool-output-error","toolName":"read_file"})",
         QStringLiteral("toolResult name=read_file content= error=true")},
        {"outputErrorSaysNo", R"(data: {"type":"tool-output-error","isError":false})", QStringLiteral("toolResult content= error=false")},
        {"resultIntentFailed", R"(data: {"type":"tool-result","output":{"intentCheck":{"passed":false}}})",
         QStringLiteral(R"(toolResult content={"intentCheck":{"passed":false}} error=true)")},
        {"finishWithConversation", R"(data: {"type":"finish","text":"Done.","conversationId":"c-9"})",
         QStringLiteral("finalAnswer text=Done. conversation=c-9")},
        {"finishByEventName", "event: done\ndata: {\"value\":\"v\"}", QStringLiteral("finalAnswer text=v")},
        {"errorMessage", R"(data: {"type":"error","message":"model down"})", QStringLiteral("error text=model down")},
        {"errorOfNothing", R"(data: {"type":"error","error":{"code":1}})", QStringLiteral("error text=Unknown error")},
        {"unknownType", R"(data: {"type":"reasoning","text":"hm"})", std::nullopt},
        {"tooLarge", QStringLiteral("data: ") + big, QStringLiteral("textChunk text=") + big},
    };
    for (const EventCase& c : cases) {
        // Both sides are optionals, so an event without a step is told apart from a step with
        // empty text.
        const auto step = AgentEventStream::parseSSEEvent(c.event, Clock::system());
        EXPECT_EQ(step ? std::optional<QString>(test::stepSummary(*step)) : std::nullopt, c.step) << c.name;
    }
}

TEST(AgentEventStream, AFinishEventCarriesTheFramesThatDecode)
{
    const AssistantAgentRenderPayload sample = test::sampleRenderPayload();
    // The task frame is a string where an object is needed. It is dropped on its own, and the
    // valid memory frame beside it still gets through.
    const QJsonObject event{
        {QStringLiteral("type"), QStringLiteral("finish")},
        {QStringLiteral("metadata"), QJsonObject{{QStringLiteral("taskFrame"), QStringLiteral("x")},
                                                 {QStringLiteral("memoryFrame"), payload::encode(*sample.memoryFrame).value()}}}};
    // Compact output has no line breaks, so the whole event fits behind a single "data: " prefix.
    const auto step = AgentEventStream::parseSSEEvent(
        QStringLiteral("data: ") + QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)), Clock::system());
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(test::stepSummary(*step), QStringLiteral("finalAnswer text= frames=memoryFrame"));
    EXPECT_EQ(step->memoryFrame, sample.memoryFrame);
}

TEST(AgentEventStream, ABodyInChunksGivesEachEventOnceWhateverItsLineEnds)
{
    // The events end in three ways: a blank line with CRLF, a blank line with LF, and no blank
    // line at all.
    const QByteArray body = QByteArray("data: {\"type\":\"text\",\"text\":\"Grüße\"}\r\n\r\n")
        + "data: {\"type\":\"text\",\"text\":\"zwei\"}\n\n" + "data: {\"type\":\"finish\",\"text\":\"end\"}";
    // Every split point, so the "ü" and "ß" also arrive with their bytes apart.
    for (qsizetype cut = 1; cut < body.size(); ++cut) {
        // A reader holds unfinished input between calls, so each cut needs a fresh one.
        AgentEventStream::StepReader chunks(Clock::system());
        // The cut counts bytes, not characters, so a character split here can be decoded only
        // after the second piece is in.
        QList<AgentStep> steps = chunks.feed(body.left(cut));
        steps += chunks.feed(body.mid(cut));
        // The last event has no closing blank line and comes out only at this call.
        steps += chunks.finish();
        // Comparing the joined list catches lost and doubled events alike, and the first bad cut
        // ends the test.
        ASSERT_EQ(test::stepSummaries(steps),
                  (QStringList{QStringLiteral("textChunk text=Grüße"), QStringLiteral("textChunk text=zwei"),
                               QStringLiteral("finalAnswer text=end")}))
            << "cut at " << cut;
    }
}

}  // namespace agentEventStreamTest
}  // namespace ploxen
