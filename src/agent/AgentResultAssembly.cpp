/*
 * Turns the JSON of an agent run into an ordered list of steps with its final text, conversation
 * id and frames. agentResult drives the work: it groups tool results by call id, walks the calls,
 * appends the leftover results and closes with the final answer. Each result object goes through
 * agentToolResultStep, which combines the readers for name, failure flag and content; those rest
 * on intentCheckPayload and firstPresent. No state is kept between calls. Where several members
 * could answer the same question, the order in which they are tried decides, so reordering the
 * checks changes results.
 */
#include "agent/AgentResultAssembly.h"

#include "agent/AssistantPayloadCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QUuid>

namespace ploxen::AgentResultAssembly {

namespace {

std::optional<QJsonObject> objectMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isObject() ? std::optional<QJsonObject>(value.toObject()) : std::nullopt;
}

// A value that is not an array reads as an empty array, so a missing list gives an empty result.
// Elements that are not objects are dropped, and the rest keep their order.
QList<QJsonObject> objectsOf(const QJsonValue& value)
{
    QList<QJsonObject> out;
    for (const QJsonValue& element : value.toArray()) {
        if (element.isObject())
            out.append(element.toObject());
    }
    return out;
}

// Turns a success flag into a failure flag, hence the negation: "passed": true gives false,
// meaning no error. A flag that is missing or not a boolean gives nothing, so the caller can try
// the next key.
std::optional<bool> decidedByFlag(const QJsonObject& check, const char* key)
{
    const QJsonValue value = check.value(QLatin1String(key));
    if (!value.isBool())
        return std::nullopt;
    return !value.toBool();
}

template <typename R>
std::optional<R> frame(const QJsonObject& metadata, const char* key)
{
    const QJsonValue member = metadata.value(QLatin1String(key));
    if (!member.isObject())
        return std::nullopt;
    return payload::decoded<R>(member);
}

}  // namespace

// The payload is searched through all keys before the object is looked at, so even a "toolCallId"
// in the payload beats a "toolName" in the object. The call id comes last in the list, which makes
// it the label only when no real name is present.
std::optional<QString> toolName(const QJsonObject& object, const QJsonObject* payload)
{
    static const char* const keys[] = {"toolName", "name", "tool_name", "tool", "toolCallId"};
    for (const QJsonObject* source : {payload, &object}) {
        if (!source)
            continue;
        for (const char* key : keys) {
            const QJsonValue value = source->value(QLatin1String(key));
            if (!value.isString())
                continue;
            const QString trimmed = value.toString().trimmed();
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return std::nullopt;
}

std::optional<QString> serializedJSONString(const QJsonValue& value)
{
    if (value.isUndefined())
        return std::nullopt;
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A scalar's own JSON text: digits for a number, true, false, null.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // A JSON document can only have an array or object at its root, so the scalar was wrapped in
    // an array and the two brackets are cut off here: "[true]" has 6 bytes, and the 4 from index 1
    // give "true".
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// The nearest check wins: the object's own, then the one in "metadata", then "structuredContent".
// Only after those does the search repeat inside "output", going one level deeper each time until
// a level has no "output" object.
std::optional<QJsonObject> intentCheckPayload(const QJsonObject& object)
{
    if (auto check = objectMember(object, "intentCheck"))
        return check;
    for (const char* holder : {"metadata", "structuredContent"}) {
        if (const auto inner = objectMember(object, holder)) {
            if (auto check = objectMember(*inner, "intentCheck"))
                return check;
        }
    }
    if (const auto output = objectMember(object, "output"))
        return intentCheckPayload(*output);
    return std::nullopt;
}

// The first boolean among the three flags settles the matter, and "status" is read only when none
// of them is a boolean. So {"passed": false, "status": "ok"} is a failure. A status word in
// neither list, such as "pending", leaves the question open instead of counting as a success.
std::optional<bool> inferredIntentCheckError(const QJsonObject& object)
{
    const auto check = intentCheckPayload(object);
    if (!check)
        return std::nullopt;
    for (const char* key : {"passed", "ok", "success"}) {
        if (const auto decided = decidedByFlag(*check, key))
            return decided;
    }
    const QJsonValue status = check->value(QLatin1String("status"));
    if (!status.isString())
        return std::nullopt;
    const QString word = status.toString().trimmed().toLower();
    static const QStringList failures{QStringLiteral("failed"), QStringLiteral("failure"), QStringLiteral("blocked"),
                                      QStringLiteral("rejected"), QStringLiteral("error")};
    static const QStringList successes{QStringLiteral("ok"), QStringLiteral("passed"), QStringLiteral("success"),
                                       QStringLiteral("accepted")};
    if (failures.contains(word))
        return true;
    if (successes.contains(word))
        return false;
    return std::nullopt;
}

// Here the intent check outranks "isError", the reverse of the order in agentToolResultStep. A
// blank "error" string means no error, while an "error" of another type decides nothing.
std::optional<bool> inferredToolResultError(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (const auto decided = inferredIntentCheckError(object))
        return decided;
    const QJsonValue isError = object.value(QLatin1String("isError"));
    if (isError.isBool())
        return isError.toBool();
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isString())
        return !error.toString().trimmed().isEmpty();
    return std::nullopt;
}

std::optional<QString> serializedToolResultContent(const QJsonObject& object)
{
    const QJsonValue errorText = object.value(QLatin1String("errorText"));
    if (errorText.isString())
        return errorText.toString();
    // Presence is what counts, not content: {"result": null, "content": "x"} yields the text
    // "null" and never reaches "content".
    const QJsonValue present = firstPresent(object, {"result", "content", "output"});
    if (!present.isUndefined())
        return serializedJSONString(present);
    // Comparing the optional with true is deliberate: an undecided check compares unequal, so only
    // a check known to have failed is used as content.
    if (const auto check = intentCheckPayload(object); check && inferredIntentCheckError(object) == true)
        return serializedJSONString(*check);
    return std::nullopt;
}

// The result's own "isError" has the last word, then its intent check, then whatever its "output"
// object reveals. When none decides, the result counts as a success, so the flag is set on every
// path. Missing content becomes an empty string in the same way.
AgentStep agentToolResultStep(const QJsonObject& result, const Clock& clock)
{
    AgentStep step = AgentStep::make(AgentStepKind::toolResult, clock);
    step.toolName = toolName(result);
    const QJsonValue isError = result.value(QLatin1String("isError"));
    if (isError.isBool())
        step.toolResultIsError = isError.toBool();
    else if (const auto intent = inferredIntentCheckError(result))
        step.toolResultIsError = intent;
    else if (const auto output = inferredToolResultError(result.value(QLatin1String("output"))))
        step.toolResultIsError = output;
    else
        step.toolResultIsError = false;
    step.toolResultContent = serializedToolResultContent(result).value_or(QString());
    return step;
}

// Takes the shared base of AgentStep and AgentResult, so both overloads of decodeMetadataFrames
// fill the same fields. Without a "metadata" object the target stays untouched; with one, every
// frame is assigned, and those absent from it are cleared.
void decodeFramesInto(const QJsonObject& object, AssistantAgentOrchestrationFrames& into)
{
    const auto metadata = objectMember(object, "metadata");
    if (!metadata)
        return;
    into.taskFrame = frame<AssistantAgentTaskFramePayload>(*metadata, "taskFrame");
    into.toolPool = frame<AssistantAgentToolPoolPayload>(*metadata, "toolPool");
    into.agentLoop = frame<AssistantAgentLoopPayload>(*metadata, "agentLoop");
    into.subagentSpawner = frame<AssistantAgentSubagentSpawnerPayload>(*metadata, "subagentSpawner");
    into.sidechainTranscript = frame<AssistantAgentSidechainTranscriptPayload>(*metadata, "sidechainTranscript");
    into.contextCompaction = frame<AssistantAgentContextCompactionPayload>(*metadata, "contextCompaction");
    into.memoryFrame = frame<AssistantAgentMemoryFramePayload>(*metadata, "memoryFrame");
    into.plannerFrame = frame<AssistantAgentPlannerFramePayload>(*metadata, "plannerFrame");
}

void decodeMetadataFrames(const QJsonObject& object, AgentStep& into)
{
    decodeFramesInto(object, into);
}

void decodeMetadataFrames(const QJsonObject& object, AgentResult& into)
{
    decodeFramesInto(object, into);
}

// Only a missing key is skipped. A null, false or empty string under an earlier key is returned
// and hides later keys.
QJsonValue firstPresent(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// With calls A and B and results for B, A and C in that order, the steps are: call A, its result,
// call B, its result, the result for C, the final answer. A failed intent check of the answer
// itself goes in just before the final answer.
AgentResult agentResult(const QJsonObject& given, const Clock& clock)
{
    const QJsonObject answer = objectMember(given, "data").value_or(given);
    AgentResult result;
    result.finalText = answer.value(QLatin1String("text")).toString();
    const QList<QJsonObject> calls = objectsOf(answer.value(QLatin1String("toolCalls")));
    const QList<QJsonObject> results = objectsOf(answer.value(QLatin1String("toolResults")));

    // Results by the call they answer; one without an id answers none.
    QMap<QString, QList<QJsonObject>> resultsByCall;
    for (const QJsonObject& toolResult : results) {
        const QJsonValue id = toolResult.value(QLatin1String("toolCallId"));
        if (id.isString())
            resultsByCall[id.toString()].append(toolResult);
    }
    // Ids whose results were already placed behind a call. The second pass over the results uses
    // it to append just the others, including those without a string id.
    QSet<QString> matched;
    for (const QJsonObject& call : calls) {
        AgentStep step = AgentStep::make(AgentStepKind::toolCall, clock);
        // toolName already falls back to the call id, so "unknown" appears only when neither a
        // name nor an id is usable.
        step.toolName = toolName(call).value_or(QStringLiteral("unknown"));
        step.toolArguments = serializedJSONString(firstPresent(call, {"input", "args", "arguments"}));
        result.steps.append(step);
        const QJsonValue id = call.value(QLatin1String("toolCallId"));
        // The call's step is already in the list at this point, so a call still waiting for a
        // result shows up on its own.
        if (!id.isString() || !resultsByCall.contains(id.toString()))
            continue;
        matched.insert(id.toString());
        // All results under the id are appended in their original order. Calls that share an id
        // each get the full group.
        for (const QJsonObject& toolResult : resultsByCall.value(id.toString()))
            result.steps.append(agentToolResultStep(toolResult, clock));
    }
    for (const QJsonObject& toolResult : results) {
        const QJsonValue id = toolResult.value(QLatin1String("toolCallId"));
        if (!id.isString() || !matched.contains(id.toString()))
            result.steps.append(agentToolResultStep(toolResult, clock));
    }
    if (const auto check = intentCheckPayload(answer); check && inferredIntentCheckError(answer) == true) {
        AgentStep step = AgentStep::make(AgentStepKind::toolResult, clock);
        step.toolName = QStringLiteral("intentCheck");
        step.toolResultContent = serializedJSONString(*check).value_or(QStringLiteral("Intent check failed."));
        step.toolResultIsError = true;
        result.steps.append(step);
    }
    // Added even when "text" is missing or not a string; the final text is then empty. Readers of
    // the list can therefore rely on its last step being the final answer.
    AgentStep final = AgentStep::make(AgentStepKind::finalAnswer, clock);
    final.text = result.finalText;
    result.steps.append(final);
    const QJsonValue conversation = answer.value(QLatin1String("conversationId"));
    if (conversation.isString())
        result.conversationId = conversation.toString();
    // The answer's own frames go on the result as a whole, not on any of the steps built above.
    decodeMetadataFrames(answer, result);
    return result;
}

}  // namespace ploxen::AgentResultAssembly
